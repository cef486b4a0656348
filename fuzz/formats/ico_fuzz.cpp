// Icon and cursor files come from anywhere: every image mode of the reader, then the writers
// on whatever was read. The bytes are also read as a file, entry by entry, which must give
// what they give held whole in memory, and be written again alike.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "fuzz/support/input_file.h"

namespace {

// Walks both lists in step; unless both run out together, the image counts differ and the result
// is false.
bool SameImages(const TImageDocument& a, const TImageDocument& b) {
  const tMultiRec* x = a.Images.Head();
  const tMultiRec* y = b.Images.Head();
  for (; x != nullptr && y != nullptr; x = x->Next, y = y->Next) {
    if (x->Width != y->Width || x->Height != y->Height || x->Colors != y->Colors || x->HotSpotX != y->HotSpotX ||
        x->Palette.entries != y->Palette.entries || x->Image.Width() != y->Image.Width() ||
        x->Image.Height() != y->Image.Height() || x->Stored.Size != y->Stored.Size)
      return false;
    // The sizes were found equal above, so one count holds for both pictures.
    const size_t n = static_cast<size_t>(x->Image.Width()) * static_cast<size_t>(x->Image.Height());
    if (n > 0 && !std::equal(x->Image.Bits(), x->Image.Bits() + n, y->Image.Bits())) return false;
  }
  return x == nullptr && y == nullptr;
}

// A refusal becomes an empty result, so two documents that both fail to encode compare as equal.
std::vector<uint8_t> EncodeOrNothing(TImageDocument& doc) {
  try {
    return EncodeIconFile(doc);
  } catch (const Exception&) {
    return {};
  }
}

void CompareWithTheFileRead(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteInputFile("input.ico", data, size);
  TStandaloneFormatServices memoryServices, fileServices;
  TImageDocument inMemory(memoryServices), fromFile(fileServices);
  // The extra byte keeps the allocation nonempty for an empty input. The owner is passed along
  // with the raw pointer so that the reader can share the buffer.
  const std::shared_ptr<uint8_t[]> owner(new uint8_t[size + 1]);
  std::copy(data, data + size, owner.get());
  const TIconReadResult a = LoadIconData(inMemory, owner.get(), size, nullptr, path, false, owner);
  // Both readers get the same path, so an error text that names the file cannot differ because of
  // it.
  const TIconReadResult b = LoadIconFileByEntries(fromFile, path);
  if (a.Damaged != b.Damaged || a.Error != b.Error || a.ImagesRead != b.ImagesRead || !SameImages(inMemory, fromFile))
    __builtin_trap();
  if (!inMemory.Images.Empty() && EncodeOrNothing(inMemory) != EncodeOrNothing(fromFile)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  LoadIconData(doc, data, size, nullptr, "fuzz.ico");
  tMultiRec target;
  // The same document is used again, so this load meets whatever the first one left in it.
  doc.ReadImageIndex = 2;
  LoadIconData(doc, data, size, &target, "fuzz.ico");
  if (!doc.Images.Empty()) {
    try {
      EncodeIconFile(doc);
      // Head exists because the list is not empty. This call is skipped when EncodeIconFile
      // raises, as both share one try.
      EncodeSingleIcon(doc, "fuzz.cur", doc.Images.Head());
    } catch (const Exception&) {
    }
  }
  // Runs outside the try, so an Exception from either load stops the run.
  CompareWithTheFileRead(data, size);
  return 0;
}

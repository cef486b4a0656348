// Wireless bitmaps (WBMP, type 0): one black-and-white image.

#include <string>

#include "formats/decoded_image.h"
#include "formats/file_format.h"
#include "formats/wbmp_format.h"
#include "platform/binary_file.h"

namespace {

// Type 0 files are about a header and the bits: anything much larger than the largest
// bitmap is not one.
constexpr int64_t kMaxWbmpFile = int64_t{64} * 1024 * 1024;

class TWbmpFormat : public TFileFormat {
 public:
  std::string Name() const override { return "WBMP"; }
  std::string Description() const override { return "Wireless Bitmap (WBMP)"; }
  std::vector<std::string> Extensions() const override { return {".WBMP"}; }
  unsigned Capabilities() const override { return fcRead | fcWrite; }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file, const TFormatReadRequest&) const override {
    const std::vector<uint8_t> bytes = ReadBoundedFile(file, kMaxWbmpFile);
    const TBitmap32 image = DecodeWbmp(bytes.data(), bytes.size(), file);
    doc.DocKind = dkIcon;
    const LogPalette palette = BlackAndWhitePalette(false);
    AppendDecodedImage(doc, image, 2, &palette);
    return {1, false, {}, {}};
  }

  void Write(TImageDocument& doc, const std::string& file) const override {
    WriteFileAtomically(file, EncodeWbmp(PictureToWrite(doc, file)));
  }
};

}  // namespace

std::unique_ptr<TFileFormat> MakeWbmpFormat() { return std::make_unique<TWbmpFormat>(); }

#include "editor/image_list_commands.h"

#include <algorithm>
#include <cctype>

#include "formats/ico_format.h"
#include "paint/resample.h"
#include "platform/binary_file.h"
#include "platform/errors.h"

const char* const kLibraryImportTypeWarning =
    "Sorry, at this time Tessarine may only import .ICO and .CUR Files\rYou may, however, open the file normally "
    "and pass the icon to this window";

namespace {

struct ColorItem {
  const char* text;
  int code;
};
constexpr ColorItem kColorItems[] = {
    {"2", 2}, {"16", 16}, {"256", 256}, {"16.7 Million", kColors24Bit}, {"16.7M (32 bit XP)", kColors32Bit}};
// A 16-colour program palette cannot show 256-colour or 32-bit images faithfully, so those
// two items are left out; the others keep their codes.
constexpr int kSixteenColorItems[] = {0, 1, 3};

std::string UpperExtension(const std::string& fileName) {
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = fileName.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// The image list's records in order, to follow them across a change of the list.
std::vector<const tMultiRec*> RecordsOf(const Document& doc) {
  std::vector<const tMultiRec*> out;
  for (const auto& r : doc.Images) out.push_back(r.get());
  return out;
}

// After a change of the list: every undo snapshot follows its image to its new index.
void FollowRecords(Document& doc, const std::vector<const tMultiRec*>& before) {
  std::vector<int> remap(before.size());
  for (size_t i = 0; i < before.size(); ++i) remap[i] = doc.Images.IndexOf(before[i]);
  doc.Undo.RemapImageIndices(remap);
}

// Reads every image of an icon or cursor file into a scratch document of `doc`'s services. The
// directory's count is taken only as far as the file has room for its entries, so a count
// larger than the file brings in the images that are there instead of nothing.
void ReadWholeIconFile(Document& doc, const std::string& fileName, TImageDocument& into) {
  into.SetServices(&doc.Services());
  std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  if (bytes.size() >= 6) {
    const size_t count = size_t(bytes[4]) | (size_t(bytes[5]) << 8);
    const size_t room = (bytes.size() - 6) / 16;
    if (count > room) {
      bytes[4] = uint8_t(room & 0xFF);
      bytes[5] = uint8_t(room >> 8);
    }
  }
  TIconReadResult result = LoadIconData(into, bytes.data(), bytes.size(), nullptr, fileName);
  if (into.ImageCount() == 0)
    throw Exception(result.Error.empty() ? fileName + ": no image could be read" : result.Describe(fileName));
}

}  // namespace

std::vector<std::string> NewIconColorItems(bool sixteenColorPalette) {
  std::vector<std::string> out;
  if (sixteenColorPalette) {
    for (int i : kSixteenColorItems) out.push_back(kColorItems[i].text);
  } else {
    for (const ColorItem& item : kColorItems) out.push_back(item.text);
  }
  return out;
}

int NewIconColorCode(int itemIndex, bool sixteenColorPalette) {
  if (sixteenColorPalette) {
    if (itemIndex < 0 || itemIndex >= int(std::size(kSixteenColorItems))) return 16;
    return kColorItems[kSixteenColorItems[itemIndex]].code;
  }
  if (itemIndex < 0 || itemIndex >= int(std::size(kColorItems))) return 16;
  return kColorItems[itemIndex].code;
}

TBitmap32 ScaleIconImage(const TBitmap32& source, int width, int height, bool smooth, TColor32 paper) {
  TBitmap32 out(width, height);
  out.Clear(paper & 0x00FFFFFFu);
  const int sw = source.Width(), sh = source.Height();
  if (sw < 1 || sh < 1 || width < 1 || height < 1) return out;
  if (smooth) {
    // Colours weighted by alpha, so the colour under transparent pixels does not tint the
    // edges; the alpha is filtered as a grey picture of it would be.
    TBitmap32 colours(source);
    ResampleBitmap32WithAlpha(out.View(), width, height, colours.View(), sw, sh, Lanczos3Filter, 3.0f);
    TColor32* o = out.Bits();
    // Soft edges would be written as half-transparent fringes no palette icon can hold; a
    // clear cut keeps the outline.
    for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i)
      o[i] = (o[i] & 0x00FFFFFFu) | (AlphaOf(o[i]) > kHardMaskAlpha ? 0xFF000000u : 0u);
    if (std::any_of(colours.Bits(), colours.Bits() + int64_t(sw) * sh, [](TColor32 c) { return AlphaOf(c) == 1; }))
      CarryInvertingPixels(out.View(), ScaleIconImage(source, width, height, false, paper).View());
  } else {
    for (int y = 0; y < height; ++y) {
      const int sy = int(int64_t(y) * sh / height);
      for (int x = 0; x < width; ++x) {
        const TColor32 c = source.Pixel(int(int64_t(x) * sw / width), sy);
        out.SetPixel(x, y, AlphaOf(c) == 0 ? (paper & 0x00FFFFFFu) : c);
      }
    }
  }
  return out;
}

bool DeleteImage(Document& doc, int index) {
  const int n = doc.ImageCount();
  if (n < 2 || index < 0 || index >= n) return false;
  doc.StoreCurrentImage();
  std::vector<int> remap(n);
  for (int i = 0; i < n; ++i) remap[i] = i < index ? i : i == index ? -1 : i - 1;
  doc.Undo.RemapImageIndices(remap);
  doc.Images.Remove(doc.Images.At(index));
  doc.RenumberImages();
  int current = doc.CurrentIndex();
  if (current > index) --current;
  current = std::clamp(current, 0, doc.ImageCount() - 1);
  doc.Modified = true;
  doc.LoadImageIntoCanvas(current);
  return true;
}

tMultiRec* AddNewImage(Document& doc, int width, int height, int colors, bool insertBefore, tMultiRec* anchor) {
  doc.StoreCurrentImage();
  const std::vector<const tMultiRec*> before = RecordsOf(doc);
  tMultiRec* made = doc.NewMultiIcon(width, height, insertBefore, anchor, colors);
  if (made == nullptr) return nullptr;
  FollowRecords(doc, before);
  made->BytesInRes = static_cast<int32_t>(ComputeBytesInRes(made->Width, made->Height, made->Colors));
  const int index = doc.Images.IndexOf(made);
  const bool fresh = doc.Undo.UndoSteps(index) == 0;
  doc.LoadImageIntoCanvas(index);
  // An image offered for overwriting keeps its history; its cleared state is a new step.
  if (!fresh) doc.PushUndo();
  doc.Modified = true;
  return made;
}

namespace {
// Puts `pixels` into the current image (just made) as its starting state.
void FillNewImage(Document& doc, tMultiRec& made, const TBitmap32& pixels) {
  const int index = doc.Images.IndexOf(&made);
  made.Image.Assign(pixels);
  made.Image.OnChange = nullptr;
  made.Width = pixels.Width();
  made.Height = pixels.Height();
  made.BytesInRes = static_cast<int32_t>(ComputeBytesInRes(made.Width, made.Height, made.Colors));
  // Its history starts with what it holds now, not with the blank it was made as.
  std::vector<int> dropOwn(doc.ImageCount());
  for (int i = 0; i < doc.ImageCount(); ++i) dropOwn[i] = i == index ? -1 : i;
  doc.Undo.RemapImageIndices(dropOwn);
  doc.LoadImageIntoCanvas(index);
}
}  // namespace

tMultiRec* AddImageHolding(Document& doc, const TBitmap32& pixels, int colors, bool insertBefore, tMultiRec* anchor) {
  const TBitmap32 copy(pixels);  // pixels may be the canvas, which the add replaces
  tMultiRec* made = AddNewImage(doc, copy.Width(), copy.Height(), colors, insertBefore, anchor);
  if (made != nullptr) FillNewImage(doc, *made, copy);
  return made;
}

tMultiRec* DuplicateAfterCurrent(Document& doc) {
  doc.StoreCurrentImage();
  tMultiRec* current = doc.Current();
  if (current == nullptr) return nullptr;
  const TBitmap32 copy(current->Image);
  const int hotX = current->HotSpotX, hotY = current->HotSpotY;
  const std::string name = current->Name;
  tMultiRec* made =
      AddNewImage(doc, copy.Width(), copy.Height(), ColorCountOfDepthIndex(doc.DepthIndex), false, current);
  if (made == nullptr) return nullptr;
  made->HotSpotX = hotX;
  made->HotSpotY = hotY;
  made->Name = name;
  FillNewImage(doc, *made, copy);
  GrowCellSize(doc, *made);
  return made;
}

std::vector<int> DuplicateOnto(Document& doc, const std::vector<int>& targets) {
  doc.StoreCurrentImage();
  const int source = doc.CurrentIndex();
  tMultiRec* src = doc.Current();
  std::vector<int> reduce;
  if (src == nullptr) return reduce;
  const TBitmap32 picture(src->Image);
  const LogPalette palette = src->Palette;
  const int colors = src->Colors;
  const TColor32 paper = doc.TransparentPaper();
  for (int t : targets) {
    if (t == source || t < 0 || t >= doc.ImageCount()) continue;
    tMultiRec& target = *doc.Images.At(t);
    target.Image.Assign(ScaleIconImage(picture, target.Width, target.Height, false, paper));
    target.Image.OnChange = nullptr;
    target.Palette = palette;
    // Each target records its new state, so its undo steps back to what it held before.
    doc.LoadImageIntoCanvas(t);
    doc.PushUndo();
    if (target.Colors != colors) reduce.push_back(t);
  }
  doc.LoadImageIntoCanvas(source);
  doc.Modified = true;
  return reduce;
}

void GrowCellSize(Document& doc, const tMultiRec& rec) {
  doc.LargestWidth = std::max(doc.LargestWidth, rec.Width);
  doc.LargestHeight = std::max(doc.LargestHeight, rec.Height);
}

tMultiRec* ImportIconIntoIcon(Document& doc, const std::string& fileName) {
  TImageDocument file;
  ReadWholeIconFile(doc, fileName, file);
  // The icon takes one image: the file's last.
  const tMultiRec& last = *file.Images.Tail();
  tMultiRec* made = AddNewImage(doc, last.Width, last.Height, last.Colors, true, nullptr);
  if (made == nullptr) return nullptr;
  made->Palette = last.Palette;
  made->HotSpotX = last.HotSpotX;
  made->HotSpotY = last.HotSpotY;
  FillNewImage(doc, *made, last.Image);
  return made;
}

int ImportIconIntoLibrary(Document& doc, const std::string& fileName, int group) {
  TImageDocument file;
  ReadWholeIconFile(doc, fileName, file);
  // The images go to the head one by one from the last, so they end up in file order.
  const int count = file.ImageCount();
  for (int k = count - 1; k >= 0; --k) {
    const tMultiRec& rec = *file.Images.At(k);
    tMultiRec* made = AddNewImage(doc, rec.Width, rec.Height, rec.Colors, true, nullptr);
    if (made == nullptr) continue;
    made->Palette = rec.Palette;
    made->HotSpotX = rec.HotSpotX;
    made->HotSpotY = rec.HotSpotY;
    made->Delay = rec.Delay;
    if (count > 1) made->UniqueId = group;
    FillNewImage(doc, *made, rec.Image);
    GrowCellSize(doc, *made);
  }
  doc.SetCurrentIndex(0);
  doc.LoadImageIntoCanvas(0);
  return count;
}

bool IsLibraryImportFile(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  return ext == ".ICO" || ext == ".CUR";
}

bool IsIconImportFile(const std::string& fileName) { return UpperExtension(fileName) == ".ICO"; }

bool ResizeFromSizeMenu(Document& doc, int size, bool smooth, TColor32 paper) {
  if (size < 1 || (doc.ImageCount() != 1 && doc.DocKind != dkLibrary)) return false;
  tMultiRec* current = doc.Current();
  if (current == nullptr) return false;
  const int oldWidth = doc.Canvas.Width(), oldHeight = doc.Canvas.Height();
  TBitmap32 scaled = ScaleIconImage(doc.Canvas, size, size, smooth, paper);
  // A cursor's hot spot keeps pointing at the same place of the picture.
  if (oldWidth > 0 && oldHeight > 0) {
    auto scale = [&](int32_t& v, int old) { v = int32_t(std::clamp<int64_t>(int64_t(v) * size / old, 0, size - 1)); };
    scale(doc.HotSpotX, oldWidth);
    scale(doc.HotSpotY, oldHeight);
    scale(current->HotSpotX, oldWidth);
    scale(current->HotSpotY, oldHeight);
  }
  doc.Canvas.Assign(scaled);
  doc.StoreCurrentImage();
  current->BytesInRes = static_cast<int32_t>(ComputeBytesInRes(size, size, current->Colors));
  doc.CurrentWidth = size;
  doc.CurrentHeight = size;
  doc.PushUndo();
  doc.Modified = true;
  if (doc.DocKind == dkLibrary) GrowCellSize(doc, *current);
  doc.Canvas.NotifyChange();
  return true;
}

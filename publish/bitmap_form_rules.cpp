/*
 * Turns window choices, mouse positions and picture files into plain values, with no widgets
 * involved and nothing kept between calls but constant tables. Most functions are small
 * calculations: list indexes to sizes and sample depths, frame stepping, crop and magnifier
 * geometry. LoadImportSource does the file work: clips are only marked by kind, pictures with a
 * known decoder are decoded and passed through ImportPictureOf, and the rest are opened as a
 * document whose first image is taken. Failure to get a picture is raised as an exception, while
 * lesser damage comes back as text beside the picture.
 */
#include "publish/bitmap_form_rules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "formats/image_list.h"
#include "formats/imageio_bridge.h"
#include "formats/open_document.h"
#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "platform/numeric.h"

// The order is a contract: PresetSizeIndex returns positions in this list, and
// FrameSideOfSizeIndex maps the first six back to pixels.
const std::vector<std::string>& IconSizeItems() {
  static const std::vector<std::string> items = {"16 x 16", "24 x 24", "32 x 32",  "48 x 48",
                                                 "64 x 64", "72 x 72", "Custom..."};
  return items;
}

// ExportSampleDepth and ColorIndexOfMapCount use these positions as numbers, so a reordered or
// inserted item would change what they mean.
const std::vector<std::string>& IconColorItems() {
  static const std::vector<std::string> items = {"2 Colors", "16 Colors", "256 Colors", "16.7 Million Colors",
                                                 "16.7M (32 bit XP)"};
  return items;
}

int PresetSizeIndex(int w, int h) {
  if (w <= 16 && h <= 16) return 0;
  if (w <= 24 && h <= 24) return 1;
  // Needs one side above 32, so that 25 to 32 falls through to index 2. 40 x 20 gives 3, while 64
  // x 64 fits no test and also gives 2: the larger presets are never chosen here.
  if ((w > 32 || h > 32) && w <= 48 && h <= 48) return 3;
  return 2;
}

// Gives 0 for "Custom..." (index 6) and for no selection (-1), which tells the caller that the
// side must come from elsewhere.
int FrameSideOfSizeIndex(int index) {
  static const int kSides[] = {16, 24, 32, 48, 64, 72};
  return index >= 0 && index < 6 ? kSides[index] : 0;
}

TFrameSize CustomFrameSize(bool fitPicture, int pictureWidth, int pictureHeight, double typedWidth,
                           double typedHeight) {
  if (fitPicture) return {std::max(1, pictureWidth), std::max(1, pictureHeight)};
  const auto side = [](double v) {
    // Infinity and NaN have no meaningful rounding, so they become the smallest side before Round
    // sees them.
    if (!std::isfinite(v)) return 1;
    return int(std::clamp<int64_t>(Round(v), 1, kMaxImageSide));
  };
  return {side(typedWidth), side(typedHeight)};
}

std::string PositionText(int x, int y, int w, int h) {
  return "X:" + std::to_string(x) + " Y:" + std::to_string(y) + " W:" + std::to_string(w) + " H:" + std::to_string(h);
}

std::string FramesOutOfText(int count) { return "frames out of " + std::to_string(count) + " frames"; }

int NextFrameOf(int position, int count) {
  if (count < 1) return 0;
  // Wraps to the first frame after the last; a position outside the range also restarts at 0. With
  // 5 frames, 3 gives 4 and 4 gives 0.
  return position >= count - 1 || position < 0 ? 0 : position + 1;
}

int PreviousFrameOf(int position, int count) {
  if (count < 1) return 0;
  return position <= 0 || position >= count ? count - 1 : position - 1;
}

int LastFrameOf(int count) { return std::max(0, count - 1); }

// Lists every step-th frame in rising order, built backwards from the highest multiple of step
// below count. With count 10 and step 3 that multiple is 9; start 2 gives 0, 3, 6, 9.
std::vector<int> AniFrameList(int count, int step, int start) {
  std::vector<int> frames;
  if (count < 1) return frames;
  step = std::max(1, step);
  int last = 0;
  while (last < count) last += step;
  last -= step;
  frames.push_back(last);
  // The test comes before the subtraction, so the first entry can lie below start: in the same
  // example start 4 gives 3, 6, 9. A start at or past the last multiple leaves just that one
  // frame. As last is a multiple of step, a start of 0 or more keeps the entries from going
  // negative.
  while (start < last) {
    last -= step;
    frames.push_back(last);
  }
  std::reverse(frames.begin(), frames.end());
  return frames;
}

TCropRect CropRectangle(int x1, int y1, int x2, int y2, int pictureWidth, int pictureHeight) {
  TCropRect r;
  // A drag of 9 pixels or less on either axis counts as no crop and returns the untouched result.
  // It is measured before clamping, so a drag from 95 to 120 across a picture 100 wide passes and
  // keeps 5 columns. The 64-bit subtraction avoids overflow.
  if (std::abs(int64_t(x2) - x1) <= 9 || std::abs(int64_t(y2) - y1) <= 9) return r;
  x1 = std::clamp(x1, 0, pictureWidth);
  x2 = std::clamp(x2, 0, pictureWidth);
  y1 = std::clamp(y1, 0, pictureHeight);
  y2 = std::clamp(y2, 0, pictureHeight);
  r.X = std::min(x1, x2);
  r.Y = std::min(y1, y2);
  r.Width = std::abs(x2 - x1);
  r.Height = std::abs(y2 - y1);
  // A drag wholly beyond the picture leaves nothing to keep.
  r.Crops = r.Width > 0 && r.Height > 0;
  return r;
}

TMagnifierSource MagnifierSourceAt(int x, int y, int pictureWidth, int pictureHeight) {
  TMagnifierSource m;
  const auto axis = [](int p, int size, int& left, int& cell) {
    const int half = kMagnifierCells / 2;
    // Centres the window on the pointer but stops it at the picture's edges, where the marked cell
    // moves off centre instead: at p = 0 both left and cell are 0. A picture smaller than the
    // window keeps left at 0.
    left = std::clamp(p - half, 0, std::max(0, size - kMagnifierCells));
    cell = std::clamp(p - left, 0, kMagnifierCells - 1);
  };
  axis(x, pictureWidth, m.Left, m.CellX);
  axis(y, pictureHeight, m.Top, m.CellY);
  return m;
}

// A corner exactly on the far edge does not scroll: with start 100 and length 200, 99 gives -8,
// 300 gives 0 and 301 gives 8.
int CropScrollStep(int corner, int visibleStart, int visibleLength) {
  if (corner < visibleStart) return -8;
  if (corner > visibleStart + visibleLength) return 8;
  return 0;
}

std::string ExportDefaultExtension(int deffileext) {
  static const char* const kExt[] = {".BMP", ".PCX", ".JPG", ".TIF", ".PNG", ".GIF"};
  return deffileext >= 0 && deffileext < 6 ? kExt[deffileext] : ".BMP";
}

int WmfChartSide(int side) {
  if (side <= 0) return 0;
  // Taking 17% off the full side removes too much, since the margin is later 17% of the smaller
  // result. The loop makes up the difference: 100 starts at 83 and ends at 86, where 86 + 15 = 101
  // first reaches the side.
  int w = side - int(Round(0.17 * side));
  while (w + Round(0.17 * w) < side) ++w;
  return w;
}

TSampleDepth ExportSampleDepth(int colorIndex, const std::string& upperExtension) {
  // GIF holds at most 256 colours, so the deeper choices drop to one 8-bit sample; 2 and 16
  // colours go on to the switch.
  if (upperExtension == ".GIF" && colorIndex != 0 && colorIndex != 1) return {8, 1};
  switch (colorIndex) {
    case 0:
      return {1, 1};
    case 1:
      return {4, 1};
    case 2:
      return {8, 1};
    case 4:
      return {8, 4};
    default:
      return {8, 3};
  }
}

// Expects upper case with the dot and matches exactly, so ".JPEG" or ".png" is refused.
bool ExportWrites(const std::string& e) {
  static const char* const kWritten[] = {".BMP", ".RLE", ".DIB", ".PNG", ".JPG", ".TIF", ".PCX",
                                         ".GIF", ".FAX", ".WMF", ".EMF", ".TGA", ".ICO"};
  return std::any_of(std::begin(kWritten), std::end(kWritten), [&](const char* w) { return e == w; });
}

int ColorIndexOfMapCount(int count, int current, bool deepDisplay) {
  if (count == 2) return 0;
  if (count == 16) return 1;
  if (count == 256) return 2;
  // Any other count, such as 0 for a picture without a map, selects 16.7 million colours, or
  // leaves the current choice on a shallow display.
  return deepDisplay ? 3 : current;
}

std::string TargetItemText(const std::string& caption, int docKind) {
  static const char* const kKinds[] = {" (ICO)", " (ANI)", " (ICL)"};
  const std::string name = std::filesystem::path(caption).filename().string();
  return name + (docKind >= 0 && docKind < 3 ? kKinds[docKind] : "");
}

TImportPicture ImportPictureOf(const RasterImage& image, const ImageFrame& frame) {
  TImportPicture p;
  FrameToBitmap(frame, p.Bitmap);
  const int bpp = image.bitsPerPixel;
  if (bpp <= 8) {
    p.BitsPerSample = std::max(1, bpp);
    p.SamplesPerPixel = 1;
  } else if (bpp == 32 || (bpp == 64)) {
    p.BitsPerSample = 8;
    p.SamplesPerPixel = 4;
  } else if (image.grayscale) {
    p.BitsPerSample = 8;
    p.SamplesPerPixel = 1;
  } else {
    p.BitsPerSample = 8;
    p.SamplesPerPixel = 3;
  }
  for (int i = 0; i < std::min(image.palette.count, 256); ++i) {
    const PaletteEntry& e = image.palette.entries[size_t(i)];
    // Packs red into the high byte, so red 255, green 128, blue 0 becomes 0xFF8000.
    p.ColorMap.push_back(uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue);
  }
  p.DpiX = int(Round(image.dpiX));
  p.DpiY = int(Round(image.dpiY));
  p.HasTransparent = image.options.transparent;
  p.TransparentColor = image.options.transparentColor;
  // A picture without alpha of its own is opaque whatever its decoder left in the alpha bytes;
  // the transparent colour is known by its colour.
  if (p.SamplesPerPixel != 4) {
    TColor32* px = p.Bitmap.Bits();
    for (int64_t i = 0, n = int64_t(p.Bitmap.Width()) * p.Bitmap.Height(); i < n; ++i) px[i] |= 0xFF000000u;
  }
  return p;
}

TImportSource LoadImportSource(const std::string& file, const std::string& typeExtension, TColor32 paper) {
  TImportSource source;
  const std::string ext = UpperExtension(file);
  // Clips are recognised by the file's real extension, before typeExtension is considered, and
  // return with only Kind set.
  if (ext == ".AVI") {
    source.Kind = 1;
    return source;
  }
  if (ext == ".FLI" || ext == ".FLC") {
    source.Kind = 3;
    return source;
  }
  const std::string type = typeExtension.empty() ? ext : typeExtension;
  const ImageFileType* t = FindImageFileType(type);
  if (t != nullptr && t->read != nullptr && t->name != "WMF" && t->name != "EMF") {
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    RasterImage image;
    try {
      image = DecodeImageFile(file, bytes, typeExtension, /*keepDamage=*/true);
    } catch (const EInvalidImage&) {
      // A picture whose name lies (a PNG saved as ".jpg") is read as its bytes say, as the
      // open road reads it without the window.
      const ImageFileType* actual = DetectImageFileType(bytes.data(), bytes.size());
      // Rethrows the first error unless the bytes point to a different type that can be read;
      // retrying the same decoder would fail again.
      if (actual == nullptr || actual == t || actual->read == nullptr) throw;
      image = DecodeImageFile(file, bytes, actual->extensions.front(), /*keepDamage=*/true);
    }
    if (image.frames.empty() || image.Width() < 1 || image.Height() < 1)
      throw Exception("Unable to open " + std::filesystem::path(file).filename().string() + ": it holds no picture.");
    if (image.damage.Damaged())
      source.Warning = std::filesystem::path(file).filename().string() + ": " + image.damage.Describe();
    else if (!image.damage.note.empty())
      source.Note = std::filesystem::path(file).filename().string() + ": " + image.damage.note;
    // Must come before the frames are moved into the source below, because it reads the first of
    // them.
    source.Picture = ImportPictureOf(image, image.frames.front());
    if (image.frames.size() > 1) {
      source.Kind = 2;
      // ImportPictureOf made only its own bitmap opaque, so the stored frames need it too. Frames
      // of a file with a transparent colour keep their alpha.
      for (ImageFrame& f : image.frames) {
        if (!(image.bitsPerPixel == 32 || image.options.transparent))
          for (TColor32& c : f.pixels) c |= 0xFF000000u;
      }
      source.Frames = std::move(image.frames);
    }
    return source;
  }
  // Medical slices, metafiles and the other pictures only the document readers know: their
  // first image.
  TStandaloneFormatServices services;
  services.Paper = paper;
  TImageDocument doc(services);
  ScriptedMessages quiet;
  TOpenRequest request;
  request.Messages = &quiet;
  const TOpenResult opened = OpenDocumentFile(doc, file, request);
  if (opened.Read.Damaged)
    source.Warning = opened.Read.Warning;
  else
    source.Note = opened.Read.Warning;
  const tMultiRec* head = doc.Images.Head();
  if (head == nullptr || head->Image.Empty())
    throw Exception("Unable to open " + std::filesystem::path(file).filename().string() + ": it holds no picture.");
  source.Picture.Bitmap.Assign(head->Image);
  const int colors = head->Colors;
  source.Picture.BitsPerSample = colors == 2 ? 1 : colors == 16 ? 4 : 8;
  // 32 is tested first because it stands for four samples here, yet also lies within the 1 to 256
  // range that means a palette.
  source.Picture.SamplesPerPixel = colors == 32 ? 4 : colors <= 256 && colors > 0 ? 1 : 3;
  if (colors > 0 && colors <= 256)
    for (int i = 0; i < std::min(colors, head->Palette.count); ++i) {
      const PaletteEntry& e = head->Palette.entries[size_t(i)];
      source.Picture.ColorMap.push_back(uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue);
    }
  return source;
}

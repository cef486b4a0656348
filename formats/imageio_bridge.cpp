#include "formats/imageio_bridge.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <unordered_set>

#include "formats/gif_depth.h"
#include "formats/image_list.h"
#include "platform/binary_file.h"
#include "platform/imageio/image_file_types.h"

int DepthIndexOfBits(int bits) {
  if (bits <= 1) return 0;
  if (bits <= 4) return 1;
  if (bits <= 8) return 2;
  if (bits <= 24) return 3;
  return 4;
}

ImageFrame BitmapToFrame(const TBitmap32& bitmap) {
  ImageFrame frame(bitmap.Width(), bitmap.Height());
  if (!bitmap.Empty()) std::copy_n(bitmap.Bits(), frame.pixels.size(), frame.pixels.begin());
  return frame;
}

RasterImage BitmapToRasterImage(const TBitmap32& bitmap, int bits) { return RasterImage(BitmapToFrame(bitmap), bits); }

void FrameToBitmap(const ImageFrame& frame, TBitmap32& bitmap) {
  bitmap.SetSize(frame.width, frame.height);
  if (!frame.pixels.empty()) std::copy(frame.pixels.begin(), frame.pixels.end(), bitmap.Bits());
}

void FrameToBitmap(ImageFrame&& frame, TBitmap32& bitmap) {
  if (frame.pixels.empty()) {
    bitmap.SetSize(frame.width, frame.height);
  } else {
    bitmap.AdoptPixels(frame.width, frame.height, std::move(frame.pixels));
  }
  frame.width = frame.height = 0;
  frame.pixels.clear();
}

uint32_t PackSaveOptions(const std::string& fileName, const TSaveOptionPages& p) {
  const std::string ext = UpperExtension(fileName);
  auto bit = [](bool b) { return b ? 1u : 0u; };
  auto field = [](int v, uint32_t mask) { return static_cast<uint32_t>(v) & mask; };
  if (ext == ".BMP") return soBmp | field(p.BmpVersion, 0xFF);
  if (ext == ".PCX") return soPcx;
  if (ext == ".JPG")
    return soJpg | ((field(p.JpegQuality, 0x7F) << 7 | field(p.JpegSmoothness, 0x7F)) << 1) | bit(p.JpegProgressive);
  if (ext == ".TIF") return soTif | field(p.TifCompression, 0xFF);
  if (ext == ".PNG")
    return soPng | ((bit(p.PngTransparent) << 5 | field(p.PngCompression, 0x1F)) << 1) | bit(p.PngInterlace);
  if (ext == ".GIF") return soGif | bit(p.GifInterlace) << 4 | bit(p.GifTransparent);
  return 0;
}

TiffCompression TiffCompressionOfIndex(int index) {
  switch (index) {
    case 1:
      return TiffCompression::CcittHuffman;
    case 2:
      return TiffCompression::Group3_1D;
    case 3:
      return TiffCompression::Group3_2D;
    case 4:
      return TiffCompression::Group4;
    case 5:
      return TiffCompression::PackBits;
    case 6:
      return TiffCompression::Lzw;
    default:
      return TiffCompression::None;
  }
}

int PngLevelOfChoice(int choice) {
  switch (choice) {
    case 0:
      return 0;
    case 1:
      return 4;
    case 2:
      return 9;
    default:
      return -1;
  }
}

void SetPictureWriteOptions(const std::string& ext, const TPictureSaveSettings& s, ImageOptions& o) {
  const uint32_t word = s.Word;
  if (ext == ".BMP" || ext == ".DIB" || ext == ".RLE") {
    o.bmpVersion = s.UseWord ? static_cast<BmpVersion>(std::clamp<int>(word & 0xFF, 0, 3)) : BmpVersion::Windows3;
  } else if (ext == ".PNG") {
    o.pngFilter = 2;
    o.pngCompression = 9;
    // Transparent or not, the file gets every choice of the PNG tab.
    o.pngInterlace = s.UseWord ? (word & 1) != 0 : s.Interlace;
    int level = PngLevelOfChoice(s.UseWord ? static_cast<int>((word >> 1) & 0x0F) : 2);
    if (level >= 0) o.pngCompression = level;
  } else if (ext == ".JPG") {
    if (s.UseWord) {
      o.jpegProgressive = (word & 1) != 0;
      o.jpegSmoothing = static_cast<int>((word >> 1) & 0x7F);
      o.jpegQuality = std::max(1, static_cast<int>((word >> 8) & 0x7F));
    } else {
      o.jpegQuality = s.JpegQuality;
      o.jpegSmoothing = s.JpegSmoothing;
    }
  } else if (ext == ".TIF") {
    o.tiffCompression = TiffCompressionOfIndex(s.UseWord ? static_cast<int>(word & 0x0F) : s.TifCompression);
  } else if (ext == ".FAX") {
    o.tiffCompression = TiffCompression::Group3_1D;
  } else if (ext == ".GIF") {
    o.gifInterlace = s.UseWord ? ((word >> 4) & 1) != 0 : s.Interlace;
    o.gifLoop = false;
  } else if (ext == ".TGA") {
    o.tgaRle = false;
  }
}

int GifDelayOfTicks(int ticks60) { return std::max(0, (ticks60 * 100 + 30) / 60); }
int TicksOfGifDelay(int hundredths) { return std::max(0, (hundredths * 60 + 50) / 100); }

bool FrameStripFits(int frames, int width, int height, bool vertical) {
  const int64_t n = frames;
  if (vertical) return n * height <= 6000 && width <= 5000;
  return n * width <= 6000 && height <= 5000;
}

ImageFrame BuildFrameStrip(const std::vector<const TBitmap32*>& frames, int width, int height, bool vertical) {
  const int n = static_cast<int>(frames.size());
  ImageFrame strip(vertical ? width : n * width, vertical ? n * height : height, 0);
  for (int i = 0; i < n; ++i) {
    const TBitmap32& b = *frames[static_cast<size_t>(i)];
    const int ox = vertical ? 0 : i * width, oy = vertical ? i * height : 0;
    for (int y = 0; y < b.Height() && oy + y < strip.height; ++y)
      for (int x = 0; x < b.Width() && ox + x < strip.width; ++x) strip.At(ox + x, oy + y) = b.Pixel(x, y);
  }
  return strip;
}

bool DisableGifLooping(std::vector<uint8_t>& gif) {
  auto isNetscape = [&](size_t at) {
    if (at + 8 > gif.size()) return false;
    for (size_t i = 0; i < 8; ++i)
      if (std::toupper(gif[at + i]) != "NETSCAPE"[i]) return false;
    return true;
  };
  size_t pos = 0;
  while (pos + 8 <= gif.size()) {
    if (isNetscape(pos)) {
      gif[pos + 1] = 'A';
      return true;
    }
    pos += pos <= 10 ? 8 : 1;
  }
  return false;
}

namespace {

bool HasClearPixels(const RasterImage& image) {
  return std::any_of(image.frames.begin(), image.frames.end(), [](const ImageFrame& f) {
    return std::any_of(f.pixels.begin(), f.pixels.end(), [](TColor32 c) { return AlphaOf(c) == 0; });
  });
}

// Below 32 bits a picture carries no alpha of its own: its pixels are transparent (alpha 0),
// opaque, or, with alpha 1, an icon's mark of a pixel that inverts the screen. Other alpha there
// is a leftover of an edit.
bool HasPartialAlpha(const TBitmap32& bitmap, int bits) {
  return bits < 32 && !bitmap.Empty() &&
         std::any_of(bitmap.Bits(), bitmap.Bits() + size_t(bitmap.Width()) * size_t(bitmap.Height()),
                     [](TColor32 c) { return AlphaOf(c) != 0 && AlphaOf(c) != 255; });
}

// Makes a picture below 32 bits transparent where it is clear or inverts the screen and opaque
// elsewhere, as it is written where transparency is kept.
void SettleAlphaBelow32Bits(RasterImage& image) {
  if (image.bitsPerPixel >= 32) return;
  for (ImageFrame& f : image.frames)
    for (TColor32& c : f.pixels)
      if (AlphaOf(c) == 1)
        c &= 0x00FFFFFFu;
      else if (AlphaOf(c) != 0)
        c |= 0xFF000000u;
}

// TGA holds an alpha channel at 32 bits, TIFF too but in its bilevel pages and JPEG strips.
bool WritesAlphaChannel(const std::string& ext, const ImageOptions& o) {
  if (ext == ".TGA") return true;
  const TiffCompression c = o.tiffCompression;
  return ext == ".TIF" && c != TiffCompression::CcittHuffman && c != TiffCompression::Group3_1D &&
         c != TiffCompression::Group3_2D && c != TiffCompression::Group4 && c != TiffCompression::Jpeg;
}

}  // namespace

void SetPictureTransparency(RasterImage& image, const std::string& ext, const TPictureAnswers& answers) {
  const bool keyed = answers.Transparent && (ext == ".GIF" || ext == ".PNG");
  const bool alphaChannel = answers.AlphaChannel && WritesAlphaChannel(ext, image.options);
  if (!keyed && !alphaChannel) return;
  SettleAlphaBelow32Bits(image);
  if (alphaChannel) {
    if (image.bitsPerPixel < 32 && HasClearPixels(image)) image.bitsPerPixel = 32;
    return;
  }
  // Without the paper colour only pixels of alpha 0 are transparent; a picture without them
  // keeps every palette entry for its colours.
  if (!answers.PaperTransparent && !HasClearPixels(image)) return;
  ImageOptions& o = image.options;
  o.transparent = true;
  o.transparentByColor = answers.PaperTransparent;
  o.transparentColor = answers.Paper;
  if (image.bitsPerPixel < 8) image.bitsPerPixel = 8;
}

bool GifDepthForShownColours(RasterImage& image, const std::string& path) {
  if (image.bitsPerPixel >= 8 || UpperExtension(path) != ".GIF") return false;
  const size_t room = size_t{1} << image.bitsPerPixel;
  for (const ImageFrame& f : image.frames) {
    std::unordered_set<uint32_t> shown;
    for (TColor32 c : f.pixels)
      if (AlphaOf(c) != 0 && shown.insert(c & 0x00FFFFFFu).second && shown.size() > room) {
        image.bitsPerPixel = 8;
        return true;
      }
  }
  return false;
}

void WritePictureFile(const std::string& path, RasterImage& image, const TPictureAnswers& answers) {
  SetPictureTransparency(image, UpperExtension(path), answers);
  WriteImageFile(path, image);
}

namespace {

// A frame of an animation is its own picture drawn over the frames before it, and each part
// drawn may bring a colour table of its own: the frame can show more colours than the file's
// depth holds. Such a frame opens at the depth of what it shows, 16 or 256 colours with a table
// of those colours in the order they first appear, else true colour, so that neither the
// colour bar nor an optimised table on Save merges colours the user sees. Empty when the
// frame's colours fit `colors`.
struct ShownDepth {
  int32_t colors = 0;
  LogPalette table;
};
std::optional<ShownDepth> DepthOfShownColours(const ImageFrame& frame, int32_t colors) {
  if (colors != 2 && colors != 16 && colors != 256) return std::nullopt;
  ShownDepth out;
  std::unordered_set<uint32_t> seen;
  for (TColor32 c : frame.pixels) {
    if (AlphaOf(c) == 0 || !seen.insert(c & 0x00FFFFFFu).second) continue;
    if (seen.size() > 256) {
      out.colors = kColors24Bit;
      return out;
    }
    out.table.entries[seen.size() - 1] = PaletteEntry{RedOf(c), GreenOf(c), BlueOf(c), 0};
  }
  if (seen.size() <= static_cast<size_t>(colors)) return std::nullopt;
  out.colors = seen.size() <= 16 ? 16 : 256;
  out.table.count = out.colors;
  return out;
}

}  // namespace

TPictureAnswers UnaskedPictureAnswers(const TImageDocument& doc) {
  TPictureAnswers answers;
  answers.Transparent = true;
  answers.Paper = doc.Services().PaperColor();
  answers.AlphaChannel = true;
  return answers;
}

ImageDamage ReadRasterDocument(TImageDocument& doc, const std::string& path, const std::string& typeExtension) {
  RasterImage image;
  {
    // The file's bytes go as soon as the picture is decoded.
    const TFileBytes bytes = ReadFileShared(path);
    image = DecodeImageFile(path, bytes.Data.get(), bytes.Size, typeExtension, /*keepDamage=*/true);
  }
  doc.DocKind = image.frames.size() > 1 ? dkAnimation : dkIcon;
  // A paletted picture whose colours carry partial alpha (a PNG's transparency table) is
  // opened as 32-bit: 256 colours could not show or keep that alpha.
  const bool partialAlpha = image.bitsPerPixel <= 8 && image.options.transparent &&
                            std::any_of(image.frames.begin(), image.frames.end(), [](const ImageFrame& f) {
                              return std::any_of(f.pixels.begin(), f.pixels.end(),
                                                 [](TColor32 c) { return AlphaOf(c) != 0 && AlphaOf(c) != 255; });
                            });
  // Four samples of 8 or 16 bits (RGBA, also a 16-bit RGBA PNG or TIFF) or grey with alpha carry
  // an alpha channel.
  const bool alpha = image.bitsPerPixel == 32 || image.bitsPerPixel == 64 ||
                     (image.bitsPerPixel == 16 && image.grayscale) || partialAlpha;
  const int32_t colors = partialAlpha              ? kColors32Bit
                         : image.bitsPerPixel <= 1 ? 2
                         : image.bitsPerPixel <= 4 ? 16
                         : image.bitsPerPixel <= 8 ? 256
                         : alpha                   ? kColors32Bit
                                                   : kColors24Bit;
  for (ImageFrame& frame : image.frames) {
    // A file without alpha and without a transparent colour is opaque whatever its decoder
    // left in the alpha bytes.
    // Most decoders give opaque pixels already: looking costs half of writing them again.
    if (!alpha && !image.options.transparent &&
        !std::all_of(frame.pixels.begin(), frame.pixels.end(), [](TColor32 c) { return c >= 0xFF000000u; }))
      for (TColor32& c : frame.pixels) c |= 0xFF000000u;
    const std::optional<ShownDepth> shown =
        doc.DocKind == dkAnimation ? DepthOfShownColours(frame, colors) : std::nullopt;
    // The record takes the decoded pixels over: a picture at the size cap is held once.
    TBitmap32 picture;
    FrameToBitmap(std::move(frame), picture);
    std::unique_ptr<tMultiRec> record = doc.MakeRecord(std::move(picture), shown ? shown->colors : colors);
    // Each image takes its frame's own colour table, else the file's; without either, the
    // document's palette.
    record->Palette = frame.palette.count > 0   ? frame.palette
                      : image.palette.count > 0 ? image.palette
                                                : doc.DocPalette;
    if (shown && shown->colors != kColors24Bit) record->Palette = shown->table;
    // A frame without a display time shows for the default one.
    if (doc.DocKind == dkAnimation && frame.delay > 0) record->Delay = std::max(1, TicksOfGifDelay(frame.delay));
    doc.Images.Append(std::move(record));
  }
  doc.RenumberImages();
  doc.Modified = false;
  if (doc.Images.Head()) doc.ShowImage(*doc.Images.Head());
  return image.damage;
}

RasterImage DocumentToRasterImage(TImageDocument& doc, const std::string& path) {
  const tMultiRec* head = doc.Images.Head();
  if (!head) throw EInvalidImage("There is no image to write");
  RasterImage image;
  image.bitsPerPixel = BitsPerPixelOf(head->Colors);
  const bool animation = doc.Images.Count() > 1 && UpperExtension(path) == ".GIF";
  for (const tMultiRec* r = head; r != nullptr; r = animation ? r->Next : nullptr) {
    ImageFrame frame = BitmapToFrame(r->Image);
    // A single picture has no display time.
    if (animation) frame.delay = GifDelayOfTicks(r->Delay);
    image.frames.push_back(std::move(frame));
  }
  image.options.gifLoop = animation;
  GifDepthForShownColours(image, path);
  SetPictureTransparency(image, UpperExtension(path), UnaskedPictureAnswers(doc));
  return image;
}

void WriteRasterDocument(TImageDocument& doc, const std::string& path) {
  // The images lend their pixels to the frames written and take them back afterwards, also
  // when the write fails: a picture at the size cap is not copied to be saved. An image below
  // 32 bits with alpha other than 0 and 255 (pixels that invert the screen) is copied instead,
  // as the write settles that alpha.
  const tMultiRec* head = doc.Images.Head();
  if (!head) throw EInvalidImage("There is no image to write");
  RasterImage image;
  image.bitsPerPixel = BitsPerPixelOf(head->Colors);
  const bool animation = doc.Images.Count() > 1 && UpperExtension(path) == ".GIF";
  std::vector<tMultiRec*> lenders;  // one a frame, null for a copy
  for (tMultiRec* r = doc.Images.Head(); r != nullptr; r = animation ? r->Next : nullptr) {
    ImageFrame frame;
    const bool lend = !r->Image.Empty() && !HasPartialAlpha(r->Image, image.bitsPerPixel);
    if (lend) {
      frame.width = r->Image.Width();
      frame.height = r->Image.Height();
      frame.pixels = r->Image.ReleasePixels();
    } else {
      frame = BitmapToFrame(r->Image);
    }
    lenders.push_back(lend ? r : nullptr);
    // A single picture has no display time.
    if (animation) frame.delay = GifDelayOfTicks(r->Delay);
    image.frames.push_back(std::move(frame));
  }
  image.options.gifLoop = animation;
  struct GiveBack {
    RasterImage& image;
    std::vector<tMultiRec*>& lenders;
    ~GiveBack() {
      for (size_t i = 0; i < image.frames.size() && i < lenders.size(); ++i) {
        ImageFrame& f = image.frames[i];
        if (lenders[i] != nullptr && !f.pixels.empty())
          lenders[i]->Image.AdoptPixels(f.width, f.height, std::move(f.pixels));
      }
    }
  } giveBack{image, lenders};
  GifDepthForShownColours(image, path);
  WritePictureFile(path, image, UnaskedPictureAnswers(doc));
}

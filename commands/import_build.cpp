/*
 * Builds a fresh single-image document out of a picture that was pasted, captured, scanned or read
 * from a file. BuildImportedImage looks up the caller's row in a fixed table, fills the canvas
 * either with the whole picture (irEdit) or with a framed or scaled part of it (irOk), then
 * replaces the image list with one record copied from that canvas. Colour reductions are only
 * listed in the outcome; nothing here carries them out. DeriveImportParameters sets the sample
 * counts from the pixels, and the colour count of an irEdit import rests on those counts.
 */
#include "commands/import_build.h"

#include <algorithm>
#include <stdexcept>

#include "common/app_palette.h"
#include "formats/image_list.h"
#include "paint/resample.h"
#include "platform/numeric.h"

namespace {

// The first row doubles as the fallback of ImportRowOf, so its place matters.
const std::vector<TImportRow> kRows = {
    // caller                              257    plain  layout alpha  entry  combo
    {TImportCaller::PasteAsNewIcon, false, false, true, true, true, false},
    {TImportCaller::ScreenCapture, false, false, true, true, true, false},
    {TImportCaller::ScannerDialog, false, false, true, true, true, false},
    {TImportCaller::ScannerEvents, false, false, true, true, true, true},
    {TImportCaller::ScannerPlainDraw, true, true, false, false, false, true},
    {TImportCaller::ScannerAltComponent, true, true, false, false, false, true},
    {TImportCaller::PictureFile, false, false, true, true, true, false},
};

// Map entries are packed as 0xRRGGBB: 0x00FF8000 gives red 255, green 128, blue 0. Entries past
// 256 are ignored, and a shorter map leaves the rest of the palette and its count as they were.
void LoadColorMap(LogPalette& palette, const std::vector<uint32_t>& map) {
  const size_t n = std::min<size_t>(map.size(), 256);
  for (size_t i = 0; i < n; ++i) {
    palette.entries[i].red = uint8_t(map[i] >> 16);
    palette.entries[i].green = uint8_t(map[i] >> 8);
    palette.entries[i].blue = uint8_t(map[i]);
  }
}

LogPalette DefaultTable() {
  LogPalette p;
  p.count = 256;
  p.entries = Default256Palette();
  return p;
}

// Samples shifted by the bit depth: one sample of 8 bits gives 256, three give 768, which is
// reported as 257, the mark for true colour. Four samples mean 32 whatever the depth. The clamp
// keeps the shift within range.
int ColorCountOfPicture(const TImportPicture& picture) {
  if (picture.SamplesPerPixel == 4) return 32;
  const int bits = std::clamp(picture.BitsPerSample, 0, 16);
  const int64_t count = int64_t(std::max(picture.SamplesPerPixel, 0)) << bits;
  return count > 256 ? 257 : int(count);
}

// The part of the picture under the frame, pixel for pixel; nothing is read beyond the
// picture's edges.
void CopyFrame(const TBitmap32& src, TBitmap32& dst, const TImportChoice& c) {
  TBitmap32& from = const_cast<TBitmap32&>(src);
  for (int y = 0; y < dst.Height(); ++y) {
    // Summed in 64 bits so that an extreme frame offset cannot overflow. Skipped pixels keep what
    // the target held, which is why the caller zeroes the canvas first.
    const int64_t sy = int64_t(c.FrameTop) + y;
    if (sy < 0 || sy >= src.Height()) continue;
    for (int x = 0; x < dst.Width(); ++x) {
      const int64_t sx = int64_t(c.FrameLeft) + x;
      if (sx < 0 || sx >= src.Width()) continue;
      dst.Bits()[int64_t(y) * dst.Width() + x] = from.Bits()[sy * src.Width() + sx];
    }
  }
}

// The whole picture into the whole canvas, each target pixel taking the source pixel its
// corner falls on.
void PlainStretch(const TBitmap32& src, TBitmap32& dst) {
  TBitmap32& from = const_cast<TBitmap32&>(src);
  for (int y = 0; y < dst.Height(); ++y) {
    // Rounds down, so the last row stays inside the source: 100 rows into 32 puts target row 31 at
    // 3100 / 32 = 96.
    const int sy = int(int64_t(y) * src.Height() / dst.Height());
    for (int x = 0; x < dst.Width(); ++x) {
      const int sx = int(int64_t(x) * src.Width() / dst.Width());
      dst.Bits()[int64_t(y) * dst.Width() + x] = from.Bits()[int64_t(sy) * src.Width() + sx];
    }
  }
}

// What a one-bit picture keeps of each pixel: black or white by its brightness.
void ToBlackAndWhite(TBitmap32& b) {
  TColor32* p = b.Bits();
  for (int64_t i = 0, n = int64_t(b.Width()) * b.Height(); i < n; ++i) {
    if (AlphaOf(p[i]) == 0) continue;  // the paper of the transparent parts stays
    // The weights add up to 1000, so white stays 255. Pure green gives 149 and turns white, pure
    // red gives 76 and turns black.
    const int luma = (RedOf(p[i]) * 299 + GreenOf(p[i]) * 587 + BlueOf(p[i]) * 114) / 1000;
    p[i] = (p[i] & 0xFF000000u) | (luma >= 128 ? 0x00FFFFFFu : 0u);
  }
}

// A count of -1 means no listed colour choice applied, and the size of the colour map decides
// instead; an empty map is labelled as true colour.
void Label(TImportOutcome& out, int colorMapSize) {
  const int c = out.ColorCount;
  if (c == -1) {
    const int m = colorMapSize;
    out.DepthIndex = m == 2 ? 0 : m <= 16 ? 1 : m <= 256 ? 2 : 3;
    if (m > 0) {
      out.ColorCaption = std::to_string(m) + " colors";
    } else {
      out.ColorCaption = "16M Colors";
      out.DepthIndex = 3;
    }
    return;
  }
  // 32 is tested before the 256 limit, since it stands for the alpha format and would otherwise
  // land in index 2.
  out.DepthIndex = c <= 2 ? 0 : c <= 16 ? 1 : c == 32 ? 4 : c <= 256 ? 2 : 3;
  out.ColorCaption = c > 256 ? "16M Colors" : c == 32 ? "32 bit xp" : std::to_string(c) + " colors";
}

// Must run after Label, whose caption and depth it may overwrite. The two flags are independent: a
// row with both set appends from both blocks, in this order.
void Reductions(TImportOutcome& out, const TImportRow& row, const TImportChoice& c) {
  if (row.ReduceByEntry && c.Result == irOk) {
    switch (c.ColorIndex) {
      case 0:
        out.Reductions.push_back(TImportReduce::N2Colors);
        break;
      case 1:
        out.Reductions.push_back(c.IncludeWindows16 ? TImportReduce::N16WindowColors : TImportReduce::N16Colors);
        break;
      case 2:
        out.Reductions.push_back(TImportReduce::N256Colors);
        if (c.IncludeWindows16) out.Reductions.push_back(TImportReduce::N256WinColorsKeepDefault);
        break;
      case 4:
        out.ColorCaption = "32 bit xp";
        out.DepthIndex = 4;
        break;
      default:
        break;
    }
  }
  if (row.ReduceByCombo) {
    if (c.ColorIndex == 0) out.Reductions.push_back(TImportReduce::N2Colors);
    if (c.ColorIndex == 1) out.Reductions.push_back(TImportReduce::N16Colors);
    if (c.ColorIndex == 2) out.Reductions.push_back(TImportReduce::N256Colors);
  }
}

}  // namespace

const std::vector<TImportRow>& ImportRows() { return kRows; }

// A caller without a row gets the first one.
const TImportRow& ImportRowOf(TImportCaller caller) {
  for (const TImportRow& row : kRows)
    if (row.Caller == caller) return row;
  return kRows.front();
}

void DeriveImportParameters(TImportPicture& picture) {
  TBitmap32& b = picture.Bitmap;
  const TColor32* p = b.Bits();
  bool alpha = false;
  // Stops at the first pixel that is not fully opaque. An empty bitmap counts as opaque.
  for (int64_t i = 0, n = int64_t(b.Width()) * b.Height(); i < n && !alpha; ++i) alpha = AlphaOf(p[i]) != 255;
  picture.BitsPerSample = 8;
  picture.SamplesPerPixel = alpha ? 4 : 3;
  picture.ColorMap.clear();
}

bool PictureHasAlpha(const TBitmap32& picture) {
  const TColor32* p = const_cast<TBitmap32&>(picture).Bits();
  const int64_t n = int64_t(picture.Width()) * picture.Height();
  return std::any_of(p, p + n, [](TColor32 c) { return AlphaOf(c) != 255; });
}

// Without alpha in the picture the pixel is forced opaque. With it, a 32 count lets a partial
// alpha such as 128 through unchanged, while other counts leave only 0 or 255.
TColor32 ImportedPixel(TColor32 c, bool pictureHasAlpha, int colorCount, TColor32 clear) {
  if (!pictureHasAlpha) return c | 0xFF000000u;
  const uint8_t a = AlphaOf(c);
  // Alpha 1 marks a pixel that inverts the screen: a faint fringe never means that.
  if (colorCount == 32) return a <= 1 ? (clear & 0x00FFFFFFu) : c;
  return a <= kHardMaskAlpha ? (clear & 0x00FFFFFFu) : (c | 0xFF000000u);
}

// A wrong result or an empty picture throws before anything is changed. A size the canvas refuses
// throws later, when appPalette has already taken the colour map.
TImportOutcome BuildImportedImage(TImageDocument& doc, const TImportPicture& picture, const TImportChoice& choice,
                                  TImportCaller caller, LogPalette& appPalette) {
  if (choice.Result != irEdit && choice.Result != irOk) throw std::logic_error("no picture to build from");
  const TImportRow& row = ImportRowOf(caller);
  TImportOutcome out;
  const TBitmap32& src = picture.Bitmap;
  if (src.Width() < 1 || src.Height() < 1) throw std::runtime_error("There is no picture to make an icon from.");
  TBitmap32& canvas = doc.Canvas;
  LogPalette docPalette = DefaultTable();
  LoadColorMap(appPalette, picture.ColorMap);
  LoadColorMap(docPalette, picture.ColorMap);
  // Copied after the map is loaded, so an irEdit record gets the application palette including the
  // picture's colours; the irOk branch replaces it with the default table.
  LogPalette recordPalette = appPalette;
  if (choice.Result == irEdit) {
    canvas.Assign(src);
    out.ColorCount = ColorCountOfPicture(picture);
  } else {
    static const int kCounts[] = {2, 16, 256, 257, 32};
    out.ColorCount = choice.ColorIndex >= 0 && choice.ColorIndex < 5 ? kCounts[choice.ColorIndex] : -1;
    // Scaling blends new colours, so a stretched image counts as 257 unless it is 32. Choice 2
    // with Stretch is thus labelled "16M Colors", while Reductions goes by the index and may still
    // list the 256-colour step.
    if (row.AlwaysTrueColor || (choice.Stretch && out.ColorCount != 32)) out.ColorCount = 257;
    // Every colour choice, two colours included, takes the frame and the scaling.
    const int w = std::clamp(choice.FrameWidth, 1, kMaxImageSide), h = std::clamp(choice.FrameHeight, 1, kMaxImageSide);
    canvas.SetSize(w, h);
    // Checked before the fill, which writes w x h pixels and relies on the canvas having that
    // size.
    if (canvas.Width() != w || canvas.Height() != h) throw std::runtime_error("The icon size is too large.");
    std::fill(canvas.Bits(), canvas.Bits() + int64_t(w) * h, TColor32{0});
    if (!choice.Stretch)
      CopyFrame(src, canvas, choice);
    else if (row.PlainStretch)
      PlainStretch(src, canvas);
    else  // colours weighted by alpha: what lay hidden under transparent pixels stays out of the edges
      ResampleBitmap32WithAlpha(canvas.View(), w, h, const_cast<TBitmap32&>(src).View(), src.Width(), src.Height(),
                                Lanczos3Filter, 3.0f);
    // The part of the frame beyond the picture and the pixels of the file's transparent colour
    // are the paper colour with alpha 0; every other pixel keeps the picture's transparency as
    // far as the image can hold it.
    const TColor32 clear = choice.PaperColor & 0x00FFFFFFu;
    const TColor32 key = picture.TransparentColor & 0x00FFFFFFu;
    // Asked of the source, not the canvas, whose zero-filled margin would always look like alpha.
    const bool hasAlpha = PictureHasAlpha(src);
    TColor32* p = canvas.Bits();
    for (int y = 0; y < h; ++y) {
      const int64_t sy = int64_t(choice.FrameTop) + y;
      for (int x = 0; x < w; ++x) {
        TColor32& c = p[int64_t(y) * w + x];
        const int64_t sx = int64_t(choice.FrameLeft) + x;
        // A stretched picture covers the whole canvas, so the frame offsets count only without
        // Stretch. With FrameLeft at -4, columns 0 to 3 lie outside.
        const bool inside = choice.Stretch || (sy >= 0 && sy < src.Height() && sx >= 0 && sx < src.Width());
        if (!inside || (picture.HasTransparent && (c & 0x00FFFFFFu) == key))
          c = clear;
        else
          c = ImportedPixel(c, hasAlpha, out.ColorCount, clear);
      }
    }
    // Comes after the alpha pass, so cleared pixels already have alpha 0 and keep the paper
    // colour. It tests the index because Stretch may have turned the count into 257.
    if (choice.ColorIndex == 0 && !row.AlwaysTrueColor) ToBlackAndWhite(canvas);
    recordPalette = DefaultTable();
    appPalette.entries = Default256Palette();
    appPalette.count = 256;
  }
  doc.Images.Clear();
  // Made empty: the copy of the canvas is its first and only write of the picture.
  tMultiRec& record = *doc.Images.Append(doc.MakeRecord(0, 0, out.ColorCount));
  record.Image.Assign(canvas);
  record.Palette = recordPalette;
  record.BytesInRes = 766;
  record.Position = 0;
  record.Colors = out.ColorCount;
  record.Width = canvas.Width();
  record.Height = canvas.Height();
  doc.SetCurrentIndex(0);
  doc.DocPalette = docPalette;
  // Resolutions below 75, including an unset 0, are raised to 75; 300 stays 300.
  out.RulerX = std::max(75, picture.DpiX);
  out.RulerY = std::max(75, picture.DpiY);
  Label(out, int(picture.ColorMap.size()));
  Reductions(out, row, choice);
  // Read only now, because both Label and Reductions can set the depth.
  doc.DepthIndex = out.DepthIndex;
  out.ChannelTabs = row.AlphaFlag && out.DepthIndex == 4;
  return out;
}

std::string ImportedCaption(int untitledCounter) { return "Untitled  " + std::to_string(untitledCounter); }

// Magnification 4 with 20 extra gives 148, cut to 100 if that is the room. A room of 0 or less
// sets no limit.
int ImportedWindowSide(float magnification, int extra, int room) {
  const int side = int(Trunc(32.0 * double(magnification))) + extra;
  return room > 0 ? std::min(side, room) : side;
}

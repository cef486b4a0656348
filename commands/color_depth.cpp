#include "commands/color_depth.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "common/app_palette.h"
#include "formats/ico_format.h"
#include "formats/image_list.h"
#include "paint/resample.h"
#include "paint/picture_ops.h"

namespace {

struct DepthRow {
  DepthCommand command;
  const char* item;
  int32_t colors;
};

constexpr DepthRow kRows[] = {
    {DepthCommand::TwoColors, "N2Colors2", 2},
    {DepthCommand::Windows16, "N16WindowColors1", 16},
    {DepthCommand::Optimized16, "N16Colors2", 16},
    {DepthCommand::Optimized256, "N256Colors2", 256},
    {DepthCommand::UserDefined256, "N256UserDefinedColors1", 256},
    {DepthCommand::TrueColor24, "N16MillionColors1", kColors24Bit},
    {DepthCommand::TrueColor32, "N167MColors32bitXP1", kColors32Bit},
};

const DepthRow& RowOf(DepthCommand command) {
  for (const DepthRow& row : kRows)
    if (row.command == command) return row;
  return kRows[0];
}

// The first `count` entries of the default 16-colour table, as a palette of that many.
LogPalette Default16(int count) {
  LogPalette p;
  p.count = count;
  for (int i = 0; i < count && i < 256; ++i) p.entries[size_t(i)] = Default16Palette()[size_t(i)];
  return p;
}

LogPalette FirstEntries(const LogPalette& from, int count) {
  LogPalette p;
  p.count = count;
  for (int i = 0; i < count; ++i) {
    const PaletteEntry& e = from.entries[size_t(i)];
    p.entries[size_t(i)] = {e.red, e.green, e.blue, 0};
  }
  return p;
}

// Reduces one picture in place; alpha stays as it was. The palette used is handed back.
// An optimised reduction of a picture that already has few enough colours keeps every pixel:
// the palette holds them all, and an ordered dither would only move pixels off them.
IndexedPixels Optimize(TBitmap32& picture, int colors, DitherMethod dither) {
  const TColor32* p = picture.Bits();
  const size_t n = size_t(picture.Width()) * size_t(picture.Height());
  const bool masked = std::any_of(p, p + n, UnderIconMask);
  // A monochrome icon's table has no room to grow: with a mask it must hold black and white
  // even when the picture shows two other colours, or its transparent and inverting pixels
  // would XOR the screen with those colours.
  if (!(masked && colors == 2) && CountDistinctColors(picture) <= size_t(colors))
    return ReduceColors(picture.View(), colors, DitherMethod::None);
  // Colours are lost anyway. Transparent and inverting pixels are written black and white: a
  // table reduced with those entries kept free keeps the depth chosen, where one full of the
  // picture's colours would have to grow when written. At 2 colours that table may be black
  // and white alone: a monochrome icon has no larger table to grow into, and its inverting
  // pixels under any other colour would XOR the screen with it instead of inverting it.
  if (masked)
    return ReduceToPalette(picture.View(), OptimizedIconPalette(picture.View(), colors), dither, -1, UnderIconMask);
  return ReduceColors(picture.View(), colors, dither, UnderIconMask);
}

LogPalette Reduce(TBitmap32& picture, DepthCommand command, const DepthOptions& options) {
  if (picture.Empty()) return {};
  IndexedPixels reduced;
  switch (command) {
    case DepthCommand::TwoColors:
      reduced = Optimize(picture, 2, options.Dither);
      break;
    case DepthCommand::Windows16:
      reduced = ReduceToPalette(picture.View(), Default16(16), options.Dither, -1, UnderIconMask);
      break;
    case DepthCommand::Optimized16:
      reduced = Optimize(picture, 16, options.Dither);
      break;
    case DepthCommand::Optimized256:
      reduced = Optimize(picture, 256, options.Dither);
      break;
    case DepthCommand::UserDefined256:
      reduced = ReduceToPalette(picture.View(), *options.Edited, options.Dither, -1, UnderIconMask);
      break;
    default:
      return {};
  }
  DrawIndexed(reduced, picture.View());
  return reduced.palette;
}

void PaperUnderClear(TBitmap32& picture, TColor32 paper) {
  TColor32* p = picture.Bits();
  const TColor32 rgb = paper & 0x00FFFFFFu;
  for (int64_t i = 0, n = int64_t(picture.Width()) * picture.Height(); i < n; ++i)
    if (AlphaOf(p[i]) == 0) p[i] = rgb;
}

DepthResult Relabel(Document& doc, DepthCommand command) {
  const DepthRow& row = RowOf(command);
  doc.DepthIndex = DepthIndexOf(row.colors);
  doc.View().ShowChannelTabs(command == DepthCommand::TrueColor32);
  doc.Modified = true;
  doc.PushUndo();
  if (tMultiRec* r = doc.Current()) {
    r->Image.Assign(doc.Canvas);
    r->Colors = row.colors;
    r->BytesInRes = int32_t(ComputeBytesInRes(r->Width, r->Height, row.colors));
  }
  return {true, doc.DocPalette};
}

DepthResult ReduceAnimation(Document& doc, DepthCommand command, const DepthOptions& options, bool wincolors) {
  const DepthRow& row = RowOf(command);
  const bool standard16 = command == DepthCommand::TwoColors || command == DepthCommand::Windows16;
  for (const auto& frame : doc.Images) {
    if (doc.ReducesCurrentFrameOnly && frame.get() != doc.Current()) continue;
    if (frame->Colors == kColors32Bit && !frame->Image.Empty())
      MaskTrueColourPicture(frame->Image.View(), options.InvertedPainted);
    LogPalette used = Reduce(frame->Image, command, options);
    frame->Colors = row.colors;
    frame->Palette = standard16 ? Default16(16) : used;
    if (command == DepthCommand::TwoColors) PaperUnderClear(frame->Image, options.Paper);
  }
  DepthResult result{true, {}};
  tMultiRec* current = doc.Current();
  if (current) {
    if (!wincolors) current->BytesInRes = int32_t(ComputeBytesInRes(current->Width, current->Height, row.colors));
    doc.Canvas.Assign(current->Image);
    result.AppPalette = standard16 ? Default16(16) : FirstEntries(current->Palette, current->Palette.count);
  }
  doc.DocPalette = result.AppPalette;
  doc.DepthIndex = DepthIndexOf(row.colors);
  doc.View().ShowChannelTabs(false);
  doc.Modified = true;
  // The reduction replaces every frame at once, so no earlier step fits any more.
  doc.ClearUndo();
  doc.Canvas.NotifyChange();
  return result;
}

}  // namespace

const char* DepthCommandItem(DepthCommand command) { return RowOf(command).item; }

bool DepthCommandOfItem(const std::string& item, DepthCommand& command) {
  for (const DepthRow& row : kRows)
    if (item == row.item) {
      command = row.command;
      return true;
    }
  return false;
}

DitherMethod DitherOfSetting(int dithermethod) {
  switch (dithermethod) {
    case 1:
      return DitherMethod::Burkes;
    case 2:
      return DitherMethod::Bayer;
    case 3:
      return DitherMethod::FloydSteinberg;
    case 4:
      return DitherMethod::MedianCut;
    default:
      return DitherMethod::None;
  }
}

const std::array<PaletteEntry, 16>& Windows16Colors() {
  static const std::array<PaletteEntry, 16> colors = {{{0, 0, 0, 0},
                                                       {128, 0, 0, 0},
                                                       {0, 128, 0, 0},
                                                       {128, 128, 0, 0},
                                                       {0, 0, 128, 0},
                                                       {128, 0, 128, 0},
                                                       {0, 128, 128, 0},
                                                       {192, 192, 192, 0},
                                                       {128, 128, 128, 0},
                                                       {255, 0, 0, 0},
                                                       {0, 255, 0, 0},
                                                       {255, 255, 0, 0},
                                                       {0, 0, 255, 0},
                                                       {255, 0, 255, 0},
                                                       {0, 255, 255, 0},
                                                       {255, 255, 255, 0}}};
  return colors;
}

DepthResult ChangeColorDepth(Document& doc, DepthCommand command, const DepthOptions& options) {
  if (command == DepthCommand::TrueColor24 || command == DepthCommand::TrueColor32) return Relabel(doc, command);
  if (command == DepthCommand::UserDefined256 && options.Edited == nullptr) return {};
  if (doc.DocKind == dkAnimation) return ReduceAnimation(doc, command, options, false);

  const DepthRow& row = RowOf(command);
  doc.View().ShowChannelTabs(false);
  if (doc.DepthIndex == 4 && !doc.Canvas.Empty())
    MaskTrueColourPicture(doc.Canvas.View(), options.InvertedPainted);
  LogPalette used = Reduce(doc.Canvas, command, options);
  if (command == DepthCommand::TwoColors) PaperUnderClear(doc.Canvas, options.Paper);
  const LogPalette shown = command == DepthCommand::Windows16 ? Default16(256) : used;
  doc.DepthIndex = DepthIndexOf(row.colors);
  doc.DocPalette = shown;
  doc.Canvas.NotifyChange();
  doc.PushUndo();
  doc.Modified = true;
  if (tMultiRec* r = doc.Current()) {
    r->Image.Assign(doc.Canvas);
    r->Colors = row.colors;
    r->Palette = shown;
    r->BytesInRes = int32_t(ComputeBytesInRes(r->Width, r->Height, row.colors));
  }
  return {true, shown};
}

DepthResult MapOntoWindowsPalette(Document& doc, bool useDocPalette, const LogPalette& appPalette,
                                  DitherMethod dither) {
  LogPalette target = useDocPalette ? doc.DocPalette : appPalette;
  target.count = 256;
  if (!useDocPalette)
    for (size_t i = 0; i < 16; ++i) target.entries[i] = Windows16Colors()[i];
  DepthOptions options;
  options.Dither = dither;
  options.Edited = &target;
  if (doc.DocKind == dkAnimation) return ReduceAnimation(doc, DepthCommand::UserDefined256, options, true);
  Reduce(doc.Canvas, DepthCommand::UserDefined256, options);
  doc.DocPalette = target;
  doc.Canvas.NotifyChange();
  doc.PushUndo();
  return {true, target};
}

DepthResult SetPaletteOnto(Document& doc, const LogPalette& edited, DitherMethod dither) {
  LogPalette all = FirstEntries(edited, 256);
  const LogPalette target = doc.DepthIndex < 2 ? FirstEntries(edited, 16) : all;
  DepthOptions options;
  options.Dither = dither;
  options.Edited = &target;
  doc.Modified = true;
  Reduce(doc.Canvas, DepthCommand::UserDefined256, options);
  doc.DocPalette = all;
  if (tMultiRec* r = doc.Current()) r->Palette = all;
  doc.Canvas.NotifyChange();
  doc.PushUndo();
  doc.StoreCurrentImage();
  return {true, all};
}

bool OptimizeImagePalette(tMultiRec& record, DitherMethod dither, bool iconMask) {
  if (record.Colors != 256 && record.Colors != 16) return false;
  TBitmap32& image = record.Image;
  if (image.Empty()) return false;
  const TColor32* p = image.Bits();
  const size_t n = static_cast<size_t>(image.Width()) * image.Height();
  // A single colour needs no quantiser, which would only blur its entry; but the writer maps
  // each pixel to its nearest entry, so the table must hold the colour (a fill over the whole
  // icon is one), with black and white for the mask.
  if (std::all_of(p, p + n, [&](TColor32 c) { return (c & 0xFFFFFF) == (p[0] & 0xFFFFFF); })) {
    const PaletteEntry colour{RedOf(p[0]), GreenOf(p[0]), BlueOf(p[0]), 0};
    for (int i = 0; i < record.Palette.count; ++i) {
      const PaletteEntry& e = record.Palette.entries[static_cast<size_t>(i)];
      if (e.red == colour.red && e.green == colour.green && e.blue == colour.blue) return false;
    }
    LogPalette table;  // entries not set are black
    table.entries[0] = colour;
    table.entries[1] = PaletteEntry{255, 255, 255, 0};
    table.count = 3;
    record.Palette = table;
    return true;
  }
  // An icon's table keeps black and white free for the pixels under the mask, so transparent and
  // screen-inverting pixels are written as such and not in the nearest colour of the picture. A
  // picture shows the paper colour there and needs neither: reserving them would only drop one
  // of the colours that show.
  LogPalette table;
  if (iconMask) {
    table = OptimizedIconPalette(image.View(), record.Colors);
  } else {
    // Built from the pixels that show alone: the colour the others hold is never seen. Most
    // pictures show every pixel, and are read where they are rather than copied.
    const size_t hidden = static_cast<size_t>(std::count_if(p, p + n, UnderIconMask));
    std::vector<TColor32> shown;
    if (hidden > 0) {
      shown.reserve(n - hidden);
      std::copy_if(p, p + n, std::back_inserter(shown), [](TColor32 c) { return !UnderIconMask(c); });
    }
    table = hidden > 0 ? BuildOptimizedPalette(shown.data(), shown.size(), record.Colors)
                       : BuildOptimizedPalette(p, n, record.Colors);
    for (int i = 0; i < table.count; ++i) table.entries[static_cast<size_t>(i)].flags = 0;
  }
  const IndexedPixels reduced = ReduceToPalette(image.View(), table, dither, -1, UnderIconMask);
  // Each pixel takes its entry's colour and keeps its alpha; pixels that do not show keep the
  // colour they hold (the paper colour as read), which a transparent PNG or GIF written later
  // takes as its transparent colour.
  TColor32* out = image.Bits();
  for (size_t i = 0; i < n; ++i) {
    if (AlphaOf(out[i]) <= 1) continue;
    const PaletteEntry& e = reduced.palette.entries[reduced.indices[i]];
    out[i] = (out[i] & 0xFF000000u) | MakeColor32(e.red, e.green, e.blue, 0);
  }
  record.Palette = reduced.palette;
  return true;
}

// Fill to border: the area around a point up to pixels of one colour, walked by horizontal
// spans (4-connected, as the program's own seed fill) and painted as one region.

#include <algorithm>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/span_walk.h"

bool TCanvas::FloodFillBorder(int x, int y, TColor borderColor) {
  const int w = Width(), h = Height();
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  const TColor32 border = ColorOfValue(DeviceValue(borderColor)) & 0x00FFFFFFu;
  TRasterTarget& t = Target();
  // Direct rows where the surface has them; the test is made for every pixel of the area.
  std::vector<const uint32_t*> rows;
  if (t.Row32(0))
    for (int py = 0; py < h; ++py) rows.push_back(t.Row32(py));
  auto isBorder = [&](int px, int py) {
    if (!rows.empty()) return (rows[static_cast<size_t>(py)][px] & 0x00FFFFFFu) == border;
    return ColorOfValue(t.Get(px, py)) == border;
  };
  if (isBorder(x, y)) return false;
  std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
  auto open = [&](int px, int py) { return !seen[static_cast<size_t>(py) * w + px] && !isBorder(px, py); };
  // A solid brush paints each span as soon as it is found (painted pixels are marked seen, so
  // the paint never changes what is tested); a patterned one paints the whole area at the end.
  const bool solid = Brush.Style == bsSolid;
  const uint32_t value = DeviceValue(Brush.Color);
  std::vector<std::vector<TSpan>> spans(solid ? 0 : static_cast<size_t>(h));
  WalkSpans(w, h, {{x, y}}, open, [&](int py, int l, int r) {
    std::fill(seen.begin() + static_cast<ptrdiff_t>(py) * w + l, seen.begin() + static_cast<ptrdiff_t>(py) * w + r + 1,
              uint8_t{1});
    if (solid)
      FillSpanRop(py, l, r + 1, value, Pen.Mode);
    else
      spans[static_cast<size_t>(py)].push_back({l, r + 1});
  });
  if (!solid) {
    TRegion area;
    for (int py = 0; py < h; ++py)
      if (!spans[static_cast<size_t>(py)].empty()) area.AddRow(py, std::move(spans[static_cast<size_t>(py)]));
    FillBrushRegion(area);
  }
  Changed();
  return true;
}

void TBitmap32::GdiFloodFill(int x, int y, TColor color) {
  TBitmap32Target device(*this);
  TCanvas c(device);
  c.Brush.Style = bsSolid;
  c.Brush.Color = color;
  c.FloodFillBorder(x, y, color);
  NotifyChange();
}

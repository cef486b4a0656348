/*
 * Paints a rectangular, rounded or elliptic shape in layers, each covering the one before: an
 * optional pattern, the outline with its fill, then gradient and bevels. Paint derives the
 * geometry from the pen width and hands the box inside the outline to Decorate. PaintGradient
 * builds a gradient in a separate bitmap, through FloatGradient for styles 1 to 6 or
 * IntegerGradient for 7 to 10. The steps share one canvas and change its pen and brush, so Paint
 * loads both first and reloads them last.
 */
#include "common/mf_shape.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "common/mf_drawing.h"
#include "common/shared_helpers.h"
#include "platform/numeric.h"

TMFShape::TMFShape(QWidget* parent) : TNeoGraphicControl(parent) { resize(65, 65); }

void TMFShape::SetBrush(const TBrush& brush) {
  brush_ = brush;
  StyleChanged();
}
void TMFShape::SetPen(const TPen& pen) {
  pen_ = pen;
  StyleChanged();
}

TESS_REPAINTING_SETTER(TMFShape, GradStyle, gradStyle_)
TESS_REPAINTING_SETTER(TMFShape, Shape, shape_)
TESS_REPAINTING_SETTER(TMFShape, Pattern, pattern_)
TESS_REPAINTING_SETTER(TMFShape, TransParent, transparent_)
TESS_REPAINTING_SETTER(TMFShape, Color, color_)
TESS_REPAINTING_SETTER(TMFShape, Color2, color2_)
TESS_REPAINTING_SETTER(TMFShape, PenColor, penColor_)
TESS_REPAINTING_SETTER(TMFShape, Dither, dither_)

void TMFShape::SetAngle(int angle) {
  // Degrees clockwise from the top; IntegerGradient starts its slices there in styles 9 and 10.
  if (angle == angle_) return;
  angle_ = angle;
  RepaintNow();
}

void TMFShape::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit OnClick();
}

void TMFShape::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Pen = pen_;
  canvas.Brush = brush_;
  canvas.Brush.Color = color_;
  canvas.Pen.Color = penColor_;
  if (canvas.Pen.Width == 0) canvas.Pen.Style = psClear;
  const int w = (canvas.Pen.Style == psClear || shape_ == mfClear) ? 0 : canvas.Pen.Width;
  // The outline is inset by half the pen width so that a wide pen stays inside the control. At
  // width 65 a pen of 3 gives h = 2, c = 1, e = 63 and bounds from 1 to 64.
  const int h = (w + 1) / 2, c = w / 2, e = Width() + 1 - w, d = Height() + 1 - w;
  const TRect bounds{c, c, c + e, c + d};

  TFigureBox figure{TPatternFigure::Rectangle, bounds, 0, 0};
  if (shape_ == mfRoundRect)
    figure = {TPatternFigure::RoundRect, bounds, e / 4, d / 4};
  else if (IsEllipseShape(shape_))
    figure.Kind = TPatternFigure::Ellipse;

  // The brush is cleared so the outline below leaves the interior unfilled; for a gradient shape
  // Decorate fills it afterwards.
  if (pattern_ == 7 || IsGradientShape(shape_)) {
    canvas.Brush.Style = bsClear;
  } else if (pattern_ != 0) {
    // A number that names no pattern paints as no pattern.
    ShapePatternFill(canvas, pattern_, transparent_, color_, color2_, figure, pen_, penColor_);
  }

  if (figure.Kind != TPatternFigure::Rectangle)
    DrawFigure(canvas, figure);
  else if (shape_ != mfClear && gradStyle_ < 9)
    canvas.Rectangle(bounds);

  // c + h equals w, so the inner box runs from w to Width() - w: 1 to 64 for a pen of 1 at width
  // 65. The elliptic clip in PaintGradient relies on this symmetry.
  Decorate(c + h, c + h, e - 1, d - 1);
  canvas.Brush = brush_;
  canvas.Pen = pen_;
}

void TMFShape::Decorate(int L, int T, int R, int B) {
  TCanvas& canvas = Canvas();
  auto frame = [&](int i, int j, bool raised) {
    DrawBevelFrame(canvas, L + i, T + i, R - j, B - j, raised ? kBevelWhite : kBevelGray,
                   raised ? kBevelGray : kBevelWhite);
  };
  auto frames = [&](std::initializer_list<int> insets, bool raised) {
    for (int i : insets) frame(i, i, raised);
  };
  auto fat = [&](bool raised) {
    for (int i = 0; i <= 3; ++i) frames({i, i + 1}, raised);
  };
  auto doubleEllipse = [&] {
    DrawEllipseBevel(canvas, L, T, R, B, kBevelWhite, kBevelGray);
    DrawEllipseBevel(canvas, L + 12, T + 12, R - 12, B - 12, kBevelWhite, kBevelSilver);
  };
  auto gradient = [&] { PaintGradient(L, T, R, B, false, false); };
  switch (shape_) {
    case mfClear:
    case mfEllipse:
    case mfRoundRect:
    case mfRectangle:
      break;
    // Gradient shapes with a plain twin fill first and fall through, because the gradient would
    // hide frames drawn earlier.
    case mfGrad3DBorder:
      gradient();
      [[fallthrough]];
    case mf3dBorder:
      frames({0, 1}, true);
      break;
    case mfGrad3DFatBorder:
      gradient();
      [[fallthrough]];
    case mf3DFatBorder:
      fat(true);
      break;
    case mfGradDoubleBorder:
      gradient();
      [[fallthrough]];
    case mfDoubleBorder:
      frames({0, 1, 4, 5}, true);
      break;
    case mfGrad3DFrame:
      gradient();
      [[fallthrough]];
    case mf3DFrame:
      frames({0, 1}, true);
      frames({5, 6}, false);
      break;
    case mfGradChiseled:
      gradient();
      [[fallthrough]];
    case mfChiseled:
      frames({0, 1}, false);
      frames({5, 6}, true);
      break;
    case mfGradLowBeveled:
      gradient();
      [[fallthrough]];
    case mfLowBeveled:
      // Two frames in opposite light, one pixel apart, read as a groove; mfHiBeveled swaps them
      // into a ridge.
      frame(2, 3, false);
      frame(3, 4, true);
      break;
    case mfGradHiBeveled:
      gradient();
      [[fallthrough]];
    case mfHiBeveled:
      frame(2, 3, true);
      frame(3, 4, false);
      break;
    case mf3DEllipse:
      DrawEllipseBevel(canvas, L, T, R, B, kBevelWhite, kBevelGray);
      break;
    case mfDoubleEllipse:
      doubleEllipse();
      break;
    case mfGrad3DEllipse:
      PaintGradient(L, T, R, B, true, false);
      DrawEllipseBevel(canvas, L, T, R, B, kBevelWhite, kBevelSilver);
      break;
    case mfGradDoubleEllipse:
      PaintGradient(L, T, R, B, true, false);
      PaintGradient(L + 12, T + 12, R - 12, B - 12, true, true);
      doubleEllipse();
      break;
    case mfGradDoubleRectangle:
      gradient();
      PaintGradient(L + 12, T + 12, R - 12, B - 12, false, true);
      frame(0, 0, true);
      frame(12, 12, true);
      break;
    case mfGradDepressed:
      gradient();
      [[fallthrough]];
    case mfDepressed:
      frames({0, 1}, false);
      break;
    case mfGradDoubleDepressed:
      gradient();
      [[fallthrough]];
    case mfDoubleDepressed:
      fat(false);
      break;
  }
}

// Draws off screen, then copies the result in one step. The bitmap starts white, and stays so when
// a side is 3 pixels or less or the style is outside 1 to 10. swapped reaches only FloatGradient.
void TMFShape::PaintGradient(int L, int T, int R, int B, bool elliptic, bool swapped) {
  TCanvas& canvas = Canvas();
  const int wg = R - L, hg = B - T;
  TBitmap32 work;
  if (wg > 0 && hg > 0) {
    work.SetSize(wg, hg);
    work.Clear(0x00FFFFFF);
    if (wg > 3 && hg > 3) {
      TCanvas& wc = work.Canvas();
      if (gradStyle_ >= 1 && gradStyle_ <= 6)
        FloatGradient(wc, wg, hg, swapped);
      else if (gradStyle_ >= 7 && gradStyle_ <= 10)
        IntegerGradient(wc, wg, hg);
    }
  }
  if (elliptic) {
    TRegion clip = TRegion::Ellipse({L, T, Width() - L, Height() - T});
    canvas.SetClipRegion(&clip);
  }
  if (!work.Empty()) canvas.BitBlt(L, T, wg, hg, work.Canvas(), 0, 0, cmSrcCopy);
  if (elliptic) canvas.SetClipRegion(nullptr);
}

void TMFShape::FloatGradient(TCanvas& work, int wg, int hg, bool swapped) {
  TColor32 from = WinColorToColor32(swapped ? color2_ : color_);
  TColor32 to = WinColorToColor32(swapped ? color_ : color2_);
  float ch[3] = {float(RedOf(from)), float(GreenOf(from)), float(BlueOf(from))};
  const float end[3] = {float(RedOf(to)), float(GreenOf(to)), float(BlueOf(to))};
  float divisor = 1;
  // The caller admits only boxes over 3 pixels each way, so n is at least 2 and never a zero
  // divisor.
  const int n = std::min(wg, hg) / 2;
  switch (gradStyle_) {
    case 1:
      divisor = float(wg);
      break;
    case 2:
      divisor = float(hg);
      break;
    case 3:
    case 4:
      divisor = float(wg + hg);
      break;
    default:
      divisor = float(n);
      break;
  }
  float step[3];
  // One step per line: from 0 to 200 over 50 columns it is 4, so column 10 gets 40 and the last,
  // 49, gets 196.
  for (int i = 0; i < 3; ++i) step[i] = std::fabs(ch[i] - end[i]) / divisor;
  auto color = [&] {
    auto byte = [](float v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255)); };
    return SnapToAppPalette(RGB(byte(ch[0]), byte(ch[1]), byte(ch[2])));
  };
  auto advance = [&] {
    // A channel that passes its end is stepped back next time, so it stays within one step of it.
    for (int i = 0; i < 3; ++i) {
      if (ch[i] < end[i])
        ch[i] += step[i];
      else if (ch[i] > end[i])
        ch[i] -= step[i];
    }
  };
  auto line = [&](int x1, int y1, int x2, int y2) {
    work.Pen.Color = color();
    work.MoveTo(x1, y1);
    work.LineTo(x2, y2);
    advance();
  };
  work.Pen.Style = psSolid;
  work.Pen.Width = 1;
  switch (gradStyle_) {
    case 1:
      for (int k = 0; k < wg; ++k) line(k, 0, k, hg - 1);
      break;
    case 2:
      for (int k = 0; k < hg; ++k) line(0, k, wg - 1, k);
      break;
    case 3:
      // Diagonals falling to the right, swept from the top-right corner to the top-left, then down
      // the left edge. With wg = 10, hg = 4 and k = 6 the line runs from (4, 0) to (8, 4).
      for (int k = 0; k <= wg; ++k) line(wg - k, 0, wg + std::min(0, hg - k), std::min(hg, k));
      for (int j = 0; j <= hg; ++j) line(0, j, wg + std::min(0, hg - wg - j), std::min(hg, wg + j));
      break;
    case 4:
      for (int k = 0; k < wg; ++k) {
        // Taken before line(), which advances the colour.
        TColor pen = color();
        int endX = std::max(0, k - hg) - 1, endY = std::min(hg, k);
        line(k - 1, 0, endX, endY);
        // These diagonals fall to the left and end just outside the bitmap: for k = 3 from (2, 0)
        // to (-1, 3). The last pixel inside, (0, 2), is set separately in the same colour.
        if (endX < 0) work.SetPixels(0, std::max(0, endY - 1), pen);
      }
      for (int j = 0; j < hg; ++j) {
        TColor pen = color();
        int endX = std::max(0, j + wg - hg) - 1, endY = hg + std::min(0, j + wg - hg);
        line(wg - 1, j, endX, endY);
        if (endX < 0) work.SetPixels(0, endY - 1, pen);
      }
      break;
    case 5:
      work.Brush.Style = bsSolid;
      work.Brush.Color = clWhite;
      // Each filled rectangle overwrites the inside of the one before, so the order must be
      // outside in.
      for (int k = 0; k <= n; ++k) {
        work.Pen.Color = color();
        work.Rectangle(k, k, wg - k, hg - k);
        advance();
      }
      break;
    case 6:
      work.Brush.Style = bsSolid;
      work.Brush.Color = color_;
      work.Pen.Color = color_;
      work.Rectangle(0, 0, wg, hg);
      // Ellipses do not reach the corners, hence the fill above; pen width 2 closes gaps between
      // neighbouring rings.
      work.Pen.Width = 2;
      for (int k = 0; k <= n; ++k) {
        work.Pen.Color = color();
        work.Ellipse(k, k, wg - k, hg - k);
        advance();
      }
      break;
  }
}

void TMFShape::IntegerGradient(TCanvas& work, int wg, int hg) {
  TColor32 from = WinColorToColor32(color_), to = WinColorToColor32(color2_);
  const int64_t c0[3] = {RedOf(from), GreenOf(from), BlueOf(from)};
  const int64_t dc[3] = {int64_t{RedOf(to)} - c0[0], int64_t{GreenOf(to)} - c0[1], int64_t{BlueOf(to)} - c0[2]};
  auto stepColor = [&](int64_t f, int64_t total) {
    uint8_t b[3];
    // Signed arithmetic lets channels fall: from 200 to 100 at f = 8 of 32 gives 200 - 800 / 32 =
    // 175. f never exceeds total, so the result stays between both ends.
    for (int i = 0; i < 3; ++i) b[i] = static_cast<uint8_t>((c0[i] + (f * dc[i]) / total) & 0xFF);
    return RGB(b[0], b[1], b[2]);
  };
  work.Pen.Style = psClear;
  work.Pen.Mode = pmCopy;
  work.Brush.Style = bsSolid;
  switch (gradStyle_) {
    case 7: {
      // Works inward from both sides; at width 65 the last step, 32, hits column 32 from both.
      const int total = wg / 2;
      for (int f = 0; f <= total; ++f) {
        work.Brush.Color = stepColor(f, total);
        work.FillRect({f, 0, f + 1, hg});
        work.FillRect({wg - 1 - f, 0, wg - f, hg});
      }
      break;
    }
    case 8: {
      const int total = hg / 2;
      for (int f = 0; f <= total; ++f) {
        work.Brush.Color = stepColor(f, total);
        work.FillRect({0, f, wg, f + 1});
        work.FillRect({0, hg - 1 - f, wg, hg - f});
      }
      break;
    }
    case 9:
    case 10: {
      const int cx = wg / 2, cy = hg / 2, rr = hg < wg ? wg / 2 : hg / 2;
      // A quarter larger on each side, so the ellipse the slices are cut from reaches past the
      // corners and leaves none of the bitmap uncovered.
      const TRect box{-(wg / 4), -(hg / 4), wg + wg / 4, hg + hg / 4};
      auto point = [&](int a) {
        double rad = a * 3.14159265358979323846 / 180.0;
        return TPoint{cx + static_cast<int>(Round(std::sin(rad) * rr)),
                      cy - static_cast<int>(Round(std::cos(rad) * rr))};
      };
      auto slice = [&](int a, int f, int total) {
        work.Brush.Color = stepColor(f, total);
        // Slices are two degrees wide while the angle moves by one, so neighbours overlap and
        // rounding leaves no gaps.
        TPoint s = point(a + 2), e = point(a);
        // Near the centre both radials can round to one point, which the device would take
        // for a whole ellipse; such a slice covers no angle, and its neighbours overlap it.
        if (s == e) return;
        work.Pie(box.Left, box.Top, box.Right, box.Bottom, s.X, s.Y, e.X, e.Y);
      };
      const int a0 = angle_;
      if (gradStyle_ == 9) {
        // f climbs to 179 and falls back to 0, so color_ lies at the start angle and color2_ is
        // nearly reached opposite: with angle 30, at 210.
        for (int a = a0; a <= a0 + 179; ++a) slice(a, a - a0, 180);
        for (int a = a0 + 180; a <= a0 + 359; ++a) slice(a, a0 - a + 359, 180);
      } else {
        // The same rise and fall twice, so color_ appears at the start angle and opposite it.
        for (int a = a0; a <= a0 + 89; ++a) slice(a, a - a0, 90);
        for (int a = a0 + 90; a <= a0 + 179; ++a) slice(a, a0 - a + 179, 90);
        for (int a = a0 + 180; a <= a0 + 269; ++a) slice(a, a - a0 - 180, 90);
        for (int a = a0 + 270; a <= a0 + 359; ++a) slice(a, a0 - a + 359, 90);
      }
      break;
    }
  }
}

/*
 * Draws bevel frames, ellipse bevels, pattern-filled figures and row gradients on a canvas the
 * caller supplies. Both pattern fills take one path: the pattern rows become a two-colour brush, a
 * transparent fill first runs a mask pass, the figure is drawn, and the caller's pen is put back.
 * They differ in the colours they give that brush. Steps hand state to each other through the
 * canvas's pen and brush, so their order matters and callers find both changed afterwards. The
 * display's colour depth decides when gradients and snapped colours go through the application
 * palette.
 */
#include "common/mf_drawing.h"

#include <algorithm>
#include <cstdlib>

#include "common/app_palette.h"
#include "common/shared_helpers.h"
#include "paint/patterns.h"

namespace {

void SolidPen(TCanvas& canvas, TColor color) {
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 1;
  canvas.Pen.Mode = pmCopy;
  canvas.Pen.Color = color;
}

void Line(TCanvas& canvas, int x1, int y1, int x2, int y2) {
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

TColor32 PaletteEntryColor(TColor color) { return WinColorToColor32(AppPaletteColor(static_cast<int>(color & 0xFF))); }

}  // namespace

void DrawBevelFrame(TCanvas& canvas, int L, int T, int R, int B, TColor topLeft, TColor bottomRight) {
  SolidPen(canvas, bottomRight);
  Line(canvas, L, B - 1, R, B - 1);
  Line(canvas, R - 1, T, R - 1, B - 1);
  SolidPen(canvas, topLeft);
  // Drawn last, these lines also take the two shared corner pixels, (L, B - 1) and (R - 1, T), for
  // the top-left colour.
  Line(canvas, L, T, L, B);
  Line(canvas, L, T, R, T);
}

void DrawEllipseBevel(TCanvas& canvas, int L, int T, int R, int B, TColor upperLeft, TColor lowerRight) {
  SolidPen(canvas, upperLeft);
  canvas.Arc(L, T, R, B, R / 2 + R / 4, T, L, B / 2);
  SolidPen(canvas, lowerRight);
  canvas.Arc(L, T, R, B, R / 2, B, R, B / 2);
}

TColor SnapToAppPalette(TColor color) {
  if (DisplayColorCount() > 256) return color;
  // Without a palette the colour passes through unchanged, even on a shallow display.
  PaletteHandle palette = AppPalette();
  if (!palette) return color;
  int index = palette->NearestIndex(WinColorToColor32(color));
  return Color32ToWinColor(palette->Color32(index));
}

void DrawFigure(TCanvas& canvas, const TFigureBox& figure) {
  const TRect& b = figure.Bounds;
  switch (figure.Kind) {
    case TPatternFigure::Ellipse:
      canvas.Ellipse(b);
      break;
    case TPatternFigure::RoundRect:
      canvas.RoundRect(b.Left, b.Top, b.Right, b.Bottom, figure.CornerWidth, figure.CornerHeight);
      break;
    case TPatternFigure::Rectangle:
      canvas.Rectangle(b);
      break;
  }
}

namespace {

// The pattern as a brush: set bits (white) paint `white`, clear bits (black) paint `black`.
void PatternBrush(TCanvas& canvas, const TPatternRows& rows, TColor white, TColor black) {
  canvas.Brush.Style = bsPattern;
  canvas.Brush.Pattern = rows;
  canvas.Brush.Color = white;
  canvas.Brush.PatternBackground = black;
}

void EndPatternFill(TCanvas& canvas, const TPen& pen, TColor penColor) {
  canvas.Pen.Mode = pmCopy;
  canvas.Brush.Style = bsClear;
  canvas.Pen = pen;
  canvas.Pen.Color = penColor;
  // A pen of width 0 is no outline in these controls.
  if (canvas.Pen.Width == 0) canvas.Pen.Style = psClear;
}

// Mask pass of a transparent pattern: the pattern's black pixels clear the background, its
// white ones keep it; the exclusive-or pass that follows puts the colour into the cleared
// pixels.
void MaskPass(TCanvas& canvas, const TPatternRows& rows, const TFigureBox& figure) {
  // No outline here, since a pen would be masked into the background along with the brush.
  canvas.Pen.Style = psClear;
  PatternBrush(canvas, rows, clWhite, clBlack);
  canvas.Pen.Mode = pmMask;
  DrawFigure(canvas, figure);
  // The mode stays on exclusive-or for the caller's second DrawFigure; EndPatternFill ends it.
  canvas.Pen.Mode = pmXor;
}

}  // namespace

bool ShapePatternFill(TCanvas& canvas, int pattern, bool transparent, TColor color, TColor color2,
                      const TFigureBox& figure, const TPen& pen, TColor penColor) {
  const TPatternRows* rows = PatternRows(pattern);
  if (!rows) return false;
  if (!transparent) {
    PatternBrush(canvas, *rows, color, color2);
    canvas.Pen.Mode = pmCopy;
  } else {
    MaskPass(canvas, *rows, figure);
    // Exclusive-or with black changes nothing, so the kept pixels stay. The cleared ones are 0,
    // and 0 xor color gives color. color2 plays no part in this branch.
    PatternBrush(canvas, *rows, clBlack, color);
  }
  DrawFigure(canvas, figure);
  EndPatternFill(canvas, pen, penColor);
  return true;
}

bool ButtonPatternFill(TCanvas& canvas, int pattern, bool transparent, TColor color, TColor color2,
                       const TFigureBox& figure, const TPen& pen, TColor penColor) {
  const TPatternRows* rows = PatternRows(pattern);
  if (!rows) return false;
  // B: the inverted pattern (transparent) or the pattern with white turned into color2.
  TColor bWhite = transparent ? clBlack : color2;   // B's colour where the pattern is white
  TColor bBlack = transparent ? clWhite : clBlack;  // and where it is black
  // A: B with the key colour replaced by color. Pure black and white never equal the key
  // colours of deep displays.
  bool shallow = DisplayBitsPerPixel() <= 16;
  // Transparent at 16 bits: bBlack is white, which is the key, so the pattern's black pixels get
  // color; at 24 bits they stay white. Opaque at 16 bits: white pixels get color2 and black ones
  // color; at 24 bits the black ones stay black. A color2 equal to the key is replaced by color as
  // well.
  TColor key = transparent ? (shallow ? clWhite : 0xFCFCFC) : (shallow ? clBlack : 0x030303);
  TColor aWhite = bWhite == key ? color : bWhite;
  TColor aBlack = bBlack == key ? color : bBlack;
  if (transparent)
    MaskPass(canvas, *rows, figure);
  else
    canvas.Pen.Mode = pmCopy;
  PatternBrush(canvas, *rows, aWhite, aBlack);
  DrawFigure(canvas, figure);
  EndPatternFill(canvas, pen, penColor);
  return true;
}

void PaintRowGradient(TCanvas& canvas, int left, int top, int right, int bottom, TColor start, TColor end,
                      bool reversed, bool dither) {
  const bool lowColor = DisplayColorCount() <= 256;
  TColor32 s32 = lowColor ? PaletteEntryColor(start) : WinColorToColor32(start);
  TColor32 e32 = lowColor ? PaletteEntryColor(end) : WinColorToColor32(end);
  int ch[3] = {RedOf(s32), GreenOf(s32), BlueOf(s32)};
  const int target[3] = {RedOf(e32), GreenOf(e32), BlueOf(e32)};
  const int n = bottom;
  int step[3] = {1, 1, 1};
  int k = 0, largestDiff = 0, smallestDiff = 256;
  for (int i = 0; i < 3; ++i) {
    int diff = std::abs(ch[i] - target[i]);
    largestDiff = std::max(largestDiff, diff);
    smallestDiff = std::min(smallestDiff, diff);
    // Each channel gets a step large enough to arrive within n rows, and k becomes the number of
    // moves the slowest channel needs. For n = 100 and a difference of 255 the step is 255 / 100 +
    // 1 = 3 and k is 85. The test on n also avoids a division by zero.
    if (n > 0) {
      step[i] = diff / n + 1;
      k = std::max(k, diff / step[i]);
    }
  }
  if (n <= 0) k = smallestDiff;
  // Spreads the spare rows over the start. With n = 100 and k = 85, skip is 30: the first 30 rows
  // make 15 moves and the other 70 make one each, 85 in all.
  int skip = largestDiff > 0 ? 2 * (n - k) : 0;
  canvas.Brush.Style = bsSolid;
  auto row = [&](int r) {
    if (skip <= 0 || skip % 2 == 0) {
      for (int i = 0; i < 3; ++i) {
        // A channel within one step of its target lands on it exactly, so it can't overshoot or
        // swing around it: with step 3, 252 goes straight to 255.
        if (ch[i] < target[i] - step[i])
          ch[i] = std::min(255, ch[i] + step[i]);
        else if (ch[i] > target[i] + step[i])
          ch[i] = std::max(0, ch[i] - step[i]);
        else
          ch[i] = target[i];
      }
    }
    --skip;
    TColor color = RGB(static_cast<uint8_t>(ch[0]), static_cast<uint8_t>(ch[1]), static_cast<uint8_t>(ch[2]));
    if (lowColor && !dither) color = SnapToAppPalette(color);
    canvas.Brush.Color = color;
    canvas.FillRect({left, r, right, r + 1});
  };
  // The channel values carry over from one call of row to the next, so the loop's direction
  // decides which edge gets the start colour: the top one here, the bottom one when reversed.
  if (!reversed) {
    for (int r = top; r < n; ++r) row(r);
  } else {
    for (int r = n - 1; r >= top; --r) row(r);
  }
}

#pragma once
// Drawing steps shared by the shaped panel, the styled button and the framed image: the bevel
// frame, the ellipse bevel, the two pattern fills over the 48 pattern bitmaps and the integer
// row gradient. All draw on the raster canvas, with its device rules (a line leaves out its
// end point, figures cover x1..x2-1, arcs run anticlockwise).

#include "paint/canvas.h"

inline constexpr TColor kBevelWhite = 0xFFFFFF;
inline constexpr TColor kBevelGray = 0x808080;
inline constexpr TColor kBevelSilver = 0xC0C0C0;

// Bottom-right lines first, then the top-left ones over them, in a solid 1-pixel pen.
void DrawBevelFrame(TCanvas& canvas, int L, int T, int R, int B, TColor topLeft, TColor bottomRight);
// Two arcs of the ellipse (L, T, R, B). The end points use R and B themselves, not the box's
// centre, so the arcs meet where the old controls always had them meet.
void DrawEllipseBevel(TCanvas& canvas, int L, int T, int R, int B, TColor upperLeft, TColor lowerRight);

// On a display of 256 colours or fewer, the AppPalette colour nearest to the colour; the
// colour itself on deeper displays.
TColor SnapToAppPalette(TColor color);

// The figure a pattern fill paints.
enum class TPatternFigure { Rectangle, Ellipse, RoundRect };
struct TFigureBox {
  TPatternFigure Kind = TPatternFigure::Rectangle;
  TRect Bounds;
  int CornerWidth = 0, CornerHeight = 0;
};
void DrawFigure(TCanvas& canvas, const TFigureBox& figure);

// The shaped panel's pattern fill: opaque gives color where the pattern is white and color2
// where it is black; transparent paints color on the pattern's black pixels and leaves the
// rest of the background (mask, then exclusive-or). Ends with a clear brush and the pen
// restored. A pattern number that names no pattern paints nothing and returns false.
bool ShapePatternFill(TCanvas& canvas, int pattern, bool transparent, TColor color, TColor color2,
                      const TFigureBox& figure, const TPen& pen, TColor penColor);
// The button's (and framed image's) pattern fill: the work bitmap is keyed on white or black
// up to 16 bits per pixel and on $FCFCFC or $030303 above, which pure black and white
// pattern pixels never match, so deep displays show the pattern's own black or white there.
bool ButtonPatternFill(TCanvas& canvas, int pattern, bool transparent, TColor color, TColor color2,
                       const TFigureBox& figure, const TPen& pen, TColor penColor);

// The integer row gradient of the button and the framed image: rows r with top <= r < bottom,
// upward from `top` or, reversed, down from bottom - 1, each filled from left to right. The
// colour walks from start toward end one step per row, every other row while the skip counter
// is positive. On displays of 256 colours or fewer the ends are the AppPalette entries named by
// the low bytes of the colours, and each row snaps to its palette entry unless dither is set.
void PaintRowGradient(TCanvas& canvas, int left, int top, int right, int bottom, TColor start, TColor end,
                      bool reversed, bool dither);

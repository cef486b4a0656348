#pragma once
// Strokes that need the dab engine: the cubic curve of stamps and the Line tool's arrows. They
// draw on the engine's image and read its tool fields (linewidth, the arrow settings,
// ButtonStyle, the drop shadow) and the engine context's Alpha.

#include "paint/brush_dabs.h"

// A cubic Bezier curve through the four control points laid with StampBrush: as many samples
// as the image's longer side, joined by stamp lines at every other sample, then a last stamp.
void StampBrushCurve(TBrushEngine& engine, const TPoint points[4], TColor32 color);

// Direction class of an arrow line (the image's LineOctant) before any ButtonStyle override.
int ArrowLineOctant(TPoint start, TPoint end);

// The Line tool's arrow: heads by ArrowDirection at the ends of start..end, the shaft between
// them, drop shadows by ShadowDirection. Heads and shadows go onto dst, or onto the engine's
// image when dst is null; the shaft is always laid on the engine's image.
void DrawArrowLine(TBrushEngine& engine, TBitmap32* dst, TPoint start, int width, TColor32 color, TPoint end);
// One arrowhead with its tip at `tip` on the line p0..p1 (reverse: pointing towards p1), plus
// its shaft and shadow; records ArrowBase, ArrowWings and MarkX/MarkY on the engine's image.
void DrawArrowHead(TBrushEngine& engine, TBitmap32* dst, TPoint p0, int width, TColor32 color, bool reverse, TPoint tip,
                   TPoint p1);

#pragma once
// The Circle tool: an elliptic band, and at the release the variant's shape in its box.

#include <vector>

#include "editor/tools/band_tool.h"

enum TCircleVariant : int { cvCircle = 0, cvPolygon = 1, cvStar = 2, cvFuzzyCircle = 3, cvBorderPolygon = 4 };

class TCircleTool : public TBandTool {
 protected:
  TBandPress PressOf(const TToolContext&) const override { return {bkEllipse, true, false}; }
  void Finish(TToolContext& ctx) override;
};

// The corners of the Border Polygon in the box: `count` of them, the first straight below the
// centre, going clockwise on screen.
std::vector<TPoint> BorderPolygonVertices(int x1, int y1, int x2, int y2, int count);

// The ellipse smoothed by drawing it twice as large and scaling it down: its outline in `fore`,
// its inside in `back` (unless the canvas is hollow), blended onto the canvas.
void DrawSmoothEllipse(TBitmap32& canvas, int x1, int y1, int x2, int y2, int lineWidth, TColor32 fore, TColor32 back);

#pragma once
// The 3D Object tool: its band is dragged as the others', but the release hands the whole
// canvas to the 3D scene dialog (T3dObjectCreator) and floats the rendering over the whole
// image for the pointer tool; the band's extent is not used. Variants 0 to 3 draw a polygon
// shape with the main window's software renderer on the band instead (Render3DShape).

#include "editor/tools/band_tool.h"

class T3dObjectTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override { BandDrag(ctx); }
  void MouseUp(TToolContext& ctx) override;
};

#pragma once
// "Paint with Image": the brush lays the pixels of a chosen picture instead of a colour. The
// picture is prepared once as a canvas-sized source (PaintImageSource); every dab copies the
// source area under it.

#include <string>

#include "editor/tools/brush_tool.h"

class TPaintWithImageTool : public TBrushTool {
 protected:
  void Prepare(TToolContext& ctx) override;
  void Dab(TToolContext& ctx, TBrushEngine& engine) override;
  void Line(TToolContext& ctx, TBrushEngine& engine) override;
};

// The source a picture gives on a canvas by the tool box's layout: tiled, stretched, centred
// or placed at the start point (the last two over a copy of the canvas).
TBitmap32 PaintImageSource(const TBitmap32& picture, const TBitmap32& canvas, const ToolBoxState& tools);
// Reads `file` through the editor services (onto the transparent paper colour, at the canvas's
// size unless the picture brings its own) and makes its source; raises when it cannot be read.
TBitmap32 ReadPaintImageSource(const std::string& file, const TBitmap32& canvas, const ToolBoxState& tools);

#pragma once
// The 3D Object tool's polygon shapes (variants 0 to 3): the dragged rectangle becomes a cube,
// a faceted ball, a sphere or a pyramid drawn by the main window's software renderer into the
// document's 3D drawing layer, a floating kind-25 object centred on the rectangle. Render3DShape
// is what the tool's release runs for these variants (the tool box only ever offers the scene
// dialog's variant, so today tess-paint and the tests reach them); the renderer's BeforeFlip
// hands the picture to the layer (see paint/soft3d_layer.h).

#include <optional>

#include "editor/document.h"
#include "editor/tools/tool_state.h"
#include "editor/tools/tool_view.h"
#include "paint/geometry.h"
#include "paint/soft3d.h"

class TBitmapLayer;

// Sides of the dragged rectangle the shapes are made for.
inline constexpr int k3DShapeMinSide = 14;
inline constexpr int k3DShapeMaxSide = 199;

struct T3DShapeRequest {
  int Variant = 0;  // 0 cube, 1 faceted ball, 2 sphere, 3 pyramid
  TRect Band;       // the dragged rectangle in image pixels, corners in any order
  // The render mode; none: as the re-render chooses it from the hollow choice and the texture.
  std::optional<TRenderMode> Mode;
  bool Textured = false;  // a texture is loaded into the renderer
};

// Makes the document's 3D drawing layer when it has none, fills its object from the variant's
// face table for the rectangle (sides limited to 14..199), sizes the renderer to a square of
// twice the larger side, takes the drawing colours and the hollow choice as the re-render
// does, draws (foreground, clear, a turn by 0 about x and y, render, flip) and centres the
// layer on the rectangle. std::invalid_argument for a variant outside 0..3.
TBitmapLayer& Render3DShape(Document& doc, TToolState& state, TToolView& view, TGMP& renderer,
                            const T3DShapeRequest& request);

#pragma once
// The document's 3D drawing layer: a kind-25 drawing object whose record holds the software
// renderer's object. Finding it among a view's layers, taking the renderer's picture into it
// (the main window's BeforeFlip) and rendering it again when the drawing colours or the
// hollow choice change.

#include "paint/bitmap32.h"
#include "paint/soft3d.h"

class TBitmapLayer;
class TLayerCollection;

inline constexpr int k3DLayerKind = 25;

// The main window's renderer as the program makes it: light strength 0.01, back colour 6,
// the foreground on (an empty picture), wireframe, hidden.
void SetUpMainRenderer(TGMP& renderer);

// The first kind-25 drawing object of the layers that holds a renderer object; null when none.
TBitmapLayer* Find3DLayer(TLayerCollection& layers);

// The whole back-buffer picture into `target` (resized to it), opaque, except that every
// pixel of the top-left pixel's colour becomes fully transparent.
void TakeRenderedPicture(TCanvas& back, TBitmap32& target);

// What the re-render draws: wireframe when hollow, else the shaded texture when a texture is
// loaded, else solid shade.
TRenderMode RerenderMode(bool hollow, bool textured);

// The object's colours from the layer: solid faces take FillColor with LineColor edges;
// hollow swaps them (the wireframe is drawn in LineColor).
void Set3DLayerColors(TGMP& renderer, TBitmapLayer& layer, bool hollow);

// Renders the layer's object again at the layer's RenderWidth x RenderHeight: mode, colours,
// clear, render, flip (the flip hands the picture to the layer through BeforeFlip).
void Rerender3DLayer(TGMP& renderer, TBitmapLayer& layer, bool hollow, bool textured);

// A picture stretched to the renderer's 128 x 128 texture.
TBitmap32 TexturePicture(const TBitmap32& picture);

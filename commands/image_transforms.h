#pragma once
// The Image menu's in-place transforms and geometry changes on a document, apart from any
// window, so the document window and tess-paint run the same code: Clear, Invert, the two
// flips, the quarter turn, the turn of the floating selection by an absolute angle, Rotate by
// Degree's result, Crop, and the results of Skew and Perspective.
//
// Each picks its target in one order: the floating selection when there is one, else the
// clip-art stamp when the caller hands one (the clip-art tool is down), else the canvas. The
// window does the rest (labels, rulers, strip, the stamp's other copies).

#include <functional>
#include <vector>

#include "editor/document.h"
#include "paint/geometry.h"

class TBitmapLayer;

struct TransformTarget {
  explicit TransformTarget(Document& doc) : Doc(doc) {}
  Document& Doc;
  // The floating selection, and the copy of it as it was lifted, which absolute turns start
  // from (kept in step by Invert, the flips and the quarter turn so a later turn keeps them).
  TBitmapLayer* Floating = nullptr;
  TBitmap32* Unrotated = nullptr;
  // The document's stamp picture while the clip-art tool is down; null otherwise.
  TBitmap32* Stamp = nullptr;
  // The drawing context's copy of the canvas that the channel views read.
  TBitmap32* ChannelCopy = nullptr;
  TColor32 Paper = 0xFF808080u;
  // The window's tool change (pending work committed), run where each command runs it.
  std::function<void()> ToolChange;
};

enum class TransformedWhat { Nothing, Floating, Stamp, Canvas };

// Clear: the floating selection takes the paper colour with its own alpha, else the canvas
// takes the paper's colour at alpha 0; the channel copy too; one undo step in every case.
TransformedWhat ClearImage(TransformTarget& t);
// Invert: red, green and blue of the target (alpha kept). The canvas is marked modified and
// records one undo step; the floating selection and the stamp record none.
TransformedWhat InvertImage(TransformTarget& t);
// The flips by direction: 0 mirrors left to right, 1 turns upside down (the menu's "Flip
// Horizontal" is 1 and "Flip Vertical" 0). Undo and modified as Invert.
TransformedWhat FlipImage(TransformTarget& t, int direction);
// The quarter turn anticlockwise of the floating selection (its top-left stays) or the canvas
// (width and height exchange). The stamp turns through its own road (the caller's). Undo and
// modified as Invert.
TransformedWhat RotateImage90(TransformTarget& t);

// An angle above 360 loses 360 once (361 is 1; 360 stays a full turn).
int ReducedTurnAngle(int degrees);
// The floating selection turned by an absolute angle from `source` (its unrotated copy, or the
// text redrawn), its top-left kept. No undo step, not modified. False without a selection.
bool TurnFloating(TBitmapLayer* floating, const TBitmap32& source, int degrees, bool antialias);

// Rotate by Degree after OK, with the dialog's turned picture (opaque colours, its corners in
// the dialog's ground). The floating selection takes it with its own alpha turned alike; an
// icon's canvas takes its middle at the canvas's size, alpha turned alike (so the uncovered
// corners are transparent); animations and libraries without a selection stay as they are.
// The canvas path marks the document modified and records one undo step.
TransformedWhat RotateByDegreeResult(TransformTarget& t, const TBitmap32& turned, int degrees, bool antialias);

// What Crop cuts to: the selection's rectangle in image pixels and its kind (3 an ellipse, 6 a
// region with its vertices in image pixels; anything else a rectangle). A selection whose
// point list is empty crops nothing.
struct CropSelection {
  TRect Rect;
  int Kind = 8;
  int PointCount = 4;
  std::vector<TPoint> Points;
};
// The selection's rectangle as Crop reads it: each edge at display scale truncated, divided
// by the magnification and truncated again.
TRect CropRectOfView(const TFloatRect& location, float magnification);

enum class CropResult { Nothing, Selection, Floating };
// Crop to the selection when one is given, else to the floating selection: an animation crops
// every frame and starts its undo chain again; other documents crop the canvas with one undo
// step. Ellipse and region crops fill the outside with the paper colour (alpha included). The
// floating selection of an icon becomes the whole image; of an animation only its place
// counts. The document is marked modified. The caller frees the selection or floating layer.
CropResult CropImage(Document& doc, const CropSelection* selection, TBitmapLayer* floating, TColor32 paper);

// The Skew and Perspective dialogs preview a reduced copy of a large canvas: each side above
// 200 pixels becomes (side - 200) div 4 + 200.
int PreviewSide(int side);
// The reduced copy, nearest-neighbour (the picture itself when both sides are 200 or less).
TBitmap32 PreviewPicture(const TBitmap32& picture);

// Skew's result into the canvas: the middle of the sheared picture at the canvas's size, the
// channel copy equal to the canvas; modified, one undo step.
void TakeSkewResult(Document& doc, const TBitmap32& sheared, TBitmap32* channelCopy);
// Perspective's result (the canvas's size) into the canvas and the channel copy; modified, one
// undo step.
void TakePerspectiveResult(Document& doc, const TBitmap32& result, TBitmap32* channelCopy);

#pragma once
// What the Edit commands do to a document's selection band and floating picture, apart from
// any window: lifting the selection into a floating picture (cutting a hole, or copying it),
// placing or stamping the picture back, stepping, resizing and turning the selection, the
// whole-image nudge, Select All and Delete, and the floating picture the clipboard commands
// write and paste. The document window's commands and tess-paint run the same steps.

#include <optional>
#include <string>
#include <vector>

#include "editor/tools/tool.h"

class TBitmapLayer;
class TRubberbandLayer;

// The band's rectangle (display scale) as image pixels: each edge rounded, divided by the
// magnification and rounded again (halves to even).
TRect SelectionImageRect(const TRubberbandLayer& band, double magnification);

// Extract: the selection lifts into a new floating picture (clear outside an ellipse or
// region), the hole it leaves inside the canvas takes the paper colour's RGB at alpha 0, one
// undo step; the band goes. Replicate (`cutHole` false): the same picture, no hole, no undo
// step. False when there is no band.
bool LiftSelection(TToolView& view, TToolState& state, Document& doc, TColor32 paper, bool cutHole);

// The stamp of a floating picture into the canvas at R with opacity 0..255: on an image with
// the channel tabs (32-bit) every pixel of alpha A > 0 first replaces the canvas pixel with
// alpha trunc(A x opacity / 255); then the picture is blended on top at that opacity with the
// canvas's drop shadow, and the picture's pixels keep that alpha (the blend alone would make
// them opaque). Without the channel tabs the picture's pixels that invert the screen (alpha
// 1) stay so, and under its clear pixels the canvas stays as it was. The picture itself is
// left as it was.
void PlacePicture(const TBitmap32& picture, TBitmap32& canvas, const TRect& R, int opacity, bool channelTabs);

// Place (`keep` false: the layer goes) or Replicate's stamp (`keep`: it stays) of the floating
// picture at its truncated location, one undo step. False when nothing floats.
bool PlaceFloatLayer(TToolView& view, TToolState& state, Document& doc, int opacity, bool channelTabs, bool keep);

// Select All: a rectangle band over the whole image, made when there is none.
TRubberbandLayer& SelectWholeImage(TToolView& view, const Document& doc);

// Delete: the floating picture and the band go without a merge or an undo step; then the
// lowest rubber band or edited object whose two channel codes agree goes too. Marks the
// document modified.
void DeleteSelectionAndFloat(TToolView& view, TToolState& state, Document& doc);

// Nudge: the whole current image shifts by (dx, dy) (each -1, 0 or 1); what is uncovered
// takes the paper colour's RGB at alpha 0. Always one undo step and Modified (also for 0, 0).
void NudgeImage(Document& doc, TColor32 paper, int dx, int dy);

// The move spinner's step: a band moves (its region or curve points with it) by (dx, dy)
// image pixels, its rectangle by that times the magnification; without a band every edited
// object moves by (dx, dy). False when there was nothing to move.
bool MoveSelectionStep(TToolView& view, int dx, int dy);

// The resize spinner's step on anything but a region band: up and down move the top edge,
// right and left the right edge, by the magnification for a band and by 1 for each edited
// object. `direction`: 0 up, 1 right, 2 down, 3 left.
void ResizeSelectionStep(TToolView& view, int direction);

// The scale and angle of a region band the resize spinner steps: up and down change the
// scale by 0.05 (never below 0.1), right and left the angle by a degree (360 wraps to 1, below
// 0 to 360). The band's outline then turns and scales from its untransformed points.
void StepRegionTransform(TToolView& view, double& scale, double& angle, int direction);

// The status text of the spinners and the layer handlers: "X:x Y:y W:w H:h".
std::string PlaceStatusText(double x, double y, double w, double h);
// What the move spinner shows after a step: the floating picture, else the band in image
// pixels, else the last edited object.
std::string MoveStatusText(TToolView& view, const TToolState& state);

// Scale to Fit: the floating picture's rectangle becomes the whole image. False without one.
bool ScaleFloatToFit(TToolState& state, const Document& doc);
// Add Point (the last vertex plus (1, 1), at most kMaxObjectPoints) and Delete Point (the
// vertex the band's hit test found last; nothing without a valid one) of a region band.
bool AddSelectionPoint(TToolView& view);
bool DeleteSelectionPoint(TToolView& view);
// Every object layer above the first goes, the floating picture among them.
void DeleteAllObjectLayers(TToolView& view, TToolState& state);

// ---- The clipboard's side of the selection.

// Copy and Cut: a band with nothing floating lifts into a floating picture that keeps its
// shape. Copy keeps the canvas's alpha inside the shape (clear beyond the canvas); Cut makes
// the inside opaque, fills the shape in the canvas with the paper colour and records an undo
// step. False when there was no band, or something already floated.
bool LiftForClipboard(TToolView& view, TToolState& state, Document& doc, TColor32 paper, bool cut);

// The shape text of the floating picture (empty without one).
std::string FloatShapeText(const TToolState& state);

// Paste as a new selection: the picture goes into the floating picture (made, or reused with
// its shape code), its alpha from the shape text; with `transparentKey` every pixel equal to
// it becomes 0. It sits at the view's scroll position.
TBitmapLayer& PasteAsFloat(TToolView& view, TToolState& state, const TBitmap32& picture, const std::string& text,
                           std::optional<TColor32> transparentKey, bool keyFromCorner);

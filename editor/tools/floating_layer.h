#pragma once
// What floats over the canvas until a tool change commits it (State.FloatLayer): a typed text,
// a 3D rendering, an area lifted by "Select by Filling". Making and freeing it, merging it into
// the canvas, and the model part of a tool change, so the document window and a program
// without windows end their work through the same code.

#include <utility>
#include <vector>

#include "editor/tools/tool.h"

class TBitmapLayer;

// What a merge reads of the window: the "Intensity:" position and the channel tabs (shown for
// a 32-bit image; the Alpha Channel tab chosen).
struct TMergeSettings {
  int Intensity = 255;
  bool ChannelTabs = false;
  bool AlphaTab = false;
};

// A new floating picture layer of width x height on `at` (image pixels), in place of any old
// one (freed without merging): scaled with the view, visible and taking the mouse, at the
// view's magnification, hooked to the window's layer handlers.
TBitmapLayer& NewFloatLayer(TToolView& view, TToolState& state, const TFloatRect& at, int width, int height);
void FreeFloatLayer(TToolView& view, TToolState& state);

// The pre-pass of a merge at R with the channel tabs shown: opaque layer pixels go into the
// canvas with their alpha scaled by the intensity; clear ones take the canvas pixel under them.
void AlphaPrePass(TBitmap32& picture, TBitmap32& canvas, const TRect& R, int intensity);
// After a blend of `picture` into the canvas at R on an image without the channel tabs (16 or
// 256 colours, a cursor): the picture's pixels that invert the screen (alpha 1) go in as they
// are, where the blend would have made them an opaque pixel of the colour under the mask. The
// picture is mapped onto R pixel for pixel (nearest pixel when R has another size). Nothing
// at intensity 0.
void KeepInvertingPixels(const TBitmap32& picture, TBitmap32& canvas, const TRect& R, int intensity);

// After a blend of `picture` into a 32-bit canvas at R that followed the pre-pass, which gave
// the picture's pixels alpha trunc(A x opacity / 255) (`scaleFirst`: as A x (opacity / 255)):
// the blend made them opaque; each takes that alpha again, so a placed soft edge stays soft.
// Pixels map onto R as in KeepInvertingPixels.
void KeepPlacedAlpha(const TBitmap32& picture, TBitmap32& canvas, const TRect& R, int opacity, bool scaleFirst);

// The three ways a floating picture goes into the canvas at R:
// - mTool: a tool change. With the channel tabs and the colour tabs chosen, opaque layer
//   pixels first go into the canvas with their alpha scaled by the intensity and clear ones
//   take the canvas pixel; on the Alpha Channel tab only the canvas's alpha takes the blend;
//   otherwise the blend carries the canvas's drop shadow.
// - mFlatten: the same pre-pass on either tab, then a plain blend (no alpha path, no shadow).
// - mText: a new text press over the old text: the pre-pass when the tabs show, a plain blend.
enum class TMergeForm { mTool, mFlatten, mText };
void MergeLayerPicture(TBitmap32& picture, TBitmap32& canvas, const TRect& R, const TMergeSettings& s, TMergeForm form);

// The location of a layer as whole pixels: cut (a tool change) or rounded (the text tool).
TRect TruncatedLocation(const TBitmapLayer& layer);
TRect RoundedLocation(const TBitmapLayer& layer);

// A tool change's commit of the floating layer: merged (mTool), one undo step, Modified, the
// layer freed. False when there was none.
bool CommitFloatLayer(TToolView& view, TToolState& state, Document& doc, const TMergeSettings& s);

// FlattenLayers' part on the model: typing ends; a floating layer is merged in the reduced
// form (one undo step) unless the text tool is down (text is still typed into it); a kept curve
// is stamped and any band freed. True when the canvas changed.
bool FlattenPending(TToolView& view, TToolState& state, Document& doc, const TMergeSettings& s, bool textToolDown);

// The model part of a tool change to `tool`: with the pointer tool nothing is merged, and with
// Auto Cut a selection other than a kept curve is lifted at once (the selection commands'
// Extract/Place); with any other tool the typed text is forgotten unless typing, the floating
// layer is committed unless `inFocusSync`, and FlattenPending runs. True when the canvas changed.
bool EndPendingWork(TToolView& view, TToolState& state, Document& doc, const TMergeSettings& s, int tool, bool autoCut,
                    bool inFocusSync);

// "Select by Filling" from (x, y): the area of colours similar to the pixel there ("Color
// Similarity:") becomes a floating layer on its bounds, its pixels the canvas's with the mask
// as alpha; the canvas itself is unchanged. A point outside the picture, or a floating layer
// already there, makes nothing. True when a layer was made.
bool SelectAreaByFilling(TToolView& view, TToolState& state, Document& doc, const ToolBoxState& tools, int x, int y);

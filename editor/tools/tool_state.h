#pragma once
// What a document window keeps for its drawing tools from one pointer event to the next: the
// brush tip, the drawing colours and the points of the stroke in progress. The dab engine's
// context and settings are the canvas's own (its drawing context and tool fields), reached
// through the accessors here. The window carries one; the tool classes read and change it
// through their TToolContext, and a program without a window can hold one of its own.

#include <functional>
#include <string>

#include "editor/editor_host.h"
#include "paint/brush_dabs.h"

class TBitmapLayer;

// The drawn tip of a paint-brush variant (chalk, pencil, crayon), or null for the variants
// that paint with the current brush.
const TBitmap32* DrawnBrushTip(int variant);

class TToolState {
 public:
  // The canvas is only remembered here; its drawing context is made at first use.
  explicit TToolState(TBitmap32& canvas) : canvas_(&canvas) {}

 protected:
  // For a window whose canvas is one of its own members: that member does not exist yet while
  // this base is built, so the window names it from its constructor's body.
  TToolState() = default;
  void BindCanvas(TBitmap32& canvas) { canvas_ = &canvas; }

 public:
  // The canvas's drawing context: dab mode, dab alpha and its pictures. They belong to the
  // canvas, not to this state, so a const state still reaches them.
  TDrawContext& Context() const;
  TBitmap32& Tip() const { return *Context().Tip; }
  TBitmap32& Source() const { return *Context().Source; }
  TBitmap32& Stamp() const { return *Context().Stamp; }
  TBitmap32& Dab() const { return *Context().Dab; }
  TBitmap32& Work() const { return *Context().Work; }
  // Makes the source picture a copy of the canvas as it is now.
  void CopyCanvasToSource();

  TBitmap32 CursorTip;  // the tip shown under the pointer

  int BrushShape = 0;   // 7: the tip is a drawn picture, not a rendered shape
  int TipVariant = -1;  // the paint-brush variant whose drawn tip is installed; -1 none
  int TipEdge = -1;     // the softness the default brush was rendered with
  TColor32 PrimaryColor = 0xFF000000;
  TColor32 SecondaryColor = 0xFFFFFFFF;
  TColor32 DrawColor = 0xFF000000;  // the colour of the button now down
  int PrimaryColorIndex = 0;

  // The stroke: where it started, where the pointer was last, the centre of a mirrored band.
  int BandStartX = 0, BandStartY = 0, BandEndX = 0, BandEndY = 0;
  int MirrorCenterX = 0, MirrorCenterY = 0;
  bool MouseIsDown = false;
  // Set by a press that only placed or grabbed a marker: the stroke leaves no undo step.
  bool StrokeLaidNothing = false;
  // The clone tool: this window's marker (it may be another window's, which this window
  // clones from), valid while CloneEpoch matches the host's; a press grabbed the marker.
  TBitmapLayer* CloneMarkLayer = nullptr;
  int CloneEpoch = -1;
  bool ClonePicking = false;
  bool InvertedDrawn = false;
  int PressButton = 0;
  // The clip-art stamp lays each picture in a bitmap twice its size (room to turn it).
  bool StampDoubleSize = false;
  // What floats over the canvas until a tool change commits it: a typed text, a 3D rendering
  // or an area lifted by "Select by Filling" (held in the view's layers). While Typing, keys
  // go into TypedText and the text is drawn again into the floating layer.
  TBitmapLayer* FloatLayer = nullptr;
  bool Typing = false;
  std::string TypedText;
  // Choosing the text tool puts the pointer down with typing started and no text yet: the
  // pointer's press on bare canvas then starts the text as the text tool does.
  bool PointerStartsText = false;
  // The scale and angle (degrees) the selection panel's spinner gives a region outline; they
  // last between clicks, and a tool button sets the scale back to 1.
  double FloatScale = 1.0;
  double FloatAngle = 0.0;

  // Told whenever the brush tip changes, so a view can redraw the tip under the pointer.
  std::function<void()> OnBrushChanged;
  // The brush tip an embossed paint picture took the place of, given back when the picture is
  // loaded again without emboss; empty while the tip is the brush's own (a new brush clears it).
  TBitmap32 TipBeforeEmboss;

  // Takes the tool box's brush shape and intensity and makes its default brush.
  void StartFromToolBox(const ToolBoxState& tools);
  // Installs a brush scaled by the tool box's line width as the dab tip and cursor tip.
  void MakeBrushTip(const TBitmap32& brush, const ToolBoxState& tools);
  // The default round (or box) brush from the tool box's shape and softness.
  void MakeDefaultBrush(const ToolBoxState& tools);
  // The brush of the tool box's choice: the chalk, pencil and crayon brushes get their drawn
  // tip (shape 7), every other tool the default brush.
  void MakeToolBrush(const ToolBoxState& tools);
  // True when the tool box's choice wants another drawn tip than the one installed.
  bool ToolBrushChanged(const ToolBoxState& tools) const;
  // After a tool change or a stroke: a new line width, brush variant or softness gets a new
  // tip, and the intensity holds again.
  void FollowToolBox(const ToolBoxState& tools);

 private:
  TBitmap32* canvas_ = nullptr;
};

#pragma once
// A drawing tool of the tool box as the canvas runs it: what a press, a drag, a release and a
// key do to the document. Tools keep nothing of their own between events; everything a stroke
// carries lives in the TToolState the context hands them, so one instance serves every window.

#include <functional>

#include "editor/document.h"
#include "editor/editor_host.h"
#include "editor/tools/tool_state.h"
#include "editor/tools/tool_view.h"

// One pointer event in image pixels, with the view's channel choice.
struct TToolEvent {
  int Button = 0;  // a Qt::MouseButton value
  int Shift = 0;   // Qt::KeyboardModifiers
  int X = 0, Y = 0;
  bool AlphaEditing = false;   // the Alpha Channel tab of a 32-bit image is chosen
  bool AlphaTabShown = false;  // that tab is chosen and on screen
  // The pointer in view pixels, when a view sent the event (the band's auto-scroll reads it).
  bool FromView = false;
  int ViewX = 0, ViewY = 0;
};

struct TToolContext {
  Document& Doc;
  TToolState& State;
  EditorHost& Host;
  ToolBoxState& Tools;
  const TToolEvent& Event;
  TToolView& View;

  TBitmap32& Canvas() { return Doc.Canvas; }
  TBrushEngine Engine() { return TBrushEngine(Doc.Canvas); }
  // The alpha of a stroke of the button pressed at its start: 0 erases with a transparent button, 1 inverts.
  int StrokeAlpha() const;
  // Runs one dab or line; in alpha editing the canvas shows its alpha as grey for the step and
  // the painted grey goes back into the alpha, the colours staying as they were.
  void PaintStep(const std::function<void()>& step);
  // The same, and in alpha editing the source picture is the canvas's alpha as grey for the
  // step too (what the retouch and distort dabs read); the source comes back afterwards.
  void PaintStepWithSource(const std::function<void()>& step);
  // The colour of the press's button, as most brushes draw with it.
  TColor32 DrawColor() const { return State.DrawColor; }
};

// The canvas's alpha as an opaque grey picture, as alpha editing shows it.
TBitmap32 AlphaPictureOf(const TBitmap32& canvas);

class TTool {
 public:
  virtual ~TTool() = default;
  virtual void MouseDown(TToolContext& ctx) = 0;
  // Only while the button is down; the stroke's previous point is State.BandEndX/Y.
  virtual void MouseMove(TToolContext& /*ctx*/) {}
  virtual void MouseUp(TToolContext& /*ctx*/) {}
  // True when the tool took the key.
  virtual bool KeyDown(TToolContext& /*ctx*/, int /*key*/) { return false; }
  // A stroke of the tool leaves one undo snapshot, taken when it ends.
  virtual bool SnapshotsStroke() const { return true; }
  // What the tool box's release of this tool does to each document before its first press
  // (the effect tools copy the canvas as the source their dabs read).
  virtual void TakeOver(TToolState& /*state*/) {}
};

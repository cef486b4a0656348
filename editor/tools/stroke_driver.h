#pragma once
// Runs the tool box's current tool over a document, one pointer event at a time, in image
// pixels: the press sets the stroke up (colours of the button, fade, the canvas copy some tools
// compare against) and hands over to the tool the table chooses, moves continue the stroke, the
// release ends it. The document window feeds it from its canvas; tools without a window feed
// it directly. The tool box state is read at every event, as a window does.

#include "editor/tools/tool.h"

class TStrokeDriver {
 public:
  TStrokeDriver(Document& doc, TToolState& state, TToolView& view) : doc_(doc), state_(state), view_(view) {}

  enum class TPress { Painted, Picked, NotAvailable };
  TPress Press(const TToolEvent& e);
  // Before the move's point is worked out: a band drawn from its centre mirrors its start.
  void MirrorFromCenter();
  void Move(const TToolEvent& e);
  // True when the stroke should leave its undo snapshot (CommitStroke).
  bool Release(const TToolEvent& e);
  // Stores the canvas into the current image and records the undo step of the stroke.
  void CommitStroke();
  // The main timer's clip-art stamp while the mouse rests, during a stroke only.
  void PlaceStampAgain(int x, int y);
  // A key pressed over the canvas goes to the tool down; true when the tool took it.
  bool Key(int key);

 private:
  TToolContext ContextOf(const TToolEvent& e);
  Document& doc_;
  TToolState& state_;
  TToolView& view_;
};

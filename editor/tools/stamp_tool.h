#pragma once
// The Clipart library tool: the press lays one clip-art picture and sets the main window's
// timer going, a drag lays more (a continuous line of them, or one whenever the timer or a
// zero flow rate lets it), the release ends the stroke as one undo step. Which picture each
// dab lays is the canvas's stamp event's choice (StampEvent below).

#include "editor/tools/tool.h"

class TStampTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override;
  void MouseUp(TToolContext& ctx) override;
};

// The main timer's stamp while the mouse rests: one more picture at (x, y).
void PlaceStampAgain(TToolContext& ctx, int x, int y);

// The timer's interval for a flow rate, in milliseconds.
constexpr int StampInterval(int flowRate) { return flowRate * 10 - 9; }

// The canvas's stamp event: the drawing context to stamp with next, or null. The picture
// previewed under the pointer (the view's stamp picture) goes into the context's stamp
// bitmap, centred on the paper colour at alpha 0 (in a bitmap twice its size when the window
// stamps double size); the preview then takes the next picture of the tool box's clip-art list
// (in order or at random), and with "replace right colour" the secondary colour becomes the
// primary in what is stamped.
TDrawContext* StampEvent(TToolState& state, TToolView& view, EditorHost& host);

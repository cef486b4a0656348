#pragma once
// The Text tool: a press inside the floating text grabs it and a drag moves it; otherwise the
// band's release merges the previous text and leaves a new, empty text layer (one "M" wide and
// one "Mg" high for a click) to the pointer tool, with typing under way. The typed keys and the
// fitting of the layer to its text are here too, for the window and for tess-paint alike.

#include <string>

#include "editor/tools/band_tool.h"

class TTextTool : public TTool {
 public:
  void MouseDown(TToolContext& ctx) override;
  void MouseMove(TToolContext& ctx) override;
  void MouseUp(TToolContext& ctx) override;
};

// The canvas takes `font`; the floating text layer (if any) takes it too and is sized to the
// typed text: the widest line with a blank after it by the lines' heights (one blank by one
// "Mg" line for no text, the empty line after a closing carriage return counted), the text
// shadow's offset added. Its left and top stay.
void FitTextLayer(TToolState& state, TBitmap32& canvas, const TFont& font);

// One key of the window while typing: Backspace (8) and Escape (27) take back the last
// character, Enter (13) starts a line ("\r"), any other key appends `text`; the text is drawn
// again into the layer (primary colour, the secondary at the text intensity, hollow or solid,
// the canvas's texture). Without a layer "+" doubles and "-" halves the line width. False
// when not typing.
bool TypeTextKey(TToolState& state, TBitmap32& canvas, ToolBoxState& tools, int key, const std::string& text);

// Fits the floating text layer and, while typing, draws the typed text into it afresh.
void DrawTypedText(TToolState& state, TBitmap32& canvas, const ToolBoxState& tools);

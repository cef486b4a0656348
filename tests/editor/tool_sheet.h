#pragma once
// A document of one 32-bit image with the drawing state of a window's tools and the stroke
// driver, but no window: what the tool tests and tess-paint's tests draw on.

#include <QtCore/qnamespace.h>

#include <utility>
#include <vector>

#include "editor/document.h"
#include "editor/editor_host.h"
#include "editor/tools/stroke_driver.h"
#include "tests/tools/plain_tool_view.h"
#include "tests/tools/scripted_stroke.h"

struct ToolSheet {
  EditorHost host;
  Document doc;
  TToolState state{doc.Canvas};
  TPlainToolView view{doc};
  TStrokeDriver strokes{doc, state, view};

  explicit ToolSheet(int width = 16, int height = 16, TColor32 fill = 0x00FFFFFF) {
    SetEditorHost(&host);
    doc.AddImage(width, height, 32);
    doc.Images[0]->Image.Clear(fill);
    doc.LoadImageIntoCanvas(0);
    doc.Modified = false;
    state.StartFromToolBox(host.Tools());
  }
  ~ToolSheet() { SetEditorHost(nullptr); }
  ToolSheet(const ToolSheet&) = delete;
  ToolSheet& operator=(const ToolSheet&) = delete;

  void Use(int tool, int variant, int width = 1) {
    host.Tools().Tool = tool;
    host.Tools().Variant = variant;
    host.Tools().LineWidth = width;
    state.MakeDefaultBrush(host.Tools());
  }
  bool Stroke(const std::vector<std::pair<int, int>>& points, int button = Qt::LeftButton, int shift = 0) {
    return RunStroke(strokes, state, points, button, shift);
  }
  TColor32 Px(int x, int y) const { return doc.Canvas.Pixel(x, y); }
};

// The pointer's drag of a selection through tess-paint gives what the same drag gives on a
// document window's canvas: the window takes the scissor's press and the pointer's press,
// moves and release at the view points of the image points a user aims at, and the end of the
// tess-paint run commits what floats as choosing another tool does in the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "editor/tools/scissor_tool.h"
#include "editor/tools/selection_edit.h"
#include "shell/settings.h"
#include "tests/editor/document_window_fixture.h"
#include "tests/paint/tess_paint_run.h"

namespace {

using Points = std::vector<std::pair<int, int>>;
using tess_paint_run::Paint;
using tess_paint_run::PixelsOf;
using tess_paint_run::ReadPngFile;
using tess_paint_run::RunTessPaint;

std::string PointList(const Points& points) {
  std::ostringstream s;
  for (size_t i = 0; i < points.size(); ++i) s << (i ? ";" : "") << points[i].first << "," << points[i].second;
  return s.str();
}

// A document window at a magnification, holding a picture; strokes reach its canvas view as
// the mouse's events, each image point at the middle of its cell on the screen.
struct Window : DocumentWindowFixture<> {
  explicit Window(const ImageFrame& picture, int zoom) : DocumentWindowFixture(bvPencil) {
    form->doc.AddImage(picture.width, picture.height, 32);
    form->ShowDocument(0);
    form->resize(700, 600);
    std::copy(picture.pixels.begin(), picture.pixels.end(), form->doc.Canvas.Bits());
    form->StoreCurrentImage();
    form->SetMagnification(zoom);
  }
  void Choose(int tool, int variant) {
    host.Tools().Tool = tool;
    host.Tools().Variant = variant;
    form->ApplyToolChange();
  }
  QPoint View(std::pair<int, int> p) const {
    const int m = form->ImgView321->Scale();
    return {p.first * m + m / 2 - form->ImgView321->ScrollX(), p.second * m + m / 2 - form->ImgView321->ScrollY()};
  }
  void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* viewport = form->ImgView321->viewport();
    QMouseEvent e(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
  }
  void Drag(const Points& points) {
    Send(QEvent::MouseButtonPress, View(points.front()), Qt::LeftButton, Qt::LeftButton);
    for (size_t i = 1; i < points.size(); ++i) Send(QEvent::MouseMove, View(points[i]), Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, View(points.back()), Qt::LeftButton, Qt::NoButton);
  }
  std::vector<uint32_t> Pixels() const {
    const TBitmap32& c = form->doc.Canvas;
    return std::vector<uint32_t>(c.Bits(), c.Bits() + size_t(c.Width()) * c.Height());
  }
};

struct Case {
  const char* variant;  // the scissor's variant, as tess-paint names it
  int scissor;          // and as the tool box's tag
  Points select;
  Points drag;
  Points afterExtract;  // a second drag, of the area Extract/Place lifted; none when empty
};

TEST(PointerDragTessPaint, TheDragMovesTheSelectionAsTheCanvasDoes) {
  TempDir dir;
  const std::string start = dir.File("start.png");
  // A red square on white, and a blue dot in it that the fill leaves out.
  ASSERT_EQ(RunTessPaint(
                dir, {"new:48x40:#ffffffff", start, "rect x1=8 y1=8 x2=20 y2=20 color=#ff0000 color2=#ff0000 hollow=0",
                      "pencil points=12,12;13,12 color=#0000ff"})
                .exitCode,
            0);
  const ImageFrame picture = ReadPngFile(start);
  const std::vector<uint32_t> before = PixelsOf(picture);
  // A new document window shows the image at the fresh installation's magnification.
  const int zoom = MainSettings().Magnify;
  for (const Case& c : {
           // The area floats at once and the drag moves it; from its corner, the drag sizes it.
           Case{"select-by-filling", svByFilling, {{8, 8}}, {{10, 10}, {14, 12}, {20, 10}}, {}},
           Case{"select-by-filling", svByFilling, {{15, 15}}, {{19, 19}, {9, 30}}, {}},
           Case{"select-by-filling", svByFilling, {{8, 8}}, {{8, 8}, {38, 28}}, {}},
           // The outline moves; what Extract/Place lifts there is dragged on.
           Case{"select-rectangle", svRectangle, {{6, 6}, {16, 16}}, {{10, 10}, {22, 20}}, {{25, 25}, {35, 20}}},
           Case{"select-rectangle", svRectangle, {{6, 6}, {22, 22}}, {{12, 14}, {12, 2}}, {{12, 5}, {30, 25}}},
       }) {
    const std::string what = std::string(c.variant) + " " + PointList(c.select) + ", drag " + PointList(c.drag);
    std::vector<std::string> steps = {
        std::string("scissor-tool variant=") + c.variant + " points=" + PointList(c.select),
        "selector-tool points=" + PointList(c.drag)};
    if (!c.afterExtract.empty()) {
      steps.push_back("extract");
      steps.push_back("selector-tool points=" + PointList(c.afterExtract));
    }
    const std::vector<uint32_t> painted = PixelsOf(Paint(dir, start, steps));

    Window w(picture, zoom);
    w.Choose(SelectorTool, c.scissor);
    w.Drag(c.select);
    ASSERT_EQ(w.host.Tools().Tool, PointerTool) << what;
    w.Drag(c.drag);
    if (!c.afterExtract.empty()) {
      ASSERT_TRUE(LiftSelection(*w.form, *w.form, w.form->doc, w.host.Tools().PaperColor, true)) << what;
      w.Drag(c.afterExtract);
    }
    w.Choose(DrawingTool, bvPencil);  // what floats goes into the image
    EXPECT_NE(w.Pixels(), before) << what;
    EXPECT_EQ(painted, w.Pixels()) << what;
  }
}

}  // namespace

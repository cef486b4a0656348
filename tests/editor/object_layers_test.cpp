// Drawing objects and the selection outline hosted in the document window's canvas view,
// driven by synthetic pointer events.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "paint/bitmap_layer.h"
#include "paint/rubberband_layer.h"
#include "platform/messages.h"
#include "shell/screen_cursors.h"
#include "tests/editor/document_window_fixture.h"

namespace {

// Keeps status texts in arrival order, each with its panel number, so a test can read the latest
// with back(), and counts menu requests without opening a menu.
struct RecordingHost : EditorHost {
  std::vector<std::pair<int, std::string>> status;
  int menus = 0;
  void SetStatus(int panel, const std::string& text) override { status.emplace_back(panel, text); }
  void PopupContextMenu(int, int) override { ++menus; }
};

struct Window : DocumentWindowFixture<RecordingHost> {
  Window() : DocumentWindowFixture(bvPencil) {
    form->doc.AddImage(64, 64, 32);
    form->ShowDocument(0);
    form->resize(500, 400);
    // Opaque white is the baseline for WhitePixels: an untouched 64 by 64 canvas counts 4096, and
    // a painted stroke lowers that.
    form->doc.Canvas.Clear(0xFFFFFFFF);
  }
  QWidget* Viewport() const { return form->ImgView321->viewport(); }
  void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
            Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // sendEvent delivers synchronously and does not take ownership, so the event can live on the
    // stack and a test can check the result on the next line.
    QMouseEvent e(type, QPointF(x, y), Viewport()->mapToGlobal(QPointF(x, y)), button, held, mods);
    QApplication::sendEvent(Viewport(), &e);
  }
  // Sends a press, a move to the halfway point, a move to the end and a release there; from
  // (30,25) to (36,29) the moves are (33,27) and (36,29). As in real Qt events, a move names no
  // changed button but lists the held one, and the release lists none as held. Equal end points
  // make a click that still carries two moves.
  void Drag(int x1, int y1, int x2, int y2, Qt::KeyboardModifiers mods = Qt::NoModifier,
            Qt::MouseButton button = Qt::LeftButton) {
    Send(QEvent::MouseButtonPress, x1, y1, button, button, mods);
    Send(QEvent::MouseMove, (x1 + x2) / 2, (y1 + y2) / 2, Qt::NoButton, button, mods);
    Send(QEvent::MouseMove, x2, y2, Qt::NoButton, button, mods);
    Send(QEvent::MouseButtonRelease, x2, y2, button, Qt::NoButton, mods);
  }
  TBitmapLayer& Rectangle(TFloatRect r) {
    TBitmapLayer& l = form->AddObjectLayer();
    l.Kind = 5;
    l.SetLocation(r);
    l.SetVisible(true);
    return l;
  }
  // Only an exact opaque white matches, so a pixel that is merely tinted counts as painted. Each
  // comparison adds 0 or 1.
  int WhitePixels() const {
    int n = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) n += form->doc.Canvas.Pixel(x, y) == 0xFFFFFFFFu;
    return n;
  }
};

TEST(ObjectLayers, AnObjectTakesThePointerBeforeTheTool) {
  Window w;
  TBitmapLayer& l = w.Rectangle({10, 10, 50, 40});
  w.Drag(30, 25, 36, 29);
  // The drag covers 6 across and 4 down, and both corners shift by that much: 10,10 becomes 16,14
  // and 50,40 becomes 56,44, so the size stays the same.
  EXPECT_EQ(l.Location(), (TFloatRect{16, 14, 56, 44}));
  EXPECT_EQ(w.WhitePixels(), 64 * 64) << "the pencil never saw the drag";
  // Off the object the pencil draws, and keeps the pointer when the stroke crosses the object.
  w.Drag(2, 60, 30, 30);
  EXPECT_LT(w.WhitePixels(), 64 * 64);
  EXPECT_EQ(l.Location(), (TFloatRect{16, 14, 56, 44}));
  // The release must clear the listener even though this stroke ended inside the object; otherwise
  // later events would still go to a captured layer.
  EXPECT_EQ(w.form->ImgView321->ObjectLayers.MouseListener(), nullptr);
}

TEST(ObjectLayers, ThePointerStaysWithTheObjectWhileAButtonIsHeld) {
  Window w;
  TBitmapLayer& l = w.Rectangle({10, 10, 50, 40});
  w.Send(QEvent::MouseButtonPress, 30, 25, Qt::LeftButton, Qt::LeftButton);
  // This point is far outside both the object and the 64 by 64 image. The offset from the press is
  // 270,175, so left goes from 10 to 280 and top from 10 to 185; the location is not clamped to
  // the image.
  w.Send(QEvent::MouseMove, 300, 200, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(l.Location(), (TFloatRect{280, 185, 320, 215}));
  w.Send(QEvent::MouseButtonRelease, 300, 200, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(w.form->ImgView321->ObjectLayers.MouseListener(), nullptr);
  EXPECT_EQ(w.WhitePixels(), 64 * 64);
}

TEST(ObjectLayers, TheCursorShowsTheHandleUnderThePointer) {
  Window w;
  w.Rectangle({10, 10, 50, 40});
  // Gives the viewport a known cursor beforehand, so the last check can tell a restored cursor
  // from a default one.
  w.Viewport()->setCursor(Qt::CrossCursor);
  struct Case {
    int x, y;
    Qt::CursorShape shape;
  } cases[] = {{30, 25, Qt::SizeAllCursor},   {10, 25, Qt::SizeHorCursor},   {49, 25, Qt::SizeHorCursor},
               {30, 10, Qt::SizeVerCursor},   {30, 39, Qt::SizeVerCursor},   {10, 10, Qt::SizeFDiagCursor},
               {49, 39, Qt::SizeFDiagCursor}, {49, 10, Qt::SizeBDiagCursor}, {10, 39, Qt::SizeBDiagCursor}};
  // The x of 49 and y of 39 lie one inside the right and bottom edges at 50 and 40. Opposite
  // corners share a diagonal shape. No button is held, so hovering leaves the rectangle in place
  // for the next case.
  for (const Case& k : cases) {
    w.Send(QEvent::MouseMove, k.x, k.y, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.Viewport()->cursor().shape(), k.shape) << k.x << "," << k.y;
  }
  EXPECT_TRUE(HasScreenCursor(791));
  w.Send(QEvent::MouseMove, 200, 200, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(w.Viewport()->cursor().shape(), Qt::CrossCursor) << "the tool's cursor comes back";
}

TEST(ObjectLayers, TheLayerEventsReachTheDocumentWindow) {
  Window w;
  TBitmapLayer& l = w.Rectangle({10, 10, 50, 40});
  l.SetEditing(false);
  // A drag with equal end points leaves the location alone but still runs press, moves and
  // release, which is enough to report the position and to turn editing back on.
  w.Drag(30, 25, 30, 25);
  ASSERT_FALSE(w.host.status.empty());
  // Width and height count both edges: 50 - 10 + 1 = 41 and 40 - 10 + 1 = 31.
  EXPECT_EQ(w.host.status.back(), (std::pair<int, std::string>{1, "X:10 Y:10 W:41 H:31"}));
  EXPECT_TRUE(l.Editing) << "released on the object: editing again";
  EXPECT_EQ(w.host.menus, 0);
  w.Drag(30, 25, 30, 25, Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(w.host.menus, 1);
  // A press of the kind-7 outline ends the editing of every object.
  TRubberbandLayer& band = w.form->AddSelectionLayer();
  band.Kind = 7;
  // The outline's box ends at 8 and the rectangle starts at 10, so the press at (3,3) lands on the
  // outline alone.
  band.SetLocation({0, 0, 8, 8});
  band.SetVisible(true);
  band.BringToFront();
  w.Send(QEvent::MouseButtonPress, 3, 3, Qt::LeftButton, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, 3, 3, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(l.Editing);
}

TEST(ObjectLayers, AFailingLayerIsSkippedAndItsMessageShownOnce) {
  Window w;
  ScriptedMessages messages;
  TBitmapLayer& curve = w.form->AddObjectLayer();
  curve.Kind = 11;
  curve.SetVisible(true);
  // A coordinate of 2 to the power 28 makes the curve's painting fail, while the box added after
  // it has ordinary values.
  curve.Points[1] = {1 << 28, 0};
  TBitmapLayer& box = w.Rectangle({10, 10, 50, 40});
  box.FillColor = 0xFFFF0000;
  box.Editing = false;
  QImage shot;
  EXPECT_NO_THROW(shot = w.form->ImgView321->RenderBuffer(100, 100));
  EXPECT_EQ(shot.pixel(30, 25), 0xFFFF0000u) << "the other layers still paint";
  // Rendering does not throw or show the message itself; the failure is held until this call. The
  // second render and show below must leave the count at one, so a layer that keeps failing does
  // not alert on each repaint.
  w.form->ImgView321->ShowLayerFailures();
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].text, "Bezier Failed.");
  w.form->ImgView321->RenderBuffer(100, 100);
  w.form->ImgView321->ShowLayerFailures();
  EXPECT_EQ(messages.alerts.size(), 1u);
}

TEST(ObjectLayers, AZoomChangeScalesTheLayers) {
  Window w;
  TRubberbandLayer& band = w.form->AddSelectionLayer();
  band.Kind = 8;
  band.SetLocation({4, 6, 20, 30});
  TBitmapLayer& region = w.form->AddObjectLayer();
  region.Kind = 12;
  region.PointCount = 3;
  // Only SavedPoints is filled, so the check on Points shows that a zoom derives them from the
  // saved ones: {10, 2} at magnification 2 gives {20, 4}. The outline has no saved points here,
  // and its location itself is doubled.
  region.SavedPoints[0] = {1, 2};
  region.SavedPoints[1] = {10, 2};
  region.SavedPoints[2] = {5, 9};
  w.form->SetMagnification(2);
  EXPECT_EQ(band.Zoom, 2);
  EXPECT_EQ(band.Location(), (TFloatRect{8, 12, 40, 60}));
  EXPECT_EQ(region.Zoom, 2);
  EXPECT_EQ(region.Points[1], (TPoint{20, 4}));
}

TEST(ObjectLayers, FlatteningCommitsCurvesAndRegionsAndFreesThem) {
  Window w;
  // Adds a square region from 5 to 30 on both axes, writing Points directly with no zoom step in
  // between. Flattening frees these layers, so the returned reference must not be used after
  // FlattenLayers.
  auto region = [&](int tag) -> TBitmapLayer& {
    TBitmapLayer& l = w.form->AddObjectLayer();
    l.Kind = 12;
    l.ObjectTag = tag;
    l.PointCount = 4;
    const TPoint pts[] = {{5, 5}, {30, 5}, {30, 30}, {5, 30}};
    for (size_t i = 0; i < 4; ++i) l.Points[i] = pts[i];
    l.LineColor = l.FillColor = 0xFF0000FF;
    return l;
  };
  region(0);
  region(1);  // belongs elsewhere: not drawn here
  w.Rectangle({40, 40, 60, 60});
  w.form->FlattenLayers();
  // (15,15) lies inside the square, so its fill has reached the canvas. (50,50) lies inside the
  // rectangle, which flattening leaves as a layer, so the canvas there stays white.
  EXPECT_EQ(w.form->doc.Canvas.Pixel(15, 15), 0xFF0000FFu);
  EXPECT_EQ(w.form->doc.Canvas.Pixel(50, 50), 0xFFFFFFFFu);
  // Three layers went in and one remains, so the region with tag 1 is freed too. CurrentObject
  // must then name the surviving layer rather than a freed one.
  EXPECT_EQ(w.form->ImgView321->ObjectLayers.Count(), 1) << "only the rectangle is left";
  EXPECT_EQ(w.form->CurrentObject, w.form->ImgView321->ObjectLayers.Items(0));
  EXPECT_TRUE(w.form->doc.Modified);
}

// The view with a region object being edited and a selection outline, for a look by eye.
TEST(ObjectLayers, ScreenshotOfARegionAndASelection) {
  Window w;
  w.form->SetMagnification(4);
  TBitmapLayer& l = w.form->AddObjectLayer();
  l.Kind = 12;
  l.PointCount = 5;
  const TPoint pts[] = {{5, 5}, {40, 8}, {30, 40}, {20, 18}, {6, 35}};
  for (size_t i = 0; i < 5; ++i) l.SavedPoints[i] = pts[i];
  l.ScalePoints();
  for (size_t i = 0; i < 5; ++i) l.Points[i] = pts[i];
  l.LineColor = 0xFF000080;
  l.FillColor = 0xFF40C040;
  l.PenWidth = 2;
  l.SetIntensity(180);
  l.SetLocation({20, 20, 160, 160});
  l.SetVisible(true);
  TRubberbandLayer& band = w.form->AddSelectionLayer();
  band.Kind = 8;
  band.SetLocation({140, 100, 240, 200});
  band.SetVisible(true);
  w.form->SetLayerViewFields();
  const QImage shot = w.form->ImgView321->RenderBuffer(256, 256);
  // The point is inside the region's location, 20 to 160, and left of the outline, which starts at
  // 140. This only proves that something was painted there; the saved picture is for judging the
  // rest.
  EXPECT_NE(shot.pixel(100, 60), 0xFFFFFFFFu);
  const QString dir = QString(TESS_SOURCE_DIR) + "/build/screenshots";
  // mkpath creates missing parent directories and succeeds when the path already exists, so
  // repeated runs overwrite the same picture.
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + "/object_layers.png"));
}

}  // namespace

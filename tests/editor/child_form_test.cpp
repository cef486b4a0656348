/*
 * Drives a document window through its mouse handlers, buttons and loaders, then checks the canvas
 * pixels, the undo steps and what reached the host. Most cases start from the Window fixture,
 * whose Stroke turns a list of points into a press, moves and a release. Cases that need a host of
 * their own install it with SetEditorHost before creating a form, and keep their forms in an inner
 * block, so that the forms are gone before the host is taken away again.
 */
#include "editor/child_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <functional>
#include <memory>

#include "editor/add_frame_form.h"
#include "editor/image_strip.h"
#include "editor/img_view32.h"
#include "platform/messages.h"
#include "tests/editor/document_window_fixture.h"
#include "tests/editor/fake_editor_services.h"
#include "tests/support/test_support.h"

namespace {

// Held as plain ints because the mouse handlers are called with the button as an int, next to an
// int modifier state.
constexpr int L = Qt::LeftButton;
constexpr int R = Qt::RightButton;

// A document window over a 32 x 32 32-bit image and a 16 x 16 16-colour one, with the pencil.
struct Window : DocumentWindowFixture<> {
  // The small image gets index 0 and the 32-bit one index 1, and the latter is shown. Tests that
  // look at UndoSteps(1) or Images[1] therefore mean the image on the canvas, and Images[0] is the
  // bystander.
  Window() : DocumentWindowFixture(bvPencil) {
    form->doc.AddImage(16, 16, 16);
    form->doc.AddImage(32, 32, 32);
    form->ShowDocument(1);
    form->resize(500, 400);
  }
  // A stroke in image pixels at magnification 1.
  void Stroke(std::initializer_list<std::pair<int, int>> points, int button = L) {
    // The first point is the press and the others are moves. The last point is both moved to and
    // released on. A single point skips the loop, so press and release fall on the same pixel. The
    // list must not be empty, since its first element is read unconditionally.
    auto it = points.begin();
    form->PaintBox1MouseDown(button, 0, it->first, it->second);
    for (++it; it != points.end(); ++it) form->PaintBox1MouseMove(0, it->first, it->second);
    auto last = *(points.end() - 1);
    form->PaintBox1MouseUp(button, 0, last.first, last.second);
  }
  // Reads the canvas, which is the working copy of the shown image. The image kept in the document
  // is a separate bitmap and is checked through doc.Images.
  TColor32 Px(int x, int y) const { return form->doc.Canvas.Pixel(x, y); }
};

}  // namespace

TEST(CanvasPointer, ViewPointsMapToImagePixelsWithHalfEvenRounding) {
  Window w;
  w.form->SetMagnification(8);
  struct Case {
    // The values lie on both sides of each rounding edge: view 7 gives 0.375 -> 0, 9 gives 0.625
    // -> 1, 15 gives 1.375 -> 1 and 23 gives 2.375 -> 2. View 0 gives -0.5, which half-even
    // rounding takes to 0 and not to -1, so the first column stays inside the image.
    int view, image;
  } cases[] = {{0, 0}, {1, 0}, {7, 0}, {9, 1}, {15, 1}, {8, 0}, {16, 2}, {24, 2}, {23, 2}};
  // (X - 4) / 8: view 8 gives 0.5 -> 0, 16 gives 1.5 -> 2, 24 gives 2.5 -> 2.
  for (const Case& c : cases) EXPECT_EQ(w.form->ViewToImage(c.view, 0, 0, false, false).x(), c.image) << c.view;
  // The release takes the half cell from the slider: the same at whole magnifications.
  EXPECT_EQ(w.form->ViewToImage(16, 16, 0, true, false), QPoint(2, 2));
}

TEST(CanvasPointer, GridSnapAndAltLattice) {
  Window w;
  w.host.Tools().SnapToGrid = true;
  w.host.Tools().GridX = 4;
  w.host.Tools().GridY = 4;
  // With a grid of 4, view 5 is nearer to 4 than to 8, while 6 lies exactly between the two and
  // goes up.
  EXPECT_EQ(w.form->ViewToImage(5, 0, 0, false, false).x(), 4);
  EXPECT_EQ(w.form->ViewToImage(6, 0, 0, false, false).x(), 8);
  w.host.Tools().SnapToGrid = false;
  // With snapping off, Alt alone keeps points on a lattice of step 4 through the band's start: 5 %
  // 4 is 1 and 7 % 4 is 3, so each result must leave these remainders. A negative result such as
  // -3 would fail, because % keeps the sign in C++.
  w.form->BandStartX = 5;
  w.form->BandStartY = 7;
  for (int v : {0, 3, 9, 13, 22}) {
    QPoint p = w.form->ViewToImage(v, v, Qt::AltModifier, false, true);
    EXPECT_EQ(p.x() % 4, 1) << v;
    EXPECT_EQ(p.y() % 4, 3) << v;
  }
}

TEST(CanvasPointer, PencilStrokeLeavesOneUndoStepAndUndoRedoWork) {
  Window w;
  const TColor32 before = w.Px(3, 3);
  // Taken before the stroke, so that the later check measures only what the stroke adds.
  const size_t steps = w.form->doc.Undo.UndoSteps(1);
  w.Stroke({{1, 1}, {3, 3}, {6, 3}, {9, 3}});
  EXPECT_EQ(w.Px(1, 1), 0xFF000000u);
  // No event lands on (2, 2). It is painted because the move from (1, 1) to (3, 3) draws the
  // joining line and not just its end.
  EXPECT_EQ(w.Px(2, 2), 0xFF000000u);
  EXPECT_EQ(w.Px(3, 3), 0xFF000000u);
  EXPECT_EQ(w.Px(9, 3), 0xFF000000u);
  EXPECT_EQ(w.Px(9, 4), before);
  EXPECT_EQ(w.form->doc.Undo.UndoSteps(1), int(steps) + 1);
  EXPECT_TRUE(w.form->doc.Modified);
  EXPECT_TRUE(w.host.UndoEnabled());
  EXPECT_EQ(w.form->doc.Images[1]->Image.Pixel(3, 3), 0xFF000000u);  // stored back into the image

  // One call takes back the whole four-point stroke, which shows that the step belongs to the
  // stroke and not to each move. Undo is then disabled because nothing older is left.
  w.form->Undo();
  EXPECT_EQ(w.Px(3, 3), before);
  EXPECT_FALSE(w.host.UndoEnabled());
  EXPECT_TRUE(w.host.RedoEnabled());
  w.form->Redo();
  EXPECT_EQ(w.Px(3, 3), 0xFF000000u);
  EXPECT_FALSE(w.host.RedoEnabled());
  // The other image was not touched.
  EXPECT_EQ(w.form->doc.Images[0]->Image.Pixel(3, 3), 0x00FFFFFFu);
}

TEST(CanvasPointer, RightButtonPaintsTheSecondaryColourAndTransparentFlagErases) {
  Window w;
  w.form->SecondaryColor = 0xFF0000FF;
  w.Stroke({{4, 4}}, R);
  EXPECT_EQ(w.Px(4, 4), 0xFF0000FFu);
  // The flag turns what the left button lays down into transparency, so the pixel that the right
  // button has just made opaque must lose its alpha.
  w.host.Tools().LeftTransparent = true;
  w.Stroke({{4, 4}});
  EXPECT_EQ(AlphaOf(w.Px(4, 4)), 0);
}

TEST(CanvasPointer, EraserLeavesPaperColourWithAlphaZero) {
  Window w;
  // The pencil covers x 2 to 6 and the eraser only x 3 to 5, so the two ends show that erasing
  // stops at its own stroke.
  w.Stroke({{2, 2}, {6, 2}});
  w.host.Tools().Tool = EraseTool;
  w.host.Tools().Variant = evErase;
  // The paper colour is given opaque on purpose: the eraser must keep its 336699 and replace the
  // FF alpha with 00.
  w.host.Tools().PaperColor = 0xFF336699;
  w.Stroke({{3, 2}, {5, 2}});
  EXPECT_EQ(w.Px(3, 2), 0x00336699u);
  EXPECT_EQ(w.Px(5, 2), 0x00336699u);
  EXPECT_EQ(w.Px(2, 2), 0xFF000000u);
  EXPECT_EQ(w.Px(6, 2), 0xFF000000u);
}

TEST(CanvasPointer, AltPressPicksAColourAndPaintsNothing) {
  Window w;
  w.form->doc.Canvas.SetPixel(5, 5, 0xFF123456);
  size_t steps = w.form->doc.Undo.Size();
  w.form->PaintBox1MouseDown(L, Qt::AltModifier, 5, 5);
  // The Alt press ends as a colour pick without starting a stroke. With MouseIsDown still false,
  // the move and release that follow have no stroke to continue, and (8, 8) keeps the transparent
  // white of a new image.
  EXPECT_FALSE(w.form->MouseIsDown);
  w.form->PaintBox1MouseMove(Qt::AltModifier, 8, 8);
  w.form->PaintBox1MouseUp(L, Qt::AltModifier, 8, 8);
  EXPECT_EQ(w.form->PrimaryColor, 0xFF123456u);
  EXPECT_EQ(w.Px(8, 8), 0x00FFFFFFu);
  EXPECT_EQ(w.form->doc.Undo.Size(), steps);
}

TEST(CanvasPointer, ToolsNotBuiltYetReachOneSeamAndChangeNothing) {
  struct SeamHost : EditorHost {
    // Collects each report in order, so the test can tell one call from several.
    std::vector<int> tools;
    void ToolNotAvailable(int tool) override { tools.push_back(tool); }
  };
  SeamHost host;
  SetEditorHost(&host);
  {
    TChildForm form;
    form.doc.AddImage(8, 8, 32);
    form.ShowDocument(0);
    // Line variant 2 has no menu item and no drawing.
    host.Tools().Tool = LineTool;
    host.Tools().Variant = 2;
    size_t steps = form.doc.Undo.Size();
    form.PaintBox1MouseDown(L, 0, 1, 1);
    form.PaintBox1MouseUp(L, 0, 5, 5);
    // Exactly one entry: the press reports the tool, and the release that follows must not report
    // it again.
    EXPECT_EQ(host.tools, std::vector<int>{LineTool});
    EXPECT_EQ(form.doc.Undo.Size(), steps);
    EXPECT_FALSE(form.doc.Modified);
  }
  SetEditorHost(nullptr);
}

TEST(BrushTip, LineWidthScalesTheBrush) {
  Window w;
  TBitmap32 brush(20, 20);
  brush.Clear(0xFF000000);
  // LineWidth acts as a percentage of the brush's size: 50 percent of 20 pixels gives 10.
  w.host.Tools().LineWidth = 50;
  w.form->SetBrushTip(brush);
  EXPECT_EQ(w.form->Tip().Width(), 10);
  EXPECT_EQ(w.form->Dab().Height(), 10);
  // One percent of 20 would be 0.2 pixels, so the tip is held at one pixel instead of becoming
  // empty. The size is asserted before the pixel is read. An opaque black brush pixel appears as
  // full white in the tip.
  w.host.Tools().LineWidth = 1;
  w.form->SetBrushTip(brush);
  ASSERT_EQ(w.form->Tip().Width(), 1);
  EXPECT_EQ(w.form->Tip().Pixel(0, 0), 0xFFFFFFFFu);
}

TEST(CloseQuery, ModifiedDocumentAsksAndCancelKeepsItOpen) {
  Window w;
  ScriptedMessages messages;
  w.form->SetCaption("/tmp/some.ico");
  EXPECT_TRUE(w.form->FormCloseQuery());  // unmodified: no question
  EXPECT_TRUE(messages.questions.empty());
  w.Stroke({{1, 1}});
  // The answer has to be set up beforehand, because FormCloseQuery asks and returns within a
  // single call.
  messages.Answer(mrCancel);
  EXPECT_FALSE(w.form->FormCloseQuery());
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].caption, "Save Icon");
  EXPECT_EQ(messages.questions[0].text, "/tmp/some.ico\rhas been modified. Do you want to save the changes?");
  // No allows closing but does not clear the modified state. That is why the next query, answered
  // with Yes, still gets as far as the save.
  messages.Answer(mrNo);
  EXPECT_TRUE(w.form->FormCloseQuery());
  // Yes with a save that fails keeps the window open.
  FakeEditorServices services;
  messages.Answer(mrYes);
  EXPECT_FALSE(w.form->FormCloseQuery());
  EXPECT_EQ(services.saves, 1);
}

TEST(CanvasView, GridMarksCellBordersAndTransparentCentres) {
  TBitmap32 bitmap(4, 4);
  bitmap.Clear(0xFF00FF00);
  bitmap.SetPixel(1, 0, 0x00FFFFFF);
  TImgView32 view;
  view.resize(200, 200);
  view.SetBitmap(&bitmap);
  // Each image pixel becomes a 3 x 3 cell whose first column and row can carry the grid. Buffer x
  // 5 is 3 + 2, offset 2 in the cell of pixel (1, 0), and x 4 is offset 1 in the same cell.
  view.SetScale(3);
  view.GridColor = 0xFF808080;
  QImage buffer = view.RenderBuffer(12, 12);
  // QImage::pixel returns the colour as 0xAARRGGBB, the same order as the constants compared here.
  auto px = [&](int x, int y) { return TColor32(buffer.pixel(x, y)); };
  EXPECT_EQ(px(0, 1), 0xFF808080u);  // cell border column
  EXPECT_EQ(px(1, 1), 0xFF00FF00u);  // opaque pixel, off centre
  EXPECT_EQ(px(2, 2), 0xFF00FF00u);  // centre of an opaque cell: unmarked
  EXPECT_EQ(px(5, 2), 0xFF808080u);  // centre of the transparent cell (m = 2)
  EXPECT_EQ(px(4, 1), 0xFFFFFFFFu);  // the transparent pixel shows the paper colour
  view.SetScale(2);
  buffer = view.RenderBuffer(8, 8);
  EXPECT_EQ(TColor32(buffer.pixel(0, 0)), 0xFF00FF00u);  // no grid at magnification 2
}

TEST(PaintWithImage, AFailingPictureIsReportedAndTheDocumentStaysOpen) {
  Window w;
  ScriptedMessages messages;
  TempDir dir;
  WriteText(dir.File("broken.png"), "not a picture");
  // The window is shown first, since isVisible could not otherwise tell whether the failed load
  // closed it.
  w.form->show();
  EXPECT_FALSE(w.form->LoadPaintImage(dir.File("broken.png")));
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_TRUE(w.form->isVisible());
  EXPECT_FALSE(w.form->LoadPaintImage(dir.File("missing.png")));  // silently nothing
  // The count is a running total: it stays at 1 because the missing file adds no alert to that of
  // the broken one.
  EXPECT_EQ(messages.alerts.size(), 1u);
}

TEST(PaintWithImage, TiledPictureBecomesTheSourceAndPaints) {
  Window w;
  TempDir dir;
  QImage tile(2, 2, QImage::Format_ARGB32);
  tile.fill(QColor(255, 0, 0));
  // Blue sits only where both coordinates are odd. Repeated over the 32 x 32 image, (3, 3) falls
  // on tile pixel (1, 1) and is blue, while (2, 3) falls on (0, 1) and is red.
  tile.setPixel(1, 1, qRgb(0, 0, 255));
  ASSERT_TRUE(tile.save(QString::fromStdString(dir.File("tile.png"))));
  ASSERT_TRUE(w.form->LoadPaintImage(dir.File("tile.png")));
  EXPECT_EQ(w.form->Source().Width(), 32);
  EXPECT_EQ(w.form->Source().Pixel(3, 3), 0xFF0000FFu);
  EXPECT_EQ(w.form->Source().Pixel(2, 3), 0xFFFF0000u);
  w.host.Tools().Variant = bvPaintWithImage;
  // The source is sampled at the canvas position and not relative to the press: along row 3, x 3
  // is odd and gives blue, x 4 is even and gives red.
  w.Stroke({{3, 3}, {6, 3}});
  EXPECT_EQ(w.Px(3, 3), 0xFF0000FFu);
  EXPECT_EQ(w.Px(4, 3), 0xFFFF0000u);
}

TEST(Activation, TheSyncFlagIsClearedEvenWhenAHandlerFails) {
  struct ThrowingHost : EditorHost {
    // Makes Activate fail halfway, while the window is passing its state to the host.
    void SetCurrentColor(int, TColor32) override { throw std::runtime_error("colour bar failed"); }
  };
  ThrowingHost host;
  SetEditorHost(&host);
  {
    TChildForm form;
    form.doc.AddImage(8, 8, 16);
    form.ShowDocument(0);
    EXPECT_THROW(form.Activate(), std::runtime_error);
    EXPECT_FALSE(form.InFocusSync);
    // The host still throws, so a quiet Activate proves that it returned before reaching any
    // colour update.
    form.SkipFocusSync = true;
    EXPECT_NO_THROW(form.Activate());  // held off: nothing runs
  }
  SetEditorHost(nullptr);
}

TEST(AlphaEditing, BrushPaintsTheAlphaChannelAndKeepsTheColours) {
  Window w;
  w.form->doc.Canvas.Clear(0x80FF0000);
  // The second tab sends strokes to the alpha channel. This is asserted because in colour mode the
  // same stroke would paint white over the red.
  w.form->TabSet1->setCurrentIndex(1);
  ASSERT_TRUE(w.form->AlphaEditing());
  w.form->PrimaryColor = 0xFFFFFFFF;  // white paints full opacity
  w.Stroke({{2, 2}});
  EXPECT_EQ(w.Px(2, 2), 0xFFFF0000u);
  EXPECT_EQ(w.Px(3, 2), 0x80FF0000u);
}

TEST(CanvasView, MagnificationToggleAndPaperRecolouring) {
  Window w;
  w.form->SetMagnification(6);
  // The first click goes to magnification 1 and remembers 6, and the second goes back to the
  // remembered value.
  w.form->SpeedButton20Click();
  EXPECT_EQ(w.form->Magnification, 1.0f);
  w.form->SpeedButton20Click();
  EXPECT_EQ(w.form->Magnification, 6.0f);
  w.host.Tools().PaperColor = 0xFF102030;
  w.form->doc.Canvas.SetPixel(0, 0, 0x01ABCDEF);  // alpha 1: kept
  w.form->RecolorTransparentPixels();
  EXPECT_EQ(w.Px(1, 1), 0x00102030u);
  EXPECT_EQ(w.Px(0, 0), 0x01ABCDEFu);
  // Image 0 is not on the canvas, so this shows that recolouring also reaches the stored images.
  // Alpha stays 0 and only the hidden colour changes.
  EXPECT_EQ(w.form->doc.Images[0]->Image.Pixel(5, 5), 0x00102030u);
}

TEST(ImageStrip, ClickChoosesAndDragMovesTheCellUnderThePointer) {
  EditorHost host;
  SetEditorHost(&host);
  {
    TChildForm form;
    for (int side : {16, 24, 32}) form.doc.AddImage(side, side, 32);
    form.ShowDocument(0);
    form.resize(500, 400);
    TImageStrip* strip = form.PaintBox3;
    // Tall enough for three cells and some space below them, so that y 280 is inside the strip but
    // on no cell.
    strip->resize(80, 300);
    // Events go straight to the strip, with no real pointer involved. A release reports no held
    // buttons, as Qt does once the last one is up.
    auto send = [&](QEvent::Type type, int y, Qt::MouseButton button) {
      QPointF p(40, y);
      QMouseEvent e(type, p, strip->mapToGlobal(p), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
      QApplication::sendEvent(strip, &e);
    };
    // A click on the second cell makes the 24 x 24 image current.
    send(QEvent::MouseButtonPress, 90, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 90, Qt::LeftButton);
    EXPECT_EQ(form.doc.CurrentIndex(), 1);
    EXPECT_EQ(form.doc.Canvas.Width(), 24);
    EXPECT_EQ(strip->StripRec, 1);
    // Dragging: the click completes where the pointer is when the drag starts (third cell),
    // the drop on the first cell moves that image to the head.
    send(QEvent::MouseButtonPress, 170, Qt::LeftButton);
    send(QEvent::MouseMove, 200, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 10, Qt::LeftButton);
    // The order 16, 24, 32 has become 32, 16, 24. The dragged image is also the current one, hence
    // index 0.
    EXPECT_EQ(form.doc.Images[0]->Width, 32);
    EXPECT_EQ(form.doc.Images[1]->Width, 16);
    EXPECT_EQ(form.doc.CurrentIndex(), 0);
    EXPECT_TRUE(form.doc.Modified);
    // Below the last cell nothing is picked.
    send(QEvent::MouseButtonPress, 280, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 280, Qt::LeftButton);
    // An empty pick clears only the strip's own record. The document keeps its current image,
    // since one has to stay on the canvas.
    EXPECT_EQ(strip->StripRec, -1);
    EXPECT_EQ(form.doc.CurrentIndex(), 0);
    EXPECT_EQ(TImageStrip::CellLabel(form.doc, 0), "32x32x32 bit");
  }
  SetEditorHost(nullptr);
}

// An icon of one image: its strip panel starts collapsed to the grip; the grip and Expand Icon
// View widen it to the strip and its buttons, and an image sent or dropped into a collapsed
// window brings the strip up, so that the new image can be picked.
TEST(ImageStrip, OneImageIconStartsAtTheGripAndAnAddedImageBringsTheStripUp) {
  EditorHost host;
  SetEditorHost(&host);
  {
    auto oneImage = [] {
      auto form = std::make_unique<TChildForm>();
      form->doc.AddImage(32, 32, 32);
      form->ShowDocument(0);
      form->resize(500, 400);
      // Shown because the checks below rely on isVisible, which is false for every child of a
      // hidden window.
      form->show();
      return form;
    };
    auto collapsed = [](const TChildForm& f) {
      return f.StripPanel->isVisible() && f.StripPanel->width() == 12 && f.StripGrip->isVisible() &&
             !f.PaintBox3->isVisible() && !f.AddBtn->isVisible();
    };
    auto expanded = [](const TChildForm& f) {
      return f.StripPanel->isVisible() && f.StripPanel->width() == 104 && !f.StripGrip->isVisible() &&
             f.PaintBox3->isVisible() && f.AddBtn->isVisible() && f.SpeedButton5->isVisible() &&
             f.SpeedButton4->isVisible();
    };
    auto form = oneImage();
    EXPECT_TRUE(collapsed(*form));
    form->StripGrip->click();
    EXPECT_TRUE(expanded(*form));
    // The pop-up menu's item collapses it again and widens it back.
    form->CanvasMenu();
    form->ExpandIconView1->trigger();
    EXPECT_TRUE(collapsed(*form));
    form->ExpandIconView1->trigger();
    EXPECT_TRUE(expanded(*form));

    // Sent from another window, or dropped on the canvas: the collapsed strip comes up.
    const std::function<void(TChildForm&, TChildForm&)> roads[] = {
        [](TChildForm& from, TChildForm& to) { ASSERT_TRUE(SendCopyTo(from, to)); },
        [](TChildForm& from, TChildForm& to) { to.PaintBox1DragDrop(from); },
    };
    for (const auto& add : roads) {
      auto target = oneImage();
      TChildForm source;
      source.doc.AddImage(16, 16, 32);
      source.ShowDocument(0);
      // Without a collapsed start, finding the strip expanded afterwards would prove nothing.
      ASSERT_TRUE(collapsed(*target));
      add(source, *target);
      EXPECT_EQ(target->doc.ImageCount(), 2);
      EXPECT_TRUE(expanded(*target));
      // The new image shows; the strip picks the other one back.
      EXPECT_EQ(target->doc.Canvas.Width(), 16);
      // With two images, 1 minus the current index is the other one, whichever place the new image
      // was given. The handler is called directly, so no cell position is needed.
      target->PaintBox3->OnClick(1 - target->doc.CurrentIndex());
      EXPECT_EQ(target->doc.Canvas.Width(), 32);
      target->doc.Modified = false;
    }
    form->doc.Modified = false;
  }
  SetEditorHost(nullptr);
}

TEST(CanvasPointer, StatusShowsThePositionAndTheColourUnderTheExtractor) {
  struct StatusHost : EditorHost {
    std::string panel1, panel2;
    // Panel 1 has its own string and any other panel number ends up in panel2.
    void SetStatus(int panel, const std::string& text) override { (panel == 1 ? panel1 : panel2) = text; }
  };
  StatusHost host;
  SetEditorHost(&host);
  {
    TChildForm form;
    form.doc.AddImage(8, 8, 32);
    form.ShowDocument(0);
    form.doc.Canvas.SetPixel(3, 4, 0x80FF1002);
    form.PaintBox1MouseMove(0, 3, 4);
    EXPECT_EQ(host.panel1, "X:3 Y:4");
    EXPECT_EQ(host.panel2, "");
    // The same point is visited again with only the tool changed, so the colour text comes from
    // the tool and not from the move.
    host.Tools().Tool = NeedleTool;
    form.PaintBox1MouseMove(0, 3, 4);
    EXPECT_EQ(host.panel2, "R:255 G:16 B:2");
    // On the alpha tab the text gives the alpha of 0x80FF1002, written in hex as 80 where decimal
    // would be 128.
    host.Tools().StatusIsHex = true;
    form.TabSet1->setCurrentIndex(1);
    form.PaintBox1MouseMove(0, 3, 4);
    EXPECT_EQ(host.panel2, "Alpha:80");
  }
  SetEditorHost(nullptr);
}

TEST(SelectByFilling, APointOutsideThePictureMakesNoLayer) {
  Window w;
  // Indexes run from 0 to 31, so -1 and 32 are the first values outside on either side. The last
  // pixel, (31, 31), must still work.
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {32, 5}, {5, 32}, {1000, 1000}}) {
    EXPECT_FALSE(w.form->SelectByFilling(x, y)) << x << "," << y;
    EXPECT_EQ(w.form->FloatLayer, nullptr);
  }
  EXPECT_TRUE(w.form->SelectByFilling(31, 31));
  EXPECT_NE(w.form->FloatLayer, nullptr);
}

TEST(CanvasPointer, ToolCursorsAndTheHiddenCursorOfAStroke) {
  Window w;
  EXPECT_EQ(TChildForm::CanvasCursorId(EraseTool), 5471);
  EXPECT_EQ(TChildForm::CanvasCursorId(CircleTool), 5465);
  EXPECT_EQ(TChildForm::CanvasCursorId(StampTool), -1);
  EXPECT_EQ(TChildForm::CanvasCursorId(PointerTool), 0);
  // Hiding lasts only from press to release: the cursor has to be back once the button is up.
  w.host.Tools().NoCursor = true;
  w.form->PaintBox1MouseDown(L, 0, 2, 2);
  EXPECT_EQ(w.form->ImgView321->viewport()->cursor().shape(), Qt::BlankCursor);
  w.form->PaintBox1MouseUp(L, 0, 2, 2);
  EXPECT_NE(w.form->ImgView321->viewport()->cursor().shape(), Qt::BlankCursor);
}

TEST(CanvasView, BrushPreviewFollowsThePointerWhenShowShadowIsOn) {
  Window w;
  // Set before RebuildBrush, because the width is applied while the tip is being built.
  w.host.Tools().LineWidth = 100;
  w.form->RebuildBrush();
  w.form->SetMagnification(1);
  w.form->PrimaryColor = 0xFFFF0000;
  w.host.Tools().ShowShadow = true;
  w.form->PaintBox1MouseMove(0, 16, 16);
  QImage shot(64, 64, QImage::Format_ARGB32);
  shot.fill(Qt::white);
  {
    QPainter painter(&shot);
    // The layers are painted by hand onto a white picture, so the result depends only on them. The
    // inner block ends the painter before the pixels are read.
    for (auto& layer : w.form->ImgView321->Layers) layer(painter);
  }
  EXPECT_GT(qRed(shot.pixel(16, 16)), 200);  // the tip's bright centre in the primary colour
  EXPECT_LT(qGreen(shot.pixel(16, 16)), 60);
  EXPECT_EQ(shot.pixel(60, 60), qRgb(255, 255, 255));
  w.host.Tools().ShowShadow = false;
  // A move to the same point is enough to make the window look at the flag again and drop the
  // preview. The picture is refilled because the earlier preview is still in it.
  w.form->PaintBox1MouseMove(0, 16, 16);
  shot.fill(Qt::white);
  {
    QPainter painter(&shot);
    for (auto& layer : w.form->ImgView321->Layers) layer(painter);
  }
  EXPECT_EQ(shot.pixel(16, 16), qRgb(255, 255, 255));
}

/*
 * Tests the canvas view of the document window: preview pane, zoom, rulers, view menu, dropped
 * images and automatic window size. The arithmetic is checked first with tables of plain numbers;
 * the window tests then reuse some of those functions to find which pane pixels to look at. The
 * scroll position ties the parts together: dragging the preview or scrolling the canvas changes
 * it, and the rulers start at its negative. Dialog answers come from callbacks in
 * FakeEditorServices, which run inside the menu action that asks for them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

#include "common/dpi_form.h"
#include "editor/canvas_preview.h"
#include "editor/child_form.h"
#include "editor/image_strip.h"
#include "editor/img_view32.h"
#include "editor/ruler.h"
#include "tests/editor/fake_editor_services.h"

namespace {

// A shown document window over one image of the given size, 32-bit.
struct Window {
  EditorHost host;
  TChildForm* form;
  Window(int w, int h) {
    // The host is registered before the form is built and stays registered until the form is
    // deleted. Events are processed after show() so that layout and scroll ranges are settled
    // before a test reads them.
    SetEditorHost(&host);
    form = new TChildForm();
    form->doc.AddImage(w, h, 32);
    form->ShowDocument(0);
    form->resize(500, 400);
    form->show();
    QApplication::processEvents();
  }
  ~Window() {
    delete form;
    SetEditorHost(nullptr);
  }
  // grab() paints the preview into an image, and the ARGB32 format lets its pixels be compared
  // directly with 0xAARRGGBB values.
  QImage Pane() const { return form->PaintBox2->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

}  // namespace

TEST(EnlargedPreview, SourceSquareIsNineByNineAndStaysInsideTheBitmap) {
  // The square starts four pixels before the pointer and its right and bottom edges are exclusive:
  // 16 - 4 = 12, and 12 + 9 = 21. Offsets are subtracted, so a = 3 gives 16 - 3 - 4 = 9. Near an
  // edge the square is shifted, not cut: 31 - 4 = 27 is pulled back to 32 - 9 = 23.
  struct Case {
    int w, h, x, y, a, b;
    TPreviewRect want;
  } cases[] = {
      {32, 32, 16, 16, 0, 0, {12, 12, 21, 21}},  // centred
      {32, 32, 0, 0, 0, 0, {0, 0, 9, 9}},        // top left corner
      {32, 32, 31, 31, 0, 0, {23, 23, 32, 32}},  // bottom right corner
      {32, 32, 2, 30, 0, 0, {0, 23, 9, 32}},     // left and bottom edges
      {32, 32, 16, 16, 3, 4, {9, 8, 18, 17}},    // offsets move the centre
      {9, 9, 4, 4, 0, 0, {0, 0, 9, 9}},          // exactly 9 x 9
      {9, 12, 8, 11, 0, 0, {0, 3, 9, 12}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EnlargedPreviewSource(c.w, c.h, c.x, c.y, c.a, c.b), c.want) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
}

TEST(EnlargedPreview, MarkerCoversThePointersCellOfThePane) {
  // The expected edges fit columns of 69/9 and rows of 61/9 pane pixels with fractions dropped.
  // Pointer 16 in a source starting at 12 is cell 4, which spans 4 * 69 / 9 = 30 to 5 * 69 / 9 =
  // 38 across and 27 to 33 down. The last cell ends at 69 and 61, one short of the pane's size.
  struct Case {
    TPreviewRect source;
    int x, y;
    TPreviewRect want;
  } cases[] = {
      {{12, 12, 21, 21}, 16, 16, {30, 27, 38, 33}},  // the centre cell of a 70 x 62 pane
      {{0, 0, 9, 9}, 0, 0, {0, 0, 7, 6}},
      {{23, 23, 32, 32}, 31, 31, {61, 54, 69, 61}},
      {{0, 23, 9, 32}, 2, 30, {15, 47, 23, 54}},
  };
  for (const Case& c : cases) EXPECT_EQ(EnlargedPreviewMarker(c.source, c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(EnlargedPreview, OffsetsFollowTheFloatingLayerAndTheSelection) {
  // With a floating layer the offsets depend on its handle. With a selection and the button up
  // they are the scroll in image pixels plus one: 16 / 8 + 1 = 3 and 24 / 8 + 1 = 4, while handle
  // 7 takes one less vertically. With the button down the scroll of 80 has no effect.
  struct Case {
    TPreviewOffsetInput in;
    int a, b;
  } cases[] = {
      {{}, 0, 0},
      {{.hasFloatLayer = true, .floatHandle = 0}, 1, 1},
      {{.hasFloatLayer = true, .floatHandle = 2}, 0, 1},
      {{.hasFloatLayer = true, .floatHandle = 3}, 1, 0},
      {{.hasFloatLayer = true, .floatHandle = 6}, 0, 0},
      {{.hasSelectionLayer = true, .mouseIsDown = true, .scrollX = 80, .magnification = 8}, 0, 0},
      {{.hasSelectionLayer = true, .scrollX = 16, .scrollY = 24, .magnification = 8}, 3, 4},
      {{.hasSelectionLayer = true, .selectionHandle = 7, .scrollX = 16, .scrollY = 24, .magnification = 8}, 3, 3},
  };
  for (const Case& c : cases) {
    // Starting from -1 exposes an output that the function leaves unwritten, since no case expects
    // that value.
    int a = -1, b = -1;
    EnlargedPreviewOffsets(c.in, a, b);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
}

TEST(EnlargedPreview, SmallImagesSitInADarkGreyField) {
  TBitmap32 image, work;
  image.SetSize(4, 3);
  image.Clear(0xFF112233);
  // A true result means the image was too small and work holds a padded copy, with the image at
  // the top left. Each side grows on its own to at least nine: 4 x 3 becomes 9 x 9, but 20 x 5
  // becomes 20 x 9. At 9 x 9 there is nothing to pad and the result is false.
  ASSERT_TRUE(EnlargedPreviewWorkBitmap(image, work));
  EXPECT_EQ(work.Width(), 9);
  EXPECT_EQ(work.Height(), 9);
  EXPECT_EQ(work.Pixel(3, 2), 0xFF112233u);
  EXPECT_EQ(work.Pixel(4, 2), kPreviewFieldColor);
  EXPECT_EQ(work.Pixel(3, 3), kPreviewFieldColor);
  image.SetSize(20, 5);
  ASSERT_TRUE(EnlargedPreviewWorkBitmap(image, work));
  EXPECT_EQ(work.Width(), 20);
  EXPECT_EQ(work.Height(), 9);
  image.SetSize(9, 9);
  EXPECT_FALSE(EnlargedPreviewWorkBitmap(image, work));
}

TEST(PreviewArithmetic, DragScrollAndStandardOrigin) {
  // Halves go to the even neighbour: 1 x 2.5 = 2.5 gives 2, while 3 x 2.5 = 7.5 gives 8.
  struct Drag {
    int delta;
    double m;
    int want;
  } drags[] = {{3, 8, 24}, {-3, 8, -24}, {0, 30, 0}, {1, 2.5, 2}, {3, 2.5, 8}, {1, 1, 1}};
  for (const Drag& d : drags) EXPECT_EQ(PreviewDragScroll(d.delta, d.m), d.want) << d.delta << " x " << d.m;
  // The origin is the scroll divided by the magnification, with the fraction dropped (15 / 8 gives
  // 1), and is held within size - pane. So 800 / 8 = 100 stops at 100 - 70 = 30, and an image
  // smaller than the pane stays at 0.
  struct Origin {
    int scroll, m, size, pane, want;
  } origins[] = {{80, 8, 100, 70, 10}, {800, 8, 100, 70, 30}, {80, 8, 50, 70, 0}, {0, 1, 200, 70, 0}, {15, 8, 100, 70, 1}};
  for (const Origin& o : origins) EXPECT_EQ(StandardPreviewOrigin(o.scroll, o.m, o.size, o.pane), o.want) << o.scroll;
}

TEST(Ruler, TicksFollowUnitsScaleAndStart) {
  auto majors = [](const std::vector<TRulerTick>& ticks) {
    std::vector<std::pair<int, int>> out;
    for (const TRulerTick& t : ticks)
      if (t.level == 0) out.push_back({t.pos, t.value});
    return out;
  };
  using V = std::vector<std::pair<int, int>>;
  // Pixels at 1:1: labels every 50 pixels, minor ticks every 5.
  auto px = RulerTicks(ruPixels, 90, 100, 0, 200);
  EXPECT_EQ(majors(px), (V{{0, 0}, {50, 50}, {100, 100}, {150, 150}}));
  // The ruler's length is exclusive: ticks at 0, 5, ... 195 make 40, and 200 itself is left out.
  EXPECT_EQ(px.size(), 40u);
  // At magnification 8, scrolled by 80 screen pixels: image pixel 10 is at the ruler's start.
  EXPECT_EQ(majors(RulerTicks(ruPixels, 90, 800, -80, 100)), (V{{0, 10}, {40, 15}, {80, 20}}));
  // Inches at 90 DPI: one label per inch, split in eighths with the half longer.
  auto in = RulerTicks(ruInches, 90, 100, 0, 181);
  EXPECT_EQ(majors(in), (V{{0, 0}, {90, 1}, {180, 2}}));
  EXPECT_EQ(in[4], (TRulerTick{45, 1, 0}));
  EXPECT_EQ(in[1].pos, 11);
  // Centimetres at 90 DPI: 35.4 pixels a centimetre, labels every 2.
  EXPECT_EQ(majors(RulerTicks(ruCentimeters, 90, 100, 0, 150)), (V{{0, 0}, {71, 2}, {142, 4}}));
  // Degenerate input gives nothing instead of looping.
  EXPECT_TRUE(RulerTicks(ruPixels, 90, 0, 0, 100).empty());
  EXPECT_TRUE(RulerTicks(ruPixels, 90, 100, 0, 0).empty());
}

TEST(CanvasView, EnlargedPreviewShowsTheNeighbourhoodAndMarksThePointer) {
  // A 4 x 4 image is smaller than the nine-pixel square, so the pane shows both image cells and
  // the grey field around them.
  Window w(4, 4);
  TBitmap32& c = w.form->doc.Canvas;
  c.Clear(0xFF0000FF);
  c.SetPixel(1, 1, 0xFFFF0000);
  w.form->SpeedButton1->click();
  ASSERT_TRUE(w.form->EnlargedPreview());
  EXPECT_FALSE(w.form->SpeedButton29->isChecked());
  // The preview takes the pointer's position from BandEndX and BandEndY, so setting them stands in
  // for moving the mouse over the canvas.
  w.form->BandEndX = 1;
  w.form->BandEndY = 1;
  QImage pane = w.Pane();
  ASSERT_EQ(pane.size(), QSize(70, 62));
  // Cell (1, 1) spans 7 to 15 across and 6 to 13 down. Its middle (11, 9) shows the red pixel, the
  // marker's white line lies on its left edge at x = 7, and the black outline is just outside at x
  // = 6.
  const TPreviewRect m = EnlargedPreviewMarker({0, 0, 9, 9}, 1, 1);
  EXPECT_EQ(pane.pixel((m.left + m.right) / 2, (m.top + m.bottom) / 2), 0xFFFF0000u);  // the pointer's pixel
  EXPECT_EQ(pane.pixel(m.left, m.top + 3), 0xFFFFFFFFu);                               // white marker
  EXPECT_EQ(pane.pixel(m.left - 1, m.top + 3), 0xFF000000u);                           // black outline
  // Cell (3, 3) is the last one inside the image; cell (6, 6) is beyond it.
  const TPreviewRect blue = EnlargedPreviewCell(3, 3), field = EnlargedPreviewCell(6, 6);
  EXPECT_EQ(pane.pixel((blue.left + blue.right) / 2, (blue.top + blue.bottom) / 2), 0xFF0000FFu);
  EXPECT_EQ(pane.pixel((field.left + field.right) / 2, (field.top + field.bottom) / 2), kPreviewFieldColor);
  // Back to the standard preview: the image at actual size on the workspace colour.
  w.host.Tools().BkColor = 0xFF00FF00;
  w.form->SpeedButton29->click();
  pane = w.Pane();
  EXPECT_EQ(pane.pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(pane.pixel(2, 1), 0xFF0000FFu);
  EXPECT_EQ(pane.pixel(30, 30), 0xFF00FF00u);
}

TEST(CanvasView, DraggingThePreviewScrollsTheCanvasAndTheRulers) {
  Window w(128, 128);
  w.form->SetMagnification(8);
  TImgView32* view = w.form->ImgView321;
  // The range must exceed the positions used below, or the scroll bar would clamp them and hide a
  // wrong step.
  ASSERT_GT(view->horizontalScrollBar()->maximum(), 100);
  ASSERT_EQ(view->ScrollX(), 0);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w.form->PaintBox2, &press);
  EXPECT_TRUE(w.form->PreviewDragging);
  w.form->PaintBox2MouseMove(13, 10);  // 3 pane pixels at magnification 8
  EXPECT_EQ(view->ScrollX(), 24);
  EXPECT_EQ(view->ScrollY(), 0);
  // Two more pane pixels each way add 2 * 8 = 16, so the horizontal scroll goes from 24 to 40 and
  // the vertical one from 0 to 16.
  w.form->PaintBox2MouseMove(15, 12);
  EXPECT_EQ(view->ScrollX(), 40);
  EXPECT_EQ(view->ScrollY(), 16);
  EXPECT_EQ(w.form->RsRuler1->Start(), -40);
  EXPECT_EQ(w.form->RsRuler2->Start(), -16);
  EXPECT_EQ(w.form->RsRuler1->Scale(), 800);
  w.form->PaintBox2MouseUp(15, 12);
  EXPECT_FALSE(w.form->PreviewDragging);
  // After the release a move must no longer scroll, however far it goes.
  w.form->PaintBox2MouseMove(40, 40);
  EXPECT_EQ(view->ScrollX(), 40);
  // Scrolling the canvas itself moves the rulers too.
  view->SetScroll(8, 64);
  EXPECT_EQ(w.form->RsRuler1->Start(), -8);
  EXPECT_EQ(w.form->RsRuler2->Start(), -64);
}

// The left panel shows the factor beside the slider, and its toggle goes to 1 and back to the
// last level with the scroll position the window had there.
TEST(CanvasView, ZoomToggleAndMagnificationReadoutInTheLeftPanel) {
  Window w(128, 128);
  TChildForm& f = *w.form;
  auto* toggle = f.EPanel1->findChild<QToolButton*>("SpeedButton20");
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->toolTip().isEmpty());
  // A missing or hidden label yields a text that matches no expected value, so one comparison
  // covers presence, visibility and content. The label must also fit wholly inside the panel.
  auto shown = [&](const char* name) {
    auto* label = f.EPanel1->findChild<QLabel*>(name);
    if (!label || !label->isVisible()) return QString("(hidden)");
    EXPECT_TRUE(f.EPanel1->rect().contains(QRect(label->mapTo(f.EPanel1, QPoint(0, 0)), label->size()))) << name;
    return label->text();
  };
  EXPECT_TRUE(toggle->isVisible());
  EXPECT_TRUE(f.EPanel1->rect().contains(QRect(toggle->mapTo(f.EPanel1, QPoint(0, 0)), toggle->size())));
  EXPECT_EQ(shown("Label2"), "x");
  EXPECT_EQ(shown("Label3"), "Magnify");

  f.slider1->setValue(6);
  EXPECT_EQ(shown("Label1"), "6");
  f.ImgView321->SetScroll(120, 60);
  // The positions are read back instead of assuming 120 and 60, since the view may limit them.
  // They must be above zero, or a toggle that merely reset the scroll would pass.
  const int scrollX = f.ImgView321->ScrollX(), scrollY = f.ImgView321->ScrollY();
  ASSERT_GT(scrollX, 0);
  ASSERT_GT(scrollY, 0);

  toggle->click();
  EXPECT_EQ(f.Magnification, 1.0f);
  EXPECT_EQ(f.slider1->value(), 1);
  EXPECT_EQ(shown("Label1"), "1");

  toggle->click();
  EXPECT_EQ(f.Magnification, 6.0f);
  EXPECT_EQ(shown("Label1"), "6");
  EXPECT_EQ(f.ImgView321->ScrollX(), scrollX);
  EXPECT_EQ(f.ImgView321->ScrollY(), scrollY);
  EXPECT_EQ(f.RsRuler1->Start(), -scrollX);
}

TEST(CanvasMenu, UnitsRulersGuideLinesAndPreviewPanel) {
  Window w(32, 32);
  TChildForm& f = *w.form;
  EXPECT_EQ(f.PopupMenu1, nullptr);  // made when first asked for
  f.CanvasMenu();
  QStringList items;
  for (QAction* a : f.PopupMenu1->actions())
    if (!a->isSeparator()) items << a->text();
  EXPECT_EQ(items, (QStringList{"Inches", "Centimeters", "Pixels", "Show Rulers", "Show Guide Lines", "Change DPI",
                                "Expand Icon View", "Auto Resize", "Set Background Color", "Show Preview Panel"}));
  EXPECT_TRUE(f.ShowRulers1->isChecked());
  EXPECT_TRUE(f.ShowPreviewPanel1->isChecked());
  EXPECT_EQ(f.RsRuler1->Units(), ruInches);
  EXPECT_EQ(f.RsRuler1->Dpi(), 90);
  f.Centimeters1->trigger();
  EXPECT_EQ(f.RsRuler1->Units(), ruCentimeters);
  EXPECT_EQ(f.RsRuler2->Units(), ruCentimeters);
  EXPECT_EQ(f.RsRulerCorner1->Units(), ruCentimeters);
  f.Pixels1->trigger();
  EXPECT_EQ(f.RsRuler2->Units(), ruPixels);
  EXPECT_TRUE(f.Pixels1->isChecked());
  EXPECT_FALSE(f.Centimeters1->isChecked());

  // Hiding the rulers widens the left panel from 81 to 90, and showing them again must bring back
  // exactly 81.
  EXPECT_EQ(f.EPanel1->width(), 81);
  f.ShowRulers1->trigger();
  EXPECT_FALSE(f.ShowRulers1->isChecked());
  EXPECT_FALSE(f.RsRuler1->isVisible());
  EXPECT_FALSE(f.RsRulerCorner1->isVisible());
  EXPECT_EQ(f.EPanel1->width(), 90);
  f.ShowRulers1->trigger();
  EXPECT_TRUE(f.RsRuler2->isVisible());
  EXPECT_EQ(f.EPanel1->width(), 81);

  EXPECT_FALSE(f.RsRuler1->HairLine());
  f.ShowGuideLines1->trigger();
  EXPECT_TRUE(f.RsRuler1->HairLine());
  EXPECT_TRUE(f.RsRuler2->HairLine());
  f.ShowGuideLines1->trigger();
  EXPECT_FALSE(f.RsRuler2->HairLine());

  f.ShowPreviewPanel1->trigger();
  EXPECT_FALSE(f.EPanel1->isVisible());
  f.ShowPreviewPanel1->trigger();
  EXPECT_TRUE(f.EPanel1->isVisible());
}

TEST(CanvasMenu, ChangeDpiAutoResizeAndBackgroundColour) {
  Window w(32, 32);
  TChildForm& f = *w.form;
  f.CanvasMenu();
  FakeEditorServices services;
  double shownH = 0, shownV = 0;
  // The callback captures result by reference, so changing it later decides how the next dialog
  // closes. The boxes are filled in before either answer, which makes the cancelled run prove that
  // edited values are dropped. The first box goes to the horizontal ruler and the second to the
  // vertical one.
  int result = 1;
  services.RunDpi = [&](TdpiForm& form) {
    shownH = form.SpinEdit1->value();
    shownV = form.SpinEdit2->value();
    form.SpinEdit1->setValue(150);
    form.SpinEdit2->setValue(72);
    return result;
  };
  result = 2;  // Cancel leaves the rulers alone
  f.ChangeDPI1->trigger();
  EXPECT_EQ(f.RsRuler1->Dpi(), 90);
  result = 1;
  f.ChangeDPI1->trigger();
  EXPECT_EQ(shownH, 90);
  EXPECT_EQ(shownV, 90);
  EXPECT_EQ(f.RsRuler1->Dpi(), 150);
  EXPECT_EQ(f.RsRuler2->Dpi(), 72);

  // Auto Resize mirrors the setting and is disabled while windows open maximised.
  w.host.Tools().AutoResize = true;
  // The settings were changed directly on the host, so the popup handler has to run for the menu
  // item's check mark and enabled state to catch up.
  f.PopupMenu1Popup();
  EXPECT_TRUE(f.AutoResize1->isChecked());
  EXPECT_TRUE(f.AutoResize1->isEnabled());
  f.AutoResize1->trigger();
  EXPECT_FALSE(w.host.Tools().AutoResize);
  w.host.Tools().MaxImage = true;
  f.PopupMenu1Popup();
  EXPECT_FALSE(f.AutoResize1->isEnabled());

  // The background colour: a cancelled pick keeps the old colour.
  w.host.Tools().BkColor = 0xFF123456;
  TColor32 offered = 0;
  bool pick = false;
  // The callback overwrites the colour even when it reports a cancel, so the form must look at the
  // returned flag before storing the colour.
  services.PickColor = [&](TColor32& c) {
    offered = c;
    c = 0xFF654321;
    return pick;
  };
  f.SetBackgroundColor1->trigger();
  EXPECT_EQ(offered, 0xFF123456u);
  EXPECT_EQ(w.host.Tools().BkColor, 0xFF123456u);
  pick = true;
  f.SetBackgroundColor1->trigger();
  EXPECT_EQ(w.host.Tools().BkColor, 0xFF654321u);
}

TEST(CanvasMenu, RightButtonOnTheCornerOpensTheMenu) {
  Window w(32, 32);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), w.form->RsRulerCorner1->mapToGlobal(QPointF(3, 3)),
                      Qt::RightButton, Qt::NoButton, Qt::NoModifier);
  // The menu has not been asked for yet in this window, so the release must both create it and
  // show it.
  QApplication::sendEvent(w.form->RsRulerCorner1, &release);
  EXPECT_TRUE(w.form->PopupMenu1->isVisible());
  w.form->PopupMenu1->hide();
}

// A right click on a cell of the image strip opens the view menu at the pointer and does not
// make that cell's image the current one.
TEST(CanvasMenu, RightButtonOnTheImageStripOpensTheMenu) {
  Window w(32, 32);
  w.form->doc.AddImage(16, 16, 32);
  w.form->ShowDocument(0);
  QApplication::processEvents();
  TImageStrip* strip = w.form->PaintBox3;
  // One and a half cell heights down is the middle of the second cell. The height check that
  // follows makes sure this point really lies on the strip.
  const QPoint onSecondCell(strip->width() / 2, TImageStrip::kCellHeight + TImageStrip::kCellHeight / 2);
  ASSERT_GT(strip->height(), onSecondCell.y());
  const QPoint global = strip->mapToGlobal(onSecondCell);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(onSecondCell), QPointF(global), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(onSecondCell), QPointF(global), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(strip, &press);
  QApplication::sendEvent(strip, &release);
  ASSERT_TRUE(w.form->PopupMenu1->isVisible());
  EXPECT_LE((w.form->PopupMenu1->pos() - global).manhattanLength(), 2);
  EXPECT_EQ(w.form->doc.CurrentIndex(), 0);
  w.form->PopupMenu1->hide();
}

TEST(CanvasDrop, AnotherDocumentsImageBecomesANewImageWithItsPalette) {
  EditorHost host;
  SetEditorHost(&host);
  {
    TChildForm source, target;
    source.doc.AddImage(16, 16, 256);
    source.ShowDocument(0);
    // The pixel is set on the canvas only and not stored in the source's image, so finding it in
    // the target later shows that the drop takes the canvas as it stands.
    source.doc.Canvas.SetPixel(3, 4, 0xFF112233);
    source.doc.DocPalette.entries[5] = PaletteEntry{12, 34, 56, 0};
    const auto sourcePalette = source.doc.DocPalette.entries;
    target.doc.AddImage(32, 32, 32);
    target.ShowDocument(0);
    target.doc.Canvas.SetPixel(0, 0, 0xFFABCDEF);  // unsaved work on the target's canvas

    // A window refuses a drag from itself and a drag without a source window.
    EXPECT_FALSE(target.PaintBox1DragOver(&target));
    EXPECT_FALSE(target.PaintBox1DragOver(nullptr));
    ASSERT_TRUE(target.PaintBox1DragOver(&source));
    target.PaintBox1DragDrop(source);

    ASSERT_EQ(target.doc.ImageCount(), 2);
    EXPECT_EQ(target.doc.CurrentIndex(), 1);
    // Position counts from 1, so the image at index 1 has position 2.
    EXPECT_EQ(target.doc.Images[1]->Position, 2);
    EXPECT_EQ(target.doc.Images[1]->Colors, 256);
    EXPECT_EQ(target.doc.DepthIndex, 2);
    EXPECT_EQ(target.doc.Canvas.Width(), 16);
    EXPECT_EQ(target.doc.Canvas.Pixel(3, 4), 0xFF112233u);
    EXPECT_EQ(target.doc.Images[1]->Palette.entries, sourcePalette);
    EXPECT_EQ(target.doc.DocPalette.entries, sourcePalette);
    EXPECT_EQ(target.doc.Images[0]->Image.Pixel(0, 0), 0xFFABCDEFu);  // stored before the drop
    EXPECT_TRUE(target.doc.Modified);
    // The source is left as it was.
    EXPECT_EQ(source.doc.ImageCount(), 1);
    EXPECT_EQ(source.doc.Canvas.Pixel(3, 4), 0xFF112233u);
  }
  SetEditorHost(nullptr);
}

TEST(AutoResize, WindowFollowsTheMagnifiedImageWithinTheRoomLeft) {
  // The window needs the magnified image plus 248 across and 130 down: 32 * 4 gives 376 by 258. In
  // the second row 504 by 386 does not fit a 400 by 300 work area, so the size stops 4 short of
  // its width and 50 short of its height, at 396 by 250.
  struct Case {
    int w, h, p, roomW, roomH, wantW, wantH;
  } cases[] = {
      {32, 32, 4, 2000, 2000, 32 * 4 + 248, 32 * 4 + 130},  // the image and the window's panels
      {32, 32, 8, 400, 300, 396, 250},                      // limited by the work area
      {16, 16, 1, 2000, 2000, 264, 146},
  };
  for (const auto& c : cases) {
    QSize s = AutoResizedWindowSize(c.w, c.h, c.p, c.roomW, c.roomH);
    EXPECT_EQ(s.width(), c.wantW) << c.w << " x" << c.p;
    EXPECT_EQ(s.height(), c.wantH) << c.h << " x" << c.p;
  }
}

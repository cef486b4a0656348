// tess-controls-gallery: one window showing the program's own painted controls in every
// shape, style and state, for review. With --grab FILE it writes the window to a PNG and ends.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <cstdio>
#include <cstring>

#include "common/label3d.h"
#include "common/mf_button.h"
#include "common/mf_image.h"
#include "common/mf_shape.h"
#include "common/mf_star.h"
#include "common/shadw_form.h"
#include "common/sr_checkbox.h"
#include "tests/tools/gallery_sheet.h"

namespace {

void Caption(QWidget* parent, int x, int y, const char* text) {
  auto* label = new QLabel(text, parent);
  label->move(x, y);
}

// Sends a press with no release, so the control is still held down when the window is shown or
// grabbed.
void PressDown(QWidget* w) {
  QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers before it returns and takes no ownership, so the event can live on the
  // stack and no event loop has to be running.
  QApplication::sendEvent(w, &press);
}

TBitmap Picture(int w, int h) {
  TBitmap b(w, h, pf24bit);
  TCanvas& c = b.Canvas();
  c.Brush.Color = clFuchsia;  // the key colour of transparent faces
  // The background is filled before the brush turns navy, leaving the key colour around the
  // ellipse.
  c.FillRect({0, 0, w, h});
  c.Brush.Color = clNavy;
  c.Pen.Color = clYellow;
  c.Ellipse(2, 2, w - 2, h - 2);
  return b;
}

TPen NoPen() {
  TPen pen;
  pen.Width = 0;
  return pen;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Read after QApplication is built, because its constructor removes the options Qt handles
  // itself from argc and argv.
  const char* grab = GrabArgument(argc, argv);

  QWidget window;
  window.setWindowTitle("Tessarine controls");
  window.resize(1240, 1010);
  // Running top edge of the next section: a caption takes 18 pixels, then each section adds the
  // height of its rows plus a gap. A section that gains a row needs a larger step, or the next one
  // overlaps it.
  int y = 4;

  Caption(&window, 4, y, "Shaped panel: the 27 shapes (gradient shapes cycle through styles 1 to 10)");
  y += 18;
  for (int s = 0; s < kMFShapeCount; ++s) {
    auto* shape = new TMFShape(&window);
    // Fourteen to a row: shape 15 lands in column 1 of row 1, at x 90 and y + 62. The second row
    // ends at y + 120, inside the step of 128.
    shape->setGeometry(4 + (s % 14) * 86, y + (s / 14) * 62, 80, 58);
    shape->SetPen(NoPen());
    shape->SetShape(static_cast<TMFShapeType>(s));
    shape->SetColor(RGB(30, 80, 200));
    shape->SetColor2(RGB(250, 230, 120));
    // Gradient shapes take style 1 + s % 10, so shape 9 gets 10 and shape 10 starts again at 1;
    // the others get a fixed 2.
    shape->SetGradStyle(TMFShape::IsGradientShape(static_cast<TMFShapeType>(s)) ? 1 + (s % 10) : 2);
    if (s == 12) shape->SetPattern(20);
  }
  y += 128;

  Caption(&window, 4, y, "Styled button: the 30 styles at rest (upper) and pressed (lower)");
  y += 18;
  TBitmap up = Picture(36, 36), down = Picture(36, 36);
  // Repaints the same ellipse in maroon, so the pressed bitmap differs from the resting one.
  down.Canvas().Brush.Color = clMaroon;
  down.Canvas().Ellipse(2, 2, 34, 34);
  for (int pressed = 0; pressed < 2; ++pressed)
    for (int s = 0; s < kBtnStyleCount; ++s) {
      auto* button = new TMFButton(&window);
      // Each pass fills two rows of 15, and the pressed pass sits 104 lower. Pressed style 17 is
      // at x 164 and y + 154.
      button->setGeometry(4 + (s % 15) * 80, y + (s / 15) * 50 + pressed * 104, 76, 46);
      TPen pen;
      pen.Width = 1;
      button->SetPen(pen);
      button->SetBtnStyle(static_cast<TBtnStyle>(s));
      button->SetColor(RGB(200, 60, 40));
      button->SetColor2(RGB(255, 240, 200));
      button->SetCaption(s % 3 == 0 ? "Two~lines" : "&Button");
      // Caption and alignment both follow s % 3, so "Two~lines" appears only with direction 0 and
      // "&Button" only with 1 and 2.
      button->SetTextAlign(static_cast<TBtnDirection>(s % 3));
      if (s == static_cast<int>(TBtnStyle::mfBitMap)) {
        button->SetBitMapUp(up);
        button->SetBitMapDown(down);
        // Has to follow the SetCaption above, which would otherwise put text on the bitmap button.
        button->SetCaption("");
      }
      // Pressed last, once style, colours and bitmaps are in place.
      if (pressed) PressDown(button);
    }
  y += 212;

  Caption(&window, 4, y, "Framed image: the 22 faces");
  y += 18;
  TBitmap picture = Picture(24, 24);
  for (int s = 0; s < kMFImageTypeCount; ++s) {
    auto* image = new TMFImage(&window);
    // Eleven to a row: face 12 is at x 112 and y + 66.
    image->setGeometry(4 + (s % 11) * 108, y + (s / 11) * 66, 104, 62);
    image->SetShape(static_cast<TMFImageType>(s));
    image->SetColor(RGB(180, 200, 230));
    image->SetColor2(RGB(40, 60, 120));
    image->Picture().Bitmap() = picture;
    image->SetCenter(true);
    image->SetTransparent(true);
  }
  y += 136;

  Caption(&window, 4, y,
          "Star button at rest and pressed (arrows, and with a glyph); check boxes in every style and state");
  y += 18;
  TBitmap glyph(17, 17, pf24bit), mask(17, 17, pf24bit);
  glyph.Canvas().Brush.Color = clWhite;
  glyph.Canvas().FillRect({0, 0, 17, 17});
  glyph.Canvas().Brush.Color = clGreen;
  glyph.Canvas().Polygon({{8, 0}, {16, 16}, {0, 16}});
  mask.Canvas().Brush.Color = clBlack;
  mask.Canvas().FillRect({0, 0, 17, 17});
  mask.Canvas().Brush.Color = clWhite;
  mask.Canvas().Pen.Color = clWhite;
  // The same triangle as in the glyph, so mask and glyph line up; the white pen makes the outline
  // part of the mask too.
  mask.Canvas().Polygon({{8, 0}, {16, 16}, {0, 16}});
  // A pressX of -1 leaves the star at rest. The other points lie near the top, right, bottom and
  // left edges of the 65-pixel star, whose middle is 32.
  struct StarSpec {
    int style;
    bool withGlyph;
    int pressX, pressY;
  } stars[] = {{0, false, -1, -1}, {0, false, 32, 10}, {0, false, 54, 32}, {0, true, -1, -1},
               {0, true, 32, 54},  {2, true, 10, 32},  {1, false, -1, -1}};
  int x = 4;
  for (const StarSpec& s : stars) {
    auto* star = new TMFStar(&window);
    star->setGeometry(x, y, 65, 65);
    star->SetStyle(s.style);
    if (s.withGlyph) {
      star->SetGlyph(glyph);
      star->Setmask(mask);
    }
    if (s.pressX >= 0) star->PressAt(Qt::LeftButton, Qt::NoModifier, s.pressX, s.pressY);
    x += 70;
  }
  const char* stateNames[] = {"Unchecked", "Checked", "Grayed"};
  for (int style = 0; style < 5; ++style)
    for (int state = 0; state < 4; ++state) {
      auto* box = new TSRCheckBox(&window);
      // The seven stars end before x 494, so the boxes start clear of them at 500; the fifth
      // column ends at 1224, inside the 1240 window.
      box->setGeometry(500 + style * 146, y + state * 17, 140, 16);
      box->SetStyle(static_cast<TCheckStyle>(style));
      // The fourth row wraps to state 0, so the disabled sample is an unchecked box.
      box->SetState(static_cast<TCheckBoxState>(state % 3));
      box->SetCaption(state == 3 ? "&Disabled" : stateNames[state]);
      if (state == 3) box->setEnabled(false);
    }
  y += 76;

  Caption(&window, 4, y, "3D labels (raised, lowered) and the shadow picker");
  y += 18;
  for (int i = 0; i < 2; ++i) {
    auto* label = new TLabel3D(&window);
    label->setGeometry(4, y + i * 34, 300, 30);
    TFont font;
    font.Name = "Arial";
    font.Size = 16;
    font.Color = RGB(0, 0, 128);
    font.Quality = fqAntialiased;
    label->SetFont(font);
    label->SetColor(clWhite);
    label->SetCaption(i == 0 ? "Tessarine raised" : "Tessarine lowered");
    // Only the second label sets a style; the first shows the control's default.
    if (i == 1) label->SetLabelStyle(lsLowered);
  }
  TShadwForm shadow;
  auto* picker = new QLabel(&window);
  // grab() renders the form without showing it, and the label keeps that still picture, so the
  // form itself never opens.
  picker->setPixmap(shadow.grab());
  picker->move(330, y);
  picker->resize(shadow.size());

  return ShowOrGrab(app, window, grab);
}

/*
 * Builds two matching columns, From and To, and keeps each column's grid, spin box, index and
 * swatch in step. The spin box is the centre of this: a grid click sets its value, and SpinChange
 * copies that value to the index, recolours the swatch from the palette and repaints the grid
 * cursor. A colour picked through the swatch button changes the swatch alone and lasts until the
 * next SpinChange of that column. OK and Cancel only close the dialog; the choice is held in
 * FromIndex, ToIndex and the two swatches.
 */
#include "effects/grad_form.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

#include "common/app_palette.h"
#include "common/mf_shape.h"
#include "effects/color_palette.h"

// Has to stay outside the unnamed namespace below, where the same declaration would name a
// separate function local to this file.
void PaintPaletteGrid(QPainter& p, int cellSize, int columns, int cursorColumn, int cursorRow);

namespace {

// Holds no palette state. Both callbacks come from the form, so the cursor is worked out afresh
// from the current index at each paint.
class GradGrid : public QWidget {
 public:
  GradGrid(QWidget* parent, std::function<void(QPainter&)> paint, std::function<void(int, int)> release)
      : QWidget(parent), paint_(std::move(paint)), release_(std::move(release)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paint_(p);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    release_(e->position().toPoint().x(), e->position().toPoint().y());
  }

 private:
  std::function<void(QPainter&)> paint_;
  std::function<void(int, int)> release_;
};

}  // namespace

TGradForm::TGradForm(QWidget* parent) : QDialog(parent) {
  setObjectName("GradForm");
  setWindowTitle("Generate Gradient");
  resize(502, 275);
  auto grid = [this](const char* name, const char* caption, int x, bool to) {
    auto* l = new QLabel(caption, this);
    l->setGeometry(x, 12, 60, 16);
    auto* g = new GradGrid(
        this,
        [this, to](QPainter& p) {
          // Entries run down the columns: index 100 is column 6, row 4. GridMouseUp uses the same
          // layout in reverse.
          const int i = to ? ToIndex : FromIndex;
          PaintPaletteGrid(p, 10, 16, i / 16, i % 16);
        },
        [this, to](int x, int y) { GridMouseUp(to, x, y); });
    g->setObjectName(name);
    g->setGeometry(x, 32, 161, 161);
    return g;
  };
  // Each caption stands above its control, as wide as its text needs.
  auto caption = [this](const char* text, int x) {
    auto* l = new QLabel(text, this);
    l->move(x, 198);
    l->resize(l->sizeHint().width(), 16);
    return l;
  };
  auto swatch = [this, caption](const char* name, const char* button, int x, bool to) {
    QLabel* colorCaption = caption("Palette Color:", x);
    auto* s = new TMFShape(this);
    s->setObjectName(name);
    s->setGeometry(x, 216, 41, 25);
    auto* b = new QToolButton(this);
    b->setObjectName(button);
    b->setText("...");
    b->setGeometry(x + 46, 216, 24, 25);
    connect(b, &QToolButton::clicked, this, [this, to] { SwatchClick(to); });
    // The location's caption starts clear of the colour's, whatever the font.
    const int spinX = std::max(x + 80, colorCaption->x() + colorCaption->width() + 10);
    caption("Palette Location:", spinX);
    auto* spin = new QSpinBox(this);
    // Set before any value is given, since a spin box stops at 99 by default and the To column
    // starts at 100.
    spin->setRange(0, 255);
    spin->setGeometry(spinX, 216, 60, 25);
    connect(spin, &QSpinBox::valueChanged, this, [this, to] { SpinChange(to); });
    return std::make_tuple(s, b, spin);
  };
  // The "To" column starts where the "From" column's captions end when a wide font makes them
  // run past its usual place, so the captions never run together; OK and Cancel follow.
  auto rightEdge = [this](std::initializer_list<QWidget*> column) {
    int right = 0;
    for (QWidget* w : column) right = std::max(right, w->geometry().right() + 1);
    // Looks at every label made so far, so it has to be called before the next column is built.
    // Otherwise that column's own captions would push its position further right.
    for (QLabel* l : findChildren<QLabel*>()) right = std::max(right, l->geometry().right() + 1);
    return right;
  };
  PaintBox1 = grid("PaintBox1", "From:", 20, false);
  std::tie(MFShape1, FontStyleButton, SpinEdit1) = swatch("MFShape1", "FontStyleButton", 20, false);
  // The grid ends at 181, so 208 holds while the captions and the spin box end at 196 or less;
  // beyond that the column moves right, keeping a gap of 12.
  const int toX = std::max(208, rightEdge({PaintBox1, SpinEdit1}) + 12);
  PaintBox2 = grid("PaintBox2", "To:", toX, true);
  std::tie(MFShape2, SpeedButton1, SpinEdit2) = swatch("MFShape2", "SpeedButton1", toX, true);
  const int buttonsX = std::max(400, rightEdge({PaintBox2, SpinEdit2}) + 12);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit2->setObjectName("SpinEdit2");
  // A changed value runs SpinChange at once, which uses the grid and swatch pointers, so both must
  // be assigned by now.
  SpinEdit1->setValue(16);
  SpinEdit2->setValue(100);
  MFShape1->SetColor(AppPaletteColor(16));
  MFShape2->SetColor(AppPaletteColor(100));
  auto* ok = new QPushButton("OK", this);
  ok->setGeometry(buttonsX, 20, 80, 26);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setGeometry(buttonsX, 54, 80, 26);
  // With the buttons at their usual 400 this gives 400 + 80 + 22 = 502, the starting width.
  resize(std::max(502, buttonsX + 80 + 22), 275);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  PickColor = [this](QPoint at, TColor start) { return ::PickColorCurrent(this, at, start); };
}

void TGradForm::GridMouseUp(bool to, int x, int y) {
  // A release at (65, 42) gives 6 * 16 + 4 = 100. The clamps take in the grid's last pixel, 160,
  // which would count as column 16, and releases after a drag outside the widget.
  const int index = std::clamp(x / 10, 0, 15) * 16 + std::clamp(y / 10, 0, 15);
  (to ? SpinEdit2 : SpinEdit1)->setValue(index);
  // setValue signals only a changed value. This call makes a click on the current cell also put
  // the palette colour back over a picked one.
  SpinChange(to);
}

void TGradForm::SpinChange(bool to) {
  const int index = (to ? SpinEdit2 : SpinEdit1)->value();
  (to ? ToIndex : FromIndex) = index;
  (to ? MFShape2 : MFShape1)->SetColor(AppPaletteColor(index));
  (to ? PaintBox2 : PaintBox1)->update();
}

void TGradForm::SwatchClick(bool to) {
  QToolButton* button = to ? SpeedButton1 : FontStyleButton;
  TMFShape* shape = to ? MFShape2 : MFShape1;
  // The picker starts from the swatch's present colour, and its answer is set on the swatch
  // without touching the index. An empty PickColor is skipped because calling it would throw.
  if (PickColor) shape->SetColor(PickColor(button->mapToGlobal(QPoint(0, button->height())), shape->Color()));
}

/*
 * Runs the drop-down colour picker, where a colour picture or palette grid, RGB and HSV bars,
 * number fields and a hue wheel edit one colour. Changes meet in the RGB bars, whose handler
 * refreshes the other controls; a changed RGB field then passes the colour to the swatch, the Left
 * or Right side and, through PaletteLink(), the document. The flags inRgb_, inHsv_ and
 * wheelDriving_ keep this chain from running back into the control that started it. Callers
 * construct the form, call SetColorCount, set CurrentColor and then call Popup; the destructor
 * puts AppPalette back.
 */
#include "effects/color_palette.h"

#include <sys/stat.h>

#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>

#include "common/bitmap32_qt.h"
#include "common/message_boxes.h"
#include "common/mf_button.h"
#include "common/palette_files.h"
#include "common/shared_helpers.h"
#include "effects/palette_colors.h"
#include "platform/folders.h"

namespace {

// Holds the pointer behind TColorPalette::Instance(). The constructor sets it and the destructor
// clears it, so it is null while no drop-down exists.
TColorPalette*& OpenPalette() {
  static TColorPalette* open = nullptr;
  return open;
}

ColorPaletteLink*& InstalledLink() {
  static ColorPaletteLink* link = nullptr;
  return link;
}

// A plain area whose painting and mouse the drop-down handles.
class PaletteBox : public QWidget {
 public:
  explicit PaletteBox(QWidget* parent) : QWidget(parent) {}
  std::function<void(QPainter&)> OnPaint;
  std::function<void(Qt::MouseButton, int, int)> OnPress, OnRelease;
  std::function<void(int, int)> OnMove;
  std::function<void()> OnDouble;
  std::function<void(int)> OnKey;

 protected:
  // With OnKey set the event stays accepted and goes no further; without it the base class decides
  // whether the parent gets the key.
  void keyPressEvent(QKeyEvent* e) override {
    if (OnKey)
      OnKey(e->key());
    else
      QWidget::keyPressEvent(e);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (OnPaint) OnPaint(p);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (OnPress) OnPress(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (OnMove) OnMove(e->position().toPoint().x(), e->position().toPoint().y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (OnRelease) OnRelease(e->button(), e->position().toPoint().x(), e->position().toPoint().y());
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    if (OnDouble) OnDouble();
  }
};

PaletteBox* Box(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* box = new PaletteBox(parent);
  box->setObjectName(name);
  box->setGeometry(x, y, w, h);
  return box;
}

// A TColor keeps red in the low byte and blue in the third: 0x00102030 becomes red 48, green 32,
// blue 16.
QColor Q(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
TColor FromColor32(TColor32 c) { return Color32ToWinColor(c); }

// Leaves a field alone when it already shows the text. This keeps the caret in place while the
// user types, and it ends the chain between RgbEditChange and the bar handlers.
void SetText(QLineEdit* edit, const QString& text) {
  if (edit->text() != text) edit->setText(text);
}

// First picture row at which a release skips the direct dograd() call in PaintBoxMouseUp: y 139
// still makes it, y 140 does not.
constexpr int kStripTop = 140;

}  // namespace

// Falls back to a plain link when none is installed, so callers need no null test.
ColorPaletteLink& PaletteLink() {
  static ColorPaletteLink plain;
  return InstalledLink() ? *InstalledLink() : plain;
}

// Only the pointer is kept, so the link must live as long as it is installed; nullptr brings back
// the plain link.
void SetPaletteLink(ColorPaletteLink* link) { InstalledLink() = link; }

// ProgramFolder() is asked once, at the first call. The reference lets a caller redirect the
// preset files by assigning another folder.
std::string& PresetPaletteFolder() {
  static std::string folder = ProgramFolder();
  return folder;
}

TColorPalette* TColorPalette::Instance() { return OpenPalette(); }

TColorPalette::TColorPalette(QWidget* owner) : TPopupForm(owner) {
  setObjectName("ColorPalette");
  resize(349, 352);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Q(ColorToRGB(clBtnFace)));
  setPalette(pal);
  // The copy must be taken before a preset can load, because the destructor and SpeedButton7Click
  // restore from it.
  if (AppPalette()) SavedPalette = *AppPalette();
  // The count is forced to 256, so the palette that is put back has 256 entries even if AppPalette
  // held fewer.
  SavedPalette.count = 256;
  OpenPalette() = this;
  DrawTrueColorPicture(picture_);

  auto* grid = Box(this, "PaintBox", 7, 8, 161, 161);
  grid->OnPaint = [this](QPainter& p) {
    // AllColors() follows the "All Colors" button, not the visibility of this box; while it is
    // checked the grid paints nothing.
    if (AllColors()) return;
    p.setPen(Qt::NoPen);
    for (int c = 0; c < GridColumns; ++c)
      for (int r = 0; r < GridColumns; ++r) {
        const TColor32 col = GridCellColor(c, r);
        p.setBrush(QColor(RedOf(col), GreenOf(col), BlueOf(col)));
        // Without a pen the rectangle fills exactly CellSize pixels. The shift by 1 leaves the
        // first row and column of the box to the cursor frame.
        p.drawRect(c * CellSize + 1, r * CellSize + 1, CellSize, CellSize);
      }
    // The cursor frame.
    p.setBrush(Qt::NoBrush);
    p.setPen(Q(ColorToRGB(clBtnHighlight)));
    p.drawRect(CursorColumn * CellSize, CursorRow * CellSize, CellSize, CellSize);
  };
  grid->OnPress = [this](Qt::MouseButton b, int x, int y) { PaintBoxMouseDown(b, x, y); };
  grid->OnMove = [this](int x, int y) { PaintBoxMouseMove(x, y); };
  grid->OnRelease = [this](Qt::MouseButton, int x, int y) { PaintBoxMouseUp(x, y); };
  grid->OnDouble = [this] { PaintBoxDblClick(); };
  grid->OnKey = [this](int key) { FormKeyDown(key); };
  grid->setFocusPolicy(Qt::StrongFocus);
  PaintBox = grid;

  auto* picture = Box(this, "NeoImage1", 8, 8, 160, 160);
  picture->OnPaint = [this](QPainter& p) { p.drawImage(0, 0, ConstImageOf(picture_)); };
  // The press only chooses the side; the colour is taken on release. The buttons are created
  // further down, which works because this runs only on a mouse event.
  picture->OnPress = [this](Qt::MouseButton b, int, int) {
    SpeedButton1->setChecked(b != Qt::RightButton);
    SpeedButton2->setChecked(b == Qt::RightButton);
  };
  picture->OnRelease = [this](Qt::MouseButton b, int x, int y) { PictureMouseUp(b, x, y); };
  picture->hide();
  NeoImage1 = picture;

  auto* wheel = Box(this, "ImageHS", 182, 9, 158, 159);
  wheel->OnPaint = [this](QPainter& p) {
    p.drawImage(0, 0, ConstImageOf(wheel_));
    // The markers: XOR white, a small circle on the square and one on the ring.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(Qt::white);
    p.setBrush(Qt::NoBrush);
    // Saturation and lightness 0 to 1 span the 80 pixels from 38 to 118, so 0.5 puts the marker at
    // 78.
    const int sx = margin_ + 38 + int(std::nearbyint(80 * WheelSat)), sy = 38 + int(std::nearbyint(80 * WheelLight));
    p.drawEllipse(sx - 5, sy - 5, 10, 10);
    // The angle runs clockwise from the top and against the hue. Hue 0 gives 359 degrees, which
    // puts the marker at x 77, y 9 with margin_ 0, just left of the top.
    const double a = (359 - WheelHue * 359) * M_PI / 180;
    const int rx = margin_ + 78 + int(std::lround(69 * std::sin(a))), ry = 78 - int(std::lround(69 * std::cos(a)));
    p.drawEllipse(rx - 5, ry - 5, 10, 10);
  };
  wheel->OnPress = [this](Qt::MouseButton b, int x, int y) { ImageHSMouseDown(b, x, y); };
  wheel->OnMove = [this](int x, int y) { ImageHSMouseMove(x, y); };
  wheel->OnRelease = [this](Qt::MouseButton b, int, int) {
    if (b == Qt::LeftButton) ImageHSMouseUp();
  };
  ImageHS = wheel;
  // Integer division truncates toward zero, so (158 - 159) / 2 is 0 and the wheel starts at the
  // left edge.
  margin_ = (158 - 159) / 2;

  // Two groups of exclusive buttons: the presets, and Left/Right.
  auto* presets = new QButtonGroup(this);
  auto* sides = new QButtonGroup(this);
  auto preset = [this, presets](const char* name, const char* hint, int x, std::function<void()> click) {
    auto* b = new QToolButton(this);
    presets->addButton(b);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setCheckable(true);
    b->setGeometry(x, 170, 24, 22);
    // Connected to clicked, which setChecked() does not emit, so checking a button from code, as
    // done below for SpeedButton5, runs no preset.
    connect(b, &QToolButton::clicked, this, click);
    return b;
  };
  SpeedButton5 = preset("SpeedButton5", "All Colors", 8, [this] { PresetClick(0); });
  SpeedButton3 = preset("SpeedButton3", "Brown Palette", 34, [this] { PresetClick(1); });
  SpeedButton4 = preset("SpeedButton4", "Flesh Tone Palette", 60, [this] { PresetClick(2); });
  SpeedButton15 = preset("SpeedButton15", "Cool Palette", 86, [this] { PresetClick(3); });
  SpeedButton6 = preset("SpeedButton6", "Gray Palette", 112, [this] { PresetClick(4); });
  SpeedButton7 = preset("SpeedButton7", "Actual Image Palette", 144, [this] { SpeedButton7Click(); });
  SpeedButton5->setChecked(true);

  Label8 = new QLabel(this);
  Label8->setObjectName("Label8");
  Label8->setGeometry(182, 178, 165, 16);

  auto bar = [this](const char* name, const char* caption, int x, int y, int max) {
    auto* l = new QLabel(caption, this);
    l->setGeometry(x - 22, y, 20, 16);
    auto* s = new QScrollBar(Qt::Horizontal, this);
    s->setObjectName(name);
    s->setRange(0, max);
    s->setGeometry(x, y, 100, 16);
    // Dragging a thumb out of the drop-down neither closes it nor is swallowed.
    connect(s, &QScrollBar::sliderPressed, this, [this] { Tracking = true; });
    connect(s, &QScrollBar::sliderReleased, this, [this] { Tracking = false; });
    return s;
  };
  auto edit = [this](const char* name, int x, int y, bool readOnly) {
    // The field starts at "0" like its bar. BrightEdit depends on this, since GaugeBar4Change
    // takes the previous brightness from the text.
    auto* e = new QLineEdit("0", this);
    e->setObjectName(name);
    e->setGeometry(x, y, 36, 20);
    e->setReadOnly(readOnly);
    return e;
  };
  GaugeBar1 = bar("GaugeBar1", "R:", 32, 212, 255);
  GaugeBar2 = bar("GaugeBar2", "G:", 32, 234, 255);
  GaugeBar3 = bar("GaugeBar3", "B:", 32, 256, 255);
  GaugeBar4 = bar("GaugeBar4", "L:", 32, 280, 255);
  GaugeBar5 = bar("GaugeBar5", "H:", 196, 212, 359);
  GaugeBar6 = bar("GaugeBar6", "S:", 196, 234, 100);
  GaugeBar7 = bar("GaugeBar7", "V:", 196, 256, 100);
  RedEdit = edit("RedEdit", 137, 210, false);
  GreenEdit = edit("GreenEdit", 137, 232, false);
  BlueEdit = edit("BlueEdit", 137, 254, false);
  BrightEdit = edit("BrightEdit", 137, 276, true);
  Edit1 = edit("Edit1", 301, 210, false);
  Edit2 = edit("Edit2", 301, 232, false);
  Edit3 = edit("Edit3", 301, 254, false);
  // All bars and fields exist by now. The handlers touch all of them, so connecting earlier could
  // reach a null pointer.
  for (QScrollBar* s : {GaugeBar1, GaugeBar2, GaugeBar3})
    connect(s, &QScrollBar::valueChanged, this, [this] { GaugeBar1Change(); });
  for (QScrollBar* s : {GaugeBar5, GaugeBar6, GaugeBar7})
    connect(s, &QScrollBar::valueChanged, this, [this] { GaugeBar5Change(); });
  connect(GaugeBar4, &QScrollBar::valueChanged, this, [this] { GaugeBar4Change(); });
  for (int ch = 0; ch < 3; ++ch) {
    connect(EditOf(ch), &QLineEdit::textChanged, this, [this, ch] { RgbEditChange(ch); });
    connect((ch == 0   ? Edit1
             : ch == 1 ? Edit2
                       : Edit3),
            &QLineEdit::textChanged, this, [this, ch] { RgbEditChange(ch); });
  }

  Label9 = new QLabel(this);
  Label9->setObjectName("Label9");
  Label9->setGeometry(180, 284, 165, 16);

  auto side = [this, sides](const char* name, const char* caption, int x) {
    auto* b = new QToolButton(this);
    sides->addButton(b);
    b->setObjectName(name);
    b->setText(caption);
    b->setCheckable(true);
    b->setGeometry(x, 318, 52, 26);
    return b;
  };
  SpeedButton1 = side("SpeedButton1", "Left", 16);
  SpeedButton2 = side("SpeedButton2", "Right", 174);
  SpeedButton1->setChecked(true);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });

  auto* swatch = Box(this, "PaintBox2", 74, 318, 95, 26);
  swatch->OnPaint = [this](QPainter& p) {
    TColor c = CurrentColor;
    // In grid mode the swatch follows the cell under the cursor, so it may differ from
    // CurrentColor until the mouse is released.
    if (!AllColors()) c = FromColor32(AppPalette() ? AppPalette()->Color32(CellIndex) : 0);
    p.fillRect(QRect(0, 0, PaintBox2->width(), PaintBox2->height()), Q(c));
  };
  PaintBox2 = swatch;

  SpeedButton8 = new QToolButton(this);
  SpeedButton8->setObjectName("SpeedButton8");
  SpeedButton8->setToolTip("Change Image Palette");
  SpeedButton8->setGeometry(144, 318, 26, 26);
  SpeedButton8->hide();
  // Closes with its own result, 5, so that the caller can tell this button from the mrOk of the
  // close button and the double click.
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { SetModalResult(5); });

  Label17 = new QLabel("Intensity:", this);
  Label17->setObjectName("Label17");
  Label17->setGeometry(122, 322, 46, 16);
  Label17->hide();
  trackbar5 = new QScrollBar(Qt::Horizontal, this);
  trackbar5->setObjectName("trackbar5");
  trackbar5->setRange(2, 255);
  trackbar5->setValue(255);
  trackbar5->setGeometry(168, 322, 80, 16);
  trackbar5->hide();
  connect(trackbar5, &QScrollBar::sliderPressed, this, [this] { Tracking = true; });
  connect(trackbar5, &QScrollBar::sliderReleased, this, [this] { Tracking = false; });

  spSkinSpeedButton1 = new QToolButton(this);
  spSkinSpeedButton1->setObjectName("spSkinSpeedButton1");
  spSkinSpeedButton1->setText("X");
  spSkinSpeedButton1->setToolTip("Close");
  spSkinSpeedButton1->setGeometry(312, 316, 26, 26);
  connect(spSkinSpeedButton1, &QToolButton::clicked, this, [this] { SetModalResult(mrOk); });

  NeoBtn1 = new TMFButton(this);
  NeoBtn1->setObjectName("NeoBtn1");
  NeoBtn1->setGeometry(192, 276, 20, 20);
  NeoBtn1->hide();
  // The bars start at 0 and emit nothing when set to 0 again, so for a black start that is left
  // unchanged this is the colour PickColor returns.
  NeoBtn1->SetColor(clBlack);
  NeoBtn1->SetColor2(clWhite);
  PaintBox->setFocus();
}

TColorPalette::~TColorPalette() {
  // The presets changed the palette of the whole program only while the drop-down was open.
  if (AppPalette()) {
    *AppPalette() = SavedPalette;
    RealizeAppPalette();
  }
  // Clears the pointer only if it is still this object's, so that a drop-down created later stays
  // registered.
  if (OpenPalette() == this) OpenPalette() = nullptr;
}

// A depth of 4 bits gives 16 and 8 bits give 256; a deeper or unknown (0) depth counts as
// 16777216.
int TColorPalette::DisplayColors() const {
  const int bits = DisplayBitsPerPixel();
  return bits > 0 && bits <= 8 ? 1 << bits : 16777216;
}

bool TColorPalette::AllColors() const { return SpeedButton5->isChecked(); }

// Cells run down the columns: column 2, row 5 of a 16 by 16 grid is entry 37. The mask keeps the
// index within 256 entries, and without a palette each cell is opaque black.
TColor32 TColorPalette::GridCellColor(int column, int row) const {
  const int index = (column * GridColumns + row) & 255;
  return AppPalette() ? AppPalette()->Color32(index) : 0xFF000000u;
}

QLineEdit* TColorPalette::EditOf(int channel) const {
  return channel == 0 ? RedEdit : channel == 1 ? GreenEdit : BlueEdit;
}

QScrollBar* TColorPalette::BarOf(int channel) const {
  return channel == 0 ? GaugeBar1 : channel == 1 ? GaugeBar2 : GaugeBar3;
}

void TColorPalette::LayoutGrid() {
  // The extra pixel holds the right and bottom line of the cursor frame. Both layouts come to 161:
  // 16 * 10 + 1 and 4 * 40 + 1.
  const int side = GridColumns * CellSize + 1;
  PaintBox->resize(side, side);
  PaintBox->update();
}

// The picture and the grid occupy the same place, so exactly one of them is switched on.
void TColorPalette::ShowPicture(bool show) {
  NeoImage1->setVisible(show);
  PaintBox->setVisible(!show);
}

void TColorPalette::SetColorCount(int count) {
  // The wheel is built at the first call only, since its ring does not depend on the colour; later
  // changes repaint just the square.
  if (!wheelBuilt_) {
    BuildColorWheel();
    wheelBuilt_ = true;
  }
  // The display limits the count. A count of 257 stays 257 on a 24-bit display and selects the
  // picture, but becomes 256 on an 8-bit one and selects the grid layout without changing which
  // box is visible.
  const int n = std::min(DisplayColors(), count);
  if (n == 16) {
    CellSize = 40;
    GridColumns = 4;
  } else if (n == 256) {
    CellSize = 10;
    GridColumns = 16;
  } else if (n != 2) {
    ShowPicture(true);
    CellSize = 10;
    GridColumns = 16;
  }
  LayoutGrid();
  ColorPaletteLink& link = PaletteLink();
  if (link.HasDocument()) {
    // Overwrites CurrentColor with the document's left colour, so a caller with its own start
    // colour must set it after this call.
    RightColor = link.RightColor();
    LeftColor = link.LeftColor();
    CurrentColor = LeftColor;
    const LogPalette pal = AppPalette() ? *AppPalette() : LogPalette{};
    auto cell = [&](TColor c) {
      const int i = pal.NearestIndex(WinColorToColor32(c));
      // The reverse of GridCellColor: entry 37 with 16 columns is column 2, row 5.
      return QPoint(i / GridColumns, i % GridColumns);
    };
    RightCell = cell(RightColor);
    LeftCell = cell(LeftColor);
    // The nearest entry can lie beyond a 4 by 4 grid: entry 200 gives column 50, which the
    // remainder folds to 2.
    CursorColumn = LeftCell.x() % GridColumns;
    CursorRow = LeftCell.y() % GridColumns;
    dograd();
  }
}

void TColorPalette::FormShow() {
  SetBarsFrom(CurrentColor);
  if (!ApplyToDocument) {
    SpeedButton1->hide();
    SpeedButton2->hide();
  }
  // isHidden() reads the button's own flag. isVisible() would be false here in any case, because
  // the drop-down itself is not on screen yet.
  if (!SpeedButton8->isHidden()) PaintBox2->resize(72, PaintBox2->height());
  Label8->setText(QString::fromStdString(ColorText(CurrentColor, PaletteLink().HexIsRGB())));
}

int TColorPalette::Popup(int x, int y) {
  // The controls must be filled before the base class shows the form, since FormShow also hides
  // buttons and resizes the swatch.
  FormShow();
  return TPopupForm::Popup(x, y);
}

// The colour must come by value. Each bar that moves starts handlers that overwrite CurrentColor,
// which callers pass in: going from black to 0x00102030, it is RGB(48, 0, 0) after the first bar.
void TColorPalette::SetBarsFrom(TColor c) {
  GaugeBar1->setValue(int(c & 0xFF));
  GaugeBar2->setValue(int((c >> 8) & 0xFF));
  GaugeBar3->setValue(int((c >> 16) & 0xFF));
  for (int ch = 0; ch < 3; ++ch) SetText(EditOf(ch), QString::number(BarOf(ch)->value()));
}

void TColorPalette::SetSwatch(TColor c) {
  CurrentColor = c;
  PaintBox2->update();
  Label8->setText(QString::fromStdString(ColorText(c, PaletteLink().HexIsRGB())));
}

// Stores the colour for one side and hands it on only when ApplyToDocument is set and a document
// is open; otherwise just the member changes.
void TColorPalette::Live(bool right, TColor c) {
  (right ? RightColor : LeftColor) = c;
  ColorPaletteLink& link = PaletteLink();
  if (!ApplyToDocument || !link.HasDocument()) return;
  if (right)
    link.SetRightColor(c);
  else
    link.SetLeftColor(c);
  // Both colours are read back from the link, so the patterns are built from what the document now
  // holds, not from the members here.
  link.SetPatterns(link.LeftColor(), link.RightColor());
}

void TColorPalette::PaintBoxMouseDown(Qt::MouseButton button, int x, int y) {
  // In an exclusive group the checked button cannot be unchecked directly; checking the other one
  // does it. Setting both therefore works for either button, and a middle press counts as left.
  SpeedButton2->setChecked(button == Qt::RightButton);
  SpeedButton1->setChecked(button != Qt::RightButton);
  gridDrag_ = true;
  PaintBoxMouseMove(x, y);
}

void TColorPalette::PaintBoxMouseMove(int x, int y) {
  if (!gridDrag_) return;
  // During a drag the pointer may leave the box, hence the clamp. With cells of 10 pixels, x 37
  // and y 52 give column 3, row 5 and entry 53; x 160 stays in column 15.
  CursorColumn = std::clamp(x / CellSize, 0, GridColumns - 1);
  CursorRow = std::clamp(y / CellSize, 0, GridColumns - 1);
  CellIndex = CursorColumn * GridColumns + CursorRow;
  PaintBox->update();
}

void TColorPalette::PaintBoxDblClick() { SetModalResult(mrOk); }

void TColorPalette::PictureMouseUp(Qt::MouseButton, int x, int y) { PaintBoxMouseUp(x, y); }

// Takes the colour for the side chosen at the press, from the picture or the grid. The pixel is
// read before dograd() draws into the same picture, and clamped because a release can land outside
// it.
void TColorPalette::PaintBoxMouseUp(int x, int y) {
  RealizeAppPalette();
  const bool right = SpeedButton2->isChecked();
  if (AllColors())
    CurrentColor = FromColor32(picture_.PixelS(std::clamp(x, 0, 159), std::clamp(y, 0, 159)));
  else
    CurrentColor = FromColor32(AppPalette() ? AppPalette()->Color32(CellIndex) : 0);
  gridDrag_ = false;
  const bool document = PaletteLink().HasDocument();
  if (AllColors()) {
    if (right)
      NeoBtn1->SetColor2(CurrentColor);
    else
      NeoBtn1->SetColor(CurrentColor);
    SetSwatch(CurrentColor);
    if (document) {
      Live(right, CurrentColor);
      if (y < kStripTop) dograd();
    }
  } else if (document) {
    (right ? RightCell : LeftCell) = QPoint(CursorColumn, CursorRow);
    Live(right, CurrentColor);
    if (y < kStripTop) dograd();
    PaintBox->update();
  }
  // Comes after the side and NeoBtn1 have the new colour, because the handlers started by the bars
  // build on those.
  SetBarsFrom(CurrentColor);
  CountUses();
}

// Reads every pixel of the current image, so it runs at the release and not while dragging.
// Without a document or an image the count is 0.
void TColorPalette::CountUses() {
  int count = 0;
  if (PaletteLink().HasDocument())
    if (const TBitmap32* image = PaletteLink().CurrentImage())
      for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x)
          if (Color32ToWinColor(image->Pixel(x, y)) == CurrentColor) ++count;
  Label9->setText(QString("This color used %1 times").arg(count));
}

// The keys move the cursor and CellIndex and stop at the edges; CurrentColor and both side colours
// stay as they are.
void TColorPalette::FormKeyDown(int key) {
  if (key == Qt::Key_Left) CursorColumn = std::max(0, CursorColumn - 1);
  if (key == Qt::Key_Right) CursorColumn = std::min(GridColumns - 1, CursorColumn + 1);
  if (key == Qt::Key_Up) CursorRow = std::max(0, CursorRow - 1);
  if (key == Qt::Key_Down) CursorRow = std::min(GridColumns - 1, CursorRow + 1);
  CellIndex = CursorColumn * GridColumns + CursorRow;
  PaintBox->update();
}

// By the time clicked arrives the button is already checked, so handlers that ask for the side see
// the new one.
void TColorPalette::SpeedButton1Click() {
  RealizeAppPalette();
  CurrentColor = LeftColor;
  gridDrag_ = false;
  NeoBtn1->SetColor(CurrentColor);
  SetSwatch(CurrentColor);
  dograd();
  SetBarsFrom(CurrentColor);
  if (!AllColors()) {
    CursorColumn = LeftCell.x();
    CursorRow = LeftCell.y();
    PaintBox->update();
  }
}

void TColorPalette::SpeedButton2Click() {
  RealizeAppPalette();
  CurrentColor = RightColor;
  gridDrag_ = false;
  // Must precede SetBarsFrom: RgbEditChange replaces one channel of Color2(), and a bar that
  // already has its value starts no handler, so its channel would keep the old colour's value.
  NeoBtn1->SetColor2(CurrentColor);
  SetSwatch(CurrentColor);
  SetBarsFrom(CurrentColor);
  if (!AllColors()) {
    CursorColumn = RightCell.x();
    CursorRow = RightCell.y();
    PaintBox->update();
  }
}

void TColorPalette::GaugeBar1Change() {
  // GaugeBar5Change is writing the RGB bars one by one. Converting back from half-written or
  // rounded values would move the HSV bar the user is dragging.
  if (inHsv_) return;
  const int r = GaugeBar1->value(), g = GaugeBar2->value(), b = GaugeBar3->value();
  NeoBtn1->SetColor(RGB(uint8_t(r), uint8_t(g), uint8_t(b)));
  const HsvBars hsv = RgbToHsvBars(r, g, b);
  inRgb_ = true;
  GaugeBar5->setValue(hsv.H);
  GaugeBar6->setValue(hsv.S);
  GaugeBar7->setValue(hsv.V);
  inRgb_ = false;
  // While the wheel is the source its hue must not be recomputed from RGB: a grey has no hue, so
  // the ring marker would jump.
  if (!wheelDriving_) {
    WheelFromColor(RGB(uint8_t(r), uint8_t(g), uint8_t(b)));
    PaintWheelSquare();
  }
  for (int ch = 0; ch < 3; ++ch) SetText(EditOf(ch), QString::number(BarOf(ch)->value()));
  SetText(Edit1, QString::number(GaugeBar5->value()));
  SetText(Edit2, QString::number(GaugeBar6->value()));
  SetText(Edit3, QString::number(GaugeBar7->value()));
}

void TColorPalette::GaugeBar5Change() {
  if (inRgb_) return;

  // The three values are read before any RGB bar changes; inHsv_ then lets all three be written
  // without GaugeBar1Change answering.
  const TColor c = HsvBarsToColor(GaugeBar5->value(), GaugeBar6->value(), GaugeBar7->value());
  NeoBtn1->SetColor(c);
  inHsv_ = true;
  GaugeBar1->setValue(int(c & 0xFF));
  GaugeBar2->setValue(int((c >> 8) & 0xFF));
  GaugeBar3->setValue(int((c >> 16) & 0xFF));
  inHsv_ = false;
  if (!wheelDriving_) {
    WheelFromColor(c);
    PaintWheelSquare();
  }
  for (int ch = 0; ch < 3; ++ch) SetText(EditOf(ch), QString::number(BarOf(ch)->value()));
  SetText(Edit1, QString::number(GaugeBar5->value()));
  SetText(Edit2, QString::number(GaugeBar6->value()));
  SetText(Edit3, QString::number(GaugeBar7->value()));
}

void TColorPalette::GaugeBar4Change() {
  // The field still shows the previous brightness, so the difference is the step. Going from 40 to
  // 50 adds 10 to each bar, and a red of 250 stops at 255.
  const int delta = GaugeBar4->value() - BrightEdit->text().toInt();
  for (QScrollBar* s : {GaugeBar1, GaugeBar2, GaugeBar3}) s->setValue(std::clamp(s->value() + delta, 0, 255));
  // Written last, because the next step is measured from this text.
  BrightEdit->setText(QString::number(GaugeBar4->value()));
}

// Takes a typed or programmatically set channel value and carries it to the bar, NeoBtn1, the
// swatch, the side and the gradient.
void TColorPalette::RgbEditChange(int channel) {
  QLineEdit* edit = EditOf(channel);

  bool ok = false;
  const int value = edit->text().toInt(&ok);
  // A corrected text runs this handler again with the value it shows.
  if (!ok) {
    // An empty or non-numeric text becomes 0. The return matters because setText() has already run
    // the whole handler for the corrected value.
    edit->setText("0");
    return;
  }
  if (value >= 256) {
    edit->setText("255");
    return;
  }
  QScrollBar* bar = BarOf(channel);
  // The bar limits the value to its range, so -5 becomes 0. The lines below use bar->value(), and
  // the last SetText shows the limited number.
  bar->setValue(value);
  const bool right = SpeedButton2->isChecked();
  TColor c = right ? NeoBtn1->Color2() : NeoBtn1->Color();
  const int shift = 8 * channel;
  // Replaces only this channel's byte: green 0x80 in 0x00102030 gives 0x00108030.
  c = (c & ~(TColor{0xFF} << shift)) | (TColor(bar->value()) << shift);
  if (right)
    NeoBtn1->SetColor2(c);
  else
    NeoBtn1->SetColor(c);
  SetSwatch(c);
  SetText(edit, QString::number(bar->value()));
  Live(right, c);
  dograd();
}

void TColorPalette::WheelFromColor(TColor c) { RGBtoHSL(WinColorToColor32(c), WheelHue, WheelSat, WheelLight); }

void TColorPalette::BuildColorWheel() {
  wheel_.SetSize(ImageHS->width(), ImageHS->height());
  WheelFromColor(NeoBtn1->Color());
  wheel_.Clear(WinColorToColor32(clBtnFace));
  const std::array<TColor32, 360>& table = HueRingTable();
  const double cx = margin_ + 79.5, cy = 79.5;
  for (int y = 0; y < wheel_.Height(); ++y)
    for (int x = 0; x < wheel_.Width(); ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double d2 = dx * dx + dy * dy;
      // Keeps pixels whose centre lies between radius 59.5 and 79.5; comparing squares saves a
      // root per pixel.
      if (d2 > 79.5 * 79.5 || d2 < 59.5 * 59.5) continue;
      int a = int(std::nearbyint(RingAngle(x, y, margin_ + 78, 78)));
      // Rounding can give 360, which would make the index -1. After the wrap it stays within 0 to
      // 359: angle 0 takes entry 359, angle 90 entry 269.
      if (a == 360) a = 0;
      wheel_.SetPixel(x, y, table[size_t(359 - a)]);
    }
  PaintWheelSquare();
}

void TColorPalette::PaintWheelSquare() {
  // Columns carry saturation and rows lightness, each 0 at 38 and 1 at 118, for the current
  // WheelHue. The height test ends the loop early when wheel_ has fewer than 119 rows.
  for (int y = 38; y <= 118 && y < wheel_.Height(); ++y)
    for (int x = 38; x <= 118; ++x)
      wheel_.SetPixelS(margin_ + x, y, HSLtoRGB(WheelHue, float(x - 38) / 80.0f, float(y - 38) / 80.0f));
  ImageHS->update();
}

void TColorPalette::DrawWheelMarkers() { ImageHS->update(); }

void TColorPalette::ImageHSMouseDown(Qt::MouseButton button, int x, int y) {
  const int m = margin_;
  const bool square = x >= m + 38 && x <= m + 118 && y >= 38 && y <= 118;
  const double ox = (x - (m + 79.5)) / 79.5, oy = (y - 79.5) / 79.5;
  const double ix = (x - (m + 79.0)) / 59.0, iy = (y - 79.0) / 59.0;
  const bool ring = ox * ox + oy * oy <= 1 && ix * ix + iy * iy > 1;
  // The part hit at the press decides the whole drag: 2 for the square, 1 for the ring, 0 for
  // neither. At margin_ 0, point (78, 78) gives 2 and (78, 10) gives 1.
  WheelDrag = square ? 2 : ring ? 1 : 0;
  if (button != Qt::LeftButton) return;
  ImageHSMouseMove(x, y);
}

void TColorPalette::ImageHSMouseMove(int x, int y) {
  if (WheelDrag == 1) {
    int a = int(std::nearbyint(RingAngle(x, y, margin_ + 78, 78)));
    if (a == 360) a = 0;
    // Hue moves in 255 steps. Angle 90 gives 269 / 359 * 255, rounded to 191, and the next line
    // skips the redraw while the pointer stays within the same step.
    const int hue = int(std::nearbyint((359 - a) / 359.0 * 255));
    if (hue == int(std::nearbyint(WheelHue * 255))) return;
    WheelHue = hue / 255.0f;
    WheelToControls();
    // The square shows the shades of the current hue, so it is redrawn here; the bar handlers skip
    // that while wheelDriving_ is set.
    PaintWheelSquare();
  } else if (WheelDrag == 2) {
    // A drag that leaves the square sticks to its edge, which keeps both values within 0 to 1. At
    // margin_ 0, x 78 gives 127.5, rounded to 128, a saturation of about 0.502.
    x = std::clamp(x, margin_ + 38, margin_ + 118);
    y = std::clamp(y, 38, 118);
    WheelSat = int(std::nearbyint((x - margin_ - 38) / 80.0 * 255)) / 255.0f;
    WheelLight = int(std::nearbyint((y - 38) / 80.0 * 255)) / 255.0f;
    WheelToControls();
    // Only the marker moves; the square's pixels depend on the hue alone.
    ImageHS->update();
  }
}

void TColorPalette::ImageHSMouseUp() { WheelDrag = 0; }

void TColorPalette::WheelToControls() {
  // Covers all three setValue() calls, each of which may run GaugeBar1Change with a mix of old and
  // new channels.
  wheelDriving_ = true;
  const TColor32 c32 = HSLtoRGB(WheelHue, WheelSat, WheelLight);
  GaugeBar1->setValue(RedOf(c32));
  GaugeBar2->setValue(GreenOf(c32));
  GaugeBar3->setValue(BlueOf(c32));
  CurrentColor = Color32ToWinColor(c32);
  if (SpeedButton2->isChecked())
    NeoBtn1->SetColor2(CurrentColor);
  else
    NeoBtn1->SetColor(CurrentColor);
  wheelDriving_ = false;
}

void TColorPalette::dograd() {
  // The palette is passed to the gradient only on displays of at most 256 colours; otherwise it is
  // drawn without one.
  const bool palettized = DisplayColors() <= 256 && AppPalette();
  DrawGradientStrip(picture_, LeftColor, RightColor, palettized ? AppPalette().get() : nullptr);
  NeoImage1->update();
}

void TColorPalette::PresetClick(int set) {
  if (set == 0) {
    ShowPicture(true);
    PaintBox->update();
    return;
  }
  static const char* const files[] = {"", "brown.pal", "flesh.pal", "blue.pal", "gray.pal"};
  // The set number indexes the list directly: 2 is flesh.pal. Set 0 has already returned.
  const std::string file = JoinFsPath(PresetPaletteFolder(), files[set]);
  struct stat st {};
  // A missing file ends the click before the view or the palette changes.
  if (::stat(file.c_str(), &st) != 0) return;
  // Needed before SetColorCount, which for 256 sets the cell size but does not bring the grid to
  // the front.
  ShowPicture(false);
  SetColorCount(256);
  const std::string damage = LoadPaletteFile(file);
  RealizeAppPalette();
  PaintBox->update();
  PaintBox2->update();
  // The returned text is empty when there is nothing to report; otherwise it is shown after the
  // new palette has been realized.
  if (!damage.empty()) AlertMessage("Error", damage);
}

void TColorPalette::SpeedButton7Click() {
  ShowPicture(false);
  // May turn the picture back on: a count such as 257 on a deep display matches no grid layout.
  SetColorCount(ImageColorCount);
  if (AppPalette()) *AppPalette() = SavedPalette;
  RealizeAppPalette();
  PaintBox->update();
}

// Opens the picker without touching the document's colours and returns the first colour of
// NeoBtn1. The result of Popup is not looked at, so a colour comes back however the drop-down
// closes.
TColor PickColor(QWidget* owner, QPoint at, TColor start) {
  TColorPalette palette(owner);
  palette.ApplyToDocument = false;
  palette.SetColorCount(257);
  palette.CurrentColor = start;
  palette.Popup(at.x(), at.y());
  return palette.NeoBtn1->Color();
}

TColor PickColorCurrent(QWidget* owner, QPoint at, TColor start) {
  TColorPalette palette(owner);
  palette.ApplyToDocument = false;
  palette.SetColorCount(257);
  // Set after SetColorCount, which may replace it with the document's left colour, and before
  // Popup, which fills the bars from it.
  palette.CurrentColor = start;
  palette.Popup(at.x(), at.y());
  // Unlike PickColor, this returns CurrentColor, which follows whichever side was edited last.
  return palette.CurrentColor;
}

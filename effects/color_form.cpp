/*
 * A palette editor that works directly on the application's live palette. Entries() gives access
 * to it, and SavedPalette keeps the state from the opening for Cancel and the resets. Most
 * commands change entries, then call RealizeAppPalette and Refresh, which reloads the bars from
 * the entry at CurrentIndex and repaints the grid. Moving a bar changes only the display; the
 * entry is written when the slider is released. EditDefaultPalette reuses the window by lending it
 * the live palette and putting the old one back afterwards.
 */
#include "effects/color_form.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <filesystem>

#include "common/error_report.h"
#include "common/message_boxes.h"
#include "common/mf_shape.h"
#include "common/palette_files.h"
#include "effects/grad_form.h"
#include "effects/palette_colors.h"
#include "platform/messages.h"

namespace {

// A bare widget that leaves painting and mouse releases to callbacks, so the grid and the swatch
// need no classes of their own. Either callback may stay empty.
class GridBox : public QWidget {
 public:
  explicit GridBox(QWidget* parent) : QWidget(parent) {}
  std::function<void(QPainter&)> OnPaint;
  std::function<void(int, int)> OnRelease;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (OnPaint) OnPaint(p);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (OnRelease) OnRelease(e->position().toPoint().x(), e->position().toPoint().y());
  }
};

// TColor keeps red in its lowest byte: 0x00FF0000 becomes an entry with blue 255.
PaletteEntry EntryOf(TColor c) { return PaletteEntry{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0}; }

// Creates the palette when there is none and sets its count to 256 on each call. The result is a
// reference, so an assignment to it changes the live palette at once.
PaletteEntries& Entries() {
  if (!AppPalette()) StartAppPalette();
  AppPalette()->count = 256;
  return AppPalette()->entries;
}

}  // namespace

// Paints a column-major palette grid with its cursor frame.
void PaintPaletteGrid(QPainter& p, int cellSize, int columns, int cursorColumn, int cursorRow) {
  // Entries run down the columns: with 16 columns, column 2 and row 3 show entry 35.
  // PaintBox1MouseUp uses the same formula and must change with it. The mask keeps the index
  // within the 256 entries.
  const PaletteEntries& e = Entries();
  p.setPen(Qt::NoPen);
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < columns; ++r) {
      const PaletteEntry& x = e[size_t((c * columns + r) & 255)];
      p.setBrush(QColor(x.red, x.green, x.blue));
      p.drawRect(c * cellSize + 1, r * cellSize + 1, cellSize, cellSize);
    }
  p.setBrush(Qt::NoBrush);
  p.setPen(QColor(255, 255, 255));
  // The cursor comes last, or the neighbouring cells would paint over parts of its frame.
  p.drawRect(cursorColumn * cellSize, cursorRow * cellSize, cellSize, cellSize);
}

TColorForm::TColorForm(int colors, int currentIndex, QWidget* parent) : QDialog(parent) {
  setObjectName("ColorForm");
  setWindowTitle("Set Palette");
  resize(610, 282);
  // Copied before any control can change an entry; Cancel and Reset Color depend on this state.
  SavedPalette = AppPalette() ? *AppPalette() : LogPalette{};
  SavedPalette.count = 256;
  CurrentIndex = std::clamp(currentIndex, 0, 255);
  CursorColumn = currentIndex / 16;
  CursorRow = currentIndex % 16;

  auto* grid = new GridBox(this);
  grid->setObjectName("PaintBox1");
  grid->move(20, 16);
  grid->OnPaint = [this](QPainter& p) { PaintPaletteGrid(p, CellSize, GridColumns, CursorColumn, CursorRow); };
  grid->OnRelease = [this](int x, int y) { PaintBox1MouseUp(x, y); };
  PaintBox1 = grid;

  selectedcolor = new TMFShape(this);
  selectedcolor->setObjectName("selectedcolor");
  selectedcolor->setGeometry(424, 30, 61, 145);
  selectedcolor->SetColor(clTeal);
  // The swatch has the same place as selectedcolor and, being created later, lies on top of it.
  auto* swatch = new GridBox(this);
  swatch->setObjectName("PaintBox2");
  swatch->setGeometry(424, 30, 61, 145);
  // It paints from the bars, not from the palette, so it follows a drag before the entry is
  // written. The bars do not exist yet at this point, but the callback runs only once painting
  // starts.
  swatch->OnPaint = [this](QPainter& p) {
    p.fillRect(QRect(0, 0, PaintBox2->width(), PaintBox2->height()),
               QColor(RedBar->value(), GreenBar->value(), BlueBar->value()));
  };
  PaintBox2 = swatch;

  auto bar = [this](const char* name, const char* caption, int y) {
    auto* l = new QLabel(caption, this);
    l->setGeometry(196, y - 18, 80, 16);
    auto* s = new QScrollBar(Qt::Horizontal, this);
    s->setObjectName(name);
    s->setRange(0, 255);
    s->setFocusPolicy(Qt::NoFocus);
    s->setGeometry(196, y, 170, 16);
    // The caption's accelerator belongs to its bar: shown underlined, never as "&".
    l->setBuddy(s);
    // Connected for the brightness bar too, so releasing it stores the red, green and blue values
    // it has shifted.
    connect(s, &QScrollBar::sliderReleased, this, [this] { BarRelease(); });
    return s;
  };
  auto edit = [this](const char* name, int y) {
    auto* e = new QLineEdit("0", this);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setGeometry(378, y, 36, 20);
    return e;
  };
  RedBar = bar("RedBar", "&Red:", 34);
  GreenBar = bar("GreenBar", "&Green:", 74);
  BlueBar = bar("BlueBar", "&Blue:", 114);
  BrightBar = bar("BrightBar", "Bright&ness:", 154);
  RedEdit = edit("RedEdit", 30);
  GreenEdit = edit("GreenEdit", 70);
  BlueEdit = edit("BlueEdit", 110);
  BrightEdit = edit("BrightEdit", 150);
  for (QScrollBar* s : {RedBar, GreenBar, BlueBar})
    connect(s, &QScrollBar::valueChanged, this, [this] { BarChange(); });
  connect(BrightBar, &QScrollBar::valueChanged, this, [this] { BrightBarChange(); });

  CheckBox1 = new QCheckBox("Use Windows default 16 colors", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(20, 192, 230, 20);
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  auto button = [this](const char* name, const char* caption, int x, int y, int w, std::function<void()> click) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 26);
    connect(b, &QPushButton::clicked, this, click);
    return b;
  };
  BitBtn2 = button("BitBtn2", "Make All Gray", 254, 188, 110, [this] { BitBtn2Click(); });
  BitBtn1 = button("BitBtn1", "Shift Palette ", 370, 188, 110, [this] { BitBtn1Click(); });
  BitBtn3 = button("BitBtn3", "Gradient", 424, 150, 61, [this] { BitBtn3Click(); });
  BitBtn3->setToolTip("Create palette gradient");
  BitBtn3->hide();
  ResetPal = button("ResetPal", "Reset &Palette", 20, 232, 100, [this] { ResetPalClick(); });
  ResetColor = button("ResetColor", "Re&set Color", 126, 232, 100, [this] { ResetColorClick(); });
  LoadPal = button("LoadPal", "&Load Palette", 232, 232, 100, [this] { LoadPalClick(); });
  SavePal = button("SavePal", "&Save Palette", 338, 232, 100, [this] { SavePalClick(); });
  OkBtn = button("OkBtn", "OK", 510, 20, 80, [this] { OkBtnClick(); });
  CancelBtn = button("CancelBtn", "Cancel", 510, 54, 80, [this] { CancelBtnClick(); });
  HelpButton = button("HelpButton", "&Help", 510, 88, 80, [] {});
  OkBtn->setDefault(true);

  // The dialogs sit behind function members that the handlers test before calling. An empty
  // optional means that the user cancelled.
  ChooseFile = [this](bool save) -> std::optional<std::string> {
    const QString name =
        // The window asks before it replaces a file (once): the file dialog does not ask too.
        save ? QFileDialog::getSaveFileName(this, "Save Palette", "Untitled.PAL",
                                            "Palette File (PAL) (*.PAL *.pal);;All files (*.*) (*)", nullptr,
                                            QFileDialog::DontConfirmOverwrite)
             : QFileDialog::getOpenFileName(this, "Select a Palette File", {},
                                            "Palette Files (*.PAL *.LUT *.ACT *.pal *.lut *.act);;Image files "
                                            "(*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF *.bmp *.pcx "
                                            "*.jpg *.png *.ico *.cur *.tif *.tga *.gif);;All files (*.*) (*)");
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
  };
  AskYesNoCancel = [](const std::string& caption, const std::string& text) { return ::AskYesNoCancel(caption, text); };
  // The four values are written only when the dialog is accepted; on false the caller's own stay
  // as they were.
  RunGradient = [this](int& from, int& to, TColor& fromColor, TColor& toColor) {
    TGradForm form(this);
    if (form.exec() != QDialog::Accepted) return false;
    from = form.FromIndex;
    to = form.ToIndex;
    fromColor = form.MFShape1->Color();
    toColor = form.MFShape2->Color();
    return true;
  };

  // 16-colour documents get the 4 x 4 layout; everything else, including no document at all,
  // the 256-colour one (a grid without cells helps nobody).
  if (colors == 16) {
    // 4 cells of 40 make 160 pixels, as do 16 cells of 10; the extra pixel in 161 holds the
    // cursor's far edge.
    CellSize = 40;
    GridColumns = 4;
    PaintBox1->resize(161, 161);
  } else {
    Layout256();
  }
  DisplayColor();
}

TColorForm::~TColorForm() = default;

// Shortens the swatch from 145 to 115, so that it ends at y = 145 and leaves room for the Gradient
// button at 150, which only this layout shows.
void TColorForm::Layout256() {
  selectedcolor->resize(61, 115);
  PaintBox2->resize(61, 115);
  BitBtn3->show();
  CellSize = 10;
  GridColumns = 16;
  PaintBox1->resize(161, 161);
}

void TColorForm::SetColorCount(int count) {
  // Any other count is ignored. For 256 the first 16 entries stay as they are and the rest are
  // refilled from the default palette.
  if (count != 256) return;
  Layout256();
  PaletteEntries& e = Entries();
  for (int i = 16; i < 256; ++i) e[size_t(i)] = Default256Palette()[size_t(i - 16)];
  RealizeAppPalette();
  Refresh();
}

// Loads the bars from the current entry without changing it. Brightness is shown as the largest of
// the three channels: 40, 200, 90 gives 200.
void TColorForm::DisplayColor() {
  const PaletteEntry& e = Entries()[size_t(CurrentIndex)];
  // Without this flag, setting the brightness bar would run BrightBarChange, which would shift the
  // other bars by the difference.
  inDisplay_ = true;
  BrightBar->setValue(std::max({e.red, e.green, e.blue}));
  BrightEdit->setText(QString::number(BrightBar->value()));
  RedBar->setValue(e.red);
  GreenBar->setValue(e.green);
  BlueBar->setValue(e.blue);
  inDisplay_ = false;
  // Called directly because a bar whose value does not change sends no signal, which would leave
  // the edits and the swatch out of date.
  BarChange();
}

void TColorForm::Refresh() {
  DisplayColor();
  PaintBox1->update();
}

void TColorForm::BarChange() {
  RedEdit->setText(QString::number(RedBar->value()));
  GreenEdit->setText(QString::number(GreenBar->value()));
  BlueEdit->setText(QString::number(BlueBar->value()));
  PaintBox2->update();
  RealizeAppPalette();
}

void TColorForm::BarRelease() {
  // The one place where the bars' values reach the palette. Until then Refresh would put back the
  // old colour.
  Entries()[size_t(CurrentIndex)] =
      PaletteEntry{uint8_t(RedBar->value()), uint8_t(GreenBar->value()), uint8_t(BlueBar->value()), 0};
  PaintBox1->update();
}

void TColorForm::BrightBarChange() {
  if (inDisplay_) return;
  // The edit still holds the previous brightness, which makes it the memory for the difference. It
  // is therefore updated last.
  const int delta = BrightBar->value() - BrightEdit->text().toInt();
  // From 100 to 120 each bar gains 20: 90 becomes 110, but 250 stops at 255. Going back to 100
  // then gives 235, so clamping at an end loses the original mix.
  for (QScrollBar* s : {RedBar, GreenBar, BlueBar}) s->setValue(std::clamp(s->value() + delta, 0, 255));
  BrightEdit->setText(QString::number(BrightBar->value()));
}

void TColorForm::PaintBox1MouseUp(int x, int y) {
  // Qt keeps sending the mouse to the pressed widget, so a release can lie outside the grid;
  // clamping picks the nearest cell. With cells of 10, the point (35, 20) is column 3, row 2 and
  // entry 50.
  CursorColumn = std::clamp(x / CellSize, 0, GridColumns - 1);
  CursorRow = std::clamp(y / CellSize, 0, GridColumns - 1);
  CurrentIndex = CursorColumn * GridColumns + CursorRow;
  Refresh();
}

void TColorForm::ResetPalClick() {
  if (FactoryReset) {
    // When the default palette itself is being edited, the reset goes back to the built-in colours
    // and changes the default held in memory as well. Otherwise it goes back to the palette from
    // the opening of the window.
    Entries() = BuiltInDefault256Palette();
    Default256Palette() = Entries();
  } else {
    Entries() = SavedPalette.entries;
  }
  RealizeAppPalette();
  Refresh();
}

void TColorForm::ResetColorClick() {
  // Takes the entry from the opening state even with FactoryReset on, so this and Reset Palette
  // can give different colours there.
  Entries()[size_t(CurrentIndex)] = SavedPalette.entries[size_t(CurrentIndex)];
  RealizeAppPalette();
  Refresh();
}

void TColorForm::CheckBox1Click() {
  if (!CheckBox1->isChecked()) {
    // Unticking resets the whole palette, not just the 16 entries that ticking replaced, so other
    // edits made since are lost too.
    ResetPalClick();
    return;
  }
  for (int i = 0; i < 16; ++i) Entries()[size_t(i)] = EntryOf(Windows16Table()[size_t(i)]);
  RealizeAppPalette();
  Refresh();
}

void TColorForm::BitBtn1Click() {
  ShiftPaletteEntries(Entries(), CurrentIndex);
  RealizeAppPalette();
  Refresh();
}

void TColorForm::BitBtn2Click() {
  // The flag is true for the 4 x 4 layout as well as for a ticked box.
  MakeAllGrayEntries(Entries(), CheckBox1->isChecked() || GridColumns == 4);
  RealizeAppPalette();
  Refresh();
}

void TColorForm::BitBtn3Click() {
  // These are the starting values handed to RunGradient, which overwrites them on success.
  int from = 16, to = 100;
  TColor fromColor = 0, toColor = 0;
  if (!RunGradient || !RunGradient(from, to, fromColor, toColor)) return;
  PaletteGradientEntries(Entries(), from, to, fromColor, toColor);
  RealizeAppPalette();
  Refresh();
}

void TColorForm::LoadPalClick() {
  if (!ChooseFile) return;
  const std::optional<std::string> file = ChooseFile(false);
  if (!file) return;
  std::string damage;
  // A file that cannot be read is told and the window stays open with what it shows.
  try {
    // The loader is given the live entries, not a copy, so the grid is repainted after a failure
    // too.
    damage = LoadPaletteByExtension(*file, Entries());
  } catch (const std::exception& e) {
    PaintBox1->update();
    ShowExceptionMessage(e);
    return;
  }
  RealizeAppPalette();
  Refresh();
  // The entries read are loaded; the user is told the rest was lost.
  if (!damage.empty()) AlertMessage("Error", damage);
}

void TColorForm::SavePalClick() {
  if (!ChooseFile) return;
  const std::optional<std::string> file = ChooseFile(true);
  if (!file) return;
  struct stat st {};
  // A stat result of 0 means that the file exists. Any answer but Yes ends the save, and without a
  // question function the file is replaced unasked.
  if (::stat(file->c_str(), &st) == 0 && AskYesNoCancel &&
      AskYesNoCancel("Save Palette", *file + " already exists, Overwrite?") != mrYes)
    return;
  // A refused save (a read-only file, a full disk) is told; the window and its palette stay.
  try {
    SavePaletteFile(*file);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// The leading colons reach the free function, which this method's name would otherwise hide.
void TColorForm::SavePaletteFile(const std::string& fileName) { ::SavePaletteFile(fileName, Entries()); }

void TColorForm::OkBtnClick() {
  // The live palette already has the edits; taking them over here makes them the new saved state.
  SavedPalette.entries = Entries();
  accept();
}

void TColorForm::CancelBtnClick() {
  // Edits went straight into the live palette, so cancelling has to copy the old entries back and
  // realize them again.
  Entries() = SavedPalette.entries;
  RealizeAppPalette();
  reject();
}

bool EditDefaultPalette(QWidget* parent, const std::function<void(TColorForm&)>& prepare) {
  // The application palette is only borrowed. It must be swapped before the form is built, because
  // the constructor takes its SavedPalette from the live entries.
  const PaletteEntries saved = Entries();
  Entries() = Default256Palette();
  TColorForm form(256, 0, parent);
  form.FactoryReset = true;
  // No cell is selected when the editor opens on the default palette.
  form.CurrentIndex = 0;
  // Column 16 is one past the last column, 15, while CurrentIndex 0 still gives the bars a valid
  // entry to show.
  form.CursorColumn = 16;
  form.CursorRow = 0;
  if (prepare) prepare(form);
  const bool ok = form.exec() == QDialog::Accepted;
  if (ok) {
    try {
      const std::string file = UserDefaultPaletteFile();
      std::error_code ec;
      // The error code keeps a failure here from throwing; if the folder is really missing, it is
      // left to the save that follows to fail.
      std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
      ::SavePaletteFile(file, Entries());
    } catch (...) {
      // The borrowed palette goes back before the exception leaves, or the application would keep
      // running on the edited defaults.
      Entries() = saved;
      RealizeAppPalette();
      throw;
    }
  }
  // Restored after OK as well as Cancel: an accepted edit lives on in the file, not in the palette
  // now in use.
  Entries() = saved;
  RealizeAppPalette();
  return ok;
}

/*
 * Runs the brush popup: sliders, shape buttons and a list of bitmap files all feed one tip picture
 * and its preview. Tip holds the brush as light on black, and RefreshPreview turns it into
 * Preview, a stamp in StampColor whose opacity is that light. Whatever changes Tip must therefore
 * be followed by RefreshPreview. Size and intensity are applied only when TipView paints, so
 * moving those bars does not render the tip again. BrushShape 7 marks a custom picture, for which
 * the edge bar is switched off.
 */
#include "effects/line_width_palette.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QStyledItemDelegate>
#include <filesystem>

#include "commands/file_choosers.h"
#include "common/bitmap32_qt.h"
#include "common/message_boxes.h"
#include "effects/style_folder.h"
#include "paint/brush_tips.h"

namespace {

// Names and glyphs share one index, which is also the BrushShape value of the button.
const char* const kShapeNames[7] = {"Circletool", "boxtool", "tlbrtool", "bltrtool", "tbtool", "lrtool", "DiamondTool"};
const char* const kShapeGlyphs[7] = {"O", "#", "\\", "/", "|", "-", "<>"};

// The error_code form keeps a bad path from throwing; an empty path, a folder or an unreadable
// entry all count as no file.
bool FileExists(const std::string& f) {
  std::error_code ec;
  return !f.empty() && std::filesystem::is_regular_file(f, ec);
}

// A brush entry: its picture stretched into the item, a red frame round the selected one.
class BrushDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->fillRect(option.rect, option.palette.base());
    const std::string file = index.data(Qt::UserRole).toString().toStdString();
    if (FileExists(file)) {
      // Exceptions must not pass through Qt's event handling, so a picture that fails to load just
      // leaves the item in the base colour. The file is read again on every paint.
      try {
        TBitmap32 picture;
        picture.LoadPictureFile(file);
        // Format_RGB32 has no alpha, so the picture is drawn opaque whatever its alpha bytes hold.
        QImage image = ImageOf(picture).convertToFormat(QImage::Format_RGB32);
        p->drawImage(option.rect, image);
      } catch (...) {
      }
    }
    if (option.state & QStyle::State_Selected) {
      p->setPen(Qt::red);
      // A one pixel wide outline reaches one pixel past the rectangle's width and height, so both
      // are reduced by 1 to keep the right and bottom edges inside the item.
      p->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 40};
  }
};

// Paints the owner's Preview, centred and scaled, and keeps no state of its own; changes in the
// palette only have to call update().
class TipView : public QWidget {
 public:
  TipView(QWidget* parent, TLineWidthPalette& owner) : QWidget(parent), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    // With the 100 pixel Preview, a scale of 0.5 gives a side of 50, placed 25 pixels in from each
    // edge of the 100 x 100 view. The lower bound of 1 keeps the stamp visible.
    const int side = std::max(1, int(owner_.Preview.Width() * owner_.PreviewScale));
    const QRect r((width() - side) / 2, (height() - side) / 2, side, side);
    QImage image = ImageOf(owner_.Preview).copy();
    // The stamp's opacity is the preview's master alpha over its own alpha.
    p.setOpacity(owner_.GaugeBar2 ? owner_.GaugeBar2->value() / 255.0 : 1.0);
    p.drawImage(r, image);
  }

 private:
  TLineWidthPalette& owner_;
};

}  // namespace

// The bars get their values before their signals are connected, so no handler runs on a half-built
// palette. That is also why RefreshPreview and GaugeBar1Change are called by hand at the end.
TLineWidthPalette::TLineWidthPalette(const std::string& brushDir, QWidget* parent)
    : TPopupForm(parent), BrushDir(brushDir) {
  setObjectName("LineWidthPalette");
  resize(216, 316);
  Image321 = new TipView(this, *this);
  Image321->setObjectName("Image321");
  Image321->setGeometry(8, 8, 100, 100);
  Image321->installEventFilter(this);
  auto bar = [this](const char* name, int lo, int hi, int value, const char* hint, int y) {
    auto* b = new QSlider(Qt::Horizontal, this);
    b->setObjectName(name);
    b->setRange(lo, hi);
    b->setValue(value);
    b->setToolTip(hint);
    b->setGeometry(8, y, 200, 18);
    return b;
  };
  Label1 = new QLabel("Pen Size: None", this);
  Label1->setGeometry(8, 112, 200, 16);
  GaugeBar1 = bar("GaugeBar1", 0, 100, 0, "Brush size", 128);
  auto* intensity = new QLabel("Intensity:", this);
  intensity->setGeometry(8, 148, 200, 16);
  GaugeBar2 = bar("GaugeBar2", 2, 255, 255, "Determines transparency of the brush", 164);
  Label2 = new QLabel("Edge:", this);
  Label2->setGeometry(8, 184, 200, 16);
  GaugeBar3 = bar("GaugeBar3", 0, 255, 255, "Determines the softness of the brush", 200);
  auto* group = new QButtonGroup(this);
  // Eight buttons in two rows of four, 24 pixels apart: i = 5 lands at x 136, y 32. The last one,
  // i = 7, is the custom brush button and stays outside ShapeButtons.
  for (int i = 0; i < 8; ++i) {
    auto* b = new QToolButton(this);
    b->setCheckable(true);
    b->setGeometry(112 + (i % 4) * 24, 8 + (i / 4) * 24, 22, 22);
    group->addButton(b);
    if (i < 7) {
      b->setObjectName(kShapeNames[i]);
      b->setText(kShapeGlyphs[i]);
      b->setProperty("Tag", i);
      ShapeButtons[size_t(i)] = b;
      connect(b, &QToolButton::clicked, this, [this, i] { ShapeClick(i); });
    } else {
      b->setObjectName("DrawingTool");
      b->setText("*");
      b->setToolTip("Use Custom Brush");
      DrawingTool = b;
    }
  }
  ShapeButtons[0]->setChecked(true);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  // The list does not take ownership of its delegate; the parent given here frees it.
  ListBox1->setItemDelegate(new BrushDelegate(ListBox1));
  ListBox1->setGeometry(112, 58, 96, 66);
  MFSpeedButton1 = new QToolButton(this);
  MFSpeedButton1->setObjectName("MFSpeedButton1");
  MFSpeedButton1->setText("+");
  MFSpeedButton1->setToolTip("Add brush to brush list");
  MFSpeedButton1->setGeometry(112, 222, 24, 22);
  MFSpeedButton2 = new QToolButton(this);
  MFSpeedButton2->setObjectName("MFSpeedButton2");
  MFSpeedButton2->setText("-");
  MFSpeedButton2->setToolTip("Remove brush from brush list");
  MFSpeedButton2->setGeometry(140, 222, 24, 22);
  MFSpeedButton2->setEnabled(false);
  Checkbox1 = new QCheckBox("Randomly Rotate Brush", this);
  Checkbox1->setObjectName("Checkbox1");
  Checkbox1->setGeometry(8, 250, 200, 20);
  spSkinSpeedButton1 = new QToolButton(this);
  spSkinSpeedButton1->setObjectName("spSkinSpeedButton1");
  spSkinSpeedButton1->setText("x");
  spSkinSpeedButton1->setGeometry(188, 286, 20, 20);
  // The path in UserRole is the item's only link to its file: the delegate, Files() and the click
  // handlers all read it from there.
  for (const std::string& f : FolderBitmaps(BrushDir)) {
    auto* item = new QListWidgetItem(QString(), ListBox1);
    item->setData(Qt::UserRole, QString::fromStdString(f));
    item->setToolTip(QFileInfo(QString::fromStdString(f)).completeBaseName());
  }
  ListBox1->setCurrentRow(-1);
  connect(GaugeBar1, &QSlider::valueChanged, this, &TLineWidthPalette::GaugeBar1Change);
  connect(GaugeBar2, &QSlider::valueChanged, this, &TLineWidthPalette::GaugeBar2Change);
  // The lambda drops the slider's value. Connected directly, RenderShapeTip would take that value
  // as the shape number.
  connect(GaugeBar3, &QSlider::valueChanged, this, [this] { RenderShapeTip(); });
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { RunReported([this] { ListBox1Click(); }); });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { SetModalResult(1); });
  connect(MFSpeedButton1, &QToolButton::clicked, this, [this] { RunReported([this] { MFSpeedButton1Click(); }); });
  connect(MFSpeedButton2, &QToolButton::clicked, this, [this] { RunReported([this] { MFSpeedButton2Click(); }); });
  connect(spSkinSpeedButton1, &QToolButton::clicked, this, [this] { SetModalResult(1); });
  // This default captures the palette, so a copy of it must not be called after the palette is
  // gone.
  ChooseBrushFiles = [this](const std::string& title, const std::string& folder) {
    FileChooserRequest r;
    r.Parent = this;
    r.Title = title;
    r.InitialDir = folder;
    r.Filter = "Bitmap (BMP)|*.BMP";
    return ChooseFilesToOpen(r);
  };
  // The stored tip: the round brush, hard-edged.
  RenderBrushTip(Tip, 0xFFFFFFFF, 0xFF000000, tkRound, 0, 2, kTipSide, kTipSide);
  RefreshPreview();
  GaugeBar1Change();
}

std::vector<std::string> TLineWidthPalette::Files() const {
  std::vector<std::string> out;
  for (int i = 0; i < ListBox1->count(); ++i)
    out.push_back(ListBox1->item(i)->data(Qt::UserRole).toString().toStdString());
  return out;
}

bool TLineWidthPalette::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Image321 && e->type() == QEvent::MouseButtonRelease) SetModalResult(1);
  return TPopupForm::eventFilter(watched, e);
}

// LineWidth is taken over here however the popup closes; while it is open, only GaugeBar1 has the
// current size. Position 0, shown as "None", is stored as 0.
void TLineWidthPalette::hideEvent(QHideEvent* e) {
  LineWidth = GaugeBar1->value();
  TPopupForm::hideEvent(e);
}

// Call this after changing StampColor too, since the colour is baked into Preview. Its alpha is
// forced to full, so 0x00FF0000 is filled in as 0xFFFF0000, before the tip's light sets the final
// opacity.
void TLineWidthPalette::RefreshPreview() {
  Preview.SetSize(kTipSide, kTipSide);
  Preview.Clear(0);
  Preview.FillRectRaw(0, 0, kTipSide - 1, kTipSide - 1, StampColor | 0xFF000000u);
  Preview.SetDrawMode(dmBlend);
  Preview.SetMasterAlpha(255);
  // The tip's light is the stamp's opacity.
  TipIntensityToAlpha(Preview, Tip);
  Image321->update();
}

// Position 24 shows "Pen Size: 24" and gives a scale of 0.25, a stamp 25 pixels wide; position 0
// shows "None" and still gives 1 pixel.
void TLineWidthPalette::GaugeBar1Change() {
  const int p = GaugeBar1->value();
  Label1->setText(QString("Pen Size: ") + (p == 0 ? QString("None") : QString::number(p)));
  PreviewScale = (p + 1) / 100.0;
  Image321->update();
}

// TipView reads the bar itself, so the stamp on screen keeps its intensity even after
// RefreshPreview has set the master alpha back to 255.
void TLineWidthPalette::GaugeBar2Change() {
  Preview.SetMasterAlpha(uint32_t(GaugeBar2->value()));
  Image321->update();
}

void TLineWidthPalette::PressShape(int shape) {
  if (shape >= 0 && shape < 7) ShapeButtons[size_t(shape)]->setChecked(true);
  if (shape == 7) DrawingTool->setChecked(true);
}

// Takes back what ListBox1Click set up: the edge bar works again, and the remove button is off
// because no list brush is in use.
void TLineWidthPalette::ShapeClick(int tag) {
  RenderShapeTip(tag);
  GaugeBar3->setEnabled(true);
  Label2->setEnabled(true);
  MFSpeedButton2->setEnabled(false);
}

// A negative shape keeps the current one, as when the edge bar moves.
void TLineWidthPalette::RenderShapeTip(int shape) {
  if (shape >= 0) BrushShape = shape;
  if (BrushShape == 7) return;  // the edge bar does not shape a custom brush
  // The kind follows the pressed button, not the shape argument, so a caller outside a click has
  // to press the button first, for example with PressShape(1) for the box.
  const int kind = ShapeButtons[1]->isChecked() ? tkBox : tkRound;
  // The subtraction reverses the bar: 255 gives 2, the value the constructor uses for its hard
  // edge, and 0 gives 257.
  RenderBrushTip(Tip, 0xFFFFFFFF, 0xFF000000, kind, BrushShape, 257 - GaugeBar3->value(), kTipSide, kTipSide);
  RefreshPreview();
}

void TLineWidthPalette::ShowCustomTip(const TBitmap32& picture) {
  Tip.SetSize(kTipSide, kTipSide);
  Tip.Clear(0xFF000000);
  TBitmap32 src;
  // A copy is needed because the draw mode is changed and the caller's picture is const.
  src.Assign(picture);
  src.SetDrawMode(dmOpaque);
  src.StretchWholeTo(Tip, {0, 0, kTipSide, kTipSide});
  RefreshPreview();
}

void TLineWidthPalette::ListBox1Click() {
  if (ListBox1->count() == 0) return;
  if (!ListBox1->currentItem()) ListBox1->setCurrentRow(0);
  TBitmap32 picture;
  // Loading comes before any change of state: if it throws, the old tip, its button and BrushShape
  // remain.
  picture.LoadPictureFile(ListBox1->currentItem()->data(Qt::UserRole).toString().toStdString());
  ShowCustomTip(picture);
  DrawingTool->setChecked(true);
  BrushShape = 7;
  GaugeBar3->setEnabled(false);
  Label2->setEnabled(false);
  MFSpeedButton2->setEnabled(true);
}

void TLineWidthPalette::MFSpeedButton1Click() {
  // The palette takes no input while the file dialog is open. Both ways out enable it again, and
  // an exception is passed on afterwards.
  setEnabled(false);
  std::vector<std::string> chosen;
  try {
    std::error_code ec;
    std::filesystem::create_directories(BrushDir, ec);
    if (ChooseBrushFiles) chosen = ChooseBrushFiles("Select an Image to use as a brush", BrushDir);
  } catch (...) {
    setEnabled(true);
    throw;
  }
  setEnabled(true);
  // Only the files that AddCopiesToFolder returns get an entry; it is given the current list along
  // with the chosen files.
  for (const std::string& f : AddCopiesToFolder(chosen, BrushDir, Files(), "Brushes")) {
    auto* item = new QListWidgetItem(QString(), ListBox1);
    item->setData(Qt::UserRole, QString::fromStdString(f));
  }
  if (chosen.empty()) return;
  // The first brush is selected, not the new one.
  ListBox1->setCurrentRow(ListBox1->count() > 0 ? 0 : -1);
  ListBox1Click();
}

// The file goes first and the entry only after that worked, so a failed deletion leaves the list
// unchanged. An entry whose file is already missing is left alone.
void TLineWidthPalette::MFSpeedButton2Click() {
  QListWidgetItem* item = ListBox1->currentItem();
  if (!item) return;
  const std::string file = item->data(Qt::UserRole).toString().toStdString();
  if (!FileExists(file)) return;
  const std::string name = std::filesystem::path(file).filename().string();
  if (!AskYesNo("Brushes", "Delete Brush " + name + "?")) return;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (ec) {
    AlertMessage("Brushes", "Could not delete " + file + ": " + ec.message());
    return;
  }
  // Deleting a QListWidgetItem also takes it out of its list, so count() below is already the new
  // number.
  delete item;
  if (ListBox1->count() > 0) {
    ListBox1->setCurrentRow(0);
    ListBox1Click();
  } else {
    ListBox1->setCurrentRow(-1);
  }
}

/*
 * A dialog for choosing a fill: a plain colour, a gradient between two colours, or a bitmap
 * pattern from a folder. The handlers change the shared state (the two colours, the gradient style
 * and centre, the two "On" boxes) and then call one of the Draw methods, which paints the Preview
 * bitmap and asks its view to repaint. The handlers keep at most one box checked, and with both
 * off the fill is solid. State has to be set before drawing, because the Draw methods read it from
 * the fields and controls. Folder, file, gradient and colour choices go through replaceable
 * callbacks, where no answer means no change.
 */
#include "effects/fill_palette.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <filesystem>

#include "commands/file_choosers.h"
#include "common/balloon.h"
#include "common/bitmap32_qt.h"
#include "common/message_boxes.h"
#include "effects/gradient_form.h"
#include "effects/style_folder.h"

namespace {

// The error_code overload makes an unreadable or missing path count as false instead of throwing.
// A directory is false too.
bool FileExists(const std::string& f) {
  std::error_code ec;
  return !f.empty() && std::filesystem::is_regular_file(f, ec);
}

// A pattern entry: its picture in a small box and its name beside it.
class PatternDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The picture is loaded from disk on each paint, so a file deleted or changed in the meantime
  // shows at the next repaint. The existence test comes after the background is filled, which
  // leaves a missing file's row blank but still shows its selection.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    p->fillRect(r, option.state & QStyle::State_Selected ? option.palette.highlight() : option.palette.base());
    const QString file = index.data(Qt::UserRole).toString();
    if (!FileExists(file.toStdString())) return;  // a file gone is drawn empty
    try {
      TBitmap32 picture;
      picture.LoadPictureFile(file.toStdString());
      // Any picture is stretched to 34 x 32 without regard to its proportions. It ends 34 pixels
      // from the left edge, so the name starting at 40 keeps a gap of 6.
      p->drawImage(QRect(r.left(), r.top() + 9, 34, 32), ImageOf(picture).convertToFormat(QImage::Format_RGB32));
    } catch (...) {
    }
    // Reached after a failed load as well: the exception is swallowed above, since it must not
    // escape into Qt's painting, and the entry shows its name alone.
    p->setPen(option.palette.text().color());
    p->drawText(r.left() + 40, r.top() + 14 + p->fontMetrics().ascent(), QFileInfo(file).completeBaseName());
  }
  // The fixed height of 52 leaves room for the picture, which spans 9 to 41 within the row.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 52};
  }
};

// Shows the dialog's bitmap without owning it. It holds a reference, so drawing into the bitmap
// and calling update() is enough to show the change, and the bitmap must exist whenever the view
// paints.
class PreviewView : public QWidget {
 public:
  PreviewView(QWidget* parent, TBitmap32& bitmap) : QWidget(parent), bitmap_(bitmap) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    // With a bitmap 100 high in a view 92 high the top offset is (92 - 100) / 2 = -4, so four rows
    // are cut off at the top and four at the bottom. The event filter undoes the same offset.
    QImage image = ImageOf(bitmap_).convertToFormat(QImage::Format_RGB32);
    // The 110 x 100 bitmap centred in the view.
    p.drawImage((width() - image.width()) / 2, (height() - image.height()) / 2, image);
  }

 private:
  TBitmap32& bitmap_;
};

// The global position just under a button's left corner, where its drop-down opens.
QPoint BelowLeft(QWidget* w) { return w->mapToGlobal(QPoint(0, w->height())); }

}  // namespace

// Builds the controls at fixed positions, connects them, sets the default choosers and lists the
// folder's patterns. The connections come after the controls they use exist, and FillList needs
// both ListBox1 and TextureDir.
TFillPalette::TFillPalette(const std::string& textureDir, QWidget* parent) : QDialog(parent), TextureDir(textureDir) {
  setObjectName("FillPalette");
  setWindowTitle("Brush Style");
  resize(533, 418);
  Preview.SetSize(kPreviewWidth, kPreviewHeight);
  Preview.Clear(0xFFFFFFFF);
  Preview.GradientCenterX = 55;
  Preview.GradientCenterY = 50;

  auto* previewBox = new QGroupBox("Preview", this);
  previewBox->setGeometry(8, 8, 130, 124);
  Image321 = new PreviewView(previewBox, Preview);
  Image321->setObjectName("Image321");
  Image321->setGeometry(10, 22, 110, 92);
  // The view has no mouse handling of its own; the dialog's eventFilter picks up its button
  // releases.
  Image321->installEventFilter(this);
  auto tool = [](QWidget* parent, const char* name, const char* text, const char* hint, QRect at) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setGeometry(at);
    return b;
  };
  SpeedButton12 = tool(this, "SpeedButton12", "Color", "Select from entire color palette", {144, 16, 69, 25});
  SpeedButton2 = tool(this, "SpeedButton2", "+", "Center Gradient", {144, 46, 25, 25});

  auto* gradients = new QGroupBox("Gradients", this);
  gradients->setGeometry(8, 140, 250, 160);
  CheckBox1 = new QCheckBox("On", gradients);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(10, 20, 60, 20);
  static const char* const kStyleNames[7] = {"SpeedButton1",  "SpeedButton8",  "SpeedButton5", "SpeedButton6",
                                             "SpeedButton14", "SpeedButton15", "SpeedButton16"};
  // The name, tag and button arrays run in parallel, so index i means the same style in each. The
  // buttons stand 30 pixels apart: the first at x = 10, the seventh at x = 190.
  for (size_t i = 0; i < kStyleTags.size(); ++i) {
    QToolButton* b =
        tool(gradients, kStyleNames[i], std::to_string(kStyleTags[i]).c_str(), "", {10 + int(i) * 30, 46, 28, 28});
    b->setCheckable(true);
    b->setProperty("Tag", kStyleTags[i]);
    const int tag = kStyleTags[i];
    connect(b, &QToolButton::clicked, this, [this, tag] { StyleButtonClick(tag); });
    StyleButtons[i] = b;
  }
  SpeedButton9 =
      tool(gradients, "SpeedButton9", "...", "Predefined Gradients (can not adjust gradient)", {10, 80, 28, 28});
  Label1 = new QLabel("Angle:", gradients);
  Label1->setGeometry(10, 116, 40, 16);
  Trackbar4 = new QSlider(Qt::Horizontal, gradients);
  Trackbar4->setObjectName("Trackbar4");
  Trackbar4->setRange(0, 359);
  Trackbar4->setGeometry(50, 114, 140, 20);
  Edit1 = new QLineEdit("0", gradients);
  Edit1->setObjectName("Edit1");
  Edit1->setReadOnly(true);
  Edit1->setGeometry(196, 114, 44, 20);

  auto* patterns = new QGroupBox("Patterns", this);
  patterns->setGeometry(270, 8, 255, 292);
  CheckBox2 = new QCheckBox("On", patterns);
  CheckBox2->setObjectName("CheckBox2");
  CheckBox2->setGeometry(10, 20, 60, 20);
  ListBox1 = new QListWidget(patterns);
  ListBox1->setObjectName("ListBox1");
  // A list widget does not take ownership of its delegate, so the delegate gets the list as its
  // parent and is deleted with it.
  ListBox1->setItemDelegate(new PatternDelegate(ListBox1));
  ListBox1->setGeometry(10, 44, 235, 208);
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu1 = new QMenu(this);
  ChangePatternDirectory1 = PopupMenu1->addAction("Change Pattern Directory");
  TilePattern1 = PopupMenu1->addAction("Tile Pattern when filling");
  TilePattern1->setCheckable(true);
  TilePattern1->setChecked(true);
  connect(ListBox1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(ListBox1->mapToGlobal(at)); });
  connect(ChangePatternDirectory1, &QAction::triggered, this,
          [this] { RunReported([this] { ChangePatternDirectory(); }); });
  SpeedButton4 = tool(patterns, "SpeedButton4", "+", "Add pattern", {10, 258, 25, 25});
  MFSpeedButton2 = tool(patterns, "MFSpeedButton2", "-", "Remove pattern", {40, 258, 25, 25});

  RadioButton1 = new QRadioButton("Solid", this);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton1->setGeometry(144, 80, 80, 20);
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton("Hollow", this);
  RadioButton2->setObjectName("RadioButton2");
  RadioButton2->setGeometry(144, 102, 80, 20);

  Balloon2 = new TBalloon(this);
  Balloon2->setObjectName("Balloon2");
  Balloon2->SetStemPos(spLeft);
  Balloon2->SetCaption(
      "Items such as circles, squares, lines, polygons, etc. will be drawn using the attributes established on this "
      "page.");
  Balloon2->setGeometry(8, 306, 380, 60);

  auto push = [this](const char* name, const char* text, int x) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // Without this a focused push button in a dialog would take over Enter; here Enter stays with
    // OK, the default button.
    b->setAutoDefault(false);
    b->setGeometry(x, 380, 76, 28);
    return b;
  };
  BitBtn1 = push("BitBtn1", "OK", 283);
  BitBtn2 = push("BitBtn2", "Cancel", 365);
  BitBtn3 = push("BitBtn3", "&Help", 447);
  BitBtn1->setDefault(true);

  // OK is ignored while the predefined-gradient list is open, just as reject() ignores Cancel.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    if (!OpenGradientList()) accept();
  });
  connect(BitBtn2, &QPushButton::clicked, this, &TFillPalette::reject);
  connect(BitBtn3, &QPushButton::clicked, this, [this] {
    CloseOpenGradientList();
    if (OnHelp) OnHelp(70);
  });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { RunReported([this] { SpeedButton9Click(); }); });
  // valueChanged also fires when code moves the slider, unlike the clicked signals used for the
  // buttons and boxes. Those handlers can therefore call setChecked on each other's boxes without
  // setting off another handler.
  connect(Trackbar4, &QSlider::valueChanged, this, &TFillPalette::Trackbar4Change);
  connect(SpeedButton2, &QToolButton::clicked, this, &TFillPalette::SpeedButton2Click);
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { RunReported([this] { CheckBox1Click(); }); });
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { RunReported([this] { CheckBox2Click(); }); });
  connect(SpeedButton12, &QToolButton::clicked, this, [this] { RunReported([this] { SpeedButton12Click(); }); });
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { RunReported([this] { ListBox1Click(); }); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { RunReported([this] { SpeedButton4Click(); }); });
  connect(MFSpeedButton2, &QToolButton::clicked, this, [this] { RunReported([this] { MFSpeedButton2Click(); }); });

  ChooseGradient = [this](QPoint at) { return ChoosePredefinedGradient(this, at); };
  ChoosePatternFiles = [this](const std::string& title, const std::string& folder) {
    FileChooserRequest r;
    r.Parent = this;
    r.Title = title;
    r.InitialDir = folder;
    r.Filter = "Bitmap (BMP)|*.BMP";
    return ChooseFilesToOpen(r);
  };
  ChooseDirectory = [this](const std::string& caption, const std::string& start) {
    return QFileDialog::getExistingDirectory(this, QString::fromStdString(caption), QString::fromStdString(start))
        .toStdString();
  };
  FillList();
  // Only presses the button; setChecked emits no clicked signal, so the gradient stays off.
  StyleButtons[0]->setChecked(true);
}

TFillPalette::~TFillPalette() = default;

// Rebuilds the list from TextureDir. Items carry no text, only the file path under UserRole, which
// is what the delegate, Files and SelectedPattern read.
void TFillPalette::FillList() {
  ListBox1->clear();
  for (const std::string& f : FolderBitmaps(TextureDir)) {
    auto* item = new QListWidgetItem(ListBox1);
    item->setData(Qt::UserRole, QString::fromStdString(f));
  }
  ListBox1->setCurrentRow(-1);
}

std::vector<std::string> TFillPalette::Files() const {
  std::vector<std::string> out;
  for (int i = 0; i < ListBox1->count(); ++i)
    out.push_back(ListBox1->item(i)->data(Qt::UserRole).toString().toStdString());
  return out;
}

// Qt keeps the current item and the selection apart, so an item can be current without being
// selected. Both are required here, and otherwise the answer is an empty string, which callers
// treat as no pattern.
std::string TFillPalette::SelectedPattern() const {
  QListWidgetItem* item = ListBox1->currentItem();
  return item && item->isSelected() ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

// Cancel calls this, and so do Escape and the window's close button, because QDialog routes them
// through reject().
void TFillPalette::reject() {
  // A predefined-gradient list still open keeps the window from closing.
  if (!OpenGradientList()) QDialog::reject();
}

bool TFillPalette::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Image321 && e->type() == QEvent::MouseButtonRelease) {
    const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
    // View pixels to preview pixels: the bitmap is centred in the view.
    PreviewClick(at.x() - (Image321->width() - kPreviewWidth) / 2, at.y() - (Image321->height() - kPreviewHeight) / 2);
  }
  return QDialog::eventFilter(watched, e);
}

void TFillPalette::Redraw() { Image321->update(); }

// Copies the style, the slider's angle and the centre into Preview before filling, so a change to
// any of them shows only after this is called. The two fill colours are converted to the Windows
// colour form that FillGradient is given here.
void TFillPalette::DrawGradient() {
  Preview.GradientStyle = FillStyle;
  Preview.GradientAngle = Trackbar4->value();
  Preview.GradientCenterX = GradientCentre.X;
  Preview.GradientCenterY = GradientCentre.Y;
  Preview.Clear(0xFF000000);
  Preview.FillGradient(Preview, Color32ToWinColor(FillColor), Color32ToWinColor(FillColor2), GradientCentre.X,
                       GradientCentre.Y);
  Preview.ResetAlpha();
  Redraw();
}

void TFillPalette::DrawPattern() {
  const std::string file = SelectedPattern();
  if (!file.empty()) Preview.SetTextureFile(file);
  // The plain colour goes down first, so with no pattern selected, or no texture loaded, the
  // preview shows just FillColor.
  Preview.ClearToColor(FillColor);
  if (!file.empty() && Preview.Texture)
    Preview.FillRegionWithTexture(0, 0, 255, nullptr, FillColor2, Preview.BoundsRect());
  Redraw();
}

void TFillPalette::DrawSolid() {
  Preview.ClearToColor(FillColor);
  Redraw();
}

// Redraws whichever fill is active, testing the pattern box before the gradient box. The recentre
// flag matters only for a gradient, whose centre returns to the middle, (55, 50) in a 110 x 100
// preview.
void TFillPalette::DrawCurrentState(bool recentre) {
  if (CheckBox2->isChecked()) {
    DrawPattern();
  } else if (CheckBox1->isChecked()) {
    if (recentre) GradientCentre = {kPreviewWidth / 2, kPreviewHeight / 2};
    DrawGradient();
  } else {
    DrawSolid();
  }
}

void TFillPalette::ShowAngle(bool show) {
  Trackbar4->setVisible(show);
  Label1->setVisible(show);
  Edit1->setVisible(show);
}

// Leaves down only the button whose tag matches. SpeedButton9Click passes -1 to raise the buttons
// when the gradient comes from the predefined list instead.
void TFillPalette::PressStyle(int tag) {
  for (size_t i = 0; i < kStyleTags.size(); ++i) {
    // Unchecking every button of a group needs the group's exclusiveness off; these are free.
    StyleButtons[i]->setChecked(kStyleTags[i] == tag);
  }
}

void TFillPalette::StyleButtonClick(int tag) {
  // Needed even for the clicked button: a click on a checkable button that is already down has
  // just released it, and this presses it again.
  PressStyle(tag);
  FillStyle = tag;
  GradientCentre = {kPreviewWidth / 2, kPreviewHeight / 2};
  CheckBox1->setChecked(true);
  CheckBox2->setChecked(false);
  DrawGradient();
  // The slider, its label and its number are shown only for styles that use an angle.
  ShowAngle(StyleHasAngle(tag));
}

void TFillPalette::SpeedButton9Click() {
  // A list left open by an earlier click is closed first, so two are not open together.
  CloseOpenGradientList();
  if (!ChooseGradient) return;
  const std::optional<int> code = ChooseGradient(BelowLeft(SpeedButton9));
  // Closed without a choice: nothing changes.
  if (!code) return;
  PressStyle(-1);
  ShowAngle(false);
  // The chosen code goes into the same field as a style button's tag, so DrawGradient handles both
  // alike. The angle controls are hidden for these gradients.
  FillStyle = *code;
  GradientCentre = {kPreviewWidth / 2, kPreviewHeight / 2};
  CheckBox1->setChecked(true);
  CheckBox2->setChecked(false);
  DrawGradient();
}

// The number follows the slider in any mode, but the preview is redrawn only while the gradient is
// on; otherwise a solid or pattern preview would be overwritten.
void TFillPalette::Trackbar4Change() {
  Edit1->setText(QString::number(Trackbar4->value()));
  if (CheckBox1->isChecked()) DrawGradient();
}

void TFillPalette::SpeedButton2Click() {
  GradientCentre = {kPreviewWidth / 2, kPreviewHeight / 2};
  if (CheckBox1->isChecked()) DrawGradient();
}

// Takes bitmap coordinates and moves the gradient's centre there, without a range check. Clicks
// are ignored unless the gradient is on.
void TFillPalette::PreviewClick(int x, int y) {
  if (!CheckBox1->isChecked()) return;
  GradientCentre = {x, y};
  DrawGradient();
}

// Runs after Qt has toggled the box, so isChecked() is already the new state. FillStyle is kept
// while the gradient is off, so turning it on again brings back the last style, with the centre
// reset.
void TFillPalette::CheckBox1Click() {
  if (CheckBox1->isChecked()) {
    CheckBox2->setChecked(false);
    GradientCentre = {kPreviewWidth / 2, kPreviewHeight / 2};
    DrawGradient();
    ShowAngle(StyleHasAngle(FillStyle));
  } else {
    ShowAngle(false);
    DrawSolid();
  }
}

// Turning patterns on turns the gradient off and hides the angle controls. Turning them off gives
// the solid fill and does not bring an earlier gradient back.
void TFillPalette::CheckBox2Click() {
  if (CheckBox2->isChecked()) {
    CheckBox1->setChecked(false);
    ShowAngle(false);
    DrawPattern();
  } else {
    DrawSolid();
  }
}

// The two colours are replaced together, or not at all when the chooser gives no answer. The
// active fill is then redrawn with them.
void TFillPalette::SpeedButton12Click() {
  if (!ChooseColors) return;
  const auto colors = ChooseColors(BelowLeft(SpeedButton12), FillColor, FillColor2);
  if (!colors) return;
  FillColor = colors->first;
  FillColor2 = colors->second;
  DrawCurrentState(true);
}

// Clicking a pattern is enough to switch to pattern mode. The handlers for adding and removing
// patterns call this directly, because itemClicked comes only from a user's click.
void TFillPalette::ListBox1Click() {
  if (SelectedPattern().empty()) return;
  CheckBox2->setChecked(true);
  CheckBox1->setChecked(false);
  ShowAngle(false);
  DrawPattern();
}

void TFillPalette::SpeedButton4Click() {
  if (!ChoosePatternFiles) return;
  const std::vector<std::string> chosen = ChoosePatternFiles("Select an Image to use as a pattern", TextureDir);
  if (chosen.empty()) return;
  // The list gains an entry for each path AddCopiesToFolder returns, not for the paths the user
  // picked.
  for (const std::string& f : AddCopiesToFolder(chosen, TextureDir, Files(), "Patterns")) {
    auto* item = new QListWidgetItem(ListBox1);
    item->setData(Qt::UserRole, QString::fromStdString(f));
  }
  if (ListBox1->count() == 0) return;
  // Making the last row current also selects it in a single-selection list, which SelectedPattern
  // needs before ListBox1Click can draw it.
  ListBox1->setCurrentRow(ListBox1->count() - 1);
  ListBox1Click();
}

void TFillPalette::MFSpeedButton2Click() {
  setEnabled(false);
  // A guard whose destructor enables the dialog again on each way out, including the early returns
  // and an exception.
  struct Enable {
    QWidget* w;
    ~Enable() { w->setEnabled(true); }
  } enable{this};
  const std::string file = SelectedPattern();
  if (!FileExists(file)) return;
  if (!AskYesNo("Patterns", "Delete Pattern " + std::filesystem::path(file).filename().string() + "?")) return;
  std::error_code ec;
  // The file goes before the list entry, so a failed deletion leaves the entry in place. A file
  // already gone by now is not an error, and its entry is still removed.
  std::filesystem::remove(file, ec);
  if (ec) {
    AlertMessage("Patterns", "Could not delete " + file + ": " + ec.message());
    return;
  }
  // Deleting a QListWidgetItem also takes it out of its list. It is the item SelectedPattern read,
  // and the count below no longer includes it.
  delete ListBox1->currentItem();
  if (ListBox1->count() > 0) {
    ListBox1->setCurrentRow(0);
    ListBox1Click();
  } else {
    ListBox1->setCurrentRow(-1);
  }
}

// An empty answer means the choice was cancelled and keeps the old folder. A new one also becomes
// the folder that later added patterns are copied to, and the refilled list starts with nothing
// selected.
void TFillPalette::ChangePatternDirectory() {
  if (!ChooseDirectory) return;
  const std::string folder = ChooseDirectory("Select a New Pattern Directory", TextureDir);
  if (folder.empty()) return;
  TextureDir = folder;
  FillList();
}

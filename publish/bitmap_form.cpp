/*
 * Shows a still picture, an animated picture's frames or an AVI clip in a dialog, and turns the
 * part under a movable frame into an icon, an animation or an exported file. The pixels live in
 * picture_.Bitmap: loading, frame steps, cropping and effects replace them and then call
 * ApplyPicture, which rebuilds the displayed copy shown_ and resizes the boxes around it. The
 * geometry of PaintBox1 inside Image1 is the selection that FillImage reads and ShowModal reports
 * in Choice. SourceKind tells where frames come from, while cropMode_, playing_, Dragging and
 * building_ tell the handlers which mode they are in. A picture set before ShowModal is kept;
 * otherwise ShowModal takes its argument.
 */
#include "publish/bitmap_form.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>

#include "commands/document_commands.h"
#include "commands/file_choosers.h"
#include "commands/image_save.h"
#include "common/app_palette.h"
#include "common/balloon.h"
#include "common/bitmap32_qt.h"
#include "common/dialog_look.h"
#include "common/error_report.h"
#include "common/main_window_services.h"
#include "common/message_boxes.h"
#include "common/mf_star.h"
#include "common/new_icon_form.h"
#include "common/read_only_question.h"
#include "common/shared_helpers.h"
#include "common/sr_checkbox.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/image_list_commands.h"
#include "effects/effects_form.h"
#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "formats/imageio_bridge.h"
#include "paint/resample.h"
#include "platform/errors.h"
#include "platform/imageio/image_file_types.h"
#include "platform/quantize/quantize.h"
#include "publish/avi_play.h"

namespace fs = std::filesystem;

namespace {

// The holder is a function-local static, so it is built on first use, whatever the order in which
// other static objects start. While it is empty, ShowModal runs the dialog with exec().
std::function<int(TBitMapForm&)>& Runner() {
  static std::function<int(TBitMapForm&)> runner;
  return runner;
}

// A plain widget whose painting and mouse handling belong to the window.
class TBox : public QWidget {
 public:
  explicit TBox(QWidget* parent) : QWidget(parent) {}
  std::function<void(QWidget*)> OnPaint;
  std::function<void(QMouseEvent*)> OnPress, OnMove, OnRelease, OnDouble;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (OnPaint) OnPaint(this);
  }
  // The mouse overrides do not call QWidget's versions, which would ignore the event and pass it
  // to the parent. So a press or release on the frame or the crop box does not also reach Image1
  // beneath and count as a click there.
  void mousePressEvent(QMouseEvent* e) override {
    if (OnPress) OnPress(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (OnMove) OnMove(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (OnRelease) OnRelease(e);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (OnDouble) OnDouble(e);
  }
};

// Seconds since the system clock's epoch, or -1 when the time cannot be read.
// TempBrowseButtonClick compares the value with the one kept at loading, so a file that has
// vanished since then also counts as changed.
int64_t FileAgeOf(const std::string& file) {
  std::error_code ec;
  const auto t = fs::last_write_time(file, ec);
  if (ec) return -1;
  return int64_t(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(t).time_since_epoch()).count());
}

// Indexed by ComboBox2's position, so the order must match IconColorItems(): position 2 gives 256.
// FillImage reduces for 2, 16 and 256 and leaves the pixels as they are for the other codes.
const int kColorCodes[] = {2, 16, 256, 257, 32};

constexpr int kRightColumnWidth = 190;  // the settings and the button column

QToolButton* StepButton(QWidget* parent, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

// A document given an image holds work that Close must ask about; its Save button shows it.
void MarkChanged(TChildForm& form) {
  form.doc.Modified = true;
  form.UpdateUndoButtons();
}

}  // namespace

// Shared by all windows of this class: the runner takes the place of exec() in ShowModal, and its
// return value becomes the dialog's result.
void TBitMapForm::SetRunner(std::function<int(TBitMapForm&)> runner) { Runner() = std::move(runner); }

TBitMapForm::TBitMapForm(QWidget* owner, TDocumentCommands* commands, TBitMapFormSettings settings)
    : QDialog(owner), commands_(commands), settings_(std::move(settings)) {
  setWindowTitle("Select a portion of this image to create an icon");
  setWindowFlags((windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);
  // The controls must exist before anything below touches them: FillTargets writes into ComboBox3,
  // and KeepLeastSize measures the finished layout.
  BuildControls();
  // The least tracking size, grown to what the controls need with the screen's font.
  KeepLeastSize(this, QSize(560, 440));
  // FormCreate.
  SourceFileAge = -1;
  FrameIndex = 0;
  FillTargets();
  // These hooks start with the real dialogs and can be replaced. AskCustomSize, ChooseReloadFile
  // and ChooseExportFile are not set here; while they are empty, their callers fall back to
  // dialogs of their own.
  Ask = [](const std::string& c, const std::string& t) { return AskYesNo(c, t); };
  Tell = [](const std::string& c, const std::string& t) { AlertMessage(c, t); };
  ReleaseReadOnly = [](const std::string& f) { return ResolveReadOnly(f); };
  OpenEffects = [this](const EffectsDialogRequest& r) { return RunEffectsDialog(this, r); };
}

TBitMapForm::~TBitMapForm() {
  // The player writes into grab_, a member that is destroyed before QWidget's destructor deletes
  // the child widgets. It is cut off and closed first, so that it is not left with a pointer to a
  // dead bitmap.
  if (avi_) {
    avi_->GrabBitmap = nullptr;
    avi_->Close();
  }
}

// Builds the widget tree and wires it up. Image1 lies in Panel2, and PaintBox1 and PaintBox2 are
// children of Image1, so their positions are picture pixels as long as the picture is not
// stretched. The signals are connected before the first combo box choices are made at the end.
void TBitMapForm::BuildControls() {
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  top->addLayout(left, 1);

  ScrollBox1 = new QScrollArea(this);
  Panel2 = new QWidget;
  Panel2->setAutoFillBackground(true);
  ScrollBox1->setWidget(Panel2);
  // Panel2 keeps the size ApplyPicture gives it instead of being stretched to the view, which is
  // what makes the scroll bars appear for a large picture.
  ScrollBox1->setWidgetResizable(false);
  left->addWidget(ScrollBox1, 1);

  auto* image = new TBox(Panel2);
  Image1 = image;
  Image1->setCursor(Qt::CrossCursor);
  image->OnPaint = [this](QWidget* w) {
    QPainter p(w);
    // The picture is drawn into the whole box. At the picture's own size that is one to one; when
    // the scaling box is ticked, Image1 has the frame's size and the same call shrinks or enlarges
    // the picture.
    if (!shown_.isNull()) p.drawImage(w->rect(), shown_);
  };
  image->OnRelease = [this](QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) Image1Click(int(e->position().x()), int(e->position().y()));
  };

  auto* frame = new TBox(Image1);
  PaintBox1 = frame;
  PaintBox1->setGeometry(0, 0, 32, 32);
  PaintBox1->setCursor(Qt::OpenHandCursor);
  frame->OnPaint = [this](QWidget* w) { PaintFrame(w); };
  frame->OnPress = [this](QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) PaintBox1MouseDown(int(e->position().x()), int(e->position().y()));
  };
  frame->OnMove = [this](QMouseEvent* e) { PaintBox1MouseMove(int(e->position().x()), int(e->position().y())); };
  frame->OnRelease = [this](QMouseEvent*) { PaintBox1MouseUp(); };
  frame->OnDouble = [this](QMouseEvent*) { PaintBox1DblClick(); };

  auto* crop = new TBox(Image1);
  PaintBox2 = crop;
  PaintBox2->hide();
  // With tracking on, moves arrive while no button is held, so the magnifier follows the cursor
  // before a drag begins. PaintBox1 has no tracking and gets moves only during a press.
  PaintBox2->setMouseTracking(true);
  crop->OnPaint = [this](QWidget* w) { PaintCrop(w); };
  crop->OnPress = [this](QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
      PaintBox2MouseDown(int(e->position().x()), int(e->position().y()), e->modifiers() & Qt::ShiftModifier);
  };
  crop->OnMove = [this](QMouseEvent* e) { PaintBox2MouseMove(int(e->position().x()), int(e->position().y())); };
  crop->OnRelease = [this](QMouseEvent*) { PaintBox2MouseUp(); };

  // Frame controls and the animation gauge under the picture.
  ProgressPanel = new QWidget(this);
  auto* pp = new QHBoxLayout(ProgressPanel);
  pp->setContentsMargins(0, 0, 0, 0);
  HomeBtn = StepButton(ProgressPanel, "|<", "First frame");
  LeftBtn = StepButton(ProgressPanel, "<", "Previous frame");
  VcrPlay = StepButton(ProgressPanel, QString::fromUtf8("\u25B6"), "Play animation");
  vcrstop = StepButton(ProgressPanel, QString::fromUtf8("\u25A0"), "Stop animation");
  vcrstop->hide();
  RightBtn = StepButton(ProgressPanel, ">", "Next frame");
  EndBtn = StepButton(ProgressPanel, ">|", "Last frame");
  // The casts give the braced list a single element type; with mixed pointer types the loop would
  // not compile.
  for (QWidget* w : {static_cast<QWidget*>(HomeBtn), static_cast<QWidget*>(LeftBtn), static_cast<QWidget*>(VcrPlay),
                     static_cast<QWidget*>(vcrstop), static_cast<QWidget*>(RightBtn), static_cast<QWidget*>(EndBtn)})
    pp->addWidget(w);
  Label4 = new QLabel("1", ProgressPanel);
  pp->addWidget(Label4);
  SpeedButton1 = StepButton(ProgressPanel, "ANI", "Create an ANI icon");
  pp->addWidget(SpeedButton1);
  pp->addWidget(new QLabel("Use every", ProgressPanel));
  SpinEdit1 = new QSpinBox(ProgressPanel);
  SpinEdit1->setRange(1, 500);
  SpinEdit1->setSingleStep(1);
  SpinEdit1->setValue(1);
  pp->addWidget(SpinEdit1);
  Label2 = new QLabel(ProgressPanel);
  pp->addWidget(Label2, 1);
  ProgressPanel->hide();
  left->addWidget(ProgressPanel);
  Panel5 = new QWidget(this);
  auto* p5 = new QHBoxLayout(Panel5);
  p5->setContentsMargins(0, 0, 0, 0);
  Gauge1 = new QProgressBar(Panel5);
  p5->addWidget(Gauge1);
  Panel5->hide();
  left->addWidget(Panel5);

  auto* targetRow = new QHBoxLayout;
  Label3 = new QLabel("Save icon as a frame in this icon window ", this);
  ComboBox3 = new QComboBox(this);
  SpeedButton2 = StepButton(this, "+", "Add frame to selected icon window");
  targetRow->addWidget(Label3);
  targetRow->addWidget(ComboBox3, 1);
  targetRow->addWidget(SpeedButton2);
  left->addLayout(targetRow);

  // The settings panel and the button column on the right.
  auto* rightColumn = new QWidget(this);
  rightColumn->setFixedWidth(kRightColumnWidth);
  auto* right = new QVBoxLayout(rightColumn);
  right->setContentsMargins(0, 0, 0, 0);
  top->addWidget(rightColumn);
  SettingsPanel = new QWidget(rightColumn);
  auto* sp = new QVBoxLayout(SettingsPanel);
  sp->setContentsMargins(0, 0, 0, 0);
  sp->addWidget(new QLabel("Icon Size:", SettingsPanel));
  ComboBox1 = new QComboBox(SettingsPanel);
  for (const std::string& s : IconSizeItems()) ComboBox1->addItem(QString::fromStdString(s));
  sp->addWidget(ComboBox1);
  sp->addWidget(new QLabel("Icon Colors:", SettingsPanel));
  ComboBox2 = new QComboBox(SettingsPanel);
  for (const std::string& s : IconColorItems()) ComboBox2->addItem(QString::fromStdString(s));
  sp->addWidget(ComboBox2);
  SRCheckBox1 = new TSRCheckBox(SettingsPanel);
  SRCheckBox1->SetCaption("Include Windows default 16 color palette when converting an image to an icon");
  SRCheckBox1->SetWordWrap(true);
  // Tall enough for every line the caption wraps to in the column's width.
  SRCheckBox1->resize(kRightColumnWidth, 60);
  SRCheckBox1->setMinimumHeight(std::max(60, SRCheckBox1->FittingSize().height()));
  sp->addWidget(SRCheckBox1);
  SRCheckBox2 = new TSRCheckBox(SettingsPanel);
  SRCheckBox2->SetCaption("Scale image to fit icon size");
  SRCheckBox2->SetWordWrap(true);
  SRCheckBox2->setMinimumHeight(34);
  sp->addWidget(SRCheckBox2);
  MFStar1 = new TMFStar(SettingsPanel);
  MFStar1->setToolTip("Nudge tool");
  MFStar1->setFixedSize(49, 49);
  // The star's presses and releases are picked up in eventFilter, so no subclass is needed to
  // start and stop the nudging.
  MFStar1->installEventFilter(this);
  sp->addWidget(MFStar1, 0, Qt::AlignHCenter);
  Label8 = new QLabel("X:0 Y:0 W:0 H:0", SettingsPanel);
  sp->addWidget(Label8);
  right->addWidget(SettingsPanel);

  Panel6 = new QWidget(rightColumn);
  auto* p6 = new QVBoxLayout(Panel6);
  // The balloon takes the column's whole width: side margins would need more than it has.
  p6->setContentsMargins(0, p6->contentsMargins().top(), 0, p6->contentsMargins().bottom());
  Prompt = new TBalloon(Panel6);
  Prompt->SetCaption(
      "To use the Crop function, place the cursor over the image and, while holding the left mouse button down, "
      "drag out an area. When the mouse button is released the image will be cropped to the area defined by the "
      "resulting box.");
  Prompt->setMinimumSize(180, 210);
  p6->addWidget(Prompt);
  Panel6->hide();
  right->addWidget(Panel6);
  auto* magnifier = new TBox(rightColumn);
  PaintBox3 = magnifier;
  PaintBox3->setFixedSize(49, 49);
  magnifier->OnPaint = [this](QWidget* w) { PaintMagnifier(w); };
  PaintBox3->hide();
  right->addWidget(PaintBox3, 0, Qt::AlignHCenter);

  ButtonColumn = new QWidget(rightColumn);
  auto* bc = new QVBoxLayout(ButtonColumn);
  bc->setContentsMargins(0, 0, 0, 0);
  auto button = [&](const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, ButtonColumn);
    b->setToolTip(hint);
    // In a QDialog a push button is auto-default and takes over the default role when it gets the
    // focus. Turning that off leaves the role with OK.
    b->setAutoDefault(false);
    bc->addWidget(b);
    return b;
  };
  BitBtn5 = button("Export", "Export Image to another format");
  BitBtn8 = button(" Edit", "Edit Entire Image");
  BitBtn4 = button("Effects", "Apply Effects to image before making an icon");
  BitBtn7 = button("Reload", "Reload image");
  BitBtn6 = button("Crop", "Select a portion of image");
  bc->addStretch(1);
  BitBtn1 = button("OK", "Turn selected portion of image into an icon");
  BitBtn1->setDefault(true);
  BitBtn2 = button("Cancel", QString());
  BitBtn3 = button("&Help", QString());
  right->addWidget(ButtonColumn, 1);

  Timer1 = new QTimer(this);
  // Runs for the window's whole life, not just during playback: each tick moves the outline, and
  // during playback it also steps one frame. Playback is therefore about four frames a second,
  // whatever delays the source carries.
  Timer1->setInterval(250);
  connect(Timer1, &QTimer::timeout, this, &TBitMapForm::Timer1Timer);
  Timer1->start();
  NudgeTimer = new QTimer(this);
  NudgeTimer->setInterval(400);
  connect(NudgeTimer, &QTimer::timeout, this, &TBitMapForm::NudgeTick);

  // The activated signal comes from the user's choice alone, so setCurrentIndex in the code does
  // not open the custom size dialog. Code that wants the frame resized calls ComboBox1Change
  // itself. ComboBox2 uses currentIndexChanged and reacts to both.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
  connect(SRCheckBox2, &TSRCheckBox::OnChange, this, [this] { SRCheckBox2Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(irOk); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { CancelOrStopBuild(); });
  connect(BitBtn8, &QPushButton::clicked, this, [this] { done(irEdit); });
  connect(BitBtn3, &QPushButton::clicked, this, [] { ShowHelpContext(18); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
  connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
  connect(BitBtn7, &QPushButton::clicked, this, [this] { TempBrowseButtonClick(); });
  connect(HomeBtn, &QToolButton::clicked, this, [this] { HomeBtnClick(); });
  connect(LeftBtn, &QToolButton::clicked, this, [this] { LeftBtnClick(); });
  connect(RightBtn, &QToolButton::clicked, this, [this] { RightBtnClick(); });
  connect(EndBtn, &QToolButton::clicked, this, [this] { EndBtnClick(); });
  connect(VcrPlay, &QToolButton::clicked, this, [this] { VcrPlayClick(); });
  connect(vcrstop, &QToolButton::clicked, this, [this] { vcrstopClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  ComboBox1->setCurrentIndex(2);
  ComboBox2->setCurrentIndex(2);
  ComboBox2Change();
  QPalette panel = Panel2->palette();
  // Panel2 fills its own background, so this colour shows wherever the panel is not covered by the
  // picture.
  panel.setColor(QPalette::Window, ColorFromTColor(settings_.PanelColor));
  Panel2->setPalette(panel);
}

// Watches the nudge star: a press is turned into a direction from the point hit, a release ends
// the nudging. The event then goes on to QDialog's filter.
bool TBitMapForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MFStar1) {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      MFStar1MouseDown(
          StarDirectionAt(MFStar1->width(), MFStar1->height(), int(e->position().x()), int(e->position().y())));
    } else if (event->type() == QEvent::MouseButtonRelease) {
      MFStar1MouseUp();
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Item 0 stands for a new window and has no data; each further item carries its child window as a
// QObject pointer. SpeedButton2Click depends on both, so an item placed before the first would
// break its test for 0.
void TBitMapForm::FillTargets() {
  ComboBox3->clear();
  ComboBox3->addItem("New Icon Window");
  if (commands_) {
    std::vector<TChildForm*> children = commands_->Children();
    // Walks the children from last to first, so the last one in the list stands right under the
    // new window entry.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      TChildForm* child = *it;
      const int kind = child->doc.DocKind;
      // Windows with a DocKind outside 0 to 2 are not offered as targets.
      if (kind < 0 || kind > 2) continue;
      ComboBox3->addItem(QString::fromStdString(TargetItemText(child->Caption().toStdString(), kind)),
                         QVariant::fromValue(static_cast<QObject*>(child)));
    }
  }
  ComboBox3->setCurrentIndex(0);
}

// ---- Filling ----

void TBitMapForm::SetPicture(const TImportPicture& picture) {
  picture_ = picture;
  // From here on SetSource and ShowModal leave the picture alone; without the flag ShowModal would
  // overwrite it with its argument.
  loaded_ = true;
  ApplyPicture();
}

void TBitMapForm::LoadSourceFile(const std::string& file, const std::string& typeExtension) {
  // The file is read before any member changes, so an exception here leaves the earlier source
  // name, age and frames as they were within this method.
  TImportSource source = LoadImportSource(file, typeExtension, settings_.PaperColor);
  SourceFile = file;
  SourceFileAge = FileAgeOf(file);
  SourceKind = source.Kind;
  // Frames of the previous source go before the kinds part ways, since a clip or a still picture
  // does not fill frames_ again.
  frames_.clear();
  FrameIndex = 0;
  BitBtn6->setEnabled(true);
  if (source.Kind == 1) {
    if (!OpenClip(file))
      throw Exception("Unable to open " + fs::path(file).filename().string() + ": " + avi_->OpenError());
    // The frames that are whole play; the user is told the clip is not all there, as for a
    // damaged picture.
    const std::string note = avi_->CutShortNote();
    if (!note.empty()) Tell("Error", fs::path(file).filename().string() + ": " + note);
    return;
  }
  if (source.Kind == 3) {
    // FLI and FLC animations are not read: the frame controls show, without frames, over the
    // picture the window had.
    SetFrameControls(true);
    Label4->setText("1");
    Label2->setText(QString::fromStdString(FramesOutOfText(FlicFrameCount)));
    BitBtn6->setEnabled(false);
    return;
  }
  // Kinds 1 and 3 have returned by now; what is left is a picture with frames (2) or a still one,
  // and both show the picture that was read.
  picture_ = std::move(source.Picture);
  loaded_ = true;
  if (source.Kind == 2) {
    frames_ = std::move(source.Frames);
    frameParams_ = RasterImage();
    frameParams_.options.transparent = picture_.HasTransparent;
    frameParams_.options.transparentColor = picture_.TransparentColor;
    SetFrameControls(true);
    Label2->setText(QString::fromStdString(FramesOutOfText(int(frames_.size()))));
    Label4->setText("1");
    // Each frame step replaces picture_.Bitmap from frames_, so a crop would be gone at the next
    // step. The button is enabled again at the top of the next load.
    BitBtn6->setEnabled(false);
  } else {
    SetFrameControls(false);
  }
  ApplyPicture();
  if (!source.Warning.empty()) Tell("Error", source.Warning);
  if (!source.Note.empty()) Tell("Information", source.Note);
}

// Returns false when the player cannot open the file, and the caller then takes the reason from
// OpenError(). On success the first frame is already on display.
bool TBitMapForm::OpenClip(const std::string& file) {
  // One player for the window: a reloaded clip is the one stepping, play and the animation use.
  if (!avi_) {
    avi_ = new TDCAVIPlay(this);
    avi_->hide();
  } else {
    avi_->GrabBitmap = nullptr;
    avi_->Close();
  }
  avi_->SetFileName(file);
  if (!avi_->Open()) return false;
  // The bitmap gets the clip's frame size before the player receives its address, and the address
  // is handed over only once the clip is open.
  grab_.SetSize(avi_->FrameWidth(), avi_->FrameHeight());
  avi_->GrabBitmap = &grab_;
  SourceKind = 1;
  SetFrameControls(true);
  Label2->setText(QString::fromStdString(FramesOutOfText(avi_->FrameCount())));
  BitBtn6->setEnabled(false);
  // A fresh picture drops the colour map and the transparent colour of whatever was shown before;
  // ShowFramePicture fills in the pixels.
  picture_ = TImportPicture();
  loaded_ = true;
  ShowFramePicture(0);
  return true;
}

void TBitMapForm::SetFrameControls(bool shown) { ProgressPanel->setVisible(shown); }

// Must follow each change of picture_.Bitmap. It renews the displayed copy and makes Image1,
// Panel2 and PaintBox2 agree in size, but it leaves the frame's position and size alone.
void TBitMapForm::ApplyPicture() {
  // The copy gives shown_ pixels of its own, so it stays valid when picture_.Bitmap is given new
  // contents or another size.
  shown_ = ConstImageOf(picture_.Bitmap).copy();
  const int w = picture_.Bitmap.Width(), h = picture_.Bitmap.Height();
  // When scaling is on, the picture is displayed at the frame's size, as it will look in the icon:
  // a 300 x 200 picture under a 32 x 32 frame is shown as 32 x 32.
  if (SRCheckBox2->Checked()) {
    Image1->resize(PaintBox1->size());
  } else {
    Image1->resize(w, h);
  }
  Panel2->resize(Image1->size());
  PaintBox2->resize(Image1->size());
  Image1->update();
  PaintBox1->update();
}

void TBitMapForm::SetSource(const TImportPicture& picture) {
  // A file read by the window keeps its own picture and parameters.
  if (!loaded_) SetPicture(picture);
}

int TBitMapForm::ShowModal(const TBitmap32& picture) {
  // The argument counts only when no picture was set or loaded before; a file's picture, with its
  // colour map and transparency, wins.
  if (!loaded_) {
    picture_.Bitmap.Assign(picture);
    loaded_ = true;
    ApplyPicture();
  }
  ComboBox1->setCurrentIndex(SizeIndex);
  ComboBox2->setCurrentIndex(Choice.ColorIndex);
  // FormShow: the icon size from the picture's.
  ComboBox1->setCurrentIndex(PresetSizeIndex(picture_.Bitmap.Width(), picture_.Bitmap.Height()));
  // Setting the index does not raise activated, so the frame is resized by a direct call.
  ComboBox1Change();
  const int result = Runner() ? Runner()(*this) : exec();
  // What the hand-over reads.
  Choice.Result = result;
  Choice.ColorIndex = ComboBox2->currentIndex();
  Choice.Stretch = SRCheckBox2->Checked();
  Choice.IncludeWindows16 = SRCheckBox1->Checked();
  // The frame is reported as it stands: its corner can be negative or lie past the picture's edge,
  // since moving it does not clamp.
  const QRect f = Frame();
  Choice.FrameLeft = f.left();
  Choice.FrameTop = f.top();
  Choice.FrameWidth = f.width();
  Choice.FrameHeight = f.height();
  return result;
}

// ---- Frame ----

QRect TBitMapForm::Frame() const { return PaintBox1->geometry(); }

void TBitMapForm::SetFramePos(int left, int top) {
  // Nothing is clamped here: the frame may hang over the picture's edge, and FillImage gives the
  // part outside as transparent paper.
  PaintBox1->move(left, top);
  UpdateLabel8();
  Image1->update();
}

void TBitMapForm::SetFrameSize(int w, int h) {
  // A side of 0 or less becomes 1, so the frame stays visible and FillImage gets a real size to
  // work with.
  PaintBox1->resize(std::max(1, w), std::max(1, h));
  UpdateLabel8();
}

void TBitMapForm::UpdateLabel8() {
  const QRect f = Frame();
  Label8->setText(QString::fromStdString(PositionText(f.left(), f.top(), f.width(), f.height())));
}

// Positions 0 to 5 give square frames, position 6 asks for a size, and no choice (-1) leaves the
// frame as it is. Called by the user's choice and directly by ShowModal and the reload.
void TBitMapForm::ComboBox1Change() {
  const int index = ComboBox1->currentIndex();
  if (index >= 0 && index < 6) {
    const int side = FrameSideOfSizeIndex(index);
    SetFrameSize(side, side);
  } else if (index == 6) {
    bool fit = false;
    std::optional<TFrameSize> size;
    const TFrameSize start{PaintBox1->width(), PaintBox1->height()};
    // A hook can answer in place of the dialog. Either way an empty size means the user gave up,
    // and the frame keeps its old size.
    if (AskCustomSize) {
      size = AskCustomSize(start, fit);
    } else {
      // The new icon form is borrowed for this question: its two combo boxes and their labels are
      // hidden, and the panel with the width and height boxes is shown, starting from the present
      // frame.
      TNewIconForm dialog(this);
      dialog.setWindowTitle("Custom Size");
      dialog.Label1->setText("Please choose the Custom size for this icon");
      dialog.ComboBox1->hide();
      dialog.ComboBox2->hide();
      if (dialog.Label2) dialog.Label2->hide();
      if (dialog.Label3) dialog.Label3->hide();
      dialog.SpinEdit1->setValue(start.Width);
      dialog.SpinEdit2->setValue(start.Height);
      dialog.Panel3->move(40, dialog.Panel3->y());
      dialog.Panel3->show();
      dialog.CheckBox1->show();
      dialog.CheckBox1->setChecked(false);
      dialog.CheckBox1->setText("Scale icon to fit image size");
      if (dialog.exec() == QDialog::Accepted) {
        fit = dialog.CheckBox1->isChecked();
        size = TFrameSize{dialog.SpinEdit1->value(), dialog.SpinEdit2->value()};
      }
    }
    if (size) {
      const TFrameSize s = CustomFrameSize(fit, Image1->width(), Image1->height(), size->Width, size->Height);
      SetFrameSize(s.Width, s.Height);
    }
  }
  // While scaling is on, the picture is displayed at the frame's size, so a new frame size has to
  // be carried over to Image1 and its panel.
  if (SRCheckBox2->Checked()) {
    Image1->resize(PaintBox1->size());
    Panel2->resize(Image1->size());
  }
}

// The palette box can be used for 2, 16 and 256 colours and is grey for the last two choices,
// where FillImage does no reduction.
void TBitMapForm::ComboBox2Change() { SRCheckBox1->setEnabled(ComboBox2->currentIndex() < 3); }

// Brings the frame and the scroll bars back to the corner before resizing. With scaling on, the
// frame at 0,0 then covers the shrunken picture exactly; with it off, the picture returns to its
// own size. Code that sets the box by SetChecked calls this as well.
void TBitMapForm::SRCheckBox2Click() {
  PaintBox1->move(0, 0);
  ScrollBox1->horizontalScrollBar()->setValue(0);
  ScrollBox1->verticalScrollBar()->setValue(0);
  if (SRCheckBox2->Checked())
    Image1->resize(PaintBox1->size());
  else
    Image1->resize(picture_.Bitmap.Width(), picture_.Bitmap.Height());
  Panel2->resize(Image1->size());
  UpdateLabel8();
  Image1->update();
}

void TBitMapForm::Image1Click(int x, int y) {
  if (cropMode_) return;
  // Centres the frame on the point: a click at 100,80 with a 32 x 32 frame moves its corner to
  // 84,64.
  PaintBox1->move(x - PaintBox1->width() / 2, y - PaintBox1->height() / 2);
  // The read-out shows the point clicked.
  Label8->setText(QString::fromStdString(PositionText(x, y, PaintBox1->width(), PaintBox1->height())));
  Image1->update();
}

void TBitMapForm::PaintBox1MouseDown(int x, int y) {
  Dragging = true;
  // The point is kept in the frame's own coordinates, that is, where inside the frame it was taken
  // hold of.
  pressX_ = x;
  pressY_ = y;
}

void TBitMapForm::PaintBox1MouseMove(int x, int y) {
  if (!Dragging || cropMode_) return;
  // The frame moves under the cursor, so the difference to the press point is the step still to
  // make. Held at 10 with the frame at 40, a move to 13 puts the frame at 43, where the cursor is
  // at 10 inside it again.
  SetFramePos(PaintBox1->x() + x - pressX_, PaintBox1->y() + y - pressY_);
}

void TBitMapForm::PaintBox1MouseUp() { Dragging = false; }

void TBitMapForm::PaintBox1DblClick() { done(irOk); }

void TBitMapForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    done(irOk);
    return;
  }
  // QDialog would reject at once on Escape. Going through CancelOrStopBuild makes the key act like
  // the Cancel button, which during a build stops the build and keeps the window.
  if (event->key() == Qt::Key_Escape) {
    CancelOrStopBuild();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TBitMapForm::PaintFrame(QWidget* box) {
  QPainter p(box);
  // The inverting outline stands in for an XOR pen: white in difference mode inverts what lies
  // under it, so the frame shows on any picture.
  p.setCompositionMode(QPainter::CompositionMode_Difference);
  QPen pen(Qt::white);
  pen.setWidth(1);
  pen.setStyle(dotted_ ? Qt::DotLine : Qt::DashDotLine);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // A one-pixel pen covers one pixel more than the width given: for a 32-pixel box the line runs
  // from 0 to 31, the last pixel inside it.
  p.drawRect(0, 0, box->width() - 1, box->height() - 1);
}

void TBitMapForm::Timer1Timer() {
  // Playback has no timer of its own: each tick presses the next-frame button, and NextFrameOf
  // decides what follows the last frame.
  if (playing_ && SourceKind >= 1) RightBtnClick();
  // Marching ants: the pen switches every tick, so the outline crawls.
  dotted_ = !dotted_;
  if (PaintBox1->isVisible()) PaintBox1->update();
}

// ---- Nudge star ----

void TBitMapForm::MFStar1MouseDown(int direction) {
  nudgeDirection_ = direction;
  Nudging = true;
  // Left and up are -1, right and down are 1. A direction that is none of the four gives 0 on both
  // axes, so the ticks then leave the frame where it is.
  NudgeX = direction == sdLeft ? -1 : direction == sdRight ? 1 : 0;
  NudgeY = direction == sdUp ? -1 : direction == sdDown ? 1 : 0;
  // The first step comes after the timer's 400 ms, not with the press itself, so a quick click on
  // the star ends before the frame has moved.
  NudgeTimer->start();
}

void TBitMapForm::MFStar1MouseUp() {
  Nudging = false;
  NudgeTimer->stop();
}

void TBitMapForm::NudgeTick() {
  if (!Nudging) return;
  SetFramePos(PaintBox1->x() + NudgeX, PaintBox1->y() + NudgeY);
}

// ---- Crop ----

void TBitMapForm::BitBtn6Click() {
  // The drag points are used as picture pixels, so the picture has to be shown at its own size:
  // scaling is turned off before crop mode starts. A second press of the button while in crop mode
  // leaves it without cutting.
  SRCheckBox2->SetChecked(false);
  SRCheckBox2Click();
  if (cropMode_) {
    LeaveCrop();
    return;
  }
  cropMode_ = true;
  BitBtn4->setEnabled(false);
  BitBtn5->setEnabled(false);
  SettingsPanel->hide();
  Panel6->show();
  PaintBox1->hide();
  MFStar1->hide();
  // The crop box covers the whole picture and is raised above the frame, so that it gets the mouse
  // everywhere on it. LeaveCrop undoes the hiding and disabling done here, and the two must stay
  // in step.
  PaintBox2->setGeometry(0, 0, Image1->width(), Image1->height());
  PaintBox2->show();
  PaintBox2->raise();
  PaintBox3->show();
  DragStartX = DragStartY = DragEndX = DragEndY = 0;
}

void TBitMapForm::LeaveCrop() {
  cropMode_ = false;
  Panel6->hide();
  SettingsPanel->show();
  PaintBox2->hide();
  PaintBox3->hide();
  PaintBox1->show();
  MFStar1->show();
  // The flag is shared with the dragging of the frame, so it must not stay set when PaintBox1
  // becomes visible again.
  Dragging = false;
  BitBtn4->setEnabled(true);
  BitBtn5->setEnabled(true);
}

void TBitMapForm::PaintBox2MouseDown(int x, int y, bool shift) {
  if (!cropMode_) return;
  Dragging = true;
  // The grab keeps the drag inside the picture: the point is clamped to its area.
  x = std::clamp(x, 0, picture_.Bitmap.Width());
  y = std::clamp(y, 0, picture_.Bitmap.Height());
  // With Shift held the area starts at the picture's top left corner, wherever the press was.
  // Start and end begin equal, so until the mouse moves there is no area to cut.
  DragStartX = DragEndX = shift ? 0 : x;
  DragStartY = DragEndY = shift ? 0 : y;
  // With the grab, moves and the release still arrive when the cursor leaves the box.
  // PaintBox2MouseUp must release it, or other widgets would get no mouse input.
  PaintBox2->grabMouse();
  PaintBox2->update();
}

void TBitMapForm::PaintBox2MouseMove(int x, int y) {
  if (!cropMode_) return;
  x = std::clamp(x, 0, picture_.Bitmap.Width());
  y = std::clamp(y, 0, picture_.Bitmap.Height());
  // The magnifier follows each move; what comes after the Dragging test is for a drag in progress.
  magnifierX_ = x;
  magnifierY_ = y;
  PaintBox3->update();
  if (!Dragging) return;
  DragEndX = x;
  DragEndY = y;
  Label8->setText(
      QString::fromStdString(PositionText(x, y, std::abs(DragEndX - DragStartX), std::abs(DragEndY - DragStartY))));
  QScrollBar* h = ScrollBox1->horizontalScrollBar();
  QScrollBar* v = ScrollBox1->verticalScrollBar();
  // Scrolls the view along when the drag comes near its edge; a step of 0 means no scrolling on
  // that axis. The scroll bar itself keeps the value within its range.
  if (const int dx = CropScrollStep(x, h->value(), ScrollBox1->viewport()->width())) h->setValue(h->value() + dx);
  if (const int dy = CropScrollStep(y, v->value(), ScrollBox1->viewport()->height())) v->setValue(v->value() + dy);
  PaintBox2->update();
}

// Ends crop mode whatever happened: a release without a drag, or an area that CropRectangle turns
// down, leaves the picture as it was.
void TBitMapForm::PaintBox2MouseUp() {
  if (!cropMode_) return;
  PaintBox2->releaseMouse();
  if (Dragging) {
    const TCropRect r =
        CropRectangle(DragStartX, DragStartY, DragEndX, DragEndY, picture_.Bitmap.Width(), picture_.Bitmap.Height());
    if (r.Crops) {
      // The rows are gathered in a second bitmap, because the picture is still being read while
      // they are copied.
      TBitmap32 cut;
      cut.SetSize(r.Width, r.Height);
      for (int y = 0; y < r.Height; ++y)
        std::copy_n(picture_.Bitmap.Bits() + int64_t(r.Y + y) * picture_.Bitmap.Width() + r.X, r.Width,
                    cut.Bits() + int64_t(y) * r.Width);
      picture_.Bitmap.Assign(cut);
      ApplyPicture();
    }
  }
  LeaveCrop();
}

void TBitMapForm::PaintCrop(QWidget* box) {
  if (!Dragging) return;
  QPainter p(box);
  p.setCompositionMode(QPainter::CompositionMode_Difference);
  QPen pen(Qt::white);
  pen.setWidth(3);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // Normalising lets the drag run in any direction; dragged up or left, the end lies before the
  // start.
  p.drawRect(QRect(QPoint(DragStartX, DragStartY), QPoint(DragEndX, DragEndY)).normalized());
}

void TBitMapForm::PaintMagnifier(QWidget* box) {
  QPainter p(box);
  p.fillRect(box->rect(), Qt::black);
  // Without a point or a picture the box stays black.
  if (magnifierX_ < 0 || picture_.Bitmap.Empty()) return;
  const TMagnifierSource m =
      MagnifierSourceAt(magnifierX_, magnifierY_, picture_.Bitmap.Width(), picture_.Bitmap.Height());
  // Near an edge, or in a picture smaller than the magnifier's field, fewer cells exist; the
  // source is cut to those and the rest stays black instead of being stretched.
  const int w = std::min(kMagnifierCells, picture_.Bitmap.Width() - m.Left);
  const int h = std::min(kMagnifierCells, picture_.Bitmap.Height() - m.Top);
  p.drawImage(QRect(0, 0, w * kMagnifierZoom, h * kMagnifierZoom), shown_, QRect(m.Left, m.Top, w, h));
  const QRect cell(m.CellX * kMagnifierZoom, m.CellY * kMagnifierZoom, kMagnifierZoom, kMagnifierZoom);
  p.setPen(Qt::black);
  // The black ring lies just outside the cell and the white one just inside it, so one of them
  // stands out on light and dark pixels alike.
  p.drawRect(cell.adjusted(-1, -1, 0, 0));
  p.setPen(Qt::white);
  p.drawRect(cell.adjusted(0, 0, -1, -1));
}

// ---- Effects and reload ----

void TBitMapForm::BitBtn4Click() {
  EffectsDialogRequest request;
  TBitmap32 source;
  // The effects dialog works from a copy, so the picture stays as it is when no answer comes back.
  source.Assign(picture_.Bitmap);
  request.source = &source;
  request.page = "Brightness";
  request.textureDir = settings_.TextureDir;
  request.pluginDir = settings_.PluginDir;
  std::optional<EffectsDialogAnswer> answer = OpenEffects ? OpenEffects(request) : std::nullopt;
  if (!answer) return;
  // An empty folder in the answer keeps the folder known so far; a new one is offered the next
  // time the dialog opens.
  settings_.TextureDir = answer->textureDir.empty() ? settings_.TextureDir : answer->textureDir;
  settings_.PluginDir = answer->pluginDir.empty() ? settings_.PluginDir : answer->pluginDir;
  // The effect goes into the shown pixels alone, not into frames_ or the clip, so the next frame
  // step brings an untouched frame.
  picture_.Bitmap.Assign(answer->result);
  ApplyPicture();
}

void TBitMapForm::TempBrowseButtonClick() {
  std::string file;
  // With no source file there is nothing to compare, so the user is asked for one. An unchanged
  // file also leads to the question, which makes the button a way to open another picture.
  const int64_t age = SourceFile.empty() ? -1 : FileAgeOf(SourceFile);
  if (!SourceFile.empty() && age != SourceFileAge) {
    // The file changed on disk since it was loaded: read it again without asking.
    file = SourceFile;
  } else if (ChooseReloadFile) {
    file = ChooseReloadFile();
  } else {
    const std::vector<std::string> chosen = ::ChooseFilesToOpen(
        {.Parent = this,
         .Title = "Reload Image",
         .Filter = "Tessarine files|*.BMP;*.PCX;*.JPG;*.PNG;*.TIF;*.GIF;*.AVI|Bitmap File (BMP)|*.Bmp|BitMap File "
                   "(PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File (PNG)|*.Png|BitMap File (TIF)|*.Tif|Bitmap "
                   "File (GIF)|*.GIF|All files (*.* )|*.*",
         .InitialDir = SourceFile.empty() ? std::string() : fs::path(SourceFile).parent_path().string()});
    if (!chosen.empty()) file = chosen.front();
  }
  if (file.empty()) return;
  // Taken before loading, as the user's present choice is one of the inputs for the new colour
  // index below.
  const int colorIndex = ComboBox2->currentIndex();
  SourceKind = 0;
  Dragging = false;
  // Scaling goes off and its box is freed again, because an earlier two-colour picture may have
  // left it ticked and disabled.
  SRCheckBox2->SetChecked(false);
  SRCheckBox2->setEnabled(true);
  SRCheckBox2Click();
  SpinEdit1->setValue(1);
  try {
    LoadSourceFile(file);
  } catch (const std::exception& e) {
    Tell("Error", e.what());
    return;
  }
  // The colour map of the picture sets the program's palette and the colour choice.
  const int mapCount = int(picture_.ColorMap.size());
  if (UpperExtension(file) != ".WMF") {
    if (mapCount > 0) {
      PaletteEntries entries{};
      for (int i = 0; i < mapCount && i < 256; ++i)
        entries[size_t(i)] = {uint8_t(picture_.ColorMap[size_t(i)] >> 16), uint8_t(picture_.ColorMap[size_t(i)] >> 8),
                              uint8_t(picture_.ColorMap[size_t(i)]), 0};
      SetAppPaletteEntries(entries, 256);
    }
    ComboBox1->setCurrentIndex(2);
    ComboBox1Change();
    ComboBox2->setCurrentIndex(ColorIndexOfMapCount(mapCount, colorIndex, DeepDisplay));
    // A map of exactly two colours turns scaling on and locks it until the next reload.
    if (mapCount == 2) {
      SRCheckBox2->SetChecked(true);
      SRCheckBox2Click();
      SRCheckBox2->setEnabled(false);
    }
  }
  SpeedButton2->setEnabled(false);
  Label3->setEnabled(false);
  ComboBox3->setEnabled(false);
}

// ---- Frames ----

int TBitMapForm::FrameCount() const {
  // A still picture has 0 frames, although it has a picture. Positions are counted from 0, in
  // frames_ as in the player, while Label4 shows them from 1.
  if (SourceKind == 1) return avi_ ? avi_->FrameCount() : 0;
  if (SourceKind == 2) return int(frames_.size());
  return 0;
}

int TBitMapForm::Position() const {
  if (SourceKind == 1) return avi_ ? avi_->CurrentFrame() : 0;
  return FrameIndex;
}

bool TBitMapForm::Playing() const { return playing_; }

void TBitMapForm::ShowFramePicture(int position) {
  if (SourceKind == 1 && avi_) {
    // The player puts the frame into grab_, whose address it was given in OpenClip; the picture
    // then takes a copy, so later seeks do not touch it.
    avi_->SeekFrame(position);
    picture_.Bitmap.Assign(grab_);
    TColor32* px = picture_.Bitmap.Bits();
    // Sets the alpha byte and leaves the colour: 0x00123456 becomes 0xFF123456. Otherwise a clip's
    // pixels with alpha 0 would count as transparent when an icon is made.
    for (int64_t i = 0, n = int64_t(grab_.Width()) * grab_.Height(); i < n; ++i) px[i] |= 0xFF000000u;
    picture_.BitsPerSample = 8;
    picture_.SamplesPerPixel = 3;
    Label4->setText(QString::number(position + 1));
  } else if (SourceKind == 2 && position >= 0 && position < int(frames_.size())) {
    FrameIndex = position;
    FrameToBitmap(frames_[size_t(position)], picture_.Bitmap);
    Label4->setText(QString::number(position + 1));
  } else {
    // A position outside frames_, or a source without frames, leaves the picture and the label
    // unchanged.
    return;
  }
  ApplyPicture();
}

void TBitMapForm::HomeBtnClick() { ShowFramePicture(0); }
void TBitMapForm::LeftBtnClick() { ShowFramePicture(PreviousFrameOf(Position(), FrameCount())); }
void TBitMapForm::RightBtnClick() { ShowFramePicture(NextFrameOf(Position(), FrameCount())); }
void TBitMapForm::EndBtnClick() { ShowFramePicture(LastFrameOf(FrameCount())); }

// Crop is not in this group: for clips and pictures with frames it is already disabled by loading,
// and enabling it here would turn it on by mistake. Cancel stays usable during playback.
void TBitMapForm::EnableForPlay(bool enabled) {
  SpeedButton1->setEnabled(enabled);
  SettingsPanel->setEnabled(enabled);
  BitBtn4->setEnabled(enabled);
  BitBtn5->setEnabled(enabled);
  BitBtn7->setEnabled(enabled);
  BitBtn8->setEnabled(enabled);
}

void TBitMapForm::VcrPlayClick() {
  EnableForPlay(false);
  PaintBox1->hide();
  VcrPlay->hide();
  vcrstop->show();
  playing_ = true;
  // Starting a running timer begins its interval anew, so the first frame stays for the full 250
  // ms.
  Timer1->start();
  // A clip plays from its beginning, while a picture's frames go on from the one on display.
  if (SourceKind == 1) ShowFramePicture(0);
}

void TBitMapForm::vcrstopClick() {
  EnableForPlay(true);
  if (SourceKind == 1 || SourceKind == 2) PaintBox1->show();
  vcrstop->hide();
  VcrPlay->show();
  // Timer1 is not stopped, since it also moves the outline; clearing the flag is enough to end the
  // stepping.
  playing_ = false;
}

// ---- Images for documents ----

void TBitMapForm::FillImage(TChildForm& target, tMultiRec& record, int colorCode, bool transparentKnown,
                            TColor32 transparent) {
  // Builds the image for one record from the picture, makes it the document's current image and
  // reduces it to the chosen colours. The record must already be in the target's list, because its
  // place there is looked up below.
  const QRect f = Frame();
  // The record's own size counts; a side of 0 falls back to the frame's.
  const int w = record.Width > 0 ? record.Width : f.width();
  const int h = record.Height > 0 ? record.Height : f.height();
  TBitmap32 image;
  image.SetSize(w, h);
  // The paper colour with alpha 0 stands for transparent throughout: the colour is there for
  // formats and palettes that hold no alpha.
  const TColor32 clear = settings_.PaperColor & 0x00FFFFFFu;
  TBitmap32& src = picture_.Bitmap;
  // The picture's transparency goes as far as the image's colours can hold it.
  const bool hasAlpha = PictureHasAlpha(src);
  if (SRCheckBox2->Checked()) {
    // Colours weighted by alpha: what lay hidden under transparent pixels stays out of the edges.
    ResampleBitmap32WithAlpha(image.View(), w, h, src.View(), src.Width(), src.Height(), Lanczos3Filter, 3.0f);
    for (int64_t i = 0, n = int64_t(w) * h; i < n; ++i)
      image.Bits()[i] = ImportedPixel(image.Bits()[i], hasAlpha, colorCode, clear);
  } else {
    // Nothing is read beyond the picture: the part of the frame outside it is paper, alpha 0.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The frame can begin left of or above the picture. With its left edge at -5, columns 0 to
        // 4 of the image are clear and column 5 reads the picture's column 0.
        const int64_t sx = int64_t(f.left()) + x, sy = int64_t(f.top()) + y;
        const bool inside = sx >= 0 && sy >= 0 && sx < src.Width() && sy < src.Height();
        image.Bits()[int64_t(y) * w + x] =
            inside ? ImportedPixel(src.Bits()[sy * src.Width() + sx], hasAlpha, colorCode, clear) : clear;
      }
  }
  if (transparentKnown)
    for (int64_t i = 0, n = int64_t(w) * h; i < n; ++i)
      if ((image.Bits()[i] & 0x00FFFFFFu) == (transparent & 0x00FFFFFFu)) image.Bits()[i] = clear;
  // The picture's colour map into the program's, the document's and the image's palettes.
  Document& doc = target.doc;
  for (size_t i = 0; i < picture_.ColorMap.size() && i < 256; ++i) {
    const PaletteEntry e{uint8_t(picture_.ColorMap[i] >> 16), uint8_t(picture_.ColorMap[i] >> 8),
                         uint8_t(picture_.ColorMap[i]), 0};
    doc.DocPalette.entries[i] = e;
    record.Palette.entries[i] = e;
    // The program's palette may not exist; the document's and the record's are set in any case.
    if (AppPalette()) AppPalette()->entries[i] = e;
  }
  record.Image.Assign(image);
  int index = 0;
  for (const tMultiRec* r = doc.Images.Head(); r != nullptr && r != &record; r = r->Next) ++index;
  // Reduce is given the window and not the record, so the record has to be current and shown
  // before the reduction runs.
  doc.SetCurrentIndex(index);
  doc.ShowImage(record);
  switch (colorCode) {
    case 2:
      ImportReduction().Reduce(target, TImportReduce::N2Colors);
      break;
    case 16:
      ImportReduction().Reduce(target,
                               SRCheckBox1->Checked() ? TImportReduce::N16WindowColors : TImportReduce::N16Colors);
      break;
    case 256:
      ImportReduction().Reduce(target, TImportReduce::N256Colors);
      // With the box ticked, 256 colours take two passes, the second bringing in the Windows
      // colours. For 16 colours the box picks one of two reductions instead.
      if (SRCheckBox1->Checked()) ImportReduction().Reduce(target, TImportReduce::N256WinColorsKeepDefault);
      break;
    default:
      break;
  }
  // Comes last, so that what is stored is the reduced image.
  doc.StoreCurrentImage();
}

void TBitMapForm::TakeFrameDelay(int frame, tMultiRec& record) const {
  // A picture's frames carry their display times (a GIF's in 1/100 s); a clip's frames keep
  // the animation's rate. A frame without a time takes the default one, not the time of the
  // frame its record was made beside.
  if (SourceKind != 2 || frame < 0 || frame >= int(frames_.size())) return;
  const int delay = frames_[size_t(frame)].delay;
  // The floor of 1 keeps a very short display time from ending up as no time at all.
  record.Delay = delay > 0 ? std::max(1, TicksOfGifDelay(delay)) : tMultiRec().Delay;
}

void TBitMapForm::CancelOrStopBuild() {
  // While an animation is being built, Cancel stops the build and keeps the frames made so
  // far; the window stays, as after a failed build.
  if (building_) {
    stopBuild_ = true;
    return;
  }
  done(irCancel);
}

// Makes a new animation window from the chosen frames. The list is worked out and the size,
// colours and transparency are read before the controls are locked, so each frame is made with the
// same settings even though events are handled between frames.
void TBitMapForm::SpeedButton1Click() {
  if (!commands_ || (SourceKind != 1 && SourceKind != 2)) return;
  const int count = FrameCount();
  const std::vector<int> frames = AniFrameList(count, SpinEdit1->value(), Position());
  if (frames.empty()) return;
  const QRect f = Frame();
  // With no choice in the box the index is -1; it becomes 0, and so 2 colours.
  const int colorIndex = std::max(0, ComboBox2->currentIndex());
  const int c = kColorCodes[std::min(colorIndex, 4)];
  const bool transparentKnown = SourceKind == 2 && picture_.HasTransparent;
  const TColor32 transparent = picture_.TransparentColor;
  // Read by CancelOrStopBuild while processEvents runs below; it must be false again at the end,
  // or Cancel would no longer close the window.
  building_ = true;
  stopBuild_ = false;
  // Cancel stays enabled: it stops the build.
  QList<QWidget*> disabled = {HomeBtn, LeftBtn, RightBtn, EndBtn,  SpeedButton1, SettingsPanel, SpinEdit1,
                              BitBtn5, BitBtn8, BitBtn4,  BitBtn7, BitBtn6,      BitBtn1,       BitBtn3};
  // What was disabled before (Crop for a picture's frames) stays so after.
  std::vector<bool> wasEnabled;
  // WA_ForceDisabled tells whether the widget was disabled itself. isEnabled() would also be false
  // because of a disabled parent, and restoring from it would leave the widget disabled for good.
  for (QWidget* w : disabled) wasEnabled.push_back(!w->testAttribute(Qt::WA_ForceDisabled));
  for (QWidget* w : disabled) w->setEnabled(false);
  PaintBox1->hide();
  Panel5->show();
  Gauge1->setRange(0, int(frames.size()));
  Gauge1->setValue(0);
  try {
    // The last frame first, then each earlier one at the head of the list: ascending order.
    ShowFramePicture(frames.back());
    TChildForm* anim = commands_->NewFile("", f.width(), f.height(), colorIndex, nkAnimation);
    if (anim == nullptr) throw Exception("The animation could not be made.");
    // Each frame is reduced to the chosen colours as it is added; the frames before it were
    // reduced when they came, so reducing them again would only make every frame cost more
    // than the one before.
    struct FrameByFrame {
      // The destructor clears the flag on each way out of the block, a stopped build and an
      // exception included, so later reductions in that window work on all its images again.
      Document& doc;
      explicit FrameByFrame(Document& d) : doc(d) { doc.ReducesCurrentFrameOnly = true; }
      ~FrameByFrame() { doc.ReducesCurrentFrameOnly = false; }
    } frameByFrame(anim->doc);
    // The new file already holds one image, and the last frame goes into it; the loop adds records
    // for the others.
    FillImage(*anim, *anim->doc.Images.Head(), c, transparentKnown, transparent);
    TakeFrameDelay(frames.back(), *anim->doc.Images.Head());
    Gauge1->setValue(1);
    // Starts at the second to last frame. For the frames 0, 3 and 6, frame 6 is in place, then 3
    // and 0 each go in at the head, giving 0, 3, 6. Stopped after two, the animation holds 3 and
    // 6.
    for (auto it = frames.rbegin() + 1; it != frames.rend(); ++it) {
      // Lets the gauge repaint and a click on Cancel come through; without it stopBuild_ could not
      // change during the loop.
      QApplication::processEvents();
      if (stopBuild_) break;
      ShowFramePicture(*it);
      tMultiRec* made = anim->doc.NewMultiIcon(f.width(), f.height(), true, anim->doc.Images.Head(), c);
      if (made == nullptr) throw Exception("The frame could not be added.");
      made->Width = f.width();
      made->Height = f.height();
      FillImage(*anim, *made, c, transparentKnown, transparent);
      TakeFrameDelay(*it, *made);
      anim->doc.RenumberImages();
      Gauge1->setValue(Gauge1->value() + 1);
    }
    // Reached after a stopped build as well, so the frames made so far are shown from the first
    // one.
    anim->ShowDocument(0);
  } catch (const std::exception& e) {
    // The window stays usable and the part-built animation stays open; the user is told.
    Tell("Error", std::string("The animation could not be completed: ") + e.what());
  }
  // The same order as the list of widgets: each one goes back to its own earlier state, after a
  // failure too.
  for (qsizetype i = 0; i < disabled.size(); ++i) disabled[i]->setEnabled(wasEnabled[size_t(i)]);
  Panel5->hide();
  vcrstop->hide();
  VcrPlay->show();
  // The play button is not among the disabled ones, so playback begun during the build ends here,
  // together with its stop button.
  playing_ = false;
  PaintBox1->show();
  building_ = false;
  stopBuild_ = false;
}

void TBitMapForm::SpeedButton2Click() {
  if (!commands_) return;
  const QRect f = Frame();
  const int colorIndex = ComboBox2->currentIndex();
  // With no colour chosen the code is 0, for which FillImage does no reduction.
  const int c = colorIndex >= 0 && colorIndex < 5 ? kColorCodes[colorIndex] : 0;
  const int item = ComboBox3->currentIndex();
  if (item <= 0) {
    TChildForm* made = commands_->NewFile("", f.width(), f.height(), std::max(0, colorIndex), nkSingleIcon);
    if (made == nullptr) return;
    // The picture's transparent colour is not passed on here, unlike in the animation;
    // transparency comes from the pixels' alpha.
    FillImage(*made, *made->doc.Images.Head(), c, false, 0);
    made->ShowDocument(0);
    MarkChanged(*made);
    return;
  }
  auto* target = qobject_cast<TChildForm*>(ComboBox3->itemData(item).value<QObject*>());
  if (target == nullptr) return;
  // The target's present image is stored before the list changes and another image becomes
  // current.
  target->StoreCurrentImage();
  Document& doc = target->doc;
  // The count and the current image from before the call are needed afterwards: AddNewImage may
  // add a record or reuse one of the same size and colours, and a grown count tells the two apart.
  const int count = doc.ImageCount();
  const tMultiRec* wasCurrent = doc.Current();
  // Added through the editor's own road, so that every image's undo steps follow it to its new
  // place instead of being left to the image that now takes its index.
  tMultiRec* made = AddNewImage(doc, f.width(), f.height(), c, true, doc.Images.Head());
  if (made == nullptr) return;  // the user kept the image of the same size and colours
  made->Width = f.width();
  made->Height = f.height();
  FillImage(*target, *made, c, false, 0);
  doc.RenumberImages();
  const int index = doc.Images.IndexOf(made);
  if (doc.ImageCount() > count) {
    // One Undo takes the added image away again.
    doc.StartAddedImageHistory(index, std::max(0, doc.Images.IndexOf(wasCurrent)));
  } else {
    // An image overwritten in place: the picture replaces the cleared step the add recorded,
    // so that one Undo brings back what the image held before.
    doc.Undo.Undo(index);
    doc.PushUndo();
  }
  target->ShowDocument(index);
  MarkChanged(*target);
}

// ---- Export ----

std::string TBitMapForm::TempName(const std::string& ext) const {
  std::string name;
  // Without a folder in the settings the system's temporary folder is used.
  NumberedFileName(settings_.TempDir.empty() ? fs::temp_directory_path().string() : settings_.TempDir, ext, name);
  return name;
}

void TBitMapForm::BitBtn5Click() {
  // Settles the name and asks or refuses before anything is written: extension, existing file,
  // read-only file, format and icon size, in that order. An empty name means the choice was
  // cancelled.
  std::string name;
  if (ChooseExportFile) {
    name = ChooseExportFile();
  } else {
    name = ::ChooseFileToSave({.Parent = this,
                               .Title = "Save Image As...",
                               .Filter = "Bitmap Files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.GIF|Bitmap File "
                                         "(BMP)|*.Bmp|BitMap File (PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File "
                                         "(PNG)|*.Png|BitMap File (TIF)|*.Tif|Bitmap File (GIF)|*.GIF|All files "
                                         "(*.*)|*.*",
                               .InitialDir = settings_.SaveImageDir,
                               .FileName = "Untitled"})
               .FileName;
  }
  if (name.empty()) return;
  // The extension is added before the test for an existing file, so the question to replace is
  // about the name that will really be written.
  if (fs::path(name).extension().empty()) name += ExportDefaultExtension(settings_.Deffileext);
  std::error_code ec;
  if (fs::exists(name, ec)) {
    if (!Ask("Save", "Replace existing: " + name + "?")) return;
    if (!ReleaseReadOnly(name)) {
      Tell("Export", name + " is read-only and was not written.");
      return;
    }
  }
  const std::string e = UpperExtension(name);
  if (!ExportWrites(e)) {
    Tell("Export",
         "Pictures cannot be exported as " + e + " files: " + fs::path(name).filename().string() + " was not written.");
    return;
  }
  // An icon's directory gives each side in one byte, 0 standing for 256: a larger picture
  // cannot be an icon until it is cropped or made smaller.
  if (e == ".ICO" && (picture_.Bitmap.Width() > 256 || picture_.Bitmap.Height() > 256)) {
    Tell("Export", "An icon can be at most 256 x 256 pixels, and this picture is " +
                       std::to_string(picture_.Bitmap.Width()) + " x " + std::to_string(picture_.Bitmap.Height()) +
                       ": " + fs::path(name).filename().string() + " was not written.");
    return;
  }
  const int i = std::clamp(ComboBox2->currentIndex(), 0, 4);
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The object is destroyed while the exception leaves the try block, before the handler runs,
    // so the normal cursor is back when the message appears.
    struct Restore {
      ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    WriteExport(name, e, i);
  } catch (const std::exception& ex) {
    ShowExceptionMessage(ex);
    return;
  }
  // Only a file that was written goes on File's recent list.
  if (settings_.AddToMru) settings_.AddToMru(name);
}

// Writes by one of three roads: an icon through the registry's writer, a TIFF through the code for
// Save As, and the rest through WriteImageFile with the depth and options set here. The extension
// comes in upper case with its dot, and i must be 0 to 4. Failures leave as exceptions for
// BitBtn5Click to show.
void TBitMapForm::WriteExport(const std::string& name, const std::string& e, int i) {
  {
    if (e == ".ICO") {
      // One image at the chosen depth.
      TStandaloneFormatServices services;
      services.Paper = settings_.PaperColor;
      TImageDocument doc(services);
      const int colors = kColorCodes[i];
      std::unique_ptr<tMultiRec> r = doc.MakeRecord(picture_.Bitmap.Width(), picture_.Bitmap.Height(), colors);
      r->Image.Assign(picture_.Bitmap);
      // Up to 256 colours the pixels are reduced and drawn back into the record, whose palette
      // comes from the same reduction, so that the two agree. The codes 257 and 32 keep their
      // pixels.
      if (colors <= 256) {
        IndexedPixels indexed = ReduceColors(r->Image.View(), colors, DitherMethod::None);
        DrawIndexed(indexed, r->Image.View());
        r->Palette = indexed.palette;
      }
      // The list owns the record from here; r is empty after the move.
      doc.Images.Append(std::move(r));
      doc.RenumberImages();
      const TFileFormat* ico = TFormatRegistry::Instance().ForExtension(".ICO");
      if (ico == nullptr) throw Exception("No writer for icons.");
      ico->Write(doc, name);
      return;
    }
    if (e == ".TIF") {
      // A TIFF is written as Save As writes it for an image of the chosen depth, so that both
      // roads give the same pixels: what is transparent stays so in an alpha channel, and a
      // 32-bit picture keeps its alpha whole.
      struct ExportHost : TPlainSaveHost {
        LogPalette* AppPalette() override { return ::AppPalette().get(); }
      } host;
      MainSettings saveSettings;
      saveSettings.PaperColor = settings_.PaperColor;
      saveSettings.OptPal = settings_.OptPal;
      saveSettings.Interlace = settings_.Interlace;
      // LZW (6), or none (0) for a large picture, as the window always wrote them.
      saveSettings.TifCompression =
          picture_.Bitmap.Width() > 1200 || picture_.Bitmap.Height() > 1200 ? 0 : 6;
      Document doc;
      doc.AddImage(picture_.Bitmap.Width(), picture_.Bitmap.Height(), kColorCodes[i]).Image.Assign(picture_.Bitmap);
      // The image is loaded into the canvas after its pixels were assigned and before TImageSave
      // is given the document.
      doc.LoadImageIntoCanvas(0);
      TImageSave(doc, saveSettings, &host).WritePicture(name);
      return;
    }
    bool transparent = false;
    if (e == ".PNG")
      transparent = Ask("PNG Format",
                        "Do you wish to save this file as a transparent PNG?\rNOTE: The Paper color will be used as "
                        "the transparent color.");
    if (e == ".GIF")
      transparent =
          Ask("GIF Format",
              "Because you have chosen to save this icon as a GIF, you\rmay also save the transparent areas of your "
              "icon along with the file.\rNOTE: The transparent color may be changed under Set Preferences.\r\rDo "
              "you wish to save this file as a transparent GIF?");
    // The changes below are made to a copy, so exporting leaves the window's picture as it was.
    TBitmap32 bitmap;
    bitmap.Assign(picture_.Bitmap);
    int w = bitmap.Width(), h = bitmap.Height();
    // The metafiles hold the picture at the size their chart is drawn.
    if (e == ".WMF") {
      w = WmfChartSide(w);
      h = WmfChartSide(h);
    } else if (e == ".EMF") {
      // An EMF is written two pixels larger each way: a picture of 100 x 50 is resampled to 102 x
      // 52.
      w += 2;
      h += 2;
    }
    if (w != bitmap.Width() || h != bitmap.Height()) {
      TBitmap32 sized;
      sized.SetSize(w, h);
      ResampleBitmap32WithAlpha(sized.View(), w, h, bitmap.View(), bitmap.Width(), bitmap.Height(), Lanczos3Filter,
                                3.0f);
      bitmap.Assign(sized);
    }
    // The picture is written opaque, except that a transparent GIF or PNG keeps its pixels of
    // alpha 0 transparent, whatever colour they hide. Written opaque, a pixel of alpha 0 shows
    // the paper colour, as the window shows it, never the colour it happens to hide.
    const bool keepsClear = transparent && (e == ".GIF" || e == ".PNG");
    const TColor32 paper = 0xFF000000u | (settings_.PaperColor & 0x00FFFFFFu);
    ImageFrame frame = BitmapToFrame(bitmap);
    // A half transparent 0x80FF0000 becomes the full colour 0xFFFF0000. A pixel 0x00123456 stays
    // as it is when transparency is kept and takes the opaque paper colour otherwise.
    for (TColor32& px : frame.pixels)
      if (AlphaOf(px) != 0)
        px |= 0xFF000000u;
      else if (!keepsClear)
        px = paper;
    RasterImage image(std::move(frame), 24);
    image.dpiX = image.dpiY = 96;
    const TSampleDepth depth = ExportSampleDepth(i, e);
    image.bitsPerPixel = depth.Bits * depth.Samples;
    // The limits build on each other, so their order counts: a depth of 1 is raised to 8 here,
    // stays 8 for a metafile and becomes 24 for a JPG on the next line.
    if (e == ".JPG" || e == ".WMF" || e == ".EMF") image.bitsPerPixel = i == 4 ? 24 : std::max(8, image.bitsPerPixel);
    if (e == ".JPG" && image.bitsPerPixel == 8) image.bitsPerPixel = 24;
    if (e == ".PCX" && image.bitsPerPixel == 32) image.bitsPerPixel = 24;
    if (e == ".FAX") image.bitsPerPixel = 1;
    // The program's palette as the colour map when OptPal is on (16 or 256 entries).
    if (settings_.OptPal && AppPalette() && image.bitsPerPixel <= 8 && (i == 1 || i == 2 || e == ".GIF")) {
      image.palette = *AppPalette();
      // Choice 1 is 16 colours; the other cases that get here use the full 256 entries.
      image.palette.count = i == 1 ? 16 : 256;
    }
    image.options.bmpVersion = BmpVersion::Windows3;
    image.options.pngInterlace = settings_.Interlace;
    image.options.pngFilter = 2;
    image.options.pngCompression = 9;
    image.options.gifInterlace = settings_.Interlace;
    // The settings are brought into the range from 1 to 100 here, and the smoothing into 0 to 100,
    // so a stray stored value does not reach the writer.
    image.options.jpegQuality = std::clamp(settings_.JPegQuality, 1, 100);
    image.options.jpegSmoothing = std::clamp(settings_.JPegSmoothing, 0, 100);
    image.options.transparent = transparent;
    image.options.transparentColor = settings_.PaperColor;
    if (e == ".TIF")
      image.options.tiffCompression =
          bitmap.Width() > 1200 || bitmap.Height() > 1200 ? TiffCompression::None : TiffCompression::Lzw;
    // A transparent PNG above 256 colours carries the paper colour's pixels in its alpha.
    if (e == ".PNG" && transparent && image.bitsPerPixel > 8) {
      image.bitsPerPixel = 32;
      // The loop works on image.frames[0], because frame was moved into the image above. Clearing
      // the alpha byte makes each pixel of the paper colour transparent, including one that was
      // opaque in the picture, as the question to the user says.
      for (TColor32& px : image.frames[0].pixels)
        if ((px & 0x00FFFFFFu) == (settings_.PaperColor & 0x00FFFFFFu)) px &= 0x00FFFFFFu;
    }
    WriteImageFile(name, image);
  }
}

// ---- Layout ----

void TBitMapForm::resizeEvent(QResizeEvent* event) { QDialog::resizeEvent(event); }

void TBitMapForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Shows the frame's position and size from the moment the window appears, before any move has
  // refreshed the read-out.
  UpdateLabel8();
}

// The animation bar of the document window: stepping through the frames, playing them on the
// main window's timer, each frame's delay, the speed of the whole animation and "Change Delay".
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "common/balloon.h"
#include "common/pic_show.h"
#include "editor/animation_timing.h"
#include "editor/child_form.h"
#include "editor/enlarge_form.h"
#include "editor/frame_effects_dialog.h"
#include "editor/image_strip.h"
#include "editor/img_view32.h"
#include "shell/option_panels_mask.h"

namespace {

// "Delay:" opens a dialog when clicked.
class ClickLabel : public QLabel {
 public:
  ClickLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
      : QLabel(text, parent), onClick_(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

}  // namespace

void TChildForm::EnsureAniPanel() {
  if (!AniPanel) BuildAniPanel();
}

void TChildForm::BuildAniPanel() {
  AniPanel = new QWidget(aniSlot_->parentWidget());
  AniPanel->setObjectName("AniPanel");
  auto* row = new QHBoxLayout(AniPanel);
  row->setContentsMargins(0, 2, 0, 2);
  auto button = [this, row](const char* name, const char* glyph, const char* hint, bool shown) {
    auto* b = new QToolButton(AniPanel);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(glyph));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setVisible(shown);
    row->addWidget(b);
    return b;
  };
  HomeBtn = button("HomeBtn", "|\u25C0", "First frame", true);
  LeftBtn = button("LeftBtn", "\u25C0", "Previous frame", true);
  VcrPlay = button("VcrPlay", "\u25B6", "Play animation", true);
  vcrstop = button("vcrstop", "\u25A0", "Stop animation", false);
  RightBtn = button("RightBtn", "\u25B6|", "Next frame", true);
  EndBtn = button("EndBtn", "\u25B6\u25B6|", "Last frame", true);
  // Kept for their hints; the strip's own commands add, duplicate and delete frames.
  SpeedButton21 = button("SpeedButton21", "+", "Add a new frame to the animation", false);
  DupBtn = button("DupBtn", "2", "Duplicate the selected frame", false);
  DelBtn = button("DelBtn", "x", "Delete the selected frame", false);
  smEffectsBtn = button("smEffectsBtn", "fx", "Apply an effect to the selected frame", true);
  SpeedButton2 = button("SpeedButton2", "M", "Save Transparent Mask", false);
  Label19 = new ClickLabel("Delay:", AniPanel, [this] { Label19Click(); });
  Label19->setObjectName("Label19");
  row->addWidget(Label19);
  SpinEdit7 = new QSpinBox(AniPanel);
  SpinEdit7->setObjectName("SpinEdit7");
  // The box itself sets no bounds on a delay.
  SpinEdit7->setRange(INT_MIN, INT_MAX);
  SpinEdit7->setSingleStep(1);
  SpinEdit7->setFixedWidth(70);
  row->addWidget(SpinEdit7);
  GaugeBar3 = new QScrollBar(Qt::Horizontal, AniPanel);
  GaugeBar3->setObjectName("GaugeBar3");
  GaugeBar3->setToolTip("Adjust Speed of Entire Animation");
  GaugeBar3->setRange(-30, 30);
  GaugeBar3->setValue(0);
  GaugeBar3->setMinimumWidth(80);
  row->addWidget(GaugeBar3, 1);
  AniPanel->setVisible(false);

  connect(HomeBtn, &QToolButton::clicked, this, [this] { HomeBtnClick(); });
  connect(LeftBtn, &QToolButton::clicked, this, [this] { LeftBtnClick(); });
  connect(RightBtn, &QToolButton::clicked, this, [this] { RightBtnClick(); });
  connect(EndBtn, &QToolButton::clicked, this, [this] { EndBtnClick(); });
  connect(VcrPlay, &QToolButton::clicked, this, [this] { VcrPlayClick(); });
  connect(vcrstop, &QToolButton::clicked, this, [this] { vcrstopClick(); });
  connect(DelBtn, &QToolButton::clicked, this, [this] { PaintBox2->update(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(smEffectsBtn, &QToolButton::clicked, this, [this] { smEffectsBtnClick(); });
  connect(SpinEdit7, &QSpinBox::valueChanged, this, [this] {
    if (!settingDelayBox_) SpinEdit7Change();
  });
  connect(GaugeBar3, &QScrollBar::valueChanged, this, [this] { GaugeBar3Change(); });
  aniSlot_->addWidget(AniPanel);
}

TMyPicShow& TChildForm::FrameTransitionControl() {
  if (!MyPicShow1) {
    // The "Wipe" frame effect records the steps of this control; it shows only while it runs.
    MyPicShow1 = new TMyPicShow(ImgView321);
    MyPicShow1->setObjectName("MyPicShow1");
    MyPicShow1->setVisible(false);
  }
  return *MyPicShow1;
}

void TChildForm::UpdateAniPanel() {
  if (!aniSlot_) return;  // not built yet
  if (doc.DocKind == dkAnimation) EnsureAniPanel();
  if (AniPanel) AniPanel->setVisible(doc.DocKind == dkAnimation);
  // The frame bar lies under the canvas only: the window is kept wide enough for all of it,
  // or "Delay:", the delay box's arrows and the speed bar would be squeezed over each other.
  if (layout()) {
    layout()->activate();
    setMinimumWidth(std::max(kChildMinimumWidth, layout()->minimumSize().width()));
  }
  if (!AniPanel) return;
  smEffectsBtn->setEnabled(FrameEffectsDialog() != nullptr);
  if (const tMultiRec* rec = doc.Current()) {
    settingDelayBox_ = true;
    SpinEdit7->setValue(rec->Delay);
    settingDelayBox_ = false;
  }
}

bool TChildForm::AnimationPlaying() const { return vcrstop && !vcrstop->isHidden(); }

void TChildForm::StepToFrame(int target, bool palettes) {
  doc.StoreCurrentImage();
  tMultiRec* rec = doc.Images.At(target);
  if (!rec) return;
  GaugeBar1->setValue(target);
  // Playback steps with the next-frame button, which leaves the palettes alone.
  const LogPalette documentPalette = doc.DocPalette;
  doc.LoadImageIntoCanvas(target);
  if (!palettes) doc.DocPalette = documentPalette;
  Host().SetTimerInterval(FrameInterval(rec->Delay));
  // Each frame starts its own history: undo cannot reach across frames.
  doc.ClearUndo();
  Host().SetUndoButtons(false, false);
  Host().SetSaveButton(doc.Modified);
  UpdateLabels();
  RefreshView();
  if (palettes) {
    doc.DocPalette = rec->Palette;
    doc.Services().AppPalette() = rec->Palette;
    doc.Services().RealizeAppPalette();
  }
  Host().RepaintPreview();
}

void TChildForm::HomeBtnClick() { StepToFrame(0, true); }

void TChildForm::LeftBtnClick() {
  const int n = doc.ImageCount();
  StepToFrame(doc.CurrentIndex() > 0 ? doc.CurrentIndex() - 1 : n - 1, true);
}

void TChildForm::RightBtnClick() {
  const int next = doc.CurrentIndex() + 1;
  StepToFrame(next > GaugeBar1->maximum() ? 0 : next, false);
}

void TChildForm::EndBtnClick() { StepToFrame(GaugeBar1->maximum(), true); }

void TChildForm::VcrPlayClick() {
  EnsureAniPanel();
  VcrPlay->setVisible(false);
  vcrstop->setVisible(true);
  Host().SetTimerInterval(FrameInterval(SpinEdit7->value()));
  Host().SetTimerEnabled(true);
}

void TChildForm::vcrstopClick() {
  EnsureAniPanel();
  vcrstop->setVisible(false);
  VcrPlay->setVisible(true);
  Host().SetTimerEnabled(false);
}

void TChildForm::SpinEdit7Change() {
  tMultiRec* rec = doc.Current();
  if (!rec || rec->Delay == SpinEdit7->value()) return;
  rec->Delay = SpinEdit7->value();
  doc.Modified = true;
  Host().SetSaveButton(true);
}

void TChildForm::GaugeBar3Change() {
  const int position = GaugeBar3->value();
  std::vector<int32_t> delays;
  for (const auto& r : doc.Images) delays.push_back(r->Delay);
  // A step that would take a frame below no delay at all is refused whole: nothing changes,
  // the remembered position included, so moving back later does not lengthen every frame.
  if (!ShiftDelays(delays, position - LastSpeedPosition)) return;
  for (size_t i = 0; i < delays.size(); ++i) doc.Images[i]->Delay = delays[i];
  LastSpeedPosition = position;
  doc.Modified = true;
  Host().SetSaveButton(true);
  UpdateAniPanel();
}

void TChildForm::Label19Click() {
  TEnlargeForm form(this);
  // A document read from no animation file and given no effects has no work frame: the
  // current frame's delay is the start.
  const tMultiRec* from = doc.WorkFrameRecord();
  if (!from) from = doc.Current();
  form.SpinEdit1->setValue(from ? from->Delay : 10);
  for (QWidget* w : {static_cast<QWidget*>(form.Label5), static_cast<QWidget*>(form.ComboBox2),
                     static_cast<QWidget*>(form.SpinEdit2), static_cast<QWidget*>(form.NeoBitBtn3),
                     static_cast<QWidget*>(form.Label2), static_cast<QWidget*>(form.CheckBox1),
                     static_cast<QWidget*>(form.CheckBox2)})
    w->setVisible(false);
  form.MoveButtonsUp();
  form.setWindowTitle("Change Delay");
  form.Label1->setText("   Delay:");
  form.Prompt->SetCaption(
      "Allows you to change the Delay of every frame of the animation to the same value (GIF file Only).");
  if (ShowEnlargeForm(form) != QDialog::Accepted) return;
  const int delay = form.SpinEdit1->value();
  for (const auto& r : doc.Images) r->Delay = delay;
  doc.Modified = true;
  Host().SetSaveButton(true);
  UpdateAniPanel();
}

void TChildForm::SpeedButton2Click() { Host().KeepTransparentMask(MakeTransparentMask(doc.Canvas)); }

/*
 * Builds two modal dialogs whose widgets are public, so the code that shows one reads the user's
 * choice straight from its radio buttons, check boxes or spin boxes afterwards. The constructors
 * do all the set-up: widgets, starting values and connections, with Qt parents owning every
 * widget. The speed dialog is shown through a replaceable runner kept in a function-local static,
 * which can fill in the fields without any window appearing.
 */
#include "commands/save_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/balloon.h"
#include "common/dialog_look.h"
#include "common/epanel.h"
#include "common/main_window_services.h"

TMediaform::TMediaform(QWidget* owner) : QDialog(owner) {
  setWindowTitle("Save Options");
  auto* layout = new QVBoxLayout(this);
  spSkinStdLabel3 = new QLabel(
      "Because you are attempting to save a paletted icon, You may have Tessarine either create a palette for you "
      "based on the colors being used by that icon or use the default palette.",
      this);
  spSkinStdLabel3->setObjectName("spSkinStdLabel3");
  spSkinStdLabel3->setWordWrap(true);
  spSkinStdLabel7 = new QLabel("Note: Palette optimization may be changed under the Set Preferences menu option", this);
  spSkinStdLabel7->setObjectName("spSkinStdLabel7");
  spSkinStdLabel7->setWordWrap(true);
  // The two radio buttons share this dialog as parent, which makes Qt treat them as exclusive:
  // checking one clears the other. The check boxes stay independent of them.
  spSkinCheckRadioBox2 = new QRadioButton("Optimize Palette", this);
  spSkinCheckRadioBox3 = new QRadioButton("Use the default Palette which came with the icon", this);
  spSkinCheckRadioBox4 = new QCheckBox("Use Windows default 16 colors", this);
  spSkinBevel2 = new QFrame(this);
  spSkinBevel2->setFrameShape(QFrame::HLine);
  spSkinCheckRadioBox1 = new QCheckBox("Do not prompt me again", this);
  auto* buttons = new QDialogButtonBox(this);
  FindButton = buttons->addButton("Continue", QDialogButtonBox::AcceptRole);
  FindButton->setDefault(true);
  connect(FindButton, &QPushButton::clicked, this, &QDialog::accept);
  // Kept out of the button box, which would show it again.
  CancelButton = new QPushButton("Close", this);
  CancelButton->hide();
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  HelpButton = buttons->addButton("&Help", QDialogButtonBox::HelpRole);
  // The help button is wired by its own click and does not close the dialog. The context number is
  // a static constant, so the lambda needs no capture.
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
  layout->addWidget(spSkinStdLabel3);
  layout->addWidget(spSkinCheckRadioBox2);
  layout->addWidget(spSkinCheckRadioBox3);
  layout->addWidget(spSkinStdLabel7);
  layout->addWidget(spSkinCheckRadioBox4);
  layout->addWidget(spSkinBevel2);
  layout->addWidget(spSkinCheckRadioBox1);
  layout->addWidget(buttons);
  // One radio button is checked from the start, so a caller finds a palette choice even if the
  // user just presses Continue.
  spSkinCheckRadioBox2->setChecked(true);
}

Tavispeedform::Tavispeedform(QWidget* owner) : QDialog(owner) {
  setObjectName("avispeedform");
  SetDialogFrame(this);
  setWindowTitle("Avi speed");
  QFrame* skin = nullptr;
  TEPanel* back = nullptr;
  // Fills in both pointers; back then serves as parent of every widget below, so their fixed
  // coordinates count from its corner.
  MakeSkinnedBackground(this, skin, back);
  Image2 = new QLabel(back);
  Image2->setObjectName("Image2");
  Image2->setGeometry(12, 12, 65, 82);
  Image2->setAttribute(Qt::WA_TranslucentBackground);
  // FormCreate: the skin's dialog picture; a skin without one leaves the box empty.
  SetPictureSized(Image2, DialogBackPicture());
  Prompt = new TBalloon(back);
  Prompt->setObjectName("Prompt");
  Prompt->setGeometry(88, 12, 360, 84);
  Prompt->SetCornerSize(14);
  Prompt->SetXOffset(8);
  Prompt->SetYOffset(8);
  Prompt->SetStemOffset(15);
  Prompt->SetCaption(
      "Since Avi files only contain one delay rate for the entire animation, the \"Delay\" field of each individual "
      "frame is ignored.  Enter the \"frames per second\" for the Avi in the fields provided above.");
  auto* label1 = new QLabel("Total Number of Frames to display:", back);
  label1->setGeometry(100, 110, 220, 17);
  SpinEdit1 = new QSpinBox(back);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setGeometry(330, 106, 110, 24);
  auto* label2 = new QLabel("per this many seconds:", back);
  label2->setGeometry(100, 142, 220, 17);
  SpinEdit2 = new QSpinBox(back);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setGeometry(330, 138, 110, 24);
  for (QSpinBox* spin : {SpinEdit1, SpinEdit2}) {
    // The range must come before the value: a new spin box ends at 99 and would cut 100 down to
    // 99. Starting at 1 keeps the seconds from being zero as a divisor. The two starting values
    // give 100 / 100 = 1 frame per second; 300 frames per 10 seconds would give 30.
    spin->setRange(1, 999999);
    spin->setValue(100);
  }
  NeoBitBtn1 = new QPushButton("OK", back);
  NeoBitBtn1->setObjectName("NeoBitBtn1");
  NeoBitBtn1->setGeometry(200, 178, 87, 28);
  NeoBitBtn1->setDefault(true);
  connect(NeoBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  // The size follows from the coordinates above: the balloon ends at 88 + 360 = 448 and the button
  // at 178 + 28 = 206, which leaves a margin of 12 on the right and at the bottom.
  SetClientSizeCentred(this, 460, 218);
}

namespace {
std::function<void(Tavispeedform&)>& AviSpeedRunner() {
  // Starts empty, which RunAviSpeedForm takes as "show the real dialog". Being static, an
  // installed runner stays until it is replaced.
  static std::function<void(Tavispeedform&)> runner;
  return runner;
}
}  // namespace

void RunAviSpeedForm(Tavispeedform& form) {
  if (AviSpeedRunner())
    AviSpeedRunner()(form);
  else
    form.exec();
}

// Passing an empty function brings the real dialog back.
void SetAviSpeedFormRunner(std::function<void(Tavispeedform&)> runner) { AviSpeedRunner() = std::move(runner); }

/*
 * Builds the dialog that asks for an icon's size and colours and remembers the answer in the
 * registry. The constructor leaves both lists without a choice; the caller presets them, shows or
 * hides parts for its use of the form and gets the result code. OK writes the choices, which the
 * static readers return later. Whether ComboBox1 is hidden tells the handlers which use of the
 * form is running.
 */
#include "common/new_icon_form.h"

#include <algorithm>
#include <vector>

#include "common/app_palette.h"
#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "platform/messages.h"
#include "platform/registry.h"

namespace {
constexpr const char* kSection = "Tessarine7";
}

TNewIconForm::TNewIconForm(QWidget* parent) : QDialog(parent) {
  setObjectName("NewIconForm");
  SetDialogFrame(this);
  setWindowTitle("New");
  MakeSkinnedBackground(this, spSkinPanel1, EPanel1);

  Label1 = new QLabel("Please choose the size and number of colors for this icon:", EPanel1);
  Label1->setObjectName("Label1");
  Label1->setGeometry(16, 12, 300, 34);
  Label1->setWordWrap(true);
  Label2 = new QLabel("Size:", EPanel1);
  Label2->setObjectName("Label2");
  Label2->setGeometry(16, 56, 80, 17);
  ComboBox1 = new QComboBox(EPanel1);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setGeometry(16, 74, 140, 24);
  // The handlers test index 6 for "Custom...", and NewSize is stored as a position too, so
  // inserting or reordering entries affects both.
  ComboBox1->addItems({"16 x 16", "24 x 24", "32 x 32", "48 x 48", "64 x 64", "72 x 72", "Custom..."});
  ComboBox1->setCurrentIndex(-1);
  Label3 = new QLabel("Colors:", EPanel1);
  Label3->setObjectName("Label3");
  Label3->setGeometry(172, 56, 80, 17);
  ComboBox2 = new QComboBox(EPanel1);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->setGeometry(172, 74, 140, 24);
  // NewRes is stored as a position in this list, so index 3 is "16.7 Million" in the full list and
  // the 32-bit entry in the shortened one.
  ComboBox2->addItems({"2", "16", "256", "16.7 Million", "16.7M (32 bit XP)"});
  // A palette display cannot show 24-bit colour; the 32-bit entry moves up to index 3.
  if (ScreenColors() <= 256) ComboBox2->removeItem(3);
  ComboBox2->setCurrentIndex(-1);

  Panel3 = new QFrame(EPanel1);
  Panel3->setObjectName("Panel3");
  Panel3->setGeometry(16, 108, 296, 60);
  Panel3->hide();
  Label4 = new QLabel("Width:", Panel3);
  Label4->setObjectName("Label4");
  Label4->setGeometry(0, 4, 60, 17);
  SpinEdit1 = new QSpinBox(Panel3);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setGeometry(0, 24, 120, 24);
  Label5 = new QLabel("Height:", Panel3);
  Label5->setObjectName("Label5");
  Label5->setGeometry(156, 4, 60, 17);
  SpinEdit2 = new QSpinBox(Panel3);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setGeometry(156, 24, 120, 24);
  // The range must be set before the values: a QSpinBox starts with 0 to 99, so a stored 256 would
  // be cut to 99.
  for (QSpinBox* spin : {SpinEdit1, SpinEdit2}) {
    spin->setRange(1, 1024);
    spin->setSingleStep(1);
  }
  // A caller that presets "Custom..." from NewSize then shows the size that was chosen with it.
  SpinEdit1->setValue(StoredNewWidth());
  SpinEdit2->setValue(StoredNewHeight());
  CheckBox1 = new QCheckBox("Scale Icon to fit new size", EPanel1);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(16, 172, 296, 20);
  CheckBox1->setChecked(true);
  CheckBox1->hide();
  Label6 = new QLabel("Note: ANI files can only be 32x32 in size", EPanel1);
  Label6->setObjectName("Label6");
  Label6->setGeometry(16, 172, 296, 17);
  Label6->hide();

  NeoBitBtn1 = new QPushButton("OK", EPanel1);
  NeoBitBtn1->setObjectName("NeoBitBtn1");
  NeoBitBtn1->setGeometry(16, 208, 87, 28);
  NeoBitBtn1->setDefault(true);
  NeoBitBtn3 = new QPushButton("Cancel", EPanel1);
  NeoBitBtn3->setObjectName("NeoBitBtn3");
  NeoBitBtn3->setGeometry(120, 208, 87, 28);
  NeoBitBtn2 = new QPushButton("&Help", EPanel1);
  NeoBitBtn2->setObjectName("NeoBitBtn2");
  NeoBitBtn2->setGeometry(224, 208, 87, 28);
  BitBtn1 = new QPushButton("Import", EPanel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(120, 208, 87, 28);
  BitBtn1->hide();

  // Any change of the size list, also the caller's preset from NewSize: a preset "Custom..."
  // without its fields would make the default 32 x 32 on OK.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TNewIconForm::ComboBox1Change);
  // clicked, unlike toggled, is not raised by setChecked, so ticking the box from code leaves the
  // spin edits as they are.
  connect(CheckBox1, &QCheckBox::clicked, this, &TNewIconForm::CheckBox1Click);
  connect(NeoBitBtn1, &QPushButton::clicked, this, &TNewIconForm::NeoBitBtn1Click);
  connect(NeoBitBtn3, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(NeoBitBtn2, &QPushButton::clicked, this, &TNewIconForm::NeoBitBtn2Click);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(3); });

  SetClientSizeCentred(this, 328, 248);
}

// The buttons are placed at show time because the caller may show or hide some of them after
// construction.
void TNewIconForm::showEvent(QShowEvent* event) {
  LayOutButtons();
  QDialog::showEvent(event);
}

// Spreads the buttons that are not hidden between x = 16 and 312. Three keep the full width: (296
// - 16) / 3 = 93 is capped at 87, and the gap is (296 - 261) / 2 = 17. Four shrink to (296 - 24) /
// 4 = 68 with gaps of 8. A single button stays at the left.
void TNewIconForm::LayOutButtons() {
  constexpr int kLeft = 16, kRight = 312, kTop = 208, kWidest = 87, kHeight = 28, kMinGap = 8;
  std::vector<QPushButton*> shown;
  for (QPushButton* b : {NeoBitBtn1, NeoBitBtn3, BitBtn1, NeoBitBtn2})
    if (!b->isHidden()) shown.push_back(b);
  if (shown.empty()) return;
  const int n = int(shown.size());
  const int room = kRight - kLeft;
  const int width = std::min(kWidest, (room - kMinGap * (n - 1)) / n);
  const int gap = n > 1 ? (room - n * width) / (n - 1) : 0;
  for (int i = 0; i < n; ++i) shown[size_t(i)]->setGeometry(kLeft + i * (width + gap), kTop, width, kHeight);
}

// isVisibleTo asks whether the list would show once the form does, so a preset made before the
// form is shown also counts.
void TNewIconForm::ComboBox1Change() {
  // The custom-size use of the form (lists hidden) shows the panel itself.
  if (!ComboBox1->isVisibleTo(this)) return;
  Panel3->setVisible(ComboBox1->currentIndex() == 6);
}

void TNewIconForm::CheckBox1Click() {
  // Only the custom-size use of the form (lists hidden) links the box to the spin edits.
  if (ComboBox1->isVisibleTo(this)) return;
  bool scale = CheckBox1->isChecked();
  SpinEdit1->setEnabled(!scale);
  SpinEdit2->setEnabled(!scale);
}

void TNewIconForm::NeoBitBtn1Click() {
  RegIniFile settings(kCompanyKey);
  settings.WriteInteger(kSection, "NewSize", ComboBox1->currentIndex());
  settings.WriteInteger(kSection, "NewRes", ComboBox2->currentIndex());
  // The custom size is saved only when it was chosen from the list, so picking a fixed size keeps
  // the last custom one.
  if (ComboBox1->isVisibleTo(this) && ComboBox1->currentIndex() == 6) {
    settings.WriteInteger(kSection, "NewWidth", SpinEdit1->value());
    settings.WriteInteger(kSection, "NewHeight", SpinEdit2->value());
  }
  settings.Flush();
  done(mrOk);
}

void TNewIconForm::NeoBitBtn2Click() { ShowHelpContext(kHelpContext); }

// With nothing stored the defaults are positions in the lists: 2 is "32 x 32" and 1 is "16"
// colours.
int TNewIconForm::StoredNewSize() { return RegIniFile(kCompanyKey).ReadInteger(kSection, "NewSize", 2); }
int TNewIconForm::StoredNewRes() { return RegIniFile(kCompanyKey).ReadInteger(kSection, "NewRes", 1); }

namespace {
// The limits equal the range of the spin edits and must change with it. A stored 5000 gives 1024,
// a stored 0 gives 1 and a missing value 32.
int StoredSide(const char* name) {
  // A hand-edited value outside the fields' range is brought into it.
  return std::clamp(RegIniFile(kCompanyKey).ReadInteger(kSection, name, 32), 1, 1024);
}
}  // namespace

int TNewIconForm::StoredNewWidth() { return StoredSide("NewWidth"); }
int TNewIconForm::StoredNewHeight() { return StoredSide("NewHeight"); }

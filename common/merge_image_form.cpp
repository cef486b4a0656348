/*
 * Builds the dialog in its constructor and keeps its controls consistent through signal handlers:
 * a changed start position picks the fourth radio button, a moved intensity bar ticks emboss, and
 * ticking emboss or tint clears the other. OK and Cancel only end the dialog with a result code;
 * the choices stay in the public controls for the caller to read.
 */
#include "common/merge_image_form.h"

#include <climits>

#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "platform/messages.h"

TmergeImageForm::TmergeImageForm(QWidget* parent) : QDialog(parent) {
  setObjectName("mergeImageForm");
  SetDialogFrame(this);
  setWindowTitle("Image Attributes");
  // Has to come before the controls, which take EPanel1 as their parent.
  MakeSkinnedBackground(this, spSkinPanel1, EPanel1);

  // The shared parent makes the four radio buttons exclusive, as Qt groups sibling radio buttons
  // by default.
  auto radio = [this](QRadioButton*& b, const char* name, const char* text, int y) {
    b = new QRadioButton(text, EPanel1);
    b->setObjectName(name);
    b->setGeometry(16, y, 440, 20);
  };
  radio(RadioButton1, "RadioButton1", "Tile source image if smaller then the destination image", 12);
  radio(RadioButton2, "RadioButton2", "Stretch source image to match destination image", 36);
  radio(RadioButton3, "RadioButton3", "Center source image on destination image", 60);
  radio(RadioButton4, "RadioButton4", "Specify a starting point on the destination image", 84);
  RadioButton4->setChecked(true);

  Label2 = new QLabel("Start the image at this X location:", EPanel1);
  Label2->setObjectName("Label2");
  Label2->setGeometry(40, 112, 260, 17);
  SpinEdit1 = new QSpinBox(EPanel1);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setGeometry(310, 108, 100, 24);
  Label3 = new QLabel("Start the image at this Y location:", EPanel1);
  Label3->setObjectName("Label3");
  Label3->setGeometry(40, 142, 260, 17);
  SpinEdit2 = new QSpinBox(EPanel1);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setGeometry(310, 138, 100, 24);
  for (QSpinBox* spin : {SpinEdit1, SpinEdit2}) {
    spin->setRange(-65535, 65535);
    spin->setSingleStep(1);
  }

  CheckBox2 = new QCheckBox("Tint source image using pen color", EPanel1);
  CheckBox2->setObjectName("CheckBox2");
  CheckBox2->setGeometry(16, 176, 440, 20);
  CheckBox1 = new QCheckBox("Emboss source image using light source", EPanel1);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(16, 200, 440, 20);
  Label85 = new QLabel("Color Intensity:", EPanel1);
  Label85->setObjectName("Label85");
  Label85->setGeometry(40, 228, 120, 17);
  TrackBar1 = new QScrollBar(Qt::Horizontal, EPanel1);
  TrackBar1->setObjectName("TrackBar1");
  TrackBar1->setGeometry(170, 228, 240, 17);
  // This lifts the value from 0 to 1 and so emits valueChanged. The handler is connected further
  // down; connected earlier, it would tick emboss in a new form.
  TrackBar1->setRange(1, 100);
  TrackBar1->setValue(1);
  TrackBar1->setSingleStep(1);
  TrackBar1->setPageStep(1);

  BitBtn1 = new QPushButton("OK", EPanel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(88, 268, 87, 28);
  BitBtn1->setDefault(true);
  BitBtn5 = new QPushButton("Cancel", EPanel1);
  BitBtn5->setObjectName("BitBtn5");
  BitBtn5->setGeometry(196, 268, 87, 28);
  BitBtn6 = new QPushButton("&Help", EPanel1);
  BitBtn6->setObjectName("BitBtn6");
  BitBtn6->setGeometry(304, 268, 87, 28);

  connect(SpinEdit1, &QSpinBox::valueChanged, this, &TmergeImageForm::SpinEditChange);
  connect(SpinEdit2, &QSpinBox::valueChanged, this, &TmergeImageForm::SpinEditChange);
  connect(CheckBox1, &QCheckBox::toggled, this, &TmergeImageForm::CheckBox1Click);
  connect(CheckBox2, &QCheckBox::toggled, this, &TmergeImageForm::CheckBox2Click);
  connect(TrackBar1, &QScrollBar::valueChanged, this, &TmergeImageForm::TrackBar1Change);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(BitBtn6, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });

  SetClientSizeCentred(this, 478, 312);
}

// Runs for values set by code too, so a caller that fills in the form sets the positions first and
// the radio button after them.
void TmergeImageForm::SpinEditChange() { RadioButton4->setChecked(true); }

// Tint and emboss exclude each other.
void TmergeImageForm::CheckBox1Click() {
  // Clearing CheckBox2 fires its own toggled signal, but CheckBox2Click then finds it unticked and
  // does nothing, so the two handlers do not loop.
  if (CheckBox1->isChecked()) CheckBox2->setChecked(false);
}

void TmergeImageForm::CheckBox2Click() {
  if (CheckBox2->isChecked()) CheckBox1->setChecked(false);
}

// Ticking CheckBox1 runs CheckBox1Click, which clears the tint; if it is ticked already, nothing
// more happens.
void TmergeImageForm::TrackBar1Change() { CheckBox1->setChecked(true); }

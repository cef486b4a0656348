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
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
  layout->addWidget(spSkinStdLabel3);
  layout->addWidget(spSkinCheckRadioBox2);
  layout->addWidget(spSkinCheckRadioBox3);
  layout->addWidget(spSkinStdLabel7);
  layout->addWidget(spSkinCheckRadioBox4);
  layout->addWidget(spSkinBevel2);
  layout->addWidget(spSkinCheckRadioBox1);
  layout->addWidget(buttons);
  spSkinCheckRadioBox2->setChecked(true);
}

Tavispeedform::Tavispeedform(QWidget* owner) : QDialog(owner) {
  setWindowTitle("Avi speed");
  auto* layout = new QFormLayout(this);
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setRange(0, 1000);
  SpinEdit1->setValue(10);
  SpinEdit2 = new QSpinBox(this);
  SpinEdit2->setRange(0, 3600);
  SpinEdit2->setValue(1);
  layout->addRow("Total Number of Frames to display:", SpinEdit1);
  layout->addRow("per this many seconds:", SpinEdit2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addRow(buttons);
}

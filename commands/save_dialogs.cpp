#include "commands/save_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TMediaform::TMediaform(QWidget* owner) : QDialog(owner) {
  setWindowTitle("Save Options");
  auto* layout = new QVBoxLayout(this);
  spSkinCheckRadioBox2 = new QRadioButton("Optimize Palette", this);
  spSkinCheckRadioBox3 = new QRadioButton("Use the default Palette which came with the icon", this);
  spSkinCheckRadioBox4 = new QCheckBox("Use Windows default 16 colors", this);
  spSkinBevel2 = new QFrame(this);
  spSkinBevel2->setFrameShape(QFrame::HLine);
  spSkinCheckRadioBox1 = new QCheckBox("Do not prompt me again", this);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* go = buttons->addButton("Continue", QDialogButtonBox::AcceptRole);
  connect(go, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(spSkinCheckRadioBox2);
  layout->addWidget(spSkinCheckRadioBox3);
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

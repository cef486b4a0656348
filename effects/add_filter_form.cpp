/*
 * Builds the name dialog in code and checks the text again at each edit, switching OK and the
 * reason line together. The caller reads the accepted name from Edit1.
 */
#include "effects/add_filter_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "effects/filter_presets.h"

TAddFilterForm::TAddFilterForm(QWidget* owner) : QDialog(owner) {
  setObjectName("AddFilterForm");
  setWindowTitle("New Filter");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* root = new QVBoxLayout(this);
  root->addWidget(new QLabel("Filter Name:", this));
  Edit1 = new QLineEdit("Filter", this);
  Edit1->setObjectName("Edit1");
  root->addWidget(Edit1);
  ReasonLabel = new QLabel(this);
  ReasonLabel->setObjectName("ReasonLabel");
  ReasonLabel->setWordWrap(true);
  root->addWidget(ReasonLabel);
  auto* buttons = new QHBoxLayout;
  root->addLayout(buttons);
  BitBtn1 = new QPushButton("OK", this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn2 = new QPushButton("Cancel", this);
  BitBtn2->setObjectName("BitBtn2");
  helpbutton = new QPushButton("&Help", this);
  helpbutton->setObjectName("helpbutton");
  helpbutton->setEnabled(false);  // no topic of its own
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  buttons->addWidget(helpbutton);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(1); });
  // Cancel ends with 2, while Escape ends with QDialog's own Rejected, 0. A caller must therefore
  // test for 1 and not for a non-zero result.
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(2); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  // The starting text was set before the signal was connected, so the first check has to be called
  // by hand.
  Edit1Change();
}

void TAddFilterForm::Edit1Change() {
  const QString name = Edit1->text();
  // The button follows IsValidPresetName and the label follows the tests below; a new rule there
  // needs its own branch here, or OK goes grey without a reason. A name with both a comma and a
  // line break gets the comma message.
  BitBtn1->setEnabled(IsValidPresetName(name.toStdString()));
  // The presets file keeps a filter's name before a comma on one line: say so rather than
  // leave OK grey without a word.
  if (name.isEmpty())
    ReasonLabel->setText("Type a name for the filter.");
  else if (name.contains(','))
    ReasonLabel->setText("A filter's name cannot hold a comma.");
  else if (name.contains('\n') || name.contains('\r'))
    ReasonLabel->setText("A filter's name must fit on one line.");
  else
    ReasonLabel->clear();
}

/*
 * Lets the user edit a list of strings as plain text, one entry per line. The caller sets
 * ListKind, fills the memo with SetLines, runs the dialog and reads the result back with Lines,
 * which does the tidying. ListKind matters only to the Help button.
 */
#include "shell/address_form.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/balloon.h"
#include "common/dialog_look.h"
#include "common/main_window_services.h"

TAddressForm::TAddressForm(QWidget* parent) : QDialog(parent) {
  setObjectName("AddressForm");
  SetDialogFrame(this);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(8, 8, 65, 82);
  SetPictureSized(Image1, DialogBackPicture());
  Balloon1 = new TBalloon(this);
  Balloon1->setObjectName("Balloon1");
  Balloon1->setGeometry(84, 8, 300, 72);
  Balloon1->SetCornerSize(14);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(84, 88, 300, 17);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(84, 108, 300, 120);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  OkBtn = new QPushButton("OK", this);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setGeometry(196, 238, 87, 28);
  OkBtn->setDefault(false);  // Enter starts a new line in the memo
  HelpButton = new QPushButton("&Help", this);
  HelpButton->setObjectName("HelpButton");
  HelpButton->setGeometry(296, 238, 87, 28);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  SetClientSizeCentred(this, 396, 276);
}

// Tidies only the returned copy; the memo keeps what was typed. Order and duplicates are kept: "
// one ", a blank line and "two" give "one" and "two".
std::vector<std::string> TAddressForm::Lines() const {
  std::vector<std::string> lines;
  for (const QString& line : Memo1->toPlainText().split('\n')) {
    QString t = line.trimmed();
    if (!t.isEmpty()) lines.push_back(t.toStdString());
  }
  return lines;
}

// Replaces the whole memo. The break goes between entries, not after the last, and an entry that
// itself holds a line feed comes back from Lines as two.
void TAddressForm::SetLines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& l : lines) text << QString::fromStdString(l);
  Memo1->setPlainText(text.join('\n'));
}

// Returns 0 for a kind without a page, which HelpButtonClick takes as nothing to show.
int TAddressForm::HelpContextOf(int listKind) {
  switch (listKind) {
    case 0:
      return 1960;
    case 1:
      return 1970;
    case 2:
      return 1980;
    default:
      return 0;
  }
}

void TAddressForm::HelpButtonClick() {
  // ListKind is read at the click, so it may be set after construction; while it is still -1 the
  // button does nothing.
  if (int context = HelpContextOf(ListKind)) ShowHelpContext(context);
}

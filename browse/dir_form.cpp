/*
 * Asks for a folder name in a small modal dialog. AskFolderName builds the form on the stack, puts
 * the given name into the edit field, runs the form and reads the field back; the buttons merely
 * end the dialog or open the help.
 */
#include "browse/dir_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/main_window_services.h"

TDirForm::TDirForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Create Directory Folder");
  Label1 = new QLabel(
      "In the space provided below, please enter the name of the directory folder that you wish "
      "to create. If the directories leading up to the specified directory do not exist, they "
      "will also be created.",
      this);
  Label1->setWordWrap(true);
  Label2 = new QLabel("Folder to Create:", this);
  Edit1 = new QLineEdit(this);
  OkButton = new QPushButton("OK", this);
  CancelButton = new QPushButton("Cancel", this);
  HelpButton = new QPushButton("&Help", this);
  OkButton->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {OkButton, CancelButton, HelpButton}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(Label2);
  layout->addWidget(Edit1);
  layout->addLayout(buttons);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(710); });
}

// On entry folder is the suggested name; it is overwritten after OK alone, so Cancel leaves it as
// it was. The text is neither trimmed nor checked: an empty field returns true with an empty name.
bool AskFolderName(std::string& folder) {
  TDirForm form;
  form.Edit1->setText(QString::fromStdString(folder));
  if (form.exec() != QDialog::Accepted) return false;
  folder = form.Edit1->text().toStdString();
  return true;
}

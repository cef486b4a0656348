/*
 * Asks for a file mask and a start folder and leaves both in its edit fields. Edit2 is where the
 * folder is kept: choosing from ComboBox1 and browsing both write into it. Search and Cancel just
 * end the dialog with accept or reject, so the caller reads the fields after an accept. The two
 * folder functions at the top also serve callers outside the dialog.
 */
#include "browse/search_form.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include "browse/dir_selector_dialog.h"
#include "common/main_window_services.h"

namespace {
// Qt returns an empty path when it cannot determine the location; the home folder then stands in,
// so callers get a folder to start from.
std::string XdgFolder(QStandardPaths::StandardLocation where) {
  QString path = QStandardPaths::writableLocation(where);
  return (path.isEmpty() ? QDir::homePath() : path).toStdString();
}
}  // namespace

std::string UserDocumentsFolder() { return XdgFolder(QStandardPaths::DocumentsLocation); }
std::string UserPicturesFolder() { return XdgFolder(QStandardPaths::PicturesLocation); }

TSearchform::TSearchform(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Search");
  Label1 = new QLabel("Search for files named:", this);
  Edit1 = new QLineEdit("*.ico", this);
  Label2 = new QLabel("Look in:", this);
  Edit2 = new QLineEdit("/", this);
  ComboBox1 = new QComboBox(this);
  BrowseButton = new QPushButton("Browse...", this);
  SearchButton = new QPushButton("Search", this);
  CancelButton = new QPushButton("Cancel", this);
  HelpButton = new QPushButton("&Help", this);
  // Enter in either edit field therefore starts the search.
  SearchButton->setDefault(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(Edit1, 0, 1, 1, 2);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(Edit2, 1, 1);
  grid->addWidget(BrowseButton, 1, 2);
  grid->addWidget(ComboBox1, 2, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {SearchButton, CancelButton, HelpButton}) buttons->addWidget(b);
  grid->addLayout(buttons, 3, 0, 1, 3);
  connect(SearchButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(194); });
  connect(BrowseButton, &QPushButton::clicked, this, &TSearchform::BrowseButtonClick);
  // activated reports the user's choices alone. Filling the box from the caller makes its first
  // entry current, and that must not replace the "/" preset in Edit2.
  connect(ComboBox1, &QComboBox::activated, this, &TSearchform::ComboBox1Change);
}

void TSearchform::ComboBox1Change() {
  QString text = ComboBox1->currentText();
  // The two captions are markers to be turned into real folders; other entries are taken as paths
  // as they stand.
  if (text == "My Documents")
    Edit2->setText(QString::fromStdString(UserDocumentsFolder()));
  else if (text == "My Pictures")
    Edit2->setText(QString::fromStdString(UserPicturesFolder()));
  else
    Edit2->setText(text);
}

void TSearchform::BrowseButtonClick() {
  // folder carries the start folder in and the choice out; after a cancel Edit2 keeps its text.
  std::string folder = Edit2->text().toStdString();
  if (SelectDirectory("Select a Directory Folder", folder, false, false))
    Edit2->setText(QString::fromStdString(folder));
}

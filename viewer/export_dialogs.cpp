/*
 * Asks how to export and whether to overwrite, and reduces entry names to file names. TForm2 keeps
 * the choice in its button group, whose ids are the values Method and SetMethod use. AskYesNoAll
 * is AskUserAll with fixed captions, and SafeExportName works on the text alone.
 */
#include "viewer/export_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Export Icons...");
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Export Method");
  auto* groupLayout = new QVBoxLayout(group);
  RadioGroup1 = new QButtonGroup(this);
  const char* items[] = {"Export icons and cursors unchanged", "Export all selected icons as cursors",
                         "Export all selected cursors as icons"};
  for (int i = 0; i < 3; ++i) {
    auto* radio = new QRadioButton(items[i]);
    // The index serves as the id; otherwise Qt would hand out negative ids of its own.
    RadioGroup1->addButton(radio, i);
    groupLayout->addWidget(radio);
  }
  RadioGroup1->button(0)->setChecked(true);
  layout->addWidget(group);
  CheckBox1 = new QCheckBox("Export entire icon library");
  layout->addWidget(CheckBox1);
  auto* ok = new QPushButton("OK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignCenter);
}

// checkedId is -1 when no button is checked, which counts as method 0.
int TForm2::Method() const { return RadioGroup1->checkedId() < 0 ? 0 : RadioGroup1->checkedId(); }

// A number outside 0 to 2 finds no button and leaves the choice as it was.
void TForm2::SetMethod(int method) {
  if (auto* b = RadioGroup1->button(method)) b->setChecked(true);
}

int AskUserAll(const std::string& caption, const std::string& message, const std::string& yesCaption,
               const std::string& noCaption, const PictureView& picture) {
  int answer = Messages().Ask(caption, message, yesCaption, noCaption, "Yes to All", picture);
  // The third button's answer becomes 8; below, whatever is not mrYes counts as No.
  if (answer == mrCancel) return mrYesToAll;
  return answer == mrYes ? mrYes : mrNo;
}

int AskYesNoAll(const std::string& caption, const std::string& message, const PictureView& picture) {
  return AskUserAll(caption, message, "Yes", "&No", picture);
}

std::string SafeExportName(const std::string& entryName) {
  if (entryName.find('\0') != std::string::npos) return {};
  // Cuts at the last slash of either kind: "a/b\c.ico" gives "c.ico", while "icons/" leaves
  // nothing and is refused.
  size_t cut = entryName.find_last_of("/\\");
  std::string base = cut == std::string::npos ? entryName : entryName.substr(cut + 1);
  if (base.empty() || base == "." || base == "..") return {};
  return base;
}

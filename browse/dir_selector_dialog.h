#pragma once
// TDirSelectorDialog: the modal folder chooser over a tree-and-file list of folders only, with
// favourites, a drive box and a typed location; SelectDirectory runs it. Its settings live in
// the Browser section. The viewer uses the same dialog, always centred and without storing
// its window rectangle (DirSelectorStyle).

#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class tspskintreefilelist;

struct DirSelectorStyle {
  bool alwaysCentre = false;    // centre on the screen whatever the settings say
  bool storeWindowPos = true;   // read and write WindowPos
  bool namesAsTheyAre = false;  // list names in their own case, whatever TextCase says
};

class TDirSelectorDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TDirSelectorDialog(QWidget* parent = nullptr, DirSelectorStyle style = {});

  QLabel* Label2;
  QComboBox* ComboBox2;
  QLineEdit* LocationBox;
  QToolButton* TreeViewBtn;
  QToolButton* NormViewBtn;
  tspskintreefilelist* TreeFileList1;
  QLabel* Label3;
  QComboBox* ComboBox1;
  QCheckBox* CheckBox1;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;

  bool AskCreate = false;

  void ReadSettings();
  void WriteSettings();
  void FillDriveBox();

  void FileListChange();
  void TreeFileList1ListBoxDblClick();
  void OkButtonClick();
  // False when the typed location failed (the focus then goes back to the box).
  bool LocationBoxExit();
  void ComboBox2Change();
  void ComboBox1Change();
  void CheckBox1Click();
  void TreeViewBtnClick();
  void NormViewBtnClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  DirSelectorStyle style_;
  bool settingUp_ = true;
};

// True when the user confirmed; folder then holds the chosen folder. An empty folder starts
// at the process's current folder.
bool SelectDirectory(const std::string& caption, std::string& folder, bool askCreate, bool showHelp,
                     DirSelectorStyle style = {});

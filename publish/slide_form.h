#pragma once
// TSlideForm: "Create distribution file...", the dialog behind Distribute Icons. The user
// lists the files, names the collection executable, describes the viewer and the optional
// installer; Create builds the collection executable; Save and Load keep the settings in
// layout files.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "publish/distribution_layout.h"
#include "publish/file_item_list.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// What the dialog takes from the main window and the browsing dialogs: folders and the
// file choosers. The choosers return full paths; an empty result means Cancel.
struct TSlideFormHost {
  std::string ProgramFolder;    // where the viewer templates and the Skins folder lie
  std::string ImageDir;         // the main window's image folder
  std::string SlideShowDir;     // the main window's slide-show folder
  std::string DocumentsFolder;  // where collections typed as bare names are saved
  std::function<std::vector<std::string>(const std::string& title, const std::string& filter, const std::string& folder,
                                         bool multiSelect)>
      ChooseOpenFiles;
  std::function<std::string(const std::string& title, const std::string& filter, const std::string& folder)>
      ChooseSaveFile;
  std::function<void(int context)> ShowHelp;
};

// The host of the running program: its folders and Qt's file dialogs.
TSlideFormHost DefaultSlideFormHost();

class TSlideForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSlideForm(TSlideFormHost host, QWidget* parent = nullptr);
  ~TSlideForm() override;

  QTabWidget* Pages = nullptr;
  // Source Icon Files.
  QLineEdit* Edit1 = nullptr;
  QPushButton* TempDirBrowse = nullptr;
  std::unique_ptr<IFileItemList> Splitlist;
  QPushButton* SpeedButton3 = nullptr;  // add
  QPushButton* SpeedButton4 = nullptr;  // remove
  QCheckBox* CheckBox4 = nullptr;       // build the viewer
  QCheckBox* CheckBox8 = nullptr;       // create an installer
  // Installer.
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit9 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QCheckBox* CheckBox3 = nullptr;
  // Installer Appearance.
  QLineEdit* Edit10 = nullptr;
  QLineEdit* Edit13 = nullptr;
  QLineEdit* Edit11 = nullptr;
  QLineEdit* Edit12 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QLineEdit* Edit14 = nullptr;
  QPushButton* SpeedButton2 = nullptr;
  // Icon Viewer.
  QLineEdit* Edit4 = nullptr;
  QSpinBox* spSkinSpinEdit1 = nullptr;
  QSpinBox* SpinEdit2 = nullptr;
  QLineEdit* Edit8 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QLineEdit* Edit7 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QComboBox* spSkinComboBox1 = nullptr;
  QCheckBox* CheckBox5 = nullptr;
  QCheckBox* CheckBox6 = nullptr;
  QCheckBox* CheckBox7 = nullptr;
  QCheckBox* CheckBox9 = nullptr;
  QLineEdit* Edit3 = nullptr;
  // Buttons.
  QPushButton* BitBtn1 = nullptr;  // Save
  QPushButton* BitBtn2 = nullptr;  // Load
  QPushButton* ClearButton = nullptr;
  QPushButton* FindButton = nullptr;  // Create
  QPushButton* CancelButton = nullptr;
  QPushButton* HelpButton = nullptr;

  void FormCreate();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void TempDirBrowseClick();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void ClearButtonClick();
  void CheckBox4Click();
  void CheckBox8Click();
  void CheckBox5Click();
  void CheckBox6Click();
  void HelpButtonClick();
  // Create: checks the list and the name, builds the collection when asked and closes with
  // OK; false (dialog stays open) when something is missing or the build failed.
  bool FindButtonClick();
  // Builds the collection executable; false when the user declined to overwrite or the
  // build failed (the reason has been shown).
  bool AppendToViewer();
  // The path the last build wrote.
  const std::string& BuiltPath() const { return builtPath_; }
  void BitBtn1Click();  // save layout
  void BitBtn2Click();  // load layout

  // Adds one file to the collection list ('G'); false with a message when it does not exist.
  bool AddFile(const std::string& path);
  TDistributionLayout GetLayout() const;
  void SetLayout(const TDistributionLayout& layout);

 private:
  TSlideFormHost host_;
  std::string builtPath_;
};

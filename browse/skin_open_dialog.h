#pragma once
// The skinned open and save dialogs: components that keep their settings between calls and
// build their window (TspOpenDlgForm) on every Execute. Beside the file list the window has a
// tool bar (folder box, back, up, new folder, view menu) and a lower area with the name and
// type rows on a background panel whose picture comes from the caller's bkg file.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <string>
#include <vector>

#include "browse/skin_dialog_common.h"
#include "browse/skin_shell_list.h"
#include "common/epanel.h"

// One entry of a dialog filter "Description|*.a;*.b|Description|*.c": its text and masks.
struct TspFilterEntry {
  QString Description;
  QString Mask;
};
std::vector<TspFilterEntry> ParseDialogFilter(const QString& filter);

class TspOpenDlgForm : public QDialog {
  Q_OBJECT
 public:
  TspOpenDlgForm(bool saveMode, QWidget* parent = nullptr);

  bool SaveMode() const { return saveMode_; }
  // Folders only, without the name and type rows.
  void SetDirSelection(bool dirSelection);
  bool DirSelection() const { return dirSelection_; }
  void SetFilter(const QString& filter, int index);
  // The mask of the chosen filter ("*" without filters).
  QString CurrentMask() const;
  void SetViewStyle(int style);

  // What the dialog accepts (file or folder).
  std::string ResultText;

  // Accepts the file or folder the window shows, by the rules of the mode; closes with OK on
  // success. Open mode with a missing file clears the result and leaves the window open.
  virtual void AcceptFile();
  // Places the buttons and widens the rows to the lower area's width.
  void LayoutBottom();
  // The name edit's Enter: a mask, a folder to open, or accepting the name.
  void NameEditEnter();
  void CreateNewFolder();

  QFrame* ToolPanel;
  QLabel* LookInLabel;
  QComboBox* FolderCombo;
  QToolButton* BackButton;
  QToolButton* UpButton;
  QToolButton* NewFolderButton;
  QToolButton* ViewMenuButton;
  QMenu* ViewMenu;
  std::array<QAction*, 4> ViewItems{};
  QWidget* CentralArea;
  TspShellListView* FileList;
  QFrame* BottomFrame;
  TEPanel* EPanel1;
  TEBackImage* EBackImage1;
  QLabel* NameLabel;
  QLineEdit* NameEdit;
  QLabel* TypeLabel;
  QComboBox* FilterBox;
  QPushButton* OpenButton;
  QPushButton* CancelButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The name edit's text as a full path: itself when absolute, else joined to the folder.
  std::string TypedPath() const;
  virtual void SelectionChanged();

 private:
  void FillFolderCombo(const QString& folder);

  bool saveMode_;
  bool dirSelection_ = false;
  std::vector<TspFilterEntry> filters_;
};

class TspSkinOpenDialog : public QObject {
  Q_OBJECT
 public:
  explicit TspSkinOpenDialog(QObject* parent = nullptr);

  QString Title = "Open file";
  std::string InitialDir;
  QString Filter = "All files|*.*";
  int FilterIndex = 1;
  std::string FileName;
  bool DirSelection = false;
  bool MultiSelection = false;
  QPointer<TspSkinData> SkinData;
  QPointer<TspSkinData> CtrlSkinData;
  QString DefaultFontName = "Arial";
  int DefaultFontHeight = 14;
  bool AlphaBlend = false;
  uint8_t AlphaBlendValue = 200;
  bool AlphaBlendAnimation = false;
  QString LVHeaderSkinDataName = "resizebutton";

  int ViewStyle = 2;
  int DialogWidth = 0;
  int DialogHeight = 0;
  std::vector<std::string> Files;
  bool IsSaveDialog = false;

  const std::string& bkg() const { return bkg_; }
  void SetBkg(const std::string& fileName) { bkg_ = fileName; }

  // Shows the window modally; true when a file or folder was accepted (then in FileName, and
  // every selected file in Files).
  bool Execute(QWidget* parent = nullptr);

 protected:
  virtual TspOpenDlgForm* CreateForm(QWidget* parent);
  virtual QSize DefaultClientSize() const { return QSize(450, 290); }
  // Between filling the window and showing it, and after it closed.
  virtual void BeforeShow(TspOpenDlgForm&) {}
  virtual void AfterClose(TspOpenDlgForm&, bool /*accepted*/) {}
  // Runs the filled window modally; callers that script the window (tests) put their own run here.
  virtual int RunForm(TspOpenDlgForm& form) { return form.exec(); }
  // Start folder and name from FileName and InitialDir; gives the name part shown.
  QString StartFolder(TspOpenDlgForm& form) const;

 private:
  std::string bkg_;
};

class TspSkinSaveDialog : public TspSkinOpenDialog {
  Q_OBJECT
 public:
  explicit TspSkinSaveDialog(QObject* parent = nullptr);
};

// Runs a dialog for one of the main window's own questions: a fresh copy of the main window's
// background picture behind it, and the view style taken from viewStyle and left there
// afterwards (however the dialog closed). The copy never outlives the call.
bool ExecuteWithMainWindowLook(TspSkinOpenDialog& dialog, int& viewStyle, QWidget* parent = nullptr);

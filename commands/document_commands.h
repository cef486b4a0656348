#pragma once
// The main window's document commands: New for every document kind, the central open
// dispatcher, Save, Save As, Close and Close All, the File menu's enabling, and Undo and Redo.
// They act on the active MDI child when it is a document window and do nothing without one.

#include <QObject>
#include <QStringList>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QMdiArea;
class QWidget;
class TChildForm;

// Kinds of NewFile.
enum TNewKind : int {
  nkSingleIcon = 1,
  nkMultiIcon = 2,
  nkFavicon2 = 3,
  nkFavicon4 = 4,
  nkLibrary = 5,
  nkAnimation = 6,
  nkWindowsCE = 7,
  nkSingleCursor = 12,
};

struct TFileMenuState {
  bool Save = false, SaveAs = false, Print = false, Close = false, CloseAll = false, SavePalm = false;
};

class TDocumentCommands : public QObject {
  Q_OBJECT
 public:
  TDocumentCommands(QMdiArea* area, QWidget* mainWindow);
  ~TDocumentCommands() override;

  // The active document window, or null.
  TChildForm* ActiveChild() const;
  std::vector<TChildForm*> Children() const;

  // New documents. colorIndex is a depth index 0..4.
  TChildForm* NewFile(const std::string& name, int width, int height, int colorIndex, int kind);
  std::string GetNewName(const std::string& prefix) const;

  // The open dispatcher: routes by the file's exact extension (and an icon's first bytes) to
  // the reader that makes the document window. A missing file is ignored; a reader's failure
  // and a kind that cannot be read yet raise an exception with the text for the user.
  void OpenImageFile(const std::string& file, const std::vector<int>& indices = std::vector<int>(901, -1));
  // File > Open: asks for files and opens each; errors are shown, the next file follows.
  void ToolButton2Click();
  void OpenFiles(const QStringList& files);
  void MRUFileList1MRUItemClick(const std::string& file);

  // Save in place; false when nothing was written (the error was shown).
  bool Save1Click();
  // Save As by document kind; false when cancelled or failed.
  bool ToolButton4Click();
  void Close2Click();
  void CloseAll1Click();
  TFileMenuState File1Click() const;

  // Writes a document to a file by its kind; on success the caption becomes the file and
  // Modified is cleared, on failure the error is shown and the document stays modified.
  bool SaveDocumentAs(TChildForm& form, const std::string& file);
  // Save by kind as the close query and Save use it.
  bool SaveByKind(TChildForm& form);

  // Undo and redo commands.
  void Undo2Click();
  void ToolButton5Click() { Undo2Click(); }
  void ToolButton6Click();
  void UndoAll1Click();
  void UndoOn1Click();
  bool UndoOnChecked() const;

  // The window built by the last New or Open (null when it failed).
  TChildForm* ChildForm = nullptr;
  int UntitledCounter = 1;
  int MaxMru = 8;
  std::deque<std::string> MRUFileList1, MRUFileList2;
  std::string ImageDir;

  // Dialog hooks (tests replace them): files to open, a file name to save as.
  std::function<QStringList()> ChooseFilesToOpen;
  std::function<std::string(TChildForm&)> ChooseSaveAsFile;

  // The filter texts of File > Open.
  static const char* kOpenFilter;
  // "A|*.X;*.Y|B|*.Z" as a Qt file dialog filter.
  static QString ToQtFilter(const std::string& filter);

 private:
  TChildForm* CreateChild(const std::string& caption);
  void AddToMru(const std::string& file, bool library);
  QMdiArea* area_;
  QWidget* mainWindow_;
};

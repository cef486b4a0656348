#pragma once
// The main window's document commands: New for every document kind, the central open
// dispatcher, Save, Save As, Close and Close All, the File menu's enabling, and Undo and Redo.
// They act on the active MDI child when it is a document window and do nothing without one.

#include <QObject>
#include <QPoint>
#include <QStringList>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QMdiArea;
class QWidget;
class TChildForm;
class TPickIconForm;
class TFileFormat;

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
  // The workspace the document windows live in, and the main window (either may be null).
  QMdiArea* Area() const { return area_; }
  QWidget* MainWindow() const { return mainWindow_; }
  std::vector<TChildForm*> Children() const;

  // New documents. colorIndex is a depth index 0..4.
  TChildForm* NewFile(const std::string& name, int width, int height, int colorIndex, int kind);
  std::string GetNewName(const std::string& prefix) const;
  // The New dialog commands: the dialog, then NewFile with the kind of the command.
  // kind: nkSingleIcon, nkSingleCursor, nkMultiIcon, nkAnimation or nkLibrary; `prompt` is the
  // dialog's question (empty keeps the dialog's own). Null when cancelled.
  TChildForm* NewFromDialog(int kind, const std::string& prompt);
  // Size, depth index; false when cancelled. Replaceable for tests.
  std::function<bool(const std::string& prompt, int& width, int& height, int& depthIndex)> AskNewImage;

  // The open dispatcher: the formats' open road (OpenDocumentFile) reads the file into a new
  // document window, choosing the reader by extension, first bytes and content; this makes
  // the window and records the file. A missing file is ignored; a reader's failure and a kind
  // that cannot be read yet raise an exception with the text for the user. An icon library or
  // module whose first index is -1 shows the icon picker first; Cancel there opens nothing. A
  // given index ("file,N") opens that icon without asking.
  void OpenImageFile(const std::string& file, const std::vector<int>& indices = std::vector<int>(901, -1));
  // File > Open: asks for files and opens each; errors are shown, the next file follows.
  void ToolButton2Click();
  // Opens each file; imageIndices, when given and not starting with -1, are the images of the
  // only file to open (the tiles picked in the open dialog).
  void OpenFiles(const QStringList& files, const std::vector<int>& imageIndices = {});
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
  // `saveAs` false: Save over the document's own file.
  bool SaveDocumentAs(TChildForm& form, const std::string& file, bool saveAs = true);
  // Save As of a library under a name of another type: Save As of an icon document.
  bool SaveLibraryAsIcon(TChildForm& form, const std::string& file);
  // Save by kind as the close query and Save use it.
  bool SaveByKind(TChildForm& form);

  // Undo and redo commands.
  void Undo2Click();
  void ToolButton5Click() { Undo2Click(); }
  void ToolButton6Click();
  void UndoAll1Click();
  void UndoOn1Click();
  // Switches recording on or off: the active document's chain is emptied and, when on,
  // starts again with the present state.
  void SetUndoOn(bool on);
  bool UndoOnChecked() const;
  // The history pop-ups: rows for the current image's undo (or redo) steps; a chosen row
  // undoes until its state is current (or redoes through it). capWidth: the tool buttons'
  // pop-ups are at most 100 pixels wide. The pop-up opens at `at` (screen).
  void ShowHistory(bool redo, bool capWidth, QPoint at);
  // Steps to take for row k of `count` rows: undos for the undo list, redos for the redo list.
  static int HistorySteps(bool redo, int count, int k) { return redo ? k + 1 : count - k - 1; }
  // Chooses a row of a history pop-up (tests); -1 cancels. Without it the pop-up is shown.
  std::function<int(int rows)> ChooseHistoryRow;

  // The window built by the last New or Open (null when it failed).
  TChildForm* ChildForm = nullptr;
  int UntitledCounter = 1;
  int MaxMru = 8;
  std::deque<std::string> MRUFileList1, MRUFileList2;
  std::string ImageDir;

  // Called after a file was added to one of the recent-files lists (the main window's menus).
  std::function<void(const std::string& file, bool library)> OnAddToMru;

  // The import window's road for pictures, clips and bitmaps named as icons: shows the file in
  // the window and makes the document (ChildForm) from its answer; false when cancelled.
  // Installed with the import window; while empty, pictures open whole as documents.
  std::function<bool(const std::string& file, const TFileFormat& format, bool disguisedBitmap)> ImportPicture;

  // Shows the icon picker modally and returns its result (1 for OK). Tests replace it.
  std::function<int(TPickIconForm&)> ShowPickIcon;

  // Dialog hooks (tests replace them): files to open, a file name to save as.
  std::function<QStringList()> ChooseFilesToOpen;
  std::function<std::string(TChildForm&)> ChooseSaveAsFile;

  // The filter texts of File > Open.
  static const char* kOpenFilter;
  // "A|*.X;*.Y|B|*.Z" as a Qt file dialog filter.
  static QString ToQtFilter(const std::string& filter);

 private:
  TChildForm* CreateChild(const std::string& caption);
  // The icon picker over a module or library (the open road's chooser): the chosen positions
  // ({-1}: all), or nothing when cancelled.
  std::vector<int> PickIcons(const std::string& file);
  void AddToMru(const std::string& file, bool library);
  QMdiArea* area_;
  QWidget* mainWindow_;
};

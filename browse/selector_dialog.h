#pragma once
// The program's own Open and Save selectors. Both are one form over the tree-and-file list:
// a location line over the favourites box, a drive box, the file-type box, the name box, a
// preview pane beside or below the list and, in the Save selector, a host for the per-format
// save options. TSelectorDialog holds everything the twins share; what differs between them
// is one row each of SelectorTwin, so the two behaviours can be read side by side.
//
// A caller sets the caption, InitialDir, Filter (file types "Description|masks|.ext",
// separated by ";"), MultiSelect and optionally FName, runs the dialog modally, and reads
// FileList (Open: "path|path|" with MultiSelect, else the name box) or FileName and
// SaveOptions (Save). Those results are built whenever the dialog closes, OK or Cancel, and
// the remembered settings (browse/browser_settings.h) are written at every close.
//
// Port rules: drives are "/" and the mounted file systems, and DriveList slot n remembers
// the last folder of the n-th of them; "My Documents" and "My Pictures" are the XDG user
// folders; favourites and searched folders keep their letter case (Linux names are case
// sensitive); the process's current folder is never changed, so a file chosen by
// double-click is returned with its full path.

#include <QColor>
#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "browse/browser_settings.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;
class TSaveOptionStrip;
class TSelectorPreview;
class tspskintreefilelist;

// The points in which the Open and the Save selector differ.
struct SelectorTwin {
  BrowserDialogKind kind;
  const char* caption;
  int helpTopic;
  bool favoritesOnEveryChange;     // else only when a choice is made in the drop-down
  bool locationShowsListedFolder;  // at the end of showing and after a drive double-click
  bool nameBoxKeepsFileNameOnly;   // the name box drops the folder part of what it is given
  bool fileTypeRenamesName;        // choosing a file type gives the name its extension
  bool handleMessagesAfterSearch;
  bool settingsBeforeResult;  // FormClose writes the settings before the results
  bool actualSizeItem;        // "Display Icon Preview Actual Size" and its setting
  bool optionStrip;           // the save-options strip below the preview
};

extern const SelectorTwin kOpenSelectorTwin;
extern const SelectorTwin kSaveSelectorTwin;

class TSelectorDialog : public QDialog {
  Q_OBJECT
 public:
  TSelectorDialog(const SelectorTwin& twin, QWidget* parent);
  ~TSelectorDialog() override;

  // Caller fields.
  std::string InitialDir;
  std::string Filter;
  bool MultiSelect = false;

  // Internal fields kept public for the previews that plug into the pane.
  std::array<std::string, 26> DriveList;
  bool AllowDelete = true;
  bool Initializing = true;
  bool SplitVertical = true;
  bool StopListing = false;

  // The components.
  QLabel* Label2;
  QLineEdit* LocationBox;
  QComboBox* ComboBox2;
  QToolButton* SpeedButton2;
  QToolButton* spSkinSpeedButton1;
  QWidget* SplitBtnPanel;
  QToolButton* SplitVButton;
  QToolButton* SplitHButton;
  QWidget* Panel8;
  QToolButton* TreeViewBtn;
  QToolButton* NormViewBtn;
  QToolButton* SpeedButton1;
  QSplitter* MainPanel;
  QWidget* FileListPanel;
  QWidget* Panel4;
  QHeaderView* Header;
  tspskintreefilelist* TreeFileList1;
  QWidget* ViewerPanel;
  QWidget* ProgressPanel;
  QLabel* Label1;
  QToolButton* PlayBtn;
  QToolButton* StopBtn;
  QProgressBar* ProgressGauge;
  QProgressBar* GaugeBar1;
  QPushButton* BitBtn7;
  QLabel* Label3;
  QComboBox* ComboBox1;
  QCheckBox* CheckBox1;
  QLabel* FnameLabel;
  QLineEdit* FName;
  QLabel* FilterLabel;
  QComboBox* FilterList;
  QLineEdit* FilterBox;
  QToolButton* SearchAll;
  QCheckBox* ShowDetail;
  QCheckBox* Preview;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;
  QTimer* Timer1;

  QMenu* PopupMenu1;
  QMenu* Favorite1;
  QAction* AddtoFavoriteFolderlist1;
  QAction* DeleteFile1;
  QAction* RenameFile1;
  QAction* CreateDirectoryFolder1;
  QAction* Normal1;
  QAction* UpperCase1;
  QAction* LowerCase1;
  QAction* CapitalizedFirstLetter1;
  QAction* Normal2;
  QAction* UpperCase2;
  QAction* LowerCase2;
  QAction* ShowPreview1;
  QAction* ActualSize1 = nullptr;  // Open only

  // Where the previews and, in the Save selector, the save-options strip are put. Both are
  // empty boxes with a vertical layout until a widget is added to them.
  QWidget* PreviewHost() const { return previewHost_; }
  // The preview every selector puts in its pane; null after UnplugPreview.
  TSelectorPreview* Previewer() const { return preview_; }
  // Takes the preview out again, for a caller that puts a pane of its own in PreviewHost.
  void UnplugPreview();
  // The file the list's current row names, "" when that is no file.
  std::string CurrentFilePath() const;
  // A single click on a file. Without a handler the click fills the name box
  // (FillNameFromClick), which the previews' handler may call in turn.
  std::function<void(const QString& path)> OnFileClicked;
  // The previews' rebuild after the split or the pane changed (FileListChange).
  std::function<void()> OnFileListChange;
  // Runs the dialogs this one opens (search, create folder); tests answer them.
  std::function<int(QDialog&)> RunChildDialog;
  // Runs the favourites editor; the default is EditFavoriteFolders.
  std::function<void()> RunFavoritesEditor;
  // The colour the pane and header are painted in (the main window's panel colour).
  QColor BackColor() const;

  // The text of the file-type box: an entry, or a mask typed as a location.
  const std::string& FilterText() const { return filterText_; }
  // Makes text the file-type box's text and runs FilterListChange.
  void SetFilterText(const std::string& text);

  // Handlers.
  void FormShow();
  void OkButtonClick();
  void CancelButtonClick();
  void HelpButtonClick();
  // False when the typed location could not be listed.
  bool LocationBoxExit();
  void spSkinSpeedButton1Click();
  void ComboBox1Change();
  void ComboBox2Change();
  void Favorite1Click(int tag);
  void AddtoFavoriteFolderlist1Click();
  void SpeedButton2Click();
  void TreeFileList1ListBoxClick();
  void FillNameFromClick(const QString& path);
  void TreeFileList1DblClick();
  void SearchAllClick();
  void FilterListChange();
  void FilterBoxChange();
  void FilterBoxExit();
  void FNameChange();
  void SpeedButton1Click();
  void CreateDirectoryFolder1Click();
  void TreeViewBtnClick();
  void NormViewBtnClick();
  void CheckBox1Click();

  // Settings and layout.
  void LoadBrowserSettings();
  void SaveBrowserSettings();
  void SplitVButtonClick();
  void SplitHButtonClick();
  void PreviewClick();
  void ShowPreview1Click();
  void PopupMenu1Popup();
  void FormResize();
  void ShowDetailClick();
  void HeaderSized(int section, int width);
  void SetListTextCase(int item);  // 0 lower, 1 upper, 2 capitalized, 3 normal
  void SetNameCase(int item);      // 0 lower, 1 upper, 2 normal
  // The width (vertical split) or height of the list beside the preview.
  int ListExtent() const;
  void SetListExtent(int extent);

  // The drive slot of a folder: its drive's place among the list's drives, -1 beyond 26.
  int DriveSlot(const std::string& folder) const;

 protected:
  const SelectorTwin& twin_;
  QWidget* previewHost_ = nullptr;
  QWidget* optionStripHost_ = nullptr;
  TSelectorPreview* preview_ = nullptr;

  // Called when the dialog closes, before the settings or after them as the twin says.
  virtual void BuildResults() = 0;
  // The Save selector's step after a name or file-type change: the format of an extension.
  virtual void ExtensionChosen(const std::string&) {}

  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Whenever the controls' sizes change (a pane shown, a list filled), the least size follows.
  bool event(QEvent* event) override;
  void done(int result) override;

  bool FileTypeBoxHasFocus() const;
  std::string NameBoxPath() const;
  // Save: false, after telling the user, when the folder a typed path names does not exist.
  bool NameFolderExists();
  // A name of the name box as a path: a bare name is a file of the listed folder.
  std::string PathOfName(const std::string& name) const;
  void UpdateDeleteButton();
  void UpdateDeleteButton(const std::string& name);
  void Relist();
  void AddFavorite(const std::string& entry, int tag);
  void ClearFavorites();
  void OpenFolderOfFavorite(std::string entry);
  int RunChild(QDialog& dialog);

 private:
  void BuildComponents();
  void PlugPreview();
  void BuildPopupMenu();
  void LayOut();
  void Connect();
  void ApplySettings(const BrowserSettings& s);
  // The list beside (vertical) or above the preview, at half the pane.
  void SetSplit(bool vertical);
  // Makes the dialog's least size the one that shows every control it shows now (the preview
  // pane with its format tabs included), and grows the dialog to it.
  void KeepControlsShown();
  BrowserSettings CurrentSettings() const;

  std::string filterText_;
  bool shown_ = false;
  bool namingFile_ = false;
  // The name box's text as FNameChange left it: a later change of its extension alone (a
  // file type or format tab chosen) keeps the folder a typed path has.
  std::string shownName_;
  bool sizingHeader_ = false;
  QActionGroup* listCaseGroup_ = nullptr;
  QActionGroup* nameCaseGroup_ = nullptr;
};

class TOpenSelectorDialog : public TSelectorDialog {
  Q_OBJECT
 public:
  explicit TOpenSelectorDialog(QWidget* parent = nullptr);
  // The chosen file or files, built at close.
  std::string FileList;
  // The same files one by one and whole: a name may itself hold "|", which FileList cannot
  // tell from its separator. With MultiSelect the marked files, else the name box's path
  // (nothing when it is empty).
  std::vector<std::string> Files;
  // Files; with no file marked, the name typed in the name box (a bare name is one of the
  // listed folder), so that a name typed in a many-file selector still opens.
  std::vector<std::string> FilesOrTypedName() const;

 protected:
  void BuildResults() override;
};

class TSaveSelectorDialog : public TSelectorDialog {
  Q_OBJECT
 public:
  explicit TSaveSelectorDialog(QWidget* parent = nullptr);
  std::string FileName;
  uint32_t SaveOptions = 0;

  QWidget* OptionStripHost() const { return optionStripHost_; }
  // The strip the Save selector puts in OptionStripHost; null after UnplugOptionStrip, which
  // also leaves the dialog without an option word to give.
  TSaveOptionStrip* OptionStrip() const { return strip_; }
  void UnplugOptionStrip();
  // The strip's part: the format tab of an extension ("." + caption, any case) is selected,
  // and at close the option word is read. Unset until the strip is plugged in.
  std::function<void(const std::string& extension)> OnFormatExtension;
  std::function<uint32_t()> ReadSaveOptions;

 protected:
  void BuildResults() override;
  void ExtensionChosen(const std::string& extension) override;

 private:
  TSaveOptionStrip* strip_ = nullptr;
};

#pragma once
// TEffectsForm, the "Effects" dialog: one page per registered effect, built from the page's
// controls, over an EffectSession that does every picture step. The window keeps the
// session's values and its controls in step and shows the session's pictures.

#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "commands/effect_command.h"
#include "commands/file_choosers.h"
#include "effects/effect_session.h"
#include "effects/filter_presets.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TImgView32;
class TMesh;

// How the texture or plug-in folder is asked for.
struct FolderQuestion {
  QWidget* Parent = nullptr;
  std::string Title = "Select a directory";
  bool OwnSelector = false;  // the folder chooser, else the skinned open dialog in folder mode
  std::string Start;         // the folder the dialog opens in
};
// Asks as the question says; the skinned dialog takes its view style from the main window and,
// when it succeeds, leaves the user's view style there.
std::optional<std::string> ChooseEffectsFolder(const FolderQuestion& question);

class TEffectsForm : public QDialog {
  Q_OBJECT
 public:
  explicit TEffectsForm(QWidget* owner = nullptr, const EffectRegistry& registry = EffectRegistry::Instance(),
                        EffectServices services = {});
  ~TEffectsForm() override;

  // The caller's steps: folders, picture, page and its list entry.
  void Fill(const TBitmap32& source, const std::string& page, const std::string& textureDir = {},
            const std::string& pluginDir = {});

  EffectSession& Session() { return *session_; }
  // The control of a page's parameter (a slider, spin box, check box, list, swatch or edit);
  // null for an unknown page or key.
  QWidget* Control(const std::string& page, const std::string& key) const;
  // The read-only edit that shows a bar's value, when it has one.
  QLineEdit* Display(const std::string& page, const std::string& key) const;
  std::string ActivePageName() const;
  std::string NotebookCaption() const;

  // The handlers of the frame's controls.
  void ListBox1Click(const std::string& name);
  void Image321MouseDown(int x, int y);
  void BitBtn5Click();  // Apply
  void UndoBtnClick();
  void BitBtn4Click();  // Help
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton29Click();
  // A swatch's colour changed (a pick from its picture, a palette choice).
  void SetSwatchColor(const std::string& key, TColor32 color);
  // Releasing a mouse button over a swatch's colour picture at (x, y): the left button takes
  // the pixel as the swatch's colour, any other as its second colour; above the strip the
  // picture's gradient strip is redrawn between the two.
  void NeoImageMouseUp(const std::string& key, Qt::MouseButton button, int x, int y);
  // Every close, with OK, Cancel, Escape or the frame, passes here.
  void done(int result) override;

  // Opens a help topic; the program's help by default when installed.
  std::function<void(int topic)> OnHelp;
  // Chooses a swatch colour from the palette drop-down under `at`; empty keeps palette
  // buttons disabled.
  std::function<std::optional<TColor32>(QPoint at, TColor32 start)> ChooseColor;

  QStackedWidget* Notebook1 = nullptr;
  QLabel* NotebookCaptionLabel = nullptr;
  QListWidget* ListBox1 = nullptr;
  QLabel* Image321 = nullptr;
  TImgView32* ImageEn1 = nullptr;
  QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *SpeedButton29 = nullptr;
  QPushButton *UndoBtn = nullptr, *BitBtn5 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr, *BitBtn4 = nullptr;
  QProgressBar* ProgressGauge = nullptr;
  QWidget* MFScrollBox1 = nullptr;
  bool FitMode = false;

  // The colour count line of the "Reduce Colors" page.
  QLabel* Label36 = nullptr;
  // Chooses the texture or plug-in folder: the program's own folder chooser while the main
  // window's "Enhanced Style" selectors are on, its skinned open dialog in folder mode
  // otherwise (ChooseEffectsFolder by default).
  std::function<std::optional<std::string>(const FolderQuestion&)> ChooseFolder;
  void ChooseFolderFor(const std::string& page, const std::string& key);

  // The watermark's picture: asked through the program's file choosers, starting in ImageDir;
  // only a ".BMP" name is taken.
  std::string ImageDir;
  std::function<std::vector<std::string>(const FileChooserRequest&)> ChooseFiles = ChooseFilesToOpen;
  void SpeedButton13Click();
  // "Change Clipart": the clip-art library, whose choice the mosaic stamps with at Apply.
  void StampToolClick();

  // The mesh page's loader and drawer; never shown.
  TMesh* Mesh1 = nullptr;

  // Why the last plug-in left the picture as it was; empty after one that changed it.
  QLabel* PluginStatus = nullptr;

  // The "User Defined" page's presets: the list, the name, new and delete.
  QComboBox* ComboBox3 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QToolButton *SpeedButton3 = nullptr, *SpeedButton4 = nullptr;
  TFilterPresets Presets;
  // The file the presets come from and go to; set before the dialog is filled.
  std::string PresetsReadFile = PresetsFileToRead();
  std::string PresetsWriteFile = UserPresetsFile();
  // Asks the name of a new preset; empty answer: none. The name dialog by default.
  std::function<std::string()> AskPresetName;
  void LoadFilters();
  void SaveFilters();
  void ComboBox3Change(int index);
  void SpeedButton3Click();  // new preset
  void SpeedButton4Click();  // delete preset

 signals:
  // Before the dialog closes, whatever its result (the presets are saved here).
  void Closing();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Bound {
    QWidget* control = nullptr;
    QLineEdit* display = nullptr;
    QWidget* field = nullptr;  // the row's field: the control, or the control with its display
  };
  // Shows or enables the controls that depend on another control of their page.
  void ApplyControlRules();
  QWidget* BuildPage(const Effect& effect);
  QWidget* BuildControl(const Effect& effect, const EffectParameter& p, QWidget* page);
  void ControlChanged(const std::string& page, const std::string& key, double value);
  void TextChanged(const std::string& page, const std::string& key, const std::string& text);
  // Brings the active page's controls and the frame's buttons in step with the session.
  void SyncControls();
  void SyncPictures();
  void ShowActivePage();
  // The dialog as wide as the shown page needs with its values in place, and never narrower
  // than its resting width; a shown dialog that grew is moved back onto its screen.
  void FitWidthToPage();
  void AddPresetControls(QWidget* page);
  FilterValues PageFilter() const;
  void SetPageFilter(const FilterValues& v);
  void RefillPresetList();

  // A swatch's colour picture and the second colour it keeps when its effect reads none.
  struct SwatchPicture {
    TBitmap32 picture;
    QLabel* label = nullptr;
    QToolButton* paletteButton = nullptr;
    TColor32 color2 = 0xFFFFFFFFu;
  };
  void AddSwatchPicture(const std::string& key, QWidget* swatch, QFormLayout* form, QWidget* page);
  void ShowSwatchPicture(SwatchPicture& s);
  std::map<std::string, SwatchPicture> swatchPictures_;  // by the swatch's key

  const EffectRegistry& registry_;
  std::unique_ptr<EffectSession> session_;
  std::map<std::string, std::map<std::string, Bound>> controls_;  // page -> key -> control
  std::map<std::string, int> pageIndex_;
  TBitmap32 view_;
  bool syncing_ = false;
  int besidePages_ = 0;  // the least width of everything beside the pages
  int restWidth_ = 0;    // the width when no page asks for more: the one it opened with
  bool shown_ = false;
  bool pluginChanged_ = false;
};

// The mesh list's entries after "Fuzzy Polygon": the names without extension of the folder's
// "*.msh" files (the extension in any case), sorted so the list reads the same on every system.
std::vector<std::string> MeshTypeNames(const std::string& folder);

// The caller contract as one call: a dialog owned by `owner`, filled from the request, shown
// modally; the answer after OK, nothing otherwise.
std::optional<EffectsDialogAnswer> RunEffectsDialog(QWidget* owner, const EffectsDialogRequest& request,
                                                    const std::function<void(TEffectsForm&)>& prepare = {});

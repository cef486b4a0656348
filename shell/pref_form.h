#pragma once
// TPrefForm, "Set Preferences...": the main window's settings on six pages. Most values are
// copied into the dialog when it opens and back into the main window only by OK (Apply);
// the font, the skin, the cursor previews, emptying the temporary folder and the file
// associations act at once.

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/pixels.h"

class QCheckBox;
class QComboBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;
class CursorLibrary;
class FileAssociations;
class TMFShape;
class TMainForm;
class Tjpgform;
struct MainSettings;

// The questions the dialog asks through other windows; each returns nothing when cancelled.
// The defaults use the program's own selectors with UseMFStyle and the skinned dialogs
// otherwise; tests put answers of their own in their place.
struct TPrefChoosers {
  // title, the selector's filter, the skinned dialog's filter, the start folder, and whether
  // the skinned dialog is the picture dialog (else the plain open dialog).
  std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&,
                                           const std::string&, bool)>
      ChooseFile;
  std::function<std::optional<std::string>(const std::string& caption, const std::string& start)> ChooseFolder;
  // The font chooser, started at name and size; true after OK with both changed.
  std::function<bool(std::string& name, int& size)> ChooseFont;
  // Shows the JPEG preview modally.
  std::function<void(Tjpgform&)> ShowPreview;
  // The colour drop-down below a screen point, started at a colour; the colour it leaves. The
  // drop-down belongs to owner: a window that a modal dialog blocks would take none of its clicks.
  std::function<TColor32(QWidget* owner, QPoint at, TColor32 start)> ChooseColor;
  // The palette editor on the default palette, writing Default.pal on OK.
  std::function<bool()> EditDefaultPalette;
};
TPrefChoosers DefaultPrefChoosers(TMainForm& main);
// The palette windows' choosers, installed by the palette windows when they exist; without
// them the colour and palette buttons of the preferences stay disabled.
TPrefChoosers& InstalledPaletteChoosers();

// One check box of the dialog and the flag it edits ("inverse": the box shows the opposite).
struct PrefFlagBinding {
  QCheckBox* box;
  bool MainSettings::*field;
  bool inverse;
};

class TPrefForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPrefForm(TMainForm& main, QWidget* parent = nullptr);
  ~TPrefForm() override;

  TPrefChoosers Choosers;
  // Where the association page reads and writes; the desktop's own stores unless replaced.
  std::unique_ptr<FileAssociations> Associations;

  // Fills every control from the main window's settings (the dialog's opening).
  void FormCreate();
  // OK: every value back into the main window, in its order, and the windows brought in step.
  void Apply();
  // Cancel: the skin the main window had is put back.
  void CancelChanges();

  // ---- Page "Interface ".
  TMFShape* MFShape1 = nullptr;  // "Trans Color :"
  TMFShape* MFShape2 = nullptr;  // ": Grid Color"
  QToolButton* FontStyleButton = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QLabel* Label29 = nullptr;
  QPushButton* TextTool = nullptr;  // "Set Default Font"
  QPushButton* ResetPal = nullptr;  // "Set Default &Palette"
  QLineEdit* Edit5 = nullptr;       // skin file
  QToolButton* SpeedButton3 = nullptr;
  QToolButton* SpeedButton39 = nullptr;
  QCheckBox *CheckBox2 = nullptr, *CheckBox3 = nullptr, *CheckBox5 = nullptr, *CheckBox9 = nullptr,
            *CheckBox1 = nullptr, *CheckBox10 = nullptr, *CheckBox11 = nullptr;
  // ---- Page "Saving".
  QComboBox* ComboBox2 = nullptr;
  QSlider* TrackBar4 = nullptr;
  QSlider* TrackBar5 = nullptr;
  QPushButton* BitBtn2 = nullptr;  // "Preview JPeg Image"
  QSpinBox* SpinEdit2 = nullptr;
  QCheckBox* CheckBox8 = nullptr;
  QCheckBox* spSkinCheckRadioBox1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QCheckBox* CheckBox15 = nullptr;
  // ---- Page "Palette".
  QCheckBox* CheckBox4 = nullptr;
  QCheckBox* CheckBox13 = nullptr;
  QRadioButton* RadioButton4 = nullptr;
  QRadioButton* RadioButton5 = nullptr;
  // ---- Page "Misc".
  QLineEdit* Command = nullptr;  // temporary folder
  QToolButton* TempBrowseButton = nullptr;
  QToolButton* SpeedButton4 = nullptr;
  QCheckBox* CheckBox6 = nullptr;
  QSlider* TrackBar1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QSlider* trackbar2 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit4 = nullptr;  // HTML editor
  QToolButton* SpeedButton2 = nullptr;
  // ---- Page "File Association".
  QHeaderView* Header = nullptr;
  QListWidget* Applist = nullptr;
  QPushButton* SpeedButton5 = nullptr;  // make this program the opener
  QPushButton* SpeedButton6 = nullptr;  // restore the previous opener
  QCheckBox* CheckBox12 = nullptr;      // "Use DDE"
  // ---- Page "Cursors".
  QLineEdit* Edit6 = nullptr;
  QToolButton* SpeedButton7 = nullptr;
  std::array<QToolButton*, 10> SpinUp{};    // up buttons: the index goes down
  std::array<QToolButton*, 10> SpinDown{};  // down buttons: the index goes up
  std::array<QLabel*, 10> CursorImages{};   // in the order of Cursor0 .. Cursor9
  std::array<int, 10> CursorTags{};         // each spinner's index in the cursor library
  int CursorCount = 0;
  QPushButton* BitBtn3 = nullptr;  // "Restore Defaults"
  QCheckBox* CheckBox7 = nullptr;
  // ---- Foot.
  QTabWidget* PageControl1 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn5 = nullptr;  // Cancel
  QPushButton* BitBtn6 = nullptr;  // Help

  // The colours the pickers show (the transparent paper as 0xAARRGGBB, the grid as a device
  // colour with red in the low byte).
  void SetPaperColor(TColor32 color);
  TColor32 PaperColor() const;
  void SetGridColor(int32_t color);
  int32_t GridColor() const;

  // The check boxes and their flags, in the order of the pages.
  const std::vector<PrefFlagBinding>& FlagBindings() const { return flags_; }

  // Handlers (public for the tests).
  void TextToolClick();
  void FontStyleButtonClick();
  void SpeedButton1Click();
  void ResetPalClick();
  void SpeedButton3Click();
  void SpeedButton39Click();
  void Edit5Change();
  void BitBtn2Click();
  void TempBrowseButtonClick();
  void SpeedButton4Click();
  void SpeedButton2Click();
  void SpeedButton7Click();
  void Edit6Change();
  void SpinClick(int cursor, bool down);
  void BitBtn3Click();
  void BitBtn6Click();
  // The association page.
  void ScanAssociations();
  void SetAssociation(const std::string& ext, const std::string& command);
  void SpeedButton5Click();
  void SpeedButton6Click();
  // The DDE registration, which only ever writes this program's own entry.
  void myRegister(const std::string& ext);
  // The help context of a page (0 Interface .. 5 Cursors).
  static int HelpContextOfPage(int page);

 private:
  void BuildInterfacePage();
  void BuildSavingPage();
  void BuildPalettePage();
  void BuildMiscPage();
  void BuildAssociationPage();
  void BuildCursorsPage();
  QWidget* NewPage(const QString& caption, const QString& text);
  void LoadSkin(const std::string& file);
  void ShowCursorImages();
  void ApplyDocuments(TColor32 oldPaper);
  void ApplyCursors();
  void ApplyToolBarBackgrounds();
  std::string NumberedBackground() const;

  TMainForm& main_;
  std::vector<PrefFlagBinding> flags_;
  TColor32 paper_ = 0;
  int32_t grid_ = 0;
  std::string startSkin_;  // the skin loaded when the dialog opened
  bool skinChanged_ = false;
  std::unique_ptr<CursorLibrary> cursorLibrary_;
};

// The shown value of a "Number of ..." track bar: its position as text.
QString TrackBarText(int position);
// The list item text a page's association drawing shows for a command width: the command
// reduced by ApplistShownCommand, then shortened from its start until fits(text) holds.
std::string ApplistDrawText(const std::string& command, const std::function<bool(const std::string&)>& fits);

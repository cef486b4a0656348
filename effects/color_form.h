#pragma once
// TColorForm "Set Palette": the modal editor of the program-wide palette. It works directly on
// AppPalette, so every change shows at once; Cancel puts back the copy taken at creation, OK
// makes the edited palette that copy (SavedPalette), which the creator reads.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "common/app_palette.h"
#include "paint/colors.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollBar;
class TMFShape;

class TColorForm : public QDialog {
  Q_OBJECT
 public:
  // colors: the active document's colour code, 0 without a document (the 256-colour layout).
  explicit TColorForm(int colors, int currentIndex = 0, QWidget* parent = nullptr);
  ~TColorForm() override;

  void SetColorCount(int count);
  void SavePaletteFile(const std::string& fileName);
  void DisplayColor();

  // OK: AppPalette becomes SavedPalette. Cancel: SavedPalette goes back into AppPalette.
  void OkBtnClick();
  void CancelBtnClick();

  // ---- Handlers.
  void PaintBox1MouseUp(int x, int y);
  void BarChange();        // red, green, blue: a live preview of the swatch
  void BarRelease();       // writes the bars' colour into CurrentIndex
  void BrightBarChange();  // moves the three bars by the brightness delta
  void ResetPalClick();
  void ResetColorClick();
  void CheckBox1Click();
  void BitBtn1Click();  // Shift Palette
  void BitBtn2Click();  // Make All Gray
  void BitBtn3Click();  // gradient generator
  void LoadPalClick();
  void SavePalClick();

  // Where Load and Save ask for files and questions: tests and the main window replace them.
  std::function<std::optional<std::string>(bool save)> ChooseFile;
  // Yes 6, No 7, Cancel 2, as the question dialog answers.
  std::function<int(const std::string& caption, const std::string& text)> AskYesNoCancel;
  // Shows TGradForm; the creator of the generator may be replaced in tests.
  std::function<bool(int& from, int& to, TColor& fromColor, TColor& toColor)> RunGradient;

  LogPalette SavedPalette;
  int CurrentIndex = 0;
  int CursorColumn = 0, CursorRow = 0;
  int CellSize = 10, GridColumns = 16;
  bool FactoryReset = false;

  QWidget* PaintBox1 = nullptr;
  TMFShape* selectedcolor = nullptr;
  QWidget* PaintBox2 = nullptr;
  QScrollBar *RedBar = nullptr, *GreenBar = nullptr, *BlueBar = nullptr, *BrightBar = nullptr;
  QLineEdit *RedEdit = nullptr, *GreenEdit = nullptr, *BlueEdit = nullptr, *BrightEdit = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;
  QPushButton *ResetPal = nullptr, *ResetColor = nullptr, *LoadPal = nullptr, *SavePal = nullptr;
  QPushButton *OkBtn = nullptr, *CancelBtn = nullptr, *HelpButton = nullptr;

  void Layout256();

 private:
  void Refresh();
  bool inDisplay_ = false;
};

// The preferences' "Set Default Palette": edits the default working palette in the
// default-palette mode and, on OK, writes it as the user's Default.pal; AppPalette is back as
// it was afterwards. True after OK.
bool EditDefaultPalette(QWidget* parent, const std::function<void(TColorForm&)>& prepare = {});

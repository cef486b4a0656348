#pragma once
// TColorPalette: the program's one colour chooser, a drop-down with a grid of the program-wide
// palette, a true-colour picture, a hue ring with a saturation/lightness square and RGB/HSV
// bars. Its creator makes it, presets it, shows it with Popup, reads NeoBtn1, CurrentColor or
// LeftColor/RightColor whatever the result (5 asks for the palette editor) and frees it;
// freeing puts AppPalette back as it was at creation.
//
// In live mode (ApplyToDocument) picks go straight into the active document's two drawing
// colours and the main window's swatch, through the installed ColorPaletteLink.

#include <QPoint>
#include <array>
#include <string>

#include "common/app_palette.h"
#include "common/popup_form.h"
#include "paint/bitmap32.h"
#include "paint/colors.h"

class QLabel;
class QLineEdit;
class QScrollBar;
class QToolButton;
class TMFButton;

// What the drop-down reaches of the main window. Without one, picks change only the
// drop-down's own state.
class ColorPaletteLink {
 public:
  virtual ~ColorPaletteLink() = default;
  virtual bool HasDocument() { return false; }
  virtual TColor LeftColor() { return clBlack; }
  virtual TColor RightColor() { return clWhite; }
  virtual void SetLeftColor(TColor) {}
  virtual void SetRightColor(TColor) {}
  // The main window's swatch (Patterns): Color and Color2.
  virtual void SetPatterns(TColor /*left*/, TColor /*right*/) {}
  // The active document's current image, whose pixels the use count counts.
  virtual const TBitmap32* CurrentImage() { return nullptr; }
  // The main window's HexisRGB setting.
  virtual bool HexIsRGB() { return true; }
  // The tool panels' background picture the drop-down shows behind its controls.
  virtual bool HasBackground() { return false; }
};
ColorPaletteLink& PaletteLink();
// Installs the main window's link (not owned); nullptr goes back to the plain one.
void SetPaletteLink(ColorPaletteLink* link);
// The preset palettes' folder (the program folder unless a test sets another).
std::string& PresetPaletteFolder();

class TColorPalette : public TPopupForm {
  Q_OBJECT
 public:
  explicit TColorPalette(QWidget* owner = nullptr);
  ~TColorPalette() override;

  // The unit's one reference to the drop-down that is open (its handlers reach it there).
  static TColorPalette* Instance();

  void SetColorCount(int count);
  // Runs FormShow, then Popup.
  int Popup(int x, int y);
  void FormShow();

  // ---- Fields.
  TColor CurrentColor = 0;
  TColor LeftColor = clBlack, RightColor = clWhite;
  bool ApplyToDocument = true;
  int ImageColorCount = 256;
  int CellSize = 10, GridColumns = 16;
  int CursorColumn = 0, CursorRow = 0;
  int CellIndex = 0;
  QPoint LeftCell, RightCell;
  LogPalette SavedPalette;
  // The wheel's colour: hue, saturation and lightness as fractions 0..1.
  float WheelHue = 0, WheelSat = 0, WheelLight = 0;
  int WheelDrag = 0;  // 0 nothing, 1 hue ring, 2 saturation/lightness square
  int DisplayColors() const;

  // ---- Handlers.
  void PaintBoxMouseDown(Qt::MouseButton button, int x, int y);
  void PaintBoxMouseMove(int x, int y);
  void PaintBoxMouseUp(int x, int y);
  void PaintBoxDblClick();
  void PictureMouseUp(Qt::MouseButton button, int x, int y);
  void FormKeyDown(int key);
  void SpeedButton1Click();         // Left
  void SpeedButton2Click();         // Right
  void GaugeBar1Change();           // red, green, blue bars
  void GaugeBar5Change();           // hue, saturation, value bars
  void GaugeBar4Change();           // brightness
  void RgbEditChange(int channel);  // 0 red, 1 green, 2 blue
  void ImageHSMouseDown(Qt::MouseButton button, int x, int y);
  void ImageHSMouseMove(int x, int y);
  void ImageHSMouseUp();
  void PresetClick(int set);  // 0 all colours, 1 brown, 2 flesh, 3 cool, 4 gray
  void SpeedButton7Click();   // "Actual Image Palette"
  void WheelToControls();
  void dograd();

  // The colour the grid shows at cell (column, row), and the wheel's pixel colours.
  TColor32 GridCellColor(int column, int row) const;
  const TBitmap32& Wheel() const { return wheel_; }
  const TBitmap32& Picture() const { return picture_; }
  bool AllColors() const;

  // ---- Components.
  QWidget* PaintBox = nullptr;
  QWidget* NeoImage1 = nullptr;
  QWidget* ImageHS = nullptr;
  QToolButton *SpeedButton5 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr, *SpeedButton15 = nullptr,
              *SpeedButton6 = nullptr, *SpeedButton7 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;
  QScrollBar *GaugeBar1 = nullptr, *GaugeBar2 = nullptr, *GaugeBar3 = nullptr, *GaugeBar4 = nullptr,
             *GaugeBar5 = nullptr, *GaugeBar6 = nullptr, *GaugeBar7 = nullptr;
  QLineEdit *RedEdit = nullptr, *GreenEdit = nullptr, *BlueEdit = nullptr, *BrightEdit = nullptr;
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit3 = nullptr;
  QToolButton *SpeedButton1 = nullptr, *SpeedButton2 = nullptr;
  QWidget* PaintBox2 = nullptr;
  QToolButton* SpeedButton8 = nullptr;
  QLabel* Label17 = nullptr;
  QScrollBar* trackbar5 = nullptr;
  QToolButton* spSkinSpeedButton1 = nullptr;
  TMFButton* NeoBtn1 = nullptr;

 private:
  void BuildColorWheel();
  void PaintWheelSquare();
  void DrawWheelMarkers();
  void WheelFromColor(TColor c);
  void ShowPicture(bool show);
  void LayoutGrid();
  void SetSwatch(TColor c);
  void SetBarsFrom(TColor c);
  void CountUses();
  void Live(bool right, TColor c);
  QLineEdit* EditOf(int channel) const;
  QScrollBar* BarOf(int channel) const;

  TBitmap32 wheel_;
  TBitmap32 picture_;
  bool wheelBuilt_ = false;
  bool gridDrag_ = false;
  bool inRgb_ = false, inHsv_ = false, wheelDriving_ = false;
  int margin_ = 0;
};

// The opener every single-colour picker uses: the drop-down below `at`, true-colour layout,
// not live, preset with start; returns NeoBtn1.Color whatever the result.
TColor PickColor(QWidget* owner, QPoint at, TColor start);
// The same, reading CurrentColor instead (the gradient generator's swatches).
TColor PickColorCurrent(QWidget* owner, QPoint at, TColor start);

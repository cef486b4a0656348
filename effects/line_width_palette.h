#pragma once
// TLineWidthPalette: the brush drop-down of the tool bar's "Brush" button. It sets the pen and
// brush size, the brush's intensity and edge softness, its shape or a custom brush picture
// from the brush folder, and random rotation; a preview shows the tip as a black stamp at the
// chosen size.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QToolButton>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/popup_form.h"
#include "paint/bitmap32.h"

class TLineWidthPalette : public TPopupForm {
  Q_OBJECT
 public:
  // Creation fills the brush list from the folder.
  explicit TLineWidthPalette(const std::string& brushDir, QWidget* parent = nullptr);

  static constexpr int kTipSide = 100;

  int LineWidth = 1;
  int BrushShape = 0;  // 0..6 the shape buttons, 7 a custom brush
  std::string BrushDir;

  TBitmap32 Tip;      // Image322: the 100 x 100 tip
  TBitmap32 Preview;  // Image321's picture: the tip as a black stamp
  double PreviewScale = 0.01;
  TColor32 StampColor = 0xFF000000;  // the stamp's colour (a custom brush shows in the swatch's)

  // ---- Handlers.
  void RefreshPreview();
  void GaugeBar1Change();
  void GaugeBar2Change();
  // Edge bar (shape -1) and shape buttons (their tag): renders the shape tip.
  void RenderShapeTip(int shape = -1);
  void ListBox1Click();
  void MFSpeedButton1Click();  // add brushes
  void MFSpeedButton2Click();  // remove the selected brush
  // Puts a picture into the tip, stretched to 100 x 100, and shows it.
  void ShowCustomTip(const TBitmap32& picture);
  // Presses the button of a shape 0..6 without running its handler.
  void PressShape(int shape);

  // The files picked for "Add brush to brush list"; tests replace it.
  std::function<std::vector<std::string>(const std::string& title, const std::string& folder)> ChooseBrushFiles;

  QWidget* Image321 = nullptr;
  QSlider* GaugeBar1 = nullptr;
  QLabel* Label1 = nullptr;
  QSlider* GaugeBar2 = nullptr;
  QSlider* GaugeBar3 = nullptr;
  QLabel* Label2 = nullptr;
  std::array<QToolButton*, 7> ShapeButtons{};  // Circletool, boxtool, tlbrtool, bltrtool, tbtool, lrtool, DiamondTool
  QToolButton* DrawingTool = nullptr;
  QListWidget* ListBox1 = nullptr;
  QToolButton* MFSpeedButton1 = nullptr;
  QToolButton* MFSpeedButton2 = nullptr;
  QCheckBox* Checkbox1 = nullptr;
  QToolButton* spSkinSpeedButton1 = nullptr;

  std::vector<std::string> Files() const;

 protected:
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShapeClick(int tag);
};

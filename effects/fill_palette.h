#pragma once
// TFillPalette "Brush Style": how shapes are filled. Solid or hollow; a pattern picture from the
// pattern folder, tiled or not; or a gradient with a style, an angle and a centre, in the two
// drawing colours. A preview shows the fill.

#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "paint/bitmap32.h"

class QAction;
class TBalloon;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;

class TFillPalette : public QDialog {
  Q_OBJECT
 public:
  // Creation fills the pattern list from the folder.
  explicit TFillPalette(const std::string& textureDir, QWidget* parent = nullptr);
  ~TFillPalette() override;

  static constexpr int kPreviewWidth = 110, kPreviewHeight = 100;
  // The style buttons' tags; the angle counts for 1, 8, 9 and 10 only.
  static constexpr std::array<int, 7> kStyleTags = {1, 4, 5, 6, 8, 9, 10};
  static bool StyleHasAngle(int style) { return style == 1 || style == 8 || style == 9 || style == 10; }

  int FillStyle = 1;
  TColor32 FillColor = 0xFF000000, FillColor2 = 0xFFFFFFFF;
  TPoint GradientCentre{55, 50};
  std::string TextureDir;
  TBitmap32 Preview;  // carries the gradient style, angle, centre and texture file

  // ---- The three states of the preview.
  void DrawGradient();
  void DrawPattern();
  void DrawSolid();
  // After a change of colours or a preset: the state the check boxes ask for.
  void DrawCurrentState(bool recentre);

  // ---- Handlers.
  void StyleButtonClick(int tag);
  void SpeedButton9Click();  // predefined gradients
  void Trackbar4Change();
  void SpeedButton2Click();  // Center Gradient
  void PreviewClick(int x, int y);
  void CheckBox1Click();      // gradient On
  void CheckBox2Click();      // pattern On
  void SpeedButton12Click();  // colours
  void ListBox1Click();
  void SpeedButton4Click();    // add patterns
  void MFSpeedButton2Click();  // remove the selected pattern
  void ChangePatternDirectory();
  // Presses the style button of the tag (none for another style) without its handler.
  void PressStyle(int tag);
  void ShowAngle(bool show);
  std::string SelectedPattern() const;
  std::vector<std::string> Files() const;
  void FillList();

  // The pickers the window opens; tests replace them. Colours: the drop-down's left and right
  // colours after it closes, from the two given; nothing keeps them.
  std::function<std::optional<std::pair<TColor32, TColor32>>(QPoint at, TColor32 left, TColor32 right)> ChooseColors;
  std::function<std::optional<int>(QPoint at)> ChooseGradient;
  std::function<std::vector<std::string>(const std::string& title, const std::string& folder)> ChoosePatternFiles;
  std::function<std::string(const std::string& caption, const std::string& start)> ChooseDirectory;
  std::function<void(int topic)> OnHelp;

  QWidget* Image321 = nullptr;
  QToolButton* SpeedButton12 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QSlider* Trackbar4 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* ChangePatternDirectory1 = nullptr;
  QAction* TilePattern1 = nullptr;
  QToolButton* SpeedButton4 = nullptr;
  QToolButton* MFSpeedButton2 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  std::array<QToolButton*, 7> StyleButtons{};
  QToolButton* SpeedButton9 = nullptr;
  TBalloon* Balloon2 = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *BitBtn3 = nullptr;

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void Redraw();
};

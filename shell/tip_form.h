#pragma once
// TTipform, "Tech Tips": one tip at a time with its picture; Next Tip and Last Tip step
// through the list and wrap at both ends, passing over the blank entry at its end. The caller presets and reads back
// "Show Tips at Startup".

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TTipform : public QDialog {
  Q_OBJECT
 public:
  explicit TTipform(QWidget* parent = nullptr);

  static constexpr int kHelpContext = 3300;
  static constexpr int kTipCount = 16;  // the last one is a single blank
  static const char* const kTips[kTipCount];

  int TipIndex = 0;

  QListWidget* ListBox1 = nullptr;  // the tip texts, never shown
  QPlainTextEdit* spSkinMemo1 = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* Label1 = nullptr;
  QCheckBox* spSkinCheckRadioBox1 = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* LastTipButton = nullptr;
  QPushButton* NextTipButton = nullptr;
  QPushButton* HelpButton = nullptr;
  QPushButton* AssistantButton = nullptr;

  void NextTipClick();
  void LastTipClick();
  // The picture area as drawn now.
  const QImage& PictureArea() const { return picture_; }

 private:
  void ShowTip();
  void StepTip(int step);

  QImage picture_;
};

// Shows the tips window over its owner (the main window) with "Show Tips at Startup" preset from
// showTips and gives the box's state when it closes; what TMainForm::TipsWindowHook runs.
bool ShowTipsWindow(QWidget& owner, bool showTips);

#pragma once
// The two small dialogs of the save routines: "Save Options" (palette choice before a 16- or
// 256-colour image is written) and "Avi speed" (frames per seconds of a video export).

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class TBalloon;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TMediaform : public QDialog {
  Q_OBJECT
 public:
  explicit TMediaform(QWidget* owner = nullptr);
  QCheckBox* spSkinCheckRadioBox1 = nullptr;     // "Do not prompt me again"
  QRadioButton* spSkinCheckRadioBox2 = nullptr;  // "Optimize Palette"
  QRadioButton* spSkinCheckRadioBox3 = nullptr;  // "Use the default Palette which came with the icon"
  QCheckBox* spSkinCheckRadioBox4 = nullptr;     // "Use Windows default 16 colors"
  QFrame* spSkinBevel2 = nullptr;                // the line above the first check box
  QLabel* spSkinStdLabel3 = nullptr;             // why the dialog asks
  QLabel* spSkinStdLabel7 = nullptr;             // where the choice is kept
  QPushButton* FindButton = nullptr;             // "Continue"
  QPushButton* CancelButton = nullptr;           // "Close", hidden: the choice is always made
  QPushButton* HelpButton = nullptr;

  static constexpr int kHelpContext = 3320;
};

class Tavispeedform : public QDialog {
  Q_OBJECT
 public:
  explicit Tavispeedform(QWidget* owner = nullptr);
  QSpinBox* SpinEdit1 = nullptr;  // "Total Number of Frames to display:", 1..999999
  QSpinBox* SpinEdit2 = nullptr;  // "per this many seconds:", 1..999999
  QLabel* Image2 = nullptr;       // the skin's dialog picture
  TBalloon* Prompt = nullptr;
  QPushButton* NeoBitBtn1 = nullptr;  // OK, the only way out
};

// Shows the "Avi speed" dialog modally; tests install a runner that answers instead.
void RunAviSpeedForm(Tavispeedform& form);
void SetAviSpeedFormRunner(std::function<void(Tavispeedform&)> runner);

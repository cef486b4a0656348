#pragma once
// TCreateIconForm, "Create Icon": the assistant that ticks the image sizes and colour depths a
// target platform needs, lets the user change the ticks and name a picture to build the icon
// from, and returns the choice as one mask of sizes and depths (SizeMask).

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TBalloon;

// What the window takes from the program around it; tests replace the file question.
struct TCreateIconFormHost {
  bool UseMFStyle = false;  // the program's own selector instead of the picture dialog
  std::string ImageDir;     // where the file question starts; the picture dialog moves it
  // Asks for a picture: the chosen paths (empty when cancelled).
  std::function<std::vector<std::string>(const std::string& title, const std::string& filter,
                                         const std::string& folder)>
      ChooseFiles;
};
TCreateIconFormHost DefaultCreateIconFormHost();

class TCreateIconForm : public QDialog {
  Q_OBJECT
 public:
  explicit TCreateIconForm(TCreateIconFormHost host = DefaultCreateIconFormHost(), QWidget* parent = nullptr);

  static constexpr int kHelpContext = 3260;
  static constexpr int kSizes[5] = {16, 24, 32, 48, 64};
  static constexpr int kPlatformCount = 9;

  QComboBox* spSkinComboBox1 = nullptr;  // target platform
  // The depth groups in size order 16, 24, 32, 48, 64 (spSkinCheckGroup1, 5, 2, 3, 4).
  std::array<QGroupBox*, 5> CheckGroups{};
  QLineEdit* spSkinEdit1 = nullptr;  // the source picture
  QToolButton* SpeedButton3 = nullptr;
  QCheckBox* spSkinCheckRadioBox1 = nullptr;  // "Show Create Icon Assistant at Startup"
  TBalloon* Balloon2 = nullptr;
  QLabel* Image1 = nullptr;              // the skin's dialog picture beside the balloon
  QRadioButton* RadioButton1 = nullptr;  // hidden, without behaviour
  QRadioButton* RadioButton2 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn5 = nullptr;  // Cancel
  QPushButton* BitBtn6 = nullptr;  // Help

  uint32_t SizeMask = 0;

  // The tick of depth index d (0 two colours .. 4 32-bit) in the group of size index s.
  QCheckBox* Tick(int sizeIndex, int depth) const { return ticks_[static_cast<size_t>(sizeIndex * 5 + depth)]; }
  const TCreateIconFormHost& Host() const { return host_; }

  void FormCreate();
  void spSkinComboBox1Change();
  void BitBtn1Click();
  void SpeedButton3Click();

 private:
  TCreateIconFormHost host_;
  std::array<QCheckBox*, 25> ticks_{};
};

// The mask of the ticks: bit 24 - (5 s + d) for depth d ticked in size s.
uint32_t SizeMaskOfTicks(const std::array<bool, 25>& ticks);

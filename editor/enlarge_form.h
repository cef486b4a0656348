#pragma once
// TEnlargeForm ("Enlarge Canvas"): one small modal dialog that several commands reconfigure
// before showing it. It asks for a width and a height (with standard icon sizes and an option
// to keep the proportions), a resampling method, a magnification with grid lines, a frame
// delay or a number of frames. The dialog only keeps its own controls consistent; each caller
// hides or shows controls, sets captions and start values, shows it through ShowEnlargeForm
// and reads the values back after OK.

#include <QDialog>
#include <functional>
#include <optional>

#include "paint/bitmap32.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class QWidget;
class TBalloon;
class TMFShape;

class TEnlargeForm : public QDialog {
  Q_OBJECT
 public:
  explicit TEnlargeForm(QWidget* parent = nullptr);

  QWidget* Panel = nullptr;  // the client area the controls sit on
  TBalloon* Prompt = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* Label5 = nullptr;  // "Standard Icon Size:"
  QComboBox* ComboBox2 = nullptr;
  QLabel* Label1 = nullptr;  // "Width (x):"
  QSpinBox* SpinEdit1 = nullptr;
  QLabel* Label2 = nullptr;  // "Height (y):"
  QSpinBox* SpinEdit2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "Center Image"
  QCheckBox* CheckBox2 = nullptr;  // "Maintain proportional size"
  QLabel* Label3 = nullptr;        // "Resample Method:"
  QComboBox* ComboBox1 = nullptr;
  QWidget* Panel3 = nullptr;  // the magnification controls
  QLabel* Label7 = nullptr;   // "Magnification Factor:"
  QSpinBox* SpinEdit3 = nullptr;
  QCheckBox* CheckBox3 = nullptr;  // "Magnify with Grid Lines"
  QLabel* Label4 = nullptr;        // "Grid Color:"
  TMFShape* Patterns = nullptr;
  QToolButton* FillPatternButton = nullptr;
  QDoubleSpinBox* SpinFloatEdit1 = nullptr;
  QDoubleSpinBox* SpinFloatEdit2 = nullptr;
  QPushButton* NeoBitBtn1 = nullptr;  // OK
  QPushButton* NeoBitBtn2 = nullptr;  // Cancel
  QPushButton* NeoBitBtn3 = nullptr;  // Help

  // Height / width while the proportions are kept; 1.0 after a standard size; 0 at creation.
  double Ratio = 0;
  // Which box the user is editing: 0 width, 1 height, 2 the standard size list.
  int EditingSide = 0;

  // The chosen grid colour (from the swatch).
  TColor32 GridColor() const;
  void SetGridColor(TColor32 color);

  void FormShow();
  void SpinEdit1MouseEnter() { EditingSide = 0; }
  void SpinEdit2MouseEnter() { EditingSide = 1; }
  void SpinEdit1Change();
  void SpinEdit2Change();
  void CheckBox2Click();
  void ComboBox2Change();
  void FillPatternButtonClick();
  // The help topic of the dialog as it is configured now.
  int HelpTopic() const;
  void NeoBitBtn3Click();

  // Shows only the one box: "Change Delay" (the delay every frame takes) and the like. The
  // OK and Cancel buttons move up into the places of Cancel and Help.
  void MoveButtonsUp();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows a configured dialog modally; QDialog::Accepted on OK. Tests install a runner that
// fills the boxes and answers instead of a user.
int ShowEnlargeForm(TEnlargeForm& form);
using TEnlargeFormRunner = std::function<int(TEnlargeForm&)>;
void SetEnlargeFormRunner(TEnlargeFormRunner runner);

// The grid colour's drop-down lives in a later library; until one is installed the grid
// colour button stays disabled. The chooser gets the screen point under the button and the
// current colour; nothing when the user picked none.
using TGridColorChooser = std::function<std::optional<TColor32>(QWidget* owner, int x, int y, TColor32 current)>;
void SetGridColorChooser(TGridColorChooser chooser);

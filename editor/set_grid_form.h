#pragma once
// The drawing grid dialog: the grid's horizontal and vertical steps and whether the pointer
// snaps to it. The batch conversion reuses the form to ask for a custom width and height
// (UseAsCustomSize).

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <functional>

#include "common/epanel.h"

class TSetGridForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSetGridForm(QWidget* parent = nullptr);

  // The custom-size use: caption "Custom Size of...", no snap box, Help and Cancel hidden,
  // OK in Cancel's place. The two values are then width and height.
  void UseAsCustomSize();

  QFrame* spSkinPanel1 = nullptr;
  TEPanel* EPanel1 = nullptr;
  QLabel* Label1 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QLabel* Label2 = nullptr;
  QSpinBox* SpinEdit2 = nullptr;
  QCheckBox* snapgrid = nullptr;
  // The grid colour row, kept hidden.
  QLabel* Label10 = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* BitBtn3 = nullptr;

  static constexpr int kHelpContext = 770;
  static constexpr int kHelpButtonContext = 1500;

 protected:
  void resizeEvent(QResizeEvent* e) override;
};

// The grid settings the main window's "Set Drawing Grid" hands over and takes back.
struct DrawingGrid {
  int X = 10;
  int Y = 10;
  bool Snap = true;
};
// Presets the dialog from `grid`, runs it through `run` (its modal result) and, on OK, writes
// the values back. True on OK.
bool EditDrawingGrid(DrawingGrid& grid, QWidget* owner, const std::function<int(TSetGridForm&)>& run);

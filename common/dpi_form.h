#pragma once
// The DPI form: the horizontal and vertical dots per inch of an image. Callers reuse it for
// other pairs of numbers: they may relabel it, change the balloon text and give the spin
// edits decimals.

#include <QDialog>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "common/balloon.h"
#include "common/epanel.h"

class TdpiForm : public QDialog {
  Q_OBJECT
 public:
  explicit TdpiForm(QWidget* parent = nullptr);

  // Switches both spin edits between whole numbers (0, the default) and decimals.
  void SetDecimals(int decimals);

  QFrame* spSkinPanel1 = nullptr;
  TEPanel* EPanel1 = nullptr;
  QLabel* Label1 = nullptr;
  QDoubleSpinBox* SpinEdit1 = nullptr;
  QLabel* Label2 = nullptr;
  QDoubleSpinBox* SpinEdit2 = nullptr;
  TBalloon* Prompt = nullptr;
  QLabel* Image2 = nullptr;
  QPushButton* NeoBitBtn1 = nullptr;
  QPushButton* NeoBitBtn2 = nullptr;
  QPushButton* NeoBitBtn3 = nullptr;

  static constexpr int kHelpContext = 3210;
  // The skin picture the form shows beside its balloon.
  static constexpr int kPictureIndex = 21;
};

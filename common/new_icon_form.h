#pragma once
// The new-image form: size and colour count of a new icon, cursor, animation or library, or
// (with both lists hidden by the caller) a custom width and height. OK remembers the two
// list choices as "NewSize" and "NewRes" in section Tessarine7 of Software\Marrowfine, and
// after "Custom..." the width and height as "NewWidth" and "NewHeight", which the next form
// starts its width and height fields with.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "common/epanel.h"

class TNewIconForm : public QDialog {
  Q_OBJECT
 public:
  explicit TNewIconForm(QWidget* parent = nullptr);

  // The remembered choices with their defaults (size 2, colours 1).
  static int StoredNewSize();
  static int StoredNewRes();
  // The last custom size taken with OK (32 x 32 before the first).
  static int StoredNewWidth();
  static int StoredNewHeight();

  QFrame* spSkinPanel1 = nullptr;
  TEPanel* EPanel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QFrame* Panel3 = nullptr;
  QLabel* Label4 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QLabel* Label5 = nullptr;
  QSpinBox* SpinEdit2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QLabel* Label6 = nullptr;
  QPushButton* NeoBitBtn1 = nullptr;
  QPushButton* NeoBitBtn3 = nullptr;
  QPushButton* NeoBitBtn2 = nullptr;
  QPushButton* BitBtn1 = nullptr;

  static constexpr int kHelpContext = 80;

 public slots:
  void ComboBox1Change();
  void CheckBox1Click();
  void NeoBitBtn1Click();
  void NeoBitBtn2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Spreads the shown buttons over the bottom row, so a caller that shows Import keeps Cancel.
  void LayOutButtons();
};

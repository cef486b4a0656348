#pragma once
// The image-attributes form: how a picture is painted onto an image (tiled, stretched,
// centred or from a starting point; tinted or embossed, with an intensity).

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>

#include "common/epanel.h"

class TmergeImageForm : public QDialog {
  Q_OBJECT
 public:
  explicit TmergeImageForm(QWidget* parent = nullptr);

  QFrame* spSkinPanel1 = nullptr;
  TEPanel* EPanel1 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QRadioButton* RadioButton4 = nullptr;
  QLabel* Label2 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QLabel* Label3 = nullptr;
  QSpinBox* SpinEdit2 = nullptr;
  QCheckBox* CheckBox2 = nullptr;  // tint
  QCheckBox* CheckBox1 = nullptr;  // emboss
  QLabel* Label85 = nullptr;
  QScrollBar* TrackBar1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn5 = nullptr;
  QPushButton* BitBtn6 = nullptr;

  static constexpr int kHelpContext = 1590;

 public slots:
  void SpinEditChange();
  void CheckBox1Click();
  void CheckBox2Click();
  void TrackBar1Change();
};

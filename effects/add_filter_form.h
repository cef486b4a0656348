#pragma once
// TAddFilterForm, "New Filter": asks the name of a new filter preset. OK is enabled only while
// the name can be stored (not empty, no comma, since the comma ends the name in the file).

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TAddFilterForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAddFilterForm(QWidget* owner = nullptr);
  QLineEdit* Edit1 = nullptr;
  // Why OK is greyed out, when it is; empty otherwise.
  QLabel* ReasonLabel = nullptr;
  QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr, *helpbutton = nullptr;
  void Edit1Change();
};

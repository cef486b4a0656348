#pragma once
// TInfoForm, "Icon Information": two groups of name labels, each with a value label beside
// it, and a preview. Callers fill the values; the system information command first
// relabels it through SetSystemLabels.

#include <QDialog>
#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

class TInfoForm : public QDialog {
  Q_OBJECT
 public:
  explicit TInfoForm(QWidget* parent = nullptr);

  // Label(1)..Label(28): 1-8 names with values 9-16 in the first group, 17-22 names with
  // values 23-28 in the second.
  QLabel* Label(int number) const { return labels_.at(static_cast<size_t>(number - 1)); }
  QLabel* Image321 = nullptr;  // preview, on the workspace colour
  QGroupBox* GroupBox1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QPushButton* OKButton = nullptr;

  // Turns the window into the system information window.
  void SetSystemLabels();

 private:
  std::array<QLabel*, 28> labels_{};
};

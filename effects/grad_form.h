#pragma once
// TGradForm "Generate Gradient": picks the From and To palette entries (grids and spin edits)
// and their colours (swatches, through the colour drop-down) for the palette editor's gradient.

#include <QDialog>
#include <functional>

#include "paint/colors.h"

class QSpinBox;
class QToolButton;
class TMFShape;

class TGradForm : public QDialog {
  Q_OBJECT
 public:
  explicit TGradForm(QWidget* parent = nullptr);

  void GridMouseUp(bool to, int x, int y);
  void SpinChange(bool to);
  void SwatchClick(bool to);

  int FromIndex = 16, ToIndex = 100;
  // The swatch buttons' colour picker (the drop-down below the button); tests replace it.
  std::function<TColor(QPoint at, TColor start)> PickColor;

  QWidget *PaintBox1 = nullptr, *PaintBox2 = nullptr;
  TMFShape *MFShape1 = nullptr, *MFShape2 = nullptr;
  QToolButton *FontStyleButton = nullptr, *SpeedButton1 = nullptr;
  QSpinBox *SpinEdit1 = nullptr, *SpinEdit2 = nullptr;
};

#pragma once
// TButtonForm: the "3D Style" drop-down of the tool bar. It lists the 29 styles of the 3D
// Shapes tool as rendered previews, the nine button styles first and then the twenty bevel
// shapes; a click on one ends it with result 1 and the clicked row is the style.

#include <QListWidget>

#include "common/popup_form.h"
#include "paint/bitmap32.h"

class TButtonForm : public TPopupForm {
  Q_OBJECT
 public:
  explicit TButtonForm(QWidget* parent = nullptr);

  static constexpr int kStyles = 29;
  static constexpr int kItemHeight = 50;
  static constexpr int kWidth = 90;

  // The preview of one style at the given size: opaque grey under the style drawn over the
  // whole picture in black, the button styles (0..8) as 3D buttons, the others as bevel shapes
  // of kind style - 8.
  static TBitmap32 StylePreview(int style, int width, int height);

  // The chosen style, 0..28; -1 before a click.
  int Style() const { return ListBox1->currentRow(); }
  void ListBox1Click();

  QListWidget* ListBox1 = nullptr;
};

#pragma once
// TfzyForm: the fade-style picker of the 3D rectangle. Four items, each a fuzzy rectangle
// drawn with that fade style (single, double, reverse single, reverse double); a click picks.

#include <QListWidget>

#include "common/popup_form.h"

class TBitmap32;

// Paints the sample of fade style `index` into a bitmap of the item's size.
void DrawFadeStyleItem(TBitmap32& item, int index);

class TfzyForm : public TPopupForm {
  Q_OBJECT
 public:
  explicit TfzyForm(QWidget* parent = nullptr);

  static constexpr int kItemHeight = 64;
  // The chosen fade style after an OK.
  int ItemIndex() const;

  QListWidget* ListBox1 = nullptr;
};

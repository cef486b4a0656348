#pragma once
// TShadwForm: the shadow-direction picker of the text and object tools: nine items, each a
// teal object with its grey shadow falling the way the item's index names (0 none, 1 left,
// 2 right, 3 up, 4 down, 5 right and down, 6 left and down, 7 right and up, 8 left and up).

#include <QListWidget>

#include "common/popup_form.h"
#include "paint/canvas.h"

class TEPanel;

// Paints item `index` of the picker into the rectangle.
void DrawShadowItem(TCanvas& canvas, const TRect& r, int index);

class TShadwForm : public TPopupForm {
  Q_OBJECT
 public:
  explicit TShadwForm(QWidget* parent = nullptr);

  static constexpr int kItemHeight = 36;
  // The chosen direction after an OK.
  int ItemIndex() const;

  TEPanel* EPanel1 = nullptr;
  QListWidget* ListBox1 = nullptr;
};

#pragma once
// TGradientform: the drop-down list of the 27 predefined gradient styles that the fill style
// window and the shadow dialog offer. Item i shows the two-colour gradient of style i + 1 and
// stands for the paint engine's gradient code i + 14.

#include <QListWidget>
#include <QPushButton>
#include <optional>

#include "common/popup_form.h"
#include "paint/bitmap32.h"

class TGradientform : public TPopupForm {
  Q_OBJECT
 public:
  explicit TGradientform(QWidget* parent = nullptr);
  ~TGradientform() override;

  static constexpr int kItemCount = 27;
  static constexpr int kItemHeight = 60;
  static constexpr int kFirstCode = 14;

  // The picture of item `index` in a rectangle of the given size: the style index + 1 from
  // white to black, inset 4 pixels left and right and 2 top and bottom.
  static TBitmap32 ItemPicture(int index, int width, int height);

  QListWidget* CheckListBox1 = nullptr;
  QPushButton* BitBtn1 = nullptr;
};

// The one list that may be open; the window that frees the list clears it at once, so no
// other window acts on a freed list.
TGradientform*& OpenGradientList();

// Ends a list that is still open (as Cancel): it may be waiting in its own event loop, so it
// is ended, never deleted from outside.
void CloseOpenGradientList();

// Pops a new list at the screen point and frees it again: the chosen gradient code (index +
// 14), or nothing when the list closed without a chosen item.
std::optional<int> ChoosePredefinedGradient(QWidget* owner, QPoint at);

#pragma once
// The pop-up list of undo (or redo) steps: one row per snapshot of the current image, showing
// the snapshot's picture; the row's text is the snapshot's position in the whole chain. A
// click on a row closes the pop-up with OK; Escape or a click elsewhere cancels it.

#include <QPoint>

#include "common/popup_form.h"

class QListWidget;
class UndoChain;

class TUndoListForm : public TPopupForm {
  Q_OBJECT
 public:
  TUndoListForm(const UndoChain& chain, QWidget* parent = nullptr);

  // Adds the row of the snapshot at `position` in the chain; the list's row height becomes
  // the snapshot's height + 12 and the pop-up's width its width + 36 (at most maxWidth when
  // maxWidth > 0).
  void AddRow(int position, int maxWidth);
  int RowCount() const;
  // The clicked row (0-based), or -1.
  int ChosenRow() const { return chosen_; }
  // Shows the pop-up at a screen point (moved inside the screen); the modal result.
  int Popup(QPoint at);
  using TPopupForm::Popup;

  QListWidget* ListBox1 = nullptr;

 private:
  const UndoChain& chain_;
  int chosen_ = -1;
};

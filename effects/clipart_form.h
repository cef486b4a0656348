#pragma once
// TClipartform: the clip-art drop-down of the tool bar. It lists the clip-art files of the
// clip-art folder as pictures with check boxes; the ticked items and the one chosen become the
// stamp's images, in list order. A click on an item's check box only ticks it and keeps the
// drop-down open, so several can be ticked before the last choice closes it.

#include <QListWidget>
#include <QStringList>
#include <QToolButton>
#include <functional>

#include "common/popup_form.h"
#include "formats/clipart_list.h"

class TClipartform : public TPopupForm {
  Q_OBJECT
 public:
  // The items are the clip-art files' full paths, in the main window's order.
  explicit TClipartform(const QStringList& files, QWidget* parent = nullptr);

  static constexpr int kItemHeight = 60;
  static constexpr int kWidth = 122;

  // Where a choice goes. Without a list (no stamp on the main window) choosing only closes.
  TClipartList* StampImages = nullptr;
  // Runs once the images are loaded: the chosen item's row and its masked picture.
  std::function<void(int row, const TBitmap32& picture)> OnStampChosen;

  // ---- Handlers.
  // A check box was toggled: the click that follows keeps the drop-down open.
  void CheckListBox1ClickCheck() { checkClicked_ = true; }
  void CheckListBox1Click();
  void SpeedButton3Click();  // "Change ClipArt Directory"
  void SpeedButton1Click();  // "Change ClipArt Attributes"
  void OKClick();

  // The item picture as the list draws it: the file's left half stretched into the item
  // rectangle (4 pixels in at the sides, 2 at the top, 5 at the bottom) in a sunken frame.
  // A file that cannot be read leaves the item blank.
  static QImage ItemPicture(const QString& file, QSize size);

  QListWidget* CheckListBox1 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* OKButton = nullptr;

 private:
  // Loads the ticked items and the selected one into the stamp's images.
  void LoadChosen();
  bool checkClicked_ = false;
};

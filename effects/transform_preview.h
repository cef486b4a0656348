#pragma once
// The preview of the skew, rotate and perspective dialogs: a picture centred in the view and
// scaled down to fit when it is larger, over the panel colour.

#include <QWidget>

class QDialog;
class QDialogButtonBox;

#include "paint/bitmap32.h"

class TTransformPreview : public QWidget {
  Q_OBJECT
 public:
  TTransformPreview(QWidget* parent, int width, int height);
  void Show(const TBitmap32& picture, TColor32 ground);
  // Where the picture is drawn in the view.
  QRect PictureRect() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage image_;
  QColor ground_;
};

// The panel colour the previews are drawn over, with alpha 0: the main window's, else a plain
// light grey.
TColor32 TransformGround();

// OK (result 1, the default button), Cancel (result 2) and Help at a help context.
QDialogButtonBox* TransformDialogButtons(QDialog* dialog, int helpContext);

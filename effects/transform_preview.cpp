/*
 * Draws the picture preview that the transform dialogs share and supplies their ground colour and
 * button row. Show stores a copy of the picture and asks for a repaint; paintEvent then places it
 * by PictureRect.
 */
#include "effects/transform_preview.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>

#include "common/bitmap32_qt.h"
#include "common/main_window_services.h"

TTransformPreview::TTransformPreview(QWidget* parent, int width, int height) : QWidget(parent) {
  setObjectName("Image321");
  setFixedSize(width, height);
}

void TTransformPreview::Show(const TBitmap32& picture, TColor32 ground) {
  // The copy gives the preview pixels of its own, so the caller's picture may change afterwards.
  image_ = ConstImageOf(picture).copy();
  ground_ = QColor::fromRgb(ground | 0xFF000000u);
  update();
}

QRect TTransformPreview::PictureRect() const {
  if (image_.isNull()) return {};
  QSize size = image_.size();
  // A 400 by 200 picture in a 190 by 190 view shrinks to 190 by 95 at y 47; one that fits keeps
  // its size.
  if (size.width() > width() || size.height() > height()) size.scale(this->size(), Qt::KeepAspectRatio);
  return {(width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height()};
}

void TTransformPreview::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // ground_ is invalid until the first Show, and the window colour stands in.
  p.fillRect(rect(), ground_.isValid() ? ground_ : palette().window().color());
  if (!image_.isNull()) p.drawImage(PictureRect(), image_);
}

TColor32 TransformGround() {
  const QColor panel = MainWindow() ? MainWindow()->Memo1Color() : QColor();
  return (panel.isValid() ? panel.rgb() : 0xFFF0F0F0u) & 0x00FFFFFFu;
}

QDialogButtonBox* TransformDialogButtons(QDialog* dialog, int helpContext) {
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("CancelBtn");
  QPushButton* help = buttons->addButton("&Help", QDialogButtonBox::HelpRole);
  help->setObjectName("HelpBtn");
  // Escape or the window's close button ends the dialog with 0, so callers must test for 1 and not
  // just rule out 2.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog] { dialog->done(1); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [dialog] { dialog->done(2); });
  QObject::connect(help, &QPushButton::clicked, dialog, [helpContext] { ShowHelpContext(helpContext); });
  return buttons;
}

#include "common/dialog_look.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

#include "common/main_window_services.h"

void SetDialogFrame(QDialog* dialog) {
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog->setSizeGripEnabled(false);
}

void SetClientSizeCentred(QWidget* dialog, int width, int height) {
  dialog->setFixedSize(width, height);
  QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect area = screen->availableGeometry();
  dialog->move(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2);
}

void MakeSkinnedBackground(QWidget* dialog, QFrame*& skinPanel, TEPanel*& backPanel) {
  skinPanel = new QFrame(dialog);
  skinPanel->setObjectName("spSkinPanel1");
  skinPanel->setFrameShape(QFrame::Panel);
  backPanel = new TEPanel(skinPanel);
  backPanel->setObjectName("EPanel1");
  // Both fill their parents whatever size the dialog takes.
  auto* outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(skinPanel);
  auto* inner = new QVBoxLayout(skinPanel);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(backPanel);
  backPanel->SetTileAlignment(taTopLeft);
  if (MainWindowServices* main = MainWindow()) backPanel->SetBackImage(main->EBackImage1());
}

void SetPictureSized(QLabel* box, const QImage& picture) {
  if (picture.isNull()) {
    box->clear();
    return;
  }
  box->setPixmap(QPixmap::fromImage(picture));
  box->resize(picture.size());
}

void MeasureBalloonText(const QString& text, QLabel* test, TBalloon* prompt, const QLabel* picture,
                        BalloonLayoutInput& in) {
  test->setText(text);
  test->adjustSize();
  prompt->SetCaption(text);
  in.textWidth = test->width();
  in.textHeight = test->height();
  in.promptLeft = prompt->x();
  in.promptTop = prompt->y();
  in.xOffset = prompt->XOffset();
  in.yOffset = prompt->YOffset();
  in.stemSize = prompt->StemSize();
  in.imageTop = picture->y();
  in.imageWidth = picture->width();
  in.imageHeight = picture->height();
}

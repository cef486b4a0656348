#include "common/dialog_look.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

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
  // A box larger than the screen keeps its top left corner on it.
  dialog->move(area.left() + std::max(0, (area.width() - width) / 2),
               area.top() + std::max(0, (area.height() - height) / 2));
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

QString MessageLines(const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(QChar('\r'), QChar('\n'));
  return lines;
}

int MessageLineLimit(const QWidget* widget) {
  QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().width() * 2 / 3 : 640;
}

void MeasureBalloonText(const QString& text, QLabel* test, TBalloon* prompt, const QLabel* picture,
                        BalloonLayoutInput& in) {
  const QString lines = MessageLines(text);
  test->setWordWrap(false);
  test->setText(lines);
  test->adjustSize();
  const int limit = MessageLineLimit(test);
  if (test->width() > limit) {
    test->setWordWrap(true);
    test->resize(limit, test->heightForWidth(limit));
    test->setWordWrap(false);
  }
  prompt->SetCaption(lines);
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

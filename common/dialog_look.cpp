#include "common/dialog_look.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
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

namespace {

// Follows the window's layout: every time it asks to be laid out again, the window's least
// size becomes the larger of the floor and what the layout needs.
class LeastSizeKeeper : public QObject {
 public:
  // Nothing is measured before the window shows: controls that size themselves to their
  // contents on first show would be measured too small and stay so in the layout's cache.
  LeastSizeKeeper(QWidget* window, QSize least) : QObject(window), window_(window), least_(least) {
    window->setMinimumSize(least);
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)) Apply();
    return false;
  }

 private:
  void Apply() {
    QSize need = least_;
    if (QLayout* layout = window_->layout()) need = need.expandedTo(layout->totalMinimumSize());
    if (window_->minimumSize() != need) window_->setMinimumSize(need);
  }

  QWidget* window_;
  QSize least_;
};

}  // namespace

void KeepLeastSize(QWidget* window, QSize least) { new LeastSizeKeeper(window, least); }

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

namespace {

// What a window manager's frame usually takes: the borders, and the title bar above.
constexpr int kFrameWidth = 16, kFrameHeight = 48;
// The room beside a message line: the balloon's left, its margins and stem, the right margin
// and a scroll bar.
constexpr int kBesideLine = 80 + 2 * 8 + 12 + 40 + 24;

QRect FreeScreenArea(const QWidget* widget) {
  QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 960, 720);
}

}  // namespace

QSize MessageClientRoom(const QWidget* widget) {
  const QRect area = FreeScreenArea(widget);
  return {std::max(200, area.width() - kFrameWidth), std::max(150, area.height() - kFrameHeight)};
}

int MessageLineLimit(const QWidget* widget) {
  return std::max(100,
                  std::min(FreeScreenArea(widget).width() * 2 / 3, MessageClientRoom(widget).width() - kBesideLine));
}

QScrollArea* MakeBalloonView(QWidget* panel, TBalloon* prompt, const QRect& place) {
  auto* view = new QScrollArea(panel);
  view->setObjectName("PromptView");
  view->setFrameShape(QFrame::NoFrame);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setWidgetResizable(false);
  view->setAutoFillBackground(false);
  view->viewport()->setAutoFillBackground(false);
  view->setGeometry(place);
  prompt->setGeometry(0, 0, place.width(), place.height());
  view->setWidget(prompt);
  prompt->setAutoFillBackground(false);
  prompt->SetCaptionLimit(0);
  return view;
}

void PlaceBalloonView(QScrollArea* view, TBalloon* prompt, const BalloonView& layout, int promptWidth,
                      int promptHeight) {
  prompt->resize(promptWidth, promptHeight);
  view->resize(layout.viewWidth, layout.viewHeight);
  view->verticalScrollBar()->setValue(0);
}

void MeasureBalloonText(const QString& text, QLabel* test, TBalloon* prompt, const QWidget* view, const QLabel* picture,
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
  in.promptLeft = view->x();
  in.promptTop = view->y();
  in.xOffset = prompt->XOffset();
  in.yOffset = prompt->YOffset();
  in.stemSize = prompt->StemSize();
  in.imageTop = picture->y();
  in.imageWidth = picture->width();
  in.imageHeight = picture->height();
  in.maxClientHeight = MessageClientRoom(test).height();
  in.scrollBarWidth = test->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

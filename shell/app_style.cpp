#include "shell/app_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

namespace {

// A standard icon asked of the wrapped style at its first use.
class TDeferredStandardIcon : public QIconEngine {
 public:
  TDeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Real().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Real().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Real().availableSizes(mode, state);
  }
  QIconEngine* clone() const override {
    auto* copy = new TDeferredStandardIcon(style_, which_);
    copy->real_ = real_;
    copy->fetched_ = fetched_;
    return copy;
  }
  QString key() const override { return QStringLiteral("TDeferredStandardIcon"); }

 private:
  const QIcon& Real() {
    if (!fetched_) {
      fetched_ = true;
      if (style_) real_ = style_->standardIcon(which_);
    }
    return real_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  QIcon real_;
  bool fetched_ = false;
};

}  // namespace

TAppStyle::TAppStyle(const QString& key) : QProxyStyle(key) {}

QIcon TAppStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
  if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
    // Right-to-left bars take a mirrored picture, which depends on the option; those are rare
    // and are asked for at once.
    const bool rtl = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    if (!rtl) return QIcon(new TDeferredStandardIcon(baseStyle(), which));
  }
  return QProxyStyle::standardIcon(which, option, widget);
}

void InstallAppStyle() { QApplication::setStyle(new TAppStyle(QApplication::style()->name())); }

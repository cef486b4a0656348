#include "shell/app_style.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOption>

#include "shell/deferred_icon.h"

TAppStyle::TAppStyle(const QString& key) : QProxyStyle(key) {}

QIcon TAppStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
  if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
    // Right-to-left bars take a mirrored picture, which depends on the option; those are rare
    // and are asked for at once.
    const bool rtl = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    if (!rtl) {
      QPointer<QStyle> base = baseStyle();
      return DeferredIcon([base, which] { return base ? base->standardIcon(which) : QIcon(); });
    }
  }
  return QProxyStyle::standardIcon(which, option, widget);
}

void InstallAppStyle() { QApplication::setStyle(new TAppStyle(QApplication::style()->name())); }

#include "shell/app_style.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOption>

#include "shell/deferred_icon.h"

TAppStyle::TAppStyle(const QString& key) : QProxyStyle(key) {}

QIcon TAppStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
  // Right-to-left layouts take mirrored pictures of some icons; nothing else of the option or the
  // widget changes what the base styles give.
  const bool rtl = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
  if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
    // Right-to-left bars are rare; their icons are asked for at once.
    if (!rtl) {
      QPointer<QStyle> base = baseStyle();
      return DeferredIcon([base, which] { return base ? base->standardIcon(which) : QIcon(); });
    }
  }
  // Custom pictures past the standard set are the base style's own business; they are not kept.
  if (which >= SP_CustomBase) return QProxyStyle::standardIcon(which, option, widget);
  const QString key = QString::number(int(which)) + (rtl ? u'r' : u'l') + QIcon::themeName();
  auto found = made_.constFind(key);
  if (found != made_.constEnd()) return *found;
  // Icons are shared by value and copied on change, so a caller that alters its copy leaves
  // the kept one as it was.
  const QIcon icon = QProxyStyle::standardIcon(which, option, widget);
  made_.insert(key, icon);
  return icon;
}

void InstallAppStyle() { QApplication::setStyle(new TAppStyle(QApplication::style()->name())); }

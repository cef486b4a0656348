#include "browse/zicon.h"

#include <QFile>
#include <QString>

QIcon ZIcon(int group) {
  QString name = QStringLiteral(":/browse/zicon%1.png").arg(group);
  return QFile::exists(name) ? QIcon(name) : QIcon();
}

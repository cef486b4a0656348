#include "shell/deferred_icon.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

QIcon Drawn() {
  QPixmap p(18, 18);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.fillRect(3, 4, 9, 7, QColor(200, 30, 60));
  painter.end();
  return QIcon(p);
}

}  // namespace

// Measuring the icon, copying it and laying out a menu that holds it (as a window's start does)
// make nothing; the first drawing makes it once, and it then answers as the made icon does.
TEST(DeferredIcon, MadeOnlyWhenDrawnAndThenTheSameAsTheMadeIcon) {
  int made = 0;
  QIcon icon = DeferredIcon(
      [&] {
        ++made;
        return Drawn();
      },
      QSize(18, 18));
  const QIcon reference = Drawn();
  QIcon copy = icon;
  EXPECT_FALSE(icon.isNull());
  for (QSize size : {QSize(8, 8), QSize(16, 16), QSize(18, 18), QSize(24, 24), QSize(32, 8), QSize(9, 40)})
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
      EXPECT_EQ(icon.actualSize(size, mode), reference.actualSize(size, mode)) << size.width() << "x" << size.height();
  {
    QWidget panel;
    panel.resize(100, 100);
    auto* menu = new QMenu(&panel);
    menu->addAction(icon, "item");
    menu->sizeHint();
    // Rendering the menu's parent delivers the hidden menu's pending resize, which lays it out.
    QImage into(100, 100, QImage::Format_ARGB32);
    panel.render(&into);
  }
  EXPECT_EQ(made, 0);

  for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected})
    EXPECT_EQ(icon.pixmap(QSize(18, 18), mode).toImage(), reference.pixmap(QSize(18, 18), mode).toImage()) << mode;
  EXPECT_EQ(copy.pixmap(QSize(16, 16)).toImage(), reference.pixmap(QSize(16, 16)).toImage());
  EXPECT_EQ(icon.availableSizes(), reference.availableSizes());
  EXPECT_EQ(made, 1);
}

// Without a size given, measuring makes the icon.
TEST(DeferredIcon, WithoutANaturalSizeMeasuringMakesIt) {
  int made = 0;
  QIcon icon = DeferredIcon([&] {
    ++made;
    return Drawn();
  });
  EXPECT_EQ(icon.actualSize(QSize(16, 16)), QSize(16, 16));
  EXPECT_EQ(made, 1);
}

#include "shell/app_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

namespace {

QImage Picture(const QIcon& icon, int side) {
  return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// The overflow buttons' icons are fetched late but must be the wrapped style's own; every other
// standard icon is passed through as it is.
TEST(AppStyle, StandardIconsAreTheWrappedStylesOwn) {
  TAppStyle style(QStringLiteral("Fusion"));
  std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  for (QStyle::StandardPixmap which :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
        QStyle::SP_MessageBoxWarning, QStyle::SP_DialogOkButton, QStyle::SP_TitleBarCloseButton}) {
    const QIcon ours = style.standardIcon(which), theirs = plain->standardIcon(which);
    EXPECT_FALSE(ours.isNull()) << which;
    EXPECT_EQ(ours.availableSizes(), theirs.availableSizes()) << which;
    for (int side : {8, 16, 24, 32, 48}) {
      EXPECT_EQ(ours.actualSize(QSize(side, side)), theirs.actualSize(QSize(side, side))) << which << " " << side;
      EXPECT_EQ(Picture(ours, side), Picture(theirs, side)) << which << " " << side;
    }
    // A copy of the icon (as widgets keep) shows the same.
    QIcon copy = ours;
    copy.detach();
    EXPECT_EQ(Picture(copy, 16), Picture(theirs, 16)) << which;
  }
  // A right-to-left bar's mirrored icon.
  QStyleOption rtl;
  rtl.direction = Qt::RightToLeft;
  EXPECT_EQ(Picture(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rtl), 16),
            Picture(plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rtl), 16));
}

// Standard icons are made once: asked again, the same icon comes back, and a copy a caller
// changes leaves the kept one as the base style made it. Mirrored pictures are kept apart.
TEST(AppStyle, StandardIconsAreMadeOnceAndKeptApartByDirection) {
  TAppStyle style(QStringLiteral("Fusion"));
  std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
  for (QStyle::StandardPixmap which :
       {QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarCloseButton, QStyle::SP_ArrowBack, QStyle::SP_FileIcon}) {
    const QIcon first = style.standardIcon(which);
    EXPECT_EQ(style.standardIcon(which).cacheKey(), first.cacheKey()) << which;
    QIcon changed = style.standardIcon(which);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    changed.addPixmap(red);
    EXPECT_EQ(Picture(style.standardIcon(which), 16), Picture(plain->standardIcon(which), 16)) << which;
  }
  QStyleOption ltr, rtl;
  ltr.direction = Qt::LeftToRight;
  rtl.direction = Qt::RightToLeft;
  const QImage back = Picture(style.standardIcon(QStyle::SP_ArrowBack, &ltr), 16);
  const QImage mirrored = Picture(style.standardIcon(QStyle::SP_ArrowBack, &rtl), 16);
  EXPECT_EQ(back, Picture(plain->standardIcon(QStyle::SP_ArrowBack, &ltr), 16));
  EXPECT_EQ(mirrored, Picture(plain->standardIcon(QStyle::SP_ArrowBack, &rtl), 16));
  EXPECT_NE(back, mirrored);
}

// A menu bar made under the style shows its overflow button with the wrapped style's picture.
TEST(AppStyle, MenuBarOverflowButtonShowsTheUsualPicture) {
  QStyle* before = QApplication::style();
  const QString name = before->name();
  std::unique_ptr<QStyle> plain(QStyleFactory::create(name));
  InstallAppStyle();
  auto* installed = dynamic_cast<TAppStyle*>(QApplication::style());
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(installed->baseStyle()->name(), name);
  {
    QMenuBar bar;
    auto* overflow = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    EXPECT_EQ(Picture(overflow->icon(), 16),
              Picture(plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), 16));
  }
  QApplication::setStyle(QStyleFactory::create(name));
}

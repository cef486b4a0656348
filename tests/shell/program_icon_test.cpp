#include "shell/program_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

// How many pixels of the image are not fully transparent.
int OpaquePixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
  return n;
}

}  // namespace

TEST(ProgramIcon, EverySizeHoldsAPictureWithATransparentCorner) {
  for (int size : {16, 32, 48}) {
    const QImage image = ProgramIconImage(size);
    ASSERT_EQ(image.size(), QSize(size, size));
    // A picture, not an empty square nor a filled one.
    EXPECT_GT(OpaquePixels(image), size * size / 3) << size;
    EXPECT_EQ(qAlpha(image.pixel(size - 1, 0)), 0) << size;
  }
  const QIcon icon = ProgramIcon();
  for (int size : {16, 32, 48}) EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
}

TEST(ProgramIcon, WindowsWithoutTheirOwnShowTheProgramsIconAndName) {
  const QString oldName = QApplication::applicationName();
  const QString oldDisplay = QApplication::applicationDisplayName();
  const QIcon oldIcon = QApplication::windowIcon();
  InstallProgramIdentity();
  EXPECT_EQ(QApplication::applicationDisplayName(), "Tessarine");
  EXPECT_EQ(QApplication::applicationName(), "Tessarine");
  // A dialog and a message box made anywhere in the program take the program's icon.
  QDialog dialog;
  QMessageBox box(QMessageBox::NoIcon, QString(), "text");
  const QImage expected = ProgramIconImage(32);
  for (QWidget* w : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(&box)}) {
    const QImage shown = w->windowIcon().pixmap(32, 32).toImage().convertToFormat(expected.format());
    EXPECT_EQ(shown, expected) << w->metaObject()->className();
  }
  QApplication::setApplicationName(oldName);
  QApplication::setApplicationDisplayName(oldDisplay);
  QApplication::setWindowIcon(oldIcon);
}

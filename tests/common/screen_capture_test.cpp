// The capture from a dragged rectangle: the selection window over a still of the desktop, and
// the crop it gives, held against ImageMagick's crop of the same picture.

#include "common/screen_capture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <functional>

#include "tests/support/test_support.h"

namespace {

// Runs the drag on the selection window once it is shown.
QRect Drag(const QImage& still, const std::function<void(QWidget*)>& gesture) {
  QTimer::singleShot(0, [gesture] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_TRUE(window);
    gesture(window);
  });
  return DragRectangle(still);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

void Stroke(QWidget* w, QPoint from, QPoint to) {
  Mouse(w, QEvent::MouseButtonPress, from);
  Mouse(w, QEvent::MouseMove, (from + to) / 2);
  Mouse(w, QEvent::MouseMove, to);
  Mouse(w, QEvent::MouseButtonRelease, to);
}

}  // namespace

TEST(ScreenCapture, ADraggedRectangleCropsTheDesktopAsImageMagickDoes) {
  ASSERT_TRUE(HaveProgram("convert"));
  TempDir dir;
  const std::string desktop = dir.File("desktop.png");
  ASSERT_EQ(RunCommand("convert -size 120x90 gradient:yellow-navy -fill '#c03040' -draw 'rectangle 30,20 70,60' "
                       "PNG24:'" +
                       desktop + "'"),
            0);
  const QImage still(QString::fromStdString(desktop));
  ASSERT_FALSE(still.isNull());
  // Dragged from the lower right to the upper left: the rectangle is the same.
  const QRect r = Drag(still, [](QWidget* w) { Stroke(w, QPoint(61, 47), QPoint(17, 12)); });
  EXPECT_EQ(r, QRect(QPoint(17, 12), QPoint(61, 47)));
  const QImage ours = CropDesktop(still, r);
  ASSERT_TRUE(ours.save(QString::fromStdString(dir.File("ours.png"))));
  ASSERT_EQ(RunCommand("convert '" + desktop + "' -crop " + std::to_string(r.width()) + "x" +
                       std::to_string(r.height()) + "+17+12 +repage PNG24:'" + dir.File("theirs.png") + "'"),
            0);
  std::string out;
  RunCommand("compare -metric AE '" + dir.File("ours.png") + "' '" + dir.File("theirs.png") + "' null: 2>&1", &out);
  EXPECT_EQ(out, "0");
}

TEST(ScreenCapture, EscapeOrAClickGiveNoRectangleAndCropsStayInside) {
  QImage still(50, 40, QImage::Format_ARGB32);
  still.fill(Qt::gray);
  EXPECT_TRUE(Drag(still, [](QWidget* w) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &esc);
              }).isEmpty());
  // A click without a drag keeps the window open; Escape then ends it.
  EXPECT_TRUE(Drag(still, [](QWidget* w) {
                Stroke(w, QPoint(5, 5), QPoint(5, 5));
                EXPECT_TRUE(w->isVisible());
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(w, &esc);
              }).isEmpty());
  EXPECT_EQ(CropDesktop(still, QRect(40, 30, 30, 30)).size(), QSize(10, 10));
  EXPECT_TRUE(CropDesktop(still, QRect(60, 50, 5, 5)).isNull());
}

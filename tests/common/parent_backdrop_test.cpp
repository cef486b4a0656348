#include <gtest/gtest.h>

#include <QComboBox>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <memory>

#include "common/bitmap32_qt.h"
#include "common/neo_graphic_control.h"
#include "paint/bitmap32.h"

namespace {

// A parent that paints something of its own.
class Painted : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(0, 0, width(), height() / 2, QColor(200, 40, 10));
  }
};

// What the parent's rendering behind the child gives, asked of Qt directly.
QImage Rendered(QWidget* parent, QWidget* child) {
  QImage behind(child->width(), child->height(), QImage::Format_ARGB32);
  behind.fill(parent->palette().color(parent->backgroundRole()));
  parent->render(&behind, QPoint(), QRegion(child->geometry()), QWidget::DrawWindowBackground);
  return behind;
}

}  // namespace

// The backdrop behind a control is the parent's own rendering, whatever the parent: a plain
// panel in the usual or another colour (with hidden pop-ups below it, as the colour bar has),
// one with a translucent colour, one with a style sheet, one that paints.
TEST(ParentBackdrop, IsWhatTheParentRenders) {
  const struct {
    const char* what;
    std::function<std::unique_ptr<QWidget>()> make;
  } parents[] = {
      {"plain", [] { return std::make_unique<QWidget>(); }},
      {"plain, own colour",
       [] {
         auto w = std::make_unique<QWidget>();
         QPalette pal = w->palette();
         pal.setColor(QPalette::Window, QColor(12, 150, 90));
         w->setPalette(pal);
         return w;
       }},
      {"plain, translucent colour",
       [] {
         auto w = std::make_unique<QWidget>();
         QPalette pal = w->palette();
         pal.setColor(QPalette::Window, QColor(12, 150, 90, 100));
         w->setPalette(pal);
         return w;
       }},
      {"style sheet",
       [] {
         auto w = std::make_unique<QWidget>();
         w->setStyleSheet("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #102030, stop:1 #f0e0d0);");
         return w;
       }},
      {"paints", [] { return std::make_unique<Painted>(); }},
  };
  // A plain panel inside a window with a style sheet takes its look from there.
  {
    QWidget window;
    window.setStyleSheet("QWidget { background: #305070; }");
    auto* panel = new QWidget(&window);
    panel->resize(90, 60);
    auto* child = new QWidget(panel);
    child->setGeometry(10, 20, 30, 24);
    TBitmap32 face;
    FillWithParentBackdrop(child, face, 0xFF000000);
    EXPECT_EQ(ConstImageOf(face), Rendered(panel, child)) << "inside a styled window";
    EXPECT_EQ(face.Pixel(3, 3), 0xFF305070u);
  }
  for (const auto& p : parents) {
    std::unique_ptr<QWidget> parent = p.make();
    parent->resize(90, 60);
    auto* combo = new QComboBox(parent.get());  // a hidden pop-up list below the parent
    combo->addItem("one");
    auto* child = new QWidget(parent.get());
    child->setGeometry(10, 20, 30, 24);
    TBitmap32 face;
    FillWithParentBackdrop(child, face, 0xFF000000);
    const QImage reference = Rendered(parent.get(), child);
    ASSERT_EQ(face.Width(), 30) << p.what;
    const QImage got = ConstImageOf(face);
    int diffs = 0;
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x)
        if (got.pixel(x, y) != reference.pixel(x, y) && diffs++ < 3)
          ADD_FAILURE() << p.what << " at " << x << "," << y << ": " << std::hex << got.pixel(x, y) << " vs "
                        << reference.pixel(x, y);
    EXPECT_EQ(diffs, 0) << p.what;
  }
}

/*
 * Hands Qt an engine that redraws the glyph from its group number for each requested size, so no
 * fixed bitmap is stretched; numbers outside the range get a null icon before an engine exists.
 */
#include "browse/zicon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include "browse/zicon_art.h"

namespace {

// Paints the glyph at whatever size and ratio the view asks for.
class ZIconEngine : public QIconEngine {
 public:
  explicit ZIconEngine(int group) : group_(group) {}
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(rect.topLeft());
    // The glyph code works in 16 units, so a 24-pixel rectangle gives a factor of 1.5.
    painter->scale(rect.width() / 16.0, rect.height() / 16.0);
    if (mode == QIcon::Disabled) painter->setOpacity(0.4);
    DrawZIconGlyph(*painter, group_);
    painter->restore();
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    // A new pixmap holds undefined pixels, and the glyphs leave parts of the square unpainted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }
  QIconEngine* clone() const override { return new ZIconEngine(group_); }
  QString key() const override { return QStringLiteral("zicon"); }

 private:
  int group_;
};

}  // namespace

QIcon ZIcon(int group) {
  if (group < kFirstZIcon || group > kLastZIcon) return QIcon();
  return QIcon(new ZIconEngine(group));
}

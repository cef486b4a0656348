/*
 * Turns a font and a UTF-8 string into either a size or an 8-bit coverage mask by drawing with Qt.
 * Measure and Render build the same QFont, so a measured height equals the mask's height, while
 * the mask is four pixels wider than the measured advance. EnsureTextRasterizer fills the global
 * slot that the canvas text code reads.
 */
#include "common/qt_text_rasterizer.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <memory>

#include "paint/text_seam.h"

namespace {

QFont QtFontOf(const TFont& font) {
  QFont f(QString::fromStdString(font.Name));
  // Qt ignores a pixel size of zero or less, hence the floor of 1.
  f.setPixelSize(std::max(1, font.PixelHeight()));
  f.setBold(font.Style & fsBold);
  f.setItalic(font.Style & fsItalic);
  f.setUnderline(font.Style & fsUnderline);
  f.setStrikeOut(font.Style & fsStrikeOut);
  f.setStyleStrategy(font.Antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
  return f;
}

class QtTextRasterizer : public TTextRasterizer {
 public:
  TSize Measure(const TFont& font, std::string_view text) override {
    QFontMetrics metrics(QtFontOf(font));
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return {metrics.horizontalAdvance(s), metrics.height()};
  }

  TGlyphMask Render(const TFont& font, std::string_view text) override {
    QFont f = QtFontOf(font);
    QFontMetrics metrics(f);
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    TGlyphMask mask;
    // Italic overhang and underline may reach past the advance; a small margin keeps them.
    const int margin = 2;
    mask.Left = -margin;
    mask.Top = 0;
    mask.Width = metrics.horizontalAdvance(s) + 2 * margin;
    mask.Height = metrics.height();
    if (mask.Width <= 0 || mask.Height <= 0) return {};
    QImage image(mask.Width, mask.Height, QImage::Format_Grayscale8);
    image.fill(0);
    {
      QPainter painter(&image);
      painter.setFont(f);
      painter.setPen(Qt::white);
      // drawText takes the baseline, so the ascent puts the top of the line at row 0.
      painter.drawText(margin, metrics.ascent(), s);
    }
    mask.Coverage.resize(static_cast<size_t>(mask.Width) * mask.Height);
    for (int y = 0; y < mask.Height; ++y) {
      const uchar* row = image.constScanLine(y);
      // Copied row by row because QImage pads scan lines to four bytes: a width of 5 takes 8 bytes
      // there but 5 in Coverage.
      std::copy(row, row + mask.Width, mask.Coverage.begin() + static_cast<ptrdiff_t>(y) * mask.Width);
    }
    return mask;
  }
};

}  // namespace

void EnsureTextRasterizer() {
  if (!TextRasterizer()) SetTextRasterizer(std::make_shared<QtTextRasterizer>());
}

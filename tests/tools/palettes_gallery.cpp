// tess-palettes-gallery: the colour drop-down (256-colour grid and true-colour picture, each
// beside the hue ring), the palette editor and the gradient generator side by side, for
// review. With --grab FILE it writes the window to a PNG and ends.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "common/app_palette.h"
#include "effects/color_form.h"
#include "effects/color_palette.h"
#include "effects/grad_form.h"

namespace {

void Caption(QWidget* parent, int x, int y, const char* text) {
  auto* l = new QLabel(text, parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->move(x, y);
  l->adjustSize();
}

// A picture of the window as it shows, placed at (x, y); the window itself is closed.
QSize Place(QWidget* parent, QWidget& window, int x, int y) {
  window.show();
  QApplication::processEvents();
  auto* picture = new QLabel(parent);
  picture->setPixmap(window.grab());
  picture->move(x, y);
  picture->resize(window.size());
  window.hide();
  return window.size();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* grab = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--grab") == 0) grab = argv[i + 1];
  StartAppPalette();

  QWidget window;
  window.setWindowTitle("Tessarine palettes");
  const int top = 24, gap = 16;
  int x = 8, height = 0;

  {
    // The grid paints only once a palette button is down ("All Colors" is down at first),
    // as when a 256-colour document's picker presses "Actual Image Palette".
    TColorPalette grid;
    grid.ImageColorCount = 256;
    grid.SetColorCount(256);
    grid.SpeedButton7->click();
    grid.CurrentColor = RGB(200, 70, 40);
    grid.CellIndex = 9 * 16 + 5;
    grid.CursorColumn = 9;
    grid.CursorRow = 5;
    grid.FormShow();
    Caption(&window, x, 4, "Colour drop-down, 256 colours");
    const QSize s = Place(&window, grid, x, top);
    x += s.width() + gap;
    height = std::max(height, s.height());
  }
  {
    TColorPalette truecolor;
    truecolor.SetColorCount(257);
    truecolor.CurrentColor = RGB(40, 150, 220);
    truecolor.ApplyToDocument = false;
    truecolor.FormShow();
    Caption(&window, x, 4, "Colour drop-down, true colour");
    const QSize s = Place(&window, truecolor, x, top);
    x += s.width() + gap;
    height = std::max(height, s.height());
  }
  int y = top + height + gap;
  int x2 = 8;
  {
    TColorForm editor(256, 37);
    Caption(&window, x2, y, "Palette editor");
    const QSize s = Place(&window, editor, x2, y + 18);
    x2 += s.width() + gap;
    height = s.height();
  }
  {
    TGradForm gradient;
    Caption(&window, x2, y, "Gradient generator");
    const QSize s = Place(&window, gradient, x2, y + 18);
    x2 += s.width() + gap;
    height = std::max(height, s.height());
  }
  window.resize(std::max(x, x2), y + 18 + height + 8);

  window.show();
  if (grab) {
    QApplication::processEvents();
    QImage image = window.grab().toImage();
    if (!image.save(grab)) {
      std::fprintf(stderr, "cannot write %s\n", grab);
      return 1;
    }
    return 0;
  }
  return app.exec();
}

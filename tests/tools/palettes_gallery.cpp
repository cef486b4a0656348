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
#include "tests/tools/gallery_sheet.h"

namespace {}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* grab = GrabArgument(argc, argv);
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
    GalleryCaption(&window, x, 4, "Colour drop-down, 256 colours");
    const QSize s = PlaceWindowPicture(&window, grid, x, top);
    x += s.width() + gap;
    height = std::max(height, s.height());
  }
  {
    TColorPalette truecolor;
    truecolor.SetColorCount(257);
    truecolor.CurrentColor = RGB(40, 150, 220);
    truecolor.ApplyToDocument = false;
    truecolor.FormShow();
    GalleryCaption(&window, x, 4, "Colour drop-down, true colour");
    const QSize s = PlaceWindowPicture(&window, truecolor, x, top);
    x += s.width() + gap;
    height = std::max(height, s.height());
  }
  int y = top + height + gap;
  int x2 = 8;
  {
    TColorForm editor(256, 37);
    GalleryCaption(&window, x2, y, "Palette editor");
    const QSize s = PlaceWindowPicture(&window, editor, x2, y + 18);
    x2 += s.width() + gap;
    height = s.height();
  }
  {
    TGradForm gradient;
    GalleryCaption(&window, x2, y, "Gradient generator");
    const QSize s = PlaceWindowPicture(&window, gradient, x2, y + 18);
    x2 += s.width() + gap;
    height = std::max(height, s.height());
  }
  window.resize(std::max(x, x2), y + 18 + height + 8);

  return ShowOrGrab(app, window, grab);
}

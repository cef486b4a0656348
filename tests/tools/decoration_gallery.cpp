// tess-decoration-gallery: the fill style window, the brush drop-down, the predefined gradient
// list, and the shadow and background dialogs on a small picture, side by side for review.
// With --grab FILE it writes the window to a PNG and ends.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "effects/background_form.h"
#include "effects/fill_palette.h"
#include "effects/gradient_form.h"
#include "effects/line_width_palette.h"
#include "effects/shadow_form.h"
#include "tests/tools/gallery_sheet.h"

namespace {

// A 32 x 32 picture: an orange disc on transparency.
TBitmap32 Disc() {
  TBitmap32 b(32, 32);
  b.Clear(0x00FFFFFF);
  // The strict test against 13 * 13 gives a disc centred on (15, 15): (27, 15) has a squared
  // distance of 144 and is painted, (28, 15) reaches 169 and stays transparent.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if ((x - 15) * (x - 15) + (y - 15) * (y - 15) < 13 * 13) b.SetPixel(x, y, 0xFFF08020);
  return b;
}

}  // namespace

// Each dialog lives only inside its own block; what stays on the sheet is the picture
// PlaceWindowPicture takes of it, so its controls must be set before that call. x and x2 advance
// along the two rows, and height holds the tallest picture of the current row.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* grab = GrabArgument(argc, argv);

  QWidget window;
  window.setWindowTitle("Tessarine fill, brush and decoration windows");
  const int gap = 16;
  int x = 8, height = 0;
  // Both dialogs in the second row are given this bitmap's address, so it is declared outside
  // their blocks and outlives them.
  const TBitmap32 disc = Disc();
  {
    TFillPalette fill("");
    fill.FillColor = 0xFF2040C0;
    fill.FillColor2 = 0xFFF0F0F0;
    fill.StyleButtonClick(1);
    GalleryCaption(&window, x, 4, "Brush Style");
    const QSize s = PlaceWindowPicture(&window, fill, x, 24);
    x += s.width() + gap;
    height = std::max(height, s.height());
  }
  {
    TLineWidthPalette brush("");
    brush.GaugeBar1->setValue(40);
    brush.GaugeBar3->setValue(120);
    GalleryCaption(&window, x, 4, "Brush drop-down");
    const QSize s = PlaceWindowPicture(&window, brush, x, 24);
    x += s.width() + gap;
    height = std::max(height, s.height());
  }
  {
    TGradientform list;
    GalleryCaption(&window, x, 4, "Predefined gradients");
    const QSize s = PlaceWindowPicture(&window, list, x, 24);
    x += s.width() + gap;
    height = std::max(height, s.height());
  }
  // The second row starts below the tallest picture of the first: with a height of 300, y is 24 +
  // 300 + 16 = 340.
  int y = 24 + height + gap, x2 = 8;
  {
    TShadowform shadow;
    shadow.Prepare({&disc, 0xFFFFFFFF});
    shadow.GaugeBar1->setValue(4);
    GalleryCaption(&window, x2, y, "Shadow");
    const QSize s = PlaceWindowPicture(&window, shadow, x2, y + 20);
    x2 += s.width() + gap;
    // Plain assignment, not max, drops the first row's height, which is already counted in y.
    height = s.height();
  }
  {
    TbkgIconform background;
    TBitmap32 sky(16, 16);
    // Red climbs from 60 in the top row to 60 + 15 * 10 = 210 in the bottom one, so the cast to
    // uint8_t does not wrap.
    for (int yy = 0; yy < 16; ++yy)
      for (int xx = 0; xx < 16; ++xx) sky.SetPixel(xx, yy, MakeColor32(uint8_t(60 + yy * 10), 140, 230));
    background.Prepare({&disc, 0xFFFFFFFF}, &sky);
    GalleryCaption(&window, x2, y, "Background");
    const QSize s = PlaceWindowPicture(&window, background, x2, y + 20);
    x2 += s.width() + gap;
    height = std::max(height, s.height());
  }
  window.resize(std::max(x, x2), y + 20 + height + 8);
  return ShowOrGrab(app, window, grab);
}

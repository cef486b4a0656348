// tess-effects-gallery: the effects dialog on several pages (with an Apply on a sample
// picture), side by side, for review. With --grab FILE it writes the pictures to a PNG and
// ends.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cmath>
#include <cstring>

#include "common/app_palette.h"
#include "effects/effects_form.h"

namespace {

// A sample icon: a disc with a soft gradient over a checked background.
TBitmap32 Sample() {
  TBitmap32 b(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const double d = std::hypot(x - 23.5, y - 23.5);
      const uint8_t r = uint8_t(80 + x * 3), g = uint8_t(60 + y * 3), bl = uint8_t(d < 18 ? 220 : 90);
      b.SetPixel(x, y, MakeColor32(r, g, ((x / 6 + y / 6) % 2) ? bl : uint8_t(bl / 2), 255));
    }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* grab = nullptr;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--grab") == 0) grab = argv[i + 1];
  StartAppPalette();

  QWidget window;
  window.setWindowTitle("Tessarine effects");
  const char* pages[] = {"Brightness", "Fuzz Edge", "User Defined", "Plugins"};
  const int columns = 2, gap = 12;
  int x = 8, y = 8, rowHeight = 0, width = 0, column = 0;
  for (const char* page : pages) {
    TEffectsForm form;
    form.PresetsReadFile = "";
    form.PresetsWriteFile = "";
    form.Fill(Sample(), page);
    form.resize(760, 480);
    form.show();
    QApplication::processEvents();
    form.BitBtn5Click();
    QApplication::processEvents();
    auto* picture = new QLabel(&window);
    picture->setPixmap(form.grab());
    picture->move(x, y);
    picture->resize(form.size());
    form.hide();
    rowHeight = std::max(rowHeight, form.height());
    x += form.width() + gap;
    width = std::max(width, x);
    if (++column == columns) {
      column = 0;
      x = 8;
      y += rowHeight + gap;
      rowHeight = 0;
    }
  }
  window.resize(width, y + rowHeight + 8);
  if (grab) {
    window.show();
    QApplication::processEvents();
    return window.grab().toImage().save(grab) ? 0 : 1;
  }
  window.show();
  return app.exec();
}

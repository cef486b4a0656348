// tess-style-dialogs-gallery: the skew, rotate and perspective dialogs on a small picture, the
// text window, the character map and the clip-art and 3D style drop-downs, side by side for
// review. With --grab FILE it writes the window to a PNG and ends.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "effects/button_form.h"
#include "effects/char_form.h"
#include "effects/clipart_form.h"
#include "effects/label_form.h"
#include "effects/rotate_form.h"
#include "effects/skew_form.h"
#include "effects/warp_form.h"
#include "paint/bitmap32.h"
#include "tests/tools/gallery_sheet.h"

namespace {

// A 48 x 48 picture: a blue square with an orange disc.
TBitmap32 Picture() {
  TBitmap32 b(48, 48);
  b.Clear(0xFF3060C0);
  // The strict comparison leaves out pixels exactly 15 from the centre at (23, 23): on the middle
  // row 14 * 14 = 196 passes and 15 * 15 = 225 does not, so the disc runs from x = 9 to x = 37.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      if ((x - 23) * (x - 23) + (y - 23) * (y - 23) < 15 * 15) b.SetPixel(x, y, 0xFFF08020);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const char* grab = nullptr;
  QStringList clipart;
  // Stopping one short of argc means argv[i + 1] is an argument; an option given last, without its
  // value, is ignored. A repeated --grab keeps the last file, while --clipart adds to the list.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--grab") == 0) grab = argv[i + 1];
    if (std::strcmp(argv[i], "--clipart") == 0) clipart << argv[i + 1];
  }

  QWidget window;
  window.setWindowTitle("Tessarine transform, text and tool bar windows");
  const int gap = 16;
  int x = 8, height = 0;
  const TBitmap32 picture = Picture();
  // Puts a caption at the row's cursor and the window's picture 20 pixels below it, then moves the
  // cursor on and raises the row height to the tallest so far. A 300 wide picture at 8 moves the
  // cursor to 324.
  auto next = [&](QWidget& w, const char* caption, int& at, int y, int& rowHeight) {
    GalleryCaption(&window, at, y, caption);
    const QSize s = PlaceWindowPicture(&window, w, at, y + 20);
    at += s.width() + gap;
    rowHeight = std::max(rowHeight, s.height());
  };
  {
    TSkewForm skew;
    skew.Image322 = picture;
    skew.GaugeBar1->setValue(40);
    next(skew, "Skew", x, 4, height);
  }
  {
    TRotateForm rotate(true);
    rotate.Image321 = picture;
    next(rotate, "Rotate by Degree", x, 4, height);
  }
  {
    TPerspectiveform perspective;
    perspective.Image323 = picture;
    perspective.GaugeBar7->setValue(60);
    perspective.GaugeBar9->setValue(20);
    next(perspective, "Perspective", x, 4, height);
  }
  // The first row's pictures start at 4 + 20 = 24, so a row 300 high puts the second row's
  // captions at 24 + 300 + 16 = 340.
  int y = 24 + height + gap, x2 = 8, height2 = 0;
  {
    TFont font;
    font.Name = "DejaVu Sans";
    font.Size = 16;
    font.Color = 0x0000C0;
    TLabelForm text(font, 0x00F0F0F0);
    text.SetLines({"Hello", "icons"});
    text.resize(300, 320);
    next(text, "Text", x2, y, height2);
  }
  {
    TCharForm map(QFont("DejaVu Sans"));
    map.ListBox1MouseMove(18 * 6 + 2, 16 * 2 + 2);
    next(map, "Character map", x2, y, height2);
  }
  {
    TClipartform drop(clipart);
    // With no --clipart the list is left alone, as it may have no first item to tick.
    if (!clipart.isEmpty()) drop.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    next(drop, "Clip art", x2, y, height2);
  }
  {
    TButtonForm styles;
    next(styles, "3D Style", x2, y, height2);
  }
  window.resize(std::max(x, x2), y + 20 + height2 + 8);
  return ShowOrGrab(app, window, grab);
}

/*
 * Builds the modal "About..." dialog and paints the picture on its left side. ShowAboutBox makes
 * the box on the stack over the active window. The constructor lays out the children at fixed
 * positions and fills in all their texts but the version, which ShowAboutBox sets before the box
 * is run. Anything thrown while the box is built or run ends in the shared error report.
 */
#include "shell/about_box.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <exception>

#include "common/error_report.h"
#include "common/label3d.h"
#include "common/main_window_services.h"

namespace {

const char* const kComments =
    "An editor for icons, cursors, animated cursors, icon libraries and small pictures, with a "
    "viewer for icon collections.";
const char* const kLegal =
    "This program is provided \"as is\", without warranty of any kind, express or implied. In no event shall "
    "its authors be liable for any claim, damages or other liability arising from its use.\n\n"
    "It uses the Qt toolkit under the terms of the GNU Lesser General Public License, and further libraries "
    "under their own licences, listed with the program's documentation.";

}  // namespace

QImage AboutPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor(32, 64, 128));
  sky.setColorAt(1, QColor(120, 170, 230));
  // The gradient covers the whole image first, because a QImage made from a size starts with
  // undefined pixels.
  p.fillRect(image.rect(), sky);
  // A stack of icon tiles at the sizes the program edits.
  const int sizes[] = {48, 32, 24, 16};
  int x = width / 8, y = height / 5;
  for (int i = 0; i < 4; ++i) {
    // The sizes are meant for a picture 120 wide and scale with the width in whole numbers: 48,
    // 32, 24 and 16 at 120, but 24, 16, 12 and 8 at 60.
    const int s = sizes[i] * width / 120;
    p.setPen(QPen(QColor(20, 30, 60), 1.5));
    p.setBrush(QColor::fromHsv(30 + i * 60, 160, 240));
    p.drawRoundedRect(QRectF(x, y, s, s), s / 6.0, s / 6.0);
    p.setBrush(QColor(20, 30, 60));
    p.drawEllipse(QPointF(x + s * 0.35, y + s * 0.4), s / 12.0, s / 12.0);
    p.drawEllipse(QPointF(x + s * 0.65, y + s * 0.4), s / 12.0, s / 12.0);
    // The next tile starts half a side further right and 6 pixels below this one. At 120 by 200
    // the corners are (15, 40), (39, 94), (55, 132) and (67, 162), so the last tile ends at 178,
    // inside the picture.
    x += s / 2;
    y += s + 6;
  }
  return image;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About...");
  setFixedSize(420, 260);

  ProgramIcon = new QLabel(this);
  ProgramIcon->setObjectName("ProgramIcon");
  ProgramIcon->setGeometry(10, 10, 120, 200);
  ProgramIcon->setScaledContents(true);
  // Drawn at the label's own size, so the scaling has nothing to stretch; change both sizes
  // together.
  ProgramIcon->setPixmap(QPixmap::fromImage(AboutPicture(120, 200)));

  ProductName = new TLabel3D(this);
  ProductName->setObjectName("ProductName");
  TFont font = ProductName->Font();
  font.Name = "Arial";
  font.Size = 20;
  font.Style = fsBold;
  // font is a copy, so the changes reach the label only through this call.
  ProductName->SetFont(font);
  ProductName->SetCaption("Tessarine ");
  ProductName->setGeometry(142, 10, 260, 36);

  Version = new QLabel(this);
  Version->setObjectName("Version");
  Version->setGeometry(144, 50, 260, 34);

  Comments = new QLabel(kComments, this);
  Comments->setObjectName("Comments");
  Comments->setWordWrap(true);
  Comments->setGeometry(144, 88, 262, 44);

  Legal = new QPlainTextEdit(kLegal, this);
  Legal->setObjectName("Legal");
  Legal->setReadOnly(true);
  Legal->setGeometry(144, 136, 262, 74);

  OKButton = new QPushButton("Ok", this);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(230, 220, 84, 28);
  OKButton->setDefault(true);
  HelpButton = new QPushButton("&Help", this);
  HelpButton->setObjectName("HelpButton");
  HelpButton->setGeometry(322, 220, 84, 28);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
}

void ShowAboutBox(const std::function<void(TAboutBox&)>& run) {
  try {
    // With no active window the parent is null and the box stands alone.
    TAboutBox box(QApplication::activeWindow());
    // The text names a line break with "\r", which a label shows as one.
    box.Version->setText(QString("Version: 7.23\rAugust 27, 2006").replace('\r', '\n'));
    // An empty std::function tests false; calling it would throw instead of showing the box.
    if (run)
      run(box);
    else
      box.exec();
  } catch (...) {
    // By now unwinding has already destroyed the box, so the report never appears on top of a
    // half-built dialog.
    ShowExceptionMessage(std::current_exception());
  }
}

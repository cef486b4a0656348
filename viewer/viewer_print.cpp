// Printing of the current entry (TForm1::SpeedButton2Click) and of text entries (PrintFile).
#include <QFontDatabase>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>
#include <cstring>

#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "common/message_boxes.h"
#include "common/print_file_target.h"
#include "viewer/print_layout_dialog.h"
#include "viewer/viewer_form.h"

namespace {

std::string UnreadablePictureText(const std::string& name) {
  return "\"" + name +
         "\" cannot be printed: its picture could not be read (the data is damaged or not of the kind "
         "its name says).";
}

}  // namespace

// Every picture branch of the print command ends here. The dialog gets its own copy of the pixels
// and the window's shared printer, and it runs through RunDialog so that headless runs can answer
// it.
void TForm1::PrintImageDialog(const TBitmap32& picture, const std::string& documentName) {
  tKELprintdialog dialog(this, ToQImage(picture), QString::fromUtf8(documentName.c_str()), Printer());
  RunDialog(dialog);
}

// Turns the current entry into one opaque bitmap, chosen by its extension, and passes it to
// PrintImageDialog; text goes to PrintFile instead. Without a valid current entry nothing happens.
// Exceptions from reading, decoding or printing end in the handler at the bottom.
void TForm1::SpeedButton2Click() {
  const int index = CurrentIndex();
  if (index < 0 || index >= static_cast<int>(Entries.size())) return;
  const std::string& name = Entries[static_cast<size_t>(index)].Entry.Name;
  const std::string ext = PaddedExtension(name);
  try {
    if (ext == ".ANI") {
      // The step on screen is paintedStep_, since CurrentStep already names the one drawn next. A
      // step is not a frame number: if the steps use frames 0, 1, 0, painted step 2 prints frame
      // 0.
      if (paintedStep_ < 0 || Animation.Empty()) return;
      const ViewerIcon& frame =
          Animation.Frames[static_cast<size_t>(Animation.Steps[static_cast<size_t>(paintedStep_)].Frame)];
      TBitmap32 composed = ComposeIcon(frame, BackgroundColour.rgb(), false);
      // The printed frame has a fixed size of 32 x 32. A 48 x 48 frame keeps its top left part,
      // and a 16 x 16 one is surrounded by the background colour.
      TBitmap32 picture(32, 32);
      picture.Clear(BackgroundColour.rgb() | 0xFF000000u);
      for (int y = 0; y < std::min(32, composed.Height()); ++y)
        for (int x = 0; x < std::min(32, composed.Width()); ++x) picture.SetPixel(x, y, composed.Pixel(x, y));
      PrintImageDialog(picture, name);
    } else if (ext == ".ICO" || ext == ".CUR") {
      TBitmap32 picture;
      // The icon is decoded again on white rather than taken from the screen. When loadicon
      // returns false, no print dialog opens.
      if (loadicon(ReadEntry(index), nullptr, true, picture)) PrintImageDialog(picture, name);
    } else if (ext == ".BMP") {
      std::vector<uint8_t> bytes = ReadEntry(index);
      QImage image;
      // Naming the format keeps Qt from accepting data of another kind under a .BMP name.
      if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP")) {
        AlertMessage("Print", UnreadablePictureText(name));
        return;
      }
      TBitmap32 picture;
      AssignFromImage(picture, image);
      PrintImageDialog(picture, name);
    } else if (ext == ".PNG" || ext == ".JPG" || ext == ".TIF" || ext == ".PCX" || ext == ".WMF") {
      // The other pictures print as the picture view reads them, their transparent parts on
      // the paper's white.
      const QImage image = DecodeShownPicture(ReadEntry(index), ext);
      if (image.isNull()) {
        AlertMessage("Print", UnreadablePictureText(name));
        return;
      }
      QImage page(image.size(), QImage::Format_ARGB32);
      page.fill(Qt::white);
      // Drawing over the white page blends partial transparency: a black pixel with alpha 128
      // becomes a mid grey of about 127. The painter must end before the page is read.
      QPainter painter(&page);
      painter.drawImage(0, 0, image);
      painter.end();
      TBitmap32 picture;
      AssignFromImage(picture, page);
      PrintImageDialog(picture, name);
    } else if (ext == ".TXT") {
      PrintFile(name);
    } else if (ext == ".ICL" || ext == ".CUL") {
      // The library is laid out again on white for the page, then shown as before.
      WhiteBackground = true;
      LoadLibIcon(ReadEntry(index));
      const int width = ScrollBox1->viewport()->width();
      int left = 2, top = 2, right = 2, bottom = 2;
      std::vector<QPoint> places;
      for (size_t i = 0; i < LibraryIcons.size(); ++i) {
        // A cell moves to the next row when it would pass the view's right edge. With 32 x 32
        // cells and a view 100 wide, cells start at 2 and 36; the third would end at 70 + 32 =
        // 102, so it goes to left 2, top 36. The test i > 0 keeps the first cell in the first row
        // even if it is wider than the view.
        if (i > 0 && width < left + LibCellWidth) {
          left = 2;
          top += LibCellHeight + 2;
        }
        places.emplace_back(left, top);
        right = std::max(right, left + LibCellWidth);
        bottom = std::max(bottom, top + LibCellHeight);
        left += LibCellWidth + 2;
      }
      // right and bottom hold the furthest cell edges, so the page is only as large as the cells
      // need; an empty library gives a 2 x 2 page.
      TBitmap32 picture(std::max(2, right), std::max(2, bottom));
      picture.Clear(0xFFFFFFFFu);
      for (size_t i = 0; i < LibraryIcons.size(); ++i) {
        TBitmap32 icon = ComposeIcon(LibraryIcons[i], 0xFFFFFFFFu, true);
        for (int y = 0; y < icon.Height(); ++y)
          for (int x = 0; x < icon.Width(); ++x)
            picture.SetPixelS(places[i].x() + x, places[i].y() + y, icon.Pixel(x, y));
      }
      // The flag has to be cleared before the reload, or the view would be loaded with it still
      // set. The page is already composed, so the reload does not affect it.
      WhiteBackground = false;
      LoadLibIcon(ReadEntry(index));
      PrintImageDialog(picture, name);
    } else {
      AlertMessage("Print", "\"" + name +
                                "\" cannot be printed: only icons, cursors, animated cursors, icon "
                                "libraries, pictures and text entries can.");
    }
  } catch (const std::exception& e) {
    // An exception may arrive while the library branch has the flag set, so it is cleared here
    // too.
    WhiteBackground = false;
    ShowExceptionMessage(e);
  }
}

// Prints the text that Memo1 holds at this moment; name serves only as job name and page title.
// The memo must therefore already show the entry being printed.
void TForm1::PrintFile(const std::string& name) {
  QPrinter& printer = Printer();
  QPrintDialog dialog(&printer, this);
  if (RunDialog(dialog) != QDialog::Accepted) return;
  printer.setDocName(QString::fromUtf8(name.c_str()));
  // Printed into a file, the job replaces that file only when it has finished (and not at all a
  // read-only one): the refusal reaches the caller's message.
  TPrintFileTarget file(printer);
  QPainter painter;
  if (!painter.begin(&printer)) {
    AlertMessage("Print", "The printer could not start the print job.");
    return;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(10);
  painter.setFont(font);
  painter.setPen(Qt::black);
  // Metrics taken for the printer give sizes in its own pixels, the unit of the margins and the
  // page height. At 600 dpi the top margin is 450 and the left one 300.
  const QFontMetrics metrics(font, &printer);
  const int lineHeight = metrics.height();
  const int top = static_cast<int>(std::lround(printer.logicalDpiY() * 0.75));
  const int left = static_cast<int>(std::lround(printer.logicalDpiX() * 0.5));
  const int pageHeight = printer.height();
  const QString title = QString::fromUtf8(name.c_str());
  const QStringList lines = Memo1->toPlainText().split('\n');
  int y = top;
  bool firstOnPage = true;
  for (const QString& line : lines) {
    // The title is drawn together with the first line of a page and takes three line heights. An
    // empty memo still splits into one empty line, so its page gets a title.
    if (firstOnPage) {
      painter.drawText(printer.width() / 2 - metrics.horizontalAdvance(title) / 2, y + metrics.ascent(), title);
      y += 3 * lineHeight;
      firstOnPage = false;
    }
    painter.drawText(left, y + metrics.ascent(), line);
    y += lineHeight;
    // The test follows the drawing, so the last line may reach into the bottom margin by up to one
    // line. With a page height of 6000, top 450 and lines of 100, text starts at 750 and the page
    // ends after 49 lines, at y = 5650.
    if (pageHeight < y + top) {
      if (!printer.newPage()) break;
      y = top;
      firstOnPage = true;
    }
  }
  if (!painter.end()) {
    AlertMessage("Print", "The print job could not be finished.");
    return;
  }
  // The earlier returns leave without Commit; it is reached only once painter.end() has reported
  // success.
  file.Commit();
}

#pragma once
// Prints pictures as print jobs. Every printing window of the program (the page layout, the
// viewer's print window) goes through here, so a job that cannot start or fails is told to its
// caller the same way everywhere, and every printout is made the same way: each picture drawn
// on its own, losslessly and at the printer's full resolution (an icon's pixels are what it
// is about), and text as text.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QPrinter;

// One page of a printout, in its own units (a page rendered at some resolution: its pixels).
struct TPrintPage {
  struct Picture {
    QImage picture;
    QRect place;  // in page units; the picture is stretched onto it, pixel by pixel
  };
  struct Text {
    QString text;
    QFont font;  // its pixel size in page units
    QColor color;
    QPoint topLeft;  // the top left corner of the text's line
  };
  QSize size;                     // the page; it is stretched onto the printer's target rectangle
  std::vector<Picture> pictures;  // in drawing order, the last on top
  std::vector<Text> texts;        // over the pictures
};

// Prints `pages` `copies` times in jobs titled `title`, the page stretched onto target (printer
// device pixels inside the printable area; empty: the whole printable area). Into a file, all
// copies are one job whose pages follow each other, copy after copy (separate jobs would each
// replace the one before); to a printer, each copy is its own job. False, with the reason in
// error and the copy that failed (from 1) in failedCopy, when a job could not start or did not
// finish; later copies are not tried. A job into a file replaces the file only when it has
// finished, and a file a save may not replace is refused (TPrintFileTarget). beforeJob, when
// given, is called before each job with the copy it starts at.
bool PrintPages(QPrinter& printer, const std::vector<TPrintPage>& pages, int copies, const QString& title,
                std::string& error, int* failedCopy = nullptr, QRect target = {},
                const std::function<void(QPrinter&, int copy)>& beforeJob = {});
// One picture as a page of its own, onto target as above.
bool PrintBitmap(QPrinter& printer, const QImage& picture, const QString& title, std::string& error, QRect target = {},
                 int copies = 1, int* failedCopy = nullptr);
// True when the printer's jobs go into a file rather than to a printer.
bool PrintsIntoFile(const QPrinter& printer);
// The printable area of the printer's page in its device pixels, origin at (0, 0).
QRect PrintableArea(QPrinter& printer);

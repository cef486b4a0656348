#include "common/print_bitmap.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <optional>

#include "common/print_file_target.h"
#include "platform/error_text.h"
#include "platform/errors.h"

QRect PrintableArea(QPrinter& printer) {
  const int dpi = std::max(1, printer.resolution());
  const QRect r = printer.pageLayout().paintRectPixels(dpi);
  return {0, 0, std::max(1, r.width()), std::max(1, r.height())};
}

bool PrintBitmap(QPrinter& printer, const QImage& picture, const QString& title, std::string& error, QRect target) {
  error.clear();
  if (picture.isNull()) {
    error = "There is no picture to print.";
    return false;
  }
  printer.setDocName(title);
  // A job into a file writes beside it and replaces it only once finished; a file that may not
  // be replaced is refused here, before the job starts.
  std::optional<TPrintFileTarget> file;
  try {
    file.emplace(printer);
  } catch (const EInOutError& e) {
    error = ExceptionMessageText(e);
    return false;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    error = "The printer could not start the print job.";
    return false;
  }
  if (target.isEmpty()) target = PrintableArea(printer);
  // The page is a photograph of the screen page: no smoothing, every pixel a block.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, picture);
  if (!painter.end() || printer.printerState() == QPrinter::Error) {
    error = "The print job could not be finished.";
    return false;
  }
  if (printer.printerState() == QPrinter::Aborted) {
    error = "The print job was aborted.";
    return false;
  }
  try {
    file->Commit();
  } catch (const EInOutError& e) {
    error = ExceptionMessageText(e);
    return false;
  }
  return true;
}

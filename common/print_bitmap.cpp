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

bool PrintsIntoFile(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

namespace {

void DrawPage(QPainter& painter, const TPrintPage& page, const QRect& target) {
  painter.save();
  painter.translate(target.topLeft());
  painter.scale(double(target.width()) / std::max(1, page.size.width()),
                double(target.height()) / std::max(1, page.size.height()));
  for (const TPrintPage::Picture& p : page.pictures)
    if (!p.picture.isNull() && !p.place.isEmpty()) painter.drawImage(QRectF(p.place), p.picture);
  for (const TPrintPage::Text& t : page.texts) {
    painter.setFont(t.font);
    painter.setPen(t.color);
    const QRectF line(t.topLeft, QSizeF(page.size.width() * 4.0 + 1, page.size.height() * 4.0 + 1));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, t.text);
  }
  painter.restore();
}

// One job of `repeat` times the pages.
bool PrintJob(QPrinter& printer, const std::vector<TPrintPage>& pages, int repeat, QRect target, std::string& error) {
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
  // Every picture pixel is a block of its own colour: no smoothing, and no lossy compression
  // in a PDF (Qt's PDF engine would otherwise store a photograph-like JPEG of each picture).
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.setRenderHint(QPainter::LosslessImageRendering, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  bool first = true;
  for (int r = 0; r < repeat; ++r)
    for (const TPrintPage& page : pages) {
      if (!first && !printer.newPage()) {
        painter.end();
        error = "The print job could not be finished.";
        return false;
      }
      first = false;
      DrawPage(painter, page, target);
    }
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

}  // namespace

bool PrintPages(QPrinter& printer, const std::vector<TPrintPage>& pages, int copies, const QString& title,
                std::string& error, int* failedCopy, QRect target,
                const std::function<void(QPrinter&, int copy)>& beforeJob) {
  error.clear();
  if (failedCopy) *failedCopy = 0;
  if (pages.empty()) {
    error = "There is no picture to print.";
    if (failedCopy) *failedCopy = 1;
    return false;
  }
  printer.setDocName(title);
  copies = std::max(1, copies);
  // Into a file every copy is one job of all the pages; to a printer one job per copy.
  const bool oneJob = PrintsIntoFile(printer);
  const int jobs = oneJob ? 1 : copies;
  for (int job = 1; job <= jobs; ++job) {
    if (beforeJob) beforeJob(printer, job);
    if (!PrintJob(printer, pages, oneJob ? copies : 1, target, error)) {
      if (failedCopy) *failedCopy = job;
      return false;
    }
  }
  return true;
}

bool PrintBitmap(QPrinter& printer, const QImage& picture, const QString& title, std::string& error, QRect target,
                 int copies, int* failedCopy) {
  if (picture.isNull()) {
    error = "There is no picture to print.";
    if (failedCopy) *failedCopy = 1;
    return false;
  }
  TPrintPage page;
  page.size = picture.size();
  page.pictures.push_back({picture, QRect(QPoint(0, 0), picture.size())});
  return PrintPages(printer, {page}, copies, title, error, failedCopy, target);
}

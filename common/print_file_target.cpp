#include "common/print_file_target.h"

#include <QPrinter>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/binary_file.h"
#include "platform/errors.h"

namespace {

// Qt's printers give no word of a write that failed: a full disk leaves the job's file short or
// empty, and the painter still ends the job as finished. A job's file is whole when it has bytes,
// and a PDF when its end-of-file mark lies within its last 1024 bytes, where readers look for it.
bool JobFileIsWhole(const std::string& path) {
  BinaryFile file(path, BinaryFile::Mode::Read);
  const int64_t size = file.Size();
  if (size <= 0) return false;
  char head[5] = {};
  if (size < 5) return true;
  file.Read(head, sizeof head);
  if (std::memcmp(head, "%PDF-", 5) != 0) return true;
  const int64_t tailSize = std::min<int64_t>(size, 1024);
  std::string tail(static_cast<size_t>(tailSize), '\0');
  file.Seek(size - tailSize);
  file.Read(tail.data(), tail.size());
  return tail.find("%%EOF") != std::string::npos;
}

}  // namespace

TPrintFileTarget::TPrintFileTarget(QPrinter& printer) : printer_(printer), chosen_(printer.outputFileName()) {
  if (chosen_.isEmpty()) return;
  file_ = std::make_unique<AtomicFileWriter>(chosen_.toStdString());
  // A name that does not end in ".pdf" keeps the printer's output format as it is.
  printer_.setOutputFileName(QString::fromStdString(file_->TempPath()));
}

TPrintFileTarget::~TPrintFileTarget() {
  if (file_) printer_.setOutputFileName(chosen_);
}

void TPrintFileTarget::Commit() {
  if (!file_) return;
  // The job's pages reach the disk first, so that a disk that fills on the way says so here.
  file_->File().Flush();
  if (!JobFileIsWhole(file_->TempPath())) {
    // What Qt could not write is all but always a disk (or a quota) that is full.
    const std::string shown = chosen_.toStdString();
    throw EInOutError(ioDiskFull, shown + ": " + std::strerror(ENOSPC), shown);
  }
  file_->Commit();
}

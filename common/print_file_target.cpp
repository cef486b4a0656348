#include "common/print_file_target.h"

#include <QPrinter>

#include "platform/binary_file.h"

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
  if (file_) file_->Commit();
}

#pragma once
// A print job into a file (the printer's output file named, as for a PDF) replaces that file as
// a save does. The job writes a temporary file beside it, which takes the file's name only when
// the job has finished, so a job that fails leaves the old file as it was; and a file a save
// would refuse (read-only, or anything but a regular file) is refused before the job starts,
// whoever runs the program.

#include <QString>
#include <memory>

class AtomicFileWriter;
class QPrinter;

class TPrintFileTarget {
 public:
  // When the printer prints into a file, points it at a temporary file beside that one; a
  // printer without a file is left as it is. Raises EInOutError when the file may not be
  // replaced (access denied for a read-only file), with nothing changed.
  explicit TPrintFileTarget(QPrinter& printer);
  // Gives the printer its file name back; a job not committed leaves no temporary file.
  ~TPrintFileTarget();
  TPrintFileTarget(const TPrintFileTarget&) = delete;
  TPrintFileTarget& operator=(const TPrintFileTarget&) = delete;

  // The finished job takes the file's name (nothing to do without a file). Raises EInOutError
  // when it cannot, or when the job's file was not written whole (the disk-full error: the
  // printer itself does not tell); the old file then stays.
  void Commit();

 private:
  QPrinter& printer_;
  QString chosen_;
  std::unique_ptr<AtomicFileWriter> file_;
};

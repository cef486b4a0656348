#pragma once
// Byte-addressed file access. Every failure raises EInOutError with the old numeric codes,
// so the shared error reporting can turn it into its texts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"

class BinaryFile {
 public:
  enum class Mode {
    Read,       // existing file, read only
    Write,      // create or truncate, write only
    ReadWrite,  // existing file, read and write
  };

  BinaryFile() = default;
  BinaryFile(const std::string& path, Mode mode) { Open(path, mode); }
  ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;
  BinaryFile(BinaryFile&& other) noexcept;
  BinaryFile& operator=(BinaryFile&& other) noexcept;

  void Open(const std::string& path, Mode mode);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // The name failures report instead of the path: a file written under a temporary name
  // fails as the file the user saves.
  void ReportAs(const std::string& name) { shownName_ = name; }

  // Reads exactly count bytes; a short read raises code 100.
  void Read(void* buffer, size_t count);
  // Reads up to count bytes and gives the number read (0 at the end).
  size_t ReadSome(void* buffer, size_t count);
  // Writes all count bytes; a full disk raises code 101.
  void Write(const void* buffer, size_t count);

  uint8_t ReadByte();
  uint16_t ReadU16();  // little-endian
  uint32_t ReadU32();  // little-endian
  void WriteByte(uint8_t v) { Write(&v, 1); }
  void WriteU16(uint16_t v);
  void WriteU32(uint32_t v);

  void Seek(int64_t position);
  int64_t Position() const;
  int64_t Size() const;
  bool Eof() const { return Position() >= Size(); }
  void Truncate();  // cuts the file at the current position
  void Flush();     // pushes the written bytes to the disk

 private:
  [[noreturn]] void Fail(int err) const;
  const std::string& ShownName() const { return shownName_.empty() ? path_ : shownName_; }
  int fd_ = -1;
  std::string path_;
  std::string shownName_;
};

// Opens a file for reading and gives its descriptor; anything but a regular file (a FIFO, a
// device, a socket, a folder) is refused with EInOutError naming the path, without waiting on
// it. BinaryFile's Read mode and every reader of a user's file open through this.
int OpenRegularFileForReading(const std::string& path);

// True when the file exists with no write permission for anyone: the old read-only
// attribute, about which a save asks before it replaces the file. The permission bits decide,
// not access(), which grants the super-user everything.
bool IsReadOnlyFile(const std::string& path);

// Whole-file helpers.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// The whole file in a block that only the read fills (a large file is not cleared first), held
// by a shared pointer so that what keeps parts of it keeps it alive.
struct TFileBytes {
  std::shared_ptr<uint8_t[]> Data;
  size_t Size = 0;
};
TFileBytes ReadFileShared(const std::string& path);
// Writes to a temporary file beside the target and renames it over the target when every
// byte is on disk; on failure the old file is untouched and EInOutError is raised. The rules
// of AtomicFileWriter below apply.
void WriteFileAtomically(const std::string& path, const void* data, size_t size);
inline void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFileAtomically(path, bytes.data(), bytes.size());
}

// Removes the temporary files that killed saves of this program left in these folders (their
// process is gone), as the next save in a folder does. Each folder is read once, without its
// subfolders; missing folders and repeats are skipped.
void RemoveStaleTemporaryFiles(const std::vector<std::string>& folders);

// A file written under a temporary name beside its target that replaces the target only
// when Commit is called; dropped without Commit it removes itself and the target stays.
// A name that is a symbolic link saves into the file the link leads to. Only a regular file
// is replaced: anything else there (a device, a FIFO, a folder) raises EInOutError
// ("<name>: not a regular file") and stays as it is, and so is a read-only file (IsReadOnlyFile:
// code 5, "<name>: the file is read-only and was not replaced"). The replacement keeps the replaced
// file's owner, group and permissions as far as this process may set them.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& target);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  BinaryFile& File() { return file_; }
  const std::string& TempPath() const { return temp_; }
  void Commit();

 private:
  std::string shown_;   // the name the user saves under (a link stays a link)
  std::string target_;  // the file that name leads to
  std::string temp_;
  BinaryFile file_;
  bool committed_ = false;
};

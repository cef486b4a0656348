#pragma once
// The collection executable: a copy of the viewer program followed by the collected files,
// one 58-byte directory record per file and a 416-byte trailer that ends the file.
//
//   [viewer program][file 1][file 2]...[entry 1]...[entry N][trailer]
//
// All integers are little-endian. Text fields are a length byte followed by that many bytes
// (the system's code page, UTF-8 here); the rest of the field is ignored by readers and
// written as zeros. The reader trusts nothing: the entry count, every offset and every size
// are checked against the file before anything is read or allocated.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/byte_source.h"
#include "platform/binary_file.h"
#include "platform/errors.h"

inline constexpr int kCollectionEntrySize = 58;
inline constexpr int kCollectionTrailerSize = 416;
inline constexpr uint8_t kCollectionMarker = 0x85;
inline constexpr int kCollectionNameChars = 49;   // a 50-byte text field
inline constexpr int kCollectionLongChars = 127;  // a 128-byte text field
// Positions and sizes are 32-bit values read as signed by older viewers.
inline constexpr int64_t kMaxCollectionFileSize = (int64_t{1} << 31) - 1;

// CollectionFlags: which buttons the viewer offers.
enum CollectionFlags : uint8_t { cfExport = 1, cfAddOn = 2, cfPrint = 4 };

struct CollectionEntry {
  std::string Name;  // file name without folder, as stored (outside input: never a path)
  uint32_t Offset = 0;
  uint32_t Size = 0;
};

struct CollectionTrailer {
  std::string Title;
  std::string Date;
  std::string StatusText;
  std::string Author;
  std::string ExportFolder;
  uint8_t Flags = 0;
  uint16_t Width = 640;
  uint16_t Height = 480;
  uint32_t EntryCount = 0;
};

// A collection that is missing or damaged; the viewer shows its marker error for it.
class ECollectionError : public Exception {
 public:
  using Exception::Exception;
};

// The text the viewer shows when its file holds no (readable) collection.
extern const char* const kNoCollectionMessage;

// Cuts text to at most maxBytes bytes without splitting a UTF-8 character.
std::string CutTextField(const std::string& text, int maxBytes);
// Cuts a file name to maxBytes keeping its extension when the extension is short enough
// that some of the name is left, so the viewer still knows how to show the entry.
std::string CutEntryName(const std::string& name, int maxBytes = kCollectionNameChars);

// Field codecs (exposed for tests and the fuzzer).
void EncodeCollectionEntry(const CollectionEntry& entry, uint8_t out[kCollectionEntrySize]);
CollectionEntry DecodeCollectionEntry(const uint8_t in[kCollectionEntrySize]);
void EncodeCollectionTrailer(const CollectionTrailer& trailer, uint8_t out[kCollectionTrailerSize]);
// Raises ECollectionError when the marker is wrong or a text length exceeds its field.
CollectionTrailer DecodeCollectionTrailer(const uint8_t in[kCollectionTrailerSize]);

// The trailer and the directory of a collection.
struct CollectionDirectory {
  CollectionTrailer Trailer;
  std::vector<CollectionEntry> Entries;
};

// Reads the trailer and the directory. Raises ECollectionError (with kNoCollectionMessage)
// for a file without a collection or with a directory that does not fit the file, and
// EInOutError when the file cannot be read.
CollectionDirectory ReadCollectionDirectory(const ByteSource& source);
CollectionDirectory ReadCollectionDirectory(const std::string& path);
// Reads one entry's bytes afresh from the file; the entry must come from the directory of
// the same file (its range is checked again: the file may have changed since).
std::vector<uint8_t> ReadCollectionEntry(const std::string& path, const CollectionEntry& entry);
std::vector<uint8_t> ReadCollectionEntry(const ByteSource& source, const CollectionEntry& entry);

// Appends entries, then the directory and the trailer, to a file that already holds the
// viewer program. Holds one entry in memory at a time.
class CollectionWriter {
 public:
  // The file is positioned at its end; its size is the template size.
  explicit CollectionWriter(BinaryFile& file);
  // Appends one file's bytes under a name (cut to the field, keeping its extension).
  // Raises EInOutError when the collection would outgrow kMaxCollectionFileSize.
  void AddEntry(const std::string& name, const std::vector<uint8_t>& bytes);
  // Writes the directory and the trailer; EntryCount is taken from the entries written.
  void Finish(const CollectionTrailer& trailer);
  const std::vector<CollectionEntry>& Entries() const { return entries_; }

 private:
  BinaryFile& file_;
  int64_t running_ = 0;
  std::vector<CollectionEntry> entries_;
};

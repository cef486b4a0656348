#pragma once
// TResourceFile finds the icon resources of an executable image, a 32- or 64-bit PE file or a
// 16-bit NE file (old programs and the icon libraries), and gives their file positions. It
// reads no icon data itself: callers read the group directory or the icon image at the
// position they get, bounded by the size that comes with it.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/byte_source.h"
#include "formats/ne_resources.h"
#include "formats/pe_headers.h"
#include "platform/errors.h"

// Raised when an executable cannot be read as a PE or NE image.
class EResourceError : public Exception {
 public:
  using Exception::Exception;
};

// Where a resource's data lies: a file position (0 when there is no such resource) and the
// size the resource tables give for it, already checked to lie inside the file.
struct ResourceLocation {
  uint64_t position = 0;
  uint64_t size = 0;
  bool Found() const { return position != 0; }
};

class TResourceFile {
 public:
  // Opens the named file and classifies it. Raises EResourceError "File name is NIL",
  // "Unable to open file", "Invalid image: " and what is missing or damaged, or "Invalid
  // image, must be a PE or NE.".
  explicit TResourceFile(const char* fileName);
  explicit TResourceFile(const std::string& fileName) : TResourceFile(fileName.c_str()) {}
  // Reads from bytes that the caller keeps alive (tests, fuzzing, data already in memory).
  explicit TResourceFile(std::unique_ptr<ByteSource> source);

  const std::string& FileName() const { return FileName_; }
  bool IsPE() const { return IsPE_; }
  bool Is64() const { return pe_ && pe_->is64; }
  const ByteSource& Source() const { return *ImageFile_; }

  // The 0-based index-th group-icon resource in the file's order (named groups first, as
  // PE files store them); 0 when there is none.
  uint64_t FindGroupIcon(int32_t index) { return GroupIconAt(index).position; }
  // The icon image resource a group entry names: callers pass the entry's id minus 1. A PE
  // file is searched for the icon whose id is index + 1 (in 16 bits); an NE file gives its
  // index-th icon resource in table order, as the icon libraries number them 1, 2, 3...
  uint64_t FindIcon(uint16_t index) { return IconAt(index).position; }

  ResourceLocation GroupIconAt(int32_t index);
  ResourceLocation IconAt(uint16_t index);
  // Number of group-icon resources (what the shell reports as the module's icon count).
  int CountGroupIcons();

 private:
  struct DirectoryEntry {
    uint32_t nameOrId = 0;
    uint32_t offset = 0;  // relative to the resource directory; high bit marks a subdirectory
  };
  void Classify();
  // PE
  std::vector<DirectoryEntry> ReadDirectory(uint64_t position) const;
  const std::vector<DirectoryEntry>& TypeEntries(uint32_t type);
  ResourceLocation DataOf(const DirectoryEntry& resource) const;
  // NE
  const NeResourceTable& NeTable();
  ResourceLocation NeLocation(const NeResource& r) const;

  std::string FileName_;
  std::unique_ptr<ByteSource> ImageFile_;
  bool IsPE_ = false;
  uint64_t newHeader_ = 0;
  std::optional<PeHeaders> pe_;
  bool resourcesCut_ = false;             // the resource directory lies past the end of the file
  std::optional<uint64_t> resourceRoot_;  // file position of the PE resource directory
  std::map<uint32_t, std::vector<DirectoryEntry>> typeEntries_;
  // The icon entries' ids with their places, sorted by id (built at the first IconAt).
  std::optional<std::vector<std::pair<uint32_t, size_t>>> iconIds_;
  std::optional<NeResourceTable> neTable_;
};

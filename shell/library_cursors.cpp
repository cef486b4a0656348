// The interface cursor library read through the executable resource reader: its group-icon
// resources in file order and their image resources.
#include <algorithm>

#include "formats/resource_file.h"
#include "shell/temp_files.h"

namespace {

class ResourceCursorLibrary : public CursorLibrary {
 public:
  explicit ResourceCursorLibrary(const std::string& fileName) : file_(fileName) {}

  int GroupCount() const override {
    // A group whose position is 0 ends the walk.
    int n = 0;
    while (file_.GroupIconAt(n).Found()) ++n;
    return n;
  }

  std::vector<LibraryGroupEntry> GroupEntries(int group) const override {
    std::vector<LibraryGroupEntry> entries;
    ResourceLocation at = file_.GroupIconAt(group);
    uint16_t count = 0;
    if (!at.Found() || at.size < 6 || !file_.Source().U16At(at.position + 4, count)) return entries;
    // Never more entries than the resource holds.
    uint64_t fit = (at.size - 6) / 14;
    for (uint64_t i = 0; i < std::min<uint64_t>(count, fit); ++i) {
      LibraryGroupEntry e;
      if (!file_.Source().ReadAt(at.position + 6 + 14 * i, e.bytes, sizeof e.bytes)) break;
      entries.push_back(e);
    }
    return entries;
  }

  std::vector<uint8_t> ImageData(uint16_t id) const override {
    if (id == 0) return {};
    ResourceLocation at = file_.IconAt(static_cast<uint16_t>(id - 1));
    if (!at.Found()) return {};
    // A cursor file keeps at most 65535 bytes of image (the entry's low 16 bits).
    std::vector<uint8_t> data(static_cast<size_t>(std::min<uint64_t>(at.size, 0xFFFF)));
    if (!file_.Source().ReadAt(at.position, data.data(), data.size())) return {};
    return data;
  }

 private:
  mutable TResourceFile file_;
};

}  // namespace

std::unique_ptr<CursorLibrary> OpenResourceCursorLibrary(const std::string& fileName) {
  return std::make_unique<ResourceCursorLibrary>(fileName);
}

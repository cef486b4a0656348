// Feeds bytes to both readers of PE files: the icon lookups and the resource tree.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/byte_source.h"
#include "formats/pe_resources.h"
#include "formats/resource_file.h"

namespace {

// Each level visits at most 32 items, and the depth test below stops the descent after depth 4, so
// a tree that is very wide or nests without end still finishes.
void Walk(TResourceList& list, int depth) {
  for (int i = 0; i < list.Count() && i < 32; ++i) {
    TResourceItem& item = list.Item(i);
    // The catch is inside the loop: an item that throws loses its remaining steps, but its
    // siblings are still walked.
    try {
      item.GetItemName();
      std::vector<uint8_t> out;
      item.WriteData(out);
      std::vector<std::string> lines;
      if (auto* m = dynamic_cast<TMenuResource*>(&item)) m->AssignTo(lines);
      if (auto* s = dynamic_cast<TStringResource*>(&item)) s->AssignTo(lines);
      if (depth < 4 && item.HasSubList()) Walk(item.GetSubList(), depth + 1);
    } catch (const Exception&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    TResourceFile res(std::make_unique<MemoryByteSource>(data, size));
    if (res.IsPE()) {
      for (int g = 0; g < 8; ++g) {
        const ResourceLocation at = res.GroupIconAt(g);
        if (!at.Found()) break;
        uint16_t count = 0, id = 0;
        if (!res.Source().U16At(at.position + 4, count)) continue;
        // Entries are 14 bytes long after a 6-byte header, with the id in the last two: entry 1
        // has its id at 6 + 14 + 12 = 32. IconAt gets id - 1, so id 0 wraps to 65535.
        for (uint16_t k = 0; k < count && k < 16; ++k)
          if (res.Source().U16At(at.position + 6 + 14 * k + 12, id)) res.IconAt(static_cast<uint16_t>(id - 1));
      }
    }
  } catch (const Exception&) {
  }
  try {
    TExeImage exe(std::make_unique<MemoryByteSource>(data, size));
    Walk(exe.Resources(), 0);
  } catch (const Exception&) {
  }
  return 0;
}

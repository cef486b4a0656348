// The selectors preview any file named like an icon: the tile decoder takes whatever bytes the
// file holds.
#include <cstddef>
#include <cstdint>

#include "browse/icon_tiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TIconTileList list = DecodeIconTiles(data, size, 0xFFC0C0C0u);
  for (const TIconTile& tile : list.Tiles)
    if (tile.Picture.Width() <= 0 || tile.Picture.Height() <= 0) __builtin_trap();
  PreviewIconCount(data, size);
  return 0;
}

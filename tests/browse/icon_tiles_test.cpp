/*
 * Checks how icon bytes become preview tiles: the tag and status text a tile carries, its place in
 * the grid, its pixels, and what decoding leaves in the program palette. Pixel checks build an
 * icon file in memory, have PIL decode a copy on disk, and compare both decodings through
 * Mismatches, which asks Over for the expected colour. StartAppPalette runs before decoding in the
 * tests that compare pixels or palette entries. The last test damages a valid file byte by byte
 * and expects errors together with a predictable number of tiles.
 */
#include "browse/icon_tiles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/app_palette.h"
#include "tests/browse/preview_fixtures.h"
#include "tests/formats/module_fixtures.h"
#include "tests/support/test_support.h"

namespace {

constexpr TColor32 kBackground = 0xFF3366CC;

// Gives the colour a PIL pixel should have once painted on kBackground. Blending truncates in
// integer division: alpha 128 with channel 255 over 0x33 (51) gives (255 * 128 + 51 * 127) / 255 =
// 153, so the tile code must round the same way to match exactly.
TColor32 Over(uint32_t rgba, bool blend) {
  const uint32_t a = rgba >> 24;
  if (a == 0) return kBackground;
  if (!blend) return rgba | 0xFF000000u;
  auto mix = [a](uint32_t f, uint32_t b) { return (f * a + b * (255 - a)) / 255; };
  return 0xFF000000u | mix((rgba >> 16) & 255, (kBackground >> 16) & 255) << 16 |
         mix((rgba >> 8) & 255, (kBackground >> 8) & 255) << 8 | mix(rgba & 255, kBackground & 255);
}

// Counts differing pixels instead of stopping at the first, so a failure shows how far off the
// picture is. The loops follow the PIL image's size, so the tile must be at least that large, and
// extra tile pixels go unnoticed.
int Mismatches(const TBitmap32& tile, const previews::PilImage& pil, bool blend) {
  int bad = 0;
  for (int y = 0; y < pil.height; ++y)
    for (int x = 0; x < pil.width; ++x)
      if (tile.ScanLine(y)[x] != Over(pil.rgba[size_t(y) * pil.width + x], blend)) ++bad;
  return bad;
}

TEST(IconTilesTest, StatusTextFollowsTheTag) {
  struct Case {
    int w, h, colors, n, m;
    bool player;
    const char* text;
  };
  // A colour count of 257 stands for 24-bit images and 32 for 32-bit ones. The spacing is part of
  // the expected text, including the double space after "Icon" in the 32-bit row.
  const Case cases[] = {
      {16, 16, 2, 1, 3, false, " Icon 1 out of 3  16 x 16 x 2"},
      {32, 32, 16, 2, 3, false, " Icon 2 out of 3  32 x 32 x 16"},
      {48, 48, 256, 3, 3, false, " Icon 3 out of 3  48 x 48 x 256"},
      {32, 32, 257, 1, 1, false, " Icon 1 out of 1  32 x 32 x 16M"},
      {32, 32, 32, 2, 4, false, " Icon  2 out of 4  32 x 32 x 16M (32 bit XP)"},
      {32, 32, 16, 1, 1, true, "           Icon 1 out of 1  32 x 32 x 16"},
  };
  for (const Case& c : cases) {
    const uint32_t tag = TileTag(c.w, c.h, c.colors);
    EXPECT_EQ(TileTagWidth(tag), c.w);
    EXPECT_EQ(TileTagHeight(tag), c.h);
    EXPECT_EQ(TileStatusText(tag, c.n, c.m, c.player), c.text);
  }
  // The low 16 bits of the tag hold the colour value minus one, so 257 is stored as 256.
  EXPECT_EQ(TileTag(32, 32, 257) & 0xFFFF, 256u);
  EXPECT_EQ(TileTag(32, 32, 32) & 0xFFFF, 31u);
}

TEST(IconTilesTest, GridFillsRowsAsWideAsTheBox) {
  struct Case {
    int boxWidth, tileSize;
    std::vector<std::pair<int, int>> places;
  };
  // Tiles start at 10 and step by their size plus 8. In a box 160 wide, 32-pixel tiles stand at
  // 10, 50 and 90; a fourth at 130 would end at 162, so it wraps to the next row.
  const Case cases[] = {
      {160, 32, {{10, 10}, {50, 10}, {90, 10}, {10, 50}}},
      {120, 32, {{10, 10}, {50, 10}, {10, 50}, {50, 50}}},
      {140, 48, {{10, 10}, {66, 10}, {10, 66}}},
  };
  for (const Case& c : cases) {
    TTileGrid grid = TTileGrid::ForTiles(c.tileSize, c.tileSize);
    for (const auto& [x, y] : c.places) {
      EXPECT_EQ(grid.X, x) << c.boxWidth;
      EXPECT_EQ(grid.Y, y) << c.boxWidth;
      grid.Advance(c.boxWidth);
    }
  }
}

// Every depth an icon stores shows as PIL decodes it, over the background: the mask (or alpha
// 0) gives the background, 32-bit pixels are opaque in file tiles and blended in streams.
TEST(IconTilesTest, TilesMatchPilForEveryDepth) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  const auto entries = previews::EveryDepthEntries();
  const auto file = fixtures::IconFile(1, entries);
  WriteBytes(dir.File("all.ico"), file);
  const auto pil = previews::PilIconImages(dir.File("all.ico"));
  ASSERT_EQ(pil.size(), entries.size());

  StartAppPalette();
  const TIconTileList list = DecodeIconTiles(file.data(), file.size(), kBackground);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(list.Errors.empty()) << list.Errors.front();
  ASSERT_EQ(list.Tiles.size(), entries.size());
  const int colors[] = {2, 16, 256, 257, 32, 32};
  for (size_t i = 0; i < entries.size(); ++i) {
    const TIconTile& t = list.Tiles[i];
    // Every image has a size of its own, so the size finds PIL's decoding of it.
    const auto same = std::find_if(pil.begin(), pil.end(), [&](const auto& p) { return p.width == t.Width; });
    ASSERT_NE(same, pil.end()) << i;
    ASSERT_EQ(t.Height, same->height) << i;
    EXPECT_EQ(t.Colors, colors[i]) << i;
    EXPECT_EQ(t.Tag, TileTag(t.Width, t.Height, t.Colors));
    EXPECT_EQ(Mismatches(t.Picture, *same, false), 0) << "image " << i;

    // The same image alone in a stream, as the executables' listing paints it.
    const auto one = fixtures::IconFile(1, {entries[i]});
    TBitmap32 painted;
    EXPECT_EQ(DrawIconStream(one, painted, kBackground, true), colors[i]);
    EXPECT_EQ(Mismatches(painted, *same, true), 0) << "stream " << i;
  }
}

// The order of the decodes matters: each starts from the palette the previous one left, so the
// mono image has to replace the sixteen-colour entries, and the deep images must then preserve the
// mono result.
TEST(IconTilesTest, PaletteOfTheLastPalettedImageStaysInTheProgramPalette) {
  StartAppPalette();
  const auto entries = previews::EveryDepthEntries();
  const auto sixteen = fixtures::IconFile(1, {entries[1]});
  DecodeIconTiles(sixteen.data(), sixteen.size(), kBackground);
  EXPECT_EQ(AppPalette()->entries[3], (PaletteEntry{111, 24, 96, 0}));
  EXPECT_EQ(AppPalette()->entries[16], (PaletteEntry{}));

  const auto mono = fixtures::IconFile(1, {entries[0]});
  DecodeIconTiles(mono.data(), mono.size(), kBackground);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(AppPalette()->entries[i], Default16Palette()[i]) << i;
  EXPECT_EQ(AppPalette()->entries[200], (PaletteEntry{}));

  // 24 and 32 bits leave it alone.
  const auto deep = fixtures::IconFile(1, {entries[3], entries[4]});
  DecodeIconTiles(deep.data(), deep.size(), kBackground);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(AppPalette()->entries[i], Default16Palette()[i]) << i;
}

TEST(IconTilesTest, DamagedFilesGiveErrorsNotCrashes) {
  const auto good = fixtures::IconFile(1, {previews::EveryDepthEntries()[2]});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t tiles;
  };
  std::vector<Case> cases;
  cases.push_back({"short header", {0, 0, 1}, 0});
  auto bigCount = good;
  bigCount[4] = 0xFF;
  bigCount[5] = 0xFF;
  // The count now reads 65535, but only as many 16-byte entries as fit after the 6-byte header
  // become tiles; the later ones are image bytes read as directory entries.
  cases.push_back({"count past the directory", bigCount, (good.size() - 6) / 16});
  auto farOffset = good;
  // Bytes 18 to 21 are the image offset in the only directory entry, which starts at byte 6.
  farOffset[18] = farOffset[19] = farOffset[20] = farOffset[21] = 0xFF;
  cases.push_back({"offset past the end", farOffset, 1});
  cases.push_back({"cut pixels", std::vector<uint8_t>(good.begin(), good.begin() + 200), 1});
  auto hugeSize = good;
  // The image begins at 22, after header and directory, and its width field lies 4 bytes into the
  // bitmap header.
  hugeSize[22 + 4] = hugeSize[22 + 5] = hugeSize[22 + 6] = 0x7F;
  cases.push_back({"absurd width", hugeSize, 1});
  for (const Case& c : cases) {
    const TIconTileList list = DecodeIconTiles(c.bytes.data(), c.bytes.size(), kBackground);
    EXPECT_FALSE(list.Errors.empty()) << c.name;
    EXPECT_EQ(list.Tiles.size(), c.tiles) << c.name;
    for (const TIconTile& t : list.Tiles) EXPECT_LE(t.Picture.Width(), 256) << c.name;
  }
  // A file starting 01 01 counts as one image whatever its count byte says.
  const uint8_t odd[] = {1, 1, 1, 0, 9, 0};
  EXPECT_EQ(PreviewIconCount(odd, sizeof odd), 1);
  EXPECT_EQ(PreviewIconCount(good.data(), good.size()), 1);
  // Three bytes are fewer than the 6-byte header, so the count is 0.
  EXPECT_EQ(PreviewIconCount(good.data(), 3), 0);
}

}  // namespace

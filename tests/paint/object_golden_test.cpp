// One render per object kind at zoom 1 and 2, with and without the frame and handles, against
// the stored checksums in tests/paint/golden/object_kinds.txt. TESS_UPDATE_GOLDEN=1 rewrites
// the file (after a change was checked by eye: the renders go to the test's folder then).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "paint/bitmap_layer.h"

namespace {

const std::string kGoldenFile = std::string(TESS_SOURCE_DIR) + "/tests/paint/golden/object_kinds.txt";

uint64_t Fnv(const TBitmap32& b) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TColor32 p = b.Pixel(x, y) | 0xFF000000u;  // the screen shows no alpha
      for (int s = 0; s < 32; s += 8) h = (h ^ ((p >> s) & 0xFF)) * 1099511628211ull;
    }
  return h;
}

TBitmap32 Render(int kind, int zoom, bool editing) {
  TLayerCollection c;
  auto& l = c.Add<TBitmapLayer>();
  l.SetVisible(true);
  l.Kind = kind;
  l.Zoom = float(zoom);
  l.Editing = editing;
  l.LineColor = 0xFF0000C0;
  l.FillColor = 0xFFE0A020;
  l.PenWidth = 2;
  l.Bitmap->linewidth = 2;
  l.Sides = 5;
  const TPoint pts[] = {{6, 6}, {30, 4}, {34, 28}, {12, 30}};
  l.PointCount = 4;
  for (size_t i = 0; i < 4; ++i) l.Points[i] = l.SavedPoints[i] = pts[i];
  TBitmap32 picture(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) picture.SetPixel(x, y, MakeColor32(uint8_t(x * 60), uint8_t(y * 60), 200));
  if (kind != 58)
    l.AssignBitmap(picture);
  else {
    TBitmap32 text(8, 4);
    text.Clear(0x80000000);
    l.AssignBitmap(text);
  }
  const float f = float(zoom);
  l.SetLocation({6 * f, 4 * f, 34 * f, 30 * f});
  TBitmap32 buffer(40 * zoom, 36 * zoom);
  buffer.Clear(0xFFFFFFFF);
  l.Paint(buffer);
  return buffer;
}

TEST(ObjectGolden, EveryKindRendersAsStored) {
  const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 25, 30, 58, 61, 104, 200};
  std::map<std::string, std::string> stored;
  {
    std::ifstream in(kGoldenFile);
    std::string key, zoom, editing, hash;
    while (in >> key >> zoom >> editing >> hash) stored[key + " " + zoom + " " + editing] = hash;
  }
  const bool update = std::getenv("TESS_UPDATE_GOLDEN") != nullptr;
  std::ostringstream out;
  for (int kind : kinds)
    for (int zoom : {1, 2})
      for (bool editing : {false, true}) {
        const TBitmap32 b = Render(kind, zoom, editing);
        char hash[20];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv(b)));
        const std::string key = std::to_string(kind) + " " + std::to_string(zoom) + " " + (editing ? "1" : "0");
        out << key << " " << hash << "\n";
        if (update) {
          b.SaveBmpFile("object_kind_" + std::to_string(kind) + "_z" + std::to_string(zoom) + (editing ? "_e" : "") +
                        ".bmp");
          continue;
        }
        auto it = stored.find(key);
        ASSERT_NE(it, stored.end()) << "no stored render for kind/zoom/editing " << key;
        EXPECT_EQ(it->second, hash) << "kind/zoom/editing " << key;
      }
  if (update) {
    std::ofstream(kGoldenFile) << out.str();
    GTEST_SKIP() << "stored renders rewritten";
  }
}

// What every stored render must show, whatever its checksum.
TEST(ObjectGolden, FramesAndHandlesFollowEditing) {
  for (int kind : {5, 200}) {
    const TBitmap32 off = Render(kind, 1, false), on = Render(kind, 1, true);
    // The handle at the top-left corner (6, 4): a white square with a black outline.
    EXPECT_EQ(on.Pixel(6, 4) & 0xFFFFFF, 0xFFFFFFu) << kind;
    EXPECT_EQ(on.Pixel(3, 1) & 0xFFFFFF, 0u) << kind;
    EXPECT_NE(off.Pixel(3, 1) & 0xFFFFFF, 0u) << kind;
  }
  const TBitmap32 curve = Render(11, 2, true);
  // Control points of a curve are black squares, its ends white ones.
  EXPECT_EQ(curve.Pixel(60, 8) & 0xFFFFFF, 0u);
  EXPECT_EQ(curve.Pixel(12, 12) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace

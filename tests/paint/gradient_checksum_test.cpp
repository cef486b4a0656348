// Stored checksums of every gradient fill style, every bevelled shape and every 3D button at a
// few sizes, angles and centres (including fills larger than the linear styles' 256-pixel
// scratch, targets smaller than the fill and boxes reaching past the surface). The faster
// ways of drawing these must give the same bytes, alpha included, as the plain drawing did
// when the checksums were taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "paint/bitmap32.h"

namespace {

// Running 64-bit sum in the manner of FNV-1a: one Hash takes in several bitmaps, and its value
// depends on their order as well as their bytes. The start value, the multiplier and the byte
// order are built into every stored checksum below, so changing one of them invalidates all the
// tables.
struct Hash {
  uint64_t h = 1469598103934665603ull;
  void Add(uint32_t v) {
    // Low byte first, by shifts rather than by reading memory, so the sum is the same on a machine
    // of either endianness.
    for (int s = 0; s < 32; s += 8) h = (h ^ ((v >> s) & 0xFF)) * 1099511628211ull;
  }
  void Add(const TBitmap32& b) {
    Add(uint32_t(b.Width()));
    // The size goes in before the pixels; otherwise a 2 x 3 and a 3 x 2 bitmap holding the same
    // pixel sequence would give the same sum.
    Add(uint32_t(b.Height()));
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) Add(b.Pixel(x, y));
  }
};

uint64_t GradientStyleHash(int style) {
  struct Fill {
    int w, h, angle, cx, cy, targetW;
  };
  // The target has the fill's height but its own width. In the fifth entry the fill is 64 wide and
  // the target 40, so the centre at x = 50 lies beyond the target's right edge.
  static const Fill kFills[] = {
      {1, 1, 0, 0, 0, 1},          {7, 13, 30, 3, 6, 7},       {32, 32, 30, 16, 16, 32},
      {100, 37, 200, 20, 28, 100}, {64, 300, 135, 50, 10, 40}, {300, 290, 300, 150, 145, 300},
  };
  Hash hash;
  for (const Fill& f : kFills) {
    TBitmap32 source(f.w, f.h);
    source.GradientStyle = style;
    source.GradientAngle = f.angle;
    TBitmap32 target(f.targetW, f.h);
    // A known colour under the fill, so that a pixel the fill leaves alone also has a fixed value
    // in the sum.
    target.Clear(0xFF123456);
    source.FillGradient(target, 0x2080F0, 0xA01040, f.cx, f.cy);
    hash.Add(target);
  }
  return hash.h;
}

uint64_t BevelStyleHash(int style) {
  Hash hash;
  // The rounds share one sum, so a mismatch names the style but not the round. Line width runs 4,
  // 5, 6 and then 1, and the polygon has 5 to 8 sides.
  for (int round = 0; round < 4; ++round) {
    TBitmap32 b(70, 50);
    b.Clear(0xFFFFFFFF);
    b.BevelStyle = uint8_t(style);
    b.linewidth = uint16_t(round == 3 ? 1 : 4 + round);
    b.PolygonSides = 5 + round;
    b.ShadowDirection = round * 2;
    // Only this round fills with a gradient. The style and angle are read from the Texture bitmap,
    // which therefore has to exist before the draw call.
    if (round == 2) {
      b.GradientFill = true;
      b.Texture = std::make_unique<TBitmap32>(5, 5);
      b.Texture->Clear(0xFF0000FF);
      b.Texture->GradientStyle = 1;
      b.Texture->GradientAngle = 30;
    }
    const int alpha = round == 1 ? 200 : round == 3 ? 1 : 255;
    // Round 1 reaches past the left, top and bottom of the 70 x 50 surface. The last branch serves
    // rounds 2 and 3, whose right edges are 69 - 14 = 55 and 69 - 21 = 48.
    if (round == 0)
      b.DrawBevelShape(2, 3, 66, 45, 0xFFF0E0D0, 0xFF2040C0, "", alpha, 50, false, 0);
    else if (round == 1)
      b.DrawBevelShape(-5, -4, 40, 60, 0xFFF0E0D0, 0xFF6040A0, "", alpha, 30, true, 0);
    else
      b.DrawBevelShape(0, 0, 69 - round * 7, 49, 0xFFD0D0D0, 0xFF208040, "", alpha, 70, false, 60);
    hash.Add(b);
  }
  return hash.h;
}

uint64_t ButtonStyleHash(int style) {
  Hash hash;
  for (int round = 0; round < 3; ++round) {
    TBitmap32 b(72, 52);
    b.Clear(0xFFFFFFFF);
    b.ButtonStyle = style;
    b.linewidth = uint16_t(3 + round * 2);
    b.ShadowDirection = round == 1 ? 4 : 0;
    b.Hollow = round == 2;
    // Line widths are 3, 5 and 7. Round 1 crosses the left and bottom edges of the 72 x 52 surface
    // with a translucent alpha; round 2 is the hollow one.
    if (round == 0)
      b.Draw3DButton(2, 2, 69, 49, 0xFF808080, 0xFF204060, 255);
    else if (round == 1)
      b.Draw3DButton(-6, 4, 50, 60, 0xFFC0C0C0, 0xFF602040, 180);
    else
      b.Draw3DButton(10, 8, 40, 30, 0xFF808080, 0xFF40A040, 255);
    hash.Add(b);
  }
  return hash.h;
}

std::string Hex(uint64_t v) {
  char text[24];
  // Padded to 16 digits like the table literals. With "0x" and the terminator that is 19
  // characters, which fits the buffer.
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
  return text;
}

}  // namespace

TEST(GradientChecksums, EveryFillStyle) {
  static const std::map<int, uint64_t> kWant = {
      {1, 0x772129496b796967},  {4, 0x117be7a8ac42464d},  {5, 0xe6fdaaff9a770437},  {6, 0x0e2308ea659474f1},
      {8, 0x0e325b5c35612d05},  {9, 0x8d2862f34a5d83f8},  {10, 0xc80c89a27dd99a82}, {14, 0x654e79c47c8abe55},
      {15, 0xaf27cebe7ed01de9}, {16, 0xcad515b45b6c1251}, {17, 0x91fa3cfc1054465a}, {18, 0x082992f8eb1a9a5e},
      {19, 0x4a391ca77f27c4ee}, {20, 0x29f7bd748790faa3}, {21, 0xa4b07236ac98363e}, {22, 0x3fe440647627a007},
      {23, 0x9592348e2256a4a9}, {24, 0xcfbb23550d59caa4}, {25, 0x608bc5b6eea9df69}, {26, 0x2fc1407512002485},
      {27, 0x0b90572a80a48b73}, {28, 0x3dfbda00c285454f}, {29, 0x4b259d68101ad351}, {30, 0x4445eded3c565616},
      {31, 0x13ffe926e2ed1965}, {32, 0x3ceb4374121e9aa5}, {33, 0x2b73b5e4913fd70c}, {34, 0x38c40f57611d7778},
      {35, 0x163445a58e60e84c}, {36, 0x3d42cfd81142cf3c}, {37, 0x53653c1f7eb10f9e}, {38, 0x691f6ed9ff038273},
      {39, 0x4845d87e2e36370e}, {40, 0x98167499a7c4171f},
  };
  // This list, not the table, decides what is tested: 7 styles here and 27 from the loop. A style
  // added here without a table entry fails instead of being skipped.
  std::vector<int> styles = {1, 4, 5, 6, 8, 9, 10};
  for (int s = 14; s <= 40; ++s) styles.push_back(s);
  for (int style : styles) {
    const uint64_t got = GradientStyleHash(style);
    const auto want = kWant.find(style);
    // The failure text has the form of a table entry, with the checksum just computed.
    EXPECT_TRUE(want != kWant.end() && want->second == got) << "{" << style << ", " << Hex(got) << "},";
  }
}

TEST(GradientChecksums, EveryBevelledShape) {
  static const std::map<int, uint64_t> kWant = {
      {1, 0xa2a75c7be11bb495},  {2, 0x776ed56e950879ce},  {3, 0x2a2e6c954b904db4},  {4, 0x9243db0a66b29cd7},
      {5, 0x82fab3ab0ddd61a5},  {6, 0x4b5a68474a485e50},  {7, 0xb3f6fa1e01f4f3c5},  {8, 0x3e5c9a2d31334c9e},
      {9, 0x3c2610cc65080d6a},  {10, 0x4a7ed9fdf44d37b9}, {11, 0x27d36d1e23479eec}, {12, 0x1a50bc4594c92127},
      {13, 0x9afb2f89bb6bf440}, {14, 0xb55c00ed0482c100}, {15, 0xc83a7705501b2251}, {16, 0x72150fa2e03cb978},
      {17, 0x8daec560b8e01711}, {18, 0x1b24b73639473a96}, {19, 0x3f6d34eff593de8d}, {20, 0xb88454f18a3bac2e},
  };
  for (int style = 1; style <= 20; ++style) {
    const uint64_t got = BevelStyleHash(style);
    const auto want = kWant.find(style);
    EXPECT_TRUE(want != kWant.end() && want->second == got) << "{" << style << ", " << Hex(got) << "},";
  }
}

TEST(GradientChecksums, Every3DButton) {
  static const std::map<int, uint64_t> kWant = {
      {0, 0x0e3a3e408be32c9f}, {1, 0x9ab606cdaf6d670d}, {2, 0x0f8901b2e2a03739},
      {3, 0x2628322a4f9e3463}, {4, 0x1526d293e177f5f5}, {5, 0x9e9ee296d4f4df1f},
      {6, 0x534de4f25bf4d98d}, {7, 0x77989f5ce67e1709}, {8, 0x990230778dc219eb},
  };
  for (int style = 0; style <= 8; ++style) {
    const uint64_t got = ButtonStyleHash(style);
    const auto want = kWant.find(style);
    EXPECT_TRUE(want != kWant.end() && want->second == got) << "{" << style << ", " << Hex(got) << "},";
  }
}

/*
 * Renders single transition frames and checks them against results worked out independently.
 * Render fills a TTransitionFrame from an old and a new bitmap, runs RenderFrame once and hands
 * back the screen, the returned value and the invalidated rectangles. The rectangle styles are
 * compared with copy plans replayed by ReferenceCopy; the other styles are checked by formula, by
 * symmetry through Transpose, or by which of two plain colours a pixel shows. Extents come from
 * TransitionMetrics in both the plans and the hand-worked numbers. Randomness comes from a
 * generator seeded per call, so frames are repeatable.
 */
#include "paint/transition_frames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "paint/region.h"
#include "platform/numeric.h"
#include "platform/random.h"

namespace {

// Old and new pictures whose every pixel is distinct, so a misplaced pixel always shows.
TBitmap32 Noise(int w, int h, uint32_t seed) {
  TBitmap32 b(w, h);
  RandomGenerator r(seed);
  // Green carries x * 6 and blue y * 6, so position alone makes pixels differ; the seeded red byte
  // sets the old picture apart from the new one at the same place. A coordinate must stay at 42 or
  // below (42 * 6 = 252) or it spills into the next byte. The longest side used here is 40, giving
  // 39 * 6 = 234.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, 0xFF000000u | (uint32_t(r.Next(256)) << 16) | (uint32_t(x * 6) << 8) | uint32_t(y * 6));
  return b;
}

// One flat colour, for tests where only the choice between old and new picture matters and not
// which source pixel was taken.
TBitmap32 Plain(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

struct Rendered {
  TBitmap32 screen;
  // Holds what RenderFrame returned. Style 0 without a handler gives 100 going forward and 0 in
  // reverse, while a frame drawn by a handler gives -1.
  int override = -1;
  // Rectangles in the order they were reported, exactly as passed, so parts outside the screen are
  // still visible to the checks.
  std::vector<TRect> invalidated;
};

// The generator is created anew from the seed on each call, so equal arguments give equal frames
// and a different seed is the way to get different jitter.
Rendered Render(const TBitmap32& old, TBitmap32& picture, int style, int p, int step = 4, uint32_t seed = 7,
                bool reverse = false) {
  Rendered out;
  // The screen starts as a new bitmap and not as a copy of the old picture, so old pixels found in
  // the result were put there by RenderFrame itself.
  out.screen = TBitmap32(old.Width(), old.Height());
  RandomGenerator random(seed);
  TTransitionFrame f;
  f.Snapshot = &old;
  f.Picture = &picture;
  f.Screen = &out.screen;
  f.Progress = p;
  f.Style = style;
  f.Step = step;
  f.Reverse = reverse;
  f.Random = &random;
  // Captures the result by reference, which is fine because the frame holding this handler does
  // not outlive the call.
  f.Invalidate = [&](const TRect& r) { out.invalidated.push_back(r); };
  out.override = RenderFrame(f);
  return out;
}

// Compares all four bytes of each pixel. The size test comes first so that a mismatch answers
// false instead of reading past the smaller bitmap.
bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// Swaps the axes, sending pixel (x, y) to (y, x). Applying it twice gives back the original, which
// lets a style along one axis be checked against its twin along the other.
TBitmap32 Transpose(const TBitmap32& b) {
  TBitmap32 t(b.Height(), b.Width());
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) t.SetPixel(y, x, b.Pixel(x, y));
  return t;
}

// The reference copy: each destination pixel centre maps back into the source rectangle.
void ReferenceCopy(TBitmap32& dst, TRect d, const TBitmap32& src, TRect r) {
  // The scale uses the full rectangles while the loops below are clipped to the bitmap, so a
  // destination hanging off the edge keeps its mapping. Squeezing 40 columns into 13, x = 0 reads
  // floor(0.5 * 40 / 13) = 1 and x = 12 reads floor(12.5 * 40 / 13) = 38.
  const int dw = d.Right - d.Left, dh = d.Bottom - d.Top, sw = r.Right - r.Left, sh = r.Bottom - r.Top;
  // An empty or inverted rectangle copies nothing. This also keeps the divisions below away from
  // zero, which happens at p = 0 when the extents are 0.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  for (int y = std::max(d.Top, 0); y < std::min(d.Bottom, dst.Height()); ++y)
    for (int x = std::max(d.Left, 0); x < std::min(d.Right, dst.Width()); ++x) {
      const int sx = r.Left + static_cast<int>(std::floor((x - d.Left + 0.5) * sw / dw));
      const int sy = r.Top + static_cast<int>(std::floor((y - d.Top + 0.5) * sh / dh));
      if (sx >= 0 && sy >= 0 && sx < src.Width() && sy < src.Height()) dst.SetPixel(x, y, src.Pixel(sx, sy));
    }
}

// One stretch copy, destination first and source second, as ReferenceCopy takes them. Different
// sizes mean scaling.
struct Copy {
  TRect d, r;
};
using Plan = std::function<std::vector<Copy>(int w, int h, int ex, int ey)>;

// The copies of the plain rectangle styles, written the way the style sheet lists them: extra
// copies first, the final copy last. Styles 14, 15 (mirrored folds) and 18..34 (the same
// moves along the other axis) are checked apart.
std::vector<std::pair<int, Plan>> RectanglePlans() {
  // Builds a plan of a single copy from two rectangle functions. They are captured by value
  // because the finished plan is returned and outlives the locals of this function.
  auto one = [](auto d, auto r) {
    return [=](int w, int h, int ex, int ey) { return std::vector<Copy>{{d(w, h, ex, ey), r(w, h, ex, ey)}}; };
  };
  auto whole = [](int w, int h, int, int) { return TRect{0, 0, w, h}; };
  using R = std::function<TRect(int, int, int, int)>;
  // Uses the same rectangle for both sides, so the picture is uncovered where it lies, with no
  // movement or scaling.
  auto inPlace = [&](R d) { return one(d, d); };
  // Both sums have the same parity, so the width is exactly ex even after the halving: w = 40, ex
  // = 13 gives 13..26.
  auto centre = [](int w, int h, int ex, int ey) {
    return TRect{(w - ex) / 2, (h - ey) / 2, (w + ex) / 2, (h + ey) / 2};
  };
  std::vector<std::pair<int, Plan>> t;
  // A narrow destination with the whole picture as source squeezes it: at ex = 13 on a width of 40
  // all 40 columns land in 27..39.
  t.push_back({1, one([](int w, int h, int ex, int) { return TRect{w - ex, 0, w, h}; }, whole)});
  t.push_back({2, one([](int, int h, int ex, int) { return TRect{0, 0, ex, h}; }, whole)});
  // The destination keeps the full width and only its left edge moves, so the picture slides in
  // unscaled. With ex = 13 it spans 27..67 and columns 0..12 are on screen.
  t.push_back({3, one([](int w, int h, int ex, int) { return TRect{w - ex, 0, 2 * w - ex, h}; }, whole)});
  t.push_back({4, one([](int w, int h, int ex, int) { return TRect{ex - w, 0, ex, h}; }, whole)});
  t.push_back({5, inPlace([](int, int h, int ex, int) { return TRect{0, 0, ex, h}; })});
  t.push_back({6, inPlace([](int w, int h, int ex, int) { return TRect{w - ex, 0, w, h}; })});
  // The reverse of squeezing: the first ex columns are stretched over 2w - ex, here 13 columns
  // over 67, of which 40 are visible. The stretch fades out as ex reaches w.
  t.push_back({7, one(
                      [](int w, int h, int ex, int) {
                        return TRect{0, 0, 2 * w - ex, h};
                      },
                      [](int, int h, int ex, int) {
                        return TRect{0, 0, ex, h};
                      })});
  t.push_back({8, one(
                      [](int w, int h, int ex, int) {
                        return TRect{ex - w, 0, w, h};
                      },
                      [](int w, int h, int ex, int) {
                        return TRect{w - ex, 0, w, h};
                      })});
  // The middle ex columns are stretched past both edges, over 3w - 2ex in all: 94 columns when w =
  // 40 and ex = 13.
  t.push_back({9, one(
                      [](int w, int h, int ex, int) {
                        return TRect{ex - w, 0, 2 * w - ex, h};
                      },
                      [](int w, int h, int ex, int) {
                        return TRect{(w - ex) / 2, 0, (w + ex) / 2, h};
                      })});
  t.push_back({10, one([](int w, int h, int ex, int) { return TRect{(w - ex) / 2, 0, (w + ex) / 2, h}; }, whole)});
  t.push_back({11, inPlace([](int w, int h, int ex, int) { return TRect{(w - ex) / 2, 0, (w + ex) / 2, h}; })});
  // Each strip is one column wider than half the extent, so 7 for ex = 13. At p = 0 the first
  // strip is therefore still one column wide and gets drawn, which the start-frame test allows
  // for.
  t.push_back({12, [](int w, int h, int ex, int) {
                 return std::vector<Copy>{{{0, 0, ex / 2 + 1, h}, {0, 0, ex / 2 + 1, h}},
                                          {{w - ex / 2 - 1, 0, w, h}, {w - ex / 2 - 1, 0, w, h}}};
               }});
  // The same two strips as style 12, but each takes a whole half of the picture squeezed into it.
  // The two source halves overlap by a column: 0..21 and 20..40 for w = 40.
  t.push_back({13, [](int w, int h, int ex, int) {
                 return std::vector<Copy>{{{0, 0, ex / 2 + 1, h}, {0, 0, w / 2 + 1, h}},
                                          {{w - ex / 2 - 1, 0, w, h}, {w / 2, 0, w, h}}};
               }});
  // The uncovered part lies in place, and the w / 20 columns just past its edge are smeared over
  // the rest. At w = 40 and ex = 13, columns 13 and 14 fill the remaining 27.
  t.push_back({16, [](int w, int h, int ex, int) {
                 return std::vector<Copy>{{{0, 0, ex, h}, {0, 0, ex, h}}, {{ex, 0, w, h}, {ex, 0, ex + w / 20, h}}};
               }});
  t.push_back({17, [](int w, int h, int ex, int) {
                 return std::vector<Copy>{{{w - ex, 0, w, h}, {w - ex, 0, w, h}},
                                          {{0, 0, w - ex, h}, {w - ex - w / 20, 0, w - ex, h}}};
               }});
  // From here on both extents take part, so the rectangles grow from a corner or the centre. The
  // constructions are those of the one-axis styles applied to x and y together.
  t.push_back({35, one([](int w, int h, int ex, int ey) { return TRect{w - ex, h - ey, w, h}; }, whole)});
  t.push_back({36, one([](int w, int, int ex, int ey) { return TRect{w - ex, 0, w, ey}; }, whole)});
  t.push_back({37, one([](int, int, int ex, int ey) { return TRect{0, 0, ex, ey}; }, whole)});
  t.push_back({38, one([](int, int h, int ex, int ey) { return TRect{0, h - ey, ex, h}; }, whole)});
  t.push_back({39, one(
                       [](int w, int h, int ex, int ey) {
                         return TRect{w - ex, h - ey, 2 * w - ex, 2 * h - ey};
                       },
                       whole)});
  t.push_back({40, one([](int w, int h, int ex, int ey) { return TRect{w - ex, ey - h, 2 * w - ex, ey}; }, whole)});
  t.push_back({41, one([](int w, int h, int ex, int ey) { return TRect{ex - w, ey - h, ex, ey}; }, whole)});
  t.push_back({42, one([](int w, int h, int ex, int ey) { return TRect{ex - w, h - ey, ex, 2 * h - ey}; }, whole)});
  t.push_back({43, inPlace([](int, int, int ex, int ey) { return TRect{0, 0, ex, ey}; })});
  t.push_back({44, inPlace([](int, int h, int ex, int ey) { return TRect{0, h - ey, ex, h}; })});
  t.push_back({45, inPlace([](int w, int h, int ex, int ey) { return TRect{w - ex, h - ey, w, h}; })});
  t.push_back({46, inPlace([](int w, int, int ex, int ey) { return TRect{w - ex, 0, w, ey}; })});
  t.push_back({47, one(
                       [](int w, int h, int ex, int ey) {
                         return TRect{0, 0, 2 * w - ex, 2 * h - ey};
                       },
                       [](int, int, int ex, int ey) {
                         return TRect{0, 0, ex, ey};
                       })});
  t.push_back({48, one(
                       [](int w, int h, int ex, int ey) {
                         return TRect{0, ey - h, 2 * w - ex, h};
                       },
                       [](int, int h, int ex, int ey) {
                         return TRect{0, h - ey, ex, h};
                       })});
  t.push_back({49, one(
                       [](int w, int h, int ex, int ey) {
                         return TRect{ex - w, ey - h, w, h};
                       },
                       [](int w, int h, int ex, int ey) {
                         return TRect{w - ex, h - ey, w, h};
                       })});
  t.push_back({50, one(
                       [](int w, int h, int ex, int ey) {
                         return TRect{ex - w, 0, w, 2 * h - ey};
                       },
                       [](int w, int, int ex, int ey) {
                         return TRect{w - ex, 0, w, ey};
                       })});
  t.push_back({51, one(
                       [](int w, int h, int ex, int ey) {
                         return TRect{ex - w, ey - h, 2 * w - ex, 2 * h - ey};
                       },
                       centre)});
  t.push_back({52, one(centre, whole)});
  t.push_back({53, inPlace(centre)});
  // Four bands close in from the edges. They overlap in the corners, which does no harm because
  // each band is copied in place.
  t.push_back(
      {54, [](int w, int h, int ex, int ey) {
         std::vector<TRect> rs{{0, 0, w, ey / 2}, {0, h - ey / 2, w, h}, {0, 0, ex / 2, h}, {w - ex / 2, 0, w, h}};
         std::vector<Copy> c;
         for (TRect r : rs) c.push_back({r, r});
         return c;
       }});
  t.push_back({55, [](int w, int h, int ex, int ey) {
                 std::vector<TRect> rs{{0, 0, ex / 2 + 1, ey / 2 + 1},
                                       {0, h - ey / 2 - 1, ex / 2 + 1, h},
                                       {w - ex / 2 - 1, h - ey / 2 - 1, w, h},
                                       {w - ex / 2 - 1, 0, w, ey / 2 + 1}};
                 std::vector<Copy> c;
                 for (TRect r : rs) c.push_back({r, r});
                 return c;
               }});
  t.push_back({56, [](int w, int h, int ex, int ey) {
                 return std::vector<Copy>{{{0, 0, ex / 2 + 1, ey / 2 + 1}, {0, 0, w / 2 + 1, h / 2 + 1}},
                                          {{0, h - ey / 2, ex / 2 + 1, h}, {0, h / 2 + 1, w / 2 + 1, h}},
                                          {{w - ex / 2, h - ey / 2, w, h}, {w / 2 + 1, h / 2 + 1, w, h}},
                                          {{w - ex / 2, 0, w, ey / 2 + 1}, {w / 2 + 1, 0, w, h / 2 + 1}}};
               }});
  // Each quarter keeps nearly its full size and moves towards its place. For w = 40 and ex = 13
  // the first one spans -13..7, since the division truncates towards zero, and reads source
  // columns 0..21.
  t.push_back({57, [](int w, int h, int ex, int ey) {
                 return std::vector<Copy>{{{(ex - w) / 2, 0, ex / 2 + 1, h / 2 + 1}, {0, 0, w / 2 + 1, h / 2 + 1}},
                                          {{w / 2 - 1, (ey - h) / 2, w, ey / 2 + 1}, {w / 2 - 1, 0, w, h / 2 + 1}},
                                          {{w - ex / 2, h / 2 - 1, (w - ex) / 2 + w, h}, {w / 2 + 1, h / 2 - 1, w, h}},
                                          {{0, h - ey / 2, w / 2 + 1, (h - ey) / 2 + h}, {0, h / 2 + 1, w / 2 + 1, h}}};
               }});
  return t;
}

struct Size {
  int w, h;
};
// One landscape and one portrait size, each the other transposed, so both ways of deriving the
// short extent are exercised.
constexpr Size kSizes[] = {{40, 20}, {20, 40}};

}  // namespace

TEST(TransitionFrames, MetricsDeriveTheShortSideFromTheLongOne) {
  const struct {
    int w, h, p, step, ex, ey, s;
  } cases[] = {
      {40, 20, 33, 4, 13, 7, 2},                               // ey = MulDiv(13, 20, 40) = 6.5 rounds up
      {20, 40, 33, 4, 7, 13, 2},                               // portrait: ex from ey
      {30, 30, 50, 4, 15, 15, 1},                              // square: equal extents
      {40, 20, 100, 90, 40, 20, 40}, {10, 5, 50, 1, 5, 3, 0},  // S = 0 on a tiny picture
      {40, 20, 0, 4, 0, 0, 2},
  };
  // S depends on the size and Step but not on progress: 40 x 20 with Step 4 gives 2 at p 33 and at
  // p 0 alike.
  for (const auto& c : cases) {
    TTransitionMetrics m = TransitionMetrics(c.w, c.h, c.p, c.step);
    EXPECT_EQ(m.Ex, c.ex) << c.w << "x" << c.h << " p" << c.p;
    EXPECT_EQ(m.Ey, c.ey) << c.w << "x" << c.h << " p" << c.p;
    EXPECT_EQ(m.S, c.s) << c.w << "x" << c.h << " step" << c.step;
  }
}

TEST(TransitionFrames, RectangleStylesMatchTheirCopies) {
  for (Size sz : kSizes)
    for (bool blackWhite : {false, true}) {
      // The noise pass reveals a wrong source position. The black and white pass shows coverage
      // only, so together they tell a misplaced rectangle from a wrong mapping.
      TBitmap32 old = blackWhite ? Plain(sz.w, sz.h, 0xFF000000) : Noise(sz.w, sz.h, 1);
      TBitmap32 pic = blackWhite ? Plain(sz.w, sz.h, 0xFFFFFFFF) : Noise(sz.w, sz.h, 2);
      for (const auto& [style, plan] : RectanglePlans())
        for (int p : {0, 33, 66, 100}) {
          TTransitionMetrics m = TransitionMetrics(sz.w, sz.h, p, 4);
          TBitmap32 expected = old;
          std::vector<Copy> copies = plan(sz.w, sz.h, m.Ex, m.Ey);
          // Every copy but the last is drawn at any progress; the last one only between the ends.
          for (size_t i = 0; i + 1 < copies.size(); ++i) ReferenceCopy(expected, copies[i].d, pic, copies[i].r);
          // At 100 the whole picture is expected, whatever the copies would give after rounding.
          // At 0 the last copy is left out, so style 12 shows its left strip and not its right
          // one.
          if (p == 100)
            expected = pic;
          else if (p != 0)
            ReferenceCopy(expected, copies.back().d, pic, copies.back().r);
          Rendered got = Render(old, pic, style, p);
          EXPECT_TRUE(SamePixels(got.screen, expected))
              << "style " << style << " p " << p << " on " << sz.w << "x" << sz.h << (blackWhite ? " bw" : "");
          // The last rectangle is reported at both ends too, even where its copy is not drawn, and
          // it is not clipped: style 3 at ex = 13 reports 27..67 on a 40 wide screen.
          EXPECT_EQ(got.invalidated.back(), copies.back().d) << "style " << style << " p " << p;
        }
    }
}

TEST(TransitionFrames, VerticalStylesAreTheHorizontalOnesTransposed) {
  for (Size sz : kSizes) {
    TBitmap32 old = Noise(sz.w, sz.h, 3), pic = Noise(sz.w, sz.h, 4);
    TBitmap32 oldT = Transpose(old), picT = Transpose(pic);
    // Styles 18 to 34 are 1 to 17 along the other axis. Transposing the input swaps the extents
    // (13, 7 becomes 7, 13), so the two frames must match once one is turned back. This also ties
    // the folds 31 and 32 to 14 and 15, which the plans leave out.
    for (int style = 1; style <= 17; ++style)
      for (int p : {0, 33, 66, 100}) {
        Rendered vertical = Render(old, pic, style + 17, p);
        Rendered horizontal = Render(oldT, picT, style, p);
        EXPECT_TRUE(SamePixels(vertical.screen, Transpose(horizontal.screen)))
            << "style " << style + 17 << " p " << p << " on " << sz.w << "x" << sz.h;
      }
  }
}

TEST(TransitionFrames, CurlFoldsAMirroredStripAheadOfTheEdge) {
  TBitmap32 old = Plain(40, 20, 0xFF000000), pic = Noise(40, 20, 5);
  // p = 50: ex = 20, w div 5 = 8, so the fold is w div 10 = 4 wide.
  Rendered got = Render(old, pic, 14, 50);
  for (int y = 0; y < 20; ++y) {
    // Column 19 belongs to the uncovered part even though the reversed fold spans it, so the
    // picture in place has to win there.
    for (int x = 0; x < 20; ++x) EXPECT_EQ(got.screen.Pixel(x, y), pic.Pixel(x, y));
    // The destination (20..24) turned inside out spans 19..25; source 24..28 read backwards.
    for (int x = 20; x < 25; ++x) {
      // Four source columns are spread over six, counted from the right: x = 20..24 reads 27, 26,
      // 25, 25, 24.
      const int sx = 24 + static_cast<int>(std::floor((25 - x - 0.5) * 4 / 6.0));
      EXPECT_EQ(got.screen.Pixel(x, y), pic.Pixel(sx, y)) << x << "," << y;
    }
    for (int x = 25; x < 40; ++x) EXPECT_EQ(got.screen.Pixel(x, y), old.Pixel(x, y));
  }
  // The fold vanishes at the start: nothing of the picture at p = 0.
  EXPECT_TRUE(SamePixels(Render(old, pic, 14, 0).screen, old));
  EXPECT_TRUE(SamePixels(Render(old, pic, 15, 0).screen, old));
}

TEST(TransitionFrames, EveryStyleEndsOnTheNewPictureAndMostStartOnTheOld) {
  // Only the overlapping one-pixel strips of the halves and quarters show at p = 0.
  const std::vector<int> leftovers = {12, 13, 12 + 17, 13 + 17, 55, 56, 57};
  for (Size sz : kSizes) {
    TBitmap32 old = Noise(sz.w, sz.h, 6), pic = Noise(sz.w, sz.h, 7);
    for (int style = 1; style <= kTransitionStyleMax; ++style) {
      EXPECT_TRUE(SamePixels(Render(old, pic, style, 100).screen, pic)) << "style " << style;
      const bool left = std::find(leftovers.begin(), leftovers.end(), style) != leftovers.end();
      // Works in both directions: the listed styles must show something of the new picture at p =
      // 0 and all others must show nothing. The seeded red byte is what makes a leftover strip
      // differ from the old image.
      EXPECT_EQ(SamePixels(Render(old, pic, style, 0).screen, old), !left) << "style " << style;
    }
  }
}

TEST(TransitionFrames, MidwayFramesShowNeitherPictureWhole) {
  for (Size sz : kSizes) {
    TBitmap32 old = Noise(sz.w, sz.h, 12), pic = Noise(sz.w, sz.h, 13);
    // Stops at 132 because the styles from 133 on keep the old picture until the last step and
    // would fail the first check.
    for (int style = 1; style <= 132; ++style) {
      TBitmap32 frame = Render(old, pic, style, 50).screen;
      EXPECT_FALSE(SamePixels(frame, old)) << "style " << style << " on " << sz.w << "x" << sz.h;
      EXPECT_FALSE(SamePixels(frame, pic)) << "style " << style << " on " << sz.w << "x" << sz.h;
    }
  }
}

TEST(TransitionFrames, FadeAndRotationsFollowTheirFormulas) {
  TBitmap32 old = Noise(40, 20, 8), pic = Noise(40, 20, 9);
  for (int p : {0, 33, 66}) {
    TBitmap32 fade = Render(old, pic, 118, p).screen;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        for (int shift : {0, 8, 16}) {
          const int a = (old.Pixel(x, y) >> shift) & 0xFF, b = (pic.Pixel(x, y) >> shift) & 0xFF;
          // The two terms are truncated separately, so equal colours may lose one level: 255 at p
          // = 33 gives 170 + 84 = 254. Adding before dividing would not match. Alpha is not
          // compared.
          ASSERT_EQ(int((fade.Pixel(x, y) >> shift) & 0xFF), a * (100 - p) / 100 + b * p / 100) << p;
        }
  }
  // Each pivot lies one pixel outside a corner of the 40 x 20 picture. At a quarter turn every
  // screen pixel then maps outside the picture, so the p = 0 frame is the old image alone.
  const struct { int style, cx, cy; } pivots[] = {{119, -1, -1}, {120, -1, 20}, {121, 40, -1}, {122, 40, 20}};
  for (const auto& pv : pivots)
    for (int p : {0, 33, 66}) {
      TBitmap32 frame = Render(old, pic, pv.style, p).screen;
      // The angle runs from a quarter turn at p = 0 down to none at p = 100; p = 33 gives about
      // 60.3 degrees.
      const double t = (100 - p) * std::numbers::pi / 200;
      int fromPicture = 0;
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
          // The rotated offset is rounded before the pivot is added. With the default rounding
          // mode nearbyint takes halves to the even neighbour, so another rounding function could
          // pick a different source pixel.
          const double sx = pv.cx + std::nearbyint((x - pv.cx) * std::cos(t) - (y - pv.cy) * std::sin(t));
          const double sy = pv.cy + std::nearbyint((x - pv.cx) * std::sin(t) + (y - pv.cy) * std::cos(t));
          const bool inside = sx >= 0 && sy >= 0 && sx < 40 && sy < 20;
          fromPicture += inside;
          ASSERT_EQ(frame.Pixel(x, y), inside ? pic.Pixel(int(sx), int(sy)) : old.Pixel(x, y))
              << pv.style << " p" << p << " at " << x << "," << y;
        }
      // Guards against a hollow pass: without the count, a frame in which no pixel maps into the
      // picture would satisfy the comparison above.
      if (p == 66) {
        EXPECT_GT(fromPicture, 0) << pv.style;
      }
    }
}

TEST(TransitionFrames, RowBandsFillTheFirstSetThenTheSecond) {
  // 40 x 20, Step 4: S = 2. p 33: ex 13, extent 26; p 66: ex 26, extent 52 (second half).
  TBitmap32 old = Plain(40, 20, 0xFF000000), pic = Plain(40, 20, 0xFFFFFFFF);
  auto white = [&](const TBitmap32& f, int x, int y) { return f.Pixel(x, y) == 0xFFFFFFFF; };
  // The bands are five rows high in a period of ten. At p 33 the extent 26 covers x >= 40 - 26 =
  // 14 in the first set; at p 66 the first set is full and the remaining 52 - 40 = 12 covers x >=
  // 28 in the second. Step comes last so that most rows can leave it at 4.
  const struct {
    int style, p;
    std::function<bool(int x, int y)> expect;
    int step = 4;
  } cases[] = {
      {60, 33, [](int x, int y) { return (y % 10) < 5 && x >= 14; }},
      {61, 33, [](int x, int y) { return (y % 10) < 5 && x < 26; }},
      {60, 66, [](int x, int y) { return (y % 10) < 5 || x >= 28; }},
      {61, 66, [](int x, int y) { return (y % 10) < 5 || x < 12; }},
      {62, 66, [](int x, int y) { return (y % 10) < 5 || x >= 28; }},
      {63, 66, [](int x, int y) { return (y % 10) < 5 || x < 12; }},
      // kind 3 with extent ex: the first set from the right and the second from the left at once.
      {64, 33, [](int x, int y) { return (y % 10) < 5 ? x >= 27 : x < 13; }},
      // Step 12 gives S = 5: extent 2 * 18 = 36 comes within S of the width, so the first set fills whole.
      {60, 45, [](int, int y) { return (y % 10) < 5; }, 12},
      {60, 45, [](int x, int y) { return (y % 10) < 5 && x >= 4; }, 4},
  };
  for (const auto& c : cases) {
    TBitmap32 f = Render(old, pic, c.style, c.p, c.step).screen;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        ASSERT_EQ(white(f, x, y), c.expect(x, y)) << c.style << " p" << c.p << " " << x << "," << y;
      }
  }
  // Columns mirror rows on a portrait picture: style 71 on 20 x 40 is style 60 transposed.
  TBitmap32 oldT = Transpose(old), picT = Transpose(pic);
  TBitmap32 f71 = Render(oldT, picT, 71, 33).screen;
  TBitmap32 f60 = Render(old, pic, 60, 33).screen;
  EXPECT_TRUE(SamePixels(f71, Transpose(f60)));
}

TEST(TransitionFrames, RaggedFrontsStayWithinTheirJitter) {
  TBitmap32 old = Plain(70, 20, 0xFF000000), pic = Plain(70, 20, 0xFFFFFFFF);
  // p 50: ex 35, jitter bound w div 7 = 10, so the front lies within 9 of 35.
  for (uint32_t seed : {1u, 2u, 3u}) {
    TBitmap32 right = Render(old, pic, 65, 50, 4, seed).screen;
    TBitmap32 left = Render(old, pic, 66, 50, 4, seed).screen;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 70; ++x) {
        // Only the certain zones are checked. With the front at 35 and at most 9 of jitter,
        // columns from 44 on and below 26 are settled, and 26..43 may hold either colour.
        if (x >= 70 - 35 + 9) {
          EXPECT_EQ(right.Pixel(x, y), 0xFFFFFFFFu);
        }
        if (x < 70 - 35 - 9) {
          EXPECT_EQ(right.Pixel(x, y), 0xFF000000u);
        }
        if (x < 35 - 9) {
          EXPECT_EQ(left.Pixel(x, y), 0xFFFFFFFFu);
        }
        if (x >= 35 + 9) {
          EXPECT_EQ(left.Pixel(x, y), 0xFF000000u);
        }
      }
    }
  }
  // Fresh jitter: two seeds give different fronts.
  EXPECT_FALSE(SamePixels(Render(old, pic, 65, 50, 4, 1).screen, Render(old, pic, 65, 50, 4, 2).screen));
}

TEST(TransitionFrames, BulletFromTheLastCornerUsesACircularCorner) {
  TBitmap32 old = Plain(40, 20, 0xFF000000), pic = Plain(40, 20, 0xFFFFFFFF);
  // Style 83 is style 80 turned end for end, but for its 2h x 2h corner.
  RandomGenerator r(1);
  const TTransitionMetrics m = TransitionMetrics(40, 20, 40, 4);
  TRegion r83 = TransitionRegion(83, m, 40, r);
  // At progress 40 the extents are 16 and 8, so the rectangle is 8, 4, 120, 60. It reaches well
  // beyond the picture, and the corner size 40 is 2h on both axes.
  EXPECT_EQ(r83, TRegion::RoundRect({40 - 2 * m.Ex, 20 - 2 * m.Ey, 120, 60}, 40, 40));
  TRegion r80 = TransitionRegion(80, m, 40, r);
  TRegion turned80;
  // Turns style 80's region by half a turn, pixel by pixel: (x, y) is set when (39 - x, 19 - y)
  // was. Rows are added from top to bottom as one-pixel spans.
  for (int y = 0; y < 20; ++y) {
    std::vector<TSpan> spans;
    for (int x = 0; x < 40; ++x)
      if (r80.Contains(39 - x, 19 - y)) spans.push_back({x, x + 1});
    turned80.AddRow(y, spans);
  }
  // The turned region holds only pixels inside the picture, so style 83 has to be cut to the same
  // 40 x 20 before the two can be compared.
  TRegion clipped83 = TRegion::Combine(r83, TRegion::FromRect({0, 0, 40, 20}), TRegionCombine::rcAnd);
  EXPECT_FALSE(clipped83 == turned80);
}

TEST(TransitionFrames, RandomSquaresRepeatAndOnlyGrow) {
  TBitmap32 old = Plain(40, 20, 0xFF000000), pic = Plain(40, 20, 0xFFFFFFFF);
  // Different generator states give the same frame: the style reseeds from the picture size.
  TBitmap32 a = Render(old, pic, 127, 33, 4, 1).screen;
  TBitmap32 b = Render(old, pic, 127, 33, 4, 999).screen;
  EXPECT_TRUE(SamePixels(a, b));
  // Begins all black, so the first frame is unconstrained; after that a pixel that has turned
  // white must stay white in each later frame.
  TBitmap32 prev = old;
  for (int p = 4; p < 100; p += 4) {
    TBitmap32 f = Render(old, pic, 127, p).screen;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        if (prev.Pixel(x, y) == 0xFFFFFFFF) {
          ASSERT_EQ(f.Pixel(x, y), 0xFFFFFFFFu) << "p " << p;
        }
    prev = f;
  }
  // A small picture with Step 1 has S = 0: the cells fall back to one pixel and nothing breaks.
  TBitmap32 tinyOld = Plain(10, 5, 0xFF000000), tinyPic = Plain(10, 5, 0xFFFFFFFF);
  for (int style : {127, 128})
    for (int p : {1, 50, 99}) EXPECT_EQ(Render(tinyOld, tinyPic, style, p, 1).screen.Width(), 10);
}

TEST(TransitionFrames, StyleZeroAndTheSilentStylesEndCleanly) {
  TBitmap32 old = Noise(20, 10, 10), pic = Noise(20, 10, 11);
  // Without a handler style 0 has nothing to animate: already at progress 4 it shows the new
  // picture and returns 100. In reverse, 96 leads straight to the old one and 0.
  Rendered forward = Render(old, pic, 0, 4);
  EXPECT_EQ(forward.override, 100);
  EXPECT_TRUE(SamePixels(forward.screen, pic));
  Rendered back = Render(old, pic, 0, 96, 4, 1, true);
  EXPECT_EQ(back.override, 0);
  EXPECT_TRUE(SamePixels(back.screen, old));
  // A handler draws the frame and it stands.
  TBitmap32 screen(20, 10);
  TTransitionFrame f;
  // Random, Invalidate and the other handlers stay unset, so this path has to run without them.
  f.Snapshot = &old, f.Picture = &pic, f.Screen = &screen, f.Style = 0, f.Progress = 50;
  f.CustomDraw = [](TBitmap32&, TBitmap32& s) { s.Clear(0xFF123456); };
  EXPECT_EQ(RenderFrame(f), -1);
  EXPECT_EQ(screen.Pixel(5, 5), 0xFF123456u);
  // Styles without a drawing keep the old image until the last step shows the new picture.
  for (int style = 133; style <= kTransitionStyleMax; ++style) {
    EXPECT_TRUE(SamePixels(Render(old, pic, style, 50).screen, old)) << style;
    EXPECT_TRUE(SamePixels(Render(old, pic, style, 100).screen, pic)) << style;
  }
}

TEST(TransitionFrames, EventsSeeBothBitmapsInOrder) {
  TBitmap32 old = Plain(8, 8, 0xFF000000), pic = Plain(8, 8, 0xFFFFFFFF), screen(8, 8);
  std::vector<std::string> log;
  TTransitionFrame f;
  // At p 50 on 8 x 8 the extent is 4, so style 5 copies columns 0..3 only. Column 7 stays free for
  // the handler's mark.
  f.Snapshot = &old, f.Picture = &pic, f.Screen = &screen, f.Style = 5, f.Progress = 50;
  f.BeforeNewFrame = [&](TBitmap32& p, TBitmap32& s) {
    log.push_back("before");
    // Compares addresses: the handler must get the caller's own bitmap and not a copy.
    EXPECT_EQ(&p, &pic);
    EXPECT_EQ(s.Pixel(7, 0), 0xFF000000u);  // the old image is back
    // This mark survives only if the old image is restored before the handler runs and not again
    // afterwards.
    s.SetPixel(7, 0, 0xFF00FF00);
  };
  f.Invalidate = [&](const TRect&) { log.push_back("invalidate"); };
  f.AfterNewFrame = [&](TBitmap32&, TBitmap32& s) {
    log.push_back("after");
    EXPECT_EQ(s.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(s.Pixel(7, 0), 0xFF00FF00u);  // what the handler drew stays where the style did not draw
  };
  RenderFrame(f);
  EXPECT_EQ(log, (std::vector<std::string>{"before", "invalidate", "after"}));
}

TEST(TransitionFrames, ListTablesHaveAnEntryForEveryItem) {
  EXPECT_STREQ(TransitionCaption(1), "Tilt");
  EXPECT_STREQ(TransitionCaption(57), "Slide");
  EXPECT_STREQ(TransitionCaption(86), "Blinds");
  // 99 and 100 are checked as a pair because the caption changes between them.
  EXPECT_STREQ(TransitionCaption(99), "Blinds");
  EXPECT_STREQ(TransitionCaption(100), "Dissolve");
  EXPECT_STREQ(TransitionCaption(116), "PinWheel");
  EXPECT_STREQ(TransitionCaption(118), "Fade");
  EXPECT_STREQ(TransitionCaption(122), "Rotate");
  // EXPECT_STREQ tells a null pointer from an empty string, so an item without a caption must
  // still return a valid pointer.
  EXPECT_STREQ(TransitionCaption(123), "");
  EXPECT_EQ(TransitionIconNumber(0), 5);
  EXPECT_EQ(TransitionIconNumber(107), 1);
  EXPECT_EQ(TransitionIconNumber(121), 14);
  // The list is indexed from 0 up to the count less one, and each item needs an icon from 1 to 21,
  // with or without a caption.
  for (int i = 0; i < kTransitionListCount; ++i) {
    EXPECT_GE(TransitionIconNumber(i), 1);
    EXPECT_LE(TransitionIconNumber(i), 21);
  }
}

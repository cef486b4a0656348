// The distort brushes' dab modes: each dab shows the Source under it bent by its filter, drawn
// where the dab lies and nowhere else.

#include "paint/distort_dab_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "paint/brush_dabs.h"
#include "platform/random.h"

namespace {

TBitmap32 Noise(int w, int h, uint32_t seed) {
  RandomGenerator rng(seed);
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, (TColor32(rng.Next(0x7FFFFFFF)) & 0xFFFFFF) | 0xFF000000u);
  return b;
}

struct Case {
  int mode;
  // The dab the mode should make from the Source area under it, written with the filters.
  std::function<void(const TBitmap32& source, int x, int y, TBitmap32& dab, int gradientAngle)> expected;
};

// The Source under the dab at (x, y) into the whole of target, the nearest edge pixel standing in
// past the Source's edges.
void Under(const TBitmap32& source, int x, int y, TBitmap32& target) {
  for (int j = 0; j < target.Height(); ++j)
    for (int i = 0; i < target.Width(); ++i)
      target.SetPixel(
          i, j, source.Pixel(std::clamp(x + i, 0, source.Width() - 1), std::clamp(y + j, 0, source.Height() - 1)));
}

TEST(DistortDabModes, EachModeDrawsItsFilteredSourceUnderTheDab) {
  const int side = 11, cx = 20, cy = 18;
  const Case cases[] = {
      {bmFishEye,
       [](const TBitmap32& s, int x, int y, TBitmap32& dab, int) {
         Under(s, x, y, dab);
         TBitmap32 work, image(1, 1);
         image.FishEyeLens(dab, work, -100);
       }},
      {bmRippleDab,
       [](const TBitmap32& s, int x, int y, TBitmap32& dab, int) {
         TBitmap32 work(dab.Width(), dab.Height());
         Under(s, x, y, work);
         dab.Assign(work);
         dab.Ripple(work, 2, 1, 2.9f, true, {0, 0, dab.Width(), dab.Height()});
       }},
      {bmSwirl,
       [](const TBitmap32& s, int x, int y, TBitmap32& dab, int) {
         TBitmap32 work(dab.Width(), dab.Height());
         Under(s, x, y, work);
         dab.Assign(work);
         dab.Pinch(work, dab.Width() / 2, 1.5, 0.5, 65, dab.Height() / 2);
       }},
      {bmDeform,
       [](const TBitmap32& s, int x, int y, TBitmap32& dab, int angle) {
         TBitmap32 work(dab.Width(), dab.Height());
         Under(s, x, y, work);
         dab.Assign(work);
         dab.Pinch(work, dab.Width() / 2, 1, 0.5, angle, dab.Height() / 2);
       }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(HasDabMode(c.mode)) << c.mode;
    TBitmap32 image = Noise(40, 36, 1);
    image.GradientAngle = 40;
    const TBitmap32 before = image;
    TDrawContext& ctx = TBrushEngine(image).Context();
    ctx.Mode = c.mode;
    *ctx.Source = Noise(40, 36, 2);
    ctx.Tip->SetSize(side, side);
    ctx.Tip->Clear(0xFFFFFFFF);
    ctx.Dab->SetSize(side, side);
    ctx.Dab->Clear(0xFF00FF00);
    ctx.Work->SetSize(side, side);
    TBitmap32Fields& settings = image;
    settings.linewidth = side;
    TBrushEngine engine(image);
    TDabRect clone;
    engine.ApplyBrushDab(&image, cx, cy, clone, 0xFF000000);

    // The dab's top-left corner is its centre less half its size.
    const int x0 = cx - side / 2, y0 = cy - side / 2;
    TBitmap32 dab(side, side);
    dab.Clear(0xFF00FF00);
    c.expected(*ctx.Source, x0, y0, dab, 40);
    int changed = 0;
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= x0 && y >= y0 && x < x0 + side && y < y0 + side;
        const TColor32 want = inside ? dab.Pixel(x - x0, y - y0) | 0xFF000000u : before.Pixel(x, y);
        ASSERT_EQ(image.Pixel(x, y), want) << "mode " << c.mode << " at " << x << "," << y;
        changed += image.Pixel(x, y) != before.Pixel(x, y);
      }
    EXPECT_GT(changed, side * side / 2) << "mode " << c.mode;
  }
}

TEST(DistortDabModes, SmallDabsDoNotFail) {
  // Every distort brush works at widths 1 and 2; the swirl keeps the Source under its dab.
  for (int mode : {bmFishEye, bmRippleDab, bmSwirl, bmDeform}) {
    for (int side : {1, 2}) {
      TBitmap32 image = Noise(6, 6, 3);
      TDrawContext& ctx = TBrushEngine(image).Context();
      ctx.Mode = mode;
      *ctx.Source = Noise(6, 6, 4);
      ctx.Tip->SetSize(side, side);
      ctx.Tip->Clear(0xFFFFFFFF);
      ctx.Dab->SetSize(side, side);
      ctx.Work->SetSize(side, side);
      TBitmap32Fields& settings = image;
      settings.linewidth = side;
      TBrushEngine engine(image);
      TDabRect clone;
      engine.ApplyBrushDab(&image, 3, 3, clone, 0xFF000000);
      if (mode == bmSwirl) {
        EXPECT_EQ(image.Pixel(3 - side / 2, 3 - side / 2), ctx.Source->Pixel(3 - side / 2, 3 - side / 2));
      }
    }
  }
}

// A dab reaching past the picture's edges bends the picture's own edge pixels: whatever the
// scratch bitmaps held before never shows. With the gradient angle 0 the deform's pinch has no
// reach, so its dab repaints the picture unchanged, up to the last row and column.
TEST(DistortDabModes, DabsAtTheEdgesShowOnlyThePicture) {
  const int w = 24, h = 20, side = 8;
  const std::pair<int, int> centres[] = {{w - 1, h / 2}, {w / 2, h - 1}, {0, 0}, {w - 1, h - 1}, {w - 2, 1}};
  for (int mode : {bmFishEye, bmRippleDab, bmSwirl, bmDeform}) {
    for (auto [cx, cy] : centres) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " at " + std::to_string(cx) + "," + std::to_string(cy));
      const TBitmap32 picture = Noise(w, h, 5);
      TBitmap32 results[2];
      const TColor32 leftovers[2] = {0x00000000u, 0xFFFF00FFu};
      for (int round = 0; round < 2; ++round) {
        TBitmap32& image = results[round];
        image = picture;
        TDrawContext& ctx = TBrushEngine(image).Context();
        ctx.Mode = mode;
        *ctx.Source = picture;
        ctx.Tip->SetSize(side, side);
        ctx.Tip->Clear(0xFFFFFFFF);
        for (TBitmap32* scratch : {ctx.Dab.get(), ctx.Work.get()}) {
          scratch->SetSize(side, side);
          scratch->Clear(leftovers[round]);
        }
        TBitmap32Fields& settings = image;
        settings.linewidth = side;
        TBrushEngine engine(image);
        TDabRect clone;
        engine.ApplyBrushDab(&image, cx, cy, clone, 0xFF000000);
      }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          ASSERT_EQ(results[0].Pixel(x, y), results[1].Pixel(x, y)) << "leftovers show at " << x << "," << y;
          if (mode == bmDeform) ASSERT_EQ(results[0].Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
        }
    }
  }
}

}  // namespace

// Mosaic: the image rebuilt from shapes, each filled with the colour under its centre.

#include <algorithm>

#include "paint/bitmap32.h"
#include "paint/colors.h"
#include "paint/distort_filters.h"

std::vector<MosaicTile> PlanMosaicTiles(int width, int height, int kind, int size, bool random, bool overlapping,
                                        RandomGenerator& rng) {
  std::vector<MosaicTile> tiles;
  if (width <= 0 || height <= 0) return tiles;
  // At least 2 keeps half at 1 or more, so the row step below can't become 0 and loop for ever.
  size = std::max(size, 2);
  // Draws from rng only for kind 1, so the other kinds use up fewer random numbers.
  auto polygonLook = [&](MosaicTile& t) {
    if (kind != 1) return;
    t.Sides = 4 + rng.Next(5);
    t.StartAngle = rng.Next(360);
  };
  if (random) {
    // The area divided by size, rounded up: 100 x 80 with size 30 gives 7999 / 30 + 1 = 267 tiles.
    // The product is taken in 64 bits so large pictures don't overflow it.
    const int64_t count = (int64_t(width) * height - 1) / size + 1;
    tiles.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
      MosaicTile t;
      t.X = rng.Next(width);
      t.Y = rng.Next(height);
      // The order of these draws fixes the layout a given generator state yields. With size 20, a
      // draw of 9 gives a half width of 29 / 2 = 14.
      t.HalfWidth = (rng.Next(10) + size) / 2;
      t.HalfHeight = (rng.Next(10) + size) / 2;
      polygonLook(t);
      tiles.push_back(t);
    }
    return tiles;
  }
  const int half = size / 2;
  const int rowStep = overlapping ? half : size;
  int e = 1;
  // Runs from the bottom row up past the top edge so that partly visible tiles cover the border:
  // height 100 and size 20 without overlap give centres 99, 79, 59, 39, 19 and -1.
  for (int py = height - 1; py >= -size; py -= rowStep) {
    for (int px = width - e; px >= -size; px -= size) {
      MosaicTile t{px, py, half, half};
      polygonLook(t);
      tiles.push_back(t);
    }
    // Bricks: every other row starts half a tile over.
    if (overlapping) e = (e == 1) ? half : 1;
  }
  return tiles;
}

void TBitmap32::Mosaic(const TBitmap32& src, int kind, int size, int intensity, bool random, bool overlapping,
                       TColor32 groutColor) {
  if (Empty() || src.Width() != Width() || src.Height() != Height() || kind < 0 || kind > 5) return;
  const std::vector<MosaicTile> tiles =
      PlanMosaicTiles(Width(), Height(), kind, size, random, overlapping, ProgramRandom());
  const TColor grout = Color32ToWinColor(groutColor);
  const int sz = std::max(size, 2);
  // Held until all tiles are drawn; the matching release must follow on the way out.
  HoldChanges();
  for (const MosaicTile& t : tiles) {
    const int x1 = t.X - t.HalfWidth, y1 = t.Y - t.HalfHeight, x2 = t.X + t.HalfWidth, y2 = t.Y + t.HalfHeight;
    // Grid centres can lie left of or above the picture, so they are moved to its edge for
    // sampling. The colour comes from src, so tiles already painted here don't affect it.
    const TColor32 s = src.PixelS(std::max(t.X, 0), std::max(t.Y, 0));
    switch (kind) {
      case 0:
        DrawCircleShape(x1, y1, x2, y2, 2, Color32ToWinColor(s), grout, intensity);
        break;
      case 1:
        DrawPolygonShape(x1, y1, x2, y2, s, groutColor, t.Sides, intensity, t.StartAngle);
        break;
      case 2:
        DrawPolygonShape(x1, y1, x2, y2, s, groutColor, 4, intensity, 0);
        break;
      case 3:
        DrawPolygonShape(x1, y1, x2, y2, s, groutColor, 4, intensity, 45);
        break;
      case 4:
        DrawStarShape(x1, y1, x2, y2, s, groutColor, 7, 2 * sz, intensity);
        break;
      case 5:
        DrawRectangleShape(x1, y1, x2, y2, random ? 2 : 1, Color32ToWinColor(s), grout, intensity);
        break;
    }
  }
  ReleaseChanges();
  NotifyChange();
}

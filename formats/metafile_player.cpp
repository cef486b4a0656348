/*
 * Sizes a metafile's picture in pixels and hands a file of either kind to PlayWmf or PlayEmf,
 * whichever first recognises it.
 */
#include "formats/metafile_player.h"

#include <algorithm>
#include <cmath>

#include "formats/metafile_records.h"

TSize MetafilePictureSize(double width, double height, double unitsPerInch, int maxSide) {
  // The negated comparisons refuse NaN as well as zero and negative values.
  if (!(unitsPerInch > 0) || !(width > 0) || !(height > 0) || maxSide < 1) return {0, 0};
  double w = width * 96.0 / unitsPerInch, h = height * 96.0 / unitsPerInch;
  if (!std::isfinite(w) || !std::isfinite(h)) return {0, 0};
  // Larger pictures are drawn smaller rather than refused: the drawing scales without loss.
  const double fit = std::min(1.0, maxSide / std::max(w, h));
  w *= fit;
  h *= fit;
  // A thin box keeps at least one pixel: 100000 by 10 within 4096 scales to 4096 by 0.41, drawn as
  // 4096 by 1.
  auto side = [&](double v) { return static_cast<int>(std::clamp(std::lround(v), 1L, long{maxSide})); };
  return {side(w), side(h)};
}

TMetafilePicture PlayMetafile(const uint8_t* data, size_t size, const TMetafileLimits& limits) {
  if (IsPlaceableWmf(data, size)) return PlayWmf(data, size, limits);
  if (IsEnhancedMetafile(data, size)) return PlayEmf(data, size, limits);
  if (IsPlainWmf(data, size)) return PlayWmf(data, size, limits);
  FailMetafile("metafile", "neither a WMF nor an EMF");
}

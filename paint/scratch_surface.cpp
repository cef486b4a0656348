#include "paint/scratch_surface.h"

#include <algorithm>
#include <vector>

#include "platform/pixel_memory.h"

namespace {

// Blocks kept per thread, and the largest kept: enough for the nested scratches of one shape
// at a few megapixels without holding on to the memory of a huge one.
constexpr size_t kKeptBlocks = 4;
constexpr size_t kKeptPixels = size_t{4} << 20;

std::vector<std::vector<TColor32>>& Store() {
  thread_local std::vector<std::vector<TColor32>> store;
  return store;
}

}  // namespace

TScratchSurface::TScratchSurface(int width, int height, TPixels initial) {
  if (width < 1 || height < 1) return;
  if (width > kMaxImageSide || height > kMaxImageSide || int64_t{width} * height * 4 > kMaxImageBytes) {
    bitmap_.SetSize(width, height);  // refuses as every bitmap does
    return;
  }
  const size_t count = size_t(width) * size_t(height);
  std::vector<TColor32> pixels;
  auto& store = Store();
  // The smallest kept block that holds the picture, else the largest (it grows).
  auto fits = [&](const std::vector<TColor32>& v) { return v.capacity() >= count; };
  auto better = [&](const std::vector<TColor32>& a, const std::vector<TColor32>& b) {
    if (fits(a) != fits(b)) return fits(a);
    return fits(a) ? a.capacity() < b.capacity() : a.capacity() > b.capacity();
  };
  auto best = store.end();
  for (auto it = store.begin(); it != store.end(); ++it)
    if (best == store.end() || better(*it, *best)) best = it;
  if (best != store.end()) {
    pixels = std::move(*best);
    store.erase(best);
  }
  ReservePixels(pixels, count);
  if (initial == TPixels::Unset)
    pixels.resize(count);
  else
    pixels.assign(count, 0);
  bitmap_.AdoptPixels(width, height, std::move(pixels));
}

TScratchSurface::~TScratchSurface() {
  std::vector<TColor32> pixels = bitmap_.ReleasePixels();
  auto& store = Store();
  if (pixels.capacity() == 0 || pixels.capacity() > kKeptPixels || store.size() >= kKeptBlocks) return;
  store.push_back(std::move(pixels));
}

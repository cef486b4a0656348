#include "platform/pixel_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

}  // namespace

void ReservePixels(std::vector<TColor32>& pixels, size_t count) {
  if (pixels.capacity() >= count) return;
  pixels.reserve(count);
  const size_t bytes = pixels.capacity() * sizeof(TColor32);
  if (bytes < 2 * kHugePage) return;
  // Only whole huge pages inside the block; the advice is a hint, and a refusal changes
  // nothing but the speed.
  const uintptr_t from = (reinterpret_cast<uintptr_t>(pixels.data()) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(pixels.data()) + bytes) & ~(kHugePage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

TPixelRows::TPixelRows(int width, int height) : width_(width > 0 && height > 0 ? width : 0) {
  if (width_ == 0) return;
  row_.resize(static_cast<size_t>(width_));
  ReservePixels(pixels_, static_cast<size_t>(width_) * static_cast<size_t>(height));
}

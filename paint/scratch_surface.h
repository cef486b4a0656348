#pragma once
// A scratch surface for one drawing call: a zeroed bitmap with the default tool fields, whose
// pixel block comes from (and goes back to) a small store kept by each thread. The shapes that
// draw through a scratch the size of their box would otherwise take fresh memory on every call,
// and fresh memory costs the system a fault for each page written.

#include "paint/bitmap32.h"

class TScratchSurface {
 public:
  // Sizes below 1 give an empty bitmap; beyond the caps EOutOfMemory, as SetSize. A caller
  // that writes every pixel before reading any may ask for the pixels unset: they then hold
  // whatever the block held before.
  enum class TPixels { Zeroed, Unset };
  TScratchSurface(int width, int height, TPixels pixels = TPixels::Zeroed);
  ~TScratchSurface();
  TScratchSurface(const TScratchSurface&) = delete;
  TScratchSurface& operator=(const TScratchSurface&) = delete;

  TBitmap32& operator*() { return bitmap_; }
  TBitmap32* operator->() { return &bitmap_; }

 private:
  TBitmap32 bitmap_;
};

#pragma once
// Room for large pictures. A picture of tens of megabytes is written page by page the first
// time, and each new page costs the system a fault; asking for huge pages for such a block
// cuts those faults some five hundred times.

#include <cstddef>
#include <vector>

#include "platform/pixels.h"

// Makes the capacity of pixels at least count (as reserve does), and for a large block asks
// the system to back it with huge pages. The contents and size do not change.
void ReservePixels(std::vector<TColor32>& pixels, size_t count);

// A picture written once, row by row from the top, into room that is reserved but never
// cleared first: clearing a picture and then decoding over it writes every byte twice. Each
// row is made in Row() (a scratch row, small enough to stay in the cache) and added by Push().
class TPixelRows {
 public:
  TPixelRows(int width, int height);
  TColor32* Row() { return row_.data(); }
  void Push() { pixels_.insert(pixels_.end(), row_.begin(), row_.end()); }
  // The pixels of the rows pushed, handed over.
  std::vector<TColor32> Take() { return std::move(pixels_); }

 private:
  int width_;
  std::vector<TColor32> row_;
  std::vector<TColor32> pixels_;
};

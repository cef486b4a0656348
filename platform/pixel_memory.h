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

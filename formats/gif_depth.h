#pragma once
// The depth a GIF is written at, shared by the tool's picture writer and Save's animations.

#include <string>

#include "platform/imageio/raster_image.h"

// A GIF below 8 bits of which a frame shows more colours than its table holds (an animation's
// frame drawn over the one before it shows the colours of both) is raised to 8 bits, where up to
// 256 fit, instead of losing colours to its nearest entries; true when it was raised.
bool GifDepthForShownColours(RasterImage& image, const std::string& path);

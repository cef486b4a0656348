#pragma once
// Skin files (SKN): a picture stored as its BMP file in one raw deflate stream.

#include <cstdint>
#include <vector>

#include "platform/imageio/raster_image.h"

std::vector<uint8_t> EncodeSkin(const RasterImage& image);

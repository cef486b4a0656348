#pragma once
// The program's own PNG output for transparent pictures: 8-bit RGB with alpha where the
// transparent colour (compared on its low 24 bits) gets alpha 0, plain RGB without one.

#include <cstdint>
#include <string>

#include "platform/imageio/raster_image.h"

inline constexpr uint32_t kNoTransparentColour = 0x1FFFFFFF;

// keepAlpha: the picture's own alpha is written (a 32-bit picture); the transparent colour
// still makes its pixels fully transparent. options, when given, bring the interlacing,
// compression level and filter (their defaults otherwise). The file is replaced only when every byte is
// written. Raises "Error Opening File <file>!" when the file cannot be created and "Error
// Writing PNG File!" for any other failure.
void WritePngFile(const std::string& file, const ImageFrame& picture, uint32_t transparentColour,
                  bool keepAlpha = false, const ImageOptions* options = nullptr);

#pragma once
// Shared pieces of the image I/O tests: test pictures and the independent checkers.

#include <string>
#include <vector>

#include "platform/imageio/raster_image.h"
#include "tests/support/json_value.h"

// A picture of exactly `colors` distinct opaque colours (2..256) in stripes and blocks, or a
// smooth colour gradient when colors is 0.
ImageFrame TestPicture(int width, int height, int colors);

// What PIL sees in a file (see imageio_check.py); rgba receives every frame's pixels.
struct PilReport {
  bool ok = false;
  JsonValue json;
  std::string error;  // what the checker printed when it failed
  std::vector<uint8_t> rgba;
};
PilReport InspectWithPil(const std::string& path);

// The pixels of a frame as PIL's RGBA bytes.
std::vector<uint8_t> ToRgba(const ImageFrame& frame, bool keepAlpha);
// Mean absolute difference per channel.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

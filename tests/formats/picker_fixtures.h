#pragma once
// A module of three icon groups of two images each (six pictures), built with the mingw-w64
// resource compiler, and icon libraries written byte by byte, for the picker's tests.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/formats/icon_fixtures.h"

struct PickerModule {
  std::string dll;
  // The six images in the order the picker shows them: width, height, colour code.
  struct Image {
    int width, height, colors;
  };
  std::vector<Image> images;
  std::string error;  // empty when built
};

// Builds the module once per test run into a folder of its own.
const PickerModule& BuiltPickerModule();

// An image of the given size and bit count with a recognisable pattern and a transparent
// top-left pixel.
fixtures::BmpImage PatternBmp(int width, int height, int bits);

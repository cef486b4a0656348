#pragma once
// Pictures saved by Pillow (/usr/bin/python3) under names of the test's choosing, with
// Pillow's own decoding of what it wrote, for tests that open them the way the program does.

#include <string>

#include "paint/bitmap32.h"

struct TPilPicture {
  TBitmap32 Rgba;     // Pillow's decoding of the file written, 0xAARRGGBB
  std::string Error;  // why the picture could not be made (Pillow missing...)
};

// A 32 x 32 RGBA picture in which every alpha from 0 to 255 and many colours occur, saved as
// `file` by Image.save(file, format=..., <saveArgs>) (saveArgs: extra Python keyword
// arguments, such as "bitmap_format='bmp'").
TPilPicture SavePilPicture(const std::string& file, const std::string& format, const std::string& saveArgs = "");

// Pillow's RGBA decoding of any picture file, at its own size; Error says why it failed.
TPilPicture DecodeWithPil(const std::string& file);

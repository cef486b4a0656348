#pragma once
// The texture pictures a 3D scene object may name: uncompressed 24-bit BMP files, read through
// the one DIB parser so the header, depth, sizes and row padding are checked against the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A texture picture: RGB bytes, the bottom row first, as GL takes them.
struct TTexturePicture {
  std::vector<uint8_t> Rgb;
  int Width = 0, Height = 0;
};
// Reads an uncompressed 24-bit BMP file; anything else raises EInvalidImage "Invalid
// Bitmap", an unreadable file EInOutError.
TTexturePicture LoadBMPTexture(const std::string& fileName);
// The same from bytes in memory.
TTexturePicture ParseBMPTexture(const uint8_t* data, size_t size);

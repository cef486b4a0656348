#pragma once
// Small scanner files for the medical reader tests: a byte image written at fixed offsets,
// DICOM files written by python3-pydicom, and the grey values the stretch gives.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

// A file's bytes built at fixed offsets (the binary scanner headers are all fixed layouts).
struct TByteImage {
  std::vector<uint8_t> Bytes;
  explicit TByteImage(size_t size = 0) : Bytes(size, 0) {}
  TByteImage& Text(size_t at, const std::string& text);
  TByteImage& BE16(size_t at, uint16_t v);
  TByteImage& BE32(size_t at, uint32_t v);
  TByteImage& LE16(size_t at, uint16_t v);
};

// Writes `script` to a file and runs it with the system's Python (which has pydicom, nibabel
// and numpy); false with the output in `log` when it fails.
bool RunPython(const TempDir& dir, const std::string& script, const std::string& args, std::string& log);

// A DICOM file written by pydicom: preamble and meta header unless `acrNema`, the given
// transfer syntax and the raw pixel bytes as they go into the file.
struct TDicomSpec {
  std::string Syntax = "1.2.840.10008.1.2";
  int Rows = 4;
  int Columns = 6;
  int BitsAllocated = 16;
  int BitsStored = 16;
  bool AcrNema = false;
  std::vector<uint8_t> Pixels;
};
bool WriteDicom(const TempDir& dir, const std::string& file, const TDicomSpec& spec, std::string& log);

// Trunc((s - smallest) x 255 / (largest - smallest)) over signed samples, black for a flat slice.
std::vector<uint8_t> StretchedGrey(const std::vector<int16_t>& samples);
// Samples as 16-bit bytes in either order.
std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples, bool littleEndian);

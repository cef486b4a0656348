#pragma once
// One slice of a medical image as 8-bit grey values: 8-bit samples as they stand, 12-bit
// packed and 16-bit samples (signed unless the header says unsigned) stretched from their
// smallest to their largest value onto 0..255; DICOM's MONOCHROME1 grey turned round so that its
// least value shows white.
// 8-bit DICOM colour (RGB, YBR_FULL, YBR_FULL_422) is read as red, green and blue, and so are
// palette colour pictures through their lookup table.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/medical_header.h"

class MessageService;

// Top-down rows of Width grey values (0 black .. 255 white); a colour slice has its pixels
// in Rgb instead, three bytes each (red, green, blue), and Pixels empty.
struct MedicalGreySlice {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Pixels;
  std::vector<uint8_t> Rgb;
};

enum class MedicalSliceResult {
  Read,         // the target holds the slice
  Unchanged,    // nothing to do: invalid header, or the slice last read without force
  TooShort,     // the file ends before the slice does (the user was told)
  BadSize,      // no rows or columns, or more than the program takes
  Unsupported,  // a sample width that is not 8, 12 or 16 bits
};

// The number of the slice last read, kept by the caller for the life of one open.
struct MedicalSliceCache {
  int LastSlice = 0;
};

// Reads slice `slice` (from 1) of the header's pixel file into target; the target is left as
// it was unless the result is Read. I/O errors raise EInOutError.
MedicalSliceResult ReadMedicalSlice(const MedicalHeaderRead& header, int slice, bool force, MedicalSliceCache& cache,
                                    MedicalGreySlice& target, MessageService& messages);
// The same from bytes already at hand.
MedicalSliceResult ReadMedicalSlice(const MedicalHeaderRead& header, MedicalSource& pixels, int slice, bool force,
                                    MedicalSliceCache& cache, MedicalGreySlice& target, MessageService& messages);

// Why a slice result other than Read leaves nothing to show, for the open command's message.
std::string MedicalSliceProblem(MedicalSliceResult result, const MedicalHeader& header);

#pragma once
// Images of medical scanners (DICOM, ECAT 7, Interfile, PAR/REC, GE Genesis, Siemens Somatom and
// Magnetom Vision, Picker), read only. ReadMedicalHeader recognises the format and finds the
// first slice's pixels; ReadMedicalSlice (medical_slice.h) turns a slice into grey values.
// Messages go to the message service as they arise; the flags say what is left to show.

#include <cstdint>
#include <string>
#include <vector>

#include "formats/medical_source.h"

class MessageService;

struct MedicalHeader {
  int32_t Columns = 1;
  int32_t Rows = 1;
  int64_t ImageStart = 0;  // byte offset of the first slice in the pixel file
  bool LittleEndian = false;
  int32_t BitsAllocated = 16;  // 8, 12 (packed) or 16
  int32_t BitsStored = 16;     // above 8: the samples are stretched onto 0..255
  // DICOM colour: 3 samples per pixel, interleaved (planar 0) or one plane each (planar 1),
  // as "RGB", "YBR_FULL" or "YBR_FULL_422" (two pixels in Y Y Cb Cr).
  int32_t SamplesPerPixel = 1;
  int32_t PlanarConfiguration = 0;
  std::string Photometric;
  // DICOM "PALETTE COLOR": each stored value (signed when PixelRepresentation is 1) less the
  // first mapped value picks an entry of the lookup table, values outside it the nearest end.
  // The table holds red, green and blue of each entry, 8 bits each.
  int32_t PixelRepresentation = 0;
  // 16-bit grey samples are signed unless the header says otherwise: DICOM's PixelRepresentation
  // of 0 does, and then values from 32768 up are the brightest, not negative.
  bool UnsignedSamples = false;
  int32_t PaletteFirst = 0;
  std::vector<uint8_t> PaletteRgb;
};

// Pixel data whose coding the slice reader does not decode; such a header is read, but what
// its pixel bytes hold is no grey value.
enum class MedicalCoding { Plain, RunLength, Compressed, Packed, RealNumbers };

// What a header reader leaves for the slice reader and the open command.
struct MedicalHeaderRead {
  MedicalHeader Header;
  bool MedicalHeaderValid = true;
  bool MedicalImageFound = false;
  // The file holding the pixels: the header's own, or one an Interfile or PAR header names.
  std::string PixelFile;
  MedicalCoding Coding = MedicalCoding::Plain;
  // Why the pixels cannot be shown, beyond what the messages said (empty: nothing).
  std::string Problem;

  // Something to show: a valid header, the image found, pixels we decode.
  bool Showable() const {
    return MedicalHeaderValid && MedicalImageFound && Problem.empty() && Coding == MedicalCoding::Plain;
  }
};

// Reads the header of the file at path. I/O errors raise EInOutError.
MedicalHeaderRead ReadMedicalHeader(const std::string& path, MessageService& messages);
// The same over bytes already at hand; path names them (and the folder where an Interfile or
// PAR header's pixel file is looked for).
MedicalHeaderRead ReadMedicalHeader(MedicalSource& source, const std::string& path, MessageService& messages);

// What a coding that is not decoded is called in messages ("run-length encoded pixel data").
std::string MedicalCodingName(MedicalCoding coding);

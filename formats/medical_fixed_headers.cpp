// Scanner formats with a fixed binary header: GE Genesis (Signa), Siemens Magnetom Vision and
// Picker. All keep 16-bit big-endian samples.

#include <string>

#include "formats/medical_scanners.h"

namespace {

// Reads three fixed layouts, each reader checking file size and a label before it trusts any
// offset. All start from Fresh, which clears the header and marks it valid with no image found;
// MedicalImageFound turns true only on a reader's last step, so an early return leaves a valid
// header without an image. Fresh does not touch Coding or Problem.
void Fresh(MedicalHeaderRead& read) {
  read.Header = MedicalHeader{};
  read.MedicalHeaderValid = true;
  read.MedicalImageFound = false;
}

// For the layouts whose sample width is fixed; the Genesis reader takes its width from the file
// instead.
void SixteenBitBigEndian(MedicalHeader& h) {
  h.BitsAllocated = h.BitsStored = 16;
  h.LittleEndian = false;
}

}  // namespace

void ReadGenesisHeader(MedicalSource& source, MedicalHeaderRead& read, MessageService& messages) {
  Fresh(read);
  const char* const tooSmall = "This file is too small to be a Genesis DAT format image.";
  if (source.Size() <= 3239) return ShowMedicalMessage(messages, tooSmall);
  int64_t base = -1, extra = 0;
  // The first offset that matches wins, because base is no longer negative afterwards.
  for (int64_t offset : {3228, 3240, 0})
    if (base < 0 && source.Matches(offset, "IMGF")) base = offset;
  if (base < 0) {
    // The tape format: a modality label, and the image header a little further on.
    std::string modality;
    source.Bytes(419, 3, modality);
    if (modality.compare(0, 2, "MR") == 0) {
      base = 3180;
    } else if (modality.compare(0, 2, "CT") == 0) {
      base = 3178;
    } else {
      return ShowMedicalMessage(
          messages, "Is this a Genesis DAT image? The modality is " + modality + ". Expected 'MR' or 'CT'.");
    }
    if (!source.Matches(base, "IMGF"))
      return ShowMedicalMessage(messages,
                                "This image does not have the required label 'IMGF'. This is not a Genesis DAT image.");
    // In this layout the pixel offset counts from four bytes past the label, so a stored start of
    // 156 with base 3180 gives 3340.
    extra = 4;
  }
  uint32_t start = 0, columns = 0, rows = 0, bits = 0, compression = 0;
  // The size check alone does not cover a label at 3240, whose fields run to byte 3263, so these
  // reads can still fail.
  if (!source.U32(base + 4, false, start) || !source.U32(base + 8, false, columns) ||
      !source.U32(base + 12, false, rows) || !source.U32(base + 16, false, bits) ||
      !source.U32(base + 20, false, compression))
    return ShowMedicalMessage(messages, tooSmall);
  MedicalHeader& h = read.Header;
  h.ImageStart = int64_t{static_cast<int32_t>(start)} + base + extra;
  h.Columns = MedicalField(static_cast<int32_t>(columns));
  h.Rows = MedicalField(static_cast<int32_t>(rows));
  h.BitsAllocated = h.BitsStored = static_cast<int32_t>(bits);
  // Other values leave Coding as the caller passed it.
  if (compression == 3 || compression == 4)
    read.Coding = MedicalCoding::Compressed;
  else if (compression == 2)
    read.Coding = MedicalCoding::Packed;
  h.LittleEndian = false;
  read.MedicalImageFound = true;
}

void ReadVisionHeader(MedicalSource& source, MedicalHeaderRead& read, MessageService& messages) {
  Fresh(read);
  const int64_t size = source.Size();
  if (size <= 6143) return ShowMedicalMessage(messages, "This file is to small to be a Siemens Magnetom Vision image.");
  uint32_t matrix = 0;
  if (!source.Matches(96, "SIEM") || !source.U32(2864, false, matrix))
    return ShowMedicalMessage(messages,
                              "Is this a Siemens Magnetom Vision image [Manufacturer tag should be 'SIEMENS'].");
  // A mosaic keeps n x n images of the matrix size side by side in one slice.
  int64_t side = static_cast<int32_t>(matrix);
  const int64_t h = side, data = size - 6144;
  // The bounds on h rule out a zero divisor and keep the product small. Data that is not a whole
  // number of tiles leaves side at the matrix size.
  if (h > 0 && h <= 65535 && data % (2 * h * h) == 0) {
    const int64_t tiles = data / (2 * h * h);
    // With a matrix of 64 a tile takes 8192 bytes, so 524288 bytes of data are 64 tiles, n is 8
    // and side becomes 512. One tile, or a count that is not a square up to 64, changes nothing.
    for (int n = 2; n <= 8; ++n)
      if (tiles == n * n) side = n * h;
  }
  read.Header.ImageStart = 6144;
  read.Header.Columns = read.Header.Rows = MedicalField(side);
  SixteenBitBigEndian(read.Header);
  read.MedicalImageFound = true;
}

void ReadPickerHeader(MedicalSource& source, MedicalHeaderRead& read, MessageService& messages) {
  Fresh(read);
  const int64_t size = source.Size();
  if (size <= 8191) return ShowMedicalMessage(messages, "This file is to small to be a Picker image.");
  if (!source.Matches(0, "*** "))
    return ShowMedicalMessage(messages, "Is this a Picker image? Expected '*** ' at the start of the file.");
  int32_t side = 0;
  // The side comes from the file size alone: 8192 header bytes plus two bytes a sample, as in 8192
  // + 2 * 512 * 512 = 532480. A file with even one byte more is refused.
  if (size == 2105344)
    side = 1024;
  else if (size == 532480)
    side = 512;
  else if (size == 139264)
    side = 256;
  else
    return ShowMedicalMessage(messages, "This file is the incorrect size to be a Picker image.");
  read.Header.ImageStart = 8192;
  read.Header.Columns = read.Header.Rows = side;
  SixteenBitBigEndian(read.Header);
  read.MedicalImageFound = true;
}

// Slices of any size, width and order over any bytes: the first 16 bytes give the header the
// slice reader trusts, the rest are the pixel file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/medical_slice.h"
#include "platform/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  int32_t fields[4];
  std::memcpy(fields, data, sizeof fields);
  MedicalHeaderRead read;
  read.MedicalImageFound = true;
  read.Header.Columns = fields[0];
  read.Header.Rows = fields[1];
  read.Header.ImageStart = fields[2];
  read.Header.BitsAllocated = fields[3] & 0x1F;
  read.Header.BitsStored = (fields[3] >> 8) & 0x1F;
  read.Header.LittleEndian = (fields[3] >> 16) & 1;
  const int slice = 1 + ((fields[3] >> 24) & 0x7F);
  ScriptedMessages messages;
  MedicalMemorySource pixels(data + 16, size - 16);
  MedicalSliceCache cache;
  MedicalGreySlice grey;
  ReadMedicalSlice(read, pixels, slice, true, cache, grey, messages);
  return 0;
}

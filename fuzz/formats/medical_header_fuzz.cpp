// Scanner files come from anywhere: the recognition, every header reader, and the first slice
// of whatever header they leave.
#include <cstddef>
#include <cstdint>

#include "formats/medical_header.h"
#include "formats/medical_slice.h"
#include "platform/errors.h"
#include "platform/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScriptedMessages messages;
  messages.defaultAnswer = mrYes;  // go on past the ECAT question
  MedicalMemorySource source(data, size);
  // A folder that does not exist: a data file a header names is never found.
  const std::string path = "/nonexistent-tessarine-fuzz/scan.dicom";
  const MedicalHeaderRead read = ReadMedicalHeader(source, path, messages);
  if (read.Showable() && read.PixelFile == path) {
    MedicalSliceCache cache;
    MedicalGreySlice grey;
    ReadMedicalSlice(read, source, 1, true, cache, grey, messages);
  }
  return 0;
}

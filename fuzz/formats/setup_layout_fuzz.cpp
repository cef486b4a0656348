// An installer's own bytes are outside input for whatever reads them back: the installer
// runtime reads its file, which may be damaged or forged. The input is tried as a whole
// installer (loader table, messages, setup data, file data) and as a bare block.
#include <cstddef>
#include <cstdint>

#include "formats/setup_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    size_t pos = 0;
    ReadBlock(data, size, pos);
  } catch (const Exception&) {
  }
  try {
    size_t pos = 0;
    ReadSetupData(data, size, pos);
  } catch (const Exception&) {
  }
  try {
    TLoaderTable table = ReadLoaderTable(data, size);
    size_t pos = table.MessagesOffset;
    ReadMessagesBlock(data, size, pos);
    pos = table.SetupDataOffset;
    TSetupData setup = ReadSetupData(data, size, pos);
    if (table.DataOffset != 0) {
      for (const TDataLocationEntry& location : setup.Locations) {
        try {
          ReadLocationBytes(data + table.DataOffset, size - table.DataOffset, location);
        } catch (const Exception&) {
        }
      }
    }
  } catch (const Exception&) {
  }
  return 0;
}

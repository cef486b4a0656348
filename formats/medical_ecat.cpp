// ECAT 7 volumes: the main header's counts, then the chain of matrix directory blocks, each
// listing where its matrices' subheaders and planes lie.

#include <string>
#include <vector>

#include "formats/medical_scanners.h"
#include "platform/messages.h"

namespace {

// Turns the main header's counts and the directory chain into the geometry and start of one image.
// ReadEcatHeader settles byte order and file type first, then sets both result flags and lets
// EcatWalk run, since the walk can only withdraw MedicalImageFound, not grant it. The walk
// collects the file offset of each plane, and the first one collected becomes ImageStart. A read
// that fails midway ends the walk but keeps the planes gathered so far.
constexpr int64_t kBlock = 512;
constexpr size_t kMaxPlanes = 6000;
// A 16-byte block head plus 31 entries of 16 bytes fill the 512-byte block exactly.
constexpr int kEntriesPerBlock = 31;

struct EcatWalk {
  MedicalSource& source;
  MedicalHeaderRead& read;
  bool littleEndian;
  std::vector<int64_t> planes;

  // Walks the directory chain from the block at 512; every step moves forward in the file,
  // so a chain that points back on itself ends.
  void Run() {
    const int64_t size = source.Size();
    int64_t block = kBlock;
    for (;;) {
      uint32_t next = 0;
      if (!source.U32(block + 4, littleEndian, next)) return;
      for (int i = 0; i < kEntriesPerBlock; ++i) {
        const int64_t entry = block + 16 + 16 * int64_t{i};
        uint32_t startBlock = 0, endBlock = 0, status = 0;
        if (!source.U32(entry + 4, littleEndian, startBlock) || !source.U32(entry + 8, littleEndian, endBlock) ||
            !source.U32(entry + 12, littleEndian, status))
          return;
        // Block numbers count from 1, so startBlock * 512 is the byte after the matrix's first
        // block, where its planes begin, and endBlock * 512 is the byte after its last block.
        const int64_t start = int64_t{startBlock} * kBlock, end = int64_t{endBlock} * kBlock;
        if (status == 1 && start < size && end <= size && startBlock >= 1 && !AddMatrix(startBlock)) return;
        // Tested after AddMatrix so that a matrix ending exactly at the file's end is still taken,
        // as the last one. An entry of zeros passes and the loop goes on.
        if (start > size || end >= size) return;
      }
      // A next of 2 gives byte 512, the first directory block again, and 0 gives a negative
      // offset; neither lies ahead, so both end the walk.
      const int64_t following = (int64_t{next} - 1) * kBlock;
      if (following < block + kBlock) return;
      block = following;
    }
  }

  // False when the walk has to end.
  bool AddMatrix(uint32_t startBlock) {
    // The subheader fills the block before the planes: startBlock 3 puts it at 1024 and the first
    // plane at 1536.
    const int64_t subheader = (int64_t{startBlock} - 1) * kBlock;
    uint16_t sx = 0, sy = 0, sz = 0;
    if (!source.U16(subheader + 4, littleEndian, sx) || !source.U16(subheader + 6, littleEndian, sy) ||
        !source.U16(subheader + 8, littleEndian, sz))
      return false;
    const int16_t columns = static_cast<int16_t>(sx), rows = static_cast<int16_t>(sy);
    const int16_t depth = static_cast<int16_t>(sz);
    // Each matrix overwrites the size, so the header ends up with that of the last one read.
    read.Header.Columns = columns;
    read.Header.Rows = rows;
    read.Header.BitsAllocated = 16;
    if (depth < 1) {
      read.MedicalImageFound = false;
      return false;
    }
    for (int k = 0; k < depth; ++k) {
      if (planes.size() >= kMaxPlanes) {
        read.MedicalImageFound = false;
        return false;
      }
      // Samples take two bytes, so 128 x 128 planes lie 32768 bytes apart. Widening k first keeps
      // the product in 64 bits.
      planes.push_back(int64_t{startBlock} * kBlock + int64_t{k} * columns * rows * 2);
    }
    return true;
  }
};

}  // namespace

void ReadEcatHeader(MedicalSource& source, MedicalHeaderRead& read, MessageService& messages) {
  read.Header = MedicalHeader{};
  read.MedicalHeaderValid = read.MedicalImageFound = false;
  if (source.Size() <= 2047) {
    ShowMedicalMessage(messages, "This file is to small to be a ECAT format image.");
    return;
  }
  bool littleEndian = false;
  uint16_t fileType = 0, planes = 0, frames = 0, gates = 0;
  // The size check above puts these offsets inside the file, so the results of the reads go
  // untested. A little-endian 7 reads here as 1792, and a value above 255 switches the byte order
  // for everything after it.
  source.U16(50, littleEndian, fileType);
  if (fileType > 255) {
    littleEndian = true;
    source.U16(50, littleEndian, fileType);
  }
  source.U16(352, littleEndian, planes);
  source.U16(354, littleEndian, frames);
  source.U16(356, littleEndian, gates);
  const int16_t sPlanes = static_cast<int16_t>(planes), sFrames = static_cast<int16_t>(frames),
                sGates = static_cast<int16_t>(gates);
  if (sPlanes == 0 || sFrames < 1 || sGates == 0) {
    const std::string question = "Warning: on of the planes/frames/gates values is less than 1 [" +
                                 std::to_string(sPlanes) + "/" + std::to_string(sFrames) + "/" +
                                 std::to_string(sGates) +
                                 "]. Is this file really ECAT 7 format? Press abort to cancel conversion. ";
    if (messages.Ask("Error", question, "OK", "Abort", "", {}) != mrYes) return;
  }
  if (fileType < 1 || (fileType > 4 && fileType != 7)) {
    ShowMedicalMessage(messages, "This software does not recognize the ECAT file type. Selected filetype: " +
                                     std::to_string(fileType));
    return;
  }
  if (fileType != 7) {
    ShowMedicalMessage(messages, "Unusual ECAT filetype. Please contact the author.");
    return;
  }
  read.MedicalHeaderValid = read.MedicalImageFound = true;
  EcatWalk walk{source, read, littleEndian, {}};
  walk.Run();
  read.Header.LittleEndian = littleEndian;
  if (!walk.planes.empty() && read.MedicalImageFound) read.Header.ImageStart = walk.planes.front();
  // Without a listed plane the only bytes left to show would be the main header's.
  if (walk.planes.empty()) read.MedicalImageFound = false;
  read.Header.BitsStored = read.Header.BitsAllocated;
}

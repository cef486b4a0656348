#pragma once
// The installer's file layout: the two checksums, the compressed block stream that carries
// the messages and the setup data, the compressed file data and the loader table by which the
// loader stub finds its parts. The compiler writes it; the installer's runtime and the tests
// read it back through the readers here, which trust nothing in the bytes.
//
// All integers are little-endian. A block is a 12-byte header (CRC-32 of the next 8 bytes,
// i32 payload size or -1 when stored, u32 uncompressed size) followed by chunks of at most
// 4096 payload bytes, each after the CRC-32 of its bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/errors.h"

struct z_stream_s;

// --- Checksums -------------------------------------------------------------------------

// Continues a running CRC-32 (reflected $EDB88320) without the start and final inversion.
uint32_t UpdateCrc32(uint32_t crc, const void* data, size_t count);
// The full CRC-32 check value of the bytes.
uint32_t Crc32(const void* data, size_t count);
inline uint32_t Crc32(const std::string& bytes) { return Crc32(bytes.data(), bytes.size()); }
// zlib's Adler-32; start with 1.
uint32_t Adler32(uint32_t adler, const void* data, size_t count);

// --- Errors ----------------------------------------------------------------------------

class EZlibError : public Exception {
 public:
  using Exception::Exception;
};
// A deflate or inflate call that failed for a reason other than memory.
class EZlibInternalError : public EZlibError {
 public:
  explicit EZlibInternalError(int code);
  int Code;
};
// Installer bytes that are damaged, cut short or not an installer at all.
class ESetupLayoutError : public Exception {
 public:
  using Exception::Exception;
};

// --- Block stream ----------------------------------------------------------------------

inline constexpr size_t kBlockChunkSize = 4096;
inline constexpr size_t kBlockHeaderSize = 12;
// Neither the messages nor the setup data come near this; a larger size is damage.
inline constexpr uint32_t kMaxBlockSize = 64u << 20;

struct TBlockWriter {
  TBlockWriter();
  ~TBlockWriter();
  TBlockWriter(const TBlockWriter&) = delete;
  TBlockWriter& operator=(const TBlockWriter&) = delete;

  BinaryFile* File = nullptr;
  int64_t HeaderPosition = 0;
  bool Compress = false;
  uint8_t Buffer[kBlockChunkSize];
  size_t BufferUsed = 0;
  uint64_t TotalIn = 0;
  uint64_t PayloadOut = 0;
  std::unique_ptr<z_stream_s> Stream;
  bool StreamOpen = false;
};

// Starts a block at the file's position: 12 placeholder bytes, deflate at level (stored at 0).
void BeginBlock(TBlockWriter& writer, BinaryFile& file, int level);
void WriteBlock(TBlockWriter& writer, const void* data, size_t count);
// Finishes the payload, writes the last chunk and the header, and leaves the file at the end.
void EndBlock(TBlockWriter& writer);
// Drops deflate's state after a failure; the file keeps whatever was written.
void AbortBlock(TBlockWriter& writer);

// Writes one block while in scope; the destructor aborts it unless End was called.
class TBlockScope {
 public:
  TBlockScope(BinaryFile& file, int level) { BeginBlock(writer_, file, level); }
  ~TBlockScope() {
    if (!ended_) AbortBlock(writer_);
  }
  void Write(const void* data, size_t count) { WriteBlock(writer_, data, count); }
  void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
  void End() {
    EndBlock(writer_);
    ended_ = true;
  }

 private:
  TBlockWriter writer_;
  bool ended_ = false;
};

// Reads the block starting at data[pos], checks every CRC and size and gives its payload;
// pos moves past the block. Raises ESetupLayoutError for damage (maxSize bounds the payload).
std::vector<uint8_t> ReadBlock(const uint8_t* data, size_t size, size_t& pos, uint32_t maxSize = kMaxBlockSize);

// --- Zlib streams ----------------------------------------------------------------------

// Reads up to count bytes into buffer, 0 at the end of the input.
using TCompressReadProc = std::function<size_t(uint8_t* buffer, size_t count)>;
// Takes bytes; gives how many it accepted (fewer ends the compression with false).
using TCompressWriteProc = std::function<size_t(const uint8_t* data, size_t count)>;

// Compresses one input into one zlib stream through two 64 KB buffers. Gives false when the
// writer accepted fewer bytes than it was given, true when the stream is complete.
bool CompressData(const TCompressReadProc& read, const TCompressWriteProc& write, int level, uint64_t& written,
                  uint32_t& adler);

// One end of CompressFileOrMemory: a file (read or written from its position) or memory.
struct TCompressEnd {
  BinaryFile* File = nullptr;
  const uint8_t* Source = nullptr;       // memory input
  std::vector<uint8_t>* Sink = nullptr;  // memory output (appended to)
};
// Compresses at most size bytes of the source into the destination, which takes at most
// limit bytes unless limit is -1.
bool CompressFileOrMemory(const TCompressEnd& source, uint64_t size, const TCompressEnd& destination, int64_t limit,
                          int level, uint64_t& written, uint32_t& adler);

// Inflates one zlib stream of exactly packedSize bytes that must give expectedSize bytes.
std::vector<uint8_t> InflateZlib(const uint8_t* data, size_t packedSize, size_t expectedSize);

// The smallest multiple of cluster that is not below size.
int64_t CeilToCluster(int64_t size, int64_t cluster);

// --- Data block, loader table ----------------------------------------------------------

inline constexpr char kDataBlockTag[9] = "idska32\x1a";  // 8 bytes, then u32 length
inline constexpr char kFileTag[5] = "zlb\x1a";
inline constexpr size_t kDataBlockHeaderSize = 12;
inline constexpr char kSetupDataTag[13] = "i1.2.10--32\x1a";
inline constexpr char kMessagesTag[13] = "m1.2.0-----\x1a";

inline constexpr size_t kLoaderTableSize = 44;
inline constexpr size_t kTablePointerOffset = 48;
inline constexpr uint32_t kLoaderTableId = 0x78566587;

struct TLoaderTable {
  uint32_t TotalSize = 0;
  uint32_t SetupOffset = 0;
  uint32_t SetupCompressedSize = 0;
  uint32_t SetupSize = 0;
  uint32_t SetupAdler = 0;
  uint32_t MessagesOffset = 0;
  uint32_t SetupDataOffset = 0;
  uint32_t DataOffset = 0;  // 0 when the data lies on disk files
};

void EncodeLoaderTable(const TLoaderTable& table, uint8_t out[kLoaderTableSize]);
// The table at the end of an installer; raises ESetupLayoutError when there is none or its
// sizes do not fit the file.
TLoaderTable ReadLoaderTable(const uint8_t* data, size_t size);
// The 12 bytes "Vorl", offset, inverted offset.
void EncodeTablePointer(uint32_t tableOffset, uint8_t out[12]);
// Only a Windows loader ("MZ") carries the pointer in its header; a Linux loader would lose
// its ELF header to it and finds the table in its last 44 bytes instead.
bool LoaderTakesTablePointer(const uint8_t* stubHead, size_t count);

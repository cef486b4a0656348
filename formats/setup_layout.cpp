/*
 * Writes and reads back the byte formats of an installer: checksummed blocks, plain zlib streams
 * and the loader table. A block goes through BeginBlock, WriteBlock and EndBlock in that order;
 * its payload gathers in the TBlockWriter's buffer and leaves as checksummed chunks, and the
 * header is filled in last because its sizes are known only then. ReadBlock undoes this from
 * memory and hands compressed payloads to InflateZlib. CompressData pumps longer inputs through
 * two callbacks, which CompressFileOrMemory supplies for files and memory.
 */
#include "formats/setup_layout.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "platform/byte_order.h"

namespace {

// Built once, on the first call. Entry n is what eight shift steps make of the byte n: 128 shifts
// down to 1 in seven steps and the eighth turns it into 0xEDB88320.
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// zlib's memory comes from our allocator; a failure reaches zlib as "no memory", which the
// callers turn into EOutOfMemory.
voidpf ZAlloc(voidpf, uInt items, uInt size) {
  // With a 32-bit size_t the product could wrap and give zlib a block that is too small.
  if (size != 0 && items > SIZE_MAX / size) return Z_NULL;
  return ::operator new(static_cast<size_t>(items) * size, std::nothrow);
}
void ZFree(voidpf, voidpf address) { ::operator delete(address); }

// Must run before deflateInit or inflateInit, which take the allocator from these fields.
void InitStream(z_stream& s) {
  std::memset(&s, 0, sizeof s);
  s.zalloc = ZAlloc;
  s.zfree = ZFree;
}

// Positive codes such as Z_STREAM_END pass. Z_BUF_ERROR is negative, so callers that can go on
// after it must filter it out first.
void Check(int code) {
  if (code == Z_MEM_ERROR) throw EOutOfMemory();
  if (code < 0) throw EZlibInternalError(code);
}

[[noreturn]] void Damaged(const std::string& what) { throw ESetupLayoutError("Damaged installer data: " + what); }

void FlushChunk(TBlockWriter& w) {
  // A payload that ends on a chunk boundary gets no empty chunk after it; ReadBlock's chunk count
  // relies on that.
  if (w.BufferUsed == 0) return;
  uint8_t crc[4];
  PutLE32(crc, Crc32(w.Buffer, w.BufferUsed));
  w.File->Write(crc, 4);
  w.File->Write(w.Buffer, w.BufferUsed);
  w.PayloadOut += w.BufferUsed;
  w.BufferUsed = 0;
}

// Runs deflate with the given flush mode until it wants more input (or is finished),
// writing every full chunk.
void Deflate(TBlockWriter& w, int flush) {
  z_stream& s = *w.Stream;
  for (;;) {
    // Output goes behind the bytes already buffered. There is room on every pass, because a full
    // buffer is flushed at once and BufferUsed drops to 0.
    s.next_out = w.Buffer + w.BufferUsed;
    s.avail_out = static_cast<uInt>(kBlockChunkSize - w.BufferUsed);
    int code = deflate(&s, flush);
    if (code != Z_STREAM_END && code != Z_BUF_ERROR) Check(code);
    w.BufferUsed = kBlockChunkSize - s.avail_out;
    if (w.BufferUsed == kBlockChunkSize) FlushChunk(w);
    if (code == Z_STREAM_END) return;
    if (code == Z_BUF_ERROR) {
      // No progress was possible: fine while more input may come, a fault when finishing.
      if (flush == Z_FINISH) throw EZlibInternalError(code);
      return;
    }
    // Spare output room and no input left mean deflate has nothing more to give now. Had the
    // output been full, more could be pending, so the loop would go round again.
    if (flush == Z_NO_FLUSH && s.avail_in == 0 && s.avail_out != 0) return;
  }
}

}  // namespace

uint32_t UpdateCrc32(uint32_t crc, const void* data, size_t count) {
  const auto& table = CrcTable();
  auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < count; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// No bytes give 0, as the two inversions cancel.
uint32_t Crc32(const void* data, size_t count) { return ~UpdateCrc32(0xFFFFFFFFu, data, count); }

uint32_t Adler32(uint32_t adler, const void* data, size_t count) {
  auto* p = static_cast<const Bytef*>(data);
  // zlib takes the length as a uInt, so large inputs go in portions of 1 GB. With count 0 adler
  // comes back unchanged.
  while (count > 0) {
    uInt part = static_cast<uInt>(std::min<size_t>(count, 1u << 30));
    adler = static_cast<uint32_t>(adler32(adler, p, part));
    p += part;
    count -= part;
  }
  return adler;
}

EZlibInternalError::EZlibInternalError(int code)
    : EZlibError("zlib: Internal error. Code " + std::to_string(code)), Code(code) {}

// --- Block writer ----------------------------------------------------------------------

TBlockWriter::TBlockWriter() = default;
// Defined here because the header only forward-declares z_stream_s, and the unique_ptr needs the
// complete type to delete it.
TBlockWriter::~TBlockWriter() { AbortBlock(*this); }

void BeginBlock(TBlockWriter& w, BinaryFile& file, int level) {
  // A writer used again after a failure may still hold an open deflate stream, whose memory
  // deflateInit would lose.
  AbortBlock(w);
  w.File = &file;
  w.HeaderPosition = file.Position();
  w.Compress = level != 0;
  w.BufferUsed = 0;
  w.TotalIn = 0;
  w.PayloadOut = 0;
  uint8_t zeros[kBlockHeaderSize] = {};
  file.Write(zeros, sizeof zeros);
  if (w.Compress) {
    if (!w.Stream) w.Stream = std::make_unique<z_stream>();
    InitStream(*w.Stream);
    Check(deflateInit(w.Stream.get(), level));
    // Set only once deflateInit has succeeded, so AbortBlock never ends a stream that was not
    // opened.
    w.StreamOpen = true;
  }
}

void WriteBlock(TBlockWriter& w, const void* data, size_t count) {
  auto* p = static_cast<const uint8_t*>(data);
  w.TotalIn += count;
  if (!w.Compress) {
    while (count > 0) {
      size_t part = std::min(count, kBlockChunkSize - w.BufferUsed);
      std::memcpy(w.Buffer + w.BufferUsed, p, part);
      w.BufferUsed += part;
      p += part;
      count -= part;
      if (w.BufferUsed == kBlockChunkSize) FlushChunk(w);
    }
    return;
  }
  while (count > 0) {
    uInt part = static_cast<uInt>(std::min<size_t>(count, 1u << 30));
    w.Stream->next_in = const_cast<Bytef*>(p);
    w.Stream->avail_in = part;
    // Returns once the portion is consumed, so the stream does not need the caller's memory after
    // this call.
    Deflate(w, Z_NO_FLUSH);
    p += part;
    count -= part;
  }
}

void EndBlock(TBlockWriter& w) {
  if (w.Compress) {
    w.Stream->next_in = nullptr;
    w.Stream->avail_in = 0;
    // The tail of the stream stays in the buffer; the FlushChunk below writes it as the last,
    // shorter chunk.
    Deflate(w, Z_FINISH);
  }
  FlushChunk(w);
  if (w.StreamOpen) {
    deflateEnd(w.Stream.get());
    w.StreamOpen = false;
  }
  // The payload limit is that of the signed size field. When this raises, the header in the file
  // is still the zeros from BeginBlock.
  if (w.TotalIn > 0xFFFFFFFFu || w.PayloadOut > 0x7FFFFFFFu) throw ESetupLayoutError("Block too large");
  uint8_t header[kBlockHeaderSize];
  PutLE32(header + 4, w.Compress ? static_cast<uint32_t>(w.PayloadOut) : 0xFFFFFFFFu);
  PutLE32(header + 8, static_cast<uint32_t>(w.TotalIn));
  // Comes after the two size fields because it covers their eight bytes.
  PutLE32(header, Crc32(header + 4, 8));
  int64_t end = w.File->Position();
  w.File->Seek(w.HeaderPosition);
  w.File->Write(header, sizeof header);
  w.File->Seek(end);
}

// Calling it again, or after EndBlock, does nothing, as StreamOpen is then false.
void AbortBlock(TBlockWriter& w) {
  if (w.StreamOpen) {
    deflateEnd(w.Stream.get());
    w.StreamOpen = false;
  }
}

// --- Block reader ----------------------------------------------------------------------

std::vector<uint8_t> ReadBlock(const uint8_t* data, size_t size, size_t& pos, uint32_t maxSize) {
  // pos is compared first so that size - pos cannot wrap.
  if (pos > size || size - pos < kBlockHeaderSize) Damaged("block header cut short");
  const uint8_t* h = data + pos;
  if (GetLE32(h) != Crc32(h + 4, 8)) Damaged("block header checksum");
  int32_t packed = GetLE32s(h + 4);
  uint32_t unpacked = GetLE32(h + 8);
  if (unpacked > maxSize) Damaged("block too large");
  if (packed < -1) Damaged("block size");
  bool stored = packed == -1;
  uint64_t payload = stored ? unpacked : static_cast<uint32_t>(packed);
  // Even an empty input compresses to a zlib header and checksum, so EndBlock never writes a
  // compressed payload of 0 bytes.
  if (!stored && payload == 0) Damaged("empty compressed block");
  // Rounds up: a payload of 5000 bytes takes 2 chunks, 4096 and 904 bytes, and 5008 bytes with
  // their checksums.
  uint64_t chunks = (payload + kBlockChunkSize - 1) / kBlockChunkSize;
  uint64_t total = payload + 4 * chunks;
  pos += kBlockHeaderSize;
  // Covers all chunks at once, so the loop below needs no bounds checks of its own.
  if (total > size - pos) Damaged("block cut short");
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(payload));
  for (uint64_t left = payload; left > 0;) {
    size_t part = static_cast<size_t>(std::min<uint64_t>(left, kBlockChunkSize));
    const uint8_t* c = data + pos;
    if (GetLE32(c) != Crc32(c + 4, part)) Damaged("chunk checksum");
    bytes.insert(bytes.end(), c + 4, c + 4 + part);
    pos += 4 + part;
    left -= part;
  }
  if (stored) return bytes;
  return InflateZlib(bytes.data(), bytes.size(), unpacked);
}

std::vector<uint8_t> InflateZlib(const uint8_t* data, size_t packedSize, size_t expectedSize) {
  z_stream s;
  InitStream(s);
  Check(inflateInit(&s));
  std::vector<uint8_t> out(expectedSize);
  uint8_t spare;
  s.next_in = const_cast<Bytef*>(data);
  s.avail_in = static_cast<uInt>(std::min<size_t>(packedSize, UINT32_MAX));
  // One spare byte catches a stream that gives more than it should.
  size_t done = 0;
  int code = Z_OK;
  while (code == Z_OK) {
    // After the last expected byte, inflate still has to read the end of the stream and its
    // checksum, so it gets the spare byte as output room.
    if (done < expectedSize) {
      s.next_out = out.data() + done;
      s.avail_out = static_cast<uInt>(std::min<size_t>(expectedSize - done, 1u << 30));
    } else {
      s.next_out = &spare;
      s.avail_out = 1;
    }
    uInt before = s.avail_out;
    code = inflate(&s, Z_NO_FLUSH);
    size_t made = before - s.avail_out;
    if (done >= expectedSize && made > 0) {
      inflateEnd(&s);
      Damaged("stream longer than its size");
    }
    done += made;
    // Without this a stream that is cut short would keep the loop turning: no input is left and no
    // output comes.
    if (code == Z_BUF_ERROR || (code == Z_OK && made == 0 && s.avail_in == 0)) break;
  }
  bool ended = code == Z_STREAM_END;
  size_t leftIn = s.avail_in;
  inflateEnd(&s);
  if (code == Z_MEM_ERROR) throw EOutOfMemory();
  if (!ended) Damaged(code == Z_DATA_ERROR ? "compressed data" : "compressed stream cut short");
  if (done != expectedSize) Damaged("stream size");
  if (leftIn != 0) Damaged("bytes after the compressed stream");
  return out;
}

// --- Zlib streams ----------------------------------------------------------------------

bool CompressData(const TCompressReadProc& read, const TCompressWriteProc& write, int level, uint64_t& written,
                  uint32_t& adler) {
  constexpr size_t kBuffer = 64 * 1024;
  std::vector<uint8_t> in(kBuffer), out(kBuffer);
  z_stream s;
  InitStream(s);
  Check(deflateInit(&s, level));
  written = 0;
  adler = 1;
  // Frees deflate's state on each way out, also when read, write or Check throws.
  struct Ender {
    z_stream* s;
    ~Ender() { deflateEnd(s); }
  } ender{&s};
  bool finishing = false;
  for (;;) {
    if (s.avail_in == 0 && !finishing) {
      size_t got = read(in.data(), kBuffer);
      // From here on read is not called again and deflate is told to finish. The Adler-32 below
      // covers the uncompressed bytes.
      if (got == 0) finishing = true;
      adler = Adler32(adler, in.data(), got);
      s.next_in = in.data();
      s.avail_in = static_cast<uInt>(got);
    }
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(kBuffer);
    int code = deflate(&s, finishing ? Z_FINISH : Z_NO_FLUSH);
    if (code != Z_STREAM_END && code != Z_BUF_ERROR) Check(code);
    size_t made = kBuffer - s.avail_out;
    if (made > 0) {
      // A portion that was only partly taken is not added to written.
      if (write(out.data(), made) != made) return false;
      written += made;
    }
    if (code == Z_STREAM_END) return true;
  }
}

// Wraps both ends in callbacks for CompressData. left caps the input at size bytes, and a source
// that ends earlier simply ends the stream there.
bool CompressFileOrMemory(const TCompressEnd& source, uint64_t size, const TCompressEnd& destination, int64_t limit,
                          int level, uint64_t& written, uint32_t& adler) {
  uint64_t left = size;
  uint64_t readAt = 0;
  auto read = [&](uint8_t* buffer, size_t count) -> size_t {
    size_t part = static_cast<size_t>(std::min<uint64_t>(left, count));
    if (part == 0) return 0;
    if (source.File) {
      part = source.File->ReadSome(buffer, part);
    } else {
      std::memcpy(buffer, source.Source + readAt, part);
    }
    readAt += part;
    left -= part;
    return part;
  };
  uint64_t taken = 0;
  auto write = [&](const uint8_t* data, size_t count) -> size_t {
    size_t part = count;
    // With a limit of 100000 and two portions of 65536 bytes, the first is taken whole and the
    // second gives 34464, which makes CompressData return false.
    if (limit != -1) part = static_cast<size_t>(std::min<uint64_t>(count, static_cast<uint64_t>(limit) - taken));
    if (destination.File) destination.File->Write(data, part);
    if (destination.Sink) destination.Sink->insert(destination.Sink->end(), data, data + part);
    taken += part;
    return part;
  };
  return CompressData(read, write, level, written, adler);
}

// 5000 with a cluster of 4096 gives 9095 / 4096 = 2 clusters, so 8192. A cluster of 0 or 1 leaves
// the size alone and avoids a division by zero.
int64_t CeilToCluster(int64_t size, int64_t cluster) {
  if (cluster <= 1) return size;
  return (size + cluster - 1) / cluster * cluster;
}

// --- Loader table ----------------------------------------------------------------------

void EncodeLoaderTable(const TLoaderTable& t, uint8_t out[kLoaderTableSize]) {
  // 8 tag bytes, the id and eight 32-bit fields make up the 44 bytes; ReadLoaderTable uses the
  // same offsets.
  std::memcpy(out, "rDlPtS02", 8);
  PutLE32(out + 8, kLoaderTableId);
  PutLE32(out + 12, t.TotalSize);
  PutLE32(out + 16, t.SetupOffset);
  PutLE32(out + 20, t.SetupCompressedSize);
  PutLE32(out + 24, t.SetupSize);
  PutLE32(out + 28, t.SetupAdler);
  PutLE32(out + 32, t.MessagesOffset);
  PutLE32(out + 36, t.SetupDataOffset);
  PutLE32(out + 40, t.DataOffset);
}

TLoaderTable ReadLoaderTable(const uint8_t* data, size_t size) {
  if (size < kLoaderTableSize) Damaged("no loader table");
  const uint8_t* p = data + size - kLoaderTableSize;
  if (std::memcmp(p, "rDlPtS02", 8) != 0 || GetLE32(p + 8) != kLoaderTableId) Damaged("no loader table");
  TLoaderTable t;
  t.TotalSize = GetLE32(p + 12);
  t.SetupOffset = GetLE32(p + 16);
  t.SetupCompressedSize = GetLE32(p + 20);
  t.SetupSize = GetLE32(p + 24);
  t.SetupAdler = GetLE32(p + 28);
  t.MessagesOffset = GetLE32(p + 32);
  t.SetupDataOffset = GetLE32(p + 36);
  t.DataOffset = GetLE32(p + 40);
  uint64_t tableAt = size - kLoaderTableSize;
  if (t.TotalSize != size) Damaged("installer size");
  // The sum is formed in 64 bits, as two large 32-bit values could wrap to a small one and pass. A
  // DataOffset of 0 passes too.
  if (uint64_t{t.SetupOffset} + t.SetupCompressedSize > tableAt || t.MessagesOffset >= tableAt ||
      t.SetupDataOffset >= tableAt || t.DataOffset >= tableAt)
    Damaged("loader table offsets");
  return t;
}

// An offset of 0x00012345 is stored as 45 23 01 00 followed by BA DC FE FF.
void EncodeTablePointer(uint32_t tableOffset, uint8_t out[12]) {
  std::memcpy(out, "Vorl", 4);
  PutLE32(out + 4, tableOffset);
  PutLE32(out + 8, ~tableOffset);
}

// The pointer takes bytes 48 to 59 of the header, so at least 60 bytes are needed; it ends just
// before the MZ field at 60 that locates the PE header.
bool LoaderTakesTablePointer(const uint8_t* stubHead, size_t count) {
  return count >= kTablePointerOffset + 12 && stubHead[0] == 'M' && stubHead[1] == 'Z';
}

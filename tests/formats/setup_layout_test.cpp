/*
 * Checks the checksums, the chunked block format, the compression calls and the loader table
 * against known values, zlib and their own readers. Repeatable input, half letters and half noise,
 * is written as one block, and the resulting bytes are taken apart by hand, read back or damaged.
 * Direct zlib calls and Python serve as outside judges, so a mistake made alike in the writer and
 * the reader can still show. A block's header has its own checksum, so a test aiming at a later
 * check has to reseal the header after editing it.
 */
#include "formats/setup_layout.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <sstream>

#include "platform/byte_order.h"
#include "tests/support/test_support.h"

namespace {

// The same n and seed give the same bytes. Runs of 700 alternate: bytes 0 to 699 are letters, 700
// to 1399 noise, so an input of up to 700 bytes has no noise at all.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> b(n);
  uint32_t x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245 + 12345;
    // Half text-like, half noise, so the deflated size is neither trivial nor larger.
    b[i] = (i / 700) % 2 ? static_cast<uint8_t>(x >> 16) : static_cast<uint8_t>('a' + (i % 23));
  }
  return b;
}

// Writes one block into a fresh file and gives the file's bytes.
std::vector<uint8_t> WrittenBlock(const TempDir& dir, const std::vector<uint8_t>& payload, int level) {
  std::string path = dir.File("block");
  {
    // The inner braces destroy the block, and then the file it writes to, before ReadBytes opens
    // the path.
    BinaryFile file(path, BinaryFile::Mode::Write);
    TBlockScope block(file, level);
    // Odd portions, to cross the chunk edges mid-write.
    for (size_t at = 0; at < payload.size(); at += 1000)
      block.Write(payload.data() + at, std::min<size_t>(1000, payload.size() - at));
    block.End();
  }
  return ReadBytes(path);
}

// The first four bytes hold the CRC of the next eight, which are the packed size and the
// uncompressed size.
void ResealHeader(std::vector<uint8_t>& b) { PutLE32(b.data(), Crc32(b.data() + 4, 8)); }

}  // namespace

TEST(SetupChecksums, Crc32KnownValueAndRunningUpdate) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32("", 0), 0u);
  // The running form continues where a previous part stopped.
  uint32_t running = UpdateCrc32(0xFFFFFFFFu, "1234", 4);
  running = UpdateCrc32(running, "56789", 5);
  // UpdateCrc32 neither sets the starting value nor inverts the result, so the caller starts with
  // all ones and inverts at the end.
  EXPECT_EQ(~running, 0xCBF43926u);
}

TEST(SetupChecksums, AgreeWithPythonZlib) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  std::vector<std::vector<uint8_t>> inputs = {{}, {0}, Pattern(1), Pattern(4097, 7), Pattern(70000, 3)};
  std::ostringstream expected;
  for (size_t i = 0; i < inputs.size(); ++i) {
    WriteBytes(dir.File(std::to_string(i)), inputs[i]);
    expected << Crc32(inputs[i].data(), inputs[i].size()) << ' ' << Adler32(1, inputs[i].data(), inputs[i].size())
             << '\n';
  }
  std::string out;
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import sys,zlib\n"
                       "for i in range(" +
                           std::to_string(inputs.size()) +
                           "):\n"
                           " b=open(sys.argv[1]+'/'+str(i),'rb').read(); print(zlib.crc32(b), zlib.adler32(b))\" " +
                           dir.Path(),
                       &out),
            0);
  EXPECT_EQ(out, expected.str());
}

TEST(SetupBlocks, RoundTripAndChunkLayout) {
  TempDir dir;
  struct Case {
    size_t size;
    int level;
  } cases[] = {{0, 0}, {0, 7}, {1, 0}, {4096, 0}, {4097, 0}, {4096, 7}, {20000, 9}, {100000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes at level " << c.level);
    std::vector<uint8_t> payload = Pattern(c.size);
    std::vector<uint8_t> b = WrittenBlock(dir, payload, c.level);
    ASSERT_GE(b.size(), 12u);
    EXPECT_EQ(GetLE32(b.data()), Crc32(b.data() + 4, 8));
    int32_t packed = GetLE32s(b.data() + 4);
    EXPECT_EQ(GetLE32(b.data() + 8), c.size);
    // A stored block has -1 as its packed size, so its payload length comes from the uncompressed
    // size.
    size_t payloadBytes = c.level == 0 ? c.size : static_cast<size_t>(packed);
    if (c.level == 0) {
      EXPECT_EQ(packed, -1);
    }
    // Rounds up: 4097 gives 8192 / 4096 = 2 chunks, so that stored block is 12 + 4097 + 8 = 4117
    // bytes long.
    size_t chunks = (payloadBytes + 4095) / 4096;
    EXPECT_EQ(b.size(), 12 + payloadBytes + 4 * chunks);
    // Walk the chunks: each is 4096 bytes but the last, each after its CRC.
    std::vector<uint8_t> raw;
    for (size_t at = 12, left = payloadBytes; left > 0;) {
      size_t part = std::min<size_t>(left, 4096);
      EXPECT_EQ(GetLE32(b.data() + at), Crc32(b.data() + at + 4, part));
      raw.insert(raw.end(), b.begin() + at + 4, b.begin() + at + 4 + part);
      at += 4 + part;
      left -= part;
    }
    if (c.level == 0) {
      EXPECT_EQ(raw, payload);
    } else {
      // The spare byte lets an output one byte too long show in n, and gives the empty payload a
      // buffer that is not null.
      std::vector<uint8_t> inflated(c.size + 1);
      uLongf n = inflated.size();
      ASSERT_EQ(uncompress(inflated.data(), &n, raw.data(), raw.size()), Z_OK);
      inflated.resize(n);
      EXPECT_EQ(inflated, payload);
    }
    // ReadBlock takes pos as the start of the block and moves it to the byte after it.
    size_t pos = 0;
    EXPECT_EQ(ReadBlock(b.data(), b.size(), pos), payload);
    EXPECT_EQ(pos, b.size());
  }
}

TEST(SetupBlocks, DamagedBlocksAreRejected) {
  TempDir dir;
  std::vector<uint8_t> stored = WrittenBlock(dir, Pattern(5000), 0);
  std::vector<uint8_t> packed = WrittenBlock(dir, Pattern(5000), 7);
  struct Case {
    const char* name;
    bool compressed;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"header checksum", false, [](auto& b) { b[0] ^= 1; }},
      {"chunk checksum", false, [](auto& b) { b[12] ^= 1; }},
      {"payload byte", false, [](auto& b) { b[20] ^= 0x40; }},
      {"last chunk byte", true, [](auto& b) { b.back() ^= 0x40; }},
      {"cut short", true, [](auto& b) { b.resize(b.size() - 1); }},
      {"header only", false, [](auto& b) { b.resize(11); }},
      {"size larger than the data", false,
       [](auto& b) {
         // The block holds 5000 payload bytes, so a claim of 6000 runs past the end; resealing
         // lets the reader get that far.
         PutLE32(b.data() + 8, 6000);
         ResealHeader(b);
       }},
      {"uncompressed size wrong", true,
       [](auto& b) {
         PutLE32(b.data() + 8, 4999);
         ResealHeader(b);
       }},
      {"negative size", true,
       [](auto& b) {
         PutLE32(b.data() + 4, 0xFFFFFFF0u);
         ResealHeader(b);
       }},
      {"huge size", false,
       [](auto& b) {
         PutLE32(b.data() + 8, 0xFFFFFFFFu);
         ResealHeader(b);
       }},
      {"garbage deflate with good checksums", true,
       [](auto& b) {
         // The first chunk's data starts at 16, after the 12-byte header and the 4-byte CRC. Its
         // CRC is computed again so that inflating has to detect the damage, and the min covers a
         // chunk shorter than 4096 bytes.
         std::memset(b.data() + 16, 0xFF, 64);
         PutLE32(b.data() + 12, Crc32(b.data() + 16, std::min<size_t>(4096, b.size() - 16)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = c.compressed ? packed : stored;
    c.damage(b);
    size_t pos = 0;
    EXPECT_THROW(ReadBlock(b.data(), b.size(), pos), ESetupLayoutError);
  }
}

TEST(SetupBlocks, ZlibFailuresCarryTheirCode) {
  TempDir dir;
  BinaryFile file(dir.File("x"), BinaryFile::Mode::Write);
  TBlockWriter writer;
  try {
    // zlib refuses the level with Z_STREAM_ERROR, which is -2, the number at the end of the
    // message.
    BeginBlock(writer, file, 12);  // deflate knows no level 12
    FAIL() << "no error";
  } catch (const EZlibInternalError& e) {
    EXPECT_EQ(e.Code, Z_STREAM_ERROR);
    EXPECT_STREQ(e.what(), "zlib: Internal error. Code -2");
  }
  uint64_t written = 0;
  uint32_t adler = 0;
  // Level -5 is outside zlib's range, where -1 is the lowest. The source gives no data and the
  // sink takes whatever it gets, so neither can cause the error.
  EXPECT_THROW(CompressData([](uint8_t*, size_t) { return size_t{0}; }, [](const uint8_t*, size_t n) { return n; }, -5,
                            written, adler),
               EZlibError);
}

TEST(SetupCompression, StreamsFilesAndMemoryAndStopsAtTheLimit) {
  TempDir dir;
  std::vector<uint8_t> input = Pattern(200000, 5);
  WriteBytes(dir.File("in"), input);
  for (int level : {0, 7}) {
    SCOPED_TRACE(level);
    std::vector<uint8_t> viaMemory;
    uint64_t written = 0;
    uint32_t adler = 0;
    // With -1 as the limit the whole output is taken; the call further down passes 100 instead.
    ASSERT_TRUE(
        CompressFileOrMemory({.Source = input.data()}, input.size(), {.Sink = &viaMemory}, -1, level, written, adler));
    EXPECT_EQ(written, viaMemory.size());
    EXPECT_EQ(adler, Adler32(1, input.data(), input.size()));
    // Level 0 still gives a zlib stream (stored deflate blocks), never the raw bytes.
    EXPECT_EQ(InflateZlib(viaMemory.data(), viaMemory.size(), input.size()), input);
    if (level == 0) {
      EXPECT_GT(viaMemory.size(), input.size());
    }

    BinaryFile in(dir.File("in"), BinaryFile::Mode::Read);
    {
      BinaryFile out(dir.File("out"), BinaryFile::Mode::Write);
      ASSERT_TRUE(CompressFileOrMemory({.File = &in}, input.size(), {.File = &out}, -1, level, written, adler));
    }
    EXPECT_EQ(ReadBytes(dir.File("out")), viaMemory);

    std::vector<uint8_t> limited;
    // Reaching the limit is reported by false and not by an exception, and the sink is left with
    // exactly 100 bytes.
    EXPECT_FALSE(
        CompressFileOrMemory({.Source = input.data()}, input.size(), {.Sink = &limited}, 100, level, written, adler));
    EXPECT_EQ(limited.size(), 100u);
  }
  // Only the first `size` bytes of the source are taken.
  std::vector<uint8_t> part;
  uint64_t written = 0;
  uint32_t adler = 0;
  ASSERT_TRUE(CompressFileOrMemory({.Source = input.data()}, 10, {.Sink = &part}, -1, 7, written, adler));
  EXPECT_EQ(InflateZlib(part.data(), part.size(), 10), std::vector<uint8_t>(input.begin(), input.begin() + 10));
}

TEST(SetupCompression, InflateRejectsStreamsOfTheWrongSize) {
  std::vector<uint8_t> input = Pattern(3000);
  std::vector<uint8_t> packed(compressBound(input.size()));
  uLongf n = packed.size();
  ASSERT_EQ(compress2(packed.data(), &n, input.data(), input.size(), 6), Z_OK);
  packed.resize(n);
  // The size has to match exactly: one byte less or more is refused, as is a stream without the
  // last byte of its checksum.
  EXPECT_THROW(InflateZlib(packed.data(), packed.size(), 2999), ESetupLayoutError);
  EXPECT_THROW(InflateZlib(packed.data(), packed.size(), 3001), ESetupLayoutError);
  EXPECT_THROW(InflateZlib(packed.data(), packed.size() - 1, 3000), ESetupLayoutError);
  std::vector<uint8_t> trailing = packed;
  trailing.push_back(0);
  EXPECT_THROW(InflateZlib(trailing.data(), trailing.size(), 3000), ESetupLayoutError);
}

TEST(SetupLayout, ClusterRoundingAndLoaderTable) {
  struct {
    int64_t size, cluster, expected;
  } cases[] = {{0, 512, 0}, {1, 512, 512}, {512, 512, 512}, {513, 512, 1024}, {7, 1, 7}, {100, 32768, 32768}};
  for (auto c : cases) EXPECT_EQ(CeilToCluster(c.size, c.cluster), c.expected) << c.size << "/" << c.cluster;

  std::vector<uint8_t> file(300, 0x11);
  // The encoded table is 44 bytes long and follows 300 filler bytes, so TotalSize is 344, the
  // length of the whole file.
  TLoaderTable t{.TotalSize = 344,
                 .SetupOffset = 10,
                 .SetupCompressedSize = 20,
                 .SetupSize = 50,
                 .SetupAdler = 0xABCD,
                 .MessagesOffset = 30,
                 .SetupDataOffset = 40,
                 .DataOffset = 0};
  file.resize(344);
  EncodeLoaderTable(t, file.data() + 300);
  EXPECT_EQ(std::string(file.begin() + 300, file.begin() + 308), "rDlPtS02");
  EXPECT_EQ(GetLE32(file.data() + 308), 0x78566587u);
  // The reader gets the whole file and not the offset 300, so it has to find the table itself.
  TLoaderTable back = ReadLoaderTable(file.data(), file.size());
  EXPECT_EQ(back.SetupAdler, 0xABCDu);
  EXPECT_EQ(back.SetupDataOffset, 40u);
  file.push_back(0);  // the total no longer matches the file
  EXPECT_THROW(ReadLoaderTable(file.data(), file.size()), ESetupLayoutError);

  uint8_t pointer[12];
  EncodeTablePointer(0x12345678, pointer);
  EXPECT_EQ(std::memcmp(pointer, "Vorl", 4), 0);
  // The last word is the complement of the one before it: 0x12345678 would pair with 0xEDCBA987.
  EXPECT_EQ(GetLE32(pointer + 8), ~GetLE32(pointer + 4));

  std::vector<uint8_t> pe(64, 0), elf(64, 0);
  pe[0] = 'M', pe[1] = 'Z';
  // The literal is split because E is a hex digit and would otherwise become part of the \x7f
  // escape.
  std::memcpy(elf.data(),
              "\x7f"
              "ELF",
              4);
  EXPECT_TRUE(LoaderTakesTablePointer(pe.data(), pe.size()));
  EXPECT_FALSE(LoaderTakesTablePointer(elf.data(), elf.size()));
  // The MZ signature alone is not enough: the same bytes with a length of 59 are refused as too
  // short.
  EXPECT_FALSE(LoaderTakesTablePointer(pe.data(), 59));
}

// Slices to grey values: the stretch of 12- and 16-bit samples against the formula computed
// here, the 12-bit unpacking, the slice cache, and the sizes and files that give no slice.

#include "formats/medical_slice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/messages.h"
#include "tests/formats/medical_fixtures.h"

namespace {

// Builds a header that passes as found, with allocated and stored bits equal. The fields it
// doesn't set, such as MedicalHeaderValid, UnsignedSamples and Photometric, keep their defaults,
// and a test that needs other values sets them on the returned copy.
MedicalHeaderRead Header(int columns, int rows, int bits, bool littleEndian, int64_t start = 0) {
  MedicalHeaderRead read;
  read.MedicalImageFound = true;
  read.Header.Columns = columns;
  read.Header.Rows = rows;
  read.Header.BitsAllocated = read.Header.BitsStored = bits;
  read.Header.LittleEndian = littleEndian;
  read.Header.ImageStart = start;
  return read;
}

// Counts the reads, so the cache's saving shows.
class CountingBytes : public MemoryByteSource {
 public:
  using MemoryByteSource::MemoryByteSource;
  // The count goes up before the read is passed on, so reads that fail count too. The method is
  // const in the base class, which is why the counter has to be mutable.
  bool ReadAt(uint64_t position, void* buffer, size_t count) const override {
    ++reads;
    return MemoryByteSource::ReadAt(position, buffer, count);
  }
  mutable int reads = 0;
};

// Each call forces the read and starts with a new cache, so no result can be carried over from an
// earlier call. The cache test therefore calls ReadMedicalSlice itself.
MedicalSliceResult Slice(const MedicalHeaderRead& read, const std::vector<uint8_t>& bytes, MedicalGreySlice& grey,
                         ScriptedMessages& messages, int slice = 1) {
  MedicalMemorySource source(bytes.data(), bytes.size());
  MedicalSliceCache cache;
  return ReadMedicalSlice(read, source, slice, true, cache, grey, messages);
}

}  // namespace

TEST(MedicalSlice, SixteenBitSamplesStretchOntoTheGreys) {
  std::vector<int16_t> ramp(512 * 512);
  // 512 * 512 samples are 64 whole runs of 0 to 4095, so the smallest value is 0 and the largest
  // 4095.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i % 4096);
  // The first sample is neither the smallest (-7) nor the largest (5000), so a search for the
  // range has to look past its starting value in both directions.
  std::vector<int16_t> bigFirstNotSmallest = {300, 20, -7, 5000, 300, 64, 1, 2};
  // As a signed sample 40000 becomes -25536, the smallest here, which leaves 200 as the largest.
  std::vector<int16_t> unsignedHigh = {100, int16_t(uint16_t(40000)), 200, 0};  // 40000 is negative
  // The smallest and largest are equal, so the range to divide by is zero.
  std::vector<int16_t> flat(6, 1234);
  struct Case {
    std::string name;
    int columns, rows;
    bool littleEndian;
    std::vector<int16_t> samples;
  } cases[] = {
      {"512 ramp big-endian", 512, 512, false, ramp},
      {"smallest not first", 4, 2, false, bigFirstNotSmallest},
      {"signed range", 2, 2, true, unsignedHigh},
      {"flat slice", 3, 2, true, flat},
      {"250 columns", 250, 1, true, std::vector<int16_t>(ramp.begin(), ramp.begin() + 250)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessages messages;
    MedicalGreySlice grey;
    // With no bytes at all, a start of 3 already lies past the end. The same grey is then filled
    // by the successful read below.
    ASSERT_EQ(Slice(Header(c.columns, c.rows, 16, c.littleEndian, 3), {}, grey, messages),
              MedicalSliceResult::TooShort);
    // Three bytes is an odd offset, so reading from 0 instead would pair the wrong halves of the
    // samples as well as take in the 9s.
    std::vector<uint8_t> bytes = {9, 9, 9};  // the slice starts at 3
    const std::vector<uint8_t> samples = SampleBytes(c.samples, c.littleEndian);
    bytes.insert(bytes.end(), samples.begin(), samples.end());
    ASSERT_EQ(Slice(Header(c.columns, c.rows, 16, c.littleEndian, 3), bytes, grey, messages), MedicalSliceResult::Read);
    EXPECT_EQ(grey.Width, c.columns);
    EXPECT_EQ(grey.Height, c.rows);
    EXPECT_EQ(grey.Pixels, StretchedGrey(c.samples));
  }
  // The ramp's 4095 is white, 0 black.
  ScriptedMessages messages;
  MedicalGreySlice grey;
  const std::vector<uint8_t> bytes = SampleBytes(ramp, false);
  ASSERT_EQ(Slice(Header(512, 512, 16, false), bytes, grey, messages), MedicalSliceResult::Read);
  EXPECT_EQ(grey.Pixels[0], 0);
  EXPECT_EQ(grey.Pixels[4095], 255);
  // 522240 / 4095 is 127.5, and whole-number division makes it 127, so the grey is cut off and not
  // rounded up to 128.
  EXPECT_EQ(grey.Pixels[2048], 2048 * 255 / 4095);
}

// A DICOM header's PixelRepresentation of 0 makes 16-bit samples unsigned: 40000 is the
// brightest. MONOCHROME1 turns the greys round, its least value white.
TEST(MedicalSlice, UnsignedSamplesAndMonochromeOne) {
  const std::vector<int16_t> samples = {100, int16_t(uint16_t(40000)), 200, 0};
  // Worked out with the range 0 to 40000: 25500 / 40000 gives 0 and 51000 / 40000 gives 1, so the
  // greys are 0, 255, 1, 0.
  const std::vector<uint8_t> unsignedGrey = {100 * 255 / 40000, 255, 200 * 255 / 40000, 0};
  // Read as signed, the same bytes put the second sample at the dark end, so the two readings
  // can't be mistaken for each other.
  const std::vector<uint8_t> signedGrey = StretchedGrey(samples);
  auto turned = [](std::vector<uint8_t> g) {
    for (uint8_t& v : g) v = uint8_t(255 - v);
    return g;
  };
  struct Case {
    bool unsignedSamples;
    const char* photometric;
    std::vector<uint8_t> grey;
  } cases[] = {{true, "MONOCHROME2", unsignedGrey},
               {true, "MONOCHROME1", turned(unsignedGrey)},
               {false, "MONOCHROME2", signedGrey},
               {false, "MONOCHROME1", turned(signedGrey)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.photometric) + (c.unsignedSamples ? " unsigned" : " signed"));
    MedicalHeaderRead read = Header(2, 2, 16, true);
    read.Header.UnsignedSamples = c.unsignedSamples;
    read.Header.Photometric = c.photometric;
    ScriptedMessages messages;
    MedicalGreySlice grey;
    ASSERT_EQ(Slice(read, SampleBytes(samples, true), grey, messages), MedicalSliceResult::Read);
    EXPECT_EQ(grey.Pixels, c.grey);
  }
  // Eight-bit MONOCHROME1 bytes are turned round too.
  MedicalHeaderRead read = Header(3, 1, 8, true);
  read.Header.Photometric = "MONOCHROME1";
  ScriptedMessages messages;
  MedicalGreySlice grey;
  ASSERT_EQ(Slice(read, {0, 17, 255}, grey, messages), MedicalSliceResult::Read);
  EXPECT_EQ(grey.Pixels, (std::vector<uint8_t>{255, 238, 0}));
}

TEST(MedicalSlice, TwelveBitSamplesUnpackTwoFromThreeBytes) {
  // Five samples: two whole triples and the first half of a third.
  const std::vector<uint8_t> packed = {0x12, 0x34, 0x56, 0xAB, 0xCD, 0xEF, 0x07, 0x08};
  // The first sample has its high eight bits in b0 and its low four in the low half of b1: 0x12,
  // 0x34 gives 0x124, or 292.
  auto first = [](uint8_t b0, uint8_t b1) { return int16_t(b0 * 16 + (b1 & 15)); };
  // The second sample takes its top four bits from the low half of b2, its middle four from the
  // high half of b1 and its lowest four from the high half of b2: 0x34, 0x56 gives 0x635, or 1589.
  auto second = [](uint8_t b1, uint8_t b2) { return int16_t((b2 & 15) * 256 + (b1 & 240) + (b2 >> 4)); };
  const std::vector<int16_t> samples = {first(0x12, 0x34), second(0x34, 0x56), first(0xAB, 0xCD), second(0xCD, 0xEF),
                                        first(0x07, 0x08)};
  ScriptedMessages messages;
  MedicalGreySlice grey;
  // Five samples of 12 bits take 7.5 bytes, so the slice needs 8.
  ASSERT_EQ(Slice(Header(5, 1, 12, true), packed, grey, messages), MedicalSliceResult::Read);
  EXPECT_EQ(grey.Pixels, StretchedGrey(samples));
  // One byte short of the last sample.
  const std::vector<uint8_t> cut(packed.begin(), packed.end() - 1);
  // Seven bytes still hold the last sample's high eight bits, but its low four are in the eighth.
  EXPECT_EQ(Slice(Header(5, 1, 12, true), cut, grey, messages), MedicalSliceResult::TooShort);
}

TEST(MedicalSlice, EightBitSamplesAreTheGreys) {
  const std::vector<uint8_t> bytes = {0, 17, 255, 3, 99, 128};
  // The slice is 3 * 2 = 6 bytes by its allocated bits. Sized by a stored width of 16 it would
  // need 12 and be refused as too short.
  for (int stored : {8, 16}) {
    // A 16-bit stored width on 8-bit samples stays within the bytes read.
    MedicalHeaderRead read = Header(3, 2, 8, true);
    read.Header.BitsStored = stored;
    ScriptedMessages messages;
    MedicalGreySlice grey;
    ASSERT_EQ(Slice(read, bytes, grey, messages), MedicalSliceResult::Read);
    EXPECT_EQ(grey.Pixels, bytes);
  }
}

TEST(MedicalSlice, SlicesTheFileDoesNotHold) {
  // Exactly one 2 x 2 slice of 16-bit samples, 8 bytes, so a start of 1 already runs one byte over
  // and slice 2 would need bytes 8 to 15.
  const std::vector<uint8_t> oneSlice(2 * 2 * 2, 1);
  struct Case {
    std::string name;
    MedicalHeaderRead read;
    int slice;
    MedicalSliceResult result;
    bool told;  // "This file does not have enough data for the image size."
  };
  MedicalHeaderRead invalid = Header(2, 2, 16, true);
  invalid.MedicalHeaderValid = false;
  // In these cases an alert goes with TooShort alone; the other results are returned silently. The
  // far slice would start at 2147483646 * 8 = 17179869168, which 32 bits can't hold.
  const Case cases[] = {
      {"slice 2 of 1", Header(2, 2, 16, true), 2, MedicalSliceResult::TooShort, true},
      {"start past the end", Header(2, 2, 16, true, 1), 1, MedicalSliceResult::TooShort, true},
      {"start negative", Header(2, 2, 16, true, -8), 1, MedicalSliceResult::TooShort, true},
      {"invalid header", invalid, 1, MedicalSliceResult::Unchanged, false},
      {"24-bit samples", Header(2, 2, 24, true), 1, MedicalSliceResult::Unsupported, false},
      {"no columns", Header(0, 2, 16, true), 1, MedicalSliceResult::BadSize, false},
      {"negative rows", Header(2, -2, 16, true), 1, MedicalSliceResult::BadSize, false},
      {"side too long", Header(70000, 1, 8, true), 1, MedicalSliceResult::BadSize, false},
      {"too many pixels", Header(65535, 65535, 16, true), 1, MedicalSliceResult::BadSize, false},
      // S in 64 bits: the slice start of a far slice does not wrap round.
      {"far slice", Header(2, 2, 16, true), 0x7FFFFFFF, MedicalSliceResult::TooShort, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessages messages;
    MedicalGreySlice grey;
    // A marker no case has as its width, so a refused read that still wrote to the grey slice
    // would show.
    grey.Width = 77;
    EXPECT_EQ(Slice(c.read, oneSlice, grey, messages, c.slice), c.result);
    EXPECT_EQ(grey.Width, 77);  // left as it was
    EXPECT_EQ(messages.alerts.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(messages.alerts[0].text, "This file does not have enough data for the image size.");
    }
  }
}

TEST(MedicalSlice, TheSameSliceIsReadOnceUnlessForced) {
  const std::vector<uint8_t> bytes(2 * 2 * 2 * 2, 5);  // two slices
  CountingBytes counted(bytes.data(), bytes.size());
  MedicalSource source(counted);
  const MedicalHeaderRead read = Header(2, 2, 16, true);
  ScriptedMessages messages;
  MedicalSliceCache cache;
  MedicalGreySlice grey;
  EXPECT_EQ(ReadMedicalSlice(read, source, 1, false, cache, grey, messages), MedicalSliceResult::Read);
  // Compared with itself later and not with a fixed number, so the test doesn't depend on how many
  // reads one slice takes.
  const int reads = counted.reads;
  // Same slice, same cache and not forced: the result is Unchanged and the source isn't touched.
  EXPECT_EQ(ReadMedicalSlice(read, source, 1, false, cache, grey, messages), MedicalSliceResult::Unchanged);
  EXPECT_EQ(counted.reads, reads);
  EXPECT_EQ(ReadMedicalSlice(read, source, 2, false, cache, grey, messages), MedicalSliceResult::Read);
  // Slice 2 is already the cached one, so only the force flag can make this Read.
  EXPECT_EQ(ReadMedicalSlice(read, source, 2, true, cache, grey, messages), MedicalSliceResult::Read);
  EXPECT_EQ(cache.LastSlice, 2);
}

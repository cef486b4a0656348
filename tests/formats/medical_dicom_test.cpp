// The DICOM walk: files pydicom writes in the common encodings (dcmdump confirms them), and
// hand-made ACR-NEMA element lists for the byte-order rules and the damaged files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/medical_header.h"
#include "formats/medical_slice.h"
#include "platform/messages.h"
#include "tests/formats/medical_fixtures.h"

namespace {

// Implicit VR elements, as ACR-NEMA files hold them, in either byte order.
struct TElements {
  // Must stay the first member: the tests build this struct with braces, as in {little, {}}. Put16
  // and Put32 obey it, while text and pixel bytes go in as given, so a caller has to order its own
  // pixels.
  bool LittleEndian = true;
  std::vector<uint8_t> Bytes;
  // 0x0028 goes in as 28 00 in little-endian order and as 00 28 in big-endian order.
  TElements& Put16(uint16_t v) {
    Bytes.push_back(uint8_t(LittleEndian ? v & 0xFF : v >> 8));
    Bytes.push_back(uint8_t(LittleEndian ? v >> 8 : v & 0xFF));
    return *this;
  }
  // Both the order of the two halves and the bytes inside each half change: 0x12345678 becomes 78
  // 56 34 12 or 12 34 56 78.
  TElements& Put32(uint32_t v) {
    return LittleEndian ? Put16(uint16_t(v & 0xFFFF)).Put16(uint16_t(v >> 16))
                        : Put16(uint16_t(v >> 16)).Put16(uint16_t(v & 0xFFFF));
  }
  // An element header is 8 bytes with no VR letters. The length is written as given and never
  // compared with what follows, which lets the damaged cases declare values that are not there.
  TElements& Element(uint16_t group, uint16_t element, uint32_t length) {
    return Put16(group).Put16(element).Put32(length);
  }
  TElements& Us(uint16_t group, uint16_t element, uint16_t v) { return Element(group, element, 2).Put16(v); }
  // No padding to an even length: "RGB" declares 3 bytes.
  TElements& Text(uint16_t group, uint16_t element, const std::string& text) {
    Element(group, element, uint32_t(text.size()));
    Bytes.insert(Bytes.end(), text.begin(), text.end());
    return *this;
  }
  // Modality, size, sample width and the pixel data element with `pixels` after it.
  TElements& Image(int rows, int columns, int bits, const std::vector<uint8_t>& pixels) {
    Text(0x0008, 0x0060, "OT").Us(0x0028, 0x0010, uint16_t(rows)).Us(0x0028, 0x0011, uint16_t(columns));
    Us(0x0028, 0x0100, uint16_t(bits)).Us(0x0028, 0x0101, uint16_t(bits));
    // The pixel data comes last, so its offset is the size of Bytes less the size of `pixels`; the
    // ImageStart checks count on that.
    Element(0x7FE0, 0x0010, uint32_t(pixels.size()));
    Bytes.insert(Bytes.end(), pixels.begin(), pixels.end());
    return *this;
  }
};

// The ramp wraps before the offset is added, so the samples stay between offset and offset + 4999.
// With step 37 and offset -1200, sample 135 is 3795 and sample 136 drops back to -1168.
std::vector<int16_t> Ramp(size_t count, int step, int offset) {
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = int16_t((int(i) * step) % 5000 + offset);
  return samples;
}

// The source ends with this call, so a test that goes on to read the slice makes its own over the
// same bytes. No file is opened here: "scan.dicom" is just the name handed to the reader.
MedicalHeaderRead ReadBytes(const std::vector<uint8_t>& bytes, ScriptedMessages& messages) {
  MedicalMemorySource source(bytes.data(), bytes.size());
  return ReadMedicalHeader(source, "scan.dicom", messages);
}

// Keeps the order of the alerts, so comparing the whole vector also checks how many there were.
std::vector<std::string> AlertTexts(const ScriptedMessages& messages) {
  std::vector<std::string> texts;
  for (const auto& a : messages.alerts) texts.push_back(a.text);
  return texts;
}

}  // namespace

TEST(DicomHeader, FilesPydicomWritesInTheCommonEncodings) {
  REQUIRE_PROGRAM("dcmdump");
  TempDir dir;
  const std::vector<int16_t> samples = Ramp(30 * 20, 37, -1200);  // signed, with negatives
  std::vector<uint8_t> bytes8(30 * 20);
  // 13 is odd, so the first 256 pixels take each byte value once, 0 and 255 included. A stretch
  // from that range to 0..255 changes nothing, and the slice is expected to equal these bytes.
  for (size_t i = 0; i < bytes8.size(); ++i) bytes8[i] = uint8_t(i * 13);
  struct Case {
    std::string name, syntax, dump;  // dump: what dcmdump says of the transfer syntax
    int bits;
    bool acrNema, littleEndian;
  } cases[] = {
      {"implicit", "1.2.840.10008.1.2", "LittleEndianImplicit", 16, false, true},
      {"explicit", "1.2.840.10008.1.2.1", "LittleEndianExplicit", 16, false, true},
      {"bigendian", "1.2.840.10008.1.2.2", "BigEndianExplicit", 16, false, false},
      {"eightbit", "1.2.840.10008.1.2.1", "LittleEndianExplicit", 8, false, true},
      {"acrnema", "1.2.840.10008.1.2", "", 16, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDicomSpec spec;
    spec.Syntax = c.syntax;
    spec.Rows = 20;
    spec.Columns = 30;
    spec.BitsAllocated = spec.BitsStored = c.bits;
    spec.AcrNema = c.acrNema;
    // The writer copies the raw bytes without swapping them, so they must already be in the order
    // the syntax calls for: -1200 is FB 50 in the big-endian case and 50 FB in the others.
    spec.Pixels = c.bits == 8 ? bytes8 : SampleBytes(samples, c.littleEndian);
    const std::string file = dir.File(c.name + ".dicom");
    std::string log;
    ASSERT_TRUE(WriteDicom(dir, file, spec, log)) << log;
    // The ACR-NEMA file is written without the meta group that holds (0002,0010), so there is no
    // transfer syntax for dcmdump to confirm.
    if (!c.acrNema) {
      ASSERT_EQ(RunCommand("dcmdump '" + file + "' 2>&1", &log), 0) << log;
      EXPECT_NE(log.find("(0002,0010) UI =" + c.dump), std::string::npos) << log;
      EXPECT_NE(log.find("(0028,0010) US 20"), std::string::npos) << log;
      EXPECT_NE(log.find("(0028,0011) US 30"), std::string::npos) << log;
    }
    ScriptedMessages messages;
    const MedicalHeaderRead read = ReadMedicalHeader(file, messages);
    EXPECT_TRUE(read.Showable());
    EXPECT_EQ(read.Header.Columns, 30);
    EXPECT_EQ(read.Header.Rows, 20);
    EXPECT_EQ(read.Header.BitsAllocated, c.bits);
    EXPECT_EQ(read.Header.LittleEndian, c.littleEndian);
    // The pixel data is the file's last element.
    EXPECT_EQ(read.Header.ImageStart, int64_t(std::filesystem::file_size(file) - spec.Pixels.size()));
    EXPECT_TRUE(messages.alerts.empty());

    MedicalSliceCache cache;
    MedicalGreySlice grey;
    ASSERT_EQ(ReadMedicalSlice(read, 1, true, cache, grey, messages), MedicalSliceResult::Read);
    EXPECT_EQ(grey.Width, 30);
    EXPECT_EQ(grey.Height, 20);
    // The 16-bit samples are expected stretched from their own lowest and highest value, the 8-bit
    // ones as stored.
    EXPECT_EQ(grey.Pixels, c.bits == 8 ? bytes8 : StretchedGrey(samples));
  }
}

// A header can be valid and still not showable: the run-length file is read without complaint and
// marked RunLength, yet Showable is false. Hence the separate checks on validity, coding and
// showability.
TEST(DicomHeader, EncodingsWithoutGreyValuesToShow) {
  TempDir dir;
  struct Case {
    std::string name, syntax;
    int bits;
    std::vector<std::string> alerts;
    bool valid;
    MedicalCoding coding;
  } cases[] = {
      // JPEG data is refused without a word from the reader: the open says why.
      {"jpeg", "1.2.840.10008.1.2.4.50", 16, {}, false, MedicalCoding::Plain},
      {"rle", "1.2.840.10008.1.2.5", 16, {}, true, MedicalCoding::RunLength},
      {"wide",
       "1.2.840.10008.1.2.1",
       32,
       {"This software can only read 8, 12 and 16 bit DICOM files. This file allocates 32 bits per voxel."},
       false,
       MedicalCoding::Plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDicomSpec spec;
    spec.Syntax = c.syntax;
    spec.BitsAllocated = spec.BitsStored = c.bits;
    // The sevens are neither JPEG nor run-length data. The writer wraps them as they are, and the
    // test reads nothing beyond the header.
    spec.Pixels.assign(size_t(spec.Rows * spec.Columns * c.bits / 8), 7);
    const std::string file = dir.File(c.name + ".dicom");
    std::string log;
    ASSERT_TRUE(WriteDicom(dir, file, spec, log)) << log;
    ScriptedMessages messages;
    const MedicalHeaderRead read = ReadMedicalHeader(file, messages);
    EXPECT_EQ(read.MedicalHeaderValid, c.valid);
    EXPECT_EQ(read.Coding, c.coding);
    EXPECT_FALSE(read.Showable());
    EXPECT_EQ(AlertTexts(messages), c.alerts);
  }
}

TEST(DicomHeader, AcrNemaInBothByteOrders) {
  const std::vector<int16_t> samples = Ramp(20 * 10, 301, -40);
  for (bool little : {true, false}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    TElements e{little, {}};
    // Rows come before columns: 10 rows of 20 samples make 400 pixel bytes after 58 bytes of
    // elements. At 458 bytes the file needs no zeros added to be long enough to read.
    e.Image(10, 20, 16, SampleBytes(samples, little));
    ScriptedMessages messages;
    const MedicalHeaderRead read = ReadBytes(e.Bytes, messages);
    ASSERT_TRUE(read.Showable());
    EXPECT_EQ(read.Header.Columns, 20);
    EXPECT_EQ(read.Header.Rows, 10);
    EXPECT_EQ(read.Header.LittleEndian, little);
    EXPECT_EQ(read.Header.ImageStart, int64_t(e.Bytes.size() - samples.size() * 2));
    MedicalMemorySource source(e.Bytes.data(), e.Bytes.size());
    MedicalSliceCache cache;
    MedicalGreySlice grey;
    ASSERT_EQ(ReadMedicalSlice(read, source, 1, true, cache, grey, messages), MedicalSliceResult::Read);
    EXPECT_EQ(grey.Pixels, StretchedGrey(samples));
    EXPECT_TRUE(messages.alerts.empty());
  }
}

TEST(DicomHeader, DamagedAndOddWalks) {
  struct Case {
    std::string name;
    TElements elements;
    std::vector<std::string> alerts;
    bool showable;
  };
  std::vector<Case> cases;
  {
    // A big-endian file starting with group 2: its first length reads as 0x04000000.
    TElements e{false, {}};
    // The group length element carries a 4-byte value of 0, so the declared length is right once
    // it is read in the file's own order.
    e.Element(0x0002, 0x0000, 4).Put32(0).Image(2, 2, 8, {1, 2, 3, 4});
    cases.push_back({"switch", e, {"Switching to little endian"}, true});
  }
  {
    TElements e{true, {}};
    // The value claims 4096 bytes from offset 18, but the file ends at 422 even with the added
    // zeros.
    e.Text(0x0008, 0x0060, "OT").Element(0x0009, 0x0010, 0x00001000).Put32(0);
    cases.push_back({"short value", e, {"Error: Dicom header exceeds file size."}, false});
  }
  {
    TElements e{true, {}};
    // The 18 that ends the alert matches the offset just behind this element's header: 10 bytes
    // for the modality element and 8 for the header.
    e.Text(0x0008, 0x0060, "OT").Element(0x0009, 0x0010, 0x12345678).Put32(0);
    cases.push_back({"huge value", e, {"Very large DICOM header: is this really a DICOM file? 18"}, false});
  }
  {
    // Pixel data never reached.
    TElements e{true, {}};
    // The walk finds rows but neither columns nor pixel data; the file is refused without an
    // alert.
    e.Text(0x0008, 0x0060, "OT").Us(0x0028, 0x0010, 2);
    cases.push_back({"no pixels", e, {}, false});
  }
  {
    // A stored width no byte order makes sense of.
    TElements e{true, {}};
    e.Text(0x0008, 0x0060, "OT").Us(0x0028, 0x0101, 40);
    cases.push_back({"stored 40",
                     e,
                     {"This software can only read 8, 12 and 16 bit DICOM files. This file stores 40 bits per voxel."},
                     false});
  }
  {
    // A first word above 8 that is not group 8 either way round: no DICOM file, no word.
    TElements e{true, {}};
    // 0x0010 reads as 0x1000 when swapped, so neither order gives group 8.
    e.Text(0x0010, 0x0010, "Nobody");
    cases.push_back({"not dicom", e, {}, false});
  }
  {
    // Swapped sample widths: the small values are swapped back when the pixels are reached.
    TElements e{true, {}};
    // Swapped back, 0x0200 is 2 rows, 0x0100 is 1 column and 0x0800 is 8 bits. The pixel element
    // declares length 0, and the picture still counts as showable.
    e.Text(0x0008, 0x0060, "OT").Us(0x0028, 0x0010, 0x0200).Us(0x0028, 0x0011, 0x0100);
    e.Us(0x0028, 0x0100, 0x0800).Us(0x0028, 0x0101, 0x0800).Element(0x7FE0, 0x0010, 0);
    cases.push_back({"swapped widths", e, {}, true});
  }
  {
    // The GE private syntax: only the low 16 bits of a length count, and the pixels are
    // big-endian.
    TElements e{true, {}};
    // The low half of 0x00AB0002 is 2, the size of the value that follows. Taken whole, the length
    // would be over 11 million and run far past the end of the file.
    e.Text(0x0002, 0x0010, "1.2.840.113619.5.2").Element(0x0009, 0x0010, 0x00AB0002).Put16(0);
    // Read big-endian these samples are 1, 2, 3 and 4. The elements around them stay
    // little-endian, yet the header must report LittleEndian as false.
    e.Image(2, 2, 16, {0, 1, 0, 2, 0, 3, 0, 4});
    cases.push_back({"ge syntax", e, {}, true});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zeros after the elements lift the files past the size below which nothing is read.
    std::vector<uint8_t> bytes = c.elements.Bytes;
    // The zeros go into a copy, so c.elements.Bytes.size() still tells where the elements end; the
    // ImageStart check below needs that.
    bytes.resize(bytes.size() + 400, 0);
    ScriptedMessages messages;
    const MedicalHeaderRead read = ReadBytes(bytes, messages);
    EXPECT_EQ(read.Showable(), c.showable);
    EXPECT_EQ(AlertTexts(messages), c.alerts);
    // These extra checks are tied to the case by its name, so renaming the case means changing the
    // text here too, or they no longer run.
    if (c.name == "ge syntax") {
      EXPECT_FALSE(read.Header.LittleEndian);
      EXPECT_EQ(read.Header.ImageStart, int64_t(c.elements.Bytes.size() - 8));
    }
    if (c.name == "swapped widths") {
      EXPECT_EQ(read.Header.Rows, 2);
      EXPECT_EQ(read.Header.Columns, 1);
      EXPECT_EQ(read.Header.BitsAllocated, 8);
    }
  }
}

TEST(DicomHeader, TooShortForAnyScannerIsNoImage) {
  // 200 bytes of an ACR-NEMA start: once a 1 x 1 picture of header bytes, now nothing.
  TElements e{true, {}};
  e.Text(0x0008, 0x0060, std::string(190, 'A'));
  // Guards the test's own input: 8 header bytes and 190 letters make 198, and a longer text could
  // stop the file from being refused for its size.
  ASSERT_LE(e.Bytes.size(), 300u);
  ScriptedMessages messages;
  const MedicalHeaderRead read = ReadBytes(e.Bytes, messages);
  EXPECT_FALSE(read.MedicalHeaderValid);
  EXPECT_FALSE(read.Showable());
  EXPECT_TRUE(messages.alerts.empty());
}

// Pictures the header describes but the slice reader cannot show are refused by the header,
// saying why; 8-bit RGB and YBR_FULL are shown.
TEST(DicomHeader, ColourAndSizeItCannotShowAreProblems) {
  struct Case {
    const char* what;
    int samples, bits, planar;
    const char* photometric;
    // When false, the rows and columns elements are left out altogether, not written as 0.
    bool sized;
    const char* problem;  // empty: showable
  } cases[] = {
      {"rgb", 3, 8, 0, "RGB", true, ""},
      {"ybr planes", 3, 8, 1, "YBR_FULL ", true, ""},
      {"no size", 1, 8, 0, "MONOCHROME2", false, "there is no picture in this file"},
      {"wide colour", 3, 16, 0, "RGB", true, "colour samples of 16 bits cannot be shown"},
      {"four samples", 4, 8, 0, "ARGB", true, "pictures of 4 samples per pixel cannot be shown"},
      {"hsv", 3, 8, 0, "HSV", true, "colour pixel data in \"HSV\" cannot be shown"},
      {"422 planes", 3, 8, 1, "YBR_FULL_422", true, "YBR_FULL_422 pixel data stored plane by plane"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TElements e{true, {}};
    e.Text(0x0008, 0x0060, "OT").Us(0x0028, 0x0002, uint16_t(c.samples)).Text(0x0028, 0x0004, c.photometric);
    e.Us(0x0028, 0x0006, uint16_t(c.planar));
    if (c.sized) e.Us(0x0028, 0x0010, 2).Us(0x0028, 0x0011, 2);
    e.Us(0x0028, 0x0100, uint16_t(c.bits)).Us(0x0028, 0x0101, uint16_t(c.bits));
    // Four pixels of all their samples: 12 bytes for 8-bit RGB, 24 for 16-bit RGB.
    const std::vector<uint8_t> pixels(size_t(4 * c.samples * c.bits / 8), 0x80);
    e.Element(0x7FE0, 0x0010, uint32_t(pixels.size()));
    e.Bytes.insert(e.Bytes.end(), pixels.begin(), pixels.end());
    std::vector<uint8_t> bytes = e.Bytes;
    bytes.resize(bytes.size() + 400, 0);
    ScriptedMessages messages;
    const MedicalHeaderRead read = ReadBytes(bytes, messages);
    EXPECT_EQ(read.Showable(), *c.problem == 0) << read.Problem;
    // rfind from position 0 matches at the start alone, so Problem may go on after the expected
    // text. An empty expectation matches anything; for those cases the Showable check above
    // decides.
    EXPECT_EQ(read.Problem.rfind(c.problem, 0), 0u) << read.Problem;
    if (!read.Showable()) continue;
    MedicalMemorySource source(bytes.data(), bytes.size());
    MedicalSliceCache cache;
    MedicalGreySlice slice;
    ASSERT_EQ(ReadMedicalSlice(read, source, 1, true, cache, slice, messages), MedicalSliceResult::Read);
    // A colour slice comes back in Rgb, and the grey Pixels stay empty.
    EXPECT_TRUE(slice.Pixels.empty());
    // Mid-grey samples: grey RGB as they are, and Y 128 with no colour difference in YBR.
    EXPECT_EQ(slice.Rgb, std::vector<uint8_t>(12, 0x80));
  }
}

// Palette colour pictures whose lookup tables cannot give the colours are refused, saying why.
TEST(DicomHeader, PaletteColourTheReaderCannotShowIsAProblem) {
  struct Case {
    const char* what;
    int bits;
    bool segmented;
    // Bytes in each of the three tables; the segmented case does not use it.
    uint32_t tableBytes;
    const char* problem;
  } cases[] = {
      {"segmented tables", 8, true, 0, "segmented palette colour lookup tables cannot be shown"},
      {"short tables", 8, false, 100,
       "the palette colour lookup tables do not hold the entries their descriptor gives"},
      {"packed samples", 12, false, 512, "palette colour pixels of 12 bits cannot be shown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TElements e{true, {}};
    e.Text(0x0008, 0x0060, "OT").Us(0x0028, 0x0002, 1).Text(0x0028, 0x0004, "PALETTE COLOR ");
    e.Us(0x0028, 0x0010, 2).Us(0x0028, 0x0011, 2);
    e.Us(0x0028, 0x0100, uint16_t(c.bits)).Us(0x0028, 0x0101, uint16_t(c.bits));
    // Each descriptor gives 256 entries, the first pixel value mapped, 0, and 16 bits per entry. A
    // full table is therefore 512 bytes: the 100 of "short tables" hold just 50 entries, while
    // "packed samples" has full tables, leaving its 12-bit pixels as the reason for refusal.
    for (uint16_t k = 0; k < 3; ++k) e.Element(0x0028, uint16_t(0x1101 + k), 6).Put16(256).Put16(0).Put16(16);
    for (uint16_t k = 0; k < 3; ++k) {
      // The three tables have consecutive element numbers, so k = 2 gives 0x1223 when segmented
      // and 0x1203 otherwise.
      const uint16_t tag = uint16_t((c.segmented ? 0x1221 : 0x1201) + k);
      const uint32_t bytes = c.segmented ? 8 : c.tableBytes;
      e.Element(0x0028, tag, bytes);
      e.Bytes.insert(e.Bytes.end(), bytes, 0x40);
    }
    // Eight bytes cover the 2 x 2 picture at either width: it takes 4 at 8 bits and 6 at 12 bits
    // packed, so missing pixels are not what gets it refused.
    e.Element(0x7FE0, 0x0010, 8);
    e.Bytes.insert(e.Bytes.end(), 8, 1);
    std::vector<uint8_t> bytes = e.Bytes;
    bytes.resize(bytes.size() + 400, 0);
    ScriptedMessages messages;
    const MedicalHeaderRead read = ReadBytes(bytes, messages);
    EXPECT_FALSE(read.Showable());
    EXPECT_EQ(read.Problem, c.problem);
  }
}

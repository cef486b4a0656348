// Medical images through the format registry, as the open command and tess-roundtrip read
// them: one 256-colour grey image (24-bit for colour), or a refusal naming the file and
// leaving nothing read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "tests/formats/medical_fixtures.h"

namespace {

// The picture's red, green and blue bytes, row by row, for a Python check to read.
void WriteRgb(const tMultiRec& image, const std::string& path) {
  std::vector<uint8_t> rgb;
  // Rows run outermost and a pixel's three bytes stay together, which is the order numpy gives a
  // rows x columns x 3 array under `reshape(-1)`. The check scripts compare byte by byte, so
  // another order here would report differences in a correct picture.
  for (int y = 0; y < image.Image.Height(); ++y)
    for (int x = 0; x < image.Image.Width(); ++x) {
      const TColor32 colour = image.Image.Pixel(x, y);
      rgb.insert(rgb.end(), {RedOf(colour), GreenOf(colour), BlueOf(colour)});
    }
  WriteBytes(path, rgb);
}

std::vector<int16_t> Samples() {
  std::vector<int16_t> samples(30 * 20);
  // The 600 values span exactly -900 to 1099: i = 0 gives -900 and i = 439 gives 17999 % 2000 -
  // 900 = 1099. Over that span of 1999, i = 48 (sample 1068) stretches to 1968 x 255 / 1999, cut
  // to 251. The negative samples make a reader that takes them as unsigned produce other greys.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(int(i * 41) % 2000 - 900);
  return samples;
}

// Writes the same 1200 little-endian pixel bytes whatever `syntax` says, so a compressed syntax
// changes what the file claims and not its samples. A failed write is recorded with EXPECT,
// because gtest's ASSERT macros need a function returning void; the path comes back either way.
std::string WriteScan(const TempDir& dir, const std::string& name, const std::string& syntax) {
  TDicomSpec spec;
  spec.Syntax = syntax;
  spec.Rows = 20;
  spec.Columns = 30;
  spec.Pixels = SampleBytes(Samples(), true);
  std::string log;
  const std::string file = dir.File(name);
  EXPECT_TRUE(WriteDicom(dir, file, spec, log)) << log;
  return file;
}

}  // namespace

TEST(MedicalOpen, ADicomFileIsOneGreyImage) {
  TempDir dir;
  // The extension is in capitals here and in lower case in the other tests, so the lookup has to
  // find the format for both spellings.
  const std::string file = WriteScan(dir, "Scan.DICOM", "1.2.840.10008.1.2.1");
  const TFileFormat* format = TFormatRegistry::Instance().ForFile(file);
  ASSERT_NE(format, nullptr);
  EXPECT_TRUE(format->Can(fcRead));
  EXPECT_FALSE(format->Can(fcWrite));
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  ScriptedMessages messages;
  TFormatReadRequest request;
  request.Messages = &messages;
  EXPECT_EQ(format->Read(doc, file, request).ImagesRead, 1);
  ASSERT_EQ(doc.ImageCount(), 1);
  const tMultiRec& image = *doc.Images.Head();
  EXPECT_EQ(image.Colors, 256);
  ASSERT_EQ(image.Image.Width(), 30);
  ASSERT_EQ(image.Image.Height(), 20);
  // Samples the palette at 0, 51, 102, 153, 204 and 255. Multiplying by 0x010101 repeats the value
  // in red, green and blue, so entry 51 has to be the opaque grey 0xFF333333.
  for (int i = 0; i < 256; i += 51) EXPECT_EQ(image.Palette.Color32(i), 0xFF000000u | uint32_t(i) * 0x010101u);
  const std::vector<uint8_t> grey = StretchedGrey(Samples());
  // ASSERT ends the test at the first wrong pixel, which keeps a shifted picture from logging up
  // to 600 failures.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(image.Image.Pixel(x, y), 0xFF000000u | grey[size_t(y * 30 + x)] * 0x010101u) << x << "," << y;
  EXPECT_TRUE(messages.alerts.empty());
}

TEST(MedicalOpen, FilesWithNothingToShowAreRefusedByName) {
  TempDir dir;
  // `name` is both the file written below and the name the refusal has to quote, so a new case
  // needs an entry in the list and a file under the same name.
  struct Case {
    std::string name;
    std::string why;  // part of the refusal
  };
  std::vector<Case> cases = {
      {"tiny.dicom", "no medical image"},
      {"rle.dicom", "run-length encoded pixel data cannot be shown"},
      {"jpeg.dicom", "JPEG compressed pixel data cannot be shown"},
      {"cut.dicom", "less pixel data than a 30 x 20 image needs"},
      {"escape.dicom", "not a file in the header's folder"},
      // Forms the reader cannot show are named, also where nothing after the header can be walked.
      {"deflated.dicom", "a deflated DICOM data set (transfer syntax 1.2.840.10008.1.2.1.99) cannot be shown"},
      {"onebit.dicom", "pixels of 1 bit cannot be shown"},
  };
  WriteText(dir.File("tiny.dicom"), std::string(200, 'x'));
  // These two files carry plain samples under a compressed transfer syntax, so the refusal has to
  // rest on the syntax in the header and not on a failed attempt to decode.
  WriteScan(dir, "rle.dicom", "1.2.840.10008.1.2.5");
  WriteScan(dir, "jpeg.dicom", "1.2.840.10008.1.2.4.50");
  std::vector<uint8_t> cut = ReadBytes(WriteScan(dir, "cut.dicom", "1.2.840.10008.1.2"));
  // Two bytes are one 16-bit sample, the smallest shortage that still leaves whole samples.
  cut.resize(cut.size() - 2);
  WriteBytes(dir.File("cut.dicom"), cut);
  WriteScan(dir, "deflated.dicom", "1.2.840.10008.1.2.1.99");
  // WriteScan fixes the depth at 16 bits, so this file is specified by hand. With 32 columns a row
  // fills 4 whole bytes, and the picture takes 20 x 32 / 8 = 80 bytes.
  TDicomSpec oneBit;
  oneBit.Rows = 20;
  oneBit.Columns = 32;
  oneBit.BitsAllocated = oneBit.BitsStored = 1;
  oneBit.Pixels.assign(20 * 32 / 8, 0x5A);
  std::string log;
  ASSERT_TRUE(WriteDicom(dir, dir.File("onebit.dicom"), oneBit, log)) << log;
  // An Interfile header under the .dicom extension: the reader has to recognise it by content,
  // then turn down a data file name that climbs out of the header's folder.
  WriteText(dir.File("escape.dicom"),
            "!INTERFILE :=\n!name of data file := ../../etc/passwd\n" + std::string(300, ' '));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(c.name);
    // A new document and new messages for each case, so the image count checked at the end belongs
    // to this file alone.
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    ScriptedMessages messages;
    TFormatReadRequest request;
    request.Messages = &messages;
    try {
      TFormatRegistry::Instance().ForFile(file)->Read(doc, file, request);
      // Reached only when Read returns without throwing.
      ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
      const std::string text = e.what();
      // `rfind` with position 0 can match only at the start, so this checks that the message
      // begins with the text and the file's name.
      EXPECT_EQ(text.rfind("Unable to open " + c.name + ": ", 0), 0u) << text;
      EXPECT_NE(text.find(c.why), std::string::npos) << text;
    }
    EXPECT_EQ(doc.ImageCount(), 0);
  }
}

TEST(MedicalOpen, RoundTripToolReadsDicom) {
  TempDir dir;
  const std::string tool = TESS_ROUNDTRIP;
  const std::string file = WriteScan(dir, "scan.dicom", "1.2.840.10008.1.2");
  std::string log;
  ASSERT_EQ(RunCommand(tool + " --list '" + file + "' 2>&1", &log), 0) << log;
  // The listing carries the scan's width 30, height 20 and its 256 colours.
  EXPECT_EQ(log, "0 30 20 256 0 0\n");
  // This has to succeed before going on: the next command reads scan.png, and if that were absent
  // its exit code 1 would say nothing about writing DICOM.
  ASSERT_EQ(RunCommand(tool + " '" + file + "' '" + dir.File("scan.png") + "' 2>&1", &log), 0) << log;
  // Writing the format is not offered.
  EXPECT_EQ(RunCommand(tool + " '" + dir.File("scan.png") + "' '" + dir.File("back.dicom") + "' 2>&1", &log), 1);
  WriteText(dir.File("bad.dicom"), std::string(200, 'x'));
  EXPECT_EQ(RunCommand(tool + " --list '" + dir.File("bad.dicom") + "' 2>&1", &log), 1);
  // The exit code alone would not show which file was at fault, so the output has to name it.
  EXPECT_NE(log.find("bad.dicom"), std::string::npos) << log;
}

// python3-pydicom's own colour files read as pydicom reads them (YBR converted to RGB as its
// convert_color_space does), and its files without a picture size are refused.
TEST(MedicalOpen, PydicomsColourFilesHaveItsPixelsAndFilesWithoutSizeAreRefused) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  // The names in both lists are spelled out again in the copy command below; one added here alone
  // would have no file to open.
  const char* colour[] = {"SC_rgb_small_odd", "SC_rgb_jpeg_dcmd", "SC_ybr_full_422_uncompressed", "ExplVR_BigEnd"};
  const char* sizeless[] = {"meta_missing_tsyntax", "nested_priv_SQ"};
  std::string log;
  // Exit code 3 is kept for a failed import of pydicom, apart from the 1 Python gives for an
  // uncaught error such as a failed copy. The script stands in double quotes for the shell, so it
  // uses single quotes inside.
  const int copied = RunCommand(
      "/usr/bin/python3 -c \"import shutil, sys\n"
      "try:\n from pydicom.data import get_testdata_file\nexcept ImportError:\n sys.exit(3)\n"
      "for n in sys.argv[2:]:\n shutil.copy(get_testdata_file(n + '.dcm'), sys.argv[1] + '/' + n + '.dicom')\" '" +
          dir.Path() +
          "' SC_rgb_small_odd SC_rgb_jpeg_dcmd SC_ybr_full_422_uncompressed ExplVR_BigEnd "
          "meta_missing_tsyntax nested_priv_SQ 2>&1",
      &log);
  // Without pydicom the test is skipped on a developer's machine but fails under CI, where a skip
  // could go unnoticed.
  if (copied == 3) {
    if (RunningUnderCi()) FAIL() << "checker missing under CI: python3-pydicom";
    GTEST_SKIP() << "checker not installed: python3-pydicom";
  }
  ASSERT_EQ(copied, 0) << log;

  for (const char* name : colour) {
    SCOPED_TRACE(name);
    const std::string file = dir.File(std::string(name) + ".dicom");
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    ScriptedMessages messages;
    TFormatReadRequest request;
    request.Messages = &messages;
    ASSERT_NO_THROW(TFormatRegistry::Instance().ForFile(file)->Read(doc, file, request));
    ASSERT_EQ(doc.ImageCount(), 1);
    const tMultiRec& image = *doc.Images.Head();
    EXPECT_EQ(image.Colors, kColors24Bit);
    WriteRgb(image, file + ".rgb");
    // The script finds the reader's pixels by adding '.rgb' to the DICOM path, the name WriteRgb
    // was just given. Sizes are compared first, since arrays of different length cannot be
    // compared value by value. No tolerance is allowed, so the YBR conversion has to round as
    // pydicom's does.
    const std::string check = R"(import sys, warnings
warnings.simplefilter('ignore')
import numpy, pydicom
from pydicom.pixel_data_handlers.util import convert_color_space
ds = pydicom.dcmread(sys.argv[1])
want = ds.pixel_array
if ds.PhotometricInterpretation.startswith('YBR_FULL'):
    want = convert_color_space(want, ds.PhotometricInterpretation, 'RGB')
got = numpy.fromfile(sys.argv[1] + '.rgb', dtype=numpy.uint8)
assert got.size == want.size, (got.size, want.shape)
wrong = int((got != want.reshape(-1)).sum())
assert wrong == 0, '%d samples differ' % wrong
)";
    WriteText(dir.File("check.py"), check);
    EXPECT_EQ(RunCommand("/usr/bin/python3 '" + dir.File("check.py") + "' '" + file + "' 2>&1", &log), 0) << log;
  }
  for (const char* name : sizeless) {
    SCOPED_TRACE(name);
    const std::string file = dir.File(std::string(name) + ".dicom");
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    ScriptedMessages messages;
    TFormatReadRequest request;
    request.Messages = &messages;
    try {
      TFormatRegistry::Instance().ForFile(file)->Read(doc, file, request);
      // Head() is used only on this path, where Read has returned and so should have left an image
      // in the document.
      ADD_FAILURE() << "opened as " << doc.Images.Head()->Image.Width() << " x " << doc.Images.Head()->Image.Height();
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("there is no picture in this file"), std::string::npos) << e.what();
    }
    EXPECT_EQ(doc.ImageCount(), 0);
  }
}

// Palette colour pictures written by pydicom show the colours of their lookup tables as pydicom's
// apply_color_lut gives them (entries of 16 bits by their high byte): 8- and 16-bit tables
// whose first mapped value is not 0, stored values below and past the table, 8-bit entries in
// words, a table of 65536 entries (descriptor 0), implicit and explicit elements.
TEST(MedicalOpen, PaletteColourPicturesShowTheirLookupTable) {
  TempDir dir;
  // Stored values run evenly from 6 below the first mapped value to 6 past the table, kept within
  // 0 and the pixel depth: for "bytes" (first 30, 200 entries) from 24 to 236. Each colour has its
  // own slope and offset, so swapped channels show up: in an 8-bit table, entry 1 is red 37, green
  // 147, blue 1.
  const char* const writer = R"(import sys
import numpy as np
import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
out, syntax, bits, lutbits, entries, first, words = sys.argv[1:8]
bits, lutbits, entries, first = int(bits), int(lutbits), int(entries), int(first)
rows, cols = 7, 11
n = entries or 65536
values = np.linspace(max(0, first - 6), first + n + 6, rows * cols).round()
values = np.minimum(values, 2 ** bits - 1).astype(np.uint8 if bits == 8 else '<u2')
ds = Dataset()
ds.SOPClassUID = '1.2.840.10008.5.1.4.1.1.7'
ds.SOPInstanceUID = '1.2.826.0.1.3680043.2.1125.2'
ds.Modality = 'OT'
ds.Rows, ds.Columns = rows, cols
ds.SamplesPerPixel = 1
ds.PhotometricInterpretation = 'PALETTE COLOR'
ds.BitsAllocated = ds.BitsStored = bits
ds.HighBit = bits - 1
ds.PixelRepresentation = 0
for k, colour in enumerate(('Red', 'Green', 'Blue')):
    i = np.arange(n)
    table = (i * (37 + 20 * k) + 90 * k) % (256 if lutbits == 8 else 65536)
    data = table.astype('<u2' if words == '1' or lutbits == 16 else np.uint8).tobytes()
    setattr(ds, colour + 'PaletteColorLookupTableDescriptor', [entries, first, lutbits])
    setattr(ds, colour + 'PaletteColorLookupTableData', data)
ds.PixelData = values.tobytes()
ds['PixelData'].VR = 'OW' if bits > 8 else 'OB'
meta = FileMetaDataset()
meta.MediaStorageSOPClassUID = ds.SOPClassUID
meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
meta.TransferSyntaxUID = syntax
ds.file_meta = meta
ds.preamble = b'\0' * 128
ds.is_little_endian = True
ds.is_implicit_VR = syntax == '1.2.840.10008.1.2'
ds.save_as(out, write_like_original=False)
)";
  // The reader gives 8 bits a channel, so pydicom's 16-bit results are cut to their high byte
  // before comparing. The third number of the descriptor is the entry size that decides this.
  const char* const check = R"(import sys, warnings
warnings.simplefilter('ignore')
import numpy, pydicom
from pydicom.pixel_data_handlers.util import apply_color_lut
ds = pydicom.dcmread(sys.argv[1])
want = apply_color_lut(ds.pixel_array, ds)
if ds.RedPaletteColorLookupTableDescriptor[2] == 16:
    want = want >> 8
got = numpy.fromfile(sys.argv[1] + '.rgb', dtype=numpy.uint8)
assert got.size == want.size, (got.size, want.shape)
wrong = int((got != want.reshape(-1)).sum())
assert wrong == 0, '%d samples differ' % wrong
)";
  WriteText(dir.File("write.py"), writer);
  WriteText(dir.File("check.py"), check);
  struct Case {
    const char* name;
    const char* syntax;
    // `first` is the stored value that maps to entry 0. An `entries` of 0 goes into the descriptor
    // as it is, while the writer script builds 65536 table entries for it.
    int bits, lutBits, entries, first;
    bool words;  // 8-bit entries one to a word
  } cases[] = {
      {"bytes", "1.2.840.10008.1.2.1", 8, 8, 200, 30, false},
      {"implicit", "1.2.840.10008.1.2", 8, 8, 200, 30, false},
      {"words", "1.2.840.10008.1.2.1", 8, 8, 100, 120, true},
      {"sixteen", "1.2.840.10008.1.2.1", 16, 16, 300, 1000, false},
      {"whole range", "1.2.840.10008.1.2", 16, 16, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(std::string(c.name) + ".dicom");
    std::string log;
    // The arguments follow the order in which the script unpacks `sys.argv[1:8]`. The path is
    // quoted because the name "whole range" contains a space.
    ASSERT_EQ(
        RunCommand("/usr/bin/python3 '" + dir.File("write.py") + "' '" + file + "' " + c.syntax + " " +
                       std::to_string(c.bits) + " " + std::to_string(c.lutBits) + " " + std::to_string(c.entries) +
                       " " + std::to_string(c.first) + " " + (c.words ? "1" : "0") + " 2>&1",
                   &log),
        0)
        << log;
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    ScriptedMessages messages;
    TFormatReadRequest request;
    request.Messages = &messages;
    ASSERT_NO_THROW(TFormatRegistry::Instance().ForFile(file)->Read(doc, file, request));
    ASSERT_EQ(doc.ImageCount(), 1);
    const tMultiRec& image = *doc.Images.Head();
    // The stored pixels are single indexes, yet the result is a 24-bit picture with the table
    // already applied, not a 256-colour one with a palette.
    EXPECT_EQ(image.Colors, kColors24Bit);
    // The size is fixed in the writer script as `rows, cols = 7, 11`; unequal sides reveal swapped
    // dimensions.
    ASSERT_EQ(image.Image.Width(), 11);
    ASSERT_EQ(image.Image.Height(), 7);
    WriteRgb(image, file + ".rgb");
    EXPECT_EQ(RunCommand("/usr/bin/python3 '" + dir.File("check.py") + "' '" + file + "' 2>&1", &log), 0) << log;
    EXPECT_TRUE(messages.alerts.empty());
  }
}

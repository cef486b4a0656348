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

std::vector<int16_t> Samples() {
  std::vector<int16_t> samples(30 * 20);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(int(i * 41) % 2000 - 900);
  return samples;
}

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
  for (int i = 0; i < 256; i += 51) EXPECT_EQ(image.Palette.Color32(i), 0xFF000000u | uint32_t(i) * 0x010101u);
  const std::vector<uint8_t> grey = StretchedGrey(Samples());
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(image.Image.Pixel(x, y), 0xFF000000u | grey[size_t(y * 30 + x)] * 0x010101u) << x << "," << y;
  EXPECT_TRUE(messages.alerts.empty());
}

TEST(MedicalOpen, FilesWithNothingToShowAreRefusedByName) {
  TempDir dir;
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
  };
  WriteText(dir.File("tiny.dicom"), std::string(200, 'x'));
  WriteScan(dir, "rle.dicom", "1.2.840.10008.1.2.5");
  WriteScan(dir, "jpeg.dicom", "1.2.840.10008.1.2.4.50");
  std::vector<uint8_t> cut = ReadBytes(WriteScan(dir, "cut.dicom", "1.2.840.10008.1.2"));
  cut.resize(cut.size() - 2);
  WriteBytes(dir.File("cut.dicom"), cut);
  WriteText(dir.File("escape.dicom"),
            "!INTERFILE :=\n!name of data file := ../../etc/passwd\n" + std::string(300, ' '));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(c.name);
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    ScriptedMessages messages;
    TFormatReadRequest request;
    request.Messages = &messages;
    try {
      TFormatRegistry::Instance().ForFile(file)->Read(doc, file, request);
      ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
      const std::string text = e.what();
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
  EXPECT_EQ(log, "0 30 20 256 0 0\n");
  ASSERT_EQ(RunCommand(tool + " '" + file + "' '" + dir.File("scan.png") + "' 2>&1", &log), 0) << log;
  // Writing the format is not offered.
  EXPECT_EQ(RunCommand(tool + " '" + dir.File("scan.png") + "' '" + dir.File("back.dicom") + "' 2>&1", &log), 1);
  WriteText(dir.File("bad.dicom"), std::string(200, 'x'));
  EXPECT_EQ(RunCommand(tool + " --list '" + dir.File("bad.dicom") + "' 2>&1", &log), 1);
  EXPECT_NE(log.find("bad.dicom"), std::string::npos) << log;
}

// python3-pydicom's own colour files read as pydicom reads them (YBR converted to RGB as its
// convert_color_space does), and its files without a picture size are refused.
TEST(MedicalOpen, PydicomsColourFilesHaveItsPixelsAndFilesWithoutSizeAreRefused) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  TempDir dir;
  const char* colour[] = {"SC_rgb_small_odd", "SC_rgb_jpeg_dcmd", "SC_ybr_full_422_uncompressed", "ExplVR_BigEnd"};
  const char* sizeless[] = {"meta_missing_tsyntax", "nested_priv_SQ"};
  std::string log;
  const int copied = RunCommand(
      "/usr/bin/python3 -c \"import shutil, sys\n"
      "try:\n from pydicom.data import get_testdata_file\nexcept ImportError:\n sys.exit(3)\n"
      "for n in sys.argv[2:]:\n shutil.copy(get_testdata_file(n + '.dcm'), sys.argv[1] + '/' + n + '.dicom')\" '" +
          dir.Path() +
          "' SC_rgb_small_odd SC_rgb_jpeg_dcmd SC_ybr_full_422_uncompressed ExplVR_BigEnd "
          "meta_missing_tsyntax nested_priv_SQ 2>&1",
      &log);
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
    std::vector<uint8_t> rgb;
    for (int y = 0; y < image.Image.Height(); ++y)
      for (int x = 0; x < image.Image.Width(); ++x) {
        const TColor32 c = image.Image.Pixel(x, y);
        rgb.insert(rgb.end(), {RedOf(c), GreenOf(c), BlueOf(c)});
      }
    WriteBytes(file + ".rgb", rgb);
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
      ADD_FAILURE() << "opened as " << doc.Images.Head()->Image.Width() << " x " << doc.Images.Head()->Image.Height();
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("there is no picture in this file"), std::string::npos) << e.what();
    }
    EXPECT_EQ(doc.ImageCount(), 0);
  }
}

// The scanner formats beside DICOM: hand-made Genesis, Somatom, Vision and Picker headers,
// ECAT 7 and PAR/REC files that python3-nibabel reads as well, Interfile and ECAT 7 files
// written by medcon, and the Interfile data-file name kept to the header's own folder.

#include "formats/medical_scanners.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "formats/medical_header.h"
#include "formats/medical_slice.h"
#include "platform/messages.h"
#include "tests/formats/medical_fixtures.h"

namespace {

// Keeps the texts in the order they were raised, so comparing with a whole vector checks their
// number and order as well as their wording.
std::vector<std::string> AlertTexts(const ScriptedMessages& messages) {
  std::vector<std::string> texts;
  for (const auto& a : messages.alerts) texts.push_back(a.text);
  return texts;
}

// Reads from memory, so no file called scan.dicom exists on the disk. This suits layouts whose
// pixels follow the header in the same bytes; the tests with a separate data file pass a real path
// instead.
MedicalHeaderRead ReadImage(const std::vector<uint8_t>& bytes, ScriptedMessages& messages) {
  MedicalMemorySource source(bytes.data(), bytes.size());
  return ReadMedicalHeader(source, "scan.dicom", messages);
}

// The slice the header describes, read from its pixel file.
MedicalGreySlice FirstSlice(const MedicalHeaderRead& read, ScriptedMessages& messages) {
  // The cache is new for each call, so no slice from an earlier read can be handed back. Slices
  // count from 1 here, while the Python scripts count planes from 0. A failed read is recorded and
  // the slice is returned as it stands.
  MedicalSliceCache cache;
  MedicalGreySlice grey;
  EXPECT_EQ(ReadMedicalSlice(read, 1, true, cache, grey, messages), MedicalSliceResult::Read);
  return grey;
}

// Stops at the first word that is not a whole number, so a stray warning in a script's output cuts
// the list short instead of failing. Callers therefore check the result's size or contents before
// using it as a reference.
std::vector<int16_t> NumbersOf(const std::string& text) {
  std::vector<int16_t> out;
  std::istringstream in(text);
  for (int v; in >> v;) out.push_back(int16_t(v));
  return out;
}

// An ECAT 7 volume of one matrix, X x Y x Z big-endian 16-bit samples i mod 30000 - 300,
// the main header's plane, frame and gate counts as given.
const char* const kEcatWriter = R"(
import struct, sys
import numpy as np
out, X, Y, Z, planes, frames, gates, ftype = sys.argv[1], *map(int, sys.argv[2:9])
main = bytearray(512)
main[0:9] = b'MATRIX72v'
struct.pack_into('>HH', main, 48, 0, ftype)
struct.pack_into('>H', main, 46, 72)
struct.pack_into('>HHH', main, 352, planes, frames, gates)
blocks = (X * Y * Z * 2 + 511) // 512
directory = bytearray(512)
struct.pack_into('>4I', directory, 0, 30, 2, 0, 1)
struct.pack_into('>4I', directory, 16, 0x01010001, 3, 3 + blocks, 1)
sub = bytearray(512)
struct.pack_into('>5H', sub, 0, 6, 3, X, Y, Z)
struct.pack_into('>f', sub, 26, 1.0)
a = (np.arange(X * Y * Z) % 30000 - 300).astype('>i2')
open(out, 'wb').write(bytes(main) + bytes(directory) + bytes(sub) + a.tobytes() + bytes(blocks * 512 - a.nbytes))
)";

}  // namespace

TEST(ScannerHeaders, FixedLayouts) {
  // Headers that are turned down before their size is read are expected to keep 1 x 1 and a start
  // of 0, as the "genesis modality" and "picker odd size" cases show.
  struct Case {
    std::string name;
    TByteImage file;
    int columns, rows;
    int64_t start;
    bool showable;
    MedicalCoding coding;
    std::vector<std::string> alerts;
  };
  // The word at base + 4 is the distance from the label to the pixels, 7904 - 3228 = 4676. With
  // the label at 3228 the pixels start at 7904; the tape case gives 3180 + 4676 + 4 = 7860. The
  // 8000 bytes do not hold the 32 x 24 x 2 = 1536 pixel bytes, which is enough here because this
  // test reads headers alone.
  auto genesis = [](size_t base, const std::string& modality, uint32_t compression) {
    TByteImage f(8000);
    f.Text(419, modality).Text(base, "IMGF").BE32(base + 4, 7904 - 3228).BE32(base + 8, 32).BE32(base + 12, 24);
    f.BE32(base + 16, 16).BE32(base + 20, compression);
    return f;
  };
  // Several file sizes are chosen so that header and pixels fit exactly: 6144 + 512 x 512 x 2 =
  // 530432 for Somatom, and 8192 + 256 x 256 x 2 = 139264 or 8192 + 512 x 512 x 2 = 532480 for
  // Picker. The Vision mosaic names 128 in its header but has 131072 pixel bytes, four times the
  // 32768 of one such image, hence 256 x 256.
  std::vector<Case> cases = {
      {"genesis", genesis(3228, "", 0), 32, 24, 7904, true, MedicalCoding::Plain, {}},
      // The tape format: the label 4 bytes further on.
      {"genesis tape MR", genesis(3180, "MR", 0), 32, 24, 7904 - 3228 + 3180 + 4, true, MedicalCoding::Plain, {}},
      {"genesis compressed", genesis(3228, "", 3), 32, 24, 7904, false, MedicalCoding::Compressed, {}},
      {"genesis packed", genesis(3228, "", 2), 32, 24, 7904, false, MedicalCoding::Packed, {}},
      {"genesis modality",
       genesis(3178, "PT?", 0),
       1,
       1,
       0,
       false,
       MedicalCoding::Plain,
       {"Is this a Genesis DAT image? The modality is PT?. Expected 'MR' or 'CT'."}},
      {"somatom", TByteImage(530432).Text(281, "SOMATOM"), 512, 512, 6144, true, MedicalCoding::Plain, {}},
      {"somatom plus",
       TByteImage(9000).Text(0, "SIEMENS").BE32(5340, 40).BE32(5344, 10),
       40,
       10,
       8192,
       true,
       MedicalCoding::Plain,
       {}},
      // A 2 x 2 mosaic of 128 x 128 images.
      {"vision mosaic",
       TByteImage(6144 + 131072).Text(96, "SIEMENS").BE32(2864, 128),
       256,
       256,
       6144,
       true,
       MedicalCoding::Plain,
       {}},
      {"vision single",
       TByteImage(6144 + 2 * 64 * 64).Text(96, "SIEMENS").BE32(2864, 64),
       64,
       64,
       6144,
       true,
       MedicalCoding::Plain,
       {}},
      {"picker 256", TByteImage(139264).Text(0, "*** "), 256, 256, 8192, true, MedicalCoding::Plain, {}},
      {"picker 512", TByteImage(532480).Text(0, "*** "), 512, 512, 8192, true, MedicalCoding::Plain, {}},
      {"picker odd size",
       TByteImage(10000).Text(0, "*** "),
       1,
       1,
       0,
       false,
       MedicalCoding::Plain,
       {"This file is the incorrect size to be a Picker image."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessages messages;
    const MedicalHeaderRead read = ReadImage(c.file.Bytes, messages);
    // Showable and Coding are checked apart: the compressed and packed files have a complete
    // header, with size and start filled in, and are still not showable.
    EXPECT_EQ(read.Showable(), c.showable);
    EXPECT_EQ(read.Coding, c.coding);
    EXPECT_EQ(AlertTexts(messages), c.alerts);
    EXPECT_EQ(read.Header.Columns, c.columns);
    EXPECT_EQ(read.Header.Rows, c.rows);
    EXPECT_EQ(read.Header.ImageStart, c.start);
    // Byte order and depth are checked for showable headers alone, as a refused one may have
    // stopped before setting them.
    if (c.showable) {
      EXPECT_FALSE(read.Header.LittleEndian);
      EXPECT_EQ(read.Header.BitsAllocated, 16);
    }
  }
}

// Calls the readers directly instead of through ReadMedicalHeader, so that their own checks are
// exercised whatever the choice of format would make of such a file.
TEST(ScannerHeaders, ReadersCalledOnFilesTooSmallForThem) {
  using Reader = void (*)(MedicalSource&, MedicalHeaderRead&, MessageService&);
  struct Case {
    std::string name;
    Reader reader;
    // 6143 and 8191 are one byte short of the places where Vision and Picker pixels start, 6144
    // and 8192. The larger sizes in the list get past the size check, so that the missing label or
    // maker is what stops the reader.
    size_t size;
    std::string alert;
  } cases[] = {
      {"genesis", ReadGenesisHeader, 3239, "This file is too small to be a Genesis DAT format image."},
      {"vision", ReadVisionHeader, 6143, "This file is to small to be a Siemens Magnetom Vision image."},
      {"picker", ReadPickerHeader, 8191, "This file is to small to be a Picker image."},
      {"ecat", ReadEcatHeader, 2047, "This file is to small to be a ECAT format image."},
      {"genesis without label", ReadGenesisHeader, 6000,
       "This image does not have the required label 'IMGF'. This is not a Genesis DAT image."},
      {"vision without maker", ReadVisionHeader, 7000,
       "Is this a Siemens Magnetom Vision image [Manufacturer tag should be 'SIEMENS']."},
      {"picker without stars", ReadPickerHeader, 139264,
       "Is this a Picker image? Expected '*** ' at the start of the file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TByteImage file(c.size);
    // The reader complains about a modality other than 'MR' or 'CT' with a different alert, so a
    // valid one is written to reach the check for the label.
    if (c.name == "genesis without label") file.Text(419, "CT");
    ScriptedMessages messages;
    MedicalHeaderRead read;
    MedicalMemorySource source(file.Bytes.data(), file.Bytes.size());
    c.reader(source, read, messages);
    EXPECT_FALSE(read.Showable());
    // Exactly one alert is expected: a reader has to stop at its first complaint and not go on to
    // report the next.
    EXPECT_EQ(AlertTexts(messages), std::vector<std::string>{c.alert});
  }
}

TEST(ScannerHeaders, EcatVolumeAgainstNibabel) {
  TempDir dir;
  const std::string file = dir.File("volume.v");
  std::string log;
  // The numbers are X, Y, Z, then the planes, frames and gates of the main header, then the file
  // type. Here the 47 planes agree with Z; EcatMainHeaderChecks passes a plane count that does
  // not.
  ASSERT_TRUE(RunPython(dir, kEcatWriter, "'" + file + "' 128 128 47 47 1 1 7", log)) << log;
  ScriptedMessages messages;
  const MedicalHeaderRead read = ReadMedicalHeader(file, messages);
  ASSERT_TRUE(read.Showable());
  EXPECT_EQ(read.Header.Columns, 128);
  EXPECT_EQ(read.Header.Rows, 128);
  // The main header, the directory and the matrix's subheader take one block of 512 bytes each, so
  // the samples start at 1536.
  EXPECT_EQ(read.Header.ImageStart, 3 * 512);
  EXPECT_FALSE(read.Header.LittleEndian);
  EXPECT_TRUE(messages.alerts.empty());
  // nibabel gives the volume flipped in y and z: its last plane, rows reversed, is the first.
  ASSERT_TRUE(RunPython(dir, R"(
import sys
import nibabel as nib
import numpy as np
img = nib.ecat.load(sys.argv[1])
assert img.shape == (128, 128, 47, 1), img.shape
r = img.get_subheaders().raw_data_from_fileobj(0, orientation='radiological')
print(' '.join(str(v) for v in np.flip(r[:, :, 46], axis=1).T.ravel()))
)",
                        "'" + file + "'", log))
      << log;
  const std::vector<int16_t> plane = NumbersOf(log);
  // A short list means the output held something other than numbers; going on would compare the
  // slice with a cut reference.
  ASSERT_EQ(plane.size(), 128u * 128u);
  // The writer stores sample 0 as 0 - 300. Finding it first shows that the script has undone
  // nibabel's flips, so the list is in file order. Within this plane the samples run from -300 to
  // 16083, and the `% 30000` never takes effect.
  EXPECT_EQ(plane[0], -300);
  EXPECT_EQ(FirstSlice(read, messages).Pixels, StretchedGrey(plane));
}

TEST(ScannerHeaders, EcatMainHeaderChecks) {
  TempDir dir;
  struct Case {
    std::string name, args;
    // Matters only for the cases with a plane count of 0, which are the ones that raise the
    // question. The cases of type 3 and 9 are refused without asking.
    int answer;  // to the planes/frames/gates question
    bool showable;
    std::vector<std::string> alerts;
    size_t questions;
  } cases[] = {
      {"no planes, go on", "8 8 2 0 1 1 7", mrYes, true, {}, 1},
      {"no planes, abort", "8 8 2 0 1 1 7", mrNo, false, {}, 1},
      {"type 3", "8 8 2 2 1 1 3", mrYes, false, {"Unusual ECAT filetype. Please contact the author."}, 0},
      {"type 9",
       "8 8 2 2 1 1 9",
       mrYes,
       false,
       {"This software does not recognize the ECAT file type. Selected filetype: 9"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One path serves each case in turn, as the writer script opens it with 'wb' and replaces what
    // was there.
    const std::string file = dir.File("main.v");
    std::string log;
    ASSERT_TRUE(RunPython(dir, kEcatWriter, "'" + file + "' " + c.args, log)) << log;
    ScriptedMessages messages;
    // The answer has to be queued before the read, because the question comes up while
    // ReadMedicalHeader is running.
    messages.Answer(c.answer);
    const MedicalHeaderRead read = ReadMedicalHeader(file, messages);
    EXPECT_EQ(read.Showable(), c.showable);
    EXPECT_EQ(AlertTexts(messages), c.alerts);
    // ASSERT, because the lines below index the first question and would run off an empty list.
    ASSERT_EQ(messages.questions.size(), c.questions);
    if (c.questions > 0) {
      // The numbers in brackets are the planes, frames and gates from the file, 0/1/1 for both
      // asking cases. The wording is compared as a whole, so its spelling here has to follow the
      // reader's text exactly.
      EXPECT_EQ(messages.questions[0].text,
                "Warning: on of the planes/frames/gates values is less than 1 [0/1/1]. Is this file really ECAT 7 "
                "format? Press abort to cancel conversion. ");
      EXPECT_EQ(messages.questions[0].yesCaption, "OK");
      // The captions replace the usual yes and no, so mrNo in the case list means "Abort" and has
      // to leave nothing showable.
      EXPECT_EQ(messages.questions[0].noCaption, "Abort");
    }
  }
}

TEST(ScannerHeaders, EcatDirectoryChainsEnd) {
  // A directory whose next block points back at itself, and one pointing past the file.
  for (uint32_t next : {2u, 1u, 0xFFFFFFu}) {
    SCOPED_TRACE(next);
    TByteImage f(4096);
    f.Text(0, "MATRIX72v").BE16(50, 7).BE16(352, 1).BE16(354, 1).BE16(356, 1);
    // Bytes 4 to 7 of a directory block name the next directory block. The entries from byte 16 on
    // stay zero, which is why no matrix is found.
    f.BE32(512 + 4, next);
    ScriptedMessages messages;
    const MedicalHeaderRead read = ReadImage(f.Bytes, messages);
    // No matrix listed: nothing to show.
    EXPECT_FALSE(read.Showable());
  }
  // Little-endian files: the file type reads above 255 big-endian.
  TByteImage f(4096);
  // A little-endian 7 is stored as the bytes 7, 0, which read big-endian as 0x0700 = 1792. That is
  // far above 255, and this is how the byte order is recognised.
  f.Text(0, "MATRIX72v").LE16(50, 7).LE16(352, 1).LE16(354, 1).LE16(356, 1);
  // The first directory entry starts at byte 16 of the block, with its first block at +4, its last
  // at +8 and a 1 at +12. Braced lists of characters are used because a string literal such as
  // "\3\0\0\0" would end at its first zero byte.
  f.Text(512 + 16 + 4, std::string{3, 0, 0, 0}).Text(512 + 16 + 8, std::string{8, 0, 0, 0});
  f.Text(512 + 16 + 12, std::string{1, 0, 0, 0});
  // The entry names block 3, so the subheader lies at (3 - 1) x 512 = 1024, with X, Y and Z at
  // bytes 4, 6 and 8.
  f.LE16(1024 + 4, 16).LE16(1024 + 6, 8).LE16(1024 + 8, 2);
  ScriptedMessages messages;
  const MedicalHeaderRead read = ReadImage(f.Bytes, messages);
  ASSERT_TRUE(read.Showable());
  EXPECT_TRUE(read.Header.LittleEndian);
  EXPECT_EQ(read.Header.Columns, 16);
  EXPECT_EQ(read.Header.Rows, 8);
  EXPECT_EQ(read.Header.ImageStart, 3 * 512);
}

namespace {

// `lines` has to end with its own line break, since the end mark is joined directly behind it.
std::string InterfileHeader(const std::string& lines) {
  return "!INTERFILE :=\r\n!imaging modality := nucmed\r\n" + lines + "!END OF INTERFILE :=\r\n";
}

}  // namespace

TEST(ScannerHeaders, InterfileKeys) {
  TempDir dir;
  const std::string data = dir.File("data.img");
  // Six samples fill the 3 x 2 size below. They run from -3 to 900, so the stretch gives (5 + 3) x
  // 255 / 903 = 2 for the first, and 2, 0, 255, 4, 0, 2 for the whole slice.
  const std::vector<int16_t> samples = {5, -3, 900, 12, 0, 7};
  WriteBytes(data, SampleBytes(samples, true));
  const std::string size = "!matrix size [1] := 3\r\n!matrix size [2] := 2\r\n";
  struct Case {
    std::string name, lines;
    bool showable;
    std::vector<std::string> alerts;
  } cases[] = {
      {"plain", size + "!name of data file := data.img\r\nimagedata byte order := LITTLEENDIAN\r\n", true, {}},
      // Found without regard to case.
      {"other case", size + "!name of data file := DATA.IMG\r\nimagedata byte order := littleendian\r\n", true, {}},
      {"unsigned",
       size + "!name of data file := data.img\r\n!number format := unsigned integer\r\n"
              "!number of bytes per pixel := 2\r\n",
       false,
       {"Warning: this Interfile image uses UNSIGNED 16-bit data [values 0..65535]. Analyze specifies SIGNED 16-bit "
        "data [-32768..32767]. Some images may not transfer well. [Future versions of Tarvelon should fix this]."}},
      {"wide",
       size + "!name of data file := data.img\r\n!number of bytes per pixel := 4\r\n",
       false,
       {"WARNING: The image " + data +
        " is a 32-bit integer data type. This software may display this as SIGNED data. Bits per voxel: 32"}},
      {"ascii", size + "!number format := ASCII\r\n", false, {"This software can not convert ASCII data type."}},
      {"real", size + "!name of data file := data.img\r\n!number format := short float\r\n", false, {}},
      {"parent folder", size + "!name of data file := ../data.img\r\n", false, {}},
      {"absolute", size + "!name of data file := /etc/passwd\r\n", false, {}},
      {"drive", size + "!name of data file := C:\\data.img\r\n", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The header sits beside data.img, the folder in which a data file name is looked up. It is
    // written again for each case.
    const std::string header = dir.File("scan.h33");
    WriteText(header, InterfileHeader(c.lines));
    ScriptedMessages messages;
    const MedicalHeaderRead read = ReadMedicalHeader(header, messages);
    EXPECT_EQ(read.Showable(), c.showable);
    EXPECT_EQ(AlertTexts(messages), c.alerts);
    if (c.showable) {
      // For the name DATA.IMG this expects the path as it is on the disk, data.img, and not the
      // header's spelling, which could not be opened where file names depend on case.
      EXPECT_EQ(read.PixelFile, data);
      EXPECT_TRUE(read.Header.LittleEndian);
      EXPECT_EQ(FirstSlice(read, messages).Pixels, StretchedGrey(samples));
    }
    // Real numbers are refused without an alert, so the coding is what tells this refusal from the
    // others.
    if (c.name == "real") {
      EXPECT_EQ(read.Coding, MedicalCoding::RealNumbers);
    }
    // These three raise no alert either; the reason is left in Problem. It has to speak of the
    // folder and not of a missing file. The drive form contains no forward slash, so looking for
    // "/" alone would not catch it.
    if (c.name == "parent folder" || c.name == "absolute" || c.name == "drive") {
      EXPECT_NE(read.Problem.find("not a file in the header's folder"), std::string::npos) << read.Problem;
    }
  }
}

TEST(ScannerHeaders, InterfileNumbers) {
  struct Case {
    std::string line;
    // Expected values for keys the line does not give are the defaults, 1 column and a start of 0.
    // A number that cannot be converted leaves the default as well, with the alert as its only
    // trace.
    int columns;
    int64_t start;
    std::vector<std::string> alerts;
  } cases[] = {
      {"!matrix size [x] := 64", 64, 0, {}},
      {"!matrix size [1] := +6.4E1 ; columns", 64, 0, {}},
      {"!data starting block := 3", 1, 3 * 2048, {}},
      {"!data offset in bytes := 1000", 1, 1000, {}},
      {"!matrix size [1] := 1.2.3", 1, 0, {"Unable to convert the string 1.2.3 to a number"}},
  };
  // The cases cover a letter as the index, a sign with an exponent and a trailing `;` remark
  // (+6.4E1 is 64), and a start counted in blocks of 2048 bytes, so block 3 is byte 6144.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The case's line ends in a bare "\n" while the lines around it end in "\r\n", so both line
    // ends have to be accepted within one header.
    const std::string text = InterfileHeader(c.line + "\n") + std::string(40, ' ');
    ScriptedMessages messages;
    const MedicalHeaderRead read = ReadImage(std::vector<uint8_t>(text.begin(), text.end()), messages);
    EXPECT_EQ(read.Header.Columns, c.columns);
    EXPECT_EQ(read.Header.ImageStart, c.start);
    EXPECT_EQ(AlertTexts(messages), c.alerts);
  }
}

TEST(ScannerHeaders, MedconInterfileAndEcat) {
  REQUIRE_PROGRAM("medcon");
  TempDir dir;
  std::vector<int16_t> samples(30 * 20);
  // 37 and 3000 share no factor, so the 600 samples are all different. They are also non-negative
  // and below 3000.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 37) % 3000);
  TDicomSpec spec;
  spec.Rows = 20;
  spec.Columns = 30;
  spec.Pixels = SampleBytes(samples, true);
  std::string log;
  ASSERT_TRUE(WriteDicom(dir, dir.File("a.dcm"), spec, log)) << log;
  // medcon runs inside the temporary folder because it is given a bare file name and the results
  // are looked for there. The `&&` makes a failure at any step fail the whole command.
  ASSERT_EQ(
      RunCommand("cd '" + dir.Path() + "' && medcon -f a.dcm -c intf 2>&1 && medcon -f a.dcm -c ecat7 2>&1", &log), 0)
      << log;

  // Interfile: a header and the data file it names.
  ScriptedMessages messages;
  const MedicalHeaderRead intf = ReadMedicalHeader(dir.File("m000-a.h33"), messages);
  ASSERT_TRUE(intf.Showable()) << intf.Problem;
  EXPECT_EQ(intf.PixelFile, dir.File("m000-a.i33"));
  EXPECT_EQ(intf.Header.Columns, 30);
  EXPECT_EQ(intf.Header.Rows, 20);
  const std::vector<uint8_t> written = ReadBytes(dir.File("m000-a.i33"));
  std::vector<int16_t> intfSamples;
  // Rebuilds the samples medcon wrote, low byte first; the conversion to int16_t restores the
  // sign. They are read back because medcon may store other values than it was given, so the
  // reader is judged by what is really in the file. The original samples are then compared by
  // their greys, which an offset or a scale hardly touches.
  for (size_t i = 0; i + 1 < written.size(); i += 2) intfSamples.push_back(int16_t(written[i] | written[i + 1] << 8));
  EXPECT_EQ(FirstSlice(intf, messages).Pixels, StretchedGrey(intfSamples));
  // medcon keeps the picture: its samples order as ours do.
  EXPECT_EQ(StretchedGrey(intfSamples), StretchedGrey(samples));

  const MedicalHeaderRead ecat = ReadMedicalHeader(dir.File("m000-a.v"), messages);
  ASSERT_TRUE(ecat.Showable());
  EXPECT_EQ(ecat.Header.Columns, 30);
  EXPECT_EQ(ecat.Header.Rows, 20);
  // Compared with the greys of the original samples directly, without reading the ECAT file's
  // bytes back first.
  EXPECT_EQ(FirstSlice(ecat, messages).Pixels, StretchedGrey(samples));
  // The same messages object served both files, so this covers the Interfile reads as well.
  EXPECT_TRUE(messages.alerts.empty());
}

namespace {

// A PAR file nibabel reads (the version 4.2 layout), with the general lines of the older
// layout, which give our reader the slice size, after its end mark where nibabel stops.
const char* const kParWriter = R"(
import sys
out, cols, rows, slices, slopes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
general = [
    ('Patient name', 'phantom'), ('Examination name', 'test'), ('Protocol name', 'synthetic'),
    ('Examination date/time', '2020.01.01 / 10:00:00'), ('Series Type', 'Image   MRSERIES'),
    ('Acquisition nr', '1'), ('Reconstruction nr', '1'), ('Scan Duration [sec]', '10'),
    ('Max. number of cardiac phases', '1'), ('Max. number of echoes', '1'),
    ('Max. number of slices/locations', str(slices)), ('Max. number of dynamics', '1'),
    ('Max. number of mixes', '1'), ('Patient position', 'Head First Supine'),
    ('Preparation direction', 'Anterior-Posterior'), ('Technique', 'T1TFE'),
    ('Scan resolution  (x, y)', '%d  %d' % (cols, rows)), ('Scan mode', 'MS'),
    ('Repetition time [ms]', '9.8'), ('FOV (ap,fh,rl) [mm]', '250.000  250.000  50.000'),
    ('Water Fat shift [pixels]', '3.5'), ('Angulation midslice(ap,fh,rl)[degr]', '0.000  0.000  0.000'),
    ('Off Centre midslice(ap,fh,rl) [mm]', '0.000  0.000  0.000'),
    ('Flow compensation <0=no 1=yes> ?', '0'), ('Presaturation     <0=no 1=yes> ?', '0'),
    ('Phase encoding velocity [cm/sec]', '0.000000  0.000000  0.000000'),
    ('MTC               <0=no 1=yes> ?', '0'), ('SPIR              <0=no 1=yes> ?', '0'),
    ('EPI factor        <0,1=no EPI>', '1'), ('Dynamic scan      <0=no 1=yes> ?', '0'),
    ('Diffusion         <0=no 1=yes> ?', '0'), ('Diffusion echo time [ms]', '0.0000'),
    ('Max. number of diffusion values', '1'), ('Max. number of gradient orients', '1'),
    ('Number of label types   <0=no ASL>', '0'),
]
lines = ['# === DATA DESCRIPTION FILE ======================================================', '#',
         '# CLINICAL TRYOUT             Research image export tool     V4.2', '#',
         '# === GENERAL INFORMATION ========================================================', '#']
lines += ['.    %-35s:   %s' % kv for kv in general]
lines += ['#', '# === IMAGE INFORMATION ==========================================================', '']
for s in range(slices):
    lines.append('  %d 1 1 1 0 2 %d 16 %s %d %d 0.00000 1.00000 1.00000e+000 100 200 0.00 0.00 0.00 0.00 0.00 '
                 '%0.2f 5.000 0.000 0 1 0 2 1.000 1.000 4.60 0.00 0.00 0.00 1 15.00 0 0 0 0 0.0 1 1 0 0 0 0 0 0 0'
                 % (s + 1, s, slopes.split(',')[s], cols, rows, s * 5.0))
lines += ['', '# === END OF DATA DESCRIPTION FILE ===============================================',
          '.    Recon resolution (x, y)            :   %d  %d' % (cols, rows),
          '.    Image pixel size [8 or 16 bits]    :   16']
open(out, 'w', newline='\r\n').write('\n'.join(lines) + '\n')
)";

}  // namespace

TEST(ScannerHeaders, ParRecAgainstNibabel) {
  TempDir dir;
  // The capital extension is deliberate, like that of the REC file written below: both names have
  // to be recognised in either case.
  const std::string par = dir.File("scan.PAR");
  std::string log;
  // The ninth number of an image line is the same on every line.
  ASSERT_TRUE(RunPython(dir, kParWriter, "'" + par + "' 16 12 3 100,100,100", log)) << log;
  std::vector<int16_t> samples(16 * 12 * 3);
  // `i` is unsigned, so the subtraction wraps for small remainders and the conversion to int16_t
  // brings the negative value back: i = 0 gives -500.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 53) % 3000 - 500);
  // The REC file ends in capitals where our reader looks for ".rec".
  WriteBytes(dir.File("scan.REC"), SampleBytes(samples, true));

  ScriptedMessages messages;
  const MedicalHeaderRead read = ReadMedicalHeader(par, messages);
  ASSERT_TRUE(read.Showable()) << read.Problem;
  // The path has to carry the name as it is on the disk, scan.REC, since that is the file the
  // slice is read from.
  EXPECT_EQ(read.PixelFile, dir.File("scan.REC"));
  EXPECT_TRUE(read.Header.LittleEndian);
  EXPECT_EQ(read.Header.Columns, 16);
  EXPECT_EQ(read.Header.Rows, 12);
  EXPECT_TRUE(messages.alerts.empty());

  // `get_unscaled` returns the stored integers, without the slope written in the PAR file. nibabel
  // indexes x first, so the transpose puts the slice back into rows as the REC file has them.
  ASSERT_TRUE(RunPython(dir, R"(
import sys
import nibabel as nib
import numpy as np
img = nib.load(sys.argv[1])
assert img.shape == (16, 12, 3), img.shape
d = np.asanyarray(img.dataobj.get_unscaled())
print(' '.join(str(v) for v in d[:, :, 0].T.ravel()))
)",
                        "'" + par + "'", log))
      << log;
  const std::vector<int16_t> first = NumbersOf(log);
  // Confirms that nibabel sees the first 16 x 12 = 192 samples as slice 0. This proves the PAR and
  // REC pair sound before our reader is measured against it.
  ASSERT_EQ(first, std::vector<int16_t>(samples.begin(), samples.begin() + 16 * 12));
  EXPECT_EQ(FirstSlice(read, messages).Pixels, StretchedGrey(first));

  // The ninth number varies: the reader stops with its warning.
  ASSERT_TRUE(RunPython(dir, kParWriter, "'" + par + "' 16 12 3 100,100,50", log)) << log;
  // A separate object keeps this warning apart from the reads above. The REC file is unchanged, so
  // the refusal can only come from the third slope, 50 where the others are 100.
  ScriptedMessages varying;
  EXPECT_FALSE(ReadMedicalHeader(par, varying).Showable());
  EXPECT_EQ(AlertTexts(varying), std::vector<std::string>{"Warning: PAR file conversion is being aborted: scaling "
                                                          "slope varies between slices."});

  // Version 4 alone (no general line with the resolution): refused, not a picture of 1 x 1.
  ASSERT_TRUE(RunPython(dir, kParWriter, "'" + par + "' 16 12 3 100,100,100", log)) << log;
  std::vector<uint8_t> bytes = ReadBytes(par);
  std::string text(bytes.begin(), bytes.end());
  const size_t resolution = text.find(".    Recon resolution");
  // ASSERT, because erasing at npos would throw and end the test with a less useful message.
  ASSERT_NE(resolution, std::string::npos);
  // The count reaches one past the line's end, so the whole line goes and no empty one is left.
  // The image lines still carry 16 and 12, yet the reader is expected not to take the size from
  // them.
  text.erase(resolution, text.find('\n', resolution) + 1 - resolution);
  WriteText(par, text);
  ScriptedMessages version4;
  const MedicalHeaderRead refused = ReadMedicalHeader(par, version4);
  EXPECT_FALSE(refused.Showable());
  // Problem has to name the missing line; a refusal for another reason, such as the data file,
  // would not satisfy this.
  EXPECT_NE(refused.Problem.find("no reconstruction resolution"), std::string::npos) << refused.Problem;
}

TEST(ScannerHeaders, TextHeadersCutShortByTheDisk) {
  // A file that ends before the size it had when opened (shrunk while read).
  class ShrunkBytes : public MemoryByteSource {
   public:
    using MemoryByteSource::MemoryByteSource;
    // Reports 100 bytes more than can be read, so a reader that trusts the size asks for bytes
    // that are no longer there.
    uint64_t Size() const override { return MemoryByteSource::Size() + 100; }
    bool ReadAt(uint64_t position, void* buffer, size_t count) const override {
      // The real end is checked through the qualified call, because a plain Size() would reach the
      // override above with its 100 extra bytes. A read that crosses the end fails as a whole and
      // gives no partial data.
      return position + count <= MemoryByteSource::Size() && MemoryByteSource::ReadAt(position, buffer, count);
    }
  };
  // One text for each of the two headers read as text, Interfile and PAR. Both begin with a valid
  // mark, so the reader recognises the format before the short read stops it.
  for (const std::string& text :
       {InterfileHeader("!matrix size [1] := 4\r\n"),
        std::string("# === DATA DESCRIPTION FILE ===\r\n.  Recon resolution (x, y) : 4 4\r\n")}) {
    SCOPED_TRACE(text.substr(0, 12));
    // `shrunk` is given a pointer into `bytes`, so `bytes` is declared first and outlives it.
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    ShrunkBytes shrunk(bytes.data(), bytes.size());
    MedicalSource source(shrunk);
    ScriptedMessages messages;
    const MedicalHeaderRead read = ReadMedicalHeader(source, "scan.dicom", messages);
    EXPECT_FALSE(read.MedicalHeaderValid);
    EXPECT_FALSE(read.Showable());
    // A single alert is expected; the reader must not go on to interpret part of a header and
    // complain about that too.
    EXPECT_EQ(AlertTexts(messages), std::vector<std::string>{"Disk error: Unable to read full input file."});
  }
}

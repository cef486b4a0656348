// TIFF colour read as other readers show it: CIELab pages as python3-pil turns them into sRGB
// through colour management, associated alpha taken out of the colours as ImageMagick and
// python3-pil do (16 and 8 bits, strips and tiles, planes together and apart), and the eight
// orientations as python3-pil's ImageOps.exif_transpose turns them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"
#include "tests/support/test_support.h"

namespace {

// Runs a Python script with the system's interpreter (which has python3-pil) and returns what it
// writes to standard output.
std::vector<uint8_t> Python(const TempDir& dir, const std::string& script, const std::string& args) {
  const std::string file = dir.File("script.py");
  WriteText(file, script);
  std::string out;
  EXPECT_EQ(RunCommand("/usr/bin/python3 '" + file + "' " + args, &out), 0) << out;
  return {out.begin(), out.end()};
}

std::vector<uint8_t> Channels(const RasterImage& image, bool alpha) {
  std::vector<uint8_t> out;
  for (TColor32 c : image.First().pixels) {
    out.insert(out.end(), {RedOf(c), GreenOf(c), BlueOf(c)});
    if (alpha) out.push_back(AlphaOf(c));
  }
  return out;
}

void RequirePil() {
  if (RunCommand("/usr/bin/python3 -c 'import PIL.ImageCms' 2>/dev/null") == 0) return;
  if (RunningUnderCi()) FAIL() << "checker missing under CI: python3-pil";
  GTEST_SKIP() << "checker not installed: python3-pil";
}

}  // namespace

// A photograph in L*a*b* (python3-pil's own hopper picture turned into LAB, as its test images
// are) and the greys from black to white: ours within a few levels of python3-pil's
// colour-managed conversion; white is white (libtiff's RGBA helper made it cream, 255 252 222)
// and the greys are ImageMagick's too. (Colours past the edge of sRGB are clipped differently
// by each reader, so the photograph's colours, all within it, stand for the colours.)
TEST(TiffColour, CieLabPagesAreShownAsColourManagedReadersShowThem) {
  RequirePil();
  REQUIRE_PROGRAM("convert");
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  TempDir dir;
  const std::string photo = dir.File("hopper.Lab.tif"), table = dir.File("lab.tif");
  Python(dir, R"(import sys
from PIL import Image, ImageCms
src = Image.open(sys.argv[1]).convert('RGB')
to_lab = ImageCms.buildTransform(ImageCms.createProfile('sRGB'), ImageCms.createProfile('LAB'), 'RGB', 'LAB')
ImageCms.applyTransform(src, to_lab).save(sys.argv[2])
values = [(l, 128, 128) for l in range(0, 256, 17)]
table = Image.new('LAB', (len(values), 1))
table.putdata(values)
table.save(sys.argv[3])
)",
         "'" + corpus + "/pillow/hopper.png' '" + photo + "' '" + table + "'");
  const std::string pilRead = R"(import sys
from PIL import Image, ImageCms
im = Image.open(sys.argv[1])
assert im.mode == 'LAB', im.mode
to_rgb = ImageCms.buildTransform(ImageCms.createProfile('LAB'), ImageCms.createProfile('sRGB'), 'LAB', 'RGB')
sys.stdout.buffer.write(ImageCms.applyTransform(im, to_rgb).tobytes())
)";
  // The photograph's samples widened to 16 bits (L x 257, a and b x 256), which python3-pil does
  // not read: against its reading of the 8-bit file.
  const std::string deep = dir.File("hopper.Lab16.tif");
  Python(dir, R"(import struct, sys
import numpy as np
from PIL import Image
source, out = sys.argv[1:3]
im = Image.open(source)
data = open(source, 'rb').read()
raw = np.frombuffer(b''.join(data[o:o + n] for o, n in zip(im.tag_v2[273], im.tag_v2[279])), np.uint8)
lab = raw.reshape(im.height, im.width, 3)
wide = np.empty(lab.shape, '<u2')
wide[..., 0] = lab[..., 0].astype(np.uint32) * 257
wide[..., 1:] = (lab[..., 1:].view(np.int8).astype(np.int32) * 256).astype('<i2').view('<u2')
pixels = wide.tobytes()
entries = [(256, 4, im.width), (257, 4, im.height), (258, 3, 8 + len(pixels) + 2 + 9 * 12 + 4), (259, 3, 1),
           (262, 3, 8), (273, 4, 8), (277, 3, 3), (278, 4, im.height), (279, 4, len(pixels))]
ifd = struct.pack('<H', len(entries))
for tag, kind, value in entries:
    count = 3 if tag == 258 else 1  # the three sample widths lie after the directory
    field = struct.pack('<I', value) if kind == 4 or count > 1 else struct.pack('<HH', value, 0)
    ifd += struct.pack('<HHI', tag, kind, count) + field
open(out, 'wb').write(b'II*\0' + struct.pack('<I', 8 + len(pixels)) + pixels + ifd + b'\0' * 4 + struct.pack('<3H', 16, 16, 16))
)",
         "'" + photo + "' '" + deep + "'");
  for (const auto& [path, reference] : {std::pair{photo, photo}, std::pair{table, table}, std::pair{deep, photo}}) {
    SCOPED_TRACE(path);
    const RasterImage ours = ReadImageFile(path);
    const std::vector<uint8_t> mine = Channels(ours, false);
    const std::vector<uint8_t> theirs = Python(dir, pilRead, "'" + reference + "'");
    ASSERT_EQ(mine.size(), theirs.size());
    int most = 0;
    double sum = 0;
    for (size_t i = 0; i < mine.size(); ++i) {
      const int d = std::abs(int(mine[i]) - int(theirs[i]));
      most = std::max(most, d);
      sum += d;
    }
    // python3-pil's 8-bit colour transform works through interpolated tables: a few levels apart.
    EXPECT_LE(most, 10);
    EXPECT_LE(sum / double(mine.size()), 1.5);
  }
  // The greys (a = b = 0), white last.
  const RasterImage ours = ReadImageFile(table);
  EXPECT_EQ(ours.First().At(15, 0), 0xFFFFFFFFu);
  EXPECT_EQ(ours.First().At(0, 0), 0xFF000000u);
  std::string magick;
  ASSERT_EQ(RunCommand("convert '" + table + "' -depth 8 rgb:-", &magick), 0);
  ASSERT_EQ(magick.size(), size_t(ours.Width()) * 3);
  for (int x = 0; x < 16; ++x) {
    const TColor32 c = ours.First().At(x, 0);
    const uint8_t mine[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
    for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(int(mine[k]) - int(uint8_t(magick[x * 3 + k]))), 2) << x;
  }
}

// Associated (premultiplied) alpha: the alpha is kept and taken out of the colours, at 16 bits
// in strips, tiles and separate planes, and at 8 bits. ImageMagick writes the strip and tile
// files; its separate-plane writer multiplies blue by the alpha twice, so those files lay out
// the samples of its 16-bit strip file plane by plane here. ImageMagick's reading of that strip
// file is the reference of every 16-bit layout, python3-pil's of the 8-bit file. Straight alpha
// at 16 bits is kept as it is.
TEST(TiffColour, AssociatedAlphaIsTakenOutOfTheColours) {
  RequirePil();
  REQUIRE_PROGRAM("convert");
  REQUIRE_PROGRAM("tiffinfo");
  TempDir dir;
  const std::string source = dir.File("source.png");
  Python(dir, R"(import sys
from PIL import Image
im = Image.new('RGBA', (40, 18))
im.putdata([((x * 11) % 256, (y * 15) % 256, ((x + y) * 7) % 256, (0, 40, 128, 200, 255)[x // 8])
            for y in range(18) for x in range(40)])
im.save(sys.argv[1])
)",
         "'" + source + "'");
  // The samples of a 16-bit strip file, plane by plane, in strips or 16 x 16 tiles.
  const std::string planes = R"(import struct, sys
import numpy as np
from PIL import Image
source, out, tiled = sys.argv[1], sys.argv[2], sys.argv[3] == '1'
im = Image.open(source)
data = open(source, 'rb').read()
order = '<' if data[:2] == b'II' else '>'
raw = b''.join(data[o:o + n] for o, n in zip(im.tag_v2[273], im.tag_v2[279]))
samples = np.frombuffer(raw, order + 'u2').reshape(im.height, im.width, 4)
blocks = []
for k in range(4):
    plane = samples[:, :, k].astype('<u2')
    if not tiled:
        blocks.append(plane.tobytes())
        continue
    for y in range(0, im.height, 16):
        for x in range(0, im.width, 16):
            tile = np.zeros((16, 16), '<u2')
            part = plane[y:y + 16, x:x + 16]
            tile[:part.shape[0], :part.shape[1]] = part
            blocks.append(tile.tobytes())
offsets, at = [], 8
for b in blocks:
    offsets.append(at)
    at += len(b)
entries = [(256, 3, [im.width]), (257, 3, [im.height]), (258, 3, [16] * 4), (259, 3, [1]), (262, 3, [2]),
           (277, 3, [4]), (284, 3, [2]), (338, 3, [1])]
if tiled:
    entries += [(322, 3, [16]), (323, 3, [16]), (324, 4, offsets), (325, 4, [len(b) for b in blocks])]
else:
    entries += [(273, 4, offsets), (278, 3, [im.height]), (279, 4, [len(b) for b in blocks])]
entries.sort()
extra_at = at + 2 + 12 * len(entries) + 4
ifd, extra = struct.pack('<H', len(entries)), b''
for tag, kind, values in entries:
    packed = struct.pack('<%d%s' % (len(values), 'H' if kind == 3 else 'I'), *values)
    if len(packed) <= 4:
        ifd += struct.pack('<HHI', tag, kind, len(values)) + packed.ljust(4, b'\0')
    else:
        ifd += struct.pack('<HHII', tag, kind, len(values), extra_at + len(extra))
        extra += packed
open(out, 'wb').write(b'II*\0' + struct.pack('<I', at) + b''.join(blocks) + ifd + b'\0' * 4 + extra)
)";
  struct Case {
    const char* name;
    const char* options;    // convert's, for the file read; empty: laid out plane by plane
    const char* reference;  // the file whose outside reading is the reference
    bool byPil;
    const char* alpha;  // what tiffinfo says of the extra sample
  } cases[] = {
      {"strips16", "-depth 16 -define tiff:alpha=associated", "strips16", false, "assoc-alpha"},
      {"tiles16", "-depth 16 -define tiff:alpha=associated -define tiff:tile-geometry=16x16", "strips16", false,
       "assoc-alpha"},
      {"planes16", "", "strips16", false, "assoc-alpha"},
      {"tiledplanes16", "", "strips16", false, "assoc-alpha"},
      {"strips8", "-depth 8 -define tiff:alpha=associated", "strips8", true, "assoc-alpha"},
      {"straight16", "-depth 16 -define tiff:alpha=unassociated", "straight16", false, "unassoc-alpha"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File(std::string(c.name) + ".tif");
    if (*c.options)
      ASSERT_EQ(RunCommand("convert '" + source + "' " + c.options + " -compress none '" + path + "'"), 0) << c.name;
    else
      Python(dir, planes, "'" + dir.File("strips16.tif") + "' '" + path + "' " + (c.name[0] == 't' ? "1" : "0"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(std::string(c.name) + ".tif");
    std::string info;
    ASSERT_EQ(RunCommand("tiffinfo '" + path + "' 2>/dev/null", &info), 0);
    ASSERT_NE(info.find(c.alpha), std::string::npos) << info;
    const RasterImage ours = ReadImageFile(path);
    ASSERT_EQ(ours.Width(), 40);
    ASSERT_EQ(ours.Height(), 18);
    const std::string reference = dir.File(std::string(c.reference) + ".tif");
    std::vector<uint8_t> theirs;
    if (c.byPil) {
      theirs = Python(dir,
                      "import sys\nfrom PIL import Image\n"
                      "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())\n",
                      "'" + reference + "'");
    } else {
      std::string raw;
      ASSERT_EQ(RunCommand("convert '" + reference + "' -depth 8 rgba:-", &raw), 0);
      theirs.assign(raw.begin(), raw.end());
    }
    const std::vector<uint8_t> mine = Channels(ours, true);
    ASSERT_EQ(mine.size(), theirs.size());
    int wrong = 0;
    for (size_t i = 0; i < mine.size(); i += 4) {
      // Fully transparent pixels have no colour to compare.
      const int channels = theirs[i + 3] == 0 ? 1 : 4;
      for (int k = 0; k < channels; ++k) {
        const size_t at = k == 0 ? i + 3 : i + size_t(k) - 1;
        if (std::abs(int(mine[at]) - int(theirs[at])) > 1 && ++wrong <= 5)
          ADD_FAILURE() << "pixel " << i / 4 << " sample " << at % 4 << ": " << int(mine[at]) << " not "
                        << int(theirs[at]);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// The orientation tag's eight values, on a page read from its samples (RGB) and on one read
// through libtiff's RGBA interface (palette): the picture python3-pil's exif_transpose gives.
TEST(TiffColour, OrientationsTurnThePictureAsExifTransposeDoes) {
  RequirePil();
  TempDir dir;
  // The file is written with the orientation tag; the picture as made, given the same
  // orientation in its EXIF data, is what exif_transpose turns. (python3-pil's TIFF reader turns
  // a page itself as it loads, by the same table, so exif_transpose of the file read would turn
  // it twice.)
  const std::string make = R"(import sys
from PIL import Image, ImageOps
mode, orientation, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
im = Image.new('RGB', (5, 3))
im.putdata([(x * 60, y * 120, 255 - x * 20 - y * 50) for y in range(3) for x in range(5)])
if mode == 'P':
    im = im.quantize(16)
im.save(path, tiffinfo={274: orientation})
exif = Image.Exif()
exif[0x0112] = orientation
im.info['exif'] = exif.tobytes()
turned = ImageOps.exif_transpose(im).convert('RGB')
sys.stdout.buffer.write(bytes([turned.width, turned.height]) + turned.tobytes())
)";
  for (const char* mode : {"RGB", "P"})
    for (int orientation = 1; orientation <= 8; ++orientation) {
      SCOPED_TRACE(std::string(mode) + " orientation " + std::to_string(orientation));
      const std::string path = dir.File(std::string(mode) + std::to_string(orientation) + ".tif");
      const std::vector<uint8_t> theirs =
          Python(dir, make, std::string(mode) + " " + std::to_string(orientation) + " '" + path + "'");
      ASSERT_GE(theirs.size(), 2u);
      const RasterImage ours = ReadImageFile(path);
      EXPECT_EQ(ours.Width(), theirs[0]);
      EXPECT_EQ(ours.Height(), theirs[1]);
      EXPECT_EQ(Channels(ours, false), std::vector<uint8_t>(theirs.begin() + 2, theirs.end()));
    }
}

namespace {

// A one-row grey (1 sample) or RGB (3 samples) TIFF of signed samples covering their whole
// range, the least and largest values and those around 0 at its end.
const char* kSignedTiffScript = R"(import struct, sys
import numpy as np
bits, spp, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
lo, hi = (-32768, 32768) if bits == 16 else (-128, 128)
vals = np.arange(lo, hi, max(1, (hi - lo) // 4096), dtype=np.int64)
vals = np.concatenate([vals, [lo, lo + 1, -1, 0, 1, hi - 2, hi - 1]])
w = len(vals) // spp
px = vals[len(vals) - w * spp:].astype('<i2' if bits == 16 else 'i1').tobytes()
entries = [(256, 4, w), (257, 4, 1), (258, 3, bits), (259, 3, 1), (262, 3, 2 if spp == 3 else 1), (273, 4, 8),
           (277, 3, spp), (278, 4, 1), (279, 4, len(px)), (339, 3, 2)]
ifd, extra = struct.pack('<H', len(entries)), b''
for t, k, v in entries:
    n = spp if t in (258, 339) else 1
    if n > 1:
        ifd += struct.pack('<HHII', t, k, n, 8 + len(px) + 2 + 12 * len(entries) + 4 + len(extra))
        extra += struct.pack('<%dH' % n, *([v] * n))
    else:
        ifd += struct.pack('<HHI', t, k, 1) + (struct.pack('<I', v) if k == 4 else struct.pack('<HH', v, 0))
open(out, 'wb').write(b'II*\0' + struct.pack('<I', 8 + len(px)) + px + ifd + b'\0' * 4 + extra)
)";

}  // namespace

// Signed samples (SampleFormat 2) spread their range over 0..255 rather than being read as
// unsigned (where -1 would be the brightest value and 32767 come out as 127): 16-bit grey
// exactly as ImageMagick shows it, python3-pil's own test file among them; 8-bit grey and
// 16-bit RGB, which no outside reader here maps, from black at the least value to white at the
// largest, never darker for a larger value.
TEST(TiffColour, SignedSamplesSpreadTheirRangeOverTheLevels) {
  RequirePil();
  REQUIRE_PROGRAM("convert");
  TempDir dir;
  std::vector<std::string> byMagick = {dir.File("grey16.tif")};
  Python(dir, kSignedTiffScript, "16 1 '" + byMagick[0] + "'");
  const std::string corpus = CorpusDir();
  if (!corpus.empty()) byMagick.push_back(corpus + "/pillow/16bit.s.tif");
  for (const std::string& path : byMagick) {
    SCOPED_TRACE(path);
    std::string magick;
    ASSERT_EQ(RunCommand("convert '" + path + "' -depth 8 gray:-", &magick), 0);
    const RasterImage ours = ReadImageFile(path);
    std::vector<uint8_t> mine;
    for (TColor32 c : ours.First().pixels) {
      EXPECT_EQ(RedOf(c), GreenOf(c));
      EXPECT_EQ(AlphaOf(c), 255);
      mine.push_back(RedOf(c));
    }
    EXPECT_EQ(mine, std::vector<uint8_t>(magick.begin(), magick.end()));
  }
  if (!corpus.empty()) {
    // The diagonal holds 32767, the rest 0.
    const RasterImage sample = ReadImageFile(corpus + "/pillow/16bit.s.tif");
    EXPECT_EQ(sample.First().At(3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(sample.First().At(4, 3), 0xFF7F7F7Fu);
  }
  for (const char* layout : {"8 1", "16 3"}) {
    SCOPED_TRACE(layout);
    const std::string path = dir.File("signed.tif");
    Python(dir, kSignedTiffScript, std::string(layout) + " '" + path + "'");
    const RasterImage ours = ReadImageFile(path);
    const std::vector<TColor32>& px = ours.First().pixels;
    ASSERT_GE(px.size(), 8u);
    // The row ends with the least value, the one after it, -1, 0, 1 and the two largest (of
    // each pixel's samples where there are three).
    const bool rgb = std::string(layout) == "16 3";
    if (!rgb) {
      const size_t n = px.size();
      EXPECT_EQ(px[n - 7], 0xFF000000u);
      EXPECT_LT(RedOf(px[n - 5]), RedOf(px[n - 4]));  // -1 below 0
      EXPECT_EQ(px[n - 1], 0xFFFFFFFFu);
    }
    EXPECT_EQ(RedOf(px[0]), 0);
    for (size_t i = 1; i + 7 < px.size(); ++i) EXPECT_LE(RedOf(px[i - 1]), RedOf(px[i])) << i;
  }
}

// A four-sample RGB page without an extra-samples tag, whose fourth sample libtiff reports as
// unspecified (python3-pil's test file): that sample is the alpha, as python3-pil and
// ImageMagick read it, seven pixels in eight transparent.
TEST(TiffColour, AFourthSampleWithoutExtraSamplesTagIsAlpha) {
  RequirePil();
  REQUIRE_PROGRAM("tiffinfo");
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::string path = corpus + "/pillow/tiff_wrong_bits_per_sample_3.tiff";
  std::string info;
  RunCommand("tiffinfo '" + path + "' 2>&1", &info);
  ASSERT_EQ(info.find("Extra Samples"), std::string::npos) << info;
  const RasterImage ours = ReadImageFile(path);
  TempDir dir;
  const std::vector<uint8_t> theirs = Python(dir, R"(import sys
from PIL import Image
sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('RGBA').tobytes())
)",
                                             "'" + path + "'");
  const std::vector<uint8_t> mine = Channels(ours, true);
  ASSERT_EQ(mine.size(), theirs.size());
  size_t transparent = 0, alphaWrong = 0, colourWrong = 0;
  for (size_t i = 0; i < mine.size(); i += 4) {
    transparent += mine[i + 3] == 0;
    alphaWrong += mine[i + 3] != theirs[i + 3];
    if (theirs[i + 3] != 0)
      for (int k = 0; k < 3; ++k) colourWrong += mine[i + k] != theirs[i + k];
  }
  EXPECT_EQ(alphaWrong, 0u);
  EXPECT_EQ(colourWrong, 0u);
  EXPECT_NEAR(double(transparent) / double(mine.size() / 4), 0.875, 0.01);
}

// The picture types read by our own decoders (Silicon Graphics, GEM bit images), against the
// readings of PIL, ImageMagick and netpbm; hostile and cut files end with EInvalidImage or say
// how many rows they gave.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/byte_order.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> OurRgb(const RasterImage& image) {
  std::vector<uint8_t> rgb;
  for (TColor32 c : image.First().pixels) {
    rgb.push_back(RedOf(c));
    rgb.push_back(GreenOf(c));
    rgb.push_back(BlueOf(c));
  }
  return rgb;
}

std::vector<uint8_t> OurRgba(const RasterImage& image) {
  std::vector<uint8_t> rgba;
  for (TColor32 c : image.First().pixels) {
    rgba.push_back(RedOf(c));
    rgba.push_back(GreenOf(c));
    rgba.push_back(BlueOf(c));
    rgba.push_back(static_cast<uint8_t>(c >> 24));
  }
  return rgba;
}

// PIL's pixels of a file in `mode` ("RGB", "RGBA").
std::vector<uint8_t> PilPixels(const std::string& path, const std::string& mode = "RGB") {
  std::string raw;
  EXPECT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                       "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(sys.argv[2]).tobytes())\" '" +
                           path + "' " + mode,
                       &raw),
            0);
  return {raw.begin(), raw.end()};
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

// What a reader says of the bytes: the error of a refused file, the damage of one whose rows
// read are kept, empty when it reads them whole.
std::string ReadError(RasterImage (*read)(const uint8_t*, size_t), const std::vector<uint8_t>& bytes) {
  try {
    const RasterImage image = read(bytes.data(), bytes.size());
    EXPECT_EQ(image.First().pixels.size(), size_t(image.Width()) * image.Height());
    return image.damage.Damaged() ? image.damage.Describe() : std::string();
  } catch (const EInvalidImage& e) {
    return e.what();
  }
}

void PutBE16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void PutBE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  PutBE16(b, at, static_cast<int>(v >> 16));
  PutBE16(b, at + 2, static_cast<int>(v & 0xFFFF));
}

// An SGI header: storage 0 verbatim or 1 run-length.
std::vector<uint8_t> SgiHeader(int storage, int bpc, int width, int height, int channels) {
  std::vector<uint8_t> b(512);
  PutBE16(b, 0, 474);
  b[2] = static_cast<uint8_t>(storage);
  b[3] = static_cast<uint8_t>(bpc);
  PutBE16(b, 4, channels > 1 ? 3 : 2);
  PutBE16(b, 6, width);
  PutBE16(b, 8, height);
  PutBE16(b, 10, channels);
  PutBE32(b, 16, bpc == 1 ? 255 : 65535);
  return b;
}

}  // namespace

TEST(SgiReader, CorpusFilesReadAsPilReadsThem) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  for (const char* name : {"hopper.sgi", "hopper.rgb", "hopper16.rgb"}) {
    SCOPED_TRACE(name);
    const std::string path = corpus + "/pillow/" + name;
    const RasterImage ours = ReadImageFile(path);
    EXPECT_EQ(ours.Width(), 128);
    EXPECT_EQ(MaxDifference(OurRgb(ours), PilPixels(path)), 0);
  }
}

TEST(SgiReader, ImageMagickFilesReadAsPilReadsThem) {
  REQUIRE_PROGRAM("convert");
  struct Case {
    const char* options;
    const char* mode;
  };
  const Case cases[] = {
      {"rose: -compress RLE", "RGB"},
      {"rose: -compress none", "RGB"},
      {"rose: -colorspace gray -compress RLE", "RGB"},
      {"rose: -colorspace gray -compress none", "RGB"},
      {"rose: -depth 16 -compress RLE", "RGB"},
      {"rose: -depth 16 -compress none", "RGB"},
      {"rose: -alpha set -channel A -fx 'i/w' +channel -compress RLE", "RGBA"},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = dir.File("p" + std::to_string(n++) + ".sgi");
    ASSERT_EQ(RunCommand(std::string("convert ") + c.options + " '" + path + "'"), 0);
    const RasterImage ours = ReadImageFile(path);
    EXPECT_EQ(ours.Width(), 70);
    EXPECT_EQ(ours.Height(), 46);
    const std::vector<uint8_t> pil = PilPixels(path, c.mode);
    EXPECT_EQ(MaxDifference(std::string(c.mode) == "RGBA" ? OurRgba(ours) : OurRgb(ours), pil), 0);
  }
}

TEST(SgiReader, DamagedAndHostileFilesSayWhatIsWrong) {
  // A 4 x 3 run-length grey picture whose rows are "4 x 9"; damaged copies of it below.
  auto rle = [] {
    std::vector<uint8_t> b = SgiHeader(1, 1, 4, 3, 1);
    b.resize(512 + 24);
    for (int r = 0; r < 3; ++r) {
      PutBE32(b, 512 + 4 * r, static_cast<uint32_t>(536 + 3 * r));
      PutBE32(b, 524 + 4 * r, 3);
      for (uint8_t v : {uint8_t{4}, uint8_t(9 + r), uint8_t{0}}) b.push_back(v);
    }
    return b;
  };
  const std::vector<uint8_t> good = rle();
  const RasterImage whole = ReadSgi(good.data(), good.size());
  EXPECT_EQ(whole.First().At(0, 0), 0xFF0B0B0Bu);  // the last row stored is the top one
  EXPECT_EQ(whole.First().At(3, 2), 0xFF090909u);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  std::vector<Case> cases;
  cases.push_back({"not SGI", std::vector<uint8_t>(600, 1), "no SGI signature"});
  {
    auto b = rle();
    b.resize(100);
    cases.push_back({"short header", b, "header"});
  }
  {
    auto b = rle();
    b[3] = 3;
    cases.push_back({"3 bytes a sample", b, "3 bytes per sample"});
  }
  {
    auto b = rle();
    PutBE16(b, 10, 5);
    PutBE16(b, 4, 3);
    cases.push_back({"5 channels", b, "5 channels"});
  }
  {
    auto b = rle();
    PutBE32(b, 104, 3);
    cases.push_back({"colour map", b, "colour-map"});
  }
  {
    auto b = rle();
    b[536] = 5;  // five samples in a row of four
    cases.push_back({"run past the row", b, "a run leaves its row (0 of 3 rows read)"});
  }
  {
    auto b = rle();
    PutBE32(b, 512 + 8, 0xFFFFFFF0u);  // the top row's offset past the end
    cases.push_back({"row beyond the file", b, "the file is cut short (2 of 3 rows read)"});
  }
  {
    auto b = rle();
    b.resize(530);
    cases.push_back({"tables cut", b, "row tables"});
  }
  {
    auto b = SgiHeader(0, 2, 4, 3, 3);
    b.resize(512 + 2 * (3 * 8) + 2 * 8);  // two channels whole, two rows of the third
    cases.push_back({"verbatim cut", b, "the file is cut short (2 of 3 rows read)"});
  }
  {
    auto b = SgiHeader(0, 1, 6000, 6000, 1);
    b.resize(4096);
    cases.push_back({"huge picture, tiny file", b, "can give at most"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = ReadError(ReadSgi, c.bytes);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }

  const std::string corpus = CorpusDir();
  if (!corpus.empty()) {
    const std::vector<uint8_t> fuzzed = ReadBytes(corpus + "/pillow/ossfuzz-5730089102868480.sgi");
    ReadError(ReadSgi, fuzzed);
  }
}

TEST(SgiReader, RegisteredForReadingAndFoundByItsSignature) {
  for (const char* name : {"a.sgi", "b.RGB", "c.rgba", "d.bw"}) {
    EXPECT_TRUE(CanReadImageFile(name)) << name;
    EXPECT_FALSE(CanWriteImageFile(name)) << name;
  }
  const std::vector<uint8_t> header = SgiHeader(0, 1, 1, 1, 1);
  const ImageFileType* type = DetectImageFileType(header.data(), header.size());
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->name, "SGI");
}

// Paint Shop Pro pictures built here block by block from the format's layout (no tool on the
// system writes them): layers laid over each other, the composite picture, each compression,
// indexed and grey channels, and damaged files.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"
#include "tests/support/test_support.h"

namespace {

using TBytes = std::vector<uint8_t>;

void Add(TBytes& to, const TBytes& more) { to.insert(to.end(), more.begin(), more.end()); }

TBytes Block(uint16_t kind, const TBytes& body) {
  TBytes b = {'~', 'B', 'K', 0};
  AppendLE16(b, kind);
  AppendLE32(b, static_cast<uint32_t>(body.size()));
  Add(b, body);
  return b;
}

TBytes Signature(int major = 6) {
  const std::string s = "Paint Shop Pro Image File\n\x1a";
  TBytes b(s.begin(), s.end());
  b.resize(32, 0);
  AppendLE16(b, static_cast<uint16_t>(major));
  AppendLE16(b, 0);
  return b;
}

TBytes Attributes(int width, int height, int compression, int depth, bool grey = false) {
  TBytes c;
  AppendLE32(c, 46);
  AppendLE32(c, static_cast<uint32_t>(width));
  AppendLE32(c, static_cast<uint32_t>(height));
  const double dpi = 72;
  const uint64_t bits = std::bit_cast<uint64_t>(dpi);
  AppendLE32(c, static_cast<uint32_t>(bits));
  AppendLE32(c, static_cast<uint32_t>(bits >> 32));
  c.push_back(1);  // pixels per inch
  AppendLE16(c, static_cast<uint16_t>(compression));
  AppendLE16(c, static_cast<uint16_t>(depth));
  AppendLE16(c, 1);
  AppendLE32(c, depth <= 8 ? 1u << depth : 1u << 24);
  c.push_back(grey ? 1 : 0);
  AppendLE32(c, 0);
  AppendLE32(c, 0);
  AppendLE16(c, 1);
  AppendLE32(c, 1);
  return Block(0, c);
}

// Colours with red in the low byte, stored blue, green, red and a spare byte.
TBytes Palette(const std::vector<uint32_t>& rgb) {
  TBytes c;
  AppendLE32(c, 8);
  AppendLE32(c, static_cast<uint32_t>(rgb.size()));
  for (uint32_t v : rgb) Add(c, {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 0});
  return Block(2, c);
}

// The format's run-length code: 128 + n repeats the next byte n times (n up to 127), a count
// up to 128 is followed by that many bytes as they are.
TBytes Runs(const TBytes& raw) {
  TBytes out;
  size_t i = 0;
  while (i < raw.size()) {
    size_t run = 1;
    while (i + run < raw.size() && raw[i + run] == raw[i] && run < 127) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(128 + run));
      out.push_back(raw[i]);
      i += run;
      continue;
    }
    size_t literal = 0;
    while (i + literal < raw.size() && literal < 128 &&
           !(i + literal + 2 < raw.size() && raw[i + literal] == raw[i + literal + 1] &&
             raw[i + literal] == raw[i + literal + 2]))
      ++literal;
    out.push_back(static_cast<uint8_t>(literal));
    out.insert(out.end(), raw.begin() + i, raw.begin() + i + literal);
    i += literal;
  }
  return out;
}

TBytes Deflated(const TBytes& raw) {
  uLongf length = compressBound(raw.size());
  TBytes out(length);
  compress2(out.data(), &length, raw.data(), raw.size(), 9);
  out.resize(length);
  return out;
}

// A channel of width x height samples of `bits` (rows padded to 32-bit words), the value of
// each given by `sample`.
TBytes Channel(int bitmap, int type, int width, int height, int bits, int compression,
               const std::function<int(int, int)>& sample) {
  const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
  TBytes raw(stride * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int v = sample(x, y);
      if (bits == 8) {
        raw[y * stride + x] = uint8_t(v);
      } else {
        const int per = 8 / bits;
        raw[y * stride + x / per] |= uint8_t(v << (8 - bits - (x % per) * bits));
      }
    }
  const TBytes packed = compression == 0 ? raw : compression == 1 ? Runs(raw) : Deflated(raw);
  TBytes c;
  AppendLE32(c, 16);
  AppendLE32(c, static_cast<uint32_t>(packed.size()));
  AppendLE32(c, static_cast<uint32_t>(raw.size()));
  AppendLE16(c, static_cast<uint16_t>(bitmap));
  AppendLE16(c, static_cast<uint16_t>(type));
  Add(c, packed);
  return Block(5, c);
}

struct TLayerSpec {
  int left, top, right, bottom;
  int opacity = 255;
  bool visible = true;
  int type = 1;
};

TBytes Layer(const TLayerSpec& l, const std::vector<TBytes>& channels) {
  TBytes info;
  const std::string name = "Layer";
  AppendLE32(info, 0);  // size, patched
  AppendLE16(info, static_cast<uint16_t>(name.size()));
  Add(info, TBytes(name.begin(), name.end()));
  info.push_back(static_cast<uint8_t>(l.type));
  for (int round = 0; round < 2; ++round)  // the image rectangle, then the saved one
    for (int v : {l.left, l.top, l.right, l.bottom}) AppendLE32(info, static_cast<uint32_t>(v));
  Add(info, {uint8_t(l.opacity), 0, uint8_t(l.visible ? 1 : 0), 0, 0});
  Add(info, TBytes(12, 0xEE));  // fields of later versions, stepped over by their size
  PutLE32(info.data(), static_cast<uint32_t>(info.size()));
  TBytes body = info;
  AppendLE32(body, 8);
  AppendLE16(body, 1);
  AppendLE16(body, static_cast<uint16_t>(channels.size()));
  for (const TBytes& c : channels) Add(body, c);
  return Block(4, body);
}

TBytes Composite(int width, int height, int bits, int compression, int kind, const std::vector<TBytes>& parts) {
  TBytes a;
  AppendLE32(a, 24);
  AppendLE32(a, static_cast<uint32_t>(width));
  AppendLE32(a, static_cast<uint32_t>(height));
  AppendLE16(a, static_cast<uint16_t>(bits));
  AppendLE16(a, static_cast<uint16_t>(compression));
  AppendLE16(a, 1);
  AppendLE32(a, 0);
  AppendLE16(a, static_cast<uint16_t>(kind));
  TBytes out = Block(17, a);
  for (const TBytes& p : parts) Add(out, p);
  return out;
}

TBytes CompositeBank(const std::vector<TBytes>& composites) {
  TBytes body;
  AppendLE32(body, 8);
  AppendLE32(body, static_cast<uint32_t>(composites.size()));
  for (const TBytes& c : composites) Add(body, c);
  return Block(16, body);
}

// The background layer's colours, and the upper layer's colour and coverage.
int Red(int x, int) { return x * 9 % 256; }
int Green(int, int y) { return y * 13 % 256; }
int Blue(int x, int y) { return (x + y) * 5 % 256; }
int Cover(int x, int) { return x < 3 ? 255 : x * 30 % 256; }

constexpr int kWidth = 23, kHeight = 11;

// A 24-bit file: an opaque background, a half-opaque layer with a transparency mask at
// (5, 2)-(17, 9) and a hidden layer that would paint everything black.
TBytes LayeredFile(int compression) {
  TBytes file = Signature();
  Add(file, Attributes(kWidth, kHeight, compression, 24));
  auto rgb = [&](int w, int h, const std::function<int(int, int)>& r, const std::function<int(int, int)>& g,
                 const std::function<int(int, int)>& b) {
    return std::vector<TBytes>{Channel(0, 1, w, h, 8, compression, r), Channel(0, 2, w, h, 8, compression, g),
                               Channel(0, 3, w, h, 8, compression, b)};
  };
  TBytes bank = Layer({0, 0, kWidth, kHeight}, rgb(kWidth, kHeight, Red, Green, Blue));
  std::vector<TBytes> upper = rgb(
      12, 7, [](int, int) { return 200; }, [](int, int) { return 0; }, [](int x, int) { return x * 20; });
  upper.push_back(Channel(1, 0, 12, 7, 8, compression, Cover));
  TLayerSpec middle{5, 2, 17, 9};
  middle.opacity = 128;
  Add(bank, Layer(middle, upper));
  TLayerSpec hidden{0, 0, kWidth, kHeight};
  hidden.visible = false;
  Add(bank, Layer(hidden, rgb(
                              kWidth, kHeight, [](int, int) { return 0; }, [](int, int) { return 0; },
                              [](int, int) { return 0; })));
  Add(file, Block(3, bank));
  return file;
}

TColor32 Expected(int x, int y) {
  int r = Red(x, y), g = Green(x, y), b = Blue(x, y);
  if (x >= 5 && x < 17 && y >= 2 && y < 9) {
    const double a = Cover(x - 5, y - 2) / 255.0 * 128 / 255.0;
    r = int(std::lround(200 * a + r * (1 - a)));
    g = int(std::lround(0 * a + g * (1 - a)));
    b = int(std::lround((x - 5) * 20 * a + b * (1 - a)));
  }
  return MakeColor32(uint8_t(r), uint8_t(g), uint8_t(b));
}

void ExpectNear(const RasterImage& image, const std::function<TColor32(int, int)>& want, int tolerance) {
  int wrong = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const TColor32 a = image.First().At(x, y), b = want(x, y);
      for (int sh = 0; sh < 32; sh += 8)
        if (std::abs(int(a >> sh & 0xFF) - int(b >> sh & 0xFF)) > tolerance) {
          if (++wrong <= 5) ADD_FAILURE() << x << "," << y << ": " << std::hex << a << " not " << b;
          break;
        }
    }
  EXPECT_EQ(wrong, 0);
}

std::string ReadError(const TBytes& bytes) {
  try {
    const RasterImage image = ReadPsp(bytes.data(), bytes.size());
    EXPECT_EQ(image.First().pixels.size(), size_t(image.Width()) * image.Height());
    return image.damage.Damaged() ? image.damage.Describe() : std::string();
  } catch (const EInvalidImage& e) {
    return e.what();
  }
}

}  // namespace

TEST(PspReader, VisibleLayersAreLaidOverEachOtherInEachCompression) {
  TempDir dir;
  for (int compression : {0, 1, 2}) {
    SCOPED_TRACE(compression);
    const std::string path = dir.File("layers.PspImage");
    WriteBytes(path, LayeredFile(compression));
    const RasterImage image = ReadImageFile(path);
    ASSERT_EQ(image.Width(), kWidth);
    ASSERT_EQ(image.Height(), kHeight);
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_DOUBLE_EQ(image.dpiX, 72);
    EXPECT_FALSE(image.damage.Damaged());
    ExpectNear(image, Expected, 1);
  }
  // The picture is known by its signature whatever its name.
  const TBytes bytes = LayeredFile(0);
  const ImageFileType* type = DetectImageFileType(bytes.data(), bytes.size());
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->name, "PSP");
}

TEST(PspReader, TheCompositePictureIsPreferredAndThumbnailsSkipped) {
  // Layers that would give red, a thumbnail of another size, then the full composite with
  // its own colour table: 4-bit indices i -> (i * 16, 255 - i * 16, 7).
  TBytes file = Signature();
  Add(file, Attributes(9, 5, 2, 4));
  Add(file, Palette(std::vector<uint32_t>(16, 0x0000FF)));
  Add(file, Block(3, Layer({0, 0, 9, 5}, {Channel(0, 0, 9, 5, 4, 2, [](int, int) { return 1; })})));
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < 16; ++i) colours.push_back(i * 16 | (255 - i * 16) << 8 | 7u << 16);
  auto index = [](int x, int y) { return (x + 3 * y) % 16; };
  Add(file, CompositeBank({Composite(3, 2, 24, 0, 1, {Channel(0, 1, 3, 2, 8, 0, [](int, int) { return 9; })}),
                           Composite(9, 5, 4, 2, 0, {Palette(colours), Channel(0, 0, 9, 5, 4, 2, index)})}));
  const RasterImage image = ReadPsp(file.data(), file.size());
  ASSERT_EQ(image.Width(), 9);
  EXPECT_EQ(image.bitsPerPixel, 4);
  ExpectNear(
      image,
      [&](int x, int y) {
        const int i = index(x, y);
        return MakeColor32(uint8_t(i * 16), uint8_t(255 - i * 16), 7);
      },
      0);
}

TEST(PspReader, IndexedAndGreyLayersAtEachDepth) {
  struct Case {
    int bits;
    bool grey;
  };
  for (const Case c : {Case{1, true}, Case{4, false}, Case{8, false}, Case{8, true}}) {
    SCOPED_TRACE(std::to_string(c.bits) + (c.grey ? " grey" : " indexed"));
    const int levels = 1 << c.bits;
    auto value = [&](int x, int y) { return (x * 7 + y * 3) % levels; };
    TBytes file = Signature(5);
    Add(file, Attributes(13, 4, 1, c.bits, c.grey));
    std::vector<uint32_t> colours;
    for (int i = 0; i < levels; ++i) colours.push_back(uint32_t(255 - i) | uint32_t(i) << 8 | 0x400000u);
    if (!c.grey) Add(file, Palette(colours));
    // A layer off the canvas' left edge: its first two columns are cut away.
    Add(file, Block(3, Layer({-2, 0, 13, 4}, {Channel(0, 0, 15, 4, c.bits, 1, value)})));
    const RasterImage image = ReadPsp(file.data(), file.size());
    ASSERT_EQ(image.Width(), 13);
    EXPECT_EQ(image.grayscale, c.grey);
    ExpectNear(
        image,
        [&](int x, int y) {
          const int v = value(x + 2, y);
          if (c.grey) {
            const uint8_t g = uint8_t(v * 255 / (levels - 1));
            return MakeColor32(g, g, g);
          }
          return MakeColor32(uint8_t(255 - v), uint8_t(v), 0x40);
        },
        0);
  }
}

TEST(PspReader, DamagedAndHostileFilesSayWhatIsWrong) {
  const TBytes good = LayeredFile(1);
  struct Case {
    const char* what;
    TBytes bytes;
    const char* error;
  };
  std::vector<Case> cases;
  cases.push_back({"other file", TBytes(100, 'x'), "not a Paint Shop Pro picture"});
  {
    TBytes b = Signature(3);
    Add(b, Attributes(4, 4, 0, 24));
    cases.push_back({"version 3", b, "version 3 files are not supported"});
  }
  {
    TBytes b = Signature();
    Add(b, Attributes(4, 4, 3, 24));
    cases.push_back({"JPEG layers", b, "JPEG-compressed layers"});
  }
  {
    TBytes b = Signature();
    Add(b, Attributes(4, 4, 0, 48));
    cases.push_back({"48 bits", b, "48-bit pictures are not supported"});
  }
  {
    TBytes b = Signature();
    Add(b, Attributes(0, 4, 0, 24));
    cases.push_back({"no width", b, "Paint Shop Pro"});
  }
  {
    TBytes b = Signature();
    Add(b, Attributes(4, 4, 0, 24));
    cases.push_back({"nothing to show", b, "holds no raster layer or composite picture"});
  }
  {
    TBytes b = Signature();
    Add(b, Block(3, {}));
    cases.push_back({"attributes not first", b, "image attributes do not come first"});
  }
  // The last channel (the hidden layer's blue) cut: the visible picture is whole, the damage said.
  cases.push_back({"cut in the last layer", TBytes(good.begin(), good.end() - 5), "the file is cut short"});
  {
    // Cut inside the first layer's red channel, in its fourth row.
    TBytes b = Signature();
    Add(b, Attributes(kWidth, kHeight, 0, 24));
    TBytes bank = Layer({0, 0, kWidth, kHeight}, {Channel(0, 1, kWidth, kHeight, 8, 0, Red)});
    Add(b, Block(3, bank));
    b.resize(b.size() - 8 * 24);  // rows of 24 bytes
    cases.push_back({"cut in a channel", b, "the file is cut short (3 of 11 rows read)"});
  }
  {
    // A tiny deflated channel claiming a gigabyte of samples.
    TBytes b = Signature();
    Add(b, Attributes(8000, 8000, 2, 24));
    TBytes channel = Channel(0, 1, 1, 1, 8, 2, [](int, int) { return 1; });
    PutLE32(channel.data() + 10 + 8, 8000u * 8000u);
    Add(b, Block(3, Layer({0, 0, 8000, 8000}, {channel})));
    cases.push_back({"huge claim", b, "claims more than its data can hold"});
  }
  {
    TBytes b = Signature();
    Add(b, Attributes(4, 4, 0, 24));
    Add(b, Block(3, Layer({3, 3, 1, 1}, {})));
    cases.push_back({"upside-down layer", b, "rectangle is upside down"});
  }
  {
    TBytes b = Signature();
    Add(b, Attributes(4, 4, 0, 24));
    std::vector<TBytes> many(20, Channel(0, 1, 4, 4, 8, 0, Red));
    Add(b, Block(3, Layer({0, 0, 4, 4}, many)));
    cases.push_back({"too many channels", b, "too many channels"});
  }
  {
    TBytes b = Signature();
    Add(b, Attributes(4, 4, 0, 24));
    TBytes channel = Channel(0, 1, 4, 4, 8, 0, Red);
    PutLE32(channel.data() + 10 + 8, 17);  // not whole rows
    Add(b, Block(3, Layer({0, 0, 4, 4}, {channel})));
    cases.push_back({"odd channel size", b, "does not fit its rectangle"});
  }
  {
    TBytes b = good;
    PutLE32(b.data() + 36 + 10, 7);  // the attributes chunk smaller than its fields
    cases.push_back({"short chunk", b, "information chunk has a bad size"});
  }
  {
    TBytes b = Signature();
    Add(b, Attributes(4, 4, 0, 8));
    TBytes palette = Palette({1, 2, 3});
    PutLE32(palette.data() + 10 + 4, 100000);
    Add(b, palette);
    cases.push_back({"colour table count", b, "colour table is cut short"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = ReadError(c.bytes);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // A cut last layer still gives the visible picture.
  const TBytes cut(good.begin(), good.end() - 5);
  const RasterImage image = ReadPsp(cut.data(), cut.size());
  ExpectNear(image, Expected, 1);
}

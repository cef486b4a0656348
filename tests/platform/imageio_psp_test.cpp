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

// A block; `initial` >= 0 makes a version 3 header, which gives the size of the body's
// information chunk before the body's length.
TBytes Block(uint16_t kind, const TBytes& body, int initial = -1) {
  TBytes b = {'~', 'B', 'K', 0};
  AppendLE16(b, kind);
  if (initial >= 0) AppendLE32(b, static_cast<uint32_t>(initial));
  AppendLE32(b, static_cast<uint32_t>(body.size()));
  Add(b, body);
  return b;
}

// Version 3 chunks have no size field: the chunk without its first four bytes, in a block
// whose header gives the chunk's size.
TBytes OldBlock(uint16_t kind, const TBytes& chunk, const TBytes& rest = {}) {
  TBytes body(chunk.begin() + 4, chunk.end());
  const int initial = static_cast<int>(body.size());
  Add(body, rest);
  return Block(kind, body, initial);
}

TBytes Signature(int major = 6) {
  const std::string s = "Paint Shop Pro Image File\n\x1a";
  TBytes b(s.begin(), s.end());
  b.resize(32, 0);
  AppendLE16(b, static_cast<uint16_t>(major));
  AppendLE16(b, 0);
  return b;
}

TBytes Attributes(int width, int height, int compression, int depth, bool grey = false, bool v3 = false) {
  TBytes c;
  AppendLE32(c, v3 ? 42 : 46);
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
  if (v3) return OldBlock(0, c);
  AppendLE32(c, 1);  // the graphic contents, since version 4
  return Block(0, c);
}

// Colours with red in the low byte, stored blue, green, red and a spare byte.
TBytes Palette(const std::vector<uint32_t>& rgb, bool v3 = false) {
  TBytes c;
  AppendLE32(c, 8);
  AppendLE32(c, static_cast<uint32_t>(rgb.size()));
  TBytes entries;
  for (uint32_t v : rgb) Add(entries, {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 0});
  if (v3) return OldBlock(2, c, entries);
  Add(c, entries);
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
               const std::function<int(int, int)>& sample, bool v3 = false) {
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
  if (v3) return OldBlock(5, c, packed);
  Add(c, packed);
  return Block(5, c);
}

// A channel whose data is a JPEG stream.
TBytes JpegChannel(int bitmap, int type, const TBytes& jpeg, uint32_t unpacked) {
  TBytes c;
  AppendLE32(c, 16);
  AppendLE32(c, static_cast<uint32_t>(jpeg.size()));
  AppendLE32(c, unpacked);
  AppendLE16(c, static_cast<uint16_t>(bitmap));
  AppendLE16(c, static_cast<uint16_t>(type));
  Add(c, jpeg);
  return Block(5, c);
}

struct TLayerSpec {
  int left, top, right, bottom;
  int opacity = 255;
  bool visible = true;
  int type = -1;  // -1: a normal raster layer, 0 in the version 3 numbering and 1 in later ones
};

// A version 3 layer: the name in 256 bytes, type (0 normal, 1 floating selection), rectangles, opacity, blend mode,
// visibility, protection, link group, the mask's rectangles and flags, the blend ranges, then the counts of bitmaps and
// channels, all in the information chunk.
TBytes OldLayer(const TLayerSpec& l, const std::vector<TBytes>& channels) {
  TBytes info(4, 0);  // where a size would be
  const std::string name = "Background";
  Add(info, TBytes(name.begin(), name.end()));
  info.resize(4 + 256, 0);
  info.push_back(static_cast<uint8_t>(l.type < 0 ? 0 : l.type));
  for (int round = 0; round < 2; ++round)
    for (int v : {l.left, l.top, l.right, l.bottom}) AppendLE32(info, static_cast<uint32_t>(v));
  Add(info, {uint8_t(l.opacity), 0, uint8_t(l.visible ? 1 : 0), 0, 0});
  Add(info, TBytes(32 + 3, 0));  // mask rectangles and flags
  AppendLE16(info, 5);
  Add(info, TBytes(40, 0xEE));  // blend ranges
  AppendLE16(info, 1);
  AppendLE16(info, static_cast<uint16_t>(channels.size()));
  TBytes rest;
  for (const TBytes& c : channels) Add(rest, c);
  return OldBlock(4, info, rest);
}

TBytes Layer(const TLayerSpec& l, const std::vector<TBytes>& channels) {
  TBytes info;
  const std::string name = "Layer";
  AppendLE32(info, 0);  // size, patched
  AppendLE16(info, static_cast<uint16_t>(name.size()));
  Add(info, TBytes(name.begin(), name.end()));
  info.push_back(static_cast<uint8_t>(l.type < 0 ? 1 : l.type));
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

// A 24-bit file: an opaque background, a half-opaque floating selection with a transparency
// mask at (5, 2)-(17, 9) and a hidden layer that would paint everything black.
// A version 3 file has the same layers in its own layout and its own numbering of layer kinds.
TBytes LayeredFile(int compression, bool v3 = false) {
  TBytes file = Signature(v3 ? 3 : 6);
  Add(file, Attributes(kWidth, kHeight, compression, 24, false, v3));
  auto rgb = [&](int w, int h, const std::function<int(int, int)>& r, const std::function<int(int, int)>& g,
                 const std::function<int(int, int)>& b) {
    return std::vector<TBytes>{Channel(0, 1, w, h, 8, compression, r, v3), Channel(0, 2, w, h, 8, compression, g, v3),
                               Channel(0, 3, w, h, 8, compression, b, v3)};
  };
  auto layer = [&](const TLayerSpec& l, const std::vector<TBytes>& channels) {
    return v3 ? OldLayer(l, channels) : Layer(l, channels);
  };
  TBytes bank = layer({0, 0, kWidth, kHeight}, rgb(kWidth, kHeight, Red, Green, Blue));
  std::vector<TBytes> upper = rgb(
      12, 7, [](int, int) { return 200; }, [](int, int) { return 0; }, [](int x, int) { return x * 20; });
  upper.push_back(Channel(1, 0, 12, 7, 8, compression, Cover, v3));
  TLayerSpec middle{5, 2, 17, 9};
  middle.opacity = 128;
  middle.type = v3 ? 1 : 2;
  Add(bank, layer(middle, upper));
  TLayerSpec hidden{0, 0, kWidth, kHeight};
  hidden.visible = false;
  Add(bank, layer(hidden, rgb(
                              kWidth, kHeight, [](int, int) { return 0; }, [](int, int) { return 0; },
                              [](int, int) { return 0; })));
  Add(file, v3 ? Block(3, bank, 0) : Block(3, bank));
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
  for (const bool v3 : {false, true})
    for (int compression : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(compression) + (v3 ? " version 3" : ""));
      const std::string path = dir.File("layers.PspImage");
      WriteBytes(path, LayeredFile(compression, v3));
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
    bool v3 = false;
  };
  for (const Case c :
       {Case{1, true}, Case{4, false}, Case{8, false}, Case{8, true}, Case{4, false, true}, Case{8, true, true}}) {
    SCOPED_TRACE(std::to_string(c.bits) + (c.grey ? " grey" : " indexed") + (c.v3 ? " version 3" : ""));
    const int levels = 1 << c.bits;
    auto value = [&](int x, int y) { return (x * 7 + y * 3) % levels; };
    TBytes file = Signature(c.v3 ? 3 : 5);
    Add(file, Attributes(13, 4, 1, c.bits, c.grey, c.v3));
    std::vector<uint32_t> colours;
    for (int i = 0; i < levels; ++i) colours.push_back(uint32_t(255 - i) | uint32_t(i) << 8 | 0x400000u);
    if (!c.grey) Add(file, Palette(colours, c.v3));
    // A layer off the canvas' left edge: its first two columns are cut away.
    const TLayerSpec spec{-2, 0, 13, 4};
    const TBytes channel = Channel(0, 0, 15, 4, c.bits, 1, value, c.v3);
    Add(file, c.v3 ? Block(3, OldLayer(spec, {channel}), 0) : Block(3, Layer(spec, {channel})));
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
    TBytes b = Signature(2);
    Add(b, Attributes(4, 4, 0, 24));
    cases.push_back({"version 2", b, "version 2 files are not supported"});
  }
  {
    TBytes b = Signature();
    Add(b, Attributes(4, 4, 4, 24));
    cases.push_back({"unknown compression", b, "compression 4 is unknown"});
  }
  {
    // A version 3 layer whose information chunk is too small for its fields.
    TBytes b = Signature(3);
    Add(b, Attributes(4, 4, 0, 24, false, true));
    TBytes layer = OldLayer({0, 0, 4, 4}, {Channel(0, 1, 4, 4, 8, 0, Red, true)});
    PutLE32(layer.data() + 6, 200);
    Add(b, Block(3, layer, 0));
    cases.push_back({"version 3 layer chunk", b, "layer's information is cut short"});
  }
  {
    // JPEG layers whose channel is no JPEG stream: the layer is read as far as it goes, and said.
    TBytes b = Signature();
    Add(b, Attributes(4, 4, 3, 24));
    Add(b, Block(3, Layer({0, 0, 4, 4}, {JpegChannel(0, 1, TBytes(40, 0x55), 16)})));
    cases.push_back({"JPEG channel not JPEG", b, "JPEG channel's picture is not the size of its rectangle"});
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
  {
    // The attributes given again for a larger picture after a layer was laid: the canvas made
    // for the first size must not take the next layer.
    TBytes b = Signature();
    Add(b, Attributes(4, 1, 0, 24));
    Add(b, Block(3, Layer({0, 0, 4, 1}, {Channel(0, 1, 4, 1, 8, 0, Red)})));
    Add(b, Attributes(4, 4, 0, 24));
    Add(b, Block(3, Layer({0, 0, 4, 4}, {Channel(0, 1, 4, 4, 8, 0, Red)})));
    cases.push_back({"attributes twice", b, "image attributes are given twice"});
  }
  for (int depth : {1, 4}) {
    // Colour channels take a byte a pixel at any depth: rows sized for packed indices are short.
    TBytes b = Signature();
    Add(b, Attributes(24, 4, 0, depth));
    Add(b, Block(3, Layer({0, 0, 24, 4}, {Channel(0, 1, 24, 4, depth, 0, Red)})));
    cases.push_back({depth == 1 ? "red channel with 1-bit rows" : "red channel with 4-bit rows", b,
                     "does not fit its rectangle"});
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

namespace {

// The samples python3-pil decodes from a picture file, in its mode ("RGB" or "L").
TBytes PilSamples(const std::string& path, const char* mode) {
  std::string raw;
  EXPECT_EQ(RunCommand(std::string("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                   "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert('") +
                           mode + "').tobytes())\" '" + path + "'",
                       &raw),
            0);
  return {raw.begin(), raw.end()};
}

// The JPEG block of a composite: its information (size, the stream's length, the unpacked size
// and the kind of picture), then the stream.
TBytes JpegBlock(const TBytes& jpeg) {
  TBytes c;
  AppendLE32(c, 14);
  AppendLE32(c, static_cast<uint32_t>(jpeg.size()));
  AppendLE32(c, 0);
  AppendLE16(c, 0);
  Add(c, jpeg);
  return Block(18, c);
}

}  // namespace

// JPEG composites and JPEG-compressed layers go through the program's JPEG reader; the pictures
// are the JPEG streams as python3-pil decodes them.
TEST(PspReader, JpegCompositesAndLayersAgreeWithPil) {
  REQUIRE_PROGRAM("convert");
  if (RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0) GTEST_SKIP() << "python3-pil is not installed";
  TempDir dir;
  const std::string colour = dir.File("rose.jpg");
  ASSERT_EQ(RunCommand("convert rose: -quality 85 '" + colour + "'"), 0);
  constexpr int kW = 70, kH = 46;
  const TBytes rgb = PilSamples(colour, "RGB");
  ASSERT_EQ(rgb.size(), size_t(kW) * kH * 3);
  auto near = [](const TBytes& want, int samples) {
    return [&want, samples](int x, int y) {
      const size_t at = (size_t(y) * kW + x) * samples;
      return samples == 3 ? MakeColor32(want[at], want[at + 1], want[at + 2]) : MakeColor32(want[at], 0, 0);
    };
  };

  // A composite: layers that would give a flat colour, then the JPEG composite (after a JPEG
  // thumbnail of another size).
  TBytes file = Signature();
  Add(file, Attributes(kW, kH, 2, 24));
  Add(file, Block(3, Layer({0, 0, kW, kH}, {Channel(0, 1, kW, kH, 8, 2, [](int, int) { return 9; })})));
  const TBytes stream = ReadBytes(colour);
  Add(file, CompositeBank({Composite(10, 7, 24, 3, 1, {JpegBlock(TBytes(30, 0))}),
                           Composite(kW, kH, 24, 3, 0, {JpegBlock(stream)})}));
  RasterImage image = ReadPsp(file.data(), file.size());
  ASSERT_EQ(image.Width(), kW);
  EXPECT_FALSE(image.damage.Damaged()) << image.damage.Describe();
  ExpectNear(image, near(rgb, 3), 0);

  // Layers whose channels are JPEG pictures of one channel each: red, green and blue.
  TBytes layers = Signature();
  Add(layers, Attributes(kW, kH, 3, 24));
  std::vector<TBytes> channels;
  std::vector<TBytes> grey;
  const char* names[] = {"R", "G", "B"};
  for (int i = 0; i < 3; ++i) {
    const std::string path = dir.File(std::string(names[i]) + ".jpg");
    ASSERT_EQ(RunCommand("convert rose: -channel " + std::string(names[i]) + " -separate -quality 85 '" + path + "'"),
              0);
    grey.push_back(PilSamples(path, "L"));
    ASSERT_EQ(grey.back().size(), size_t(kW) * kH);
    channels.push_back(JpegChannel(0, 1 + i, ReadBytes(path), 72 * kH));  // rows padded to 72 bytes
  }
  Add(layers, Block(3, Layer({0, 0, kW, kH}, channels)));
  image = ReadPsp(layers.data(), layers.size());
  ASSERT_EQ(image.Width(), kW);
  EXPECT_EQ(image.compression, "jpeg");
  EXPECT_FALSE(image.damage.Damaged()) << image.damage.Describe();
  ExpectNear(
      image,
      [&](int x, int y) {
        const size_t at = size_t(y) * kW + x;
        return MakeColor32(grey[0][at], grey[1][at], grey[2][at]);
      },
      0);

  // A JPEG composite cut short: the rows it holds are shown over the rest and the cut is said.
  TBytes cut = Signature();
  Add(cut, Attributes(kW, kH, 2, 24));
  Add(cut, CompositeBank({Composite(kW, kH, 24, 3, 0, {JpegBlock(stream)})}));
  cut.resize(cut.size() - stream.size() / 2);
  image = ReadPsp(cut.data(), cut.size());
  EXPECT_TRUE(image.damage.Damaged());
  EXPECT_EQ(image.Width(), kW);
}

// Files found by fuzzing that laid a layer past the canvas or read a channel past its bytes: each
// is refused with a message (the sanitizer build checks that no byte outside a buffer is touched).
TEST(PspReader, FuzzedFilesThatWentPastTheirBuffersAreRefused) {
  const std::string seeds = std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_psp/";
  for (const char* name : {"psp-crash-cd3bc704d65b971fe95a128aaa80015221ccc505.psp",
                           "psp-crash-d4fbff756af0c23770e1340abbc0d81b2a502022.psp", "psp_heap_overflow.psp"}) {
    SCOPED_TRACE(name);
    const TBytes bytes = ReadBytes(seeds + name);
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(ReadError(bytes).empty());
  }
}

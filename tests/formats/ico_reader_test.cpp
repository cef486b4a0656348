#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "icon_fixtures.h"
#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "tests/support/test_support.h"

using namespace fixtures;

namespace {

constexpr TColor32 kPaper = 0xFF336699;
constexpr TColor32 kClear = 0x00336699;

class IcoReaderTest : public ::testing::Test {
 protected:
  IcoReaderTest() { services.Paper = kPaper; }
  TIconReadResult Read(const std::vector<uint8_t>& bytes, tMultiRec* target = nullptr) {
    return LoadIconFile(doc, "mem.ico", &bytes, target);
  }
  TStandaloneFormatServices services;
  TImageDocument doc{services};
};

BmpImage Gray16(int w, int h) {
  BmpImage b{w, h, 4};
  for (int i = 0; i < 16; ++i) b.palette.push_back({uint8_t(i * 17), uint8_t(i * 17), uint8_t(255 - i * 17)});
  for (int i = 0; i < w * h; ++i) b.pixels.push_back(static_cast<uint32_t>(i % 16));
  return b;
}
BmpImage Pal256(int w, int h) {
  BmpImage b{w, h, 8};
  for (int i = 0; i < 256; ++i) b.palette.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  for (int i = 0; i < w * h; ++i) b.pixels.push_back(static_cast<uint32_t>((i * 7) % 256));
  return b;
}
BmpImage Argb(int w, int h) {
  BmpImage b{w, h, 32};
  for (int i = 0; i < w * h; ++i) b.pixels.push_back(i % 3 == 0 ? 0x00ABCDEFu : (0x80000000u | uint32_t(i * 99)));
  return b;
}

TEST_F(IcoReaderTest, ThreeImagesInOrderWithCodesAndPositions) {
  auto bytes = IconFile(1, {MakeEntry(Gray16(16, 16)), MakeEntry(Pal256(32, 32)), MakeEntry(Argb(48, 48))});
  TIconReadResult r = Read(bytes);
  EXPECT_FALSE(r.Damaged) << r.Error;
  EXPECT_EQ(r.ImagesRead, 3);
  ASSERT_EQ(doc.Images.Count(), 3);
  const int32_t codes[] = {16, 256, 32}, sides[] = {16, 32, 48};
  int i = 0;
  for (tMultiRec* rec = doc.Images.Head(); rec; rec = rec->Next, ++i) {
    EXPECT_EQ(rec->Colors, codes[i]);
    EXPECT_EQ(rec->Width, sides[i]);
    EXPECT_EQ(rec->Position, i + 1);
    EXPECT_EQ(rec->GroupIndex, i + 1);
    EXPECT_EQ(rec->BytesInRes, 766);
  }
  // Pixels: palette colours for 16 and 256, alpha 0 becomes the paper for 32 bits.
  tMultiRec* a = doc.Images.Head();
  EXPECT_EQ(a->Image.Pixel(5, 0), MakeColor32(85, 85, 170));
  EXPECT_EQ(a->Palette.entries[5], (PaletteEntry{85, 85, 170, 0}));
  EXPECT_EQ(a->Palette.entries[16], PaletteEntry{});
  tMultiRec* b = a->Next;
  EXPECT_EQ(b->Image.Pixel(1, 0), MakeColor32(7, 248, 3));
  tMultiRec* c = b->Next;
  EXPECT_EQ(c->Image.Pixel(0, 0), kClear);
  EXPECT_EQ(c->Image.Pixel(1, 0), 0x80000000u | 99u);
  // The head is shown and its palette left in the program-wide palette.
  EXPECT_EQ(doc.Canvas.Width(), 16);
  EXPECT_EQ(doc.DepthIndex, 1);
  EXPECT_EQ(services.AppPalette().entries[5], (PaletteEntry{85, 85, 170, 0}));
  EXPECT_EQ(doc.FileName, "mem.ico");
}

TEST_F(IcoReaderTest, MasksMonochromeAndInvertedPixels) {
  // 4-bit image: index 15 white, index 3 some colour; AND bits set on both.
  BmpImage b{2, 2, 4};
  for (int i = 0; i < 16; ++i) b.palette.push_back({uint8_t(i * 10), 0, 0});
  b.palette[15] = {255, 255, 255};
  b.pixels = {15, 3, 3, 15};
  b.andBits = {1, 1, 0, 0};
  BmpImage mono{9, 1, 1};
  mono.palette = {{10, 20, 30}, {40, 50, 60}};  // a monochrome image keeps its two colours
  mono.pixels = {1, 0, 1, 0, 1, 0, 1, 0, 1};
  BmpImage argb{2, 1, 32};
  argb.pixels = {0xFF010203, 0x7F040506};
  argb.andBits = {1, 1};  // not applied to 32-bit images
  auto bytes = IconFile(1, {MakeEntry(b), MakeEntry(mono), MakeEntry(argb)});
  ASSERT_FALSE(Read(bytes).Damaged);
  tMultiRec* r = doc.Images.Head();
  EXPECT_EQ(r->Image.Pixel(0, 0), kClear | 0x01000000u);  // white under the mask: inverts
  EXPECT_EQ(r->Image.Pixel(1, 0), kClear);                // any other colour: transparent
  EXPECT_EQ(r->Image.Pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(r->Image.Pixel(0, 1), MakeColor32(30, 0, 0));
  tMultiRec* m = r->Next;
  EXPECT_EQ(m->Colors, 2);
  EXPECT_EQ(m->Image.Pixel(8, 0), MakeColor32(40, 50, 60));
  EXPECT_EQ(m->Image.Pixel(7, 0), MakeColor32(10, 20, 30));
  // The standard 16 colours with the image's two at 0 and 15.
  EXPECT_EQ(m->Palette.entries[0], (PaletteEntry{10, 20, 30, 0}));
  EXPECT_EQ(m->Palette.entries[1], (PaletteEntry{128, 0, 0, 0}));
  EXPECT_EQ(m->Palette.entries[15], (PaletteEntry{40, 50, 60, 0}));
  tMultiRec* a = m->Next;
  EXPECT_EQ(a->Image.Pixel(0, 0), 0xFF010203u);
  EXPECT_EQ(a->Image.Pixel(1, 0), 0x7F040506u);
}

TEST_F(IcoReaderTest, RowPaddingOf24And16Bits) {
  BmpImage rgb{5, 2, 24};
  for (int i = 0; i < 10; ++i) rgb.pixels.push_back(0x102030u + static_cast<uint32_t>(i));
  BmpImage hi{3, 1, 16};
  hi.pixels = {0x7C00, 0x03E0, 0x0421};  // red, green, (1,1,1) in 5-5-5
  auto bytes = IconFile(1, {MakeEntry(rgb), MakeEntry(hi)});
  ASSERT_FALSE(Read(bytes).Damaged);
  tMultiRec* r = doc.Images.Head();
  EXPECT_EQ(r->Colors, 257);
  EXPECT_EQ(r->Image.Pixel(4, 0), 0xFF102034u);
  EXPECT_EQ(r->Image.Pixel(0, 1), 0xFF102035u);
  tMultiRec* h = r->Next;
  EXPECT_EQ(h->Colors, 257);
  EXPECT_EQ(h->Image.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(h->Image.Pixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(h->Image.Pixel(2, 0), 0xFF080808u);
}

TEST_F(IcoReaderTest, DirectoryOffsetsAndPerImageHotSpots) {
  // Data stored in reverse order; a cursor whose images carry different hot spots.
  auto bytes = IconFileReversedData(2, {MakeEntry(Gray16(16, 16), 3, 4), MakeEntry(Argb(32, 32), 30, 31)});
  ASSERT_FALSE(Read(bytes).Damaged);
  tMultiRec* a = doc.Images.Head();
  EXPECT_EQ(a->Width, 16);
  EXPECT_EQ(a->HotSpotX, 3);
  EXPECT_EQ(a->HotSpotY, 4);
  EXPECT_EQ(a->Next->Width, 32);
  EXPECT_EQ(a->Next->HotSpotX, 30);
  EXPECT_EQ(a->Next->HotSpotY, 31);
  // In an icon the same words are planes and bit count, not a hot spot.
  TImageDocument icon(services);
  auto ico = IconFile(1, {MakeEntry(Gray16(16, 16), 1, 4)});
  ASSERT_FALSE(LoadIconFile(icon, "i.ico", &ico).Damaged);
  EXPECT_EQ(icon.Images.Head()->HotSpotX, 0);
  EXPECT_EQ(icon.Images.Head()->HotSpotY, 0);
}

TEST_F(IcoReaderTest, TargetGetsTheChosenImageAndListStays) {
  auto bytes = IconFile(1, {MakeEntry(Gray16(16, 16)), MakeEntry(Pal256(32, 32)), MakeEntry(Argb(48, 48))});
  tMultiRec target;
  doc.ReadImageIndex = 2;
  ASSERT_FALSE(Read(bytes, &target).Damaged);
  EXPECT_EQ(doc.Images.Count(), 0);
  EXPECT_EQ(target.Width, 32);
  EXPECT_EQ(target.Colors, 256);
  doc.ReadImageIndex = -1;  // the first image
  ASSERT_FALSE(Read(bytes, &target).Damaged);
  EXPECT_EQ(target.Width, 16);
  doc.ReadImageIndex = 4;
  EXPECT_TRUE(Read(bytes, &target).Damaged);
}

TEST_F(IcoReaderTest, PngEntriesAreReadAs32Bit) {
  std::vector<uint32_t> px(256 * 256);
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 5 == 0) ? 0x00000000u : (0xC0000000u | uint32_t(i & 0xFFFFFF));
  Entry png;
  png.data = PngBytes(256, 256, px);
  png.word1 = 1;
  png.word2 = 32;
  auto bytes = IconFile(1, {MakeEntry(Gray16(16, 16)), png});
  TIconReadResult r = Read(bytes);
  ASSERT_FALSE(r.Damaged) << r.Error;
  tMultiRec* p = doc.Images.Tail();
  EXPECT_EQ(p->Width, 256);
  EXPECT_EQ(p->Colors, 32);
  EXPECT_EQ(p->Image.Pixel(0, 0), kClear);
  EXPECT_EQ(p->Image.Pixel(1, 0), 0xC0000001u);
  EXPECT_EQ(p->Image.Pixel(1, 255), px[255 * 256 + 1]);
}

TEST_F(IcoReaderTest, DamagedFilesReportWhatWasRead) {
  auto good = IconFile(1, {MakeEntry(Gray16(16, 16)), MakeEntry(Pal256(32, 32))});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int read;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated second image", std::vector<uint8_t>(good.begin(), good.end() - 500), 1});
  cases.push_back({"empty", {}, 0});
  cases.push_back({"not an icon", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, 0});
  cases.push_back({"directory cut", std::vector<uint8_t>(good.begin(), good.begin() + 30), 0});
  auto wild = good;
  wild[6 + 16 + 12] = 0xFF;  // second offset far past the end
  wild[6 + 16 + 15] = 0x7F;
  cases.push_back({"offset past end", wild, 1});
  auto huge = good;
  huge[38 + 4] = 0xFF;  // first image width 0x7FFFFFFF... the header is checked before allocating
  huge[38 + 7] = 0x7F;
  cases.push_back({"huge width", huge, 0});
  auto bits = good;
  bits[38 + 14] = 3;
  cases.push_back({"bit count 3", bits, 0});
  auto badPng = IconFile(1, {Entry{{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0}}});
  cases.push_back({"bad png", badPng, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImageDocument d(services);
    TIconReadResult r = LoadIconFile(d, "x.ico", &c.bytes);
    EXPECT_TRUE(r.Damaged);
    EXPECT_FALSE(r.Error.empty());
    EXPECT_EQ(r.ImagesRead, c.read);
    EXPECT_EQ(d.Images.Count(), c.read);
  }
  TImageDocument d(services);
  TIconReadResult r = LoadIconFile(d, "x.ico", &cases[0].bytes);
  EXPECT_EQ(r.Describe("x.ico"), "x.ico: image 2: pixel data cut short (1 of 2 images read)");
}

// A directory cut short still counts the images its header claims: 5 in a file of 46 bytes,
// where the directory alone needs 86. tess-roundtrip says how many of them were read.
TEST(IcoDamageCounts, ACutDirectoryCountsTheImagesItsHeaderClaims) {
  const std::string seed = std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_ico/directory_claims_5_in_46_bytes.ico";
  const std::vector<uint8_t> bytes = ReadBytes(seed);
  ASSERT_EQ(bytes.size(), 46u);
  // The header's own count (reserved 0, type 1, then the count).
  const unsigned claimed = bytes[4] | bytes[5] << 8;
  ASSERT_EQ(claimed, 5u);
  ASSERT_LT(bytes.size(), 6 + 16 * claimed);
  std::string said;
  EXPECT_EQ(RunCommand("'" + std::string(TESS_ROUNDTRIP) + "' --list '" + seed + "' 2>&1 >/dev/null", &said), 1);
  EXPECT_NE(said.find("(0 of " + std::to_string(claimed) + " images read)"), std::string::npos) << said;
}

// An icon file whose entries all name the same image data.
std::vector<uint8_t> AliasedIconFile(uint16_t type, const std::vector<uint8_t>& image, uint32_t count) {
  std::vector<uint8_t> out;
  PutU16(out, 0);
  PutU16(out, type);
  PutU16(out, count);
  const uint32_t offset = 6 + 16 * count;
  for (uint32_t i = 0; i < count; ++i) {
    out.insert(out.end(), {0, 0, 0, 0});
    PutU16(out, i % 64);  // a hot spot of its own for every cursor entry
    PutU16(out, i % 32);
    PutU32(out, static_cast<uint32_t>(image.size()));
    PutU32(out, offset);
  }
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

TEST_F(IcoReaderTest, EntriesSharingAnImageAreBoundedByTheMemoryBudget) {
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    uint32_t entries;
    int side;
    bool refused;
  };
  std::vector<Case> cases;
  cases.push_back({"three entries, one small image", Argb(16, 16).Bytes(), 3, 16, false});
  cases.push_back({"65535 entries, one 256 x 256 bitmap", Argb(256, 256).Bytes(), 65535, 256, true});
  std::vector<uint32_t> px(4096 * 4096, 0xFF204080u);
  px[1] = 0x80FF0000u;
  cases.push_back({"65535 entries, one 4096 x 4096 PNG", PngBytes(4096, 4096, px), 65535, 4096, true});
  px = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = AliasedIconFile(2, c.image, c.entries);
    TImageDocument d(services);
    TIconReadResult r = LoadIconFile(d, "x.cur", &bytes);
    const int64_t fit = kMaxImageBytes / (int64_t{c.side} * c.side * 4);
    EXPECT_EQ(r.Damaged, c.refused);
    if (c.refused) {
      EXPECT_NE(r.Error.find("256 MiB"), std::string::npos) << r.Error;
      EXPECT_EQ(r.ImagesRead, fit);
    } else {
      EXPECT_EQ(r.ImagesRead, static_cast<int>(c.entries));
    }
    ASSERT_EQ(d.Images.Count(), r.ImagesRead);
    // Every entry is a record of its own with the shared pixels and its own hot spot.
    const tMultiRec* first = d.Images.Head();
    int i = 0;
    for (const tMultiRec* rec = first; rec; rec = rec->Next, ++i) {
      EXPECT_EQ(rec->Width, c.side);
      ASSERT_EQ(rec->Image.Width(), c.side);
      EXPECT_EQ(rec->Colors, 32);
      EXPECT_EQ(rec->HotSpotX, i % 64);
      EXPECT_EQ(rec->HotSpotY, i % 32);
      EXPECT_EQ(rec->Image.Pixel(1, 0), first->Image.Pixel(1, 0));
      EXPECT_EQ(rec->Image.Pixel(c.side - 1, c.side - 1), first->Image.Pixel(c.side - 1, c.side - 1));
    }
  }
}

// Services of a palette display: realizing the program-wide palette puts its colours on the
// screen, and the system palette is taken from the screen.
class ScreenPaletteServices : public TStandaloneFormatServices {
 public:
  ScreenPaletteServices() : screen_(StandardPalette256()) {}
  void CreateSystemPalette(int entries) override {
    AppPalette() = SystemPalette();
    AppPalette().count = entries <= 16 ? 16 : 256;
  }
  LogPalette SystemPalette() const override { return screen_; }
  void RealizeAppPalette() override {
    TStandaloneFormatServices::RealizeAppPalette();
    screen_.entries = AppPalette().entries;
  }

 private:
  LogPalette screen_;
};

TEST_F(IcoReaderTest, SharedImagesTakeTheirOwnTableOrTheSystemPaletteOfTheirTurn) {
  // Images with and without colour tables, several entries naming each. A record without a
  // table takes the system palette as it stands when the record is read, which on a palette
  // display is the table of the last image with one.
  const std::vector<std::vector<uint8_t>> images = {Pal256(4, 4).Bytes(), Argb(4, 4).Bytes(), Gray16(4, 4).Bytes()};
  const std::vector<int> order = {0, 1, 1, 2, 1, 0, 0, 1, 2, 2};
  std::vector<uint8_t> bytes;
  PutU16(bytes, 0);
  PutU16(bytes, 1);
  PutU16(bytes, static_cast<uint32_t>(order.size()));
  std::vector<uint32_t> offsets;
  uint32_t at = 6 + 16 * static_cast<uint32_t>(order.size());
  for (const auto& image : images) {
    offsets.push_back(at);
    at += static_cast<uint32_t>(image.size());
  }
  for (int which : order) {
    bytes.insert(bytes.end(), {4, 4, 0, 0});
    PutU16(bytes, 1);
    PutU16(bytes, 0);
    PutU32(bytes, static_cast<uint32_t>(images[static_cast<size_t>(which)].size()));
    PutU32(bytes, offsets[static_cast<size_t>(which)]);
  }
  for (const auto& image : images) bytes.insert(bytes.end(), image.begin(), image.end());

  // The tables as read: entries after a table are zero.
  LogPalette pal256, gray16;
  pal256.count = gray16.count = 256;
  const BmpImage p = Pal256(4, 4), g = Gray16(4, 4);
  for (size_t i = 0; i < p.palette.size(); ++i)
    pal256.entries[i] = PaletteEntry{p.palette[i][0], p.palette[i][1], p.palette[i][2], 0};
  for (size_t i = 0; i < g.palette.size(); ++i)
    gray16.entries[i] = PaletteEntry{g.palette[i][0], g.palette[i][1], g.palette[i][2], 0};

  struct Case {
    const char* name;
    bool screen;
  };
  for (const Case& c : {Case{"fixed system palette", false}, Case{"palette display", true}}) {
    SCOPED_TRACE(c.name);
    ScreenPaletteServices screenServices;
    TStandaloneFormatServices fixedServices;
    TFormatServices& used = c.screen ? static_cast<TFormatServices&>(screenServices) : fixedServices;
    TImageDocument d(used);
    TIconReadResult r = LoadIconFile(d, "x.ico", &bytes);
    ASSERT_FALSE(r.Damaged) << r.Error;
    ASSERT_EQ(d.Images.Count(), static_cast<int>(order.size()));
    LogPalette system = StandardPalette256();
    for (size_t i = 0; i < order.size(); ++i) {
      SCOPED_TRACE(i);
      const tMultiRec* rec = d.Images.At(static_cast<int>(i));
      const int which = order[i];
      const LogPalette& expected = which == 0 ? pal256 : which == 2 ? gray16 : system;
      EXPECT_EQ(rec->Palette, expected);
      if (c.screen && which != 1) system = expected;
      EXPECT_EQ(rec->Colors, which == 0 ? 256 : which == 2 ? 16 : 32);
    }
    // The document and the program-wide palette end with the first image's.
    EXPECT_EQ(d.DocPalette, pal256);
    EXPECT_EQ(used.AppPalette(), pal256);
  }
}

TEST_F(IcoReaderTest, ShortMasksReadAsOpaque) {
  // Some writers store unpadded mask rows or no mask: the bytes missing count as opaque, and
  // the mask stops at the image size of the directory entry (here the next image follows).
  BmpImage b(8, 2, 24);
  b.pixels.assign(16, 0x112233);
  b.andBits.assign(16, 1);
  Entry e = MakeEntry(b);
  e.data.resize(e.data.size() - 6);  // second mask row gone, and 2 bytes of the first
  auto bytes = IconFile(1, {e, MakeEntry(Gray16(4, 4))});
  TIconReadResult r = Read(bytes);
  ASSERT_FALSE(r.Damaged) << r.Error;
  tMultiRec* rec = doc.Images.Head();
  EXPECT_EQ(rec->Image.Pixel(0, 1), kClear);       // bottom row: its mask byte is there
  EXPECT_EQ(rec->Image.Pixel(0, 0), 0xFF112233u);  // top row: mask missing, opaque
  EXPECT_EQ(doc.Images.Count(), 2);
}

// A file on disk is read entry by entry, its images keeping their bytes in the file; what it
// gives must be what the same bytes held whole in memory give: the same images, the same damage,
// the same bytes kept and the same file written again.
TEST_F(IcoReaderTest, AFileReadEntryByEntryGivesWhatItsBytesInMemoryGive) {
  TempDir dir;
  std::vector<uint32_t> px(48 * 48);
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 5 == 0) ? 0u : 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  const std::vector<uint8_t> png = PngBytes(48, 48, px);
  const auto good = IconFile(1, {MakeEntry(Gray16(16, 16)), MakeEntry(Pal256(32, 32)), MakeEntry(Argb(24, 24)),
                                 Entry{png, 48, 48, 0, 1, 32}});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int target = 0;  // an image to read alone, 0 for all
  };
  std::vector<Case> cases;
  cases.push_back({"four kinds of image", good});
  cases.push_back({"the third image alone", good, 3});
  cases.push_back({"the PNG image alone", good, 4});
  cases.push_back({"cut inside the last image", std::vector<uint8_t>(good.begin(), good.end() - 300)});
  cases.push_back({"cut inside the directory", std::vector<uint8_t>(good.begin(), good.begin() + 30)});
  cases.push_back({"five bytes", std::vector<uint8_t>(good.begin(), good.begin() + 5)});
  {
    auto wild = good;
    wild[6 + 16 + 15] = 0x7F;  // the second image far past the end
    cases.push_back({"an offset past the end", wild});
  }
  {
    // A directory size that understates the bitmap (measured by its header) and one that
    // overstates it past the end of the file.
    auto sizes = good;
    PutLE32(&sizes[6 + 8], 40);
    PutLE32(&sizes[6 + 16 + 8], 0x7FFFFFFF);
    cases.push_back({"directory sizes that do not fit the images", sizes});
  }
  {
    // A PNG image of size 0 in the directory reaches the end of the file, with bytes after it.
    auto open = IconFile(1, {Entry{png, 48, 48, 0, 1, 32}});
    PutLE32(&open[6 + 8], 0);
    open.insert(open.end(), 1000, 0xAB);
    cases.push_back({"a PNG image of no given size and bytes after it", open});
  }
  {
    BmpImage b(8, 2, 24);
    b.pixels.assign(16, 0x112233);
    b.andBits.assign(16, 1);
    Entry e = MakeEntry(b);
    e.data.resize(e.data.size() - 6);
    cases.push_back({"a mask cut short by the next image", IconFile(1, {e, MakeEntry(Gray16(4, 4))})});
  }
  {
    // Entries naming two images in turn, with sizes of their own, each read them again: past
    // twice the file's size the rest is read from the file read whole.
    const std::vector<uint8_t> first = Argb(64, 64).Bytes(), second = Pal256(64, 64).Bytes();
    std::vector<uint8_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    std::vector<uint8_t> many = AliasedIconFile(1, both, 40);
    for (uint32_t i = 0; i < 40; ++i) {
      PutLE32(&many[6 + 16 * i + 8], static_cast<uint32_t>((i % 2 ? second : first).size()) - i);
      if (i % 2) PutLE32(&many[6 + 16 * i + 12], 6 + 16 * 40 + static_cast<uint32_t>(first.size()));
    }
    cases.push_back({"forty entries naming two images in turn with sizes of their own", many});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("case.ico");
    WriteBytes(path, c.bytes);
    TImageDocument fromFile(services), inMemory(services);
    tMultiRec fileTarget, memoryTarget;
    fromFile.ReadImageIndex = inMemory.ReadImageIndex = c.target == 0 ? -1 : c.target;
    const TIconReadResult a = LoadIconFileByEntries(fromFile, path, c.target == 0 ? nullptr : &fileTarget);
    const TFileBytes whole = ReadFileShared(path);
    const TIconReadResult b = LoadIconData(inMemory, whole.Data.get(), whole.Size, c.target == 0 ? nullptr : &memoryTarget,
                                           path, false, whole.Data);
    EXPECT_EQ(a.Damaged, b.Damaged);
    EXPECT_EQ(a.Error, b.Error);
    EXPECT_EQ(a.ImagesRead, b.ImagesRead);
    EXPECT_EQ(a.ImagesInFile, b.ImagesInFile);
    std::vector<const tMultiRec*> left, right;
    if (c.target != 0) {
      left.push_back(&fileTarget);
      right.push_back(&memoryTarget);
    } else {
      for (const tMultiRec* r = fromFile.Images.Head(); r; r = r->Next) left.push_back(r);
      for (const tMultiRec* r = inMemory.Images.Head(); r; r = r->Next) right.push_back(r);
    }
    ASSERT_EQ(left.size(), right.size());
    for (size_t i = 0; i < left.size(); ++i) {
      SCOPED_TRACE("image " + std::to_string(i + 1));
      ExpectSameRecord(*left[i], *right[i]);
      EXPECT_EQ(left[i]->Stored.Data, nullptr) << "the bytes stay in the file";
    }
    if (c.target != 0 || fromFile.Images.Empty()) continue;
    WriteIconFile(fromFile, dir.File("from_file.ico"));
    WriteIconFile(inMemory, dir.File("in_memory.ico"));
    EXPECT_EQ(ReadBytes(dir.File("from_file.ico")), ReadBytes(dir.File("in_memory.ico")));
  }
  // The kept bytes of an unchanged file are what it held.
  TImageDocument again(services);
  ASSERT_FALSE(LoadIconFileByEntries(again, dir.File("in_memory.ico")).Damaged);
  WriteIconFile(again, dir.File("third.ico"));
  EXPECT_EQ(ReadBytes(dir.File("third.ico")), ReadBytes(dir.File("in_memory.ico")));

  // Opening reads a small file whole; a large one entry by entry, its bytes left in the file.
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "large file" : "small file");
    std::vector<Entry> entries{Entry{png, 48, 48, 0, 1, 32}};
    if (large) {
      std::vector<uint32_t> noise(512 * 512);
      std::mt19937 random(7);  // noise, so that each image takes most of a megabyte
      for (uint32_t& pixel : noise) pixel = 0xFF000000u | (random() & 0xFFFFFFu);
      const std::vector<uint8_t> big = PngBytes(512, 512, noise);
      for (size_t total = png.size(); total < kIconFileReadByEntries; total += big.size())
        entries.push_back(Entry{big, 0, 0, 0, 1, 32});
    }
    WriteBytes(dir.File("sized.ico"), IconFile(1, entries));
    TImageDocument opened(services);
    const TIconReadResult read = LoadIconFile(opened, dir.File("sized.ico"));
    ASSERT_FALSE(read.Damaged) << read.Error;
    EXPECT_EQ(opened.Images.Count(), static_cast<int>(entries.size()));
    const TStoredEncoding& kept = opened.Images.Head()->Stored;
    ASSERT_FALSE(kept.Empty());
    EXPECT_EQ(kept.File != nullptr, large);
    EXPECT_EQ(kept.Data == nullptr, large);
  }
}

TEST_F(IcoReaderTest, MissingFileRaises) { EXPECT_THROW(LoadIconFile(doc, "/nonexistent/a.ico"), EInOutError); }

TEST_F(IcoReaderTest, FirstImageForPaintWithImage) {
  TempDir dir;
  auto bytes = IconFile(2, {MakeEntry(Gray16(4, 4), 2, 3), MakeEntry(Argb(48, 48))});
  WriteBytes(dir.File("a.cur"), bytes);
  TBitmap32 bitmap(3, 3);
  EXPECT_EQ(LoadFirstIconImage(bitmap, dir.File("a.cur"), doc), 16);
  EXPECT_EQ(doc.HotSpotX, 2);
  EXPECT_EQ(doc.CurrentWidth, 4);
  EXPECT_EQ(bitmap.Pixel(1, 0), MakeColor32(17, 17, 238));
  EXPECT_EQ(LoadFirstIconImage(bitmap, dir.File("missing.cur"), doc), 0);
}

TEST(IcoCorpus, FilesOfOtherSoftwareRead) {
  std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* file;
    int images;
    int32_t firstCode;
  } cases[] = {{"hopper.ico", 1, 256}, {"hopper_draw.ico", 1, 32}, {"python.ico", 3, 32}, {"deerstalker.cur", 1, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    TIconReadResult r = LoadIconFile(doc, corpus + "/pillow/" + c.file);
    EXPECT_FALSE(r.Damaged) << r.Error;
    EXPECT_EQ(doc.Images.Count(), c.images);
    ASSERT_NE(doc.Images.Head(), nullptr);
    EXPECT_EQ(doc.Images.Head()->Colors, c.firstCode);
  }
}

}  // namespace

// Text and region records of the metafile player: record-built files whose ink is compared
// with python3-pil's FreeType rendering of the same face and em, and whose placement, colours,
// backgrounds, distances and clipping are checked against figures computed here.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/metafile_player.h"
#include "tests/formats/metafile_fixtures.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr const char* kFace = "DejaVu Sans";
constexpr uint32_t kTop = 0, kRight = 2, kCenter = 6, kBottom = 8, kBaseline = 24, kUpdateCp = 1;

// Bytes packed two to a record word, the last one padded.
std::vector<int> Words(const std::string& bytes) {
  std::vector<int> words;
  for (size_t i = 0; i < bytes.size(); i += 2)
    words.push_back(static_cast<uint8_t>(bytes[i]) |
                    (i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) << 8 : 0));
  return words;
}

// The text records of both kinds, written the way the layouts give them.
struct TTextWmf {
  static void Font(TWmfBuilder& b, int height, int escapement = 0, int weight = 400, const std::string& face = kFace) {
    std::vector<int> words = {height, 0, escapement, escapement, weight, 0, 0, 0, 0};
    std::string name = face;
    name.resize(32, '\0');
    const std::vector<int> faceWords = Words(name);
    words.insert(words.end(), faceWords.begin(), faceWords.end());
    b.Record(0x02FB, words);
  }
  static void Color(TWmfBuilder& b, uint32_t color) { b.Record(0x0209, {int(color & 0xFFFF), int(color >> 16)}); }
  static void Align(TWmfBuilder& b, uint32_t align) { b.Record(0x012E, {int(align)}); }
  static void BackMode(TWmfBuilder& b, bool opaque) { b.Record(0x0102, {opaque ? 2 : 1}); }
  static void BackColor(TWmfBuilder& b, uint32_t color) { b.Record(0x0201, {int(color & 0xFFFF), int(color >> 16)}); }
  static void TextOut(TWmfBuilder& b, int x, int y, const std::string& text) {
    std::vector<int> words = {int(text.size())};
    const std::vector<int> chars = Words(text);
    words.insert(words.end(), chars.begin(), chars.end());
    words.push_back(y);
    words.push_back(x);
    b.Record(0x0521, words);
  }
  // With `rect` (left, top, right, bottom) when the options ask for one.
  static void ExtTextOut(TWmfBuilder& b, int x, int y, const std::string& text, int options = 0,
                         std::vector<int> rect = {}, const std::vector<int>& dx = {}) {
    std::vector<int> words = {y, x, int(text.size()), options};
    words.insert(words.end(), rect.begin(), rect.end());
    const std::vector<int> chars = Words(text);
    words.insert(words.end(), chars.begin(), chars.end());
    words.insert(words.end(), dx.begin(), dx.end());
    b.Record(0x0A32, words);
  }
};

struct TTextEmf {
  static void Font(TEmfBuilder& e, uint32_t slot, int height, int escapement = 0, int weight = 400) {
    std::vector<uint8_t> face(64, 0);
    const std::string name = kFace;
    for (size_t i = 0; i < name.size(); ++i) face[2 * i] = static_cast<uint8_t>(name[i]);
    e.Record(82, {int32_t(slot), height, 0, escapement, escapement, weight, 0, 0}, face);
  }
  // UTF-16 text with optional distances; `rect` left, top, right, bottom.
  static void TextOut(TEmfBuilder& e, int x, int y, const std::u16string& text, int options = 0,
                      std::vector<int> rect = {0, 0, 0, 0}, const std::vector<int>& dx = {}) {
    const int32_t count = int32_t(text.size());
    const int32_t stringAt = 76, dxAt = dx.empty() ? 0 : 76 + (count * 2 + 3) / 4 * 4;
    std::vector<int32_t> words = {0,     0,        0,       0,       2,       0,       0,       x,   y,
                                  count, stringAt, options, rect[0], rect[1], rect[2], rect[3], dxAt};
    std::vector<uint8_t> tail;
    for (char16_t c : text) AppendLE16(tail, c);
    while (tail.size() % 4) tail.push_back(0);
    for (int d : dx) AppendLE32(tail, uint32_t(d));
    e.Record(84, words, tail);
  }
};

// Pixels darker than mid-grey on a white picture (any colour: the darkest channel counts).
std::vector<bool> Ink(const TBitmap32& image) {
  std::vector<bool> ink(size_t(image.Width()) * image.Height());
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const TColor32 c = image.Pixel(x, y);
      ink[size_t(y) * image.Width() + x] = std::min({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF}) < 128;
    }
  return ink;
}

struct TBox {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
  int Count = 0;
};

TBox InkBox(const TBitmap32& image, const std::function<bool(TColor32)>& is) {
  TBox box;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (is(image.Pixel(x, y))) {
        box.Left = std::min(box.Left, x), box.Top = std::min(box.Top, y);
        box.Right = std::max(box.Right, x + 1), box.Bottom = std::max(box.Bottom, y + 1);
        ++box.Count;
      }
  return box;
}

bool Dark(TColor32 c) { return std::min({c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF}) < 128; }

TMetafilePicture Play(const std::vector<uint8_t>& bytes) { return PlayMetafile(bytes.data(), bytes.size()); }

}  // namespace

// The ink of a text at 0 and 30 degrees lies within 2 pixels of python3-pil's rendering of the
// same face and em, both ways, for both kinds of file.
TEST(MetafileText, InkAgreesWithPilsFreeTypeRendering) {
  std::string fontFile;
  ASSERT_EQ(RunCommand("fc-match -f '%{file}' 'DejaVu Sans'", &fontFile), 0);
  ASSERT_TRUE(std::filesystem::exists(fontFile)) << fontFile;
  TempDir dir;
  const std::string script = dir.File("render.py");
  // PIL's basic layout places glyphs by their hinted advances without shaping, as device text
  // does; its other layout kerns and shapes, which the records' text never asks for.
  WriteText(script,
            "import sys\n"
            "from PIL import Image, ImageDraw, ImageFont\n"
            "path, em, text, x, y, angle, w, h, out = sys.argv[1:]\n"
            "em, x, y, angle, w, h = int(em), int(x), int(y), int(angle), int(w), int(h)\n"
            "im = Image.new('L', (w, h), 255)\n"
            "ImageDraw.Draw(im).text((x, y), text, font=ImageFont.truetype(path, em, "
            "layout_engine=ImageFont.Layout.BASIC), fill=0, anchor='ls')\n"
            "if angle: im = im.rotate(angle, resample=Image.BICUBIC, center=(x, y), fillcolor=255)\n"
            "open(out, 'wb').write(im.tobytes())\n");
  const std::string text = "Hamburgefonstiv 42";
  const int width = 340, height = 220, em = 28;
  struct Case {
    int angle, x, y;
  };
  for (const Case c : {Case{0, 20, 60}, Case{30, 20, 190}}) {
    for (const bool enhanced : {false, true}) {
      SCOPED_TRACE(std::to_string(c.angle) + (enhanced ? " degrees, EMF" : " degrees, WMF"));
      std::vector<uint8_t> bytes;
      if (enhanced) {
        TEmfBuilder e(width, height);
        TTextEmf::Font(e, 1, -em, c.angle * 10);
        e.Select(1).Record(22, {int(kBaseline)}).Record(18, {1});
        TTextEmf::TextOut(e, c.x, c.y, std::u16string(text.begin(), text.end()));
        bytes = e.Finish();
      } else {
        TWmfBuilder b(0, 0, width, height, 96);
        TTextWmf::Font(b, -em, c.angle * 10);
        b.Select(0);
        TTextWmf::Align(b, kBaseline);
        TTextWmf::BackMode(b, false);
        TTextWmf::TextOut(b, c.x, c.y, text);
        bytes = b.Finish();
      }
      const TMetafilePicture ours = Play(bytes);
      ASSERT_EQ(ours.Image.Width(), width);
      ASSERT_EQ(ours.Image.Height(), height);
      const std::string out = dir.File("pil.raw");
      std::string said;
      ASSERT_EQ(RunCommand("/usr/bin/python3 '" + script + "' '" + fontFile + "' " + std::to_string(em) + " '" + text +
                               "' " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.angle) +
                               " " + std::to_string(width) + " " + std::to_string(height) + " '" + out + "' 2>&1",
                           &said),
                0)
          << said;
      const std::vector<uint8_t> pil = ReadBytes(out);
      ASSERT_EQ(pil.size(), size_t(width) * height);
      const std::vector<bool> a = Ink(ours.Image);
      std::vector<bool> b(pil.size());
      for (size_t i = 0; i < pil.size(); ++i) b[i] = pil[i] < 128;
      auto near = [&](const std::vector<bool>& in, int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u >= 0 && v >= 0 && u < width && v < height && in[size_t(v) * width + u]) return true;
          }
        return false;
      };
      int inkA = 0, inkB = 0, strayA = 0, strayB = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const size_t i = size_t(y) * width + x;
          if (a[i]) ++inkA, strayA += !near(b, x, y);
          if (b[i]) ++inkB, strayB += !near(a, x, y);
        }
      EXPECT_GT(inkA, 1000);
      EXPECT_NEAR(inkA, inkB, inkB / 10);
      EXPECT_EQ(strayA, 0);
      EXPECT_EQ(strayB, 0);
    }
  }
}

// Colour, background, alignment, the current position, distances and the rectangles of the
// extended record, each checked by where its pixels land.
TEST(MetafileText, ColourBackgroundAlignmentDistancesAndRectangles) {
  auto picture = [](const std::function<void(TWmfBuilder&)>& records, int em = 20) {
    TWmfBuilder b(0, 0, 300, 100, 96);
    TTextWmf::Font(b, -em);
    b.Select(0);
    TTextWmf::BackMode(b, false);
    records(b);
    return Play(b.Finish());
  };
  auto textAt = [&](uint32_t align, int x, int y, const std::string& text = "Mgy") {
    return picture([&](TWmfBuilder& b) {
      TTextWmf::Align(b, align);
      TTextWmf::TextOut(b, x, y, text);
    });
  };

  // Colour: the fully covered pixels are the text colour, and nothing else is drawn.
  const TMetafilePicture red = picture([](TWmfBuilder& b) {
    TTextWmf::Color(b, kRed);
    TTextWmf::TextOut(b, 10, 10, "HIH");
  });
  const TBox solid = InkBox(red.Image, [](TColor32 c) { return (c & 0xFFFFFF) == 0xFF0000; });
  const TBox any = InkBox(red.Image, [](TColor32 c) { return (c & 0xFFFFFF) != 0xFFFFFF; });
  EXPECT_GT(solid.Count, 60);
  EXPECT_GE(solid.Left, 10);
  EXPECT_GE(solid.Top, 10);
  EXPECT_LE(any.Bottom, 10 + 30);

  // Background: an opaque mode fills the cell (left, top at the reference point, one em-based
  // cell high) with the background colour; a transparent one leaves the page white.
  for (const bool opaque : {true, false}) {
    SCOPED_TRACE(opaque ? "opaque" : "transparent");
    const TMetafilePicture p = picture([&](TWmfBuilder& b) {
      TTextWmf::BackMode(b, opaque);
      TTextWmf::BackColor(b, kGreen);
      TTextWmf::TextOut(b, 40, 30, "Mgy");
    });
    const TBox green = InkBox(p.Image, [](TColor32 c) { return (c & 0xFFFFFF) == 0x00FF00; });
    if (!opaque) {
      EXPECT_EQ(green.Count, 0);
      continue;
    }
    EXPECT_EQ(green.Left, 40);
    EXPECT_EQ(green.Top, 30);
    // DejaVu Sans' cell is 1.164 ems.
    EXPECT_NEAR(green.Bottom - green.Top, 23, 1);
    const TBox ink = InkBox(p.Image, Dark);
    EXPECT_LE(ink.Right, green.Right);
    EXPECT_LE(ink.Bottom, green.Bottom);
  }

  // A positive height is the cell's: the opaque background is that many pixels high.
  {
    TWmfBuilder b(0, 0, 300, 100, 96);
    TTextWmf::Font(b, 40);
    b.Select(0);
    TTextWmf::BackColor(b, kGreen);
    TTextWmf::TextOut(b, 10, 10, "Mgy");
    const TBox green = InkBox(Play(b.Finish()).Image, [](TColor32 c) { return (c & 0xFFFFFF) == 0x00FF00; });
    EXPECT_NEAR(green.Bottom - green.Top, 40, 1);
  }

  // Alignment: the same text left, centred and right of one x, and top, baseline and bottom
  // of one y, moves by its width and by its ascent and cell.
  const TBox left = InkBox(textAt(kTop, 150, 40).Image, Dark);
  const TBox centre = InkBox(textAt(kCenter, 150, 40).Image, Dark);
  const TBox right = InkBox(textAt(kRight, 150, 40).Image, Dark);
  const int textWidth = left.Left - right.Left;
  EXPECT_GT(textWidth, 30);
  EXPECT_NEAR(left.Left - centre.Left, textWidth / 2.0, 1);
  EXPECT_EQ(left.Top, right.Top);
  const TBox baseline = InkBox(textAt(kBaseline, 150, 40).Image, Dark);
  const TBox bottom = InkBox(textAt(kBottom, 150, 40).Image, Dark);
  // DejaVu Sans: ascent 0.928 em, cell 1.164 em.
  EXPECT_NEAR(left.Top - baseline.Top, 18.6, 1);
  EXPECT_NEAR(left.Top - bottom.Top, 23.3, 1);
  EXPECT_EQ(left.Left, baseline.Left);

  // The current position: two texts with update-CP follow each other as one text does, and
  // the position (not the record's point) places them.
  const TBox whole = InkBox(textAt(kTop, 30, 40, "MgyMgy").Image, Dark);
  const TMetafilePicture twice = picture([](TWmfBuilder& b) {
    b.Record(0x0214, {40, 30});  // move to (30, 40)
    TTextWmf::Align(b, kUpdateCp);
    TTextWmf::TextOut(b, 0, 0, "Mgy");
    TTextWmf::TextOut(b, 0, 0, "Mgy");
  });
  const TBox pieces = InkBox(twice.Image, Dark);
  EXPECT_NEAR(pieces.Left, whole.Left, 1);
  EXPECT_NEAR(pieces.Right, whole.Right, 1);
  EXPECT_EQ(pieces.Top, whole.Top);

  // Distances: the second I stands 50 pixels after the first whatever its own advance.
  const TMetafilePicture spaced = picture([](TWmfBuilder& b) {
    TTextWmf::ExtTextOut(b, 20, 20, "II", 0, {}, {50, 7});
  });
  std::vector<int> columns;  // where each run of inked columns starts
  bool before = false;
  for (int x = 0; x < 300; ++x) {
    bool inked = false;
    for (int y = 0; y < 100; ++y) inked = inked || Dark(spaced.Image.Pixel(x, y));
    if (inked && !before) columns.push_back(x);
    before = inked;
  }
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_NEAR(columns[1] - columns[0], 50, 1);

  // The opaque rectangle is filled with the background colour; the clip rectangle cuts the
  // text (here through the middle of its first letters).
  const TMetafilePicture boxed = picture([](TWmfBuilder& b) {
    TTextWmf::BackColor(b, kBlue);
    TTextWmf::ExtTextOut(b, 100, 50, "MMMM", 2 | 4, {90, 45, 120, 90});
  });
  const TBox blue = InkBox(boxed.Image, [](TColor32 c) { return (c & 0xFFFFFF) == 0x0000FF; });
  EXPECT_EQ(blue.Left, 90);
  EXPECT_EQ(blue.Top, 45);
  EXPECT_EQ(blue.Right, 120);
  EXPECT_EQ(blue.Bottom, 90);
  const TBox cut =
      InkBox(boxed.Image, [](TColor32 c) { return (c & 0xFFFFFF) != 0xFFFFFF && (c & 0xFFFFFF) != 0x0000FF; });
  EXPECT_GT(cut.Count, 20);
  EXPECT_LE(cut.Right, 120);
}

// Escapement turns the text about its reference point: at 90 degrees it runs upwards from it.
TEST(MetafileText, EscapementTurnsTheTextAboutItsReference) {
  TEmfBuilder e(200, 200);
  TTextEmf::Font(e, 1, -20, 900, 700);
  e.Select(1).Record(18, {1});
  TTextEmf::TextOut(e, 100, 150, u"Hamburg");
  const TBox ink = InkBox(Play(e.Finish()).Image, Dark);
  EXPECT_GT(ink.Bottom - ink.Top, 3 * (ink.Right - ink.Left));
  EXPECT_LE(ink.Bottom, 151);
  // The cell's top edge is the line x = 100, the glyphs to its right.
  EXPECT_GE(ink.Left, 99);
  EXPECT_LE(ink.Right, 100 + 24);
}

// A turning world transform turns the text with the figures: turned a quarter clockwise on the
// picture, the text runs downwards from its reference point.
TEST(MetafileText, AWorldTurnTurnsTheText) {
  auto bits = [](double v) { return static_cast<int32_t>(std::bit_cast<uint32_t>(static_cast<float>(v))); };
  TEmfBuilder e(200, 200);
  TTextEmf::Font(e, 1, -20);
  e.Select(1).Record(18, {1});
  e.Record(35, {bits(0), bits(1), bits(-1), bits(0), bits(100), bits(20)});
  TTextEmf::TextOut(e, 0, 0, u"Hamburg");
  const TBox ink = InkBox(Play(e.Finish()).Image, Dark);
  EXPECT_GT(ink.Bottom - ink.Top, 3 * (ink.Right - ink.Left));
  EXPECT_GE(ink.Top, 19);
  // The cell's top edge is the line x = 100, the glyphs to its left.
  EXPECT_LE(ink.Right, 101);
  EXPECT_GE(ink.Left, 100 - 24);
}

// Texts as big as the records allow (an em far past any picture, underlined, thousands of
// characters spread by huge distances) end within the drawing budget.
TEST(MetafileText, HugeTextsStayWithinTheBudget) {
  TWmfBuilder b(0, 0, 300, 300, 96);
  std::vector<int> font = {-32000, 0, 450, 450, 700, 1 | 1 << 8, 1, 0, 0};
  b.Record(0x02FB, font).Select(0);
  // 400 glyphs of the largest em fit the budget, so they reach the text layer, whose masks
  // stop growing past their cap; 3,000 do not.
  for (const size_t count : {size_t{400}, size_t{3000}}) {
    SCOPED_TRACE(count);
    TWmfBuilder copy = b;
    const std::string text(count, 'W');
    TTextWmf::ExtTextOut(copy, 10, 10, text, 0, {}, std::vector<int>(count, 32000));
    const TMetafilePicture p = Play(copy.Finish());
    EXPECT_EQ(p.Image.Width(), 300);
    EXPECT_EQ(p.Damage.empty(), count == 400) << p.Damage;
  }
}

// Damaged text, font and region records are skipped, never read past.
TEST(MetafileText, DamagedTextRecordsAreSkipped) {
  const std::vector<std::function<void(TWmfBuilder&)>> wmfs = {
      [](TWmfBuilder& b) {
        b.Record(0x0521, {200, 0x4141});
      },  // longer than the record
      [](TWmfBuilder& b) {
        b.Record(0x0A32, {10, 10, 400, 0, 0x4141});
      },  // likewise
      [](TWmfBuilder& b) {
        b.Record(0x0A32, {10, 10, 2, 4});
      },                                               // no rectangle
      [](TWmfBuilder& b) { b.Record(0x02FB, {20}); },  // a font cut short
      [](TWmfBuilder& b) {
        b.Record(0x06FF, {0, 6, 0, 0, 0, 9, 0, 0, 0, 0, 0});
      },  // scans missing
  };
  for (size_t i = 0; i < wmfs.size(); ++i) {
    SCOPED_TRACE(i);
    TWmfBuilder b(0, 0, 50, 50, 96);
    wmfs[i](b);
    TTextWmf::Font(b, -12);
    b.Select(0).Select(1);
    TTextWmf::TextOut(b, 5, 5, "ok");
    const TMetafilePicture p = Play(b.Finish());
    EXPECT_EQ(p.Image.Width(), 50);
    EXPECT_GE(p.Skipped, 1);
    EXPECT_GT(InkBox(p.Image, Dark).Count, 0);
  }
  const std::vector<std::vector<int32_t>> emfs = {
      {0, 0, 0, 0, 2, 0, 0, 5, 5, 1000, 76, 0, 0, 0, 0, 0, 0},        // count past the record
      {0, 0, 0, 0, 2, 0, 0, 5, 5, 2, -4, 0, 0, 0, 0, 0, 0},           // string offset past it
      {0, 0, 0, 0, 2, 0, 0, 5, 5, 2, 76, 0, 0, 0, 0, 0, 0x7FFFFFF0},  // distances past it: ignored
      {0, 0, 0, 0},                                                   // cut short
  };
  for (size_t i = 0; i < emfs.size(); ++i) {
    SCOPED_TRACE("EMF " + std::to_string(i));
    TEmfBuilder e(50, 50);
    e.Record(84, emfs[i], {'o', 0, 'k', 0});
    const TMetafilePicture p = Play(e.Finish());
    EXPECT_EQ(p.Image.Width(), 50);
    EXPECT_EQ(p.Skipped, i == 2 ? 0 : 1);
  }
}

namespace {

std::string QuotedWord(const std::string& s) { return "'" + s + "'"; }

// tess-roundtrip converts and lists icons without drawing text, so it does not load FreeType and
// fontconfig at start (readelf names what the loader maps before main); a metafile's text still
// draws through them once it is met: the ink python3-pil reads from its PNG is the ink of the
// same file played here.
TEST(MetafileText, TessRoundtripOpensTheTextLibrariesOnlyWhenItDrawsText) {
  std::string dynamic;
  ASSERT_EQ(RunCommand("readelf -d " + QuotedWord(TESS_ROUNDTRIP), &dynamic), 0);
  ASSERT_NE(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
  for (const char* library : {"libfreetype", "libfontconfig"})
    EXPECT_EQ(dynamic.find(library), std::string::npos) << library << " is loaded at start:\n" << dynamic;

  TWmfBuilder b(0, 0, 200, 60, 96);
  TTextWmf::Font(b, -28);
  b.Select(0);
  TTextWmf::Align(b, kBaseline);
  TTextWmf::BackMode(b, false);
  TTextWmf::TextOut(b, 10, 40, "Hamburg 42");
  const std::vector<uint8_t> bytes = b.Finish();
  const std::vector<bool> ink = Ink(Play(bytes).Image);
  const int expected = int(std::count(ink.begin(), ink.end(), true));
  ASSERT_GT(expected, 100) << "the text was not drawn here";

  TempDir dir;
  const std::string in = dir.File("text.wmf"), out = dir.File("text.png");
  WriteBytes(in, bytes);
  std::string said;
  ASSERT_EQ(RunCommand(QuotedWord(TESS_ROUNDTRIP) + " " + QuotedWord(in) + " " + QuotedWord(out) + " 2>&1", &said), 0) << said;
  std::string dark;
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                       "im = Image.open(sys.argv[1]).convert('RGB'); "
                       "print(sum(1 for p in im.getdata() if min(p) < 128))\" " +
                           QuotedWord(out),
                       &dark),
            0)
      << dark;
  EXPECT_EQ(std::stoi(dark), expected);
}

}  // namespace

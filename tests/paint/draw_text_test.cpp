// TCanvas::DrawText's layout flags, with a text layer whose characters are 4 x 5 blocks so
// every position can be worked out by hand.
#include <gtest/gtest.h>

#include <memory>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/text_layout.h"

namespace {

// Checks text layout in two stages: first LayoutText alone with a width function of 4 per
// character, then TCanvas::DrawText on real bitmaps. For the second stage the fixture installs
// BlockText as the text rasterizer before each test and removes it afterwards. Its characters fill
// 4 x 5 cells with ink only in the upper left 3 x 3, so the right column and the two lower rows
// stay empty. Line breaks, alignment and underlines can then be read from single pixels.
class BlockText : public TTextRasterizer {
 public:
  TSize Measure(const TFont&, std::string_view text) override { return {4 * static_cast<int>(text.size()), 5}; }
  TGlyphMask Render(const TFont&, std::string_view text) override {
    TGlyphMask m;
    m.Width = 4 * static_cast<int>(text.size());
    m.Height = 5;
    // Coverage starts at zero and is stored row by row, m.Width bytes to a row. A blank therefore
    // takes up its 4 columns without any ink.
    m.Coverage.assign(static_cast<size_t>(m.Width) * 5, 0);
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] != ' ')
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 3; ++x) m.Coverage[size_t(y) * m.Width + i * 4 + x] = 255;
    return m;
  }
  int Ascent(const TFont&) override { return 3; }
};

struct LayoutCase {
  const char* name;
  std::string text;
  uint32_t format;
  int width;
  std::vector<std::string> lines;  // runs joined with "|" where tabs split them
};

std::string Joined(const TTextLine& l) {
  std::string s;
  for (size_t i = 0; i < l.Runs.size(); ++i) s += (i ? "|" : "") + l.Runs[i].Text;
  return s;
}

TEST(DrawTextLayout, BreaksPrefixesAndTabs) {
  // Widths are in pixels at 4 per character. A line may fill the width exactly: "aa bb" takes all
  // 20. A width of 12 holds three characters, which is why the seven letters split into 3, 3 and
  // 1.
  const LayoutCase cases[] = {
      {"hard breaks", "ab\r\ncd\ref\ngh", 0, 100, {"ab", "cd", "ef", "gh"}},
      {"single line drops breaks", "ab\r\ncd", tfSingleLine, 100, {"abcd"}},
      {"word break at blanks", "aa bb cc dd", tfWordBreak, 20, {"aa bb", "cc dd"}},
      {"blanks at a break vanish", "aa   bb", tfWordBreak, 12, {"aa", "bb"}},
      {"a long word overflows", "aaaaaaa bb", tfWordBreak, 12, {"aaaaaaa", "bb"}},
      {"edit control breaks the word", "aaaaaaa bb", tfWordBreak | tfEditControl, 12, {"aaa", "aaa", "a", "bb"}},
      {"prefix removed", "&File", 0, 100, {"File"}},
      {"double ampersand", "a&&b", 0, 100, {"a&b"}},
      {"no prefix keeps it", "&File", tfNoPrefix, 100, {"&File"}},
      {"tabs expanded", "a\tb", tfExpandTabs, 100, {"a|b"}},
      {"tabs kept", "a\tb", 0, 100, {"a\tb"}},
      {"empty text is one line", "", tfWordBreak, 100, {""}},
  };
  for (const LayoutCase& c : cases) {
    TTextLayoutOptions o;
    // Prefix handling is on unless tfNoPrefix is given, the reverse of the other flags, which
    // switch their option on.
    o.Prefixes = !(c.format & tfNoPrefix);
    o.ExpandTabs = c.format & tfExpandTabs;
    o.TabWidth = 32;
    o.SingleLine = c.format & tfSingleLine;
    o.WordBreak = c.format & tfWordBreak;
    o.BreakWords = c.format & tfEditControl;
    o.Width = c.width;
    const auto lines = LayoutText(c.text, o, [](const std::string& s) { return 4 * int(s.size()); });
    std::vector<std::string> got;
    for (const TTextLine& l : lines) got.push_back(Joined(l));
    EXPECT_EQ(got, c.lines) << c.name;
  }
  TTextLayoutOptions o;
  o.ExpandTabs = true;
  o.TabWidth = 32;
  const auto tabbed = LayoutText("ab\tc\td", o, [](const std::string& s) { return 4 * int(s.size()); });
  ASSERT_EQ(tabbed.size(), 1u);
  ASSERT_EQ(tabbed[0].Runs.size(), 3u);
  // Each tab moves on to the next multiple of 32: "ab" ends at 8, so "c" starts at 32 and ends at
  // 36, and "d" starts at 64 and ends at 68.
  EXPECT_EQ(tabbed[0].Runs[1].X, 32);
  EXPECT_EQ(tabbed[0].Runs[2].X, 64);
  EXPECT_EQ(tabbed[0].Width, 68);
  const auto marked = LayoutText("Sa&ve", TTextLayoutOptions{}, [](const std::string& s) { return 4 * int(s.size()); });
  // The ampersand takes no room, so the mark starts after "Sa" at 8 and is as wide as the "v".
  EXPECT_EQ(marked[0].MarkX, 8);
  EXPECT_EQ(marked[0].MarkWidth, 4);
}

class DrawTextOnCanvas : public ::testing::Test {
 protected:
  void SetUp() override { SetTextRasterizer(std::make_shared<BlockText>()); }
  void TearDown() override { SetTextRasterizer(nullptr); }
};

TEST_F(DrawTextOnCanvas, CalcRectMeasuresWithoutDrawing) {
  TBitmap32 b(60, 40);
  b.Clear(0xFFFFFFFF);
  TCanvas& c = b.Canvas();
  c.Brush.Style = bsClear;
  TRect r{2, 3, 26, 30};
  // The rectangle is 24 wide, enough for "aa bb" at 20 but not for all 32. Two lines of 5 give the
  // height 10, and only the right and bottom edges move.
  EXPECT_EQ(c.DrawText(r, "aa bb cc", tfWordBreak | tfCalcRect), 10);
  EXPECT_EQ(r, (TRect{2, 3, 22, 13}));  // two lines, the widest 20 pixels
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(b.Pixel(x, y), 0xFFFFFFFFu);
  TRect one{0, 0, 100, 100};
  EXPECT_EQ(c.DrawText(one, "abc", tfSingleLine | tfCalcRect), 5);
  EXPECT_EQ(one, (TRect{0, 0, 12, 5}));
}

TEST_F(DrawTextOnCanvas, PrefixUnderlinesTheNextCharacter) {
  TBitmap32 b(40, 10);
  b.Clear(0xFFFFFFFF);
  TCanvas& c = b.Canvas();
  c.Brush.Style = bsClear;
  c.Font.Color = clBlack;
  c.DrawText(TRect{0, 0, 40, 10}, "a&bc", 0);
  // The underline sits one row under the baseline (ascent 3) below "b" only.
  for (int x = 0; x < 12; ++x) EXPECT_EQ((b.Pixel(x, 4) & 0xFFFFFF) == 0, x >= 4 && x < 8) << x;
  // The bitmap is cleared so that the first call's underline can't show up in the second check.
  b.Clear(0xFFFFFFFF);
  c.DrawText(TRect{0, 0, 40, 10}, "a&bc", tfNoPrefix);
  for (int x = 0; x < 20; ++x) EXPECT_EQ(b.Pixel(x, 4), 0xFFFFFFFFu) << x;
}

TEST_F(DrawTextOnCanvas, WrappedLinesAreAlignedOneByOne) {
  TBitmap32 b(30, 20);
  b.Clear(0xFFFFFFFF);
  TCanvas& c = b.Canvas();
  c.Brush.Style = bsClear;
  c.Font.Color = clBlack;
  // All 28 pixels don't fit in 20, so the text breaks at the blank. The lines start at 20 - 8 = 12
  // and 20 - 16 = 4; aligned as one block, "aa" would start at 4 as well.
  EXPECT_EQ(c.DrawText(TRect{0, 0, 20, 20}, "aa bbbb", tfWordBreak | tfRight), 10);
  // Line 1 "aa" (8 wide) ends at 20, line 2 "bbbb" (16 wide) too.
  EXPECT_NE(b.Pixel(12, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(b.Pixel(11, 0), 0xFFFFFFFFu);
  EXPECT_NE(b.Pixel(4, 5) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(b.Pixel(3, 5), 0xFFFFFFFFu);
}

}  // namespace

/*
 * Drives effect sessions without a window. A test fills a session with a picture and a page name,
 * shows it, sets control values by key, then runs Preview or Apply and reads back the pictures the
 * session keeps: working copy, current image, undo picture and preview. Where the arguments matter
 * more than the pixels, a recording engine is handed to the session and its log is compared. The
 * sessions use the program's shared effect registry, and the random generator and the program
 * palette are shared too, so tests that depend on them set them first.
 */
#include "effects/effect_session.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/app_palette.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "tests/support/test_support.h"

namespace {

// A picture whose every pixel differs: red across, green down, blue mixed, alpha varied.
TBitmap32 Gradient(int w, int h) {
  // std::max keeps the divisor at 1 or more, so a picture one pixel wide or high does not divide
  // by zero. Alpha is 0 in columns 0, 3, 6 and so on and 200 elsewhere, never 255, so a copy that
  // was made opaque always differs from this picture.
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y,
                 MakeColor32(uint8_t(x * 255 / std::max(w - 1, 1)), uint8_t(y * 255 / std::max(h - 1, 1)),
                             uint8_t((x * 7 + y * 13) & 0xFF), uint8_t(x % 3 == 0 ? 0 : 200)));
  return b;
}

bool Same(const TBitmap32& a, const TBitmap32& b) {
  // The sizes are compared first, so the loops never read outside the smaller picture. Alpha
  // counts as well, since whole 32-bit pixels are compared.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// Records the calls the pages make with their values, and still runs them.
class SpyEngine : public EffectEngine {
 public:
  // One line of text per recorded call, in call order. Opening a page may already add entries, so
  // tests clear the list just before the step they look at.
  std::vector<std::string> calls;
  void AddNoise(TBitmap32& t, TColor32 amount, bool gray) override {
    calls.push_back("AddNoise " + Hex(amount) + (gray ? " gray" : ""));
    EffectEngine::AddNoise(t, amount, gray);
  }
  void Convolve(TBitmap32& t, const TBitmap32& src, const ConvolutionKernel& k, int divisor, int bias) override {
    // Only entry 12 of the kernel is logged. It is the middle of the grid, which the User Defined
    // test sets to 4 and finds again as k12=4.
    calls.push_back("Convolve k12=" + std::to_string(k[12]) + " divisor=" + std::to_string(divisor) +
                    " bias=" + std::to_string(bias));
    EffectEngine::Convolve(t, src, k, divisor, bias);
  }
  void CurlEdges(TBitmap32& t, const TBitmap32& src, int side, int size, int transparency, TColor32 color, bool keep,
                 bool shade) override {
    calls.push_back("CurlEdges size=" + std::to_string(size) + " transparency=" + std::to_string(transparency));
    EffectEngine::CurlEdges(t, src, side, size, transparency, color, keep, shade);
  }
  void AdjustBrightness(TBitmap32& t, const TBitmap32& src, int amount, bool r, bool g, bool b) override {
    calls.push_back("AdjustBrightness " + std::to_string(amount) + " " + std::to_string(r) + std::to_string(g) +
                    std::to_string(b));
    EffectEngine::AdjustBrightness(t, src, amount, r, g, b);
  }
  void GammaCorrect(TBitmap32& t, const TBitmap32& src, int r, int g, int b, int contrast, int brightness) override {
    calls.push_back("GammaCorrect " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " +
                    std::to_string(contrast) + " " + std::to_string(brightness));
    EffectEngine::GammaCorrect(t, src, r, g, b, contrast, brightness);
  }
  void Pinch(TBitmap32& t, const TBitmap32& src, int cx, double twist, double degree, double size, int cy) override {
    calls.push_back("Pinch " + std::to_string(cx) + "," + std::to_string(cy));
    EffectEngine::Pinch(t, src, cx, twist, degree, size, cy);
  }
  static std::string Hex(TColor32 c) {
    // Eight hex digits and the closing zero need 9 characters, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof text, "%08X", c);
    return text;
  }
};

class EffectSessionTest : public ::testing::Test {
 protected:
  EffectSession Open(const TBitmap32& picture, const std::string& page, EffectEngine* engine = nullptr) {
    // Fill has to come before Show, because it supplies the picture and the page that Show works
    // with. A test that passes its own engine declares it before the session, so the engine
    // outlives the session that uses it.
    EffectSession s(EffectRegistry::Instance(), engine);
    s.Fill(picture, page);
    s.Show();
    return s;
  }
};

TEST_F(EffectSessionTest, FillKeepsTheCopiesAndChoosesThePageWithoutRegardToCase) {
  const TBitmap32 picture = Gradient(32, 32);
  for (auto [asked, page] : {std::pair{"ThresHold", "Threshold"}, {"mosaic", "Mosaic"}, {"HalfTone", "Halftone"}}) {
    EffectSession s = Open(picture, asked);
    ASSERT_NE(s.ActivePage(), nullptr);
    EXPECT_EQ(s.ActivePage()->page, page);
    EXPECT_EQ(s.ListSelection(), page);
  }
  // An unknown page name is no error: the session keeps the page it had, which for a new one is
  // Brightness.
  EffectSession s = Open(picture, "No Such Page");
  EXPECT_EQ(s.ActivePage()->page, "Brightness");  // stays where it was
  // The working copy and the undo picture keep the alpha of the original; only the current image
  // is made opaque. Pixel (0, 0) is 0x00000000 in the picture and 0xFF000000 in the current image.
  EXPECT_TRUE(Same(s.Working(), picture));
  EXPECT_TRUE(Same(s.UndoPicture(), picture));
  EXPECT_EQ(s.Current().Pixel(0, 0), picture.Pixel(0, 0) | 0xFF000000u) << "the current image has no alpha";
  // The preview source is 122 x 89 although the picture is 32 x 32. The scale factors in the next
  // test follow from these two sizes.
  EXPECT_EQ(s.PreviewSource().Width(), 122);
  EXPECT_EQ(s.PreviewSource().Height(), 89);
  EXPECT_FALSE(s.Initializing());
  EXPECT_TRUE(s.KeepTransparency());
  EXPECT_EQ(s.EditedFilter(), -1);
}

TEST_F(EffectSessionTest, ScaleFactorsAndPreviewClicks) {
  EffectSession s = Open(Gradient(32, 32), "Pinch");
  // The factors are preview size over picture size: 122 / 32 = 3.8125 and 89 / 32 = 2.78125. They
  // are asked of the class and not of s, so the picture has to be opened first.
  EXPECT_FLOAT_EQ(EffectSession::PreviewScaleX(), 3.8125f);
  EXPECT_FLOAT_EQ(EffectSession::PreviewScaleY(), 2.78125f);
  EXPECT_EQ(s.Value("spinedit42"), 16);  // the centre starts in the middle
  // A click is divided by the scale and cut down to a whole pixel: 61 / 3.8125 = 16, and 44 /
  // 2.78125 = 15.82 gives 15. Rounding to nearest would give 16 for the second, so this click
  // tells the two apart.
  s.ClickPreview(61, 44);
  EXPECT_EQ(s.Value("spinedit42"), 16);
  EXPECT_EQ(s.Value("spinedit43"), 15);
  // Bump takes the click only with its light source on.
  ASSERT_TRUE(s.SelectPage("Bump"));
  // With the light source off the click must leave the value at 0; the same click counts once
  // radiobutton2 is on.
  s.ClickPreview(61, 44);
  EXPECT_EQ(s.Value("spinedit29"), 0);
  s.SetValue("radiobutton2", 1);
  EXPECT_EQ(s.Value("radiobutton1"), 0) << "exclusive buttons";
  s.ClickPreview(61, 44);
  EXPECT_EQ(s.Value("spinedit29"), 16);
  EXPECT_EQ(s.Value("spinedit30"), 15);
}

TEST_F(EffectSessionTest, ApplyPatternsUndoAndPageChanges) {
  const TBitmap32 picture = Gradient(24, 20);
  EffectSession s = Open(picture, "Brightness");
  EXPECT_FALSE(s.OkEnabled());
  s.Apply();
  // A copy is needed, since the next Apply changes the current image.
  const TBitmap32 once = s.Current();
  s.Apply();
  EXPECT_FALSE(Same(s.Current(), once)) << "two brightness Applies accumulate";
  EXPECT_TRUE(s.OkEnabled());
  // One Undo goes back past both Applies to the picture the page started with, so there is nothing
  // further to undo. OK stays enabled all the same.
  s.Undo();
  EXPECT_TRUE(s.OkEnabled());
  EXPECT_FALSE(s.UndoEnabled());
  EXPECT_EQ(s.Current().Pixel(5, 5), picture.Pixel(5, 5) | 0xFF000000u);

  // Threshold works on the current image from the working copy: a second Apply repeats the first.
  s.ChooseFromList("Threshold");
  // Changing the page takes the current image as the new working copy. After the Undo above that
  // is the original picture, now opaque.
  const TBitmap32 pageStart = s.Working();  // the current image: the picture without alpha
  EXPECT_EQ(pageStart.Pixel(0, 0), picture.Pixel(0, 0) | 0xFF000000u);
  s.Apply();
  const TBitmap32 thresholded = s.Current();
  s.Apply();
  EXPECT_TRUE(Same(s.Current(), thresholded));
  EXPECT_TRUE(Same(s.Working(), pageStart)) << "the working copy keeps its picture on the page";
  // The next page starts from the thresholded picture, and Undo goes back only to that start.
  s.ChooseFromList("Brightness");
  // Entering a page also renews the undo picture, which is why the Undo below cannot bring back
  // the colours from before the threshold.
  EXPECT_TRUE(Same(s.UndoPicture(), thresholded));
  s.Apply();
  EXPECT_EQ(RedOf(s.Current().Pixel(0, 0)), 10) << "black brightened by 10";
  s.Undo();
  EXPECT_TRUE(Same(s.Current(), thresholded));

  // Reduce Colors shows the colour count of the current image when entered.
  s.ChooseFromList("Reduce Colors");
  // The threshold left only black and white, so the count is 2.
  EXPECT_EQ(s.ColorCountText(), "This image currently contains 2 unique colors.");
}

TEST_F(EffectSessionTest, AutoContrastAccumulatesOnTheCurrentImage) {
  TBitmap32 picture(40, 1);
  // Greys 100 to 139 from left to right. Stretching them to the full range takes 100 to 0 and 139
  // to 255, which the two end pixels check.
  for (int x = 0; x < 40; ++x) picture.SetPixel(x, 0, GrayColor32(uint8_t(100 + x)));
  EffectSession s = Open(picture, "Auto Contrast");
  s.Apply();
  EXPECT_TRUE(Same(s.Working(), picture)) << "the working copy is not touched";
  EXPECT_EQ(RedOf(s.Current().Pixel(0, 0)), 0);
  EXPECT_EQ(RedOf(s.Current().Pixel(39, 0)), 255);
}

TEST_F(EffectSessionTest, PagesWithoutAPreviewShowTheSource) {
  // For these pages the preview must equal its source pixel for pixel.
  for (const char* page : {"Reduce Colors", "Equalize", "WaterMark", "Plugins"}) {
    EffectSession s = Open(Gradient(30, 30), page);
    EXPECT_TRUE(Same(s.PreviewImage(), s.PreviewSource())) << page;
  }
}

TEST_F(EffectSessionTest, PagesPassTheirValuesToTheEngine) {
  const TBitmap32 picture = Gradient(64, 40);
  struct Case {
    const char* page;
    std::vector<std::pair<const char*, double>> values;
    // True runs Apply on the full picture, false runs Preview on the small one. The same values
    // can reach the engine differently in the two.
    bool apply;
    std::string call;
  };
  // The default noise colour FF1E1E1E becomes FF051E1E when only red is set to 5. In Contour,
  // radiogroup4 turns the bias from -50 to 50 and trackbar11 sets the divisor. Curl size 100
  // becomes 190 in the preview, as 190.625 is cut. The digits 010 after the brightness amount mean
  // green only. Pinch starts at the middle: 32,20 in the 64 x 40 picture, and 61,44 in the 122 x
  // 89 preview.
  const std::vector<Case> cases = {
      {"Add Noise", {}, true, "AddNoise FF1E1E1E"},
      {"Add Noise", {{"checkbox11", 1}}, true, "AddNoise FFFFFFFF"},
      {"Add Noise", {{"checkbox12", 1}, {"nredbar", 5}}, true, "AddNoise FF051E1E gray"},
      {"Contour", {{"trackbar10", 50}}, true, "Convolve k12=32 divisor=1 bias=-50"},
      {"Contour",
       {{"trackbar10", 50}, {"radiogroup4", 1}, {"trackbar11", 3}},
       true,
       "Convolve k12=32 divisor=3 bias=50"},
      {"Sharpen", {}, true, "Convolve k12=12 divisor=8 bias=0"},
      {"Bump", {}, true, "Convolve k12=0 divisor=1 bias=0"},
      // The curl size is scaled in the preview (100 x 122 / 64), the transparency is not.
      {"Curl Edges", {{"gaugebar6", 77}}, false, "CurlEdges size=190 transparency=77"},
      {"Curl Edges", {{"gaugebar6", 77}}, true, "CurlEdges size=100 transparency=77"},
      {"Brightness", {{"radiogroup5", 2}}, true, "AdjustBrightness 10 010"},
      {"Enhance Photo", {{"combobox11", 1}}, true, "GammaCorrect 0 0 0 50 -50"},
      {"Enhance Photo", {{"combobox11", 6}}, true, "GammaCorrect 0 20 20 0 0"},
      {"Enhance Photo", {}, false, "Convolve k12=12 divisor=8 bias=0"},
      {"Pinch", {}, false, "Pinch 61,44"},
      {"Pinch", {}, true, "Pinch 32,20"},
  };
  for (const Case& c : cases) {
    SpyEngine spy;
    EffectSession s = Open(picture, c.page, &spy);
    for (auto [key, value] : c.values) s.SetValue(key, value);
    // Drops the calls made while the page was opened and its values were set, so that the first
    // entry left belongs to the Apply or Preview below.
    spy.calls.clear();
    if (c.apply)
      s.Apply();
    else
      s.Preview();
    ASSERT_FALSE(spy.calls.empty()) << c.page;
    // Only the first call is compared; a page may go on to make others.
    EXPECT_EQ(spy.calls.front(), c.call) << c.page;
  }
}

TEST_F(EffectSessionTest, ControlsWithoutPreviewDoNotRerunIt) {
  SpyEngine spy;
  EffectSession s = Open(Gradient(20, 20), "User Defined", &spy);
  spy.calls.clear();
  s.SetValue("spinedit15", 4);  // the grid's middle
  s.SetValue("spinedit39", 4);
  EXPECT_TRUE(spy.calls.empty());
  // Choosing the page that is already active still runs its preview, exactly once, and with the
  // two values set silently above: 4 in the middle and 4 as divisor.
  s.ChooseFromList("User Defined");
  ASSERT_EQ(spy.calls.size(), 1u);
  EXPECT_EQ(spy.calls[0], "Convolve k12=4 divisor=4 bias=0");
}

TEST_F(EffectSessionTest, BrightnessOnOneChannelChangesOnlyThatChannel) {
  const TBitmap32 picture = Gradient(16, 16);
  EffectSession s = Open(picture, "Brightness");
  s.SetValue("radiogroup5", 2);
  s.Apply();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const TColor32 before = picture.Pixel(x, y), after = s.Current().Pixel(x, y);
      EXPECT_EQ(RedOf(after), RedOf(before));
      EXPECT_EQ(BlueOf(after), BlueOf(before));
      // The green of row y is 17 x y here, so row 14 goes from 238 to 248, while row 15 is already
      // at 255 and must stop there instead of wrapping round to 9.
      EXPECT_EQ(GreenOf(after), std::min(GreenOf(before) + 10, 255));
    }
}

TEST_F(EffectSessionTest, LineEngraveDrawsItsRowsBeforeTheThreshold) {
  // A black picture: the threshold keeps exactly the white pen lines, each without its last
  // pixel.
  TBitmap32 black(6, 14);
  black.Clear(0xFF000000u);
  struct Case {
    int density;
    std::vector<int> rows;
  };
  // The expected rows follow a pattern. Density 1 draws every second row and 3 every fourth.
  // Density 0 draws two rows and skips one, and -2 draws four and skips one.
  for (const Case& c : {Case{1, {0, 2, 4, 6, 8, 10, 12}}, Case{0, {0, 1, 3, 4, 6, 7, 9, 10, 12, 13}},
                        Case{-2, {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12, 13}}, Case{3, {0, 4, 8, 12}}}) {
    EffectSession s = Open(black, "Line Engrave");
    s.SetValue("linesizebar", c.density);
    s.Apply();
    std::vector<int> rows;
    for (int y = 0; y < 14; ++y) {
      // Column 0 tells whether a row was drawn. Column 5 is the last one of the 6 pixel wide
      // picture, where every line must have stopped.
      if (s.Current().Pixel(0, y) == 0xFFFFFFFFu) rows.push_back(y);
      EXPECT_EQ(s.Current().Pixel(5, y), 0xFF000000u) << "the end point stays out";
    }
    EXPECT_EQ(rows, c.rows) << c.density;
  }
}

// The rows of the trapezoid computed here from the page's formulas.
TEST_F(EffectSessionTest, PerspectiveMapsTheTrapezoid) {
  TBitmap32 white(32, 32);
  white.Clear(0xFFFFFFFFu);
  EffectSession s = Open(white, "Perspective");
  s.SetValue("combobox7", 3);  // Bottom to Top: no turn
  s.SetValue("gaugebar7", 100);
  s.SetValue("gaugebar8", 1);
  s.Apply();
  for (int y = 0; y < 32; ++y) {
    // g = 16, slope = 16 / 31: the span of row y is Round(16 - y x slope) .. Round(y x slope + 16).
    const double slope = 16.0 / 31;
    // nearbyint rounds to the nearest whole number, by default with halves to even. Row 0 gives 16
    // .. 16, an empty span, so the whole row is black. Row 1 gives 15 .. 17, two white pixels, and
    // row 31 gives 0 .. 32, the full width. The right end is not part of the span.
    const int x0 = int(std::nearbyint(16 - y * slope)), x1 = int(std::nearbyint(y * slope + 16));
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(s.Current().Pixel(x, y), (x >= x0 && x < x1) ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
  }
  EXPECT_FALSE(s.KeepTransparency());

  // A picture one pixel high has no band to map: it turns black, nothing divides by zero.
  for (int direction : {0, 1, 2, 3}) {
    // With a height of 1 the divisor in the slope above, height less one, would be 0. Directions 0
    // and 2 are held only to the unchanged size of 9 x 1; 1 and 3 must also come out black.
    TBitmap32 row(9, 1);
    row.Clear(0xFFFFFFFFu);
    EffectSession one = Open(row, "Perspective");
    one.SetValue("combobox7", direction);
    one.Apply();
    ASSERT_EQ(one.Current().Width(), 9) << direction;
    ASSERT_EQ(one.Current().Height(), 1) << direction;
    if (direction == 1 || direction == 3)
      for (int x = 0; x < 9; ++x) EXPECT_EQ(one.Current().Pixel(x, 0), 0xFF000000u) << direction;
  }
}

TEST_F(EffectSessionTest, WaterMarkClearsTransparencyOnlyWhenItDraws) {
  TempDir dir;
  ScriptedMessages messages;
  TBitmap32 mark(4, 4);
  mark.Clear(0xFF0000FFu);
  // One red pixel in the corner of the blue mark serves as its key colour.
  mark.SetPixel(0, 0, 0xFFFF0000u);
  mark.SaveBmpFile(dir.File("mark.bmp"));
  // The copy still holds BMP data, so if it is refused, that is because of its name and not its
  // content.
  std::filesystem::copy_file(dir.File("mark.bmp"), dir.File("mark.jpg"));
  TBitmap32 picture(10, 10);
  picture.Clear(0x80FFFFFFu);

  for (const std::string& file : {dir.File("missing.bmp"), dir.File("mark.jpg")}) {
    EffectSession s = Open(picture, "WaterMark");
    s.SetText("edit5", file);
    s.Apply();
    EXPECT_TRUE(s.KeepTransparency()) << file;
    EXPECT_EQ(s.Current().Pixel(3, 3), 0xFFFFFFFFu) << file;
  }
  // Two files failed but there is one alert: the missing file is passed over in silence, and only
  // the .jpg brings up the message.
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Error");
  EXPECT_EQ(messages.alerts[0].text, "Sorry, only .BMP images may be used as Watermarks.");

  EffectSession s = Open(picture, "WaterMark");
  s.SetText("edit5", dir.File("mark.bmp"));
  // Moves the mark 2 pixels to the right. Its corner (0, 0) then lands on (2, 0) and its pixel (1,
  // 1) on (3, 1), while (1, 1) of the picture lies to its left and stays white.
  s.SetValue("spinedit44", 2);
  s.SetValue("spinedit46", 100);
  // Leaves out the key colour; without it the red corner would be drawn at (2, 0).
  s.SetValue("checkbox4", 1);
  s.Apply();
  EXPECT_FALSE(s.KeepTransparency());
  EXPECT_EQ(s.Current().Pixel(3, 1), 0xFF0000FFu) << "drawn at full intensity from x 2";
  EXPECT_EQ(s.Current().Pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(s.Current().Pixel(2, 0), 0xFFFFFFFFu) << "the key colour is left out";
}

TEST_F(EffectSessionTest, EveryPageRunsOnOnePixelAndRepeatsWithTheSameSeed) {
  TBitmap32 one(1, 1);
  // The second slot is filled inside the loop, before the pictures are used. The single pixel
  // tries out formulas that divide by width or height less one.
  const TBitmap32* pictures[] = {&one, nullptr};
  one.SetPixel(0, 0, 0xC0804020u);
  const TBitmap32 larger = Gradient(23, 17);
  for (const Effect& e : EffectRegistry::Instance().Effects()) {
    pictures[1] = &larger;
    for (const TBitmap32* picture : pictures) {
      TBitmap32 results[2];
      for (TBitmap32& result : results) {
        // Seeding comes before Open, so both passes start from the same random numbers, including
        // those a page may draw while it is being shown. Seeding once outside the loop would let
        // the second pass carry on where the first stopped.
        ProgramRandom().SetSeed(7);
        EffectSession s = Open(*picture, e.page);
        // Compares addresses: the session must point at the effect inside the shared registry.
        ASSERT_EQ(s.ActivePage(), &e);
        ASSERT_NO_THROW(s.Apply()) << e.page;
        result = s.Current();
      }
      EXPECT_TRUE(Same(results[0], results[1])) << e.page;
    }
  }
}

TEST(EffectPageTable, NumbersHelpTopicsAndTransparency) {
  struct Row {
    const char* page;
    int number, topic;
    bool clears;
  };
  // The numbers 0 to 45 each appear once, in no particular order. Rows are looked up by page name,
  // so their order here does not matter.
  const Row rows[] = {
      {"Brightness", 0, 152, false},
      {"Auto Contrast", 1, 158, false},
      {"Hue and Saturation", 2, 3168, false},
      {"Reduce Colors", 3, 156, false},
      {"Gamma Correction", 4, 3165, false},
      {"Convert to Grays", 6, 3166, false},
      {"Posterize", 7, 3179, false},
      {"Threshold", 8, 3185, false},
      {"Halftone", 9, 3167, false},
      {"Line Engrave", 10, 3162, false},
      {"Blur", 11, 151, true},
      {"Sharpen", 12, 3182, false},
      {"Fuzz Edge", 13, 3163, true},
      {"Detect Edges", 17, 3161, false},
      {"Add Noise", 19, 3174, true},
      {"Motion", 20, 3173, true},
      {"Oil Paint", 21, 3175, false},
      {"User Defined", 24, 3187, false},
      {"Curl Edges", 14, 159, true},
      {"Tile Maker", 15, 3169, true},
      {"Mosaic", 18, 3172, true},
      {"Whirlpool", 25, 3189, true},
      {"Ripple", 26, 3181, true},
      {"Pinch", 27, 3177, true},
      {"Contour", 31, 157, false},
      {"Acid Wash", 22, 3220, false},
      {"Mirror", 34, 3171, true},
      {"Bump", 29, 153, false},
      {"Spotlight", 40, 3227, true},
      {"Solarize", 28, 3225, false},
      {"Melt", 23, 3222, true},
      {"Equalize", 5, 3221, false},
      {"Plugins", 32, 3224, true},
      {"Perspective", 37, 3223, true},
      {"Texture", 41, 3226, false},
      {"WaterMark", 43, 3229, true},
      {"Enhance Photo", 44, 3230, false},
      {"Marbleize", 33, 3170, true},
      {"Cloud", 30, 155, true},
      {"Spray", 38, 3184, true},
      {"Wave", 16, 3188, true},
      {"Lens", 35, 3176, true},
      {"Tint", 39, 3186, false},
      {"Pixelize", 36, 3178, true},
      {"Color Correction", 45, 0, false},
      {"Mesh", 42, 3228, true},
  };
  const EffectRegistry& registry = EffectRegistry::Instance();
  // Together with the lookups below this makes the table complete both ways: an effect without a
  // row changes the count, and a row without an effect is not found.
  EXPECT_EQ(registry.Effects().size(), std::size(rows));
  for (const Row& r : rows) {
    const Effect* e = registry.Find(r.page);
    ASSERT_NE(e, nullptr) << r.page;
    // Find ignores case, so the exact spelling of the page has to be compared separately.
    EXPECT_EQ(e->page, r.page);
    EXPECT_EQ(e->number, r.number) << r.page;
    EXPECT_EQ(e->helpTopic, r.topic) << r.page;
    EXPECT_EQ(e->clearsTransparency, r.clears) << r.page;
  }
}

// The gradient tint: the picture goes grey by intensity, each grey level becomes its entry of a
// two-ramp palette built from the tint colour, and that palette stays the program's palette.
TEST_F(EffectSessionTest, GradientTintRebuildsTheProgramPaletteAndMapsGreyLevels) {
  StartAppPalette();
  TBitmap32 picture(5, 3);
  const TColor32 pixels[] = {0xFF000000u, 0xFFFFFFFFu, 0x80FF0000u, 0xFF00FF00u, 0xFF0000FFu,
                             0xFF123456u, 0xFF808080u, 0x00C0A040u, 0xFF7F7F7Fu, 0xFF010203u,
                             0xFF406080u, 0xFFFF8000u, 0xFF00FFFFu, 0xFF20E010u, 0xFFFEFDFCu};
  for (int i = 0; i < 15; ++i) picture.SetPixel(i % 5, i / 5, pixels[i]);
  const TColor32 tint = 0xFFC8641Eu;  // (200, 100, 30)

  // The ramps with single-precision running values, each entry the values truncated.
  auto expectedPalette = [&](bool lighten, bool darken) {
    std::array<PaletteEntry, 256> p{};
    const float c[3] = {200, 100, 30};
    auto ramp = [&](int first, int last, const float* from, const float* to) {
      float v[3] = {from[0], from[1], from[2]};
      float step[3];
      // Each ramp takes 128 steps from one end to the other. With tint red 200 and a low end of 0,
      // the step is 1.5625, so entry 60 holds 93.75, cut to 93.
      for (int k = 0; k < 3; ++k) step[k] = std::fabs(from[k] - to[k]) / 128.0f;
      for (int i = first; i <= last; ++i) {
        p[size_t(i)] = {uint8_t(int(v[0])), uint8_t(int(v[1])), uint8_t(int(v[2])), 0};
        // A channel can run either way. With lighten on, blue falls from 55 to 30 while red rises
        // from 55 to 200; a channel that has reached its target stays there.
        for (int k = 0; k < 3; ++k) v[k] += v[k] < to[k] ? step[k] : v[k] > to[k] ? -step[k] : 0.0f;
      }
    };
    // Lighten raises the dark end from 0 to 55, and darken lowers the bright end from 255 to 200.
    const float low = lighten ? 55.0f : 0.0f, high = darken ? 200.0f : 255.0f;
    const float lows[3] = {low, low, low}, highs[3] = {high, high, high};
    ramp(0, 128, lows, c);
    // Entry 128 is written by both ramps and gets the tint colour each time. This ramp has only
    // 127 steps left up to entry 255, so it stops short of its target: in the plain case entry 255
    // is (254, 253, 253), not white.
    ramp(128, 255, c, highs);
    return p;
  };

  struct Case {
    bool lighten, darken;
  };
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "lighten " << c.lighten << " darken " << c.darken);
    EffectSession s = Open(picture, "Tint");
    s.SetValue("mfshape1-color", tint);
    s.SetValue("checkbox9", c.lighten);
    s.SetValue("checkbox10", c.darken);
    // This box turns the gradient on. The last block of the test leaves it unset and expects the
    // palette to stay as it was.
    s.SetValue("checkbox8", 1);
    s.Apply();
    const auto palette = expectedPalette(c.lighten, c.darken);
    // The ends and the join of the two ramps, by hand for the plain case.
    if (!c.lighten && !c.darken) {
      EXPECT_EQ(palette[0], (PaletteEntry{0, 0, 0, 0}));
      EXPECT_EQ(palette[128], (PaletteEntry{200, 100, 30, 0}));
    }
    for (int i = 0; i < 256; ++i) ASSERT_EQ(AppPalette()->entries[size_t(i)], palette[size_t(i)]) << "entry " << i;
    for (int i = 0; i < 15; ++i) {
      const TColor32 p = pixels[i];
      // The weights add up to 256, so white gives exactly 255 and the index stays within the
      // palette. Pure red gives 61 x 255 / 256 = 60, which in the plain case becomes (93, 46, 14).
      // Alpha plays no part.
      const int grey = (61 * RedOf(p) + 174 * GreenOf(p) + 21 * BlueOf(p)) / 256;
      const PaletteEntry& e = palette[size_t(grey)];
      EXPECT_EQ(s.Current().Pixel(i % 5, i / 5), MakeColor32(e.red, e.green, e.blue)) << "pixel " << i;
    }
  }

  // Without the gradient the page tints in place and leaves the program's palette alone.
  StartAppPalette();
  // The palette was started again just above because the gradient cases had replaced it; this copy
  // is what it must still equal after a plain tint.
  const PaletteEntries before = AppPalette()->entries;
  EffectSession s = Open(picture, "Tint");
  s.SetValue("mfshape1-color", tint);
  s.Apply();
  EXPECT_EQ(AppPalette()->entries, before);
}

}  // namespace

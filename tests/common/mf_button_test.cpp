/*
 * Drives a button widget through its setters and simulated mouse input, then compares single
 * pixels of the rendered face with colours worked out in the tests. The drawing tests set a style
 * and colours, call RenderFace and only then read pixels, so a press or a new colour is checked on
 * a freshly drawn face. Other tests look at captions, icons and cursors without drawing. Display
 * depth, palette, icon extractor and cursor source are shared by the whole program, so a test that
 * changes one puts it back at its end for the tests that follow.
 */
#include "common/mf_button.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/app_palette.h"
#include "common/mf_drawing.h"
#include "common/shared_helpers.h"
#include "paint/patterns.h"
#include "tests/common/control_test_helpers.h"
#include "tests/support/event_wait.h"
#include "tests/support/test_support.h"

namespace {

using enum TBtnStyle;
// TColor32 keeps red above blue, while TColor keeps red in the low byte, so 0xFF123456 becomes
// 0x563412. Face pixels are compared as TColor, hence the second constant.
constexpr TColor32 kBackdrop = 0xFF123456;
constexpr TColor kBackdropColor = Color32ToWinColor(kBackdrop);
// Two colours that differ from each other and from the fills used below, so a border pixel shows
// which of the pair was drawn there.
constexpr TColor kLight = RGB(250, 240, 230), kDark = RGB(60, 50, 40);

// A button with pen width 0, so no outline takes up space and the style's own border starts at
// pixel 0. The pixel positions in the tests depend on this; a test that needs an outline sets its
// own pen afterwards.
struct ButtonFixture {
  ButtonFixture(int w, int h, TBtnStyle style) {
    button.resize(w, h);
    button.SetBackdropColor(kBackdrop);
    TPen pen;
    pen.Width = 0;
    button.SetPen(pen);
    button.SetBtnStyle(style);
    button.SetlightColor(kLight);
    button.SetdarkColor(kDark);
  }
  TColor At(int x, int y) { return FaceColor(button.Face(), x, y); }
  // Leaves the button pressed. A test that goes on to check the rest state must send the release
  // itself.
  void PressAndRender(QPoint at = {5, 5}) {
    Press(&button, at);
    button.RenderFace();
  }
  TMFButton button;
};

TEST(MFButton, InitialValues) {
  TMFButton b;
  EXPECT_EQ(b.width(), 65);
  EXPECT_EQ(b.height(), 65);
  EXPECT_EQ(b.BtnStyle(), mf3DBorder);
  EXPECT_EQ(b.TextAlign(), TBtnDirection::mfLeft);
  EXPECT_EQ(b.NumGlyphs(), 1);
  // With red in the low byte, 0xFF0000 is blue.
  EXPECT_EQ(b.Color(), 0xFF0000u);
  EXPECT_EQ(b.Color2(), 0xFFFFFFu);
  EXPECT_EQ(b.lightColor(), 0xFFFFFFu);
  EXPECT_EQ(b.darkColor(), 0x808080u);
  EXPECT_FALSE(b.ShowIcon());
}

TEST(MFButton, ColourBarButtonRestAndPressed) {
  // The scope must outlive the rendering. Under it a glyph is a 3 x 3 ring: its corner has the
  // font colour and its middle shows the face, which makes text positions exact to the pixel.
  RingTextScope text;
  const int W = 30, H = 20;
  ButtonFixture f(W, H, mf3DBorder);
  f.button.SetColor(clRed);
  f.button.Font().Color = clBlue;
  f.button.SetCaption("A");
  // Rest comes first because the same button is used for both passes and stays pressed until the
  // Release after the loop.
  for (bool pressed : {false, true}) {
    if (pressed)
      f.PressAndRender();
    else
      f.button.RenderFace();
    // A press swaps the two border colours, which makes the raised border look sunken.
    TColor tl = pressed ? kDark : kLight, br = pressed ? kLight : kDark;
    auto frames = FramePixels(0, 0, W, H, tl, br);
    // The border is two rings, each one pixel wide. The inner one covers other pixels than the
    // outer, so merging the maps loses nothing.
    for (auto& [k, v] : FramePixels(1, 1, W - 1, H - 1, tl, br)) frames[k] = v;
    for (auto& [k, v] : frames) ASSERT_EQ(f.At(k.first, k.second), v) << pressed << " " << k.first << "," << k.second;
    EXPECT_EQ(f.At(20, 15), clRed);
    // Caption box (1, 1, 29, 19) at rest, (3, 3, 29, 19) pressed; x = L + 6, y = (B + T) / 2 - 3 / 2.
    int x = pressed ? 9 : 7, y = pressed ? (19 + 3) / 2 - 1 : (19 + 1) / 2 - 1;
    // The corner is (7, 9) at rest and (9, 10) pressed. The box's left and top edges both move by
    // 2, but the line is centred vertically, so the text drops by only 1.
    EXPECT_EQ(f.At(x, y), clBlue) << "caption corner, pressed " << pressed;
    EXPECT_EQ(f.At(x + 1, y + 1), clRed) << "inside the ring";
  }
  Release(&f.button, {5, 5});
  EXPECT_FALSE(f.button.Pressed());
}

// Frame and bevel variants: which colour the frame corners show at rest and pressed.
TEST(MFButton, FrameAndBevelCrossovers) {
  // x serves as both coordinates. It picks the ring of the border where the style shows its
  // crossover, so 0 is the outermost ring.
  struct Case {
    TBtnStyle style;
    int x;  // corner on the diagonal to look at
    TColor rest, pressed;
  } cases[] = {
      {mf3DFrame, 0, kLight, kDark},         {mfChiseled, 0, kDark, kLight},    {mfGrad3DFrame, 0, kDark, kLight},
      {mfGradChiseled, 0, kLight, kDark},    {mf3DFrame, 5, kDark, kLight},     {mfGrad3DFrame, 5, kLight, kDark},
      {mfLowBeveled, 2, clGray, clWhite},    {mfHiBeveled, 2, clWhite, clGray}, {mfGradLowBeveled, 2, clWhite, clGray},
      {mfGradHiBeveled, 2, clGray, clWhite}, {mfDepressed, 0, kDark, kLight},   {mfGradDepressed, 0, kDark, kLight},
      {mfDoubleBorder, 4, kLight, kDark},    {mf3DFatBorder, 3, kLight, kDark},
  };
  for (const Case& c : cases) {
    // A new button for each style, because the previous one is still pressed when its pass ends.
    ButtonFixture f(40, 40, c.style);
    f.button.RenderFace();
    EXPECT_EQ(f.At(c.x, c.x), c.rest) << int(c.style) << " at rest";
    f.PressAndRender();
    // The pressed fat border is only 2 pixels wide, so the table's corner at 3 would lie past it.
    // This style is checked at (1, 1) instead and its pressed column is not read.
    if (c.style == mf3DFatBorder)
      EXPECT_EQ(f.At(1, 1), kDark) << "pressed fat frame: a 2-pixel band in the pair's top-left colour";
    else
      EXPECT_EQ(f.At(c.x, c.x), c.pressed) << int(c.style) << " pressed";
  }
}

// The row gradient recomputed from its rule: steps of diff div N + 1, the colour moving every
// other row while the skip counter is positive.
std::vector<TColor> ExpectedRows(TColor start, TColor end, int top, int n, bool reversed) {
  // n is the bottom bound, not a count from top: rows top to n - 1 get filled. It must be above 0
  // because it divides the channel differences below.
  TColor32 s = WinColorToColor32(start), e = WinColorToColor32(end);
  int ch[3] = {RedOf(s), GreenOf(s), BlueOf(s)}, tg[3] = {RedOf(e), GreenOf(e), BlueOf(e)}, st[3];
  int k = 0, big = 0;
  for (int i = 0; i < 3; ++i) {
    int d = std::abs(ch[i] - tg[i]);
    big = std::max(big, d);
    // Adding 1 keeps the step at 1 or more, so the next division is never by zero. For (20, 220,
    // 140) to (200, 30, 10) over 60 rows the differences 180, 190 and 130 give steps 4, 4 and 3,
    // and k becomes 190 / 4 = 47 moves.
    st[i] = d / n + 1;
    k = std::max(k, d / st[i]);
  }
  // Spreads the spare rows over the start of the run. With n = 60 and k = 47, skip is 26: the
  // first 26 rows make 13 moves, on even values, and the other 34 rows move each time, which adds
  // up to 47.
  int skip = big > 0 ? 2 * (n - k) : 0;
  std::vector<TColor> rows(static_cast<size_t>(n), 0);
  for (int j = 0; j < n - top; ++j) {
    // The move comes before the row is stored, so the first row is already one step away from
    // start. A channel within one step of its target snaps to it and cannot overshoot.
    if (skip <= 0 || skip % 2 == 0)
      for (int i = 0; i < 3; ++i)
        ch[i] = ch[i] < tg[i] - st[i] ? ch[i] + st[i] : ch[i] > tg[i] + st[i] ? ch[i] - st[i] : tg[i];
    --skip;
    // Reversed fills from row n - 1 upwards, so the start colour ends up at the bottom.
    int r = reversed ? n - 1 - j : top + j;
    rows[static_cast<size_t>(r)] = RGB(uint8_t(ch[0]), uint8_t(ch[1]), uint8_t(ch[2]));
  }
  return rows;
}

TEST(MFButton, RowGradientRestAndPressed) {
  const TColor c1 = RGB(200, 30, 10), c2 = RGB(20, 220, 140);
  for (bool pressed : {false, true}) {
    ButtonFixture f(30, 60, mfGrad3DBorder);
    f.button.SetColor(c1);
    f.button.SetColor2(c2);
    if (pressed)
      f.PressAndRender();
    else
      f.button.RenderFace();
    // Box (0, 0, 30, 60): at rest reversed (from the bottom up, starting near Color2).
    std::vector<TColor> rows = ExpectedRows(c2, c1, 0, 60, !pressed);
    // Rows 0, 1, 58 and 59 belong to the two-pixel border and are left out. Column 15 is well
    // clear of the side borders.
    for (int y = 2; y < 58; ++y) ASSERT_EQ(f.At(15, y), rows[size_t(y)]) << "pressed " << pressed << " row " << y;
  }
}

TEST(MFButton, LowColourGradientEndsArePaletteEntries) {
  // The depth has to be 8 bits before the button is drawn, since these small colour values stand
  // for palette entries only in this mode. The expected rows therefore start from AppPaletteColor
  // and not from the raw numbers.
  SetDisplayBitsPerPixel(8);
  StartAppPalette();
  ButtonFixture f(30, 40, mfGrad3DBorder);
  f.button.SetColor(0x000009);   // entry 9
  f.button.SetColor2(0x00000C);  // entry 12
  f.button.SetDither(true);      // keep the rows' own colours
  f.button.RenderFace();
  std::vector<TColor> rows = ExpectedRows(AppPaletteColor(12), AppPaletteColor(9), 0, 40, true);
  for (int y = 2; y < 38; ++y) ASSERT_EQ(f.At(15, y), rows[size_t(y)]) << y;
  SetDisplayBitsPerPixel(0);
  StartAppPalette();
}

TEST(MFButton, PatternKeyColoursFollowTheDisplayDepth) {
  const TPatternRows& rows = *PatternRows(8);
  // Bit 7 is the leftmost pixel, and the 8 x 8 tile repeats from the face's origin. Pixel (10, 9)
  // reads row 1 and shifts by 7 - 2 = 5.
  auto bit = [&](int x, int y) { return (rows[y & 7] >> (7 - (x & 7))) & 1; };
  struct Case {
    const char* what;
    int bits;
    bool transparent;
    int pattern;
    TColor set, clear;  // colour where the pattern is white and where it is black
  } cases[] = {
      {"16 bits, opaque", 16, false, 8, clLime, clRed},
      {"32 bits, opaque: the key never matches", 32, false, 8, clLime, clBlack},
      {"16 bits, transparent", 16, true, 8, kBackdropColor, clRed},
      {"32 bits, transparent", 32, true, 8, kBackdropColor, clWhite},
      {"a number above 48 is no pattern", 32, false, 60, clRed, clRed},
  };
  // The last case reuses the bits of pattern 8 although it sets number 60. Its two colours are
  // equal, so the bit has no influence and the whole area must be plain red.
  for (const Case& c : cases) {
    SetDisplayBitsPerPixel(c.bits);
    ButtonFixture f(20, 20, mfRectangle);
    f.button.SetColor(clRed);
    f.button.SetColor2(clLime);
    f.button.SetTransparent(c.transparent);
    f.button.SetPattern(uint8_t(c.pattern));
    f.button.RenderFace();
    // Row and column 19 are not compared. The 19 pixels that are cover two full repeats of the
    // tile in each direction.
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 19; ++x) ASSERT_EQ(f.At(x, y), bit(x, y) ? c.set : c.clear) << c.what << " " << x << "," << y;
  }
  SetDisplayBitsPerPixel(0);
}

TEST(MFButton, MousePressesTable) {
  struct Case {
    const char* what;
    TBtnStyle style;
    Qt::MouseButton button;
    QPoint at;
    bool pressed, reported;
  } cases[] = {
      {"left press", mf3DBorder, Qt::LeftButton, {2, 2}, true, true},
      {"right press is ignored", mf3DBorder, Qt::RightButton, {20, 20}, false, false},
      {"ellipse corner", mfEllipse, Qt::LeftButton, {1, 1}, false, false},
      {"ellipse centre", mfEllipse, Qt::LeftButton, {20, 20}, true, true},
  };
  // The ellipse style takes presses by shape, not by rectangle. In a 40 x 40 button (1, 1) is 19
  // away from the centre on both axes, and 19² + 19² = 722 exceeds 20² = 400, so the press is
  // neither taken nor reported.
  for (const Case& c : cases) {
    ButtonFixture f(40, 40, c.style);
    int downs = 0;
    QObject::connect(&f.button, &TMFButton::OnMouseDown, [&] { ++downs; });
    Press(&f.button, c.at, c.button);
    EXPECT_EQ(f.button.Pressed(), c.pressed) << c.what;
    EXPECT_EQ(downs, c.reported ? 1 : 0) << c.what;
    // Sent even when the press was ignored: a release without a press must leave the button up.
    Release(&f.button, c.at, c.button);
    EXPECT_FALSE(f.button.Pressed()) << c.what;
  }
}

TEST(MFButton, CaptionLinesAndSpeedKey) {
  // Lines are separated by tildes, so the count is one more than the number of tildes and an empty
  // caption still counts as one line.
  EXPECT_EQ(CaptionLineCount("a~b~c"), 3);
  EXPECT_EQ(CaptionLineCount(""), 1);
  EXPECT_EQ(ShortCutToText(0), "");
  // The key code sits in the low bits, with 0x4000 added for Ctrl and 0x2000 for Shift.
  EXPECT_EQ(ShortCutToText(0x4000 | 'A'), "Ctrl+A");
  EXPECT_EQ(ShortCutToText(0x2000 | 0x74), "Shift+F5");

  RingTextScope text;
  struct Case {
    const char* what;
    TBtnDirection align;
    const char* caption;
    uint16_t key;
    int firstX, firstY;  // top-left of the first glyph
  } cases[] = {
      // Box after the double frame: (1, 1, 59, 39). Three lines of 3 pixels: y = 20 - 9 / 2 = 16.
      {"three lines, left", TBtnDirection::mfLeft, "A~B~C", 0, 7, 16},
      {"three lines, right", TBtnDirection::mfRight, "A~B~C", 0, 59 - 6 - 3, 16},
      {"one line centred", TBtnDirection::mfCenter, "AB", 0, 30 - 3, 38 / 2 + 1 - 1},
      {"speed key 0 shows the caption alone", TBtnDirection::mfLeft, "A", 0, 7, 19},
  };
  for (const Case& c : cases) {
    ButtonFixture f(60, 40, mf3DBorder);
    f.button.SetColor(clRed);
    f.button.Font().Color = clBlue;
    f.button.SetTextAlign(c.align);
    f.button.SetCaption(c.caption);
    f.button.SetSpeedKey(c.key);
    f.button.SetSpeedKeyOn(true);
    f.button.RenderFace();
    EXPECT_EQ(f.At(c.firstX, c.firstY), clBlue) << c.what;
    // The pixels to the left and above must still be face colour. Together with the blue pixel
    // this pins the glyph's exact corner; blue alone would also match text that starts a little
    // earlier.
    EXPECT_EQ(f.At(c.firstX - 1, c.firstY), clRed) << c.what;
    EXPECT_EQ(f.At(c.firstX, c.firstY - 1), clRed) << c.what;
  }
  // With the key shown the text starts with its name: "Ctrl+A = A" is 10 glyphs wide.
  ButtonFixture f(80, 40, mf3DBorder);
  f.button.SetColor(clRed);
  f.button.Font().Color = clBlue;
  f.button.SetCaption("A");
  f.button.SetSpeedKey(0x4000 | 'A');
  f.button.SetSpeedKeyOn(true);
  f.button.RenderFace();
  // Ten glyphs of 3 pixels fill columns 7 to 36, so this is the right edge of the last one. The
  // bare caption would end at column 9.
  EXPECT_EQ(f.At(7 + 29, 19), clBlue);
}

TEST(MFButton, AniIconNames) {
  int calls = 0;
  // The stub counts its calls and covers three outcomes: an icon, a bitmap of zero width and an
  // exception. The exception must not leave SetAniIcon, and the button then just has no icon.
  SetIconExtractor([&](const std::string& name) {
    ++calls;
    if (name == "broken.exe") throw std::runtime_error("unreadable");
    TBitmap32 icon(name == "none.txt" ? 0 : 16, 16);
    icon.Clear(0xFF00FF00);
    return icon;
  });
  struct Case {
    const char* name;
    int calls;
    bool hasIcon;
  } cases[] = {
      {"cursor.ANI", 0, false}, {"cursor.ani", 1, true},  {"app.exe", 1, true},
      {"none.txt", 1, false},   {"broken.exe", 1, false},
  };
  // The extension check is case-sensitive: "cursor.ANI" never reaches the extractor, "cursor.ani"
  // does. ShowIcon is turned on in both cases, and also when no icon was found.
  for (const Case& c : cases) {
    calls = 0;
    TMFButton b;
    b.SetAniIcon(c.name);
    EXPECT_EQ(calls, c.calls) << c.name;
    EXPECT_EQ(!b.Icon().Empty(), c.hasIcon) << c.name;
    EXPECT_TRUE(b.ShowIcon()) << c.name;
  }
  // The lambda holds a reference to the local counter, so it must be removed before the test
  // returns.
  SetIconExtractor(nullptr);
}

TEST(MFButton, IconFillsAnEmptyBitMapDown) {
  ButtonFixture f(60, 60, mf3DBorder);
  f.button.SetColor(clRed);
  TBitmap32 image(16, 16);
  image.Clear(0xFF0000FF);
  TIcon icon;
  icon.SetImage(image);
  f.button.SetIcon(icon);
  EXPECT_TRUE(f.button.ShowIcon());
  f.button.RenderFace();
  ASSERT_EQ(f.button.BitMapDown().Width(), 32);
  EXPECT_EQ(f.button.BitMapDown().Height(), 32);
  // mfLeft: ix = 1 + 6, iy = (59 + 1) / 2 - 8 = 22; the copy was taken before the icon was drawn.
  EXPECT_EQ(Color32ToWinColor(f.button.BitMapDown().PixelColor(0, 0)), clRed);
  EXPECT_EQ(f.At(7, 22), clBlue);
  // Column 6 is still face colour, so the icon starts exactly at column 7.
  EXPECT_EQ(f.At(6, 22), clRed);
}

TEST(MFButton, FrameAndPushButtons) {
  ButtonFixture frame(40, 30, mfFrameBtn);
  TPen pen;
  pen.Width = 1;
  // Replaces the fixture's pen of width 0, as this style is tested with a visible outline.
  frame.button.SetPen(pen);
  frame.button.SetPenColor(clBlue);
  frame.button.RenderFace();
  EXPECT_EQ(frame.At(1, 1), clBlue) << "corner triangle";
  EXPECT_EQ(frame.At(38, 28), clBlue) << "corner triangle";

  ButtonFixture push(40, 30, mfPushBtn);
  push.button.SetPenColor(clBlue);
  push.button.SetColor(clRed);
  push.button.RenderFace();
  // The shadow lies along the right and bottom edges and takes the pen colour even though the pen
  // width is 0. Pressed, the band moves to the top and left edges and turns silver.
  EXPECT_EQ(push.At(39, 15), clBlue) << "shadow at rest";
  EXPECT_EQ(push.At(10, 29), clBlue);
  push.PressAndRender();
  EXPECT_EQ(push.At(10, 0), clSilver) << "pressed band";
  EXPECT_EQ(push.At(0, 10), clSilver);
}

TBitmap Solid(int w, int h, TColor c) {
  TBitmap b(w, h, pf24bit);
  b.Canvas().Brush.Color = c;
  b.Canvas().FillRect({0, 0, w, h});
  return b;
}

TEST(MFButton, PressedBitmapFaceHoldsWithoutPausingThePaint) {
  ButtonFixture f(20, 20, mfBitMap);
  f.button.SetBitMapUp(Solid(20, 20, clRed));
  f.button.SetBitMapDown(Solid(20, 20, clLime));
  f.button.RenderFace();
  EXPECT_EQ(f.At(10, 10), clRed);
  Press(&f.button, {10, 10});
  // Press and release both happen before the next render, so that render has to remember the click
  // rather than read the current state.
  Release(&f.button, {10, 10});
  f.button.RenderFace();  // returns at once: no nested wait inside the paint
  EXPECT_EQ(f.At(10, 10), clLime) << "the pressed picture stays up after a quick click";
  // The timer puts the rest picture back.
  EXPECT_TRUE(WaitForEvents([&] {
    f.button.RenderFace();
    return f.At(10, 10) == clRed;
  }));
}

TEST(MFButton, TransparentBitmapWithoutCapturedBackgroundCopiesNothing) {
  QWidget parent;
  parent.resize(50, 50);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
  parent.setPalette(pal);
  // Declared after its parent so that it is destroyed first. Otherwise the Qt parent would try to
  // delete a child that lives on the stack.
  TMFButton button(&parent);
  button.setGeometry(5, 5, 20, 20);
  TPen pen;
  pen.Width = 0;
  button.SetPen(pen);
  button.SetBtnStyle(mfBitMap);
  button.SetTransparent(true);
  TBitmap face = Solid(20, 20, clYellow);  // the key colour (pixel 0, 0)
  face.Canvas().Brush.Color = clBlue;
  face.Canvas().FillRect({5, 5, 10, 10});
  button.SetBitMapUp(face);
  button.RenderFace();
  // Nothing was captured from this parent, so nothing is copied: the key pixels keep the face's
  // own figure in Color.
  EXPECT_EQ(FaceColor(button.Face(), 2, 2), button.Color()) << "key pixels keep what was drawn";
  EXPECT_EQ(FaceColor(button.Face(), 7, 7), clBlue);
}

}  // namespace

namespace {

// A one-image icon file: 2 x 2 pixels, 32 bits, the given colour, all opaque.
std::vector<uint8_t> TinyIcon(uint32_t bgra) {
  // Both helpers write the low byte first, as the icon format requires.
  std::vector<uint8_t> b;
  auto u16 = [&](int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  // 40 bytes of header, 16 of pixels and 8 of mask make 64. A mask row holds one bit per pixel but
  // is padded to 4 bytes, so two rows take 8.
  const uint32_t imageBytes = 40 + 2 * 2 * 4 + 2 * 4;
  u16(0), u16(1), u16(1);                                                           // directory
  b.push_back(2), b.push_back(2), b.push_back(0), b.push_back(0), u16(1), u16(32);  // entry
  // The image starts at byte 22, right after the 6-byte directory and its single 16-byte entry.
  u32(imageBytes), u32(6 + 16);
  // The height is 4 for a 2-pixel image because the header counts the colour rows and the mask
  // rows together.
  u32(40), u32(2), u32(4), u16(1), u16(32), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);  // header
  for (int i = 0; i < 4; ++i) u32(bgra);
  for (int i = 0; i < 2; ++i) u32(0);  // AND mask rows
  return b;
}

TEST(MFButton, AniIconReadsTheFirstIconWithTheProgramsReaders) {
  TempDir dir;
  auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteBytes(dir.File(name), bytes);
    return dir.File(name);
  };
  // The files are written while this table is being built. The damaged one announces 9 images and
  // then ends, and the missing one only gets a path.
  struct Case {
    const char* what;
    std::string file;
    bool hasIcon;
  } cases[] = {
      {"an icon file", write("one.ico", TinyIcon(0xFF0000FF)), true},
      {"a text file", write("notes.txt", {'h', 'i'}), false},
      {"a damaged icon file", write("bad.ico", {0, 0, 1, 0, 9, 0}), false},
      {"a missing file", dir.File("none.ico"), false},
  };
  for (const Case& c : cases) {
    TMFButton b;
    b.SetAniIcon(c.file);
    EXPECT_EQ(!b.Icon().Empty(), c.hasIcon) << c.what;
    if (c.hasIcon) {
      // The mask drops alpha, so only the colour is compared.
      EXPECT_EQ(b.Icon().Image().Pixel(1, 1) & 0xFFFFFF, 0x0000FFu) << c.what;
    }
  }
}

}  // namespace

namespace {

TEST(MFButton, ShowCursorTakesCursorTwenty) {
  TMFButton b;
  b.SetShowCursor(true);
  EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor) << "the stand-in without the program's cursor list";
  int asked = -1;
  SetButtonCursorSource([&](int id) {
    asked = id;
    return QCursor(Qt::CrossCursor);
  });
  // Setting true again while it is already true must still ask the newly installed source.
  b.SetShowCursor(true);
  EXPECT_EQ(asked, 20);
  EXPECT_EQ(b.cursor().shape(), Qt::CrossCursor);
  b.SetShowCursor(false);
  EXPECT_EQ(b.cursor().shape(), Qt::ArrowCursor);
  // Clears the source before the local variable it refers to goes away.
  SetButtonCursorSource(nullptr);
}

}  // namespace

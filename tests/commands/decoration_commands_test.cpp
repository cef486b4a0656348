// The Shadow and Image commands: the canvas composed from the dialogs' layers (shadow under
// the image, only under fully transparent pixels on 32-bit images; the background stretched
// to its rectangle with its own alpha), and the command's road (one undo step, Cancel leaves
// the document alone).

#include "commands/decoration_commands.h"

#include <gtest/gtest.h>

#include "tests/commands/command_window.h"

namespace {

constexpr TColor32 kBlue = 0xFF0000FF, kRed = 0xFFFF0000;

// An 8 x 8 shadow picture in any colour whose alpha is 200 at (1..2, 1..2) and 1 at (4, 4).
TBitmap32 ShadowPicture() {
  TBitmap32 s(8, 8);
  s.Clear(0x00123456);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x) s.SetPixel(x, y, 0xC8123456);
  s.SetPixel(4, 4, 0x01123456);
  return s;
}

// A 4 x 4 image: opaque red at (0, 0), half-transparent green at (1, 1), the rest clear.
TBitmap32 IconPicture() {
  TBitmap32 i(4, 4);
  i.Clear(0x00FFFFFF);
  i.SetPixel(0, 0, kRed);
  i.SetPixel(1, 1, 0x8000FF00);
  return i;
}

}  // namespace

// The same composition whether the dialog's view was zoomed (layers in image pixels, the view
// offset ignored) or not (layers in view pixels, measured from the image's corner).
TEST(DecorationCommands, ShadowGoesUnderTheImageAtTheLayersOffset) {
  struct Case {
    const char* name;
    int zoom;
    float view;
    TFloatRect shadowAt, iconAt;
  };
  const Case cases[] = {
      {"scale 1", 1, 5, {4, 4, 12, 12}, {5, 5, 9, 9}},
      {"zoomed", 2, 5, {-1, -1, 7, 7}, {0, 0, 4, 4}},
  };
  const TColor32 paper = 0xFF000000;  // black: a mix with it adds no blue
  for (const Case& c : cases) {
    for (bool depth32 : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (depth32 ? " 32-bit" : " 24-bit"));
      ShadowAnswer a;
      a.shadow = {ShadowPicture(), c.shadowAt, c.zoom};
      a.icon = {IconPicture(), c.iconAt, c.zoom};
      a.color = kBlue;
      a.viewX = a.viewY = c.view;
      TBitmap32 canvas(4, 4);
      canvas.Clear(0xFFABCDEF);
      ComposeShadow(canvas, a, depth32, paper);
      // The shadow layer's pixel (x + 1, y + 1) lies under canvas pixel (x, y).
      EXPECT_EQ(canvas.Pixel(0, 0), kRed);  // the image hides the shadow
      // Below 32 bits the image keeps only a mask: a shadow pixel at least half there shows
      // as on the paper, opaque; a fainter one goes.
      const TColor32 shade = depth32 ? 0xC80000FFu : 0xFF0000C8u;
      EXPECT_EQ(canvas.Pixel(1, 0), shade);
      EXPECT_EQ(canvas.Pixel(0, 1), shade);
      EXPECT_EQ(canvas.Pixel(3, 3), depth32 ? 0x020000FFu : 0x00000000u);  // alpha 1 is never left behind
      // Outside the silhouette: the paper, clear, on 32-bit; the shadow colour, clear, else.
      EXPECT_EQ(canvas.Pixel(2, 0), depth32 ? 0x00000000u : 0x000000FFu);
      // Half-transparent image pixels: on 32 bits exactly as they were, over neither the shadow
      // nor the paper; below 32 bits opaque, mixed with the shadow.
      const TColor32 mixed = canvas.Pixel(1, 1);
      if (depth32) {
        EXPECT_EQ(mixed, 0x8000FF00u);
      } else {
        EXPECT_EQ(AlphaOf(mixed), 255);
        EXPECT_NEAR(GreenOf(mixed), 128, 1);
        EXPECT_NEAR(BlueOf(mixed), 127, 1);
      }
    }
  }
}

TEST(DecorationCommands, ImageIntensityAndAShadowBeyondTheCanvas) {
  ShadowAnswer a;
  TBitmap32 icon(2, 2);
  icon.Clear(kRed);
  a.icon = {icon, {0, 0, 2, 2}, 1};
  TBitmap32 shadow(4, 4);
  shadow.Clear(0xFF000000);
  // Far off the canvas and larger than it: nothing of it lands.
  a.shadow = {shadow, {-500, -500, 3000, 3000}, 1};
  a.color = kBlue;
  a.iconIntensity = 0;  // the image is not drawn at all
  TBitmap32 canvas(2, 2);
  ComposeShadow(canvas, a, true, 0xFFFFFFFF);
  EXPECT_EQ(canvas.Pixel(0, 0), kBlue);
  a.shadow.location = {10, 10, 14, 14};
  a.iconIntensity = 255;
  ComposeShadow(canvas, a, true, 0xFFFFFFFF);
  EXPECT_EQ(canvas.Pixel(1, 1), kRed);
}

TEST(DecorationCommands, BackgroundIsStretchedToItsRectangleWithItsAlpha) {
  BackgroundAnswer a;
  TBitmap32 bg(2, 2);
  bg.SetPixel(0, 0, 0xFF00FF00);
  bg.SetPixel(1, 0, 0x0000FF00);  // clear: the paper stays
  bg.SetPixel(0, 1, kBlue);
  bg.SetPixel(1, 1, kRed);
  // Moved one pixel right of the image's corner and stretched to 4 x 4.
  a.background = {bg, {1, 0, 5, 4}, 1};
  TBitmap32 icon(4, 4);
  icon.Clear(0);
  icon.SetPixel(3, 3, 0xFFFFFFFF);
  a.icon = {icon, {0, 0, 4, 4}, 1};
  TBitmap32 canvas(4, 4);
  ComposeBackground(canvas, a, 0xFF808080);
  const TColor32 paper = 0x00808080;
  const TColor32 want[4][4] = {
      {paper, 0xFF00FF00, 0xFF00FF00, paper},
      {paper, 0xFF00FF00, 0xFF00FF00, paper},
      {paper, kBlue, kBlue, kRed},
      {paper, kBlue, kBlue, 0xFFFFFFFF},
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.Pixel(x, y), want[y][x]) << x << "," << y;
}

TEST(DecorationCommands, CommandsComposeAsOneUndoStepAndCancelChangesNothing) {
  CommandWindow w;
  TChildForm* child = w.commands.NewFile("shadowed", 8, 8, 4, 0);
  ASSERT_NE(child, nullptr);
  TBitmap32& canvas = child->doc.Canvas;
  canvas.Clear(kRed);
  child->PushUndo();  // the red as a drawing step
  child->StoreCurrentImage();
  const TBitmap32 before(canvas);
  std::optional<ShadowAnswer> shadow;
  auto shadowOpen = [&](const DecorationRequest& r) {
    EXPECT_TRUE(child->SkipFocusSync);
    EXPECT_TRUE(r.image && r.image->EqualsBitmap(&before));
    return shadow;
  };
  EXPECT_FALSE(DoShadow(w.commands, shadowOpen));
  EXPECT_TRUE(canvas.EqualsBitmap(&before));
  EXPECT_FALSE(child->doc.Modified);
  EXPECT_FALSE(child->SkipFocusSync);

  // OK: the picture the answer describes, one step back to the red canvas.
  BackgroundAnswer bg;
  TBitmap32 blue(1, 1);
  blue.Clear(kBlue);
  bg.background = {blue, {0, 0, float(canvas.Width()), float(canvas.Height())}, 1};
  EXPECT_TRUE(DoBackground(w.commands, [&](const DecorationRequest&) { return std::optional(bg); }));
  EXPECT_EQ(canvas.Pixel(0, 0), kBlue);
  EXPECT_TRUE(child->doc.Modified);
  child->Undo();
  EXPECT_TRUE(canvas.EqualsBitmap(&before));
}

// The road under a real X server: the script starts the program under Xvfb with a sample
// icon, draws with xdotool and saves; here the saved icon is read back with our own reader.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <vector>

#include "commands/formats_bridge.h"
#include "tests/commands/road_run.h"
#include "tests/support/test_support.h"

TEST(XvfbRoad, DrawWithTheMouseAndSave) {
#if defined(TESS_ROAD) && defined(TESS_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  Document doc;
  ReadDocumentFile(dir.File("sample.ico"), doc);
  ASSERT_EQ(doc.ImageCount(), 1);
  const TBitmap32& img = doc.Images[0]->Image;
  for (int x = 4; x <= 27; ++x) EXPECT_EQ(img.Pixel(x, 10), 0xFF000000u) << x;
  EXPECT_EQ(img.Pixel(4, 12), 0xFFFF00FFu);
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// The effects road: F3, a choice in the dialog's list, Apply, OK and Ctrl+S; the script's
// independent reader checks the saved icon, and so does ours.
TEST(XvfbRoad, EffectsDialogChangesTheSavedIcon) {
#if defined(TESS_ROAD) && defined(TESS_EFFECTS_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_EFFECTS_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  Document doc;
  ReadDocumentFile(dir.File("sample.ico"), doc);
  ASSERT_EQ(doc.ImageCount(), 1);
  const TColor32 p = doc.Images[0]->Image.Pixel(16, 16);
  EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);
  EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// The shadow road: Alt+S and Return on an icon with a clear corner, then Ctrl+S; the script's
// independent reader finds the shadow, and our reader sees it as partly transparent black
// beside untouched magenta.
TEST(XvfbRoad, ShadowReachesTheSavedIcon) {
#if defined(TESS_ROAD) && defined(TESS_SHADOW_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_SHADOW_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  Document doc;
  ReadDocumentFile(dir.File("sample.ico"), doc);
  ASSERT_EQ(doc.ImageCount(), 1);
  const TBitmap32& img = doc.Images[0]->Image;
  EXPECT_EQ(img.Pixel(16, 16), 0xFFFF00FFu);
  EXPECT_EQ(AlphaOf(img.Pixel(0, 0)), 0);
  const TColor32 edge = img.Pixel(7, 7);
  EXPECT_GT(AlphaOf(edge), 0);
  EXPECT_LT(AlphaOf(edge), 255);
  EXPECT_EQ(edge & 0x00FFFFFFu, 0u);
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// The animation road: play, stop and the step buttons on an animated cursor, a typed delay and
// one step of the speed bar, Ctrl+S; the script's walker reads the delays, and so do we.
TEST(XvfbRoad, AnimationPlaysStepsAndKeepsItsDelays) {
#if defined(TESS_ROAD) && defined(TESS_ANIMATION_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_ANIMATION_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  Document doc;
  ReadDocumentFile(dir.File("walk.ani"), doc);
  ASSERT_EQ(doc.ImageCount(), 3);
  const int delays[] = {5, 24, 5};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(doc.Images[size_t(i)]->Delay, delays[i]) << i;
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// The depth road: Image > Change Color Depth > 16 Optimized Colors from the keyboard, then
// Ctrl+S; the script walks the saved bytes, and our reader sees the 16-colour image.
TEST(XvfbRoad, SixteenColoursReachTheSavedIcon) {
#if defined(TESS_ROAD) && defined(TESS_DEPTH_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_DEPTH_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  Document doc;
  ReadDocumentFile(dir.File("sample.ico"), doc);
  ASSERT_EQ(doc.ImageCount(), 1);
  EXPECT_EQ(doc.Images[0]->Colors, 16);
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// The clipboard road: Ctrl+A and Ctrl+C leave the icon's pixels on the desktop clipboard as
// image/png and the shape text as text (both read by xclip), and a PNG another program put
// there shows on the canvas after Ctrl+V; the script checks both with Pillow.
TEST(XvfbRoad, CopyAndPasteThroughTheDesktopClipboard) {
#if defined(TESS_ROAD) && defined(TESS_CLIPBOARD_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  REQUIRE_PROGRAM("xclip");
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_CLIPBOARD_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  EXPECT_NE(output.find("clipboard road ok"), std::string::npos) << output;
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// The assistant road, under a window manager: About opened while the stay-on-top assistant is
// up is stacked above it (the window manager's own order says so), and once About is answered
// the assistant is on top again and its Close closes it.
TEST(XvfbRoad, ModalDialogComesAboveTheAssistant) {
#if defined(TESS_ROAD) && defined(TESS_ASSISTANT_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  REQUIRE_PROGRAM("openbox");
  REQUIRE_PROGRAM("xprop");
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_ASSISTANT_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  EXPECT_NE(output.find("assistant road ok"), std::string::npos) << output;
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// The main window under a real window manager (openbox on an 800 x 600 screen): at the first
// start its whole frame is on the screen, a frame moved and sized by the user comes back
// exactly, each of those two starts maps the frame at once where it stays (xev's account of the
// frame's moves), and ten start and quit cycles leave the stored rectangle as it was. The script
// reads the frame from the X server and the rectangle from the settings file.
TEST(XvfbRoad, MainWindowFrameFitsAndComesBackWhereItWasLeft) {
#if defined(TESS_ROAD) && defined(TESS_FRAME_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  REQUIRE_PROGRAM("openbox");
  REQUIRE_PROGRAM("xprop");
  REQUIRE_PROGRAM("xwininfo");
  REQUIRE_PROGRAM("xev");
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_FRAME_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  EXPECT_NE(output.find("frame road ok"), std::string::npos) << output;
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// The effects dialog under a real window manager (openbox on an 800 x 600 screen): a wide page
// makes it wider and moves it so that its whole frame stays on the screen, and a narrow page
// after it gives the width back. The script reads each frame from the X server.
TEST(XvfbRoad, EffectsDialogStaysOnTheScreenAndGivesTheRoomBack) {
#if defined(TESS_ROAD) && defined(TESS_EFFECTS_FRAME_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  REQUIRE_PROGRAM("openbox");
  REQUIRE_PROGRAM("xprop");
  REQUIRE_PROGRAM("xwininfo");
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_EFFECTS_FRAME_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  EXPECT_NE(output.find("effects frame road ok"), std::string::npos) << output;
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// An OS/2 icon file of two icons opened under a real window manager, named .os2 and named
// .ico: the window shows both icons in its strip and no message box comes up. The script finds
// each icon on the screen by the pixels the strip draws of it, which our reader gives here.
TEST(XvfbRoad, Os2IconFileOpensWithBothIconsAndNoMessage) {
#if defined(TESS_ROAD) && defined(TESS_OS2_OPEN_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  REQUIRE_PROGRAM("openbox");
  REQUIRE_PROGRAM("xprop");
  TempDir dir;
  const std::vector<uint8_t> file =
      ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_os2_icon/two_icons_1x.os2");
  WriteBytes(dir.File("two_icons.os2"), file);
  WriteBytes(dir.File("two_icons.ico"), file);
  Document doc;
  ReadDocumentFile(dir.File("two_icons.os2"), doc);
  ASSERT_EQ(doc.ImageCount(), 2);
  for (int i = 0; i < 2; ++i) {
    // As the strip draws an image: its transparent pixels white, the others opaque.
    const TBitmap32& image = doc.Images[size_t(i)]->Image;
    QImage drawn(image.Width(), image.Height(), QImage::Format_RGB32);
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const TColor32 p = image.Pixel(x, y);
        drawn.setPixel(x, y, AlphaOf(p) == 0 ? 0xFFFFFFFFu : (p | 0xFF000000u));
      }
    ASSERT_TRUE(drawn.save(QString::fromStdString(dir.File("icon" + std::to_string(i) + ".png"))));
  }
  const auto [rc, output] = RunRoad(TESS_OS2_OPEN_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  EXPECT_NE(output.find("os2 open road ok"), std::string::npos) << output;
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// Keys on an 800 x 600 screen under a real window manager (openbox), the program started with
// "Open Icons into a full screen (maximized) editing window" set: File > Open of an icon whose
// path is 210 characters long gives a maximised document window, the Window menu listing that
// path lies whole on the screen, 90 typed into Rotate by Degree's number box turns the saved
// icon a quarter, and numbers typed into the boxes beside Preferences' Undo and recent-files
// sliders are what the settings file keeps. Our own reader sees the clear corner of the saved
// icon at the bottom-left, where the quarter turn anticlockwise puts it.
TEST(XvfbRoad, TypedNumbersMaximisedOpenAndLongPathsOnASmallScreen) {
#if defined(TESS_ROAD) && defined(TESS_PREFS_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  REQUIRE_PROGRAM("openbox");
  REQUIRE_PROGRAM("xprop");
  REQUIRE_PROGRAM("xwininfo");
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_PREFS_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  EXPECT_NE(output.find("prefs road ok"), std::string::npos) << output;
  Document doc;
  ReadDocumentFile(dir.File("rotated.ico"), doc);
  ASSERT_EQ(doc.ImageCount(), 1);
  const TBitmap32& img = doc.Images[0]->Image;
  ASSERT_EQ(img.Width(), 32);
  ASSERT_EQ(img.Height(), 32);
  for (auto [x, y] : {std::pair{0, 31}, {7, 24}, {0, 24}, {7, 31}})
    EXPECT_EQ(AlphaOf(img.Pixel(x, y)), 0) << x << "," << y;
  for (auto [x, y] : {std::pair{0, 0}, {7, 0}, {0, 23}, {8, 31}, {31, 0}, {31, 31}})
    EXPECT_EQ(img.Pixel(x, y), 0xFFFF00FFu) << x << "," << y;
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// An icon of one image grows a second size under a real window manager: a new icon and an
// opened one show the grip of their collapsed strip panel, the grip brings up the strip, its
// "+" adds a 24 x 24 image, and the opened one saved holds both sizes (the script's Pillow
// says so, and so does our reader).
TEST(XvfbRoad, OneImageIconGrowsASecondSizeThroughItsStrip) {
#if defined(TESS_ROAD) && defined(TESS_STRIP_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  REQUIRE_PROGRAM("openbox");
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_STRIP_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  EXPECT_NE(output.find("strip road ok"), std::string::npos) << output;
  Document doc;
  ReadDocumentFile(dir.File("one.ico"), doc);
  ASSERT_EQ(doc.ImageCount(), 2);
  std::vector<int> sides;
  for (int i = 0; i < 2; ++i) sides.push_back(doc.Images[size_t(i)]->Width);
  std::sort(sides.begin(), sides.end());
  EXPECT_EQ(sides, (std::vector<int>{24, 32}));
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

// The re-clicked tool road, under a window manager at 800 x 600: the button of the tool already
// down opens its variant menu, and the click or drag on the canvas that closes the menu still
// draws (the Pencil's dot, the Line tool's line), while choosing an entry, Escape and the
// menu's own button draw nothing. The script's reader checks the saved icon, and so does ours.
TEST(XvfbRoad, TheClickThatClosesAToolsMenuStillDraws) {
#if defined(TESS_ROAD) && defined(TESS_TOOL_RECLICK_ROAD_SCRIPT)
  REQUIRE_ROAD_PROGRAMS();
  REQUIRE_PROGRAM("openbox");
  TempDir dir;
  const auto [rc, output] = RunRoad(TESS_TOOL_RECLICK_ROAD_SCRIPT, TESS_ROAD, dir);
  ASSERT_EQ(rc, 0) << output;
  EXPECT_NE(output.find("tool re-click road ok"), std::string::npos) << output;
  Document doc;
  ReadDocumentFile(dir.File("sample.ico"), doc);
  ASSERT_EQ(doc.ImageCount(), 1);
  const TBitmap32& img = doc.Images[0]->Image;
  EXPECT_EQ(img.Pixel(3, 3), 0xFF000000u);
  EXPECT_EQ(img.Pixel(10, 10), 0xFF000000u);
  for (int x = 4; x <= 27; ++x) EXPECT_EQ(img.Pixel(x, 20), 0xFF000000u) << x;
  EXPECT_EQ(img.Pixel(11, 11), 0xFFFF00FFu);
  EXPECT_EQ(img.Pixel(28, 20), 0xFFFF00FFu);
#else
  GTEST_SKIP() << "the program is not part of this build";
#endif
}

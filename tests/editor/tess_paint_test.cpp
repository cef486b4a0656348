/*
 * Runs the command-line painter as a child process and checks its exit code, its messages and the
 * picture it writes. A test passes an input, an output path and drawing steps, makes sure the run
 * succeeded, and then reads the file back into a bitmap. What is expected comes from three
 * sources: geometry worked out in the test, the tool classes driven in this process on a
 * ToolSheet, and a second program that must produce the same bytes and the same errors. Each test
 * writes into its own temporary folder.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "formats/imageio_bridge.h"
#include "platform/random.h"
#include "tests/editor/tool_sheet.h"
#include "tests/support/test_support.h"

namespace {

struct ToolRun {
  int exitCode = -1;
  // The order matters: TessPaint fills the struct by position, with standard error before standard
  // output. Both are strings, so swapping them would still compile.
  std::string err, out;
};

ToolRun TessPaint(const QStringList& args) {
  QProcess p;
  // The arguments go to the program without a shell between, so the spaces, semicolons and # signs
  // inside a step arrive as written.
  p.start(TESS_PAINT, args);
  p.waitForFinished(kTestPatienceMs);
  return {p.exitCode(), p.readAllStandardError().toStdString(), p.readAllStandardOutput().toStdString()};
}

// Loads the file into a temporary document and hands back its first image. The result needs a
// bitmap of its own, because the document ends with this function.
TBitmap32 ReadPng(const std::string& path) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  ReadRasterDocument(doc, path);
  TBitmap32 out;
  out.Assign(doc.Images.Head()->Image);
  return out;
}

// Draws `step` on a new 16 x 16 image of `fill` and reads the result back.
TBitmap32 Paint(const TempDir& dir, const std::string& step, const std::string& fill = "#808080ff") {
  // Calls with the same folder share this name, so the picture is read back before the next call
  // writes over it.
  const std::string out = dir.File("out.png");
  const ToolRun r = TessPaint(
      {QString::fromStdString("new:16x16:" + fill), QString::fromStdString(out), QString::fromStdString(step)});
  // EXPECT and not ASSERT, since a failing ASSERT returns without a value and cannot stand in a
  // function that returns a bitmap.
  EXPECT_EQ(r.exitCode, 0) << step << ": " << r.err;
  return ReadPng(out);
}

}  // namespace

// A brush's width is the width of the line it paints: the tip is the current brush (100 pixels
// across) scaled by the width as a percentage.
TEST(TessPaint, ABrushPaintsALineAsWideAsItsWidth) {
  TempDir dir;
  for (int width : {1, 10, 50}) {
    SCOPED_TRACE(width);
    const std::string out = dir.File("wide.png");
    const ToolRun r =
        TessPaint({"new:90x90:#ffffffff", QString::fromStdString(out),
                   QString::fromStdString("brush points=20,45;70,45 color=#000000 width=" + std::to_string(width))});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const TBitmap32 image = ReadPng(out);
    int painted = 0;
    // Counts the painted pixels in one column. Column 45 is midway between the ends at 20 and 70,
    // so it measures the line's thickness and not the shape of its ends.
    for (int y = 0; y < image.Height(); ++y) painted += image.Pixel(45, y) != 0xFFFFFFFFu;
    // The tolerance is a tenth of the width but at least one pixel: width 10 may give 9 to 11 and
    // width 50 may give 45 to 55.
    EXPECT_GE(painted, width - std::max(1, width / 10));
    EXPECT_LE(painted, width + std::max(1, width / 10));
  }
}

TEST(TessPaint, APencilLineLaysExactlyItsPixels) {
  TempDir dir;
  const TBitmap32 image = Paint(dir, "pencil points=1,1;6,1;6,5 color=#ff0000", "#00000000");
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // The two arms of the L share the corner (6,1), so 6 + 5 - 1 = 10 pixels are expected. The
      // corner must come out as plain red like the rest.
      const bool onLine = (y == 1 && x >= 1 && x <= 6) || (x == 6 && y >= 1 && y <= 5);
      EXPECT_EQ(image.Pixel(x, y), onLine ? 0xFFFF0000u : 0x00000000u) << x << "," << y;
    }
}

TEST(TessPaint, EveryStrokeGivesWhatTheToolClassesGiveOnADocument) {
  struct Case {
    // The program gets this text; the fields after it describe the same stroke for the tool
    // classes. The two have to be changed together.
    std::string step;
    // Settings the step does not name still need the program's defaults here, such as 255 for
    // softness and intensity. The softness goes to BrushEdge and the tolerance to ColorSimilarity.
    int tool, variant, width, softness, intensity, similarity;
    TColor32 color, color2;
    std::vector<std::pair<int, int>> points;
  } cases[] = {
      {"pencil points=2,3;12,9 color=#0000ff width=1",
       DrawingTool,
       bvPencil,
       1,
       255,
       255,
       0,
       0xFF0000FF,
       0xFFFFFFFF,
       {{2, 3}, {12, 9}}},
      {"brush points=3,3;12,4;8,12 color=#2040c0 width=20 softness=100 intensity=200",
       DrawingTool,
       bvNormal,
       20,
       100,
       200,
       0,
       0xFF2040C0,
       0xFFFFFFFF,
       {{3, 3}, {12, 4}, {8, 12}}},
      {"brush points=4,8;12,8 color=#ff0000 width=30 variant=water-color",
       DrawingTool,
       bvWaterColor,
       30,
       255,
       255,
       0,
       0xFFFF0000,
       0xFFFFFFFF,
       {{4, 8}, {12, 8}}},
      {"brush points=4,4;11,11 color=#00ff00 width=20 variant=oil",
       DrawingTool,
       bvOil,
       20,
       255,
       255,
       0,
       0xFF00FF00,
       0xFFFFFFFF,
       {{4, 4}, {11, 11}}},
      {"brush points=2,2;13,13 color=#ffff00 width=10 variant=crayon",
       DrawingTool,
       bvCrayon,
       10,
       255,
       255,
       0,
       0xFFFFFF00,
       0xFFFFFFFF,
       {{2, 2}, {13, 13}}},
      {"eraser points=1,8;14,8 width=10",
       EraseTool,
       evErase,
       10,
       255,
       255,
       0,
       0xFF000000,
       0xFFFFFFFF,
       {{1, 8}, {14, 8}}},
      {"eraser points=1,8;14,8 width=20 variant=color-to-color-erase color=#808080 color2=#00ff00 tolerance=10",
       EraseTool,
       evColorToColor,
       20,
       255,
       255,
       10,
       0xFF808080,
       0xFF00FF00,
       {{1, 8}, {14, 8}}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const TBitmap32 drawn = Paint(dir, c.step);
    // The same size and grey as Paint's default image, where the colour is written with alpha
    // last: "#808080ff" is 0xFF808080. If they differed, the untouched pixels would count as
    // differences.
    ToolSheet s(16, 16, 0xFF808080);
    ToolBoxState& tools = s.host.Tools();
    tools.BrushEdge = c.softness;
    tools.Intensity = c.intensity;
    tools.ColorSimilarity = c.similarity;
    s.state.PrimaryColor = c.color;
    s.state.SecondaryColor = c.color2;
    // Use hands the tool box to MakeDefaultBrush, and FollowToolBox takes it again, so the
    // settings above have to be in place before both.
    s.Use(c.tool, c.variant, c.width);
    s.state.FollowToolBox(tools);
    // A crayon tip of width 10 turns at random, so the stroke needs a fixed start to be comparable
    // with the program's picture.
    ProgramRandom().SetSeed(1);
    s.Stroke(c.points);
    // Paint does not stop the test when a run fails, so the size is checked before pixels are
    // read.
    ASSERT_EQ(drawn.Width(), 16) << c.step;
    int differing = 0, changed = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        differing += drawn.Pixel(x, y) != s.Px(x, y);
        changed += s.Px(x, y) != 0xFF808080u;
      }
    EXPECT_EQ(differing, 0) << c.step;
    EXPECT_GT(changed, 0) << c.step;  // the stroke did something to compare
  }
}

TEST(TessPaint, TheEraserLeavesAlphaZeroAndAFileCanBeTheInput) {
  TempDir dir;
  const std::string first = dir.File("first.png"), second = dir.File("second.png");
  ASSERT_EQ(
      TessPaint({"new:8x8:#ff0000ff", QString::fromStdString(first), "pencil points=0,0;7,0 color=#0000ff"}).exitCode,
      0);
  // The number after the comma picks an image inside the file, counting from 0. The two eraser
  // steps work on the same picture one after the other and leave a cross at row 4 and column 3.
  const ToolRun r = TessPaint({QString::fromStdString(first + ",0"), QString::fromStdString(second),
                               "eraser points=0,4;7,4", "eraser points=3,0;3,7"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const TBitmap32 image = ReadPng(second);
  // Column 5 is clear of the vertical eraser stroke, so this pixel shows that the first run's line
  // came through the file and the second run.
  EXPECT_EQ(image.Pixel(5, 0), 0xFF0000FFu);  // the pencil line of the first run
  EXPECT_EQ(image.Pixel(5, 5), 0xFFFF0000u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(AlphaOf(image.Pixel(i, 4)), 0) << i;
    EXPECT_EQ(AlphaOf(image.Pixel(3, i)), 0) << i;
  }
}

TEST(TessPaint, ResampleKeepsTheAlphaThroughItsOwnPass) {
  TempDir dir;
  const std::string out = dir.File("r.png");
  ASSERT_EQ(
      TessPaint({"new:4x4:#ff000080", QString::fromStdString(out), "resample width=8 height=6 kernel=box"}).exitCode,
      0);
  const TBitmap32 image = ReadPng(out);
  ASSERT_EQ(image.Width(), 8);
  ASSERT_EQ(image.Height(), 6);
  // The input is one uniform colour, so any weighted mean of it is that colour again; a change
  // would come from how colour and alpha are carried through. The input's "#ff000080" has alpha
  // last, the pixel value has it first: 0x80FF0000.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(image.Pixel(x, y), 0x80FF0000u) << x << "," << y;
}

TEST(TessPaint, ListsItsOperationsAndNamesWhatIsWrong) {
  const ToolRun ops = TessPaint({"--ops"});
  EXPECT_EQ(ops.exitCode, 0);
  // The pencil opens the listing and has no newline before it. The other operations are looked for
  // with a leading newline, so a match in the middle of a line does not count.
  EXPECT_EQ(ops.out.substr(0, 7), "pencil ");
  for (const char* line : {"\nbrush points= ", "\neraser points= ", "\nresample width=current height=current "})
    EXPECT_NE(ops.out.find(line), std::string::npos) << line;
  EXPECT_NE(ops.out.find(" softness=255 intensity=255"), std::string::npos);

  TempDir dir;
  const QString out = QString::fromStdString(dir.File("x.png"));
  struct Case {
    const char* step;
    // The message has to quote the exact word or value at fault, and for a required key left out,
    // the name of that key.
    const char* named;
  } cases[] = {
      {"smudge points=1,1", "'smudge'"},
      {"pencil points=1,1 colour=#ffffff", "'colour'"},
      {"pencil points=1,1 color=#fffff", "'#fffff'"},
      {"brush points=1,1 variant=splash", "'splash'"},
      {"eraser points=1,1;x,2", "'1,1;x,2'"},
      {"resample kernel=sinc", "'sinc'"},
      {"pencil", "'points'"},
  };
  for (const Case& c : cases) {
    const ToolRun r = TessPaint({"new:8x8", out, c.step});
    EXPECT_EQ(r.exitCode, 1) << c.step;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.step << ": " << r.err;
    // The first newline must be the last character, so the message is one finished line. An empty
    // text would pass too, as 0 - 1 wraps round to npos, but the check above already fails on it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

TEST(TessPaint, PaintWithImageLaysThePicturesPixels) {
  TempDir dir;
  const std::string picture = dir.File("picture.png"), out = dir.File("out.png");
  ASSERT_EQ(
      TessPaint({"new:4x4:#0000ffff", QString::fromStdString(picture), "pencil points=0,0 color=#ff0000"}).exitCode, 0);
  const ToolRun r =
      TessPaint({"new:8x8", QString::fromStdString(out),
                 QString::fromStdString("brush variant=paint-with-image image=" + picture + " points=0,0;7,7")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const TBitmap32 image = ReadPng(out);
  // The 4 x 4 picture repeats from the canvas origin, so (4,4) falls on its red (0,0) and (3,3) on
  // blue. (4,3) is off the diagonal and stays empty: the picture appears along the stroke alone.
  EXPECT_EQ(image.Pixel(3, 3), 0xFF0000FFu);
  EXPECT_EQ(image.Pixel(4, 4), 0xFFFF0000u);  // the tiled picture's corner
  EXPECT_EQ(image.Pixel(4, 3), 0x00000000u);
}

// Runs that only open or make a picture, resample it and write it are done by tess-paint
// itself, without the window libraries; the rest go to tess-paint-tools. Every file must come
// out byte for byte as the tools write it, and a run the plain path does not take (palette
// pictures, bad values, missing files, --ops) must end as the tools end it.
TEST(TessPaint, PlainRunsWriteWhatTheToolsWrite) {
  TempDir dir;
  // Runs both programs with arguments that differ in the output name alone. A failing ASSERT in
  // here leaves the lambda and not the test, so the loops go on to the next combination.
  const auto compare = [&](const std::string& in, const std::string& ext, const std::vector<std::string>& steps) {
    SCOPED_TRACE(in + " -> ." + ext + " after " + std::to_string(steps.size()) + " steps " +
                 (steps.empty() ? "" : steps[0]));
    const std::string plainOut = dir.File("plain." + ext), toolsOut = dir.File("tools." + ext);
    QStringList plainArgs = {QString::fromStdString(in), QString::fromStdString(plainOut)};
    QStringList toolsArgs = {QString::fromStdString(in), QString::fromStdString(toolsOut)};
    for (const std::string& step : steps) {
      plainArgs << QString::fromStdString(step);
      toolsArgs << QString::fromStdString(step);
    }
    const ToolRun plain = TessPaint(plainArgs);
    QProcess p;
    p.start(TESS_PAINT_TOOLS, toolsArgs);
    ASSERT_TRUE(p.waitForFinished(kTestPatienceMs));
    const std::string toolsErr = p.readAllStandardError().toStdString();
    ASSERT_EQ(plain.exitCode, p.exitCode()) << plain.err << " / " << toolsErr;
    EXPECT_EQ(plain.err, toolsErr);
    // After a shared failure there are no pictures to compare; the equal exit codes and error
    // texts are the whole result.
    if (plain.exitCode == 0) {
      EXPECT_EQ(ReadBytes(plainOut), ReadBytes(toolsOut));
    }
    // Both outputs go before the next comparison, so a run that writes nothing cannot be judged by
    // files left from an earlier one.
    std::remove(plainOut.c_str());
    std::remove(toolsOut.c_str());
  };
  // A cursor whose second image has its hot spot away from the corner, with alpha.
  const std::string cursor = dir.File("two.cur");
  {
    TStandaloneFormatServices services;
    TImageDocument doc(services);
    for (int size : {12, 16}) {
      auto rec = std::make_unique<tMultiRec>();
      rec->Image.SetSize(size, size, 0);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) rec->Image.SetPixel(x, y, TColor32((x * 20) << 24 | (y * 15) << 8 | 0x40));
      rec->Width = rec->Height = size;
      rec->Colors = 32;
      // The hot spot depends on the size: 11 for the first image and 15 for the second. Losing it,
      // or taking it from the wrong image, changes the written cursor.
      rec->HotSpotX = size - 1;
      rec->HotSpotY = 2;
      doc.Images.Append(std::move(rec));
    }
    TFormatRegistry::Instance().ForFile(cursor)->Write(doc, cursor);
  }
  // The loops below cross 8 inputs with 3 file types and 3 lists of steps. That makes 72
  // comparisons, each starting two processes.
  const std::string corpus = CorpusDir() + "/pillow/";
  // Pictures with and without alpha, a cursor's hot spot, images inside icons, a palette
  // picture (which the tools reduce again on writing), one bit, new pictures.
  for (const std::string& in : {corpus + "hopper.png", corpus + "rgba16.tga", cursor + ",1",
                               corpus + "python.ico,2", corpus + "bmp/g/pal8.bmp", corpus + "hopper_1bit.pbm",
                               std::string("new:7x5:#11223344"), std::string("new:3x9")})
    for (const char* ext : {"png", "bmp", "cur"})
      for (const std::vector<std::string>& steps :
           {std::vector<std::string>{}, {"resample width=16 height=12 kernel=lanczos3"},
            {"resample width=40 kernel=box seed=3", "resample height=current width=7"}})
        compare(in, ext, steps);
  // What neither path can do: both must say the same.
  for (const std::string& in : {corpus + "hopper.ico,99", corpus + "missing.png", corpus + "hopper.png,x",
                               std::string("new:0x5"), std::string("new:5x5:#12")})
    compare(in, "png", {});
  // Nothing here says how a step must end, just that both programs end alike. The quotes in the
  // last step reach them as characters, since no shell strips them.
  for (const char* step : {"resample width=16 kernel=sinc", "resample width=5000", "resample width=16 size=3",
                                 "resample \"width=16\""})
    compare(corpus + "hopper.png", "png", {step});
  const ToolRun ops = TessPaint({"--ops"});
  EXPECT_EQ(ops.exitCode, 0);
  EXPECT_NE(ops.out.find("resample width=current"), std::string::npos) << ops.out.substr(0, 200);
}

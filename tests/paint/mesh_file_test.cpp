// Mesh files, the cell drawing and the fuzzy polygon pattern.

#include "paint/mesh_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/messages.h"
#include "platform/random.h"
#include "tests/support/test_support.h"

namespace {

// A mesh file: cells as (x, y, vertex numbers), vertices as (x, y); comment lines before
// every marker.
std::string MeshText(const std::vector<std::vector<int>>& cells, const std::vector<std::pair<int, int>>& vertices,
                     int declaredCells = -1) {
  std::string t = "comment\n[Number of Generators]\n" +
                  std::to_string(declaredCells < 0 ? int(cells.size()) : declaredCells) +
                  " cells\nanother comment\n[Number of vertices]\n" + std::to_string(vertices.size()) + "\nnote\n#\n";
  for (const auto& c : cells) {
    t += std::to_string(c[0]) + "\n" + std::to_string(c[1]) + "\n7\n8\n#\n";
    for (size_t i = 2; i < c.size(); ++i) t += std::to_string(c[i]) + "\n";
    t += "#\n";
  }
  t += "#\nmore\n[Positions Vertices]\n";
  for (auto [x, y] : vertices) t += std::to_string(x) + "\n" + std::to_string(y) + "\n";
  return t + "#\n";
}

TEST(MeshFile, CommentsAreSkippedAndVertexListsAreClosed) {
  MeshData m;
  ASSERT_EQ(ParseMesh(MeshText({{500, 500, 1, 2, 3}}, {{0, 0}, {1000, 0}, {0, 1000}}), m), "");
  EXPECT_TRUE(m.loaded);
  EXPECT_EQ(m.cellCount, 1);
  EXPECT_EQ(m.cells[0].vertices, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(m.cells[0].firstList, (std::vector<int>{7, 8}));
  EXPECT_EQ(m.cells[0].color, 0xFFFFFFu);
  EXPECT_EQ(m.positions.size(), 3u);
}

TEST(MeshFile, EachMissingMarkerHasItsMessage) {
  const std::string good = MeshText({{500, 500, 1, 2, 3}}, {{0, 0}, {1000, 0}, {0, 1000}});
  const std::string hash = "Error: \"#\" expected, but end of file found. Mesh could not be loaded";
  struct Case {
    std::string text, message;
  } cases[] = {
      {"nothing here\n", "Error: \"[Number of Generators]\" expected, but end of file found. Mesh could not be loaded"},
      {"[Number of Generators]\n1\n",
       "Error: \"[Number of vertices]\" expected, but end of file found. Mesh could not be loaded"},
      {good.substr(0, good.find("#\n")), hash},
      // The cell blocks end without their closing "#".
      {good.substr(0, good.find("#\nmore")), hash},
      {good.substr(0, good.find("[Positions")),
       "Error: \"[Positions Vertices]\" expected, but end of file found. Mesh could not be loaded"},
      {good.substr(0, good.size() - 2), hash},
  };
  for (const Case& c : cases) {
    MeshData m;
    EXPECT_EQ(ParseMesh(c.text, m), c.message) << c.text;
    EXPECT_FALSE(m.loaded);
    EXPECT_EQ(m.cellCount, 0);
  }
}

TEST(MeshFile, TablesAreNeverOverrunAndBadVerticesAreRefused) {
  std::vector<std::vector<int>> many(1001, std::vector<int>{1, 1, 1});
  std::vector<int> longCell = {1, 1};
  for (int i = 0; i < 148; ++i) longCell.push_back(1);
  std::vector<std::pair<int, int>> tooManyVertices(2001, {1, 1});
  struct Case {
    std::string text, needle;
  } cases[] = {
      {MeshText({{1, 1, 1}}, {{0, 0}}, 1001), "1000"},
      {MeshText(many, {{0, 0}}, 5), "1000"},
      {MeshText({longCell}, {{0, 0}}), "147"},
      {MeshText({{1, 1, 1}}, tooManyVertices), "2000"},
      {MeshText({{1, 1, 1}}, {{0, 0}}, 3), "declares 3 cells but holds 1"},
      {MeshText({{1, 1, 1, 2}}, {{0, 0}}), "vertex 2"},
      {MeshText({{1, 1, 0}}, {{0, 0}}), "vertex 0"},
  };
  for (const Case& c : cases) {
    MeshData m;
    const std::string message = ParseMesh(c.text, m);
    EXPECT_NE(message.find(c.needle), std::string::npos) << message;
    EXPECT_FALSE(m.loaded);
  }
  std::string first = MeshText({{1, 1, 1}}, {{0, 0}});
  std::string entries;
  for (int i = 0; i < 150; ++i) entries += "5\n";
  first.replace(first.find("7\n8\n"), 4, entries);
  MeshData m;
  EXPECT_NE(ParseMesh(first, m).find("149"), std::string::npos);
  EXPECT_THROW(ParseMesh("[Number of Generators]\nmany\n", m), EMeshConvertError);
}

TEST(MeshFile, LoadingReportsThroughTheMessageServiceAndMissingFilesRaise) {
  TempDir dir;
  WriteBytes(dir.File("bad.msh"), std::vector<uint8_t>{'x', '\n'});
  ScriptedMessages messages;
  MeshData m;
  EXPECT_FALSE(LoadMeshFile(dir.File("bad.msh"), m));
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_NE(messages.alerts[0].text.find("[Number of Generators]"), std::string::npos);
  EXPECT_THROW(LoadMeshFile(dir.File("none.msh"), m), EInOutError);
  // A FIFO is refused by name, never waited on.
  ASSERT_EQ(::mkfifo(dir.File("fifo.msh").c_str(), 0600), 0);
  try {
    LoadMeshFile(dir.File("fifo.msh"), m);
    ADD_FAILURE() << "read";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), dir.File("fifo.msh") + ": not a regular file");
  }
}

TEST(MeshFile, CellsDrawClosedWithTheirCornersOnTheBottomRow) {
  MeshData m;
  // A triangle from (0, 0) to (1000, 0) and (0, 1000): the bottom-left and bottom-right
  // corners land on row H, just below the picture, the apex at the top.
  ASSERT_EQ(ParseMesh(MeshText({{300, 300, 1, 2, 3}}, {{0, 0}, {1000, 0}, {0, 500}}), m), "");
  EXPECT_EQ(MeshPoint({0, 0}, 20, 10).Y, 10);
  EXPECT_EQ(MeshPoint({1000, 1000}, 20, 10).X, 20);
  EXPECT_EQ(MeshPoint({1000, 1000}, 20, 10).Y, 0);
  TBitmap32 b(20, 10);
  b.Clear(0xFF808080);
  DrawCells(m, b);
  EXPECT_EQ(b.Pixel(0, 5) & 0xFFFFFF, 0x000000u);   // the closing edge runs down column 0
  EXPECT_EQ(b.Pixel(2, 8) & 0xFFFFFF, 0xFFFFFFu);   // inside: white
  EXPECT_EQ(b.Pixel(18, 1) & 0xFFFFFF, 0x808080u);  // outside: untouched
  MeshData none;
  TBitmap32 c(4, 4);
  c.Clear(0xFF808080);
  DrawCells(none, c);
  EXPECT_EQ(c.Pixel(1, 1), 0xFF808080u);
}

// The cell under a point: the nearest generator's cell, unless the point lies outside it.
TEST(MeshFile, CellAtFindsTheNearestGeneratorsCellOrNone) {
  MeshData halves, triangle;
  // Two halves, left and right, generators in their middles; a triangle over the bottom-left
  // half of the picture whose generator is the only one.
  ASSERT_EQ(ParseMesh(MeshText({{250, 500, 1, 2, 5, 4}, {750, 500, 2, 3, 6, 5}},
                               {{0, 0}, {500, 0}, {1000, 0}, {0, 1000}, {500, 1000}, {1000, 1000}}),
                      halves),
            "");
  ASSERT_EQ(ParseMesh(MeshText({{250, 250, 1, 2, 3}}, {{0, 0}, {1000, 0}, {0, 1000}}), triangle), "");
  struct Case {
    const MeshData* mesh;
    double x, y;
    int cell;
  };
  for (const Case& c : {Case{&halves, 100, 900, 1}, Case{&halves, 900, 100, 2}, Case{&halves, 499, 0, 1},
                        Case{&halves, 500, 500, 1},  // equally near both: the first
                        Case{&triangle, 100, 100, 1}, Case{&triangle, 499, 499, 1},
                        Case{&triangle, 900, 900, -1},    // beyond the long edge
                        Case{&triangle, 500, 500, 1}}) {  // on the edge: no proper crossing
    EXPECT_EQ(CellAt(*c.mesh, c.x, c.y), c.cell) << c.x << "," << c.y;
  }
  EXPECT_EQ(CellAt(MeshData{}, 10, 10), -1);
}

TEST(MeshFile, ColoredCellsFillWithTheirOwnColour) {
  MeshData m;
  ASSERT_EQ(ParseMesh(MeshText({{250, 500, 1, 2, 5, 4}, {750, 500, 2, 3, 6, 5}},
                               {{0, 0}, {500, 0}, {1000, 0}, {0, 1000}, {500, 1000}, {1000, 1000}}),
                      m),
            "");
  m.cells[1].color = 0x0000FF;  // red, in the low byte
  TBitmap32 b(20, 10);
  b.Clear(0xFF808080);
  DrawColoredCells(m, b);
  EXPECT_EQ(b.Pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(b.Pixel(15, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(b.Pixel(10, 5) & 0xFFFFFF, 0x000000u);  // the shared edge
  // The plain drawing ignores the colours.
  DrawCells(m, b);
  EXPECT_EQ(b.Pixel(15, 5) & 0xFFFFFF, 0xFFFFFFu);
}

// The fuzzer's seeds are meshes the reader takes, and one it refuses for its missing "#".
TEST(MeshFile, FuzzSeedsReadAsIntended) {
  struct Seed {
    const char* name;
    int cells, vertices;  // -1: refused
  };
  const Seed seeds[] = {{"triangle.msh", 1, 3}, {"two_cells.msh", 2, 4}, {"unclosed.msh", -1, 0}};
  const std::filesystem::path folder = std::filesystem::path(TESS_SOURCE_DIR) / "fuzz/seeds/fuzz_mesh_file";
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    const std::string name = entry.path().filename().string();
    const Seed* seed = nullptr;
    for (const Seed& s : seeds)
      if (name == s.name) seed = &s;
    ASSERT_NE(seed, nullptr) << name << " has no expected outcome here";
    const std::vector<uint8_t> bytes = ReadBytes(entry.path().string());
    MeshData m;
    const std::string failure = ParseMesh(std::string(bytes.begin(), bytes.end()), m);
    if (seed->cells < 0) {
      EXPECT_EQ(failure, "Error: \"#\" expected, but end of file found. Mesh could not be loaded") << name;
      continue;
    }
    EXPECT_EQ(failure, "") << name;
    EXPECT_TRUE(m.loaded) << name;
    EXPECT_EQ(m.cellCount, seed->cells) << name;
    EXPECT_EQ(int(m.positions.size()), seed->vertices) << name;
  }
  EXPECT_EQ(files, std::size(seeds));
}

TEST(FuzzyPolygon, SmallIconsShowLittleAndSeedsRepeatAndLargeScalesWrap) {
  FeaturePoints f, g;
  ProgramRandom().SetSeed(8);
  SeedFeaturePoints(f);
  ProgramRandom().SetSeed(8);
  SeedFeaturePoints(g);
  EXPECT_EQ(f, g);
  SeedFeaturePoints(g);
  EXPECT_NE(f, g);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) {
      // Rounding may carry a point onto its cell's far edge.
      EXPECT_GE(f[size_t(r * 64 + c)].X, c * 1024);
      EXPECT_LE(f[size_t(r * 64 + c)].X, c * 1024 + 1024);
      EXPECT_GE(f[size_t(r * 64 + c)].Y, r * 1024);
      EXPECT_LE(f[size_t(r * 64 + c)].Y, r * 1024 + 1024);
    }
  // Size 50 on 32 x 32 spans less than one feature cell: mostly light.
  const TBitmap32 b = BuildPictureStatic(f, 32, 32, 50);
  int dark = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) dark += RedOf(b.Pixel(x, y)) < 128;
  EXPECT_LT(dark, 32 * 32 / 2);
  // Widths from 5632 make the scale negative: the grid wraps, nothing reads outside it.
  const TBitmap32 wide = BuildPictureStatic(f, 6000, 2, 10);
  EXPECT_EQ(wide.Width(), 6000);

  // The mesh colour is opaque on black lines and clear on white cells.
  TBitmap32 target(2, 1), cells(2, 1);
  target.Clear(0xFF0000FF);
  cells.SetPixel(0, 0, 0xFF000000);
  cells.SetPixel(1, 0, 0xFFFFFFFF);
  ComposeMesh(target, cells, 0xFFFF0000);
  EXPECT_EQ(target.Pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(target.Pixel(1, 0) & 0xFFFFFF, 0x0000FFu);
}

}  // namespace

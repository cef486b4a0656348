// The whole road: the builder packs generated files into the real viewer program, and the
// result, started on its own, lists and shows every entry.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>

#include "formats/collection_file.h"
#include "publish/collection_builder.h"
#include "tests/publish/viewer_run.h"
#include "tests/viewer/icon_fixtures.h"

using namespace fixtures;

namespace {

// These tests build collection executables from generated icons, images and texts, start them, and
// check what the viewer reports. Fixtures go into a temporary folder, BuildCollectionExecutable
// joins them to a viewer program, and RunViewer starts the result with a dump folder and returns
// its header, entries, pictures, texts and alerts. The last test changes bytes of a good
// collection before running it.
const TColor32 kRed = MakeColor32(255, 0, 0);
const TColor32 kBlue = MakeColor32(0, 0, 255);
const TColor32 kGreen = MakeColor32(0, 160, 0);
const QColor kDefaultBack(212, 208, 200);
const QColor kSecondBack(48, 52, 64);

std::string Save(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  WriteBytes(dir.File(name), bytes);
  return dir.File(name);
}

std::string SaveImage(const TempDir& dir, const std::string& name, const char* format, QColor colour) {
  QImage image(12, 10, QImage::Format_RGB32);
  image.fill(colour);
  image.save(QString::fromStdString(dir.File(name)), format);
  return dir.File(name);
}

// Compares each colour channel on its own, with the limit included, and leaves alpha out. With
// tolerance 8, an expected 250 accepts 242 and upwards.
bool Near(QColor a, QColor b, int tolerance = 0) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// This has to be a macro: FAIL() returns from the function it stands in, so the test itself ends
// here. It works only in functions returning void, and it evaluates path twice when the viewer is
// absent.
#define REQUIRE_VIEWER(path)                                                    \
  do {                                                                          \
    if (!std::filesystem::exists(path)) FAIL() << "viewer not built: " << path; \
  } while (0)

}  // namespace

TEST(CollectionRoundTrip, BuiltCollectionListsAndShowsEveryEntry) {
  REQUIRE_VIEWER(BuiltViewer());
  TempDir src, out;
  // The order matters: entry i of the run is compared with files[i] and views[i], and the picture
  // checks below use fixed indexes. The last file has no extension and is expected to get the view
  // "none".
  std::vector<std::string> files = {
      Save(src, "Split.ico", MakeIco(16, 16, 4, Split(kRed, kBlue, 16))),
      Save(src, "Alpha.ico", MakeIco(32, 32, 32, Solid(kGreen))),
      Save(src, "Arrow.cur", MakeIco(32, 32, 8, Solid(kBlue), true)),
      Save(src, "Spin.ani", MakeAni({MakeIco(16, 16, 4, Solid(kRed)), MakeIco(16, 16, 4, Solid(kBlue))})),
      Save(src, "Pack.icl", MakeIconLibrary({MakeIco(16, 16, 4, Solid(kRed)), MakeIco(32, 32, 24, Solid(kBlue))})),
      Save(src, "Readme.txt", {'H', 'e', 'l', 'l', 'o', '\n', 'w', 'o', 'r', 'l', 'd'}),
      SaveImage(src, "Photo.png", "PNG", QColor(200, 0, 200)),
      SaveImage(src, "Paint.bmp", "BMP", QColor(0, 120, 240)),
      SaveImage(src, "Shot.jpg", "JPG", QColor(250, 250, 0)),
      Save(src, "readme", {'x'}),
  };
  CollectionTrailer trailer;
  trailer.Title = "Round trip";
  trailer.StatusText = "Made by the test";
  trailer.Flags = cfExport;
  const std::string exe = out.File("MyIcons.exe");
  BuildCollectionExecutable(BuiltViewer(), exe, files, trailer);
  EXPECT_TRUE(std::filesystem::status(exe).permissions() != std::filesystem::perms::none);

  TempDir dump;
  ViewerRun run = RunViewer(exe, dump.Path());
  ASSERT_EQ(run.exitCode, 0);
  // The streamed front() is evaluated only when the expectation fails, so it is not called on an
  // empty list.
  EXPECT_TRUE(run.alerts.empty()) << run.alerts.front();
  EXPECT_EQ(run.header["caption"], "Round trip");
  EXPECT_EQ(run.header["status"], "Made by the test");
  EXPECT_EQ(run.header["buttons"], "Export ");
  // Stops the test on a wrong count, because the loop indexes entries by the positions in files.
  ASSERT_EQ(run.entries.size(), files.size());
  // Needs one view for each file, in the same order; a file added above without a view here would
  // make the loop read past the array.
  const char* views[] = {"icon", "icon", "icon", "animation", "library", "text", "image", "image", "image", "none"};
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(run.entries[i].name, std::filesystem::path(files[i]).filename().string());
    EXPECT_EQ(run.entries[i].view, views[i]) << run.entries[i].name;
  }
  // The third number is 16 for this 4-bit icon, yet 32 for the 32-bit one below. The byte count
  // comes from making the same icon again.
  EXPECT_EQ(run.entries[0].label,
            "  16x16x16 " + std::to_string(MakeIco(16, 16, 4, Split(kRed, kBlue, 16)).size()) + " bytes");
  EXPECT_EQ(run.entries[1].label.substr(0, 11), "  32x32x32 ");

  QImage split = run.Picture(0);
  ASSERT_EQ(split.size(), QSize(16, 16));
  EXPECT_EQ(split.pixelColor(2, 5), QColor(255, 0, 0));
  EXPECT_EQ(split.pixelColor(12, 5), QColor(0, 0, 255));
  EXPECT_EQ(split.pixelColor(3, 0), kDefaultBack) << "transparent pixels show the skin's background";
  EXPECT_EQ(run.Picture(1).pixelColor(5, 5), QColor(0, 160, 0));
  EXPECT_EQ(run.Picture(2).pixelColor(31, 31), QColor(0, 0, 255));
  // The 16x16 frame covers 10 to 25 on both axes, so (12, 12) is its pixel (2, 2). The second
  // frame is blue, so red proves the first is showing.
  EXPECT_EQ(run.Picture(3).pixelColor(12, 12), QColor(255, 0, 0)) << "first animation frame at (10, 10)";
  QImage library = run.Picture(4);
  EXPECT_EQ(library.pixelColor(11, 11), QColor(255, 0, 0));
  // x is 43: a margin of 10, one 32-pixel cell, and one pixel into the icon. The first icon is
  // only 16 wide, so the step follows the cell and not the icon.
  EXPECT_EQ(library.pixelColor(10 + 32 + 1, 11), QColor(0, 0, 255)) << "second icon one cell to the right";
  EXPECT_EQ(run.Text(5), "Hello\nworld");
  EXPECT_EQ(run.Picture(6).pixelColor(3, 3), QColor(200, 0, 200));
  EXPECT_EQ(run.Picture(7).pixelColor(3, 3), QColor(0, 120, 240));
  // JPEG is lossy, so this colour is compared with a tolerance where the PNG and BMP must match
  // exactly.
  EXPECT_TRUE(Near(run.Picture(8).pixelColor(3, 3), QColor(250, 250, 0), 8));

  // The viewer's own icon comes from its resources.
  QImage icon(QString::fromStdString(dump.File("icon.png")));
  ASSERT_EQ(icon.size(), QSize(32, 32));
  EXPECT_EQ(icon.pixelColor(15, 15), QColor(230, 80, 40));
}

TEST(CollectionRoundTrip, SecondBuildShowsItsOwnSkin) {
  REQUIRE_VIEWER(BuiltSecondViewer());
  TempDir src, out, dump;
  std::string ico = Save(src, "Hole.ico", MakeIco(16, 16, 4, Split(kRed, kBlue, 16)));
  BuildCollectionExecutable(BuiltSecondViewer(), out.File("dusk"), {ico}, CollectionTrailer{});
  ViewerRun run = RunViewer(out.File("dusk"), dump.Path());
  ASSERT_EQ(run.entries.size(), 1u);
  // The icon is the same as Split.ico above, so a different colour at this transparent pixel can
  // only come from the other viewer program.
  EXPECT_EQ(run.Picture(0).pixelColor(3, 0), kSecondBack);
  EXPECT_EQ(run.Picture(0).pixelColor(2, 5), QColor(255, 0, 0));
}

TEST(CollectionRoundTrip, BareTemplateAndHostileCollectionsShowTheMarkerError) {
  REQUIRE_VIEWER(BuiltViewer());
  TempDir src, out;
  std::string ico = Save(src, "a.ico", MakeIco(16, 16, 4, Solid(kRed)));
  const std::string good = out.File("good");
  BuildCollectionExecutable(BuiltViewer(), good, {ico, ico}, CollectionTrailer{});
  const std::vector<uint8_t> base = ReadBytes(good);
  // The trailer takes the last 416 bytes, and the directory lies right before it with 58 bytes for
  // each of the two entries, so it starts 532 bytes before the end. A change to either layout must
  // be followed here.
  const size_t trailer = base.size() - 416;
  const size_t directory = trailer - 2 * 58;
  // Writes the value with its lowest byte first: 0x7FFFFFFF becomes FF FF FF 7F.
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"bare template", [&](auto& b) { b = ReadBytes(BuiltViewer()); }},
      {"entry count too large", [&](auto& b) { put32(b, trailer + 412, 0x7FFFFFFF); }},
      {"offset past the end", [&](auto& b) { put32(b, directory + 50, 0xFFFFFF00u); }},
      {"size past the end", [&](auto& b) { put32(b, directory + 58 + 54, 0x7FFFFFFF); }},
  };
  for (const auto& c : cases) {
    // Each case damages a fresh copy, so no damage carries over to the next.
    std::vector<uint8_t> bytes = base;
    c.damage(bytes);
    const std::string exe = out.File("damaged");
    WriteBytes(exe, bytes);
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
    TempDir dump;
    ViewerRun run = RunViewer(exe, dump.Path());
    EXPECT_EQ(run.exitCode, 0) << c.what;
    ASSERT_EQ(run.alerts.size(), 1u) << c.what;
    // rfind with position 0 can match only at the start, so this is a prefix test; the text after
    // the prefix is left open.
    EXPECT_EQ(run.alerts[0].rfind("Error|An error has occurred while attempting to extract your icons", 0), 0u);
    EXPECT_TRUE(run.entries.empty()) << c.what;
  }
}

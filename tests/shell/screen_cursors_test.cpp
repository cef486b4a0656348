#include "shell/screen_cursors.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <filesystem>

#include "browse/program_artwork.h"
#include "platform/binary_file.h"
#include "shell/temp_files.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int kId = 5462;

QImage CursorPicture(int id) { return ScreenCursor(id).pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }

// What Qt's own CUR reader makes of the same file: opaque pixels must match colour for colour,
// transparent ones must stay transparent.
void ExpectSameAsQtReader(const std::vector<uint8_t>& bytes, const std::string& what) {
  QImage reference;
  ASSERT_TRUE(reference.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "CUR")) << what;
  reference = reference.convertToFormat(QImage::Format_ARGB32);
  ASSERT_TRUE(LoadScreenCursorBytes(kId, bytes)) << what;
  const QImage ours = CursorPicture(kId);
  ASSERT_EQ(ours.size(), reference.size()) << what;
  int opaque = 0;
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x) {
      const QRgb want = reference.pixel(x, y), got = ours.pixel(x, y);
      if (qAlpha(want) <= 1) {  // nothing (or a screen-inverting pixel, which a screen cursor cannot show)
        EXPECT_EQ(qAlpha(got), 0) << what << " at " << x << "," << y;
      } else {
        ++opaque;
        EXPECT_EQ(got, want) << what << " at " << x << "," << y;
      }
      if (::testing::Test::HasFailure()) return;
    }
  EXPECT_GT(opaque, 0) << what;
  EXPECT_EQ(ScreenCursor(kId).hotSpot(), QPoint(bytes[10] | bytes[11] << 8, bytes[12] | bytes[13] << 8)) << what;
}

}  // namespace

// The interface cursors come from the program's own cursor library at start; they must look as
// the desktop's image reader shows the same files, hot spots included.
TEST(ScreenCursors, LibraryCursorsShowAsTheImageReaderShowsThem) {
  TempDir dir;
  std::vector<ArtworkPicture> pictures = InterfaceCursorPictures();
  for (size_t i = 0; i < pictures.size(); ++i) {
    pictures[i].HotX = int(3 + i % 20);
    pictures[i].HotY = int(25 - i % 20);
  }
  WriteBytes(dir.File("mine.cul"), BuildArtworkLibrary(pictures, true));
  std::unique_ptr<CursorLibrary> library = OpenCursorLibrary(dir.File("mine.cul"));
  ASSERT_TRUE(library);
  for (int n = 0; n < int(pictures.size()); ++n)
    ExpectSameAsQtReader(LibraryCursorBytes(*library, n), "library cursor " + std::to_string(n));

  // A cursor made by other software, when the corpus is at hand.
  const std::string corpus = CorpusDir();
  if (!corpus.empty() && fs::exists(corpus + "/pillow/deerstalker.cur"))
    ExpectSameAsQtReader(ReadFileBytes(corpus + "/pillow/deerstalker.cur"), "deerstalker.cur");
}

// A damaged cursor file is refused and the cursor registered before stays.
TEST(ScreenCursors, DamagedCursorFilesAreRefusedAndLeaveTheCursorAsItWas) {
  TempDir dir;
  WriteBytes(dir.File("one.cul"), BuildArtworkLibrary(InterfaceCursorPictures(), true));
  std::unique_ptr<CursorLibrary> library = OpenCursorLibrary(dir.File("one.cul"));
  ASSERT_TRUE(library);
  const std::vector<uint8_t> good = LibraryCursorBytes(*library, 0);
  ASSERT_GT(good.size(), 62u);
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 22)},
      {"image cut short", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
      {"no entries", with([](std::vector<uint8_t>& b) { b[4] = b[5] = 0; })},
      {"image beyond the end", with([](std::vector<uint8_t>& b) { b[18] = b[19] = b[20] = 0x7F; })},
      {"bit count 7", with([](std::vector<uint8_t>& b) { b[22 + 14] = 7; })},
      {"huge width", with([](std::vector<uint8_t>& b) { b[22 + 4] = b[22 + 5] = b[22 + 6] = 0x7F; })},
  };
  SetScreenCursor(kId, QCursor(Qt::CrossCursor));
  for (const auto& c : cases) {
    EXPECT_FALSE(LoadScreenCursorBytes(kId, c.bytes)) << c.what;
    EXPECT_EQ(ScreenCursor(kId).shape(), Qt::CrossCursor) << c.what;
  }
}

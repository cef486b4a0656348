// Icons with pixels under the mask saved through a real main window (File > Save As in the
// picture file selector), every dithering of Image > Dithering Options chosen through the menu
// in the same run. The pixels under the mask hold the paper colour, which the optimised table
// need not have: they must neither give nor take a dither's error, so where the table holds
// every colour that shows, every such pixel keeps it exactly. Images of two-image icons keep
// their transparent and inverting pixels under AND 1 too. The files are read by a parse of
// their bytes and by Pillow.

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <filesystem>
#include <set>

#include "commands/save_dialogs.h"
#include "editor/child_form.h"
#include "shell/main_form.h"
#include "tests/commands/save_road.h"
#include "tests/formats/icon_image_probe.h"
#include "tests/formats/masked_icon_pictures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const char* const kDitherItems[] = {"None1", "Burkes1", "Bayer1", "Floyd1"};

class IconSaveMaskedDither : public SavingMainWindowTest {
 protected:
  IconSaveMaskedDither() : SavingMainWindowTest(false) {}
  void AnswerSaveOptions(TMediaform& options) override {
    (optimize ? options.spSkinCheckRadioBox2 : options.spSkinCheckRadioBox3)->setChecked(true);
  }

  TChildForm* Open(const std::string& file) {
    form->OpenImageFile(file, std::vector<int>(901, -1));
    QApplication::processEvents();
    return dynamic_cast<TChildForm*>(form->ActiveDocument());
  }

  // Save As `name` in the test folder; the file's images read by the parse of its bytes.
  std::vector<TXorAndImage> SaveAs(const std::string& name) {
    const std::string file = dir.File(name);
    SaveAsInPictureSelector(*form, file);
    if (!fs::exists(file)) {
      ADD_FAILURE() << name << " not written: " << (messages.alerts.empty() ? "" : messages.alerts.back().text);
      return {};
    }
    return ParseXorAnd(ReadBytes(file));
  }

  bool optimize = true;  // "Optimize Palette", else "Use the default Palette which came with the icon"
};

// "Optimize Palette" (the dialog's preselection) with each dithering: a picture with opaque
// black and white beside transparent and inverting pixels, one of 200 colours, and one whose
// 16 colours fill its table without black (saved with the 256-colour table it then needs).
TEST_F(IconSaveMaskedDither, EveryDitheringKeepsTheColoursThatShow) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  const std::pair<const char*, masked::Picture> pictures[] = {
      {"mixed16", masked::Mixed16()}, {"random200", masked::Random200()}, {"full16", masked::FullTable(4, 3)}};
  for (const auto& [name, picture] : pictures) {
    const std::string source = dir.File(std::string(name) + ".ico");
    WriteBytes(source, masked::File(picture));
    for (const char* item : kDitherItems) {
      SCOPED_TRACE(std::string(name) + " " + item);
      form->RunCommand(item);
      ASSERT_TRUE(form->MenuItem(item)->isChecked());
      const std::string copy = dir.File(std::string(name) + "-" + item + ".ico");
      fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
      TChildForm* child = Open(copy);
      ASSERT_NE(child, nullptr);
      for (const char* type : {".ico", ".cur"}) {
        const std::string saved = std::string(name) + "-" + item + "-saved" + type;
        const std::vector<TXorAndImage> read = SaveAs(saved);
        ASSERT_EQ(read.size(), 1u) << saved;
        // Its table full, that picture's file puts a colour of the table under the mask; the
        // image, unchanged, goes into an icon as the bytes it was read from.
        if (std::string(name) == "full16" && std::string(type) == ".ico") {
          EXPECT_EQ(ReadBytes(dir.File(saved)), ReadBytes(source));
          continue;
        }
        EXPECT_EQ(masked::FirstDifference(picture, read[0]), "") << saved;
        std::string probe;
        ASSERT_EQ(
            ProbeIconImages(dir, dir.File(saved), type + 1, masked::AllPoints(picture.Width, picture.Height), &probe),
            0)
            << probe;
        EXPECT_EQ(probe, masked::PillowLine(picture) + "\n") << saved;
      }
      child->doc.Modified = false;
    }
  }
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
}

// The dithering chosen in the menu reaches the next save at once. A 16-colour image painted
// with a gradient of 256 colours: with No Dithering every pixel takes the table colour nearest
// to it, with Burkes (a fresh installation's choice) some do not.
TEST_F(IconSaveMaskedDither, TheDitheringChosenInTheMenuReachesTheNextSave) {
  const std::string source = dir.File("gradient.ico");
  WriteBytes(source, masked::File(masked::Mixed16()));
  auto notNearest = [](const TXorAndImage& read, const std::vector<TColor32>& original) {
    std::set<uint32_t> used;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (!read.AndAt(x, y)) used.insert(read.RgbAt(x, y));
    auto distance = [](uint32_t a, uint32_t b) {
      const int dr = int(a >> 16) - int(b >> 16), dg = int((a >> 8) & 255) - int((b >> 8) & 255),
                db = int(a & 255) - int(b & 255);
      return dr * dr + dg * dg + db * db;
    };
    int count = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        if (read.AndAt(x, y)) continue;
        const uint32_t want = original[size_t(y * 16 + x)] & 0xFFFFFFu;
        int best = distance(*used.begin(), want);
        for (uint32_t c : used) best = std::min(best, distance(c, want));
        count += distance(read.RgbAt(x, y), want) > best;
      }
    return count;
  };
  for (const auto& [item, dithered] : {std::pair{"None1", false}, std::pair{"Burkes1", true}}) {
    SCOPED_TRACE(item);
    form->RunCommand(item);
    const std::string copy = dir.File(std::string("gradient-") + item + ".ico");
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    TChildForm* child = Open(copy);
    ASSERT_NE(child, nullptr);
    std::vector<TColor32> original;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const TColor32 c = child->doc.Canvas.Pixel(x, y);
        const TColor32 painted = AlphaOf(c) > 1 ? MakeColor32(uint8_t(x * 16), uint8_t(y * 16), 128, 255) : c;
        child->doc.Canvas.SetPixel(x, y, painted);
        original.push_back(painted);
      }
    child->doc.StoreCurrentImage();
    child->doc.Modified = true;
    const std::vector<TXorAndImage> read = SaveAs(std::string("gradient-") + item + "-saved.ico");
    ASSERT_EQ(read.size(), 1u);
    if (dithered)
      EXPECT_GT(notNearest(read[0], original), 0) << "Burkes moves some pixels off their nearest colour";
    else
      EXPECT_EQ(notNearest(read[0], original), 0);
    child->doc.Modified = false;
  }
}

// An icon of a 16- and a 256-colour image, each with pixels that invert the screen and
// transparent ones, saved as an icon and as a cursor with either palette choice: both images
// keep white and black under AND 1, and every colour that shows.
TEST_F(IconSaveMaskedDither, TwoImageIconsKeepTheirInvertingPixels) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  const masked::Picture small = masked::Mixed16(), large = masked::Random200();
  const std::string source = dir.File("two.ico");
  WriteBytes(source,
             fixtures::IconFile(1, {fixtures::MakeEntry(masked::Bmp(small)), fixtures::MakeEntry(masked::Bmp(large))}));
  for (bool optimizeChoice : {true, false}) {
    optimize = optimizeChoice;
    const std::string copy = dir.File(std::string("two-") + (optimize ? "optimized" : "default") + ".ico");
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    TChildForm* child = Open(copy);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->doc.ImageCount(), 2);
    for (const char* type : {".ico", ".cur"}) {
      const std::string saved = std::string("two-") + (optimize ? "optimized" : "default") + type;
      SCOPED_TRACE(saved);
      const std::vector<TXorAndImage> read = SaveAs(saved);
      ASSERT_EQ(read.size(), 2u);
      for (const TXorAndImage& image : read)
        EXPECT_EQ(masked::FirstDifference(image.Width == 16 ? small : large, image), "") << image.Width;
      // Pillow reads each size; the top left 16 x 16 of both.
      std::string probe;
      ASSERT_EQ(ProbeIconImages(dir, dir.File(saved), type + 1, masked::AllPoints(16, 16), &probe), 0) << probe;
      EXPECT_EQ(probe, masked::PillowLine(small) + "\n" + masked::PillowLine(large, 16, 16) + "\n");
    }
    child->doc.Modified = false;
  }
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
}

}  // namespace

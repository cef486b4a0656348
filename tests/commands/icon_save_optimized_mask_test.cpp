// A one-image icon saved with "Optimize Palette" (what the Save Options dialog preselects) keeps
// its transparent and screen-inverting pixels: through File > Save As (the picture file selector)
// and Ctrl+S on a real main window, at 16 and at 256 colours. The file is read by a parse of its
// own bytes here (colour table, XOR indices, AND mask) and by Pillow: a pixel under AND 1 must
// have black (transparent) or white (inverting) as its XOR colour, whatever table was built.

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <filesystem>

#include "commands/save_dialogs.h"
#include "editor/child_form.h"
#include "shell/main_form.h"
#include "tests/commands/save_road.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/formats/pil_pictures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The standard 16 colours; the fixture's table (padded with black to 256 entries at 8 bits).
constexpr uint32_t kStandard16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                      0x008080, 0x808080, 0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00,
                                      0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
constexpr int kBlack = 0, kRed = 9, kBlue = 12, kWhite = 15;

enum class Kind { Opaque, Transparent, Inverting };

// The fixture's 16 x 16 picture: blue, a red 4 x 4 block at (10, 4), 16 pixels at (4, 4) that
// invert the screen (white under AND 1) and 16 at (4, 10) that are transparent (black under
// AND 1).
Kind KindAt(int x, int y) {
  if (x >= 4 && x < 8 && y >= 4 && y < 8) return Kind::Inverting;
  if (x >= 4 && x < 8 && y >= 10 && y < 14) return Kind::Transparent;
  return Kind::Opaque;
}
int IndexAt(int x, int y) {
  switch (KindAt(x, y)) {
    case Kind::Inverting:
      return kWhite;
    case Kind::Transparent:
      return kBlack;
    default:
      return x >= 10 && x < 14 && y >= 4 && y < 8 ? kRed : kBlue;
  }
}

using fixtures::PutU16;
using fixtures::PutU32;

// The fixture as a one-image icon of 4 or 8 bits (fuzz/seeds/fuzz_ico/mask_colours_4.ico and
// mask_colours_8.ico are these bytes).
std::vector<uint8_t> MaskFixture(int bpp) {
  const int entries = 1 << bpp;
  const int xorRow = (16 * bpp + 31) / 32 * 4, andRow = 4;
  const uint32_t size = 40 + 4 * entries + 16 * (xorRow + andRow);
  std::vector<uint8_t> out;
  PutU16(out, 0);
  PutU16(out, 1);
  PutU16(out, 1);
  out.insert(out.end(), {16, 16, uint8_t(bpp == 4 ? 16 : 0), 0});
  PutU16(out, 1);
  PutU16(out, uint32_t(bpp));
  PutU32(out, size);
  PutU32(out, 22);
  for (uint32_t v : {40u, 16u, 32u}) PutU32(out, v);
  PutU16(out, 1);
  PutU16(out, uint32_t(bpp));
  for (uint32_t v : {0u, uint32_t(16 * (xorRow + andRow)), 0u, 0u, 0u, 0u}) PutU32(out, v);
  for (int i = 0; i < entries; ++i) {
    const uint32_t rgb = i < 16 ? kStandard16[i] : 0;
    out.insert(out.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0});
  }
  for (int y = 15; y >= 0; --y) {
    std::vector<uint8_t> row(size_t(xorRow), 0);
    for (int x = 0; x < 16; ++x) {
      if (bpp == 8)
        row[size_t(x)] = uint8_t(IndexAt(x, y));
      else
        row[size_t(x / 2)] |= uint8_t(x % 2 ? IndexAt(x, y) : IndexAt(x, y) << 4);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = 15; y >= 0; --y) {
    std::vector<uint8_t> row(size_t(andRow), 0);
    for (int x = 0; x < 16; ++x)
      if (KindAt(x, y) != Kind::Opaque) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | uint32_t(U16(b, at + 2)) << 16; }

// One image of `bpp` bits read from the bytes: the colour of each pixel's XOR index and its AND
// bit, checked against what the pixel is.
void ExpectMaskKept(const std::string& file, int bpp, uint32_t dot) {
  const std::vector<uint8_t> b = ReadBytes(file);
  ASSERT_GE(b.size(), 22u);
  ASSERT_EQ(U16(b, 4), 1) << "one image";
  const size_t at = U32(b, 18);
  ASSERT_EQ(U32(b, at), 40u);
  ASSERT_EQ(U32(b, at + 4), 16u);
  ASSERT_EQ(U16(b, at + 14), bpp) << file;
  const int entries = 1 << bpp;
  const size_t table = at + 40, xorStart = table + 4 * size_t(entries);
  const size_t xorRow = (16 * size_t(bpp) + 31) / 32 * 4, andStart = xorStart + 16 * xorRow;
  ASSERT_GE(b.size(), andStart + 16 * 4);
  auto colour = [&](int index) {
    const size_t e = table + 4 * size_t(index);
    return uint32_t(b[e + 2]) << 16 | uint32_t(b[e + 1]) << 8 | b[e];
  };
  for (int y = 0; y < 16; ++y) {
    const size_t row = size_t(15 - y);
    for (int x = 0; x < 16; ++x) {
      const uint8_t packed = b[xorStart + row * xorRow + size_t(x * bpp / 8)];
      const int index = bpp == 8 ? packed : (x % 2 ? packed & 15 : packed >> 4);
      const bool andBit = (b[andStart + row * 4 + size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
      const uint32_t rgb = colour(index);
      SCOPED_TRACE(file + " at " + std::to_string(x) + "," + std::to_string(y) + " index " + std::to_string(index));
      switch (KindAt(x, y)) {
        case Kind::Inverting:
          EXPECT_TRUE(andBit);
          EXPECT_EQ(rgb, 0xFFFFFFu) << "an inverting pixel's XOR colour is white";
          break;
        case Kind::Transparent:
          EXPECT_TRUE(andBit);
          EXPECT_EQ(rgb, 0x000000u) << "a transparent pixel's XOR colour is black";
          break;
        default: {
          EXPECT_FALSE(andBit);
          const uint32_t want = x == 12 && y == 12 ? dot : kStandard16[IndexAt(x, y)];
          EXPECT_EQ(rgb, want);
        }
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
  // Pillow applies the mask the same way: white and black with alpha 0 under it.
  const TPilPicture read = DecodeWithPil(file);
  ASSERT_TRUE(read.Error.empty()) << read.Error;
  EXPECT_EQ(read.Rgba.Pixel(5, 5), 0x00FFFFFFu);
  EXPECT_EQ(read.Rgba.Pixel(5, 11), 0x00000000u);
  EXPECT_EQ(read.Rgba.Pixel(12, 12), 0xFF000000u | dot);
}

class IconSaveOptimizedMask : public SavingMainWindowTest, public ::testing::WithParamInterface<int> {
 protected:
  IconSaveOptimizedMask() : SavingMainWindowTest(false) {}
  void AnswerSaveOptions(TMediaform& options) override {
    EXPECT_TRUE(options.spSkinCheckRadioBox2->isChecked()) << "the dialog preselects Optimize Palette";
    options.spSkinCheckRadioBox2->setChecked(true);  // "Optimize Palette"
  }
};

TEST_P(IconSaveOptimizedMask, SaveAsAndCtrlSWriteBlackAndWhiteUnderTheMask) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  const int bpp = GetParam();
  const std::string icon = dir.File("mask.ico");
  WriteBytes(icon, MaskFixture(bpp));
  EXPECT_EQ(ReadBytes(icon), ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_ico/mask_colours_" +
                                       std::to_string(bpp) + ".ico"))
      << "the fuzz seed is the fixture";
  form->OpenImageFile(icon, std::vector<int>(901, -1));
  QApplication::processEvents();
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.ImageCount(), 1);
  ASSERT_EQ(child->doc.DepthIndex, bpp == 4 ? 1 : 2);

  // One dot of a colour the table does not have, as a brush leaves it.
  const uint32_t dot = 0xFFCC00;
  child->doc.Canvas.SetPixel(12, 12, 0xFF000000u | dot);
  child->doc.StoreCurrentImage();
  child->doc.Modified = true;

  // File > Save As, the name typed into the picture file selector.
  const std::string saved = dir.File("saved.ico");
  SaveAsInPictureSelector(*form, saved);
  ASSERT_TRUE(fs::exists(saved)) << (messages.alerts.empty() ? "" : messages.alerts.back().text);
  EXPECT_EQ(paletteQuestions, 1);
  ExpectMaskKept(saved, bpp, dot);

  // Ctrl+S over the file just written, "Optimize Palette" again.
  ASSERT_NO_FATAL_FAILURE(SaveWithCtrlS(*child, saved));
  EXPECT_EQ(paletteQuestions, 2);
  ExpectMaskKept(saved, bpp, dot);
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
}

INSTANTIATE_TEST_SUITE_P(Depths, IconSaveOptimizedMask, ::testing::Values(4, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 4 ? std::string("Sixteen") : std::string("TwoFiftySix");
                         });

}  // namespace

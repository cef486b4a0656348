// Pixels under a set AND bit are written in black (transparent) or white (inverting the screen)
// by every icon writer, whatever colour table the image has: here an optimised table of 16 or
// 256 colours with neither black nor white, every entry in use. The roads: a one-image icon, a
// cursor, an icon file of two images, an animated cursor and an icon library. Pillow decodes
// each image found (wrestool takes the library's icon out, a RIFF walk the animation's
// frames): a transparent pixel must read (0, 0, 0, 0), an inverting one (255, 255, 255, 0);
// Pillow shows the XOR colour under the mask.

#include <gtest/gtest.h>

#include <filesystem>

#include "formats/ani_format.h"
#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "platform/binary_file.h"
#include "tests/formats/icon_image_probe.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const char* const kPython = "/usr/bin/python3";

// The places each image is read at: inside the inverting block, inside the transparent block
// and the ground at (0, 0).
const char* const kPoints = "(5, 5), (5, 11), (0, 0)";

constexpr TColor32 kPaper = 0x808080u;

// 16 x 16: a ground of `colors` shades (none black or white; every entry of the table in use),
// a 4 x 4 block at (4, 4) inverting the screen and one at (4, 10) transparent. The table is the
// shades, as an optimised table of the picture's own colours is.
std::unique_ptr<tMultiRec> MaskRecord(int colors) {
  auto r = std::make_unique<tMultiRec>();
  r->Width = r->Height = 16;
  r->Colors = colors;
  r->Image.SetSize(16, 16);
  r->Palette.count = colors;
  for (int i = 0; i < colors; ++i)
    r->Palette.entries[size_t(i)] = {uint8_t(20 + i % 200), uint8_t(40 + (i * 7) % 180), uint8_t(60 + (i * 3) % 150),
                                     0};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const PaletteEntry& e = r->Palette.entries[size_t((y * 16 + x) % colors)];
      TColor32 c = MakeColor32(e.red, e.green, e.blue, 255);
      if (x >= 4 && x < 8 && y >= 4 && y < 8) c = kPaper | 0x01000000u;
      if (x >= 4 && x < 8 && y >= 10 && y < 14) c = kPaper;
      r->Image.SetPixel(x, y, c);
    }
  return r;
}

// What Pillow reads at the three places: white and black under the mask, the ground's colour.
std::string Expected(const tMultiRec& r) {
  const TColor32 ground = r.Image.Pixel(0, 0);
  return "255,255,255,0 0,0,0,0 " + std::to_string(RedOf(ground)) + "," + std::to_string(GreenOf(ground)) + "," +
         std::to_string(BlueOf(ground)) + ",255\n";
}

TEST(IconMaskColours, EveryWriterPutsBlackAndWhiteUnderTheMask) {
  REQUIRE_PROGRAM(kPython);
  REQUIRE_PROGRAM("wrestool");
  TempDir dir;
  for (int colors : {16, 256}) {
    for (const char* road : {"ico", "cur", "two.ico", "ani", "icl"}) {
      SCOPED_TRACE(std::to_string(colors) + " " + road);
      TStandaloneFormatServices services;
      TImageDocument doc(services);
      doc.Images.Append(MaskRecord(colors));
      const std::string kind =
          fs::path(road).extension().empty() ? road : fs::path(road).extension().string().substr(1);
      const std::string file = dir.File(std::to_string(colors) + "/out." + road);
      fs::create_directories(fs::path(file).parent_path());
      const bool two = std::string(road) == "two.ico";
      if (two) doc.Images.Append(MaskRecord(colors));
      if (kind == "ani") {
        doc.DocKind = dkAnimation;
        WriteAniFile(doc, file);
      } else if (kind == "icl") {
        doc.DocKind = dkLibrary;
        const TFileFormat* format = TFormatRegistry::Instance().ForFile(file);
        ASSERT_NE(format, nullptr);
        format->Write(doc, file);
      } else {
        WriteIconOrCursorFile(doc, file);
      }
      std::string out;
      ASSERT_EQ(ProbeIconImages(dir, file, kind, kPoints, &out), 0) << out;
      // Two images of one size: Pillow reads one of them.
      EXPECT_EQ(out, Expected(*MaskRecord(colors)));
    }
  }
}

}  // namespace

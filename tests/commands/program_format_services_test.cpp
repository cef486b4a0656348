/*
 * Loads a hand-built 2 x 1 icon into a document that uses the program's own services, then asks
 * for another image of the same size and colours. The load has to reach the program-wide palette
 * and the paper colour, and the duplicate has to raise a question.
 */
#include <gtest/gtest.h>

#include "commands/program_format_services.h"
#include "common/app_palette.h"
#include "formats/ico_format.h"
#include "platform/messages.h"
#include "tests/formats/icon_fixtures.h"

using namespace fixtures;

TEST(ProgramFormatServices, ReadersReachTheProgramPaletteAndQuestions) {
  StartAppPalette();
  TProgramFormatServices services([] { return TColor32{0xFF102030}; });
  TImageDocument doc(services);
  BmpImage b(2, 1, 4);
  for (int i = 0; i < 16; ++i) b.palette.push_back({uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
  b.pixels = {5, 6};
  // Pixel 0 is masked out, so it takes the paper 0x102030 with alpha 0 instead of palette entry 5.
  b.andBits = {1, 0};
  auto bytes = IconFile(1, {MakeEntry(b)});
  ASSERT_FALSE(LoadIconFile(doc, "p.ico", &bytes).Damaged);
  // The icon's colours stay in the program-wide palette; transparent pixels take the paper.
  EXPECT_EQ(AppPalette()->entries[6], (PaletteEntry{6, 12, 18, 0}));
  EXPECT_EQ(doc.Images.Head()->Image.Pixel(0, 0), 0x00102030u);
  EXPECT_EQ(services.Default16Palette().entries[15], (PaletteEntry{255, 255, 255, 0}));

  ScriptedMessages messages;
  // Queued before the question comes; after Yes the existing image is returned and the count stays
  // at one.
  messages.Answer(mrYes);
  tMultiRec* again = doc.NewMultiIcon(2, 1, true, nullptr, 16);
  EXPECT_EQ(again, doc.Images.Head());
  EXPECT_EQ(doc.Images.Count(), 1);
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].caption, "Warning");
  EndAppPalette();
}

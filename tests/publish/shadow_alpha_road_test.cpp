// Effects > Shadow (Alt+S) on a 32-bit icon, on a real main window with the real dialog
// accepted as it opens: the icon's own pixels, opaque and half transparent, come through
// exactly, and the shadow shows only where the icon was fully clear. The saved icon's bytes
// are read here (TXorAndImage).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <filesystem>

#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "effects/decoration_windows.h"
#include "effects/shadow_form.h"
#include "shell/main_form.h"
#include "tests/commands/save_road.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/formats/icon_xor_and.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

class ShadowAlphaRoad : public SavingMainWindowTest {
 protected:
  ShadowAlphaRoad() : SavingMainWindowTest(false) {}
  void AnswerSaveOptions(TMediaform&) override {}
  void SetUp() override {
    SavingMainWindowTest::SetUp();
    InstallDecorationWindows(*form, *form->findChild<TDocumentCommands*>());
  }
};

TEST_F(ShadowAlphaRoad, TheIconKeepsItsOwnAlphaOverTheShadow) {
  constexpr int kSide = 24;
  // A 10 x 10 square in the middle: its left half opaque blue, its right half (255, 128, 0) at
  // alpha 128; clear around it.
  std::vector<uint32_t> argb;
  fixtures::BmpImage image(kSide, kSide, 32);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool inside = x >= 7 && x < 17 && y >= 7 && y < 17;
      const uint32_t c = !inside ? 0x00000000u : x < 12 ? 0xFF2040C0u : 0x80FF8000u;
      argb.push_back(c);
      image.pixels.push_back(c);
      image.andBits.push_back(inside ? 0 : 1);
    }
  const std::string file = dir.File("soft.ico");
  WriteBytes(file, fixtures::IconFile(1, {fixtures::MakeEntry(image, 1, 32)}));
  form->OpenImageFile(file, std::vector<int>(901, -1));
  QApplication::processEvents();
  auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.DepthIndex, 4) << "a 32-bit document";

  bool shown = false;
  WhenModal([&shown](QWidget* w) {
    auto* d = qobject_cast<TShadowform*>(w);
    if (!d) return;
    shown = true;
    d->accept();
  });
  QAction* item = form->MenuItem("Shadow1");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->shortcut(), QKeySequence("Alt+S"));
  item->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(shown) << "the Shadow dialog did not open";

  const std::string saved = dir.File("shadowed.ico");
  SaveAsInPictureSelector(*form, saved);
  ASSERT_TRUE(fs::exists(saved)) << (messages.alerts.empty() ? "" : messages.alerts.back().text);
  const std::vector<TXorAndImage> read = ParseXorAnd(ReadBytes(saved));
  ASSERT_EQ(read.size(), 1u);
  ASSERT_EQ(read[0].BitCount, 32);
  int shadow = 0, wrong = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const uint32_t was = argb[size_t(y * kSide + x)];
      const int alpha = read[0].AlphaAt(x, y);
      const uint32_t rgb = read[0].RgbAt(x, y);
      if (was >> 24 == 0) {
        // Clear before: clear still, or the shadow (black by default).
        if (alpha != 0) {
          ++shadow;
          if (rgb != 0 && wrong++ < 3) ADD_FAILURE() << "at " << x << "," << y << ": shadow " << std::hex << rgb;
        }
        continue;
      }
      if ((alpha != int(was >> 24) || rgb != (was & 0xFFFFFFu)) && wrong++ < 3)
        ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << rgb << " alpha " << std::dec << alpha
                      << ", wanted " << std::hex << was;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(shadow, 0) << "no shadow";
  child->doc.Modified = false;
}

}  // namespace

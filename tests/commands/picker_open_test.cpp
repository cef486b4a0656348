// Opening an icon library or a module goes through the icon picker unless an icon is named.

#include <gtest/gtest.h>

#include "browse/pick_icon_form.h"
#include "commands/document_commands.h"
#include "common/app_palette.h"
#include "editor/child_form.h"
#include "tests/commands/command_window.h"
#include "tests/formats/module_fixtures.h"
#include "tests/formats/picker_fixtures.h"
#include "tests/support/test_support.h"

namespace {

TEST(PickerOpen, ChoicesOfThePicker) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  struct Case {
    const char* name;
    // Plays the user on the picker and returns the dialog's result, 1 for OK and 2 for Cancel.
    std::function<int(TPickIconForm&)> answer;
    int windows;              // document windows afterwards
    std::vector<int> widths;  // of the images read
  } cases[] = {
      {"OK without a click takes the first icon", [](TPickIconForm&) { return 1; }, 1, {16}},
      {"a clicked icon",
       [](TPickIconForm& f) {
         // The hook replaces showing the dialog, so the show handler is called by hand before the
         // pictures are used. Picture 4 is the fifth, and 48 is also the fifth width in the Load
         // All case.
         f.FormShow();
         f.Image1Click(f.Pictures().at(4));
         return 1;
       },
       1,
       {48}},
      {"Load All Icons",
       [](TPickIconForm& f) {
         f.SRCheckBox1->SetChecked(true);
         return 1;
       },
       1,
       {16, 32, 16, 32, 48, 24}},
      {"Cancel opens nothing", [](TPickIconForm&) { return 2; }, 0, {}},
  };
  // Each case gets a new window, so the window count and ChildForm start fresh and Cancel can be
  // checked as zero windows and a null pointer.
  for (const Case& c : cases) {
    CommandWindow w;
    int shown = 0;
    w.commands.ShowPickIcon = [&](TPickIconForm& f) {
      ++shown;
      EXPECT_EQ(f.FileName, module.dll);
      return c.answer(f);
    };
    w.commands.OpenImageFile(module.dll);
    EXPECT_EQ(shown, 1) << c.name;
    EXPECT_EQ(w.Windows(), c.windows) << c.name;
    if (c.windows == 0) {
      EXPECT_EQ(w.commands.ChildForm, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(w.commands.ChildForm, nullptr) << c.name;
    std::vector<int> widths;
    for (const auto& img : w.commands.ChildForm->doc.Images) widths.push_back(img->Width);
    EXPECT_EQ(widths, c.widths) << c.name;
    EXPECT_EQ(w.commands.ChildForm->doc.DocKind, dkLibrary) << c.name;
  }
}

TEST(PickerOpen, GivenIconSkipsThePicker) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  CommandWindow w;
  int shown = 0;
  // Counts the call and answers Cancel, so a picker shown by mistake would fail the count below.
  w.commands.ShowPickIcon = [&](TPickIconForm&) { return ++shown, 2; };
  // A list of nothing but -1 names no icon; setting slot 0 to a zero-based group index is what
  // makes the picker unnecessary.
  std::vector<int> indices(101, -1);
  indices[0] = 1;  // "Tool.dll,1": the second group
  w.commands.OpenImageFile(module.dll, indices);
  EXPECT_EQ(shown, 0);
  ASSERT_NE(w.commands.ChildForm, nullptr);
  EXPECT_EQ(w.commands.ChildForm->doc.ImageCount(), 2);
}

TEST(PickerOpen, CancelPutsTheActiveDocumentsPaletteBack) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  CommandWindow w;
  // The palette is program-wide, so it is created only when none has been left by earlier code.
  if (!AppPalette()) StartAppPalette();
  TChildForm* first = w.commands.NewFile("a", 16, 16, 2, 1);
  ASSERT_NE(first, nullptr);
  // Entry 7 is marked (1, 2, 3) in the document's own palette. The hook writes (9, 9, 9) to the
  // program palette, so the final (1, 2, 3) shows that the document's colours were put back after
  // the picker closed.
  first->doc.DocPalette.entries[7] = PaletteEntry{1, 2, 3, 0};
  w.commands.ShowPickIcon = [](TPickIconForm& f) {
    f.FormShow();
    AppPalette()->entries[7] = PaletteEntry{9, 9, 9, 0};  // whatever happened meanwhile
    return 2;
  };
  w.commands.OpenImageFile(module.dll);
  EXPECT_EQ(w.Windows(), 1);
  ASSERT_EQ(AppPaletteSize(), 256);
  EXPECT_EQ(AppPalette()->entries[7], (PaletteEntry{1, 2, 3, 0}));
}

}  // namespace

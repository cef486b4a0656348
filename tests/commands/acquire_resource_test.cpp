// File > Acquire > "Acquire icon from Resource": the chosen icon opens as a new untitled,
// modified document and leaves the recent files alone; cancels open nothing.

#include "commands/acquire_resource.h"

#include <gtest/gtest.h>

#include <QTreeWidgetItemIterator>

#include "browse/res_form.h"
#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "platform/folders.h"
#include "tests/commands/command_window.h"
#include "tests/formats/module_fixtures.h"
#include "tests/formats/picker_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Selects the first image leaf of the given size.
bool SelectIcon(TResForm& form, uint32_t width) {
  // Moves the tree's current item along as it searches. On success the match stays selected, which
  // is what the caller relies on; on failure the last leaf tried stays current.
  for (QTreeWidgetItemIterator it(form.TreeView); *it; ++it) {
    // Entries with children are headings, not images.
    if ((*it)->childCount() != 0) continue;
    form.TreeView->setCurrentItem(*it);
    TResourceItem* item = form.SelectedItem();
    // The cheap conditions come first, so the picture is read only for an entry that exists and
    // can be extracted.
    if (item != nullptr && form.ExtractButton->isEnabled() && uint32_t(form.Picture().width()) == width) return true;
  }
  return false;
}

TEST(AcquireResource, ChosenIconOpensAsUntitledDocument) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  CommandWindow w;
  // One known entry and a counting hook: together they show any change to the recent files,
  // whether made directly or through the notification.
  w.commands.MRUFileList1 = {"/some/recent.ico"};
  int notified = 0;
  w.commands.OnAddToMru = [&](const std::string&, bool) { ++notified; };
  // The callback plays the user in the window. Its return value is the window's answer: 1 accepts,
  // 2 cancels.
  AcquireIconFromResource(w.commands, nullptr, [&](TResForm& f) {
    // Set before the button is clicked, so the click gets the built module's path instead of
    // asking for a file.
    f.ChooseExecutable = [&] { return module.dll; };
    f.BitBtn1Click(false);
    EXPECT_TRUE(SelectIcon(f, 48));
    return 1;
  });
  ASSERT_EQ(w.Windows(), 1);
  TChildForm* child = w.commands.ChildForm;
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.Images.size(), 1u);
  EXPECT_EQ(child->doc.Images[0]->Width, 48);
  EXPECT_EQ(child->Caption().toStdString(), "Untitled  1");
  EXPECT_TRUE(child->doc.Modified);
  EXPECT_EQ(w.commands.MRUFileList1, std::deque<std::string>{"/some/recent.ico"});
  EXPECT_EQ(notified, 0);
  // The hook must still be in place afterwards; without this check, a count of 0 could also come
  // from a hook that was taken away.
  EXPECT_TRUE(w.commands.OnAddToMru);
}

TEST(AcquireResource, CancelsOpenNothing) {
  struct Case {
    const char* name;
    std::function<int(TResForm&)> show;
  } cases[] = {
      {"first choice cancelled",
       [](TResForm& f) {
         // An empty path is a cancelled file choice. The callback then still answers 1, so the
         // command cannot rely on that answer alone and must notice that no icon was picked.
         f.ChooseExecutable = [] { return std::string(); };
         f.FormShow();
         return 1;  // even a window that claimed OK
       }},
      {"Cancel button", [](TResForm&) { return 2; }},
  };
  for (const Case& c : cases) {
    CommandWindow w;
    AcquireIconFromResource(w.commands, nullptr, c.show);
    EXPECT_EQ(w.Windows(), 0) << c.name;
    EXPECT_EQ(w.commands.ChildForm, nullptr) << c.name;
  }
}

// The program's own folder and an empty setting both lead to the documents folder; another
// existing folder is used as it is.
TEST(AcquireResource, SelectAnExecutableStartsInTheLastFolderOrDocuments) {
  TempDir dir;
  const struct {
    std::string imageDir;
    std::string expected;
  } cases[] = {
      {ProgramFolder(), DocumentsFolder()},  // the settings' default
      {"", DocumentsFolder()},
      {dir.Path(), dir.Path()},
  };
  for (const auto& c : cases) {
    CommandWindow w;
    w.commands.ImageDir = c.imageDir;
    // Stays as it is if the callback never runs, so the comparison then fails with a readable
    // value.
    std::string started = "(not shown)";
    AcquireIconFromResource(w.commands, nullptr, [&](TResForm& f) {
      // Read inside the callback, where the window is sure to exist; answering 2 afterwards keeps
      // the command from opening a document.
      started = f.ImageDir;
      return 2;
    });
    EXPECT_EQ(started, c.expected) << c.imageDir;
  }
}

}  // namespace

/*
 * Checks the editor of favourite folders, from loading the stored entries through adding, editing
 * and deleting to storing them again. Entries are "name|path" texts, kept under Dir0, Dir1 and so
 * on with their number in DirCount. The tests replace the entry dialog with the EditEntry callback
 * and the questions with scripted answers, so no window waits for a user. Changes live in the list
 * until the dialog is closed, by its button or by Escape.
 */
#include "browse/favorites_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "browse/browser_settings.h"
#include "platform/messages.h"
#include "platform/registry.h"

namespace {

class FavoritesEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { RegIniFile(kSettingsKey).EraseSection("Browser"); }
  void TearDown() override { SetUp(); }
  void Store(const std::vector<std::string>& entries) {
    RegIniFile ini(kSettingsKey);
    ini.WriteInteger("Browser", "DirCount", static_cast<int>(entries.size()));
    for (size_t n = 0; n < entries.size(); ++n) ini.WriteString("Browser", "Dir" + std::to_string(n), entries[n]);
  }
  // A missing DirCount reads as -1 and gives an empty list, the same as a stored 0; a test that
  // must tell them apart has to read the value itself.
  std::vector<std::string> Stored() {
    RegIniFile ini(kSettingsKey);
    std::vector<std::string> entries;
    int count = ini.ReadInteger("Browser", "DirCount", -1);
    for (int n = 0; n < count; ++n) entries.push_back(ini.ReadString("Browser", "Dir" + std::to_string(n), ""));
    return entries;
  }
  // A failed check in here leaves only this helper, not the test that called it, which would go on
  // with the old selection.
  void Select(const std::string& entry) {
    auto found = dialog_.Applist->findItems(QString::fromStdString(entry), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    dialog_.Applist->setCurrentItem(found[0]);
  }

  TAssociateDialog dialog_;
};

TEST_F(FavoritesEditorTest, EmptySectionShowsTheBuiltInEntryAndDoneStoresIt) {
  dialog_.LoadFavorites();
  ASSERT_EQ(dialog_.Entries(), std::vector<std::string>{DefaultFavoriteEntry()});
  // Nothing is selected after loading, so there is no entry to edit yet.
  EXPECT_FALSE(dialog_.EditButton->isEnabled());
  dialog_.OkButtonClick();
  EXPECT_EQ(Stored(), std::vector<std::string>{DefaultFavoriteEntry()});
}

TEST_F(FavoritesEditorTest, AddAndEditPlaceEntriesInSortedOrderAndEscapeStoresThem) {
  // Stored out of order on purpose: the list sorts on loading, not only when an entry is added.
  Store({"Zeta|/z", "Alpha|/a"});
  dialog_.LoadFavorites();
  EXPECT_EQ(dialog_.Entries(), (std::vector<std::string>{"Alpha|/a", "Zeta|/z"}));
  // Adding passes mode 2 and two empty texts, and returning true accepts what the callback filled
  // in.
  dialog_.EditEntry = [](std::string& name, std::string& path, int mode) {
    EXPECT_EQ(mode, 2);
    EXPECT_TRUE(name.empty() && path.empty());
    name = "Work";
    path = "/srv/work";
    return true;
  };
  dialog_.AddButtonClick();
  Select("Zeta|/z");
  EXPECT_TRUE(dialog_.EditButton->isEnabled());
  dialog_.EditEntry = [](std::string& name, std::string& path, int) {
    EXPECT_EQ(name, "Zeta");
    EXPECT_EQ(path, "/z");
    // Only the name changes, so the path must stay: "Zeta|/z" becomes "Beta|/z" and moves up
    // before "Work".
    name = "Beta";
    return true;
  };
  dialog_.EditButtonClick();
  EXPECT_EQ(dialog_.Entries(), (std::vector<std::string>{"Alpha|/a", "Beta|/z", "Work|/srv/work"}));
  dialog_.EditEntry = [](std::string& name, std::string&, int) {
    name = "Ignored";
    // False means cancelled, so the name written just before must not reach the list.
    return false;
  };
  Select("Alpha|/a");
  dialog_.EditButtonClick();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&dialog_, &escape);
  EXPECT_EQ(Stored(), (std::vector<std::string>{"Alpha|/a", "Beta|/z", "Work|/srv/work"}));
}

TEST_F(FavoritesEditorTest, DeletingAsksAndTheLastEntryGoneStoresCountZero) {
  Store({"Only|/only"});
  dialog_.LoadFavorites();
  Select("Only|/only");
  ScriptedMessages script;
  // The answers are used in order: the first click keeps the entry, the second removes it.
  script.answers = {mrNo, mrYes};
  dialog_.DeleteButtonClick();
  EXPECT_EQ(dialog_.Entries().size(), 1u);
  dialog_.DeleteButtonClick();
  ASSERT_EQ(script.questions.size(), 2u);
  EXPECT_EQ(script.questions[0].caption, "Remove Directory");
  EXPECT_EQ(script.questions[0].text, "Only\r\rDo you really want to remove this directory association?");
  EXPECT_TRUE(dialog_.Entries().empty());
  dialog_.OkButtonClick();
  // Read as text with an empty default, so a written 0 is told from no value at all.
  EXPECT_EQ(RegIniFile(kSettingsKey).ReadString("Browser", "DirCount", ""), "0");
  // The next selector shows the built-in entry again.
  BrowserSettings s;
  ASSERT_TRUE(LoadBrowserSettings(s, BrowserDialogKind::Open));
  EXPECT_EQ(s.Favorites, std::vector<std::string>{DefaultFavoriteEntry()});
  EXPECT_TRUE(s.FavoriteMenu.empty());
}

// No handler is called here; setting the texts alone must update the button.
TEST(AssociateEditDialog, OkNeedsBothFields) {
  TAssociateEditDialog dialog;
  const struct {
    const char *name, *path;
    bool ok;
  } cases[] = {{"", "", false}, {"Work", "", false}, {"", "/w", false}, {"Work", "/w", true}};
  for (const auto& c : cases) {
    dialog.Edit1->setText(c.name);
    dialog.AppPath->setText(c.path);
    EXPECT_EQ(dialog.OkButton->isEnabled(), c.ok) << c.name << "|" << c.path;
  }
}

TEST(SplitFavoriteEntry, NameAndPath) {
  // Without a bar the whole text is the name and the path is empty. With two bars the path ends at
  // the second, so "a|b|c" loses its "c".
  const struct {
    const char *entry, *name, *path;
  } cases[] = {{"Work|/w", "Work", "/w"}, {"/plain", "/plain", ""}, {"a|b|c", "a", "b"}, {"|/p", "", "/p"}};
  for (const auto& c : cases) {
    std::string name, path;
    SplitFavoriteEntry(c.entry, name, path);
    EXPECT_EQ(name, c.name) << c.entry;
    EXPECT_EQ(path, c.path) << c.entry;
  }
}

}  // namespace

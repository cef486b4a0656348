// The Open and Save selectors each keep the window size the user left them at, apart from the
// skinned Open dialog's, and never become smaller than what shows all their controls: with the
// preview shown, the Save selector's format tabs all show.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTabBar>

#include "browse/browser_settings.h"
#include "browse/save_option_strip.h"
#include "browse/selector_dialog.h"
#include "browse/tree_file_list.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "tests/support/test_support.h"

namespace {

// What of the selector does not show: a format tab cut off or behind the strip's scroll
// arrows, or the strip beyond the dialog's edge. Empty when everything shows.
std::string HiddenTabs(TSelectorDialog& dialog) {
  auto* strip = dialog.findChild<TSaveOptionStrip*>();
  if (!strip) return "no format strip";
  if (!strip->isVisible()) return "the format strip is hidden";
  const QRect inDialog(strip->mapTo(&dialog, QPoint(0, 0)), strip->size());
  if (!dialog.rect().contains(inDialog)) return "the format strip leaves the dialog";
  QTabBar* tabs = strip->TabSet1;
  for (int i = 0; i < tabs->count(); ++i)
    if (!tabs->rect().contains(tabs->tabRect(i))) return "tab " + tabs->tabText(i).toStdString() + " is cut off";
  return {};
}

template <class Dialog>
void ShowIn(Dialog& dialog, const std::string& folder) {
  dialog.TreeFileList1->Drives = {{"/", 2}};
  dialog.InitialDir = folder;
  dialog.Filter = "Icons|*.ico|.ico;All|*.*";
  dialog.show();
  QApplication::processEvents();
}

}  // namespace

TEST(SelectorWindowSize, EachSelectorKeepsItsOwnSizeAndShowsAllItsControls) {
  TempDir dir;
  Registry::SetUserFile(dir.File("registry.conf"));
  ScriptedMessages messages;
  // File > Open's skinned dialog left its small window in its setting.
  WriteBrowserWindow({10, 10, 550, 300});
  QSize saveSize, openSize;

  {
    TSaveSelectorDialog save;
    ShowIn(save, dir.Path());
    EXPECT_NE(save.size(), QSize(550, 300)) << "the skinned dialog's size";
    save.Preview->setChecked(true);
    save.PreviewClick();
    QApplication::processEvents();
    EXPECT_EQ(HiddenTabs(save), "");
    // Made as small as the user can: everything still shows.
    save.resize(100, 100);
    QApplication::processEvents();
    EXPECT_EQ(HiddenTabs(save), "");
    // Below each other, the same.
    save.SplitHButtonClick();
    save.resize(100, 100);
    QApplication::processEvents();
    EXPECT_EQ(HiddenTabs(save), "");
    save.SplitVButtonClick();
    save.resize(save.minimumWidth() + 4, save.minimumHeight() + 30);
    QApplication::processEvents();
    saveSize = save.size();
    save.reject();
  }
  {
    TOpenSelectorDialog open;
    ShowIn(open, dir.Path());
    EXPECT_NE(open.size(), QSize(550, 300)) << "the skinned dialog's size";
    EXPECT_NE(open.size(), saveSize) << "the Save selector's size";
    open.resize(open.minimumWidth() + 10, open.minimumHeight() + 40);
    QApplication::processEvents();
    openSize = open.size();
    open.reject();
  }
  {
    TSaveSelectorDialog save;
    ShowIn(save, dir.Path());
    EXPECT_EQ(save.size(), saveSize) << RegIniFile(kSettingsKey).ReadString("Browser", "SaveSelectorWindow", "")
                                     << " min " << save.minimumWidth() << "x" << save.minimumHeight() << " was "
                                     << saveSize.width() << "x" << saveSize.height();
    EXPECT_EQ(HiddenTabs(save), "") << "the preview was left on";
    save.reject();
  }
  {
    TOpenSelectorDialog open;
    ShowIn(open, dir.Path());
    EXPECT_EQ(open.size(), openSize);
    open.reject();
  }
  EXPECT_EQ(ReadBrowserWindow({0, 0, 0, 0}), (std::array<int, 4>{10, 10, 550, 300}));
  Registry::SetUserFile(dir.File("unused.conf"));
}

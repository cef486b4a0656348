#include "commands/file_choosers.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "browse/selector_dialog.h"
#include "browse/skin_picture_dialog.h"
#include "browse/tree_file_list.h"
#include "common/main_window_services.h"
#include "platform/registry.h"
#include "tests/support/test_support.h"

namespace {

class FakeMainWindow : public MainWindowServices {
 public:
  explicit FakeMainWindow(bool enhanced) : enhanced_(enhanced) { SetMainWindowServices(this); }
  ~FakeMainWindow() override { SetMainWindowServices(nullptr); }
  std::string AppTitle() const override { return "Tessarine "; }
  int DialogBackPictureIndex() const override { return 0; }
  QImage SkinPicture(int) const override { return {}; }
  TEBackImage* EBackImage1() const override { return nullptr; }
  void ShowHelpContext(int) override {}
  bool UseMFStyle() const override { return enhanced_; }

 private:
  bool enhanced_;
};

// Every chooser dialog that appears, by kind, and what the script answers.
struct ChooserScript {
  explicit ChooserScript(std::function<int(QDialog&)> answer) {
    SetFileChooserRunner([this, answer](QDialog& d) {
      titles.push_back(d.windowTitle().toStdString());
      return answer(d);
    });
  }
  ~ChooserScript() { SetFileChooserRunner(nullptr); }
  std::vector<std::string> titles;
};

TEST(FileChoosers, FileTypesForTheSelectorsAndForQt) {
  struct Case {
    std::string filter, selector;
    QString qt;
  } cases[] = {
      {"Icon Library (ICL)|*.ICL;*.NIL;*.CUL|All files (*.*)|*.*",
       "Icon Library (ICL)|*.ICL *.NIL *.CUL|.ICL;All files (*.*)|*.*",
       "Icon Library (ICL) (*.ICL *.icl *.NIL *.nil *.CUL *.cul);;All files (*.*) (*.*)"},
      {"Unix Files|*.X?M;*.WBMP", "Unix Files|*.X?M *.WBMP|.WBMP", "Unix Files (*.X?M *.x?m *.WBMP *.wbmp)"},
      {"Layout|*.TSS *.tss|Empty|", "Layout|*.TSS *.tss|.TSS", "Layout (*.TSS *.tss *.tss)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectorFilterOf(c.filter), c.selector) << c.filter;
    EXPECT_EQ(QtFilterOf(c.filter), c.qt) << c.filter;
  }
}

TEST(FileChoosers, EnhancedStyleOpensThroughTheOpenSelector) {
  TempDir dir;
  for (const char* name : {"a.ico", "b.ico", "c.png"}) WriteText(dir.File(name), "x");
  FakeMainWindow main(true);
  ChooserScript script([](QDialog& d) {
    auto* open = dynamic_cast<TOpenSelectorDialog*>(&d);
    if (!open) return int(QDialog::Rejected);
    open->show();
    EXPECT_EQ(open->FilterBox->text(), "*.ICO");
    tspskintreefilelist* list = open->TreeFileList1;
    for (int i = 0; i < list->ItemCount(); ++i)
      if (list->GetItemKind(i) == 'H') list->item(i)->setSelected(true);
    open->accept();
    return open->result();
  });
  std::vector<std::string> files = ChooseFilesToOpen(
      {.Title = "Select an Icon", .Filter = "Icons|*.ICO", .InitialDir = dir.Path(), .MultiSelect = true});
  EXPECT_EQ(files, (std::vector<std::string>{dir.File("a.ico"), dir.File("b.ico")}));
  EXPECT_EQ(script.titles, (std::vector<std::string>{"Select an Icon"}));
}

TEST(FileChoosers, EnhancedStyleSavesThroughTheSaveSelector) {
  TempDir dir;
  FakeMainWindow main(true);
  RegIniFile(kSettingsKey).WriteBool("Browser", "ShowSaveOptions", false);
  // Without the option strip there is no word, and the save routines ask their questions.
  for (bool withStrip : {true, false}) {
    ChooserScript script([withStrip](QDialog& d) {
      auto* save = dynamic_cast<TSaveSelectorDialog*>(&d);
      if (!save) return int(QDialog::Rejected);
      if (withStrip) save->ReadSaveOptions = [] { return 7u; };
      save->show();
      EXPECT_EQ(save->FName->text(), "logo.ico");
      save->FilterList->setCurrentIndex(1);
      save->accept();
      return save->result();
    });
    TSaveChoice choice = ChooseFileToSave({.Title = "Save Icon",
                                           .Filter = "Icon File|*.ICO|Cursor File|*.CUR",
                                           .InitialDir = dir.Path(),
                                           .FileName = "logo.ico"});
    EXPECT_EQ(choice.FileName, dir.File("logo.CUR"));
    EXPECT_EQ(choice.FromSelector, withStrip);
    EXPECT_EQ(choice.SaveOptions, withStrip ? 7u : 0u);
    EXPECT_FALSE(choice.ShowSaveOptions);
    EXPECT_EQ(script.titles, (std::vector<std::string>{"Save Icon"}));
  }
  RegIniFile(kSettingsKey).EraseSection("Browser");
}

TEST(FileChoosers, PlainStyleAsksThroughTheSkinnedDialogsAndCancelGivesNothing) {
  for (bool withMainWindow : {false, true}) {
    std::unique_ptr<FakeMainWindow> main;
    if (withMainWindow) main = std::make_unique<FakeMainWindow>(false);
    std::vector<bool> saveModes;
    ChooserScript script([&saveModes](QDialog& d) {
      auto* skinned = qobject_cast<TspOpenPictureDlgForm*>(&d);
      EXPECT_NE(skinned, nullptr);
      if (skinned) saveModes.push_back(skinned->SaveMode());
      return int(QDialog::Rejected);
    });
    EXPECT_TRUE(ChooseFilesToOpen({.Title = "Open", .Filter = "All|*.*", .InitialDir = "/"}).empty());
    EXPECT_TRUE(
        ChooseFileToSave({.Title = "Save", .Filter = "All|*.*", .InitialDir = "/", .FileName = "x"}).FileName.empty());
    EXPECT_EQ(saveModes, (std::vector<bool>{false, true}));
  }
}

TEST(FileChoosers, CancelledSelectorGivesNothing) {
  FakeMainWindow main(true);
  ChooserScript script([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_TRUE(
      ChooseFilesToOpen({.Title = "Open", .Filter = "All|*.*", .InitialDir = "/", .MultiSelect = true}).empty());
  TSaveChoice choice = ChooseFileToSave({.Title = "Save", .Filter = "All|*.*", .InitialDir = "/", .FileName = "x"});
  EXPECT_TRUE(choice.FileName.empty());
  EXPECT_FALSE(choice.FromSelector);
  RegIniFile(kSettingsKey).EraseSection("Browser");
}

}  // namespace

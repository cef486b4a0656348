/*
 * Drives ChooseFilesToOpen and ChooseFileToSave without a user. A FakeMainWindow settles which
 * family of dialogs appears, and a ChooserScript stands in for running the dialog: its callback
 * gets the dialog built by the chooser, works the controls and returns the result code the chooser
 * acts on. Both put themselves in a global slot and clear it when destroyed, so they must be alive
 * while a chooser is called. Checks inside a callback look at the dialog, those after the call at
 * what the caller gets back. Tests that bring up the save selector end by erasing the "Browser"
 * settings section, so that nothing stored there reaches a later test.
 */
#include "commands/file_choosers.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "browse/save_option_strip.h"
#include "browse/selector_dialog.h"
#include "browse/selector_preview.h"
#include "browse/skin_picture_dialog.h"
#include "browse/tree_file_list.h"
#include "common/main_window_services.h"
#include "fake_save_host.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The constructor argument is what the tests vary: true leads the choosers to the selector
// dialogs, false to the skinned picture dialogs. The other overrides return fixed, empty or null
// values.
class FakeMainWindow : public MainWindowServices {
 public:
  // Registers the object globally, and the destructor sets the slot to null whatever it holds by
  // then. Two of these must therefore not overlap, or the first one destroyed would unregister the
  // other.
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
  // The runner keeps a pointer to this object, so a script must stay where it was built and
  // outlive the chooser calls. The answer is copied, but whatever it captures by reference must
  // live as long. The title is noted before the answer runs, so a rejected dialog is recorded too.
  explicit ChooserScript(std::function<int(QDialog&)> answer) {
    SetFileChooserRunner([this, answer](QDialog& d) {
      titles.push_back(d.windowTitle().toStdString());
      return answer(d);
    });
  }
  // Takes the runner away before titles is gone; a later chooser call would otherwise write
  // through a dangling pointer.
  ~ChooserScript() { SetFileChooserRunner(nullptr); }
  std::vector<std::string> titles;
};

// In the selector form the patterns are split by blanks and followed by the first extension free
// of wildcards: "*.X?M;*.WBMP" yields ".WBMP", and "*.*" yields none. The Qt form adds a
// lower-case twin to each pattern except "*.*", without removing duplicates, hence "*.tss" twice
// in the last case. A type with no patterns, such as "Empty|", drops out of both.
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
    // The filter box shows the pattern part of the file type, not its label "Icons".
    EXPECT_EQ(open->FilterBox->text(), "*.ICO");
    tspskintreefilelist* list = open->TreeFileList1;
    // Marks the rows of kind 'H', which are the listed files. c.png does not match "*.ICO", so it
    // must be missing from the result although every such row is marked.
    for (int i = 0; i < list->ItemCount(); ++i)
      if (list->GetItemKind(i) == 'H') list->item(i)->setSelected(true);
    open->accept();
    return open->result();
  });
  std::vector<std::string> files = ChooseFilesToOpen(
      {.Title = "Select an Icon", .Filter = "Icons|*.ICO", .InitialDir = dir.Path(), .MultiSelect = true});
  // Compared without sorting, so this also pins the order of the result: a.ico before b.ico.
  EXPECT_EQ(files, (std::vector<std::string>{dir.File("a.ico"), dir.File("b.ico")}));
  EXPECT_EQ(script.titles, (std::vector<std::string>{"Select an Icon"}));
}

// A "|" in a file name is part of the name: each chosen file comes back whole, marked in the
// list or typed into the name box.
TEST(FileChoosers, EnhancedOpenKeepsNamesWithBarsWhole) {
  TempDir dir;
  for (const char* name : {"a|b.ico", "c.ico", "|d|.ico"}) WriteText(dir.File(name), "x");
  FakeMainWindow main(true);
  const struct {
    bool multi;
    const char* typed;  // else every file is marked
    std::vector<std::string> files;
  } kCases[] = {
      {true, nullptr, {dir.File("a|b.ico"), dir.File("c.ico"), dir.File("|d|.ico")}},
      {false, "a|b.ico", {dir.File("a|b.ico")}},
      {true, "|d|.ico", {dir.File("|d|.ico")}},
  };
  for (const auto& c : kCases) {
    ChooserScript script([&c](QDialog& d) {
      auto* open = dynamic_cast<TOpenSelectorDialog*>(&d);
      if (!open) return int(QDialog::Rejected);
      open->show();
      tspskintreefilelist* list = open->TreeFileList1;
      if (c.typed) {
        // Replaces the whole text of the name box. The typed "|d|.ico" begins with a bar and has a
        // second one, so splitting at bars would give pieces instead of the one file.
        open->FName->setText(c.typed);
      } else {
        for (int i = 0; i < list->ItemCount(); ++i)
          if (list->GetItemKind(i) == 'H') list->item(i)->setSelected(true);
      }
      open->accept();
      return open->result();
    });
    std::vector<std::string> files =
        ChooseFilesToOpen({.Title = "Open", .Filter = "Icons|*.ICO", .InitialDir = dir.Path(), .MultiSelect = c.multi});
    // Both sides are sorted because this test is about whole names; where the list places names
    // with bars does not matter here.
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected = c.files;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected) << (c.typed ? c.typed : "marked");
  }
}

TEST(FileChoosers, EnhancedStyleSavesThroughTheSaveSelector) {
  TempDir dir;
  FakeMainWindow main(true);
  // Stored before any dialog is built, so that the selector starts with the save options switched
  // off; ShowSaveOptions is expected false below in both rounds.
  RegIniFile(kSettingsKey).WriteBool("Browser", "ShowSaveOptions", false);
  // Without the option strip there is no word, and the save routines ask their questions.
  for (bool withStrip : {true, false}) {
    // With the strip in place, ReadSaveOptions is replaced by a function giving 7, a value easy to
    // recognise in the result. Unplugging the strip instead must give SaveOptions 0 and
    // FromSelector false, even though the same selector supplied the name.
    ChooserScript script([withStrip](QDialog& d) {
      auto* save = dynamic_cast<TSaveSelectorDialog*>(&d);
      if (!save) return int(QDialog::Rejected);
      if (withStrip)
        save->ReadSaveOptions = [] { return 7u; };
      else
        save->UnplugOptionStrip();
      save->show();
      EXPECT_EQ(save->FName->text(), "logo.ico");
      // Turning to the second type respells the extension of the proposed name: logo.ico comes
      // back as logo.CUR, in the capitals of the filter "*.CUR".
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

// Clicks the list's row of path as the user does; false when it is not listed.
bool ClickFile(TSelectorDialog& dialog, const std::string& path) {
  tspskintreefilelist* list = dialog.TreeFileList1;
  for (int i = 0; i < list->ItemCount(); ++i) {
    if (list->GetItemPath(i) != path) continue;
    list->setCurrentRow(i);
    dialog.TreeFileList1ListBoxClick();
    return true;
  }
  return false;
}

// Three opaque 32-bit images, each in a single colour that depends on its size: 16 * 0x030507 is
// 0x305070, giving 0xFF305070. Even at 32 no colour byte overflows into the next, so the alpha
// stays 0xFF.
std::vector<uint8_t> ThreeImageIcon() {
  std::vector<fixtures::Entry> entries;
  for (int size : {16, 24, 32}) {
    fixtures::BmpImage image(size, size, 32);
    image.pixels.assign(size_t(size) * size, 0xFF000000u | uint32_t(size) * 0x030507u);
    entries.push_back(fixtures::MakeEntry(image));
  }
  return fixtures::IconFile(1, entries);
}

// A 2 x 2 PCX of 8-bit palette indices with its 256-colour palette at the end.
std::vector<uint8_t> SmallPcx() {
  // The header is 128 bytes, and its zeroed minimum coordinates make a maximum of 1 mean two
  // pixels each way.
  std::vector<uint8_t> pcx(128, 0);
  pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
  pcx[8] = 1, pcx[10] = 1;                // xmax, ymax
  pcx[65] = 1, pcx[66] = 2, pcx[68] = 1;  // planes, bytes per line, colour palette
  // Two bytes per row. Values below 0xC0 stand for themselves in PCX run-length coding, so these
  // four need no count bytes.
  for (uint8_t index : {1, 2, 3, 4}) pcx.push_back(index);
  // The marker byte 12 must come directly before the 768 palette bytes, since readers look for it
  // 769 bytes from the end of the file. The palette values wrap at 256, so entry 37 is 259 - 256 =
  // 3.
  pcx.push_back(12);
  for (int i = 0; i < 256 * 3; ++i) pcx.push_back(uint8_t(i * 7));
  return pcx;
}

TEST(FileChoosers, TilesPickedInTheOpenSelectorBecomeTheImageIndices) {
  TempDir dir;
  const std::string icon = dir.File("three.ico");
  WriteBytes(icon, ThreeImageIcon());
  FakeMainWindow main(true);
  ScriptedMessages messages;
  // tile: the tile to pick (-1: none); every run picks from the same file.
  for (int tile : {1, -1}) {
    size_t tiles = 0;
    ChooserScript script([&](QDialog& d) {
      auto* open = dynamic_cast<TOpenSelectorDialog*>(&d);
      if (!open || !open->Previewer()) return int(QDialog::Rejected);
      open->show();
      if (!ClickFile(*open, icon)) return int(QDialog::Rejected);
      const auto& shown = open->Previewer()->Tiles();
      // The count is copied out because the check on it runs after the chooser has returned, when
      // the previewer may no longer be there.
      tiles = shown.size();
      if (tile >= 0 && size_t(tile) < shown.size()) open->Previewer()->Image1Click(shown[size_t(tile)]);
      open->accept();
      return open->result();
    });
    // Starts with a stray value to show that the chooser replaces the list: with no tile picked it
    // must come back empty, not still holding 42.
    std::vector<int> indices{42};
    std::vector<std::string> files = ChooseFilesToOpen(
        {.Title = "Select an Icon", .Filter = "Icons|*.ICO", .InitialDir = dir.Path(), .ImageIndices = &indices});
    EXPECT_EQ(files, (std::vector<std::string>{icon})) << tile;
    EXPECT_EQ(tiles, 3u);
    if (tile < 0) {
      EXPECT_TRUE(indices.empty());  // nothing picked: the reader takes its usual way
      continue;
    }
    // A pick comes back as a list of 901 slots with the picked indices at the front and -1 in the
    // rest. Picking tile 1 gives 1 followed by 900 times -1.
    std::vector<int> expected(901, -1);
    expected[0] = tile;
    EXPECT_EQ(indices, expected);
  }
  EXPECT_TRUE(messages.alerts.empty());
}

TEST(FileChoosers, SaveSelectorNamesSelectTheFormatTabAndTheStripGivesTheWord) {
  TempDir dir;
  WriteBytes(dir.File("logo.pcx"), SmallPcx());
  FakeMainWindow main(true);
  ScriptedMessages messages;
  // clicked: the name comes from a click on the listed file, else it is typed.
  struct Case {
    std::string name;
    bool clicked;
    std::string tab;
    int jpegQuality;  // set on the strip's JPG page before OK
  } cases[] = {
      {"logo.pcx", true, "PCX", 0},
      {"photo.jpg", false, "JPG", 40},
  };
  for (const Case& c : cases) {
    std::string tab;
    uint32_t stripWord = 0;
    ChooserScript script([&](QDialog& d) {
      auto* save = dynamic_cast<TSaveSelectorDialog*>(&d);
      if (!save || !save->OptionStrip()) return int(QDialog::Rejected);
      save->show();
      if (c.clicked) {
        if (!ClickFile(*save, dir.File(c.name))) return int(QDialog::Rejected);
      } else {
        save->FName->setText(QString::fromStdString(c.name));
      }
      TSaveOptionStrip* strip = save->OptionStrip();
      // Set after the name, because the name is what turns the strip to the JPG page. A quality of
      // 0 in the table means the strip is left alone.
      if (c.jpegQuality) strip->SpinEdit2->setValue(c.jpegQuality);
      tab = strip->TabSet1->tabText(strip->TabSet1->currentIndex()).toStdString();
      // Read before accept, while the strip still exists, and for the same path the chooser will
      // return, so that the two words can be compared.
      stripWord = strip->Choice(dir.File(c.name)).SaveOptions;
      save->accept();
      return save->result();
    });
    TSaveChoice choice = ChooseFileToSave({.Title = "Save Image",
                                           .Filter = "All files|*.*|Icon File|*.ICO",
                                           .InitialDir = dir.Path(),
                                           .FileName = "logo.ico"});
    EXPECT_EQ(tab, c.tab) << c.name;
    // The name keeps its own spelling: the tab does not respell its extension.
    EXPECT_EQ(choice.FileName, dir.File(c.name));
    EXPECT_TRUE(choice.FromSelector) << c.name;
    EXPECT_NE(choice.SaveOptions, 0u) << c.name;
    EXPECT_EQ(choice.SaveOptions, stripWord) << c.name;
    if (c.jpegQuality) {
      // The quality sits in bits 8 to 14 of the word: 40 is stored as 0x2800, and shifting right
      // by 8 and masking with 0x7F gives 40 again.
      EXPECT_EQ((choice.SaveOptions >> 8) & 0x7F, uint32_t(c.jpegQuality));
    }
  }
  EXPECT_TRUE(messages.alerts.empty());
  RegIniFile(kSettingsKey).EraseSection("Browser");
}

// Runs the whole Save As path of TImageSave, for an icon with one image and one with three. The
// prompts are switched off in the settings and other questions get No, so the selector is the one
// dialog the script has to answer.
TEST(FileChoosers, SaveAsOfAnIconProposesAnIconInTheSaveSelector) {
  TempDir dir;
  FakeMainWindow main(true);
  ScriptedMessages messages;
  messages.defaultAnswer = mrNo;
  MainSettings settings;
  settings.UseMFStyle = true;
  settings.SaveImageDir = dir.Path();
  settings.SavePrompt = false;
  settings.SaveBackUp = false;
  settings.PalPrompt = false;
  for (int images : {1, 3}) {
    Document doc;
    doc.DocKind = dkIcon;
    // The sizes alternate between 16 and 32, so three images measure 16, 32 and 16.
    for (int i = 0; i < images; ++i) doc.AddImage(16 << (i % 2), 16 << (i % 2), 32);
    doc.LoadImageIntoCanvas(0);
    doc.FileName = dir.File("multi.ico");
    std::string name, tab, firstType;
    ChooserScript script([&](QDialog& d) {
      auto* save = dynamic_cast<TSaveSelectorDialog*>(&d);
      if (!save || !save->OptionStrip()) return int(QDialog::Rejected);
      save->show();
      name = save->FName->text().toStdString();
      TSaveOptionStrip* strip = save->OptionStrip();
      tab = strip->TabSet1->tabText(strip->TabSet1->currentIndex()).toStdString();
      firstType = save->FilterList->itemText(0).toStdString();
      save->accept();
      return save->result();
    });
    TFakeSaveHost host;
    // Hands the request to the plain host, whose chooser ends up in the script above. Without this
    // the fake host would return an empty choice and the save would count as cancelled.
    host.OnChooseSaveFile = [](const TSaveDialogRequest& request) { return TPlainSaveHost().ChooseSaveFile(request); };
    std::string written;
    // Reports success without touching the disk; the path is kept to check the extension the save
    // routine finally used.
    host.OnWriteDocumentFile = [&](Document&, const std::string& file) {
      written = file;
      return true;
    };
    TImageSave(doc, settings, &host).SaveImageAs(0, "");
    EXPECT_EQ(UpperExtension(name), ".ICO") << images << " " << name;
    EXPECT_EQ(tab, "ICO") << images;
    // The first type in the list is the general "Image files", so the ICO tab cannot be explained
    // by an icon type heading the list.
    EXPECT_EQ(firstType, "Image files") << images;
    EXPECT_EQ(UpperExtension(written), ".ICO") << images << " " << written;
  }
  RegIniFile(kSettingsKey).EraseSection("Browser");
}

TEST(FileChoosers, ATypedPathInTheSaveSelectorIsTakenWhole) {
  TempDir dir;
  fs::create_directories(dir.File("shown"));
  fs::create_directories(dir.File("other/folder"));
  FakeMainWindow main(true);
  // The first file type is BMP, so a typed ".ico" also turns the format tab.
  // typed: what the user types over the proposed name; expected: the name given back ("" when
  // the dialog stays open and is cancelled after the message).
  struct Case {
    std::string typed, expected;
    bool reported;
  } cases[] = {
      {dir.File("other/folder/saved.ico"), dir.File("other/folder/saved.ico"), false},
      {"../other/folder/rel.ico", dir.File("other/folder/rel.ico"), false},  // the same file, by its own path
      {"plain.ico", dir.File("shown/plain.ico"), false},
      {dir.File("missing/saved.ico"), "", true},
  };
  for (const Case& c : cases) {
    ScriptedMessages messages;
    ChooserScript script([&](QDialog& d) {
      auto* save = dynamic_cast<TSaveSelectorDialog*>(&d);
      if (!save) return int(QDialog::Rejected);
      save->show();
      // Real key events are sent instead of setText, so the dialog sees each character as well as
      // the Return that accepts it. Selecting everything first makes the typing replace the
      // proposed logo.bmp.
      save->FName->setFocus();
      save->FName->selectAll();
      QTest::keyClicks(save->FName, QString::fromStdString(c.typed));
      QTest::keyClick(save->FName, Qt::Key_Return);
      // After a refused name the dialog is still open and its result is not Accepted. Rejecting it
      // ends the run as a cancel, which gives the empty name expected for the missing folder.
      if (save->result() != QDialog::Accepted) save->reject();
      return save->result();
    });
    // The listed folder is "shown", so "../other/folder/rel.ico" has to resolve against it, not
    // against the working folder of the process.
    TSaveChoice choice = ChooseFileToSave({.Title = "Save Icon",
                                           .Filter = "Bitmap File|*.BMP|Icon File|*.ICO",
                                           .InitialDir = dir.File("shown"),
                                           .FileName = "logo.bmp"});
    EXPECT_EQ(choice.FileName, c.expected) << c.typed;
    EXPECT_EQ(messages.alerts.size(), c.reported ? 1u : 0u) << c.typed;
  }
  RegIniFile(kSettingsKey).EraseSection("Browser");
}

// The first round has no main window services registered at all, and the choosers must then fall
// back to the same skinned dialogs as with the enhanced style off.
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
    // One entry per chooser call, in order: the open dialog is not in save mode, the save dialog
    // is. The shared dialog class makes this flag the way to tell them apart.
    EXPECT_EQ(saveModes, (std::vector<bool>{false, true}));
  }
}

TEST(FileChoosers, CancelledSelectorGivesNothing) {
  FakeMainWindow main(true);
  ChooserScript script([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_TRUE(
      ChooseFilesToOpen({.Title = "Open", .Filter = "All|*.*", .InitialDir = "/", .MultiSelect = true}).empty());
  // FromSelector must be false after a cancel although a selector was shown, so the flag speaks of
  // an accepted choice and not of the dialog used.
  TSaveChoice choice = ChooseFileToSave({.Title = "Save", .Filter = "All|*.*", .InitialDir = "/", .FileName = "x"});
  EXPECT_TRUE(choice.FileName.empty());
  EXPECT_FALSE(choice.FromSelector);
  RegIniFile(kSettingsKey).EraseSection("Browser");
}

}  // namespace

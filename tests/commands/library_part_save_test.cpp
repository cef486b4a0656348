// An icon library opened with one icon picked ("Load All Icons" left unticked), changed and
// saved with Ctrl+S into the same file: the changed icon goes back into its place and every
// other icon of the library keeps its bytes, through File > Open, File > Open Icon Library and
// a group named beforehand ("file,N"). A library read whole still saves its own list.

#include <gtest/gtest.h>

#include "formats/byte_source.h"
#include "formats/icon_library.h"
// Qt headers after the library layout: their "slots" keyword would clash with its field name.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "browse/pick_icon_form.h"
#include "browse/skin_picture_dialog.h"
#include "commands/document_commands.h"
#include "commands/file_choosers.h"
#include "commands/formats_bridge.h"
#include "commands/main_form_commands.h"
#include "common/sr_checkbox.h"
#include "editor/child_form.h"
#include "editor/document.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "tests/commands/save_road.h"
#include "tests/support/test_support.h"

// This file reads the library layout's "slots" below and declares no Qt slots of its own.
#undef slots

namespace fs = std::filesystem;

namespace {

// One icon image of a library as our reader places it.
struct StoredIcon {
  int group = 0;
  std::string name;
  int width = 0;
  std::vector<uint8_t> bytes;
};

std::vector<StoredIcon> ReadIcons(const std::string& file) {
  FileByteSource source(file);
  const LibraryLayout layout = ReadLibraryLayout(source);
  EXPECT_TRUE(layout.isNe) << file;
  EXPECT_TRUE(layout.problem.empty()) << layout.problem;
  std::vector<StoredIcon> icons;
  for (const LibraryImageSlot& slot : layout.slots)
    icons.push_back({slot.group, slot.name, slot.entry.Width(), ReadLibraryImage(source, slot)});
  return icons;
}

// Five images in four groups: the second group holds two, and the images differ in size and
// depth so that none could stand in for another.
void WriteFiveIconLibrary(const std::string& file) {
  Document made;
  made.DocKind = dkLibrary;
  const struct {
    int size, colors, id;
    const char* name;
  } images[] = {
      {32, 32, 11, "ONE"}, {16, 16, 22, "TWO"}, {32, 256, 22, "TWO"}, {48, 32, 33, "THREE"}, {32, 2, 44, "FOUR"}};
  int k = 0;
  for (const auto& im : images) {
    tMultiRec& img = made.AddImage(im.size, im.size, im.colors);
    for (int y = 0; y < im.size; ++y)
      for (int x = 0; x < im.size; ++x) img.Image.SetPixel(x, y, (x + y + k) % 3 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
    img.UniqueId = im.id;
    img.Name = im.name;
    ++k;
  }
  WriteDocumentFile(made, file);
}

class LibraryPartSave : public ::testing::Test {
 protected:
  void SetUp() override {
    RegIniFile(kSettingsKey).EraseSection("Browser");
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    form->UseMFStyle = false;
    form->SavePrompt = true;
    form->SaveBackUp = false;
    form->ImageDir = dir.Path();
    ShowSaveTestWindow(*form);
    commands = form->findChild<TDocumentCommands*>();
    ASSERT_NE(commands, nullptr);
  }
  void TearDown() override { CloseSaveTestWindow(form); }

  // The menu command with `file` typed into its open dialog, and the picker answered with the
  // picture at `place` clicked and "Load All Icons" as given.
  TChildForm* Open(const char* command, const std::string& file, int place, bool loadAll = false) {
    commands->ShowPickIcon = [place, loadAll](TPickIconForm& picker) {
      picker.FormShow();
      EXPECT_FALSE(picker.SRCheckBox1->Checked()) << "the picker comes with Load All Icons unticked";
      picker.Image1Click(picker.Pictures().at(static_cast<size_t>(place)));
      picker.SRCheckBox1->SetChecked(loadAll);
      return 1;
    };
    SetFileChooserRunner([file](QDialog& d) {
      auto* dialog = qobject_cast<TspOpenPictureDlgForm*>(&d);
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return int(QDialog::Rejected);
      dialog->show();
      dialog->FileList->WaitForListing(kTestPatienceMs);
      dialog->NameEdit->setText(QString::fromStdString(file));
      dialog->OpenButton->click();
      return dialog->result();
    });
    form->RunCommand(command);
    QApplication::processEvents();
    SetFileChooserRunner(nullptr);
    return dynamic_cast<TChildForm*>(form->ActiveDocument());
  }

  // A short black line drawn with the pencil along row y.
  void DrawStroke(TChildForm& child, int y) {
    form->LineWidth = 1;
    child.SetMagnification(1);
    child.PaintBox1MouseDown(Qt::LeftButton, 0, 0, y);
    child.PaintBox1MouseMove(Qt::NoModifier, 9, y);
    child.PaintBox1MouseUp(Qt::LeftButton, 0, 9, y);
    QApplication::processEvents();
  }

  void CtrlS() {
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, kTestPatienceMs));
    messages.Answer(mrYes);  // "Replace existing"
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
  }

  TempDir dir;
  ScriptedMessages messages;
  TMainForm* form = nullptr;
  TDocumentCommands* commands = nullptr;
};

TEST_F(LibraryPartSave, CtrlSPutsThePickedIconBackAndKeepsTheOthers) {
  REQUIRE_PROGRAM("wrestool");
  const std::string original = dir.File("original.icl");
  WriteFiveIconLibrary(original);
  const std::vector<StoredIcon> before = ReadIcons(original);
  ASSERT_EQ(before.size(), 5u);

  // The place of the icon drawn on (the window's first image) and how many the window holds.
  // "file,N" names the second group (two images) beforehand, as the open dialog's tiles and
  // the command line do, and the picker is not shown.
  const struct {
    const char* command;
    int place, images;
  } cases[] = {
      {"Open1", 0, 1}, {"Open1", 2, 1}, {"OpenIconLibrary1", 4, 1}, {"OpenIconLibrary1", 3, 1}, {"file,N", 1, 2}};
  for (const auto& c : cases) {
    const std::string road = std::string(c.command) + " with icon " + std::to_string(c.place + 1);
    SCOPED_TRACE(road);
    const std::string file = dir.File("multi " + std::to_string(c.place) + c.command + ".icl");
    fs::copy_file(original, file, fs::copy_options::overwrite_existing);
    TChildForm* child = nullptr;
    if (std::string(c.command) == "file,N") {
      commands->OpenImageFile(file, {1, 0});
      QApplication::processEvents();
      child = dynamic_cast<TChildForm*>(form->ActiveDocument());
    } else {
      child = Open(c.command, file, c.place);
    }
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->doc.DocKind, dkLibrary);
    ASSERT_EQ(child->doc.ImageCount(), c.images);
    ASSERT_EQ(child->doc.Images.Head()->Width, before[static_cast<size_t>(c.place)].width);

    // Twice: the second save finds the icon where the first one put it.
    for (int round = 0; round < 2; ++round) {
      const std::vector<uint8_t> saved = ReadBytes(file);
      DrawStroke(*child, 1 + 4 * round);
      ASSERT_TRUE(child->DocumentModified());
      CtrlS();
      ASSERT_FALSE(messages.questions.empty());
      EXPECT_EQ(messages.questions.back().text, "Replace existing: " + file + "?");
      EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
      EXPECT_FALSE(child->DocumentModified()) << "round " << round;
      ASSERT_NE(ReadBytes(file), saved) << "round " << round;

      const std::vector<StoredIcon> after = ReadIcons(file);
      ASSERT_EQ(after.size(), before.size()) << "round " << round;
      for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].group, before[i].group) << i;
        EXPECT_EQ(after[i].name, before[i].name) << i;
        EXPECT_EQ(after[i].width, before[i].width) << i;
        if (static_cast<int>(i) == c.place)
          EXPECT_NE(after[i].bytes, before[i].bytes) << "the changed icon " << i;
        else
          EXPECT_EQ(after[i].bytes, before[i].bytes) << "untouched icon " << i;
      }
    }
    // Another reader sees the four groups and five images.
    std::string listed;
    ASSERT_EQ(RunCommand("wrestool -l '" + file + "'", &listed), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 9) << listed;
    int groups = 0;
    for (size_t at = listed.find("type=group_icon"); at != std::string::npos;
         at = listed.find("type=group_icon", at + 1))
      ++groups;
    EXPECT_EQ(groups, 4) << listed;

    child->doc.Modified = false;
    form->RunCommand("Close2");
    QApplication::processEvents();
    messages.questions.clear();
  }
}

// "Load All Icons" ticked: the window holds the whole library, and deleting an icon there and
// saving deletes it from the file, as before.
TEST_F(LibraryPartSave, AWholeLibrarySavesItsOwnList) {
  const std::string file = dir.File("whole.icl");
  WriteFiveIconLibrary(file);
  const std::vector<StoredIcon> before = ReadIcons(file);
  TChildForm* child = Open("Open1", file, 1, true);
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.ImageCount(), 5);
  child->doc.Images.Remove(child->doc.Images.At(4));
  child->doc.RenumberImages();
  child->doc.Modified = true;
  CtrlS();
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
  const std::vector<StoredIcon> after = ReadIcons(file);
  ASSERT_EQ(after.size(), 4u);
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes) << i;
}

}  // namespace

// The Convert dialog: its type switch, the case menu, Add, and a run with its questions, Stop
// and closing message answered and collected by a script.

#include "publish/convert_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>

#include "browse/browser_settings.h"
#include "browse/tree_file_list.h"
#include "paint/bitmap32.h"
#include "platform/folders.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "publish/group_commands.h"
#include "shell/main_form.h"
#include "tests/publish/system_reason.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs the Convert dialog without showing it: tests set its widgets, call its click handlers and
// then look at the files written and the messages collected. BitBtn1Click takes the files that the
// host's chooser returns, the combo boxes and SplitEdit set type and destination, and
// FindButtonClick does the run. The fixture gives each test its own folder, registry file and
// message script. A separate test at the end checks which folder is proposed as the destination.
class ConvertFormTest : public ::testing::Test {
 protected:
  void SetUp() override { Registry::SetUserFile(dir.File("registry.conf")); }
  // Runs before the member dir is destroyed, so the registry has left registry.conf by then.
  void TearDown() override { Registry::SetUserFile(dir.File("unused.conf")); }

  // A small picture of one colour.
  std::string Picture(const std::string& name, TColor32 colour = 0xFF3060C0u) {
    // The name may contain a subfolder, as in "out/a.png"; the test that does this creates the
    // folder first.
    WriteImageFile(dir.File(name), RasterImage(ImageFrame(12, 10, colour)));
    return dir.File(name);
  }
  TConvertFormHost Host(std::vector<std::string> chosen = {}) {
    TConvertFormHost host;
    host.FallbackFolder = dir.File("fallback");
    // The list is captured by value, so it outlives this call, and every use of the chooser
    // returns the same files whatever it is asked.
    host.ChooseFiles = [chosen](const std::string&, const std::string&, const std::string&) { return chosen; };
    return host;
  }
  TempDir dir;
  ScriptedMessages messages;
};

TEST_F(ConvertFormTest, TheTypeDecidesWhichChoicesAreOffered) {
  struct Row {
    int type;
    int colours;  // the colour list's entry after the switch
    bool coloursEnabled, ditherEnabled, sizeShown, paletteShown;
  };
  // Each type starts from "256 Colors"; JPEG and GIF set their own.
  const Row rows[] = {{0, 3, true, true, false, true},   {1, 3, false, true, false, true},
                      {2, 4, false, false, false, true}, {3, 3, true, true, false, true},
                      {4, 3, true, true, false, true},   {5, 3, true, true, false, true},
                      {6, 3, true, true, true, false}};
  TConvertForm form(Host());
  EXPECT_EQ(form.ComboBox2->currentText(), "16 Million Colors");  // as the dialog opens
  EXPECT_FALSE(form.ComboBox3->isEnabled());
  EXPECT_EQ(form.ComboBox4->currentText(), "32 x 32");
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    // QComboBox signals a change only when the index really changes. Type 0 is therefore reached
    // from 1, and the others from 0.
    form.ComboBox1->setCurrentIndex(r.type == 0 ? 1 : 0);  // leave the type so the change runs
    // Sets a known state before the switch, so the disabled list for types 1 and 2, and entry 4
    // for type 2, must come from the switch itself.
    form.ComboBox2->setEnabled(true);
    form.ComboBox2->setCurrentIndex(3);
    form.ComboBox1->setCurrentIndex(r.type);
    EXPECT_EQ(form.ComboBox2->currentIndex(), r.colours);
    EXPECT_EQ(form.ComboBox2->isEnabled(), r.coloursEnabled);
    EXPECT_EQ(form.ComboBox3->isEnabled(), r.ditherEnabled);
    // The form is never shown, so isVisible() would be false for every widget; isVisibleTo() tells
    // whether it would appear along with the form.
    EXPECT_EQ(form.ComboBox4->isVisibleTo(&form), r.sizeShown);
    EXPECT_EQ(form.SizeLabel->isVisibleTo(&form), r.sizeShown);
    EXPECT_EQ(form.CheckBox1->isVisibleTo(&form), r.paletteShown);
    EXPECT_TRUE(form.SplitEdit->isEnabled());
  }
  // Only true colour takes the dither away.
  form.ComboBox1->setCurrentIndex(0);
  // Goes to entry 4 and back to 0, to show that the dither list is enabled again and not just
  // switched off.
  form.ComboBox2->setCurrentIndex(4);
  EXPECT_FALSE(form.ComboBox3->isEnabled());
  form.ComboBox2->setCurrentIndex(0);
  EXPECT_TRUE(form.ComboBox3->isEnabled());
}

TEST_F(ConvertFormTest, TheCaseMenuIsStoredAtOnceAndNamesTheFiles) {
  // Stored before the form is built, because the menu's check mark is tested right after
  // construction. The values are 0 for lower case, 1 for upper case and 2 for a capital first
  // letter.
  WriteFileNameCase(0);
  TConvertForm form(Host({Picture("Photo.bmp")}));
  EXPECT_TRUE(form.LowerCase1->isChecked());
  form.UpperCase1->trigger();
  EXPECT_EQ(ReadFileNameCase(), 1);
  form.CapitalizedFirstLetter1->trigger();
  EXPECT_EQ(ReadFileNameCase(), 2);

  form.BitBtn1Click();
  form.ComboBox1->setCurrentIndex(4);
  form.SplitEdit->setText(QString::fromStdString(dir.File("out")));
  form.FindButtonClick();
  // The case applies to the extension: png becomes Png here and bmp becomes BMP in the second run,
  // while the stem stays "Photo" both times.
  EXPECT_TRUE(fs::is_regular_file(dir.File("out/Photo.Png")));
  // A case chosen elsewhere (the selectors' menu) counts at the next run.
  WriteFileNameCase(1);
  form.ComboBox1->setCurrentIndex(0);
  // Photo.BMP does not exist yet beside Photo.Png, so this run has nothing to replace and no
  // answer needs to be scripted.
  form.FindButtonClick();
  EXPECT_TRUE(fs::is_regular_file(dir.File("out/Photo.BMP")));
}

TEST_F(ConvertFormTest, AddTellsOfMissingFilesOnlyWhenTheSelectorNamedThem) {
  const std::string there = Picture("There.bmp");
  const std::string gone = dir.File("gone.bmp");
  for (bool selector : {true, false}) {
    SCOPED_TRACE(selector);
    // The message script is shared by both passes, so the alert of the first would be counted in
    // the second.
    messages.alerts.clear();
    TConvertFormHost host = Host({there, gone});
    host.UseMFStyle = selector;
    TConvertForm form(std::move(host));
    form.BitBtn1Click();
    // The missing file is left out of the list in both passes; UseMFStyle decides only whether the
    // user is told.
    EXPECT_EQ(form.Files(), std::vector<std::string>{there});
    // Only the displayed text changes its case: Files() above still holds the path as it was
    // chosen, which a case-sensitive file system needs.
    EXPECT_EQ(form.backuplist->item(0)->text().toStdString().find("There"), std::string::npos);  // shown lower-case
    ASSERT_EQ(messages.alerts.size(), selector ? 1u : 0u);
    if (selector) {
      EXPECT_EQ(messages.alerts[0].caption, "Error");
      EXPECT_EQ(messages.alerts[0].text, "Unable to open file " + gone);
    }
  }
}

TEST_F(ConvertFormTest, DeleteAndClearEmptyTheListAndAnEmptyListIsRefused) {
  TConvertForm form(Host({Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp")}));
  form.BitBtn1Click();
  form.backuplist->item(0)->setSelected(true);
  // Items 0 and 2 are chosen with a gap between them. Removing the first moves the other from 2 to
  // 1, so a deletion that kept using the old indexes would go wrong; only b.bmp may remain.
  form.backuplist->item(2)->setSelected(true);
  form.BitBtn2Click();
  EXPECT_EQ(form.Files(), std::vector<std::string>{dir.File("b.bmp")});
  form.ClearButtonClick();
  form.FindButtonClick();
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Convert Image Error");
  EXPECT_EQ(messages.alerts[0].text, "No files have been selected.\rTo add files, simply select the PLUS(+) button.");
  // The refusal comes before the run starts, so no progress window was opened.
  EXPECT_TRUE(messages.progress.empty());
}

TEST_F(ConvertFormTest, StopEndsTheRunAndTheClosingMessageSaysWhen) {
  WriteFileNameCase(0);
  TConvertForm form(Host({Picture("a.bmp"), Picture("b.bmp"), Picture("c.bmp"), Picture("d.bmp")}));
  form.BitBtn1Click();
  form.SplitEdit->setText(QString::fromStdString(dir.File("out")));
  // The script cancels after one step, so one file of four is finished and the other three are not
  // mentioned in the closing message.
  messages.cancelAfterSteps = 1;
  form.FindButtonClick();
  ASSERT_EQ(messages.progress.size(), 1u);
  EXPECT_EQ(messages.progress[0]->caption, "Progress");
  // The maximum is the number of files in the list, not the number reached before the stop.
  EXPECT_EQ(messages.progress[0]->maximum, 4);
  EXPECT_TRUE(messages.progress[0]->finished);  // the progress window is gone again
  EXPECT_EQ(messages.progress[0]->statuses.front(), "Converting: " + dir.File("a.bmp"));
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Group Conversion");
  EXPECT_EQ(messages.alerts[0].text, "Your files have been converted and now reside in\r" + dir.File("out") +
                                         "\r\rStopped after 1 of 4 files.\rConverted " + dir.File("a.bmp") + " -> " +
                                         dir.File("out/a.bmp"));
  EXPECT_EQ(fs::directory_iterator(dir.File("out"))->path().filename(), "a.bmp");
}

// A folder no file can be made in: the closing message does not open with the success
// sentence, and each failure names the file that could not be written with the system's reason.
TEST_F(ConvertFormTest, AFolderThatTakesNoFilesIsReportedAsSuch) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  WriteFileNameCase(0);
  const std::string a = Picture("a.bmp"), b = Picture("b.bmp");
  // The expected reason is taken from the running system, since its wording is not fixed. It is
  // asked for a.bmp only and expected for b.bmp as well.
  const std::string reason = SystemReasonForCreating("/proc/a.bmp");
  ASSERT_FALSE(reason.empty());
  TConvertForm form(Host({a, b}));
  form.BitBtn1Click();
  // On Linux this folder exists but takes no new files, even from root. The destination is
  // therefore kept and each file fails by itself, unlike a folder that cannot be made, which is
  // replaced by the fallback.
  form.SplitEdit->setText("/proc");
  form.FindButtonClick();
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Group Conversion");
  EXPECT_EQ(messages.alerts[0].text,
            "None of your files could be converted into\r/proc\r\r0 of 2 files converted.\rFailed " + a +
                ": unable to save /proc/a.bmp: " + reason + "\rFailed " + b +
                ": unable to save /proc/b.bmp: " + reason);
}

TEST_F(ConvertFormTest, OneQuestionBeforeReplacingAndCancelConvertsNothing) {
  WriteFileNameCase(0);
  const std::string a = Picture("a.bmp"), b = Picture("b.bmp");
  fs::create_directories(dir.File("out"));
  // The existing targets are green and the sources are not, so one pixel tells later whether a
  // file was replaced.
  Picture("out/a.png", 0xFF00FF00u);
  Picture("out/b.png", 0xFF00FF00u);
  TConvertForm form(Host({a, b, dir.File("broken.bmp")}));
  // The host only holds the name so far; the file must exist by the time BitBtn1Click adds it,
  // since missing files are dropped from the list.
  WriteText(dir.File("broken.bmp"), "BM not really");
  form.BitBtn1Click();
  form.ComboBox1->setCurrentIndex(4);
  form.SplitEdit->setText(QString::fromStdString(dir.File("out")));

  messages.Answer(mrCancel);
  form.FindButtonClick();
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].text,
            "2 files to be written exist already in " + dir.File("out") + ":\ra.png\rb.png\r\rReplace them?");
  EXPECT_TRUE(messages.progress.empty());
  EXPECT_TRUE(messages.alerts.empty());
  EXPECT_EQ(ReadImageFile(dir.File("out/a.png")).First().At(0, 0), 0xFF00FF00u);

  // The same form runs again, as cancelling left its list and settings alone. With No, a and b are
  // skipped and broken.bmp is still tried and fails, which gives 0 of 3.
  messages.Answer(mrNo);
  form.FindButtonClick();
  ASSERT_EQ(messages.alerts.size(), 1u);
  const std::string& text = messages.alerts[0].text;
  EXPECT_NE(text.find("0 of 3 files converted."), std::string::npos) << text;
  EXPECT_NE(text.find("\rSkipped " + a + ": " + dir.File("out/a.png") + " exists and was not replaced"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\rFailed " + dir.File("broken.bmp") + ": "), std::string::npos) << text;
  EXPECT_EQ(ReadImageFile(dir.File("out/a.png")).First().At(0, 0), 0xFF00FF00u);

  messages.Answer(mrYes);
  form.FindButtonClick();
  // The pixel now has the source's colour, so Yes did overwrite the file.
  EXPECT_EQ(ReadImageFile(dir.File("out/a.png")).First().At(0, 0), 0xFF3060C0u);
}

TEST_F(ConvertFormTest, AnIconOfCustomSizeAsksTheSizeAndADestinationThatCannotBeMadeFallsBack) {
  WriteFileNameCase(0);
  TConvertFormHost host = Host({Picture("a.bmp")});
  int asked = 0;
  // Captures the counter by reference, so asked has to outlive the form; it is declared before it
  // for that reason.
  host.AskCustomSize = [&](int& w, int& h) {
    ++asked;
    w = 20;
    h = 12;
  };
  TConvertForm form(std::move(host));
  form.BitBtn1Click();
  form.ComboBox1->setCurrentIndex(6);
  // Entry 6 of the size list is the custom size, the choice that makes the run call AskCustomSize.
  form.ComboBox4->setCurrentIndex(6);
  WriteText(dir.File("file"), "");
  form.SplitEdit->setText(QString::fromStdString(dir.File("file/out")));  // under a file: cannot be made
  form.FindButtonClick();
  EXPECT_EQ(asked, 1);
  // The form puts the fallback into its own edit field, so the user sees where the files really
  // went.
  EXPECT_EQ(form.SplitEdit->text().toStdString(), dir.File("fallback"));
  EXPECT_EQ(form.LastReport.Converted(), 1);
  EXPECT_TRUE(fs::is_regular_file(dir.File("fallback/a.ico")));
}

}  // namespace

// The program folder (the picture-save folder's default) is never proposed as the destination.
TEST(ConversionFolder, NeverTheProgramFolder) {
  TempDir dir;
  Registry::SetUserFile(dir.File("registry.conf"));
  {
    // The form lives in its own block, so it is destroyed before the registry is pointed
    // elsewhere.
    TMainForm main({"tessarine"});
    main.DontSaveSettings = true;
    main.ProgramDir = dir.File("program");
    std::filesystem::create_directories(main.ProgramDir);
    // The added slash makes the two strings differ although they name the same folder, so
    // comparing plain text would not be enough.
    main.SaveImageDir = main.ProgramDir + "/";
    EXPECT_EQ(ConversionFolderOf(main), DocumentsFolder());
    main.SaveImageDir.clear();
    EXPECT_EQ(ConversionFolderOf(main), DocumentsFolder());
    main.SaveImageDir = dir.Path();
    // A folder other than the program's own is returned unchanged; the program folder and an empty
    // setting both gave the documents folder.
    EXPECT_EQ(ConversionFolderOf(main), dir.Path());
  }
  Registry::SetUserFile(dir.File("unused.conf"));
}

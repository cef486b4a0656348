/*
 * Drives the dialog that builds a collection executable, without showing it, by setting its
 * widgets and calling its click handlers. Fixture supplies temporary folders, viewer templates and
 * canned answers for the file choosers; ScriptedMessages records alerts and questions and gives
 * the answers queued with Answer. A build puts the listed files behind a copy of the viewer
 * template, and the tests read the result back from disk. Answers must be queued before the click
 * that asks for them, and recorded alerts pile up for as long as one ScriptedMessages lives.
 */
#include "publish/slide_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <filesystem>

#include "formats/collection_file.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "tests/publish/system_reason.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A program folder with a stand-in viewer template, a skinned one and a skin without one.
struct Fixture {
  // Three separate folders, so that a file written to the wrong place is noticed. The host's
  // callbacks keep a pointer to this fixture, which therefore has to outlive the forms.
  TempDir program, docs, files;
  // Read when the chooser is called, not when Host() runs, so a test may set it after the form
  // exists.
  std::vector<std::string> openAnswer;
  std::string saveAnswer;
  // Each call writes the templates again, so a test that removes one must do so after its last
  // call. The Documents folder is named but not created here. The templates differ in text, which
  // lets the start of a built file tell which one was used.
  TSlideFormHost Host() {
    fs::create_directories(program.File("Skins/Dusk"));
    fs::create_directories(program.File("Skins/Empty"));
    WriteText(program.File("tsviewer"), "DEFAULT-VIEWER");
    WriteText(program.File("Skins/Dusk/TSViewer.Exe"), "DUSK-VIEWER");
    TSlideFormHost host;
    host.ProgramFolder = program.Path();
    host.DocumentsFolder = docs.File("Documents");
    host.ChooseOpenFiles = [this](const std::string&, const std::string&, const std::string&, bool) {
      return openAnswer;
    };
    host.ChooseSaveFile = [this](const std::string&, const std::string&, const std::string&) { return saveAnswer; };
    return host;
  }
  std::string File(const std::string& name, const std::string& content) {
    WriteText(files.File(name), content);
    return files.File(name);
  }
};

// The caption must match in full, the text only at its start: rfind with position 0 looks nowhere
// else. It searches the alerts recorded so far, so an earlier one also counts.
bool HasAlert(const ScriptedMessages& m, const std::string& caption, const std::string& start) {
  for (const auto& a : m.alerts)
    if (a.caption == caption && a.text.rfind(start, 0) == 0) return true;
  return false;
}

}  // namespace

TEST(SlideForm, ProposedExecutableLiesInTheDocumentsFolderNotTheProgramsOne) {
  ScriptedMessages messages;
  Fixture f;
  TSlideForm form(f.Host());
  const fs::path proposed = form.Edit1->text().toStdString();
  EXPECT_EQ(proposed.parent_path(), fs::path(f.docs.File("Documents")));
  EXPECT_EQ(proposed.filename(), "Viewer.Exe");
}

TEST(SlideForm, BareNameGoesToDocumentsNotTheViewersFolderAndSaysWhere) {
  ScriptedMessages messages;
  Fixture f;
  TSlideForm form(f.Host());
  ASSERT_TRUE(form.AddFile(f.File("a.ico", "ICON")));
  ASSERT_TRUE(form.AddFile(f.File("b.txt", "TEXT")));
  // No folder in the name, so the dialog has to choose one.
  form.Edit1->setText("MyIcons.exe");
  form.Edit4->setText("Title");
  form.Edit8->setText("Me");
  form.Edit6->setText("/tmp/export");
  form.CheckBox5->setChecked(true);
  form.CheckBox7->setChecked(true);
  form.spSkinSpinEdit1->setValue(800);

  ASSERT_TRUE(form.FindButtonClick());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  const std::string built = f.docs.File("Documents/MyIcons.exe");
  EXPECT_EQ(form.BuiltPath(), built);
  EXPECT_TRUE(fs::exists(built));
  EXPECT_FALSE(fs::exists(JoinFsPath(ViewersFolder(), "MyIcons.exe")));
  EXPECT_TRUE(HasAlert(messages, "Collection saved", "The collection executable was saved as\n" + built));

  CollectionDirectory dir = ReadCollectionDirectory(built);
  ASSERT_EQ(dir.Entries.size(), 2u);
  // The first file begins right behind the template, at offset 14, the length of "DEFAULT-VIEWER".
  EXPECT_EQ(dir.Entries[0].Offset, std::string("DEFAULT-VIEWER").size());
  EXPECT_EQ(dir.Trailer.Title, "Title");
  EXPECT_EQ(dir.Trailer.Author, "Me");
  EXPECT_EQ(dir.Trailer.ExportFolder, "/tmp/export");
  // Exact equality: the two boxes checked above set these flags, and no other flag may be on.
  EXPECT_EQ(dir.Trailer.Flags, cfExport | cfPrint);
  EXPECT_EQ(dir.Trailer.Width, 800);
  // Reading the second entry also shows that the offsets allow for the length of the first.
  EXPECT_EQ(ReadCollectionEntry(built, dir.Entries[1]), (std::vector<uint8_t>{'T', 'E', 'X', 'T'}));

  // The list now holds the collection alone, ready for an installer.
  ASSERT_EQ(form.Splitlist->Count(), 1);
  EXPECT_EQ(form.Splitlist->ItemText(0)[0], 'H');
  EXPECT_EQ(form.Splitlist->GetItemPath(0), built);
}

TEST(SlideForm, OverwriteIsAskedAndNoKeepsTheOldFile) {
  ScriptedMessages messages;
  Fixture f;
  TSlideForm form(f.Host());
  form.AddFile(f.File("a.ico", "ICON"));
  const std::string target = f.docs.File("Old.exe");
  WriteText(target, "OLD");
  // A full path is used as it stands, unlike a bare name.
  form.Edit1->setText(QString::fromStdString(target));
  messages.Answer(mrNo);
  EXPECT_FALSE(form.FindButtonClick());
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'O', 'L', 'D'}));
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].caption, "File already exists");
  // After No the list is kept, so the user can try again at once, as the second click below does.
  EXPECT_EQ(form.Splitlist->Count(), 1);

  messages.Answer(mrYes);
  EXPECT_TRUE(form.FindButtonClick());
  EXPECT_EQ(ReadCollectionDirectory(target).Entries.size(), 1u);
  // The result must be runnable by its owner, even where it replaces a file written without that
  // in mind.
  EXPECT_TRUE((fs::status(target).permissions() & fs::perms::owner_exec) != fs::perms::none);
}

TEST(SlideForm, MissingTemplateOrUnreadableFileStopsTheBuild) {
  ScriptedMessages messages;
  Fixture f;
  TSlideFormHost host = f.Host();
  // Removed after Host(), which would write it again.
  fs::remove(f.program.File("tsviewer"));
  TSlideForm form(host);
  form.AddFile(f.File("a.ico", "ICON"));
  form.Edit1->setText(QString::fromStdString(f.docs.File("New.exe")));
  EXPECT_FALSE(form.FindButtonClick());
  EXPECT_FALSE(fs::exists(f.docs.File("New.exe")));
  EXPECT_FALSE(messages.alerts.empty());
  EXPECT_NE(messages.alerts.back().text.find("was not found"), std::string::npos);

  // A listed file that vanished before Create: the build stops and an old target survives.
  WriteText(f.program.File("tsviewer"), "VIEWER");
  const std::string target = f.docs.File("Keep.exe");
  WriteText(target, "KEEP");
  form.Edit1->setText(QString::fromStdString(target));
  // The file has to exist at this point, because AddFile turns down a missing one; it is deleted
  // only after it is listed.
  form.AddFile(f.File("gone.ico", "X"));
  fs::remove(f.files.File("gone.ico"));
  // Yes to overwriting, so that it is the unreadable file and not the answer that saves the old
  // target.
  messages.Answer(mrYes);
  EXPECT_FALSE(form.FindButtonClick());
  EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'K', 'E', 'E', 'P'}));
  EXPECT_EQ(fs::directory_iterator(f.docs.Path()) == fs::directory_iterator(), false);
  int leftovers = 0;
  // Adds one for each name other than Keep.exe, so a New.exe left by the first attempt would count
  // too.
  for (const auto& e : fs::directory_iterator(f.docs.Path())) leftovers += e.path().filename() != "Keep.exe";
  EXPECT_EQ(leftovers, 0) << "no temporary file is left behind";
}

// The collection that cannot be written is named with the system's reason; a listed file that
// cannot be read keeps the reading text.
TEST(SlideForm, AFailedBuildSaysWhichFileFailedAndWhy) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  Fixture f;
  TSlideFormHost host = f.Host();
  const std::string unmade = f.docs.File("missing/Viewer.Exe");
  const std::string gone = f.files.File("gone.ico");
  // Asks the system for its own wording, so the expected text does not depend on the platform or
  // language.
  const std::string reason = SystemReasonForCreating(unmade);
  ASSERT_FALSE(reason.empty());
  struct Case {
    std::string target, source, text;
  } cases[] = {
      {unmade, f.File("a.ico", "ICON"), "Unable to save " + unmade + ":\r\r" + reason},
      {f.docs.File("New.exe"), gone, "File not found!\r\r" + gone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // New for each case, so that exactly one alert can be required of each build.
    ScriptedMessages messages;
    TSlideForm form(host);
    // Written and deleted again in each round. Only the second case lists it; the first fails on
    // its target, whose folder does not exist.
    WriteText(gone, "X");
    form.AddFile(c.source);
    fs::remove(gone);
    form.Edit1->setText(QString::fromStdString(c.target));
    EXPECT_FALSE(form.FindButtonClick());
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(messages.alerts[0].text, c.text);
    EXPECT_FALSE(fs::exists(c.target));
  }
}

TEST(SlideForm, SkinChoosesItsTemplateAndFallsBackQuietly) {
  ScriptedMessages messages;
  Fixture f;
  TSlideForm form(f.Host());
  EXPECT_EQ(form.spSkinComboBox1->count(), 3);  // Default, Dusk, Empty
  form.AddFile(f.File("a.ico", "ICON"));
  // "Empty" has a skin folder but no viewer in it, so it ends up with the same template as
  // "Default".
  struct Case {
    const char* skin;
    const char* start;
  } cases[] = {{"Dusk", "DUSK-VIEWER"}, {"Empty", "DEFAULT-VIEWER"}, {"Default", "DEFAULT-VIEWER"}};
  for (const auto& c : cases) {
    form.spSkinComboBox1->setCurrentText(c.skin);
    const std::string target = f.docs.File(std::string(c.skin) + ".exe");
    form.Edit1->setText(QString::fromStdString(target));
    // Starts the list afresh, so that each build holds a.ico alone.
    form.Splitlist->Clear();
    form.AddFile(f.files.File("a.ico"));
    ASSERT_TRUE(form.AppendToViewer()) << c.skin;
    auto bytes = ReadBytes(target);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::string(c.start).size()), c.start);
  }
  // Falling back to the default template is not reported to the user.
  EXPECT_TRUE(messages.alerts.empty());
}

TEST(SlideForm, WarningsRemoveAndCheckBoxRules) {
  ScriptedMessages messages;
  Fixture f;
  TSlideForm form(f.Host());
  EXPECT_FALSE(form.FindButtonClick());
  EXPECT_TRUE(HasAlert(messages, "Warning", "No images have been selected"));
  form.AddFile(f.File("a.ico", "A"));
  form.AddFile(f.File("b.ico", "B"));
  form.AddFile(f.File("c.ico", "C"));
  form.Edit1->setText("");
  EXPECT_FALSE(form.FindButtonClick());
  EXPECT_TRUE(HasAlert(messages, "Warning", "An image library file name has not been entered"));
  EXPECT_FALSE(form.AddFile(f.files.File("missing.ico")));
  EXPECT_TRUE(HasAlert(messages, "Error", "Unable to open file " + f.files.File("missing.ico")));

  // The list widget itself is needed, as the test has to select rows like a user.
  auto* list = static_cast<TSimpleFileItemList*>(form.Splitlist.get())->List();
  // Rows 0 and 2 go together. Removing row 0 moves c.ico up to row 1, so a removal that kept using
  // the old numbers would miss it.
  list->item(0)->setSelected(true);
  list->item(2)->setSelected(true);
  form.SpeedButton4Click();
  ASSERT_EQ(form.Splitlist->Count(), 1);
  EXPECT_EQ(form.Splitlist->GetItemPath(0), f.files.File("b.ico"));

  form.CheckBox4->click();  // clearing the viewer box keeps the installer box checked
  EXPECT_FALSE(form.CheckBox4->isChecked());
  EXPECT_TRUE(form.CheckBox8->isChecked());
  // One of the two boxes stays checked: clearing the installer box turns the viewer box back on.
  form.CheckBox8->click();
  EXPECT_TRUE(form.CheckBox4->isChecked());
  form.CheckBox6->setChecked(true);
  // Called directly because setChecked does not emit clicked. Box 6 depends on box 5: checking 6
  // turns 5 on, and clearing 5 turns 6 off.
  form.CheckBox6Click();
  EXPECT_TRUE(form.CheckBox5->isChecked());
  form.CheckBox5->click();
  EXPECT_FALSE(form.CheckBox6->isChecked());
  EXPECT_EQ(form.ComboBox1->currentIndex(), 12);
  EXPECT_EQ(form.ComboBox2->currentIndex(), 6);
  // Edit5's text follows the sign with no space between.
  EXPECT_EQ(form.Edit7->text(), QString::fromUtf8("Copyright \u00a9") + form.Edit5->text() + " All Rights Reserved");
}

TEST(SlideForm, LayoutSaveAndLoadRestoreTheDialog) {
  ScriptedMessages messages;
  Fixture f;
  TSlideForm form(f.Host());
  form.AddFile(f.File("a.ico", "A"));
  form.Edit4->setText("Saved title");
  form.ComboBox1->setCurrentIndex(3);
  form.CheckBox2->setChecked(true);
  form.Splitlist->SetTreeView(true);
  f.saveAnswer = f.files.File("layout.txt");
  form.BitBtn1Click();
  // The chosen name ended in .txt; the dialog replaces that with its own extension.
  const std::string saved = f.files.File("layout.TSS");
  ASSERT_TRUE(fs::exists(saved));

  // A second form, so that the restored values can only have come from the file.
  TSlideForm other(f.Host());
  f.openAnswer = {saved};
  other.BitBtn2Click();
  EXPECT_EQ(other.Edit4->text(), "Saved title");
  EXPECT_EQ(other.ComboBox1->currentIndex(), 3);
  EXPECT_TRUE(other.CheckBox2->isChecked());
  EXPECT_TRUE(other.Splitlist->TreeView());
  ASSERT_EQ(other.Splitlist->Count(), 1);
  EXPECT_EQ(other.Splitlist->GetItemPath(0), f.files.File("a.ico"));

  // Saving over it asks; No writes nothing.
  form.Edit4->setText("Changed");
  messages.Answer(mrNo);
  form.BitBtn1Click();
  // One question in all, so the first save, to a new file, asked nothing.
  ASSERT_EQ(messages.questions.size(), 1u);
  TDistributionLayout read;
  ASSERT_TRUE(LoadDistributionLayout(saved, read));
  // Edits counts from 0, so index 3 is Edit4. The file still has the old title.
  EXPECT_EQ(read.Edits[3], "Saved title");

  // Another program's file only empties the list.
  WriteText(f.files.File("foreign.TSS"), "Not ours\r\n");
  f.openAnswer = {f.files.File("foreign.TSS")};
  other.BitBtn2Click();
  // The list is emptied, but the other fields keep what the earlier layout put there.
  EXPECT_EQ(other.Splitlist->Count(), 0);
  EXPECT_EQ(other.Edit4->text(), "Saved title");
}

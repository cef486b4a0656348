// The desktop's file associations of the icon types, checked against the desktop's own tools.
#include "shell/file_associations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/registry.h"
#include "shell/desktop_entry_text.h"
#include "shell/file_type.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the folders, then a script that does nothing and succeeds. The mode makes it executable,
// as a real program would be.
void MakeProgram(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  WriteText(path, "#!/bin/sh\nexit 0\n");
  chmod(path.c_str(), 0755);
}

// A desktop of its own: user data and configuration folders, one system folder holding a
// viewer that opens icons now, and the program itself.
class AssociationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // All four kinds of folder lie inside the temporary one, so the associations of whoever runs
    // the tests are not the ones being edited.
    folders.dataHome = dir.File("data");
    folders.configHome = dir.File("config");
    folders.dataDirs = {dir.File("system")};
    folders.configDirs = {dir.File("etc")};
    program = dir.File("bin/tessarine");
    MakeProgram(program);
    MakeProgram(dir.File("bin/viewer"));
    fs::create_directories(dir.File("system/applications"));
    // The viewer is installed system-wide and claims the icon type; the program has no entry yet.
    WriteText(dir.File("system/applications/viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + dir.File("bin/viewer") +
                  " %f\nMimeType=image/vnd.microsoft.icon;\n");
    fs::create_directories(folders.configHome);
    // The user's list names the viewer as the default. The image/png lines belong to nobody here
    // and serve to show that foreign lines survive an edit.
    WriteText(MimeAppsList(),
              "[Default Applications]\nimage/png=other.desktop\nimage/vnd.microsoft.icon=viewer.desktop\n\n"
              "[Added Associations]\nimage/png=other.desktop;\n");
    // The previous openers are recorded in this registry file.
    Registry::SetUserFile(dir.File("registry.conf"));
  }
  void TearDown() override { Registry::SetUserFile(dir.File("unused.conf")); }

  std::string MimeAppsList() const { return folders.configHome + "/mimeapps.list"; }
  // The entry FileAssociations writes for the program. It does not exist until an association or a
  // registration creates it.
  std::string OwnEntry() const { return folders.dataHome + "/applications/tessarine.desktop"; }
  // What the desktop's own tool says opens a type.
  std::string QueryDefault(const std::string& mime) const {
    std::string out;
    // The desktop variables are removed or emptied so that xdg-mime uses its generic lookup
    // instead of asking a particular desktop's tools. The XDG folders point at the test's own.
    // Error output is discarded, so a failed query shows up as an empty answer.
    RunCommand(
        "env -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID -u DESKTOP_SESSION XDG_CURRENT_DESKTOP= "
        "XDG_DATA_HOME='" +
            folders.dataHome + "' XDG_CONFIG_HOME='" + folders.configHome + "' XDG_DATA_DIRS='" + folders.dataDirs[0] +
            "' XDG_CONFIG_DIRS='" + folders.configDirs[0] + "' xdg-mime query default " + mime + " 2>/dev/null",
        &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }
  std::string Recorded(const std::string& ext) {
    return Registry::User().ReadString("Software\\Marrowfine\\Tessarine", ext).value_or("<none>");
  }

  TempDir dir;
  AssociationFolders folders;
  std::string program;
};

// A missing tool counts as a failure under CI and as a skip elsewhere, so a developer's machine
// need not have every desktop tool.
void RequireTool(const char* name) {
  if (!HaveProgram(name)) {
    if (RunningUnderCi()) FAIL() << name << " is missing";
    GTEST_SKIP() << name << " is not installed";
  }
}

}  // namespace

TEST_F(AssociationTest, ListsOnlyTheIconTypesWithTheirOpeners) {
  FileAssociations a(folders, program);
  const std::vector<std::string> items = a.ScanAssociations();
  // Has to hold before the items are indexed below. They come in alphabetical order, which puts
  // .CUR at 2 and .ICO at 4.
  ASSERT_EQ(items.size(), 5u);
  std::vector<std::string> exts;
  for (const std::string& i : items) exts.push_back(SplitAssociationItem(i).ext);
  EXPECT_EQ(exts, (std::vector<std::string>{".ANI", ".CUL", ".CUR", ".ICL", ".ICO"}));
  // The icon type opens with the viewer; a type without an opener shows the program.
  EXPECT_EQ(items[4], ".ICO|image/vnd.microsoft.icon||" + dir.File("bin/viewer") + " %f");
  EXPECT_EQ(SplitAssociationItem(items[2]).command, "\"" + program + "\"");
  EXPECT_EQ(SplitAssociationItem(items[2]).type, "image/x-win-bitmap");
  EXPECT_EQ(SplitAssociationItem(items[0]).type, "application/x-navi-animation");
}

TEST_F(AssociationTest, MakeRecordsThePreviousOpenerOnceAndRestorePutsItBack) {
  RequireTool("xdg-mime");
  FileAssociations a(folders, program);
  // Makes sure the viewer is the opener beforehand; otherwise the restore at the end would prove
  // nothing.
  ASSERT_EQ(QueryDefault("image/vnd.microsoft.icon"), "viewer.desktop");
  // The extension is given in lower case here, but the record is kept under ".ICO".
  MakeProgramAssociated(a, Registry::User(), ".ico");
  EXPECT_EQ(QueryDefault("image/vnd.microsoft.icon"), "tessarine.desktop");
  EXPECT_EQ(Recorded(".ICO"), "viewer.desktop");
  // The second time the program is the opener already: the first record stays.
  MakeProgramAssociated(a, Registry::User(), ".ICO");
  // A record overwritten now would name tessarine.desktop, and restoring would bring back the
  // program itself.
  EXPECT_EQ(Recorded(".ICO"), "viewer.desktop");
  // Other types and groups of the list are kept as they were.
  const std::string list = ReadText(MimeAppsList());
  // Compared as raw text, so a change of spelling or order within these lines would be noticed
  // too.
  EXPECT_NE(list.find("image/png=other.desktop\n"), std::string::npos);
  EXPECT_NE(list.find("[Added Associations]\nimage/png=other.desktop;"), std::string::npos);

  EXPECT_TRUE(RestorePreviousAssociation(a, Registry::User(), ".ICO"));
  EXPECT_EQ(QueryDefault("image/vnd.microsoft.icon"), "viewer.desktop");
}

TEST_F(AssociationTest, OurEntryPassesTheDesktopValidator) {
  RequireTool("desktop-file-validate");
  // A program path with a blank and a percent sign is quoted and escaped in the Exec line.
  for (const std::string& path : {program, dir.File("my bin/tess%arine")}) {
    SCOPED_TRACE(path);
    MakeProgram(path);
    FileAssociations a(folders, path);
    // Creates the program's entry, which the validator then reads from disk.
    a.SetAssociation(".CUR", "\"" + path + "\"");
    std::string out;
    EXPECT_EQ(RunCommand("desktop-file-validate '" + OwnEntry() + "' 2>&1", &out), 0) << out;
    auto exec = KeyFileValue(ReadText(OwnEntry()), "Desktop Entry", "Exec");
    ASSERT_TRUE(exec.has_value());
    auto words = SplitExecLine(*exec);
    ASSERT_TRUE(words.has_value());
    // The program and the field code. Without quotes, the blank in "my bin" would split the path
    // and give three words.
    ASSERT_EQ(words->size(), 2u);
    std::string unescaped;
    // Splitting removes the quotes but leaves percent signs doubled, so they are folded here:
    // "tess%%arine" becomes "tess%arine".
    for (size_t i = 0; i < (*words)[0].size(); ++i) {
      unescaped += (*words)[0][i];
      if ((*words)[0][i] == '%') ++i;  // "%%" is one percent sign
    }
    EXPECT_EQ(unescaped, path);
    EXPECT_EQ((*words)[1], "%f");
  }
}

TEST_F(AssociationTest, FileArgumentIsAddedOnlyWhenMissing) {
  struct Case {
    const char* command;
    const char* expected;
  } cases[] = {
      {"\"/p/t\"", "\"/p/t\" \"%1\""},
      {"\"/p/t\" \"%1\"", "\"/p/t\" \"%1\""},
      {"/p/t /open %1", "/p/t /open %1"},
  };
  // An existing %1 counts with or without quotes, and the missing one is added in quotes.
  for (const Case& c : cases) EXPECT_EQ(CommandWithFileArgument(c.command), c.expected) << c.command;

  // In the desktop entry the file argument is the field code, once.
  FileAssociations a(folders, program);
  // "%1" turns into %f and other arguments such as -x stay. The program loses its quotes because
  // its path needs none in an Exec line.
  a.SetAssociation(".ICO", "\"" + program + "\" -x \"%1\"");
  EXPECT_EQ(KeyFileValue(ReadText(OwnEntry()), "Desktop Entry", "Exec").value_or(""), program + " -x %f");
}

TEST_F(AssociationTest, RestoreWithNothingRecordedWritesNothing) {
  FileAssociations a(folders, program);
  // Snapshot of the whole list; comparing it later catches any write, not just one for this type.
  const std::string before = ReadText(MimeAppsList());
  EXPECT_FALSE(RestorePreviousAssociation(a, Registry::User(), ".CUR"));
  EXPECT_EQ(ReadText(MimeAppsList()), before);
  // Not even the program's own entry is created by a restore that has nothing to do.
  EXPECT_FALSE(fs::exists(OwnEntry()));

  // A type that had no opener records an empty previous opener: Restore then says so too.
  MakeProgramAssociated(a, Registry::User(), ".CUR");
  EXPECT_EQ(Recorded(".CUR"), "");
  const std::string after = ReadText(MimeAppsList());
  // With an empty record there is nothing to put back, so the call returns false and the program
  // stays the opener.
  EXPECT_FALSE(RestorePreviousAssociation(a, Registry::User(), ".CUR"));
  EXPECT_EQ(ReadText(MimeAppsList()), after);
}

TEST_F(AssociationTest, OtherTypesAndProgramsAreNeverWritten) {
  FileAssociations a(folders, program);
  const std::string before = ReadText(MimeAppsList());
  // An extension outside the five, and a command of a program without an entry.
  a.SetAssociation(".bmp", "\"" + program + "\"");
  EXPECT_EQ(ReadText(MimeAppsList()), before);
  // The opener is stored as the name of a desktop entry, so a program without one cannot be set.
  // The error leaves the list as it was.
  EXPECT_THROW(a.SetAssociation(".ICO", "/usr/bin/unknown-program \"%1\""), AssociationError);
  EXPECT_EQ(ReadText(MimeAppsList()), before);
  // A command of an installed program makes its entry the opener.
  a.SetAssociation(".ANI", "\"" + dir.File("bin/viewer") + "\" \"%1\"");
  EXPECT_EQ(a.DefaultHandler("application/x-navi-animation"), "viewer.desktop");
  // An entry name never leaves the applications folders.
  EXPECT_THROW(a.SetDefaultHandler(".ICO", "../../x.desktop"), AssociationError);
}

TEST_F(AssociationTest, LibraryTypesGetOurMimePackage) {
  FileAssociations a(folders, program);
  // Associating one library type writes a package with the patterns of both, .icl and .cul.
  a.SetAssociation(".ICL", "\"" + program + "\"");
  const std::string xml = ReadText(folders.dataHome + "/mime/packages/tessarine.xml");
  EXPECT_NE(xml.find("<glob pattern=\"*.icl\"/>"), std::string::npos);
  EXPECT_NE(xml.find("<glob pattern=\"*.cul\"/>"), std::string::npos);
  EXPECT_EQ(a.DefaultHandler("application/x-tessarine-icon-library"), "tessarine.desktop");
  // globs2 is generated by update-mime-database, so it can be checked only where that tool is
  // installed. Its lines start with a weight, which the search below leaves out.
  if (HaveProgram("update-mime-database")) {
    const std::string globs = ReadText(folders.dataHome + "/mime/globs2");
    EXPECT_NE(globs.find("application/x-tessarine-icon-library:*.icl"), std::string::npos);
  }
}

TEST_F(AssociationTest, UnwritableStoreIsReportedAndLeavesTheOldList) {
  FileAssociations a(folders, program);
  const std::string before = ReadText(MimeAppsList());
  // The user's applications folder is a file: our entry cannot be written.
  fs::create_directories(folders.dataHome);
  // A file in the folder's place fails for every user, while removed write permission would not
  // stop root.
  WriteText(folders.dataHome + "/applications", "not a folder");
  EXPECT_THROW(a.SetAssociation(".ICO", "\"" + program + "\""), AssociationError);
  // The list must not name an entry that could not be written, so the viewer is still the opener.
  EXPECT_EQ(ReadText(MimeAppsList()), before);
}

TEST(FileType, ValidateFillsGapsAndNamesWhatIsMissing) {
  TFileType t;
  // A missing dot is added; one that is there is not doubled, as the next call shows.
  t.SetFileExtension("ico");
  EXPECT_EQ(t.FileExtension, ".ico");
  t.SetFileExtension(".cur");
  EXPECT_EQ(t.FileExtension, ".cur");
  // Caught by hand because the message names the missing member and is compared too.
  try {
    t.Validate();
    FAIL() << "no program set";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TFileType.OpenWith has not been set");
  }
  TFileType u;
  u.OpenWith = "/opt/x/tessarine.bin";
  try {
    u.Validate();
    FAIL() << "no extension set";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TFileType.FileExtension has not been set");
  }
  // Now both required members are set, and Validate fills the others. The type name is the
  // extension without its dot plus " File", and the DDE application is the file name without
  // folder and suffix: "/opt/x/tessarine.bin" gives "tessarine".
  t.OpenWith = "/opt/x/tessarine.bin";
  t.UseDde = true;
  EXPECT_TRUE(t.Validate());
  EXPECT_EQ(t.FileTypeName, "cur File");
  EXPECT_EQ(t.Verb, "Open");
  EXPECT_EQ(t.MenuCaption, "&Open");
  EXPECT_EQ(t.DdeMessage, "[Open(%1)]");
  EXPECT_EQ(t.DdeApplication, "tessarine");
  EXPECT_EQ(t.DdeTopic, "Server");
}

TEST_F(AssociationTest, FileTypeRegistersOnlyOurOwnEntry) {
  FileAssociations a(folders, program);
  const std::string before = ReadText(MimeAppsList());
  TFileType t;
  t.SetFileExtension(".bmp");
  t.OpenWith = program;
  t.UseDde = true;
  // Registering writes the program's entry but leaves the choice of opener to SetAssociation.
  EXPECT_TRUE(t.Register(a));
  EXPECT_TRUE(fs::exists(OwnEntry()));
  // No default opener changes, and the bitmap type is not claimed.
  EXPECT_EQ(ReadText(MimeAppsList()), before);
  EXPECT_EQ(ReadText(OwnEntry()).find("image/bmp"), std::string::npos);
  TFileType other;
  other.SetFileExtension(".ico");
  other.OpenWith = dir.File("bin/viewer");
  // Refused although the viewer is installed and has an entry of its own.
  EXPECT_THROW(other.Register(a), std::runtime_error);
}

TEST(AssociationList, ItemsAndTheirShownCommand) {
  const AssociationItem item = SplitAssociationItem(".ICO|image/vnd.microsoft.icon||\"/a b/x\" \"%1\"");
  EXPECT_EQ(item.ext, ".ICO");
  EXPECT_EQ(item.type, "image/vnd.microsoft.icon");
  EXPECT_EQ(item.command, "\"/a b/x\" \"%1\"");
  // Splitting and joining give back the same text, including the empty third field and the quotes
  // in the command.
  EXPECT_EQ(AssociationItemText(item), ".ICO|image/vnd.microsoft.icon||\"/a b/x\" \"%1\"");

  struct Case {
    const char* command;
    const char* shown;
  } cases[] = {
      {"\"/a b/x\" \"%1\"", "\"/a b/x\""},  // a quoted program shows only its path
      {"/usr/bin/v %f", "/usr/bin/v %f"},   // no quotes: as it is
      {"v \"%1", "v %1"},                   // a lone quote is dropped
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplistShownCommand(c.command), c.shown) << c.command;
  // Shortened from its start until it fits.
  EXPECT_EQ(ShortenFromStart(std::string("/usr/bin/viewer"), [](const std::string& t) { return t.size() <= 6; }),
            "viewer");
  // When nothing fits, the text shrinks to the empty string and the search ends there, even if the
  // test rejects that as well.
  EXPECT_EQ(ShortenFromStart(std::string("abc"), [](const std::string&) { return false; }), "");
}

TEST(DesktopEntryText, EditsKeepEveryOtherLine) {
  struct Case {
    const char* text;
    const char* group;
    const char* key;
    const char* expected;
  } cases[] = {
      {"", "G", "k", "[G]\nk=v\n"},
      {"# top\n[A]\nx=1\n", "G", "k", "# top\n[A]\nx=1\n\n[G]\nk=v\n"},
      {"[G]\nk=old\nz=2\n", "G", "k", "[G]\nk=v\nz=2\n"},
      {"[G]\na=1\n\n[H]\nk=h\n", "G", "k", "[G]\na=1\nk=v\n\n[H]\nk=h\n"},
      {"[G]\r\nk = old\r\n", "G", "k", "[G]\r\nk=v\n"},
  };
  // A missing group is appended after a blank line, and a new key goes after the group's last key,
  // before the blank line that follows. The same key in another group stays as it is. A replaced
  // line is written as "k=v" with a plain line feed, even where the other lines end in a carriage
  // return and line feed.
  for (const Case& c : cases) {
    EXPECT_EQ(SetKeyFileValue(c.text, c.group, c.key, "v"), c.expected) << c.text;
    EXPECT_EQ(KeyFileValue(SetKeyFileValue(c.text, c.group, c.key, "v"), c.group, c.key).value_or(""), "v");
  }
  // A key counts only within the group asked for.
  EXPECT_FALSE(KeyFileValue("[H]\nk=1\n", "G", "k").has_value());
}

TEST(DesktopEntryText, ExecWordsRoundTrip) {
  for (const std::string& word :
       {std::string("/usr/bin/x"), std::string("/a b/c"), std::string("q\"u`o$t\\e"), std::string("")}) {
    // The empty word has to be quoted, or the line would split into one word instead of two.
    const std::string line = QuoteExecWord(word) + " %f";
    auto words = SplitExecLine(line);
    ASSERT_TRUE(words.has_value()) << line;
    ASSERT_EQ(words->size(), 2u) << line;
    EXPECT_EQ((*words)[0], word) << line;
  }
  // Percent signs are doubled for the field codes and splitting does not undo that, so the round
  // trip above has no word with one.
  EXPECT_EQ(QuoteExecWord("50%"), "50%%");
  // A quote that is not closed gives no words at all rather than a guess.
  EXPECT_FALSE(SplitExecLine("\"/never closed %f").has_value());
}

// The installer script of Distribute Icons: its lines and the values it refuses.

#include "publish/installer_script.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

// Gives every test a set of values that the script builder accepts, so a test changes just the
// fields it is about. ExeName matches the name of the one entry in Files, which is what lets the
// menu and desktop entries be written. Logo, Licence and the two check boxes keep the struct's own
// initial values.
TInstallerScriptValues Defaults(const std::string& programFolder) {
  TInstallerScriptValues v;
  v.Title = "DivevAziduze";
  v.Version = "Version 1.0";
  v.Notice = "copyright 2004";
  v.Folder = "Divevaziduze";
  v.Group = "Divevaziduze";
  v.ProgramFolder = programFolder;
  v.LogoColour = "Teal";
  v.BackColour = "Blue";
  v.Files = {"/c/Viewer.Exe"};
  v.ExeName = "Viewer.Exe";
  return v;
}

}  // namespace

TEST(InstallerScript, LinesFollowTheBoxesAndQuoteValues) {
  TempDir program;
  const std::string folder = program.Path() + "/";
  TInstallerScriptValues v = Defaults(folder);
  std::vector<std::string> lines = InstallerScriptLines(v);
  // Asserted, not expected, because the fixed indexes below would read past the end of a shorter
  // list.
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[10], "alwayscreateuninstallicon=1");
  EXPECT_EQ(lines[13], "WindowShowCaption=0");  // no picture beside the program

  // The picture is found whatever the case of its name; the logo wins when it exists.
  WriteText(program.File("WizImage.BMP"), "BM");
  lines = InstallerScriptLines(v);
  EXPECT_EQ(lines[13], "WizardImageFile=" + folder + "WizImage.BMP");
  v.Logo = program.File("logo.bmp");
  WriteText(v.Logo, "BM");
  // This file is never created, so its LicenseFile line must be left out.
  v.Licence = program.File("missing.txt");
  lines = InstallerScriptLines(v);
  EXPECT_EQ(lines[13], "WizardImageFile=" + v.Logo);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LicenseFile=" + v.Licence), 0);

  // Clearing the uninstaller box turns the uninstaller off and drops its deletions.
  v.Uninstaller = false;
  // With the desktop entry off and the uninstall section gone, the menu entry is the last line,
  // which lines.back() relies on.
  v.DesktopIcon = false;
  // An opening brace starts a constant such as {pf}, so one in a value is doubled while the
  // closing brace stays single: My {Icons} becomes My {{Icons}.
  v.Folder = "My {Icons}";
  // Quotes are doubled just where the value sits inside quotes: DefaultGroupName keeps "hi" as
  // typed, the Name of the menu entry gets ""hi"".
  v.Group = "Say \"hi\" {now}";
  // VIEWER.exe still counts as Viewer.Exe, and the entry keeps the spelling of ExeName.
  v.Files = {"/c/a \"b\".ico", "/c/VIEWER.exe"};
  lines = InstallerScriptLines(v);
  EXPECT_EQ(lines[5], "DefaultDirName={pf}\\My {{Icons}");
  EXPECT_EQ(lines[6], "DefaultGroupName=Say \"hi\" {{now}");
  EXPECT_EQ(lines[10], "Uninstallable=0");
  EXPECT_EQ(lines.back(),
            "Name: \"{group}\\Say \"\"hi\"\" {{now}\"; Filename: \"{app}\\Viewer.Exe\"; WorkingDir: \"{app}\"");
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "Source: \"/c/a \"\"b\"\".ico\"; DestDir: \"{app}\"; Flags: isreadme"),
      lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "[UninstallDelete]"), lines.end());
}

// Files installed one by one (no collection program among them) get no menu or desktop entry:
// it would start a program the installer never puts there.
TEST(InstallerScript, EntriesOnlyForTheProgramTheInstallerInstalls) {
  TempDir program;
  TInstallerScriptValues v = Defaults(program.Path() + "/");
  v.Files = {"/c/a.ico", "/c/Readme.txt"};
  v.ExeName = "Files.exe";
  std::vector<std::string> lines = InstallerScriptLines(v);
  auto icons = std::find(lines.begin(), lines.end(), "[Icons]");
  ASSERT_NE(icons, lines.end());
  // The [Icons] heading stays even with no entries, so the next section follows it directly.
  EXPECT_EQ(*(icons + 1), "[UninstallDelete]");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("Files.exe") != std::string::npos; }),
            0);

  // The match ignores folder and case: /out/files.EXE is enough for Files.exe.
  v.Files.push_back("/out/files.EXE");
  lines = InstallerScriptLines(v);
  icons = std::find(lines.begin(), lines.end(), "[Icons]");
  ASSERT_NE(icons, lines.end());
  EXPECT_EQ(*(icons + 1), "Name: \"{group}\\Divevaziduze\"; Filename: \"{app}\\Files.exe\"; WorkingDir: \"{app}\"");
  EXPECT_EQ(*(icons + 2),
            "Name: \"{userdesktop}\\Divevaziduze\"; Filename: \"{app}\\Files.exe\"; WorkingDir: \"{app}\"");
}

// A line break in a value would start a script line of its own: the title case would open a second
// [Files] section.
TEST(InstallerScript, RefusesValuesThatWouldChangeTheScript) {
  struct Case {
    const char* what;
    std::function<void(TInstallerScriptValues&)> set;
  } cases[] = {
      {"empty folder", [](auto& v) { v.Folder = ""; }},
      {"absolute folder", [](auto& v) { v.Folder = "/opt/x"; }},
      {"backslash-absolute folder", [](auto& v) { v.Folder = "\\x"; }},
      {"drive folder", [](auto& v) { v.Folder = "C:x"; }},
      {"climbing folder", [](auto& v) { v.Folder = "a\\..\\..\\x"; }},
      {"climbing folder with slash", [](auto& v) { v.Folder = "../x"; }},
      {"folder with a line break", [](auto& v) { v.Folder = "a\nb"; }},
      {"group with a backslash", [](auto& v) { v.Group = "a\\b"; }},
      {"climbing group", [](auto& v) { v.Group = ".."; }},
      {"group with a line break", [](auto& v) { v.Group = "a\rb"; }},
      {"title with a line break", [](auto& v) { v.Title = "a\n[Files]"; }},
      {"file with a line break", [](auto& v) { v.Files = {"/a\nb"}; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Fresh values for each case, or the bad field of an earlier one would cause the throw.
    TInstallerScriptValues v = Defaults("/p/");
    k.set(v);
    EXPECT_THROW(InstallerScriptLines(v), EInstallerScriptError);
  }
  TInstallerScriptValues ok = Defaults("/p/");
  // Two dots inside a longer name do not climb, and a folder may be nested, though a group with a
  // backslash is refused.
  ok.Folder = "Icons\\Sub..folder";
  EXPECT_NO_THROW(InstallerScriptLines(ok));
}

#include "publish/setup_compiler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/byte_order.h"
#include "tests/publish/setup_fixture.h"

namespace {

std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

struct Installer {
  std::vector<uint8_t> bytes;
  TLoaderTable table;
  std::vector<std::string> messages;
  TSetupData data;
};

Installer ReadInstaller(const std::string& path) {
  Installer i;
  i.bytes = ReadBytes(path);
  i.table = ReadLoaderTable(i.bytes.data(), i.bytes.size());
  size_t pos = i.table.MessagesOffset;
  i.messages = ReadMessagesBlock(i.bytes.data(), i.bytes.size(), pos);
  EXPECT_EQ(pos, i.table.SetupDataOffset);
  i.data = ReadSetupData(i.bytes.data(), i.bytes.size(), pos);
  EXPECT_EQ(pos + kLoaderTableSize, i.bytes.size());
  return i;
}

}  // namespace

TEST(SetupCompiler, SetupDirectiveErrorsNameTheirLine) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
    // Counted from 1, with 0 for an error that belongs to no single script line. "MinVersion=4.,4"
    // is malformed and gives 6, while "MinVersion=3.1,4" is well formed, is refused only after
    // reading, and gives 0.
    int line;
  } cases[] = {
      {{"[Setup]", "AppName=A", "AppVerName=A 1", "DefaultDirName=x"},
       "ERROR: Required [Setup] section directive \"Bits\" not specified",
       0},
      {With(SetupFixture::Minimal(), {"AllowNoIcons=yes"}), "ERROR: Line 6:\r\n\r\nAllowNoIcons is invalid", 6},
      {With(SetupFixture::Minimal(), {"allownoicons=2"}), "ERROR: Line 6:\r\n\r\nallownoicons is invalid", 6},
      {With(SetupFixture::Minimal(), {"; note", "AppName=Again"}),
       "ERROR: Line 7:\r\n\r\n[Setup] section directive \"AppName\" already specified", 7},
      {With(SetupFixture::Minimal(), {"Colour=1"}),
       "ERROR: Line 6:\r\n\r\nUnrecognized [Setup] section directive \"Colour\"", 6},
      {{"[Setup]", "Bits=16"},
       "ERROR: Line 2:\r\n\r\nYou need to use the 16-bit compiler to compile a 16-bit installation",
       2},
      {{"[Setup]", "Bits=64"}, "ERROR: Line 2:\r\n\r\n[Setup] section directive \"Bits\" must be either 16 or 32", 2},
      {With(SetupFixture::Minimal(), {"CompressLevel=10"}), "ERROR: Line 6:\r\n\r\nCompressLevel is invalid", 6},
      {With(SetupFixture::Minimal(), {"DiskSize=262143"}), "ERROR: Line 6:\r\n\r\nDiskSize must be at least 262144", 6},
      {With(SetupFixture::Minimal(), {"DiskClusterSize=0"}),
       "ERROR: Line 6:\r\n\r\nDiskClusterSize must be between 1 and 32768", 6},
      {With(SetupFixture::Minimal(), {"ReserveBytes=-1"}), "ERROR: Line 6:\r\n\r\nReserveBytes is invalid", 6},
      {With(SetupFixture::Minimal(), {"MinVersion=4.,4"}), "ERROR: Line 6:\r\n\r\nMinVersion is invalid", 6},
      {With(SetupFixture::Minimal(), {"MinVersion=4 4"}), "ERROR: Line 6:\r\n\r\nMinVersion is invalid", 6},
      {With(SetupFixture::Minimal(), {"OnlyBelowVersion=256,0"}), "ERROR: Line 6:\r\n\r\nOnlyBelowVersion is invalid",
       6},
      {With(SetupFixture::Minimal(), {"BackColor=clPink"}), "ERROR: Line 6:\r\n\r\nBackColor is invalid", 6},
      {With(SetupFixture::Minimal(), {"OutputDir=\"\""}), "ERROR: Line 6:\r\n\r\nOutputDir is invalid", 6},
      {With(SetupFixture::Minimal(), {"MinVersion=3.1,4"}),
       "ERROR: Minimum Windows version specified by MinVersion must be at least 4.0", 0},
      {With(SetupFixture::Minimal(), {"MinVersion=4,3.5"}),
       "ERROR: Minimum NT version specified by MinVersion must be at least 3.51", 0},
      {{"[Setup]", "Bits=32", "AppVerName=A 1", "DefaultDirName=x"},
       "ERROR: Required [Setup] section directive \"AppName\" not specified",
       0},
      {{"[Setup]", "Bits=32", "AppName=A", "AppVerName=A 1"},
       "ERROR: Required [Setup] section directive \"DefaultDirName\" not specified",
       0},
      {{"[Setup]", "Bits=32", "AppName=A", "AppVerName=A 1", "DefaultDirName=C:\\A (x)", "MinVersion=4,3.51"},
       "ERROR: DefaultDirName cannot include any of these characters:\r\n\r\n, ( ) [ ]\r\n\r\nunless support for "
       "Windows NT 3.x is disabled by using the MinVersion [Setup] section option, i.e. \"MinVersion=4,4\"",
       0},
      {With(SetupFixture::Minimal(), {std::string(4096, 'x')}), "ERROR: Line 6:\r\n\r\nLine too long", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    // A new fixture for each case starts with an empty status list, so the last entry inspected
    // below was written by this compile.
    SetupFixture f;
    ESetupCompilerError e = f.Fail(c.lines);
    EXPECT_EQ(std::string(e.what()), c.message);
    EXPECT_EQ(e.LineNumber, c.line);
    // Calling back() on an empty vector is undefined, so this has to stop the test rather than
    // merely record a failure. Only the first 20 characters are compared next, which leaves the
    // rest of the abort line free to change.
    ASSERT_FALSE(f.status.empty());
    EXPECT_EQ(f.status.back().substr(0, 20), "*** Compile aborted.");
  }
}

// Shows how loosely a directive may be written: names in any case, blanks before the name and
// around "=", 1 and 0 for yes and no, and quotes that are stripped from the value. The long
// comment line is 4095 characters, the longest length accepted here, since 4096 is refused as too
// long. The closing [Messages] header ends the section.
TEST(SetupCompiler, DirectivesFillTheHeader) {
  SetupFixture f;
  TSetupCompiler c;
  f.Compile(With(SetupFixture::Minimal(),
                 {"alwayscreateuninstallicon=1", "Uninstallable=0", "  WindowShowCaption = 0", "MinVersion=4.1,4",
                  "OnlyBelowVersion= 5.01 , 0", "BackColor=clRed", "WizardImageBackColor=$00FF00", "Password=123456789",
                  "ExtraDiskSpaceRequired=1000", "UninstallIconName=\"Remove it\"",
                  "DefaultGroupName=", "AppCopyright=(c) me", ";" + std::string(4094, 'y'), "[Messages]"}),
            &c);
  const TInstallHeader& h = c.Data().Header;
  // The options start from the defaults and each directive sets or clears its own bit. shPassword
  // has no yes/no directive in this script; giving a Password turns it on.
  EXPECT_EQ(h.Options, (kDefaultSetupOptions | shAlwaysCreateUninstallIcon | shPassword) &
                           ~(shUninstallable | shWindowShowCaption));
  // A single digit after the dot counts as tenths, so 4.1 means minor 10 and gives 0x040A, while
  // 5.01 means minor 1 and gives 0x0501. Blanks around the comma in "5.01 , 0" do no harm.
  EXPECT_EQ(h.MinVersion, MakeVersionPair(0x040A, 0x0400));
  EXPECT_EQ(h.OnlyBelowVersion, MakeVersionPair(0x0501, 0));
  // Red sits in the lowest byte and blue in the highest, so clRed is 0x0000FF, not 0xFF0000. A "$"
  // value is taken as hexadecimal in that same order.
  EXPECT_EQ(h.BackColor, 0x0000FFu);
  EXPECT_EQ(h.WizardImageBackColor, 0x00FF00u);
  // The header carries a CRC-32 of the password. 0xCBF43926 is the well-known check value of that
  // checksum for the digits 1 to 9, so the expected number does not depend on the compiler's own
  // routine.
  EXPECT_EQ(h.PasswordCrc, 0xCBF43926u);
  EXPECT_EQ(h.ExtraDiskSpaceRequired, 1000u);
  EXPECT_EQ(h.UninstallIconName, "Remove it");
  // An empty DefaultGroupName is accepted and replaced by "(Default)", and a script that names no
  // base filename gets "setup".
  EXPECT_EQ(h.DefaultGroupName, "(Default)");
  EXPECT_EQ(h.BaseFilename, "setup");
  // Without Uninstallable no uninstaller goes in.
  EXPECT_TRUE(c.Data().Files.empty());
}

TEST(SetupCompiler, VersionPairsColoursAndAdvice) {
  struct {
    const char* text;
    bool ok;
    // The first version fills the low 16 bits and the second the high 16 bits; within each, the
    // major number is the high byte and the minor the low byte. "4, 3.51" gives 0x0400 for the
    // first and 3 and 51, or 0x0333, for the second, together 0x03330400. "4.01,4.10" shows that
    // 4.10 equals 4.1, both with minor 10.
    uint32_t pair;
  } pairs[] = {{"4.1,4", true, 0x0400040A},
               {"4.01,4.10", true, 0x040A0401},
               {"4, 3.51", true, 0x03330400},
               {"0,4", true, 0x04000000},
               {"4.", false, 0},
               {"4.1,", false, 0},
               {"4.100,4", false, 0},
               {"a,4", false, 0},
               {"4.1.2,4", false, 0}};
  for (auto p : pairs) {
    // The output is compared only for accepted text, so these rows promise nothing about what a
    // failed parse leaves in v. The refused rows cover a dot or comma with nothing after it, a
    // minor of 100, a letter and a second dot.
    TSetupVersionPair v = 0;
    EXPECT_EQ(ParseVersionPair(p.text, v), p.ok) << p.text;
    if (p.ok) {
      EXPECT_EQ(v, p.pair) << p.text;
    }
  }
  // Formatting reverses the tenths rule: minor 10 prints as "1" and minor 1 as "01", since
  // printing both as "1" would make 4.1 and 4.01 look alike. Minor 0 still prints its digit,
  // giving "4.0".
  EXPECT_EQ(FormatVersionWord(0x0400), "4.0");
  EXPECT_EQ(FormatVersionWord(0x040A), "4.1");
  EXPECT_EQ(FormatVersionWord(0x0401), "4.01");
  EXPECT_EQ(FormatVersionWord(0x0333), "3.51");

  // Three spellings are accepted: a name starting with "cl" in any case, hexadecimal after "$",
  // and plain decimal. A bare "cl" or "$" has nothing to convert and fails, and so does "12x",
  // because the whole text has to be a number.
  struct {
    const char* text;
    bool ok;
    uint32_t colour;
  } colours[] = {{"clBlue", true, 0xFF0000},
                 {"CLTEAL", true, 0x808000},
                 {"clMoneyGreen", true, 0xC0DCC0},
                 {"$808000", true, 0x808000},
                 {"255", true, 255},
                 {"cl", false, 0},
                 {"clTurquoise", false, 0},
                 {"$", false, 0},
                 {"12x", false, 0}};
  for (auto c : colours) {
    uint32_t v = 0;
    EXPECT_EQ(ParseColourText(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.colour) << c.text;
    }
  }
}

TEST(SetupCompiler, SectionsAreFoundOnceAndEndAtTheNextHeader) {
  SetupFixture f;
  // Both sources exist on purpose. If the repeated [FILES] section were read as well, b.txt would
  // show up as a second file entry.
  f.Source("a.txt", "A");
  f.Source("b.txt", "B");
  TSetupCompiler c;
  // Uninstallable=0 keeps the uninstaller out of the file list, so the count below covers script
  // entries alone. The second AppName sits under a repeated header and neither replaces the first
  // nor raises the "already specified" error. The junk under [Other] is passed over without an
  // error.
  f.Compile({"[Setup]", "Bits=32", "AppName=A", "AppVerName=A 1", "DefaultDirName=x", "Uninstallable=0", "[Files]",
             "Source: a.txt; DestDir: {app}", "[ Setup ]", "AppName=Ignored", "[FILES]",
             "Source: b.txt; DestDir: {app}", "[Other]", "junk without meaning"},
            &c);
  ASSERT_EQ(c.Data().Files.size(), 1u);
  // The destination is DestDir, a backslash and the source's file name, because the entry gives no
  // DestName.
  EXPECT_EQ(c.Data().Files[0].DestName, "{app}\\a.txt");
  EXPECT_EQ(c.Data().Header.AppName, "A");
}

TEST(SetupCompiler, MessagesComeFromTheFileAndTheScript) {
  SetupFixture f;
  TSetupCompiler c;
  f.Compile(With(SetupFixture::Minimal(), {"Uninstallable=0", "[Messages]", "ButtonNext=Go %non==ward",
                                           "buttonback==Back", "AboutSetupNote=%n"}),
            &c);
  // The line is split at its first "=", and later ones belong to the text: "buttonback==Back"
  // leaves "=Back". In the text "%n" becomes a line break even in the middle of a word, so "%non"
  // turns into a break followed by "on".
  EXPECT_EQ(c.MessageTexts()[msgButtonNext], "Go \r\non==ward");
  EXPECT_EQ(c.MessageTexts()[msgButtonBack], "=Back");
  EXPECT_EQ(c.MessageTexts()[msgAboutSetupNote], "\r\n");
  EXPECT_EQ(c.MessageTexts()[msgButtonOK], "OK");  // from the default file

  struct {
    std::string line;
    std::string message;
    int lineNumber;
  } cases[] = {
      {"ButtonNext", "ERROR: Line 8:\r\n\r\nMissing \"=\" separator between message name and text", 8},
      {"ButtonSideways=x",
       "ERROR: Line 8:\r\n\r\nMessage name \"ButtonSideways\" is not recognized by this version of the installer "
       "system",
       8},
  };
  for (const auto& k : cases) {
    SetupFixture g;
    ESetupCompilerError e = g.Fail(With(SetupFixture::Minimal(), {"Uninstallable=0", "[Messages]", k.line}));
    EXPECT_EQ(std::string(e.what()), k.message);
    EXPECT_EQ(e.LineNumber, k.lineNumber);
  }

  // A messages file that lacks a text: the error names it; its own line numbers never become
  // the script's line.
  SetupFixture g;
  // The "compiler:" prefix makes the name resolve against the program folder, so the file is
  // written there and not beside the script. It holds one known text and lacks others, which gets
  // it past the reading stage and into the check for completeness.
  WriteText(g.program.File("SHORT.ISL"), "[Messages]\r\nButtonOK=OK\r\n");
  ESetupCompilerError e = g.Fail(With(SetupFixture::Minimal(), {"MessagesFile=compiler:SHORT.ISL"}));
  EXPECT_EQ(std::string(e.what()),
            "ERROR: Message name \"AboutSetupMenuItem\" is required by this version of the installer system");
  EXPECT_EQ(e.LineNumber, 0);
  WriteText(g.program.File("BAD.ISL"), "[Messages]\r\nButtonOK=OK\r\nNoSuchMessage=x\r\n");
  e = g.Fail(With(SetupFixture::Minimal(), {"MessagesFile=compiler:BAD.ISL"}));
  EXPECT_EQ(std::string(e.what()).substr(0, 18), "ERROR: Line 3:\r\n\r\n");
  EXPECT_EQ(e.LineNumber, 0);
}

// Covers the parameter syntax shared by the entry sections, then the rules of single sections.
// Inside quotes a doubled quote stands for one quote, so "a""b" parses and is refused only because
// Name may not contain quotes. Likewise "{{" is a literal brace and starts no constant. Some
// constants depend on the version range: {userappdata} is refused under the default range for
// needing 4.1, but passes with MinVersion 0,4.
TEST(SetupCompiler, EntryLineSyntaxAndConstants) {
  // Built with the compiler's own helper, so these rows check when the advice appears and for
  // which versions, not its wording.
  const std::string advice40 = MinVersionAdvice(0x0400, 0x0400);
  struct Case {
    std::vector<std::string> extra;
    std::string message;  // after "ERROR: Line N:\r\n\r\n"; empty: accepted
  } cases[] = {
      {{"[Dirs]", "Name: {app}\\x; Flags: uninsneveruninstall uninsalwaysuninstall"},
       "Parameter \"Flags\" cannot have both the \"uninsneveruninstall\" and \"uninsalwaysuninstall\" flags"},
      {{"[Dirs]", "Name: {app}\\x; Flags: sometimes"}, "Parameter \"Flags\" includes an unknown flag"},
      {{"[Dirs]", "Name"}, "Specified parameter \"Name\" has no value"},
      {{"[Dirs]", "Name: x; name: y"}, "Cannot have multiple \"Name\" parameters"},
      {{"[Dirs]", "Nome: x"}, "Unrecognized parameter name \"Nome\""},
      {{"[Dirs]", "Flags: deleteafterinstall"}, "Required parameter \"Name\" not specified"},
      {{"[Dirs]", "Name: \"\""}, "Parameter \"Name\" is empty"},
      {{"[Dirs]", "Name: \"a\" b"}, "Mismatched or misplaced quotes on parameter \"Name\""},
      {{"[Dirs]", "Name: x\"a\""}, "Mismatched or misplaced quotes on parameter \"Name\""},
      {{"[Dirs]", "Name: \"abc"}, "Missing closing quote on parameter \"Name\""},
      {{"[Dirs]", "Name: \"a\"\"b\""}, "Parameter \"Name\" cannot include quotes (\")"},
      {{"[Dirs]", "Name: {app}\\{{x}"}, ""},
      {{"[Dirs]", "Name: {app\\x"},
       "A \"}\" is missing at the end of the constant \"app\\x\".\r\n\r\nUse two consecutive \"{\" characters if you "
       "are trying to embed a single \"{\" and not a constant"},
      {{"[Dirs]", "Name: {}\\x"},
       "Unknown constant \"\".\r\n\r\nUse two consecutive \"{\" characters if you are trying to embed a single \"{\" "
       "and not a constant"},
      {{"[Dirs]", "Name: {olddata}\\x"}, "The constant \"olddata\" cannot be used here"},
      {{"[Dirs]", "Name: {%PATH}\\x; MinVersion: 4,4"}, ""},
      {{"[Dirs]", "Name: {userdesktop}\\x"}, ""},
      {{"[Dirs]", "Name: {userdesktop}\\x; MinVersion: 3.1,3.51"},
       "The constant \"userdesktop\" is used.\r\n\r\n" + advice40},
      {{"[Dirs]", "Name: {userappdata}\\x"},
       "The constant \"userappdata\" is used.\r\n\r\n" + MinVersionAdvice(0x040A, 0x0400)},
      {{"[Dirs]", "Name: x; MinVersion: 4.x,4"}, "Parameter \"MinVersion\" is not a valid value"},
      {{"[Icons]", "Name: {group}\\A; Filename: {app}\\a; IconIndex: 1x"},
       "Parameter \"IconIndex\" is not a valid integer"},
      {{"[Icons]", "Name: NoPath; Filename: {app}\\a; MinVersion: 4,4"},
       "Parameter \"IconName\" must include a path for the icon, for example, \"{group}\\My Icon\""},
      {{"[Icons]", "Name: {group}\\Sub\\A; Filename: {app}\\a; MinVersion: 4,3.51"},
       "Parameter \"IconName\" must begin with \"{group}\\\" and cannot include any further occurances of these "
       "characters:\r\n\r\n\\ { }\r\n\r\nunless support for Windows NT 3.x is disabled by using the MinVersion [Setup] "
       "section option, i.e. \"MinVersion=4,4\""},
      {{"[INI]", "Filename: {win}\\a.ini; Section: S; Flags: uninsdeletesection uninsdeletesectionifempty"},
       "Parameter \"Flags\" cannot have both the \"uninsdeletesection\" and \"uninsdeletesectionifempty\" flags"},
      {{"[Registry]", "Root: HKXX; Subkey: A"}, "Parameter \"Root\" is not a valid value"},
      {{"[Registry]", "Root: HKCU; Subkey: \\A"}, "Parameter \"Subkey\" cannot begin with a backslash (\\)"},
      {{"[Registry]", "Root: HKCU; Subkey: A; ValueType: dword; ValueData: 12z"},
       "Parameter \"ValueData\" is not a valid value"},
      {{"[Registry]", "Root: HKCU; Subkey: A; ValueType: binary; ValueData: 1 22"},
       "Parameter \"ValueData\" is not a valid value"},
      {{"[Registry]", "Root: HKCU; Subkey: A; ValueType: string; ValueData: \"{olddata};x\""}, ""},
      {{"[Registry]", "Root: HKCU; Subkey: A; ValueType: string; ValueData: {break}"},
       "The constant \"break\" cannot be used here"},
      {{"[Registry]", "Root: HKCU; Subkey: A; Flags: uninsdeletevalue uninsclearvalue"},
       "Parameter \"Flags\" cannot have both the \"uninsdeletevalue\" and \"uninsclearvalue\" flags"},
      {{"[InstallDelete]", "Type: everything; Name: x"}, "Parameter \"Type\" is not a valid value"},
      // A deletion of a whole folder constant, or of everything directly in one, would take the
      // user's own folder with it.
      {{"[InstallDelete]", "Type: filesandordirs; Name: \"{userappdata}\"; MinVersion: 0,4"},
       "Parameter \"Name\" would delete all of {userappdata}"},
      {{"[InstallDelete]", "Type: files; Name: \"{userdocs}\\*\"; MinVersion: 0,4"},
       "Parameter \"Name\" would delete all of {userdocs}"},
      {{"[InstallDelete]", "Type: filesandordirs; Name: {app}\\"}, "Parameter \"Name\" would delete all of {app}"},
      {{"[InstallDelete]", "Type: files; Name: {app}/./*.*"}, "Parameter \"Name\" would delete all of {app}"},
      {{"[InstallDelete]", "Type: files; Name: {userdesktop}\\**"},
       "Parameter \"Name\" would delete all of {userdesktop}"},
      {{"[InstallDelete]", "Type: files; Name: {app}\\*.old"}, ""},
      {{"[InstallDelete]", "Type: filesandordirs; Name: {userappdata}\\Icons; MinVersion: 0,4"}, ""},
      {{"[InstallDelete]", "Type: filesandordirs; Name: {app}\\cache\\*"}, ""},
      // The uninstaller removes only what its log lists; its own folder is a usual line.
      {{"[UninstallDelete]", "Type: filesandordirs; Name: {app}"}, ""},
      {{"[UninstallDelete]", "Name: x"}, "Required parameter \"Type\" not specified"},
      {{"[Run]", "Filename: {app}\\x; Flags: nowait hurry"}, "Parameter \"Flags\" includes an unknown flag"},
      {{"[Files]", "Source: \"a\"\"b.txt\"; DestDir: {app}"}, "Parameter \"Source\" cannot include quotes (\")"},
      {{"[Files]", "Source: a.txt; DestDir: {tmp}\\x; Flags: isreadme"},
       "Parameter \"Flags\" cannot have the \"isreadme\" flag on a file copied to the {tmp} directory, or when the "
       "\"deleteafterinstall\" flag is used"},
      {{"[Files]", "Source: a.txt; DestDir: {app}; DestName: x\\y"},
       "Parameter \"DestName\" cannot include backslashes (\\)"},
      {{"[Files]", "Source: *.txt; DestDir: {app}; DestName: y"},
       "Parameter \"DestName\" cannot be specified if the \"Source\" parameter contains wildcards"},
      {{"[Files]", "Source: a.txt; DestDir: {app}; Flags: external"},
       "Parameter \"Source\" must include a path for the filename when the flag \"external\" is used"},
      {{"[Files]", "Source: {src}\\*.txt; DestDir: {app}; Flags: external"},
       "Parameter \"Source\" can't include wildcards when the flag \"external\" is used"},
      {{"[Files]", "Source: a.txt; DestDir: {app}; Attribs: readonly secret"},
       "Parameter \"Attribs\" includes an unknown flag"},
      {{"[Files]", "Source: a.txt; DestDir: {app}; Flags: restartreplace regserver; MinVersion: 4,3.51"},
       "Parameter \"Flags\" has both the \"restartreplace\" and \"registerserver\" flags.\r\n\r\n" + advice40},
      {{"[Files]", "Source: *.none; DestDir: {app}"}, "No files found matching"},
      {{"[Files]", "Source: missing.txt; DestDir: {app}"}, "Source file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.back());
    SetupFixture f;
    // Gives the [Files] rows a real source, so that a row about flags or DestName is not stopped
    // by an absent file. The rows for "*.none" and "missing.txt" rely on nothing else being here.
    f.Source("a.txt", "A");
    std::vector<std::string> lines = With(SetupFixture::Minimal(), {"Uninstallable=0"});
    lines = With(lines, c.extra);
    if (c.message.empty()) {
      EXPECT_NO_THROW(f.Compile(lines));
      continue;
    }
    ESetupCompilerError e = f.Fail(lines);
    std::string prefix = "ERROR: Line 8:\r\n\r\n";
    // Only the beginning is compared, as long as the prefix and the expected text together. That
    // lets a row such as "Source file" leave out the rest of a message that may hold a path in a
    // temporary folder.
    EXPECT_EQ(std::string(e.what()).substr(0, prefix.size() + c.message.size()), prefix + c.message);
    EXPECT_EQ(e.LineNumber, 8);
  }
}

// One entry or more per section, each chosen to show a default, a conversion or a number stored
// for a keyword. The literal numbers are deliberate where they appear: they pin the stored values,
// so renumbering a keyword fails here.
TEST(SetupCompiler, EntryRecordsTakeTheirFields) {
  SetupFixture f;
  f.Source("a.txt", "A");
  TSetupCompiler c;
  f.Compile(With(SetupFixture::Minimal(),
                 {"Uninstallable=0", "MinVersion=4.1,4", "[Icons]",
                  "Name: \"{group}\\My Icon\"; Filename: {app}\\a.txt; IconIndex: -2; Flags: runminimized useapppaths",
                  "[INI]", "Filename: {win}\\x.ini; Section: S; Key: K; String: \"v;w\"", "[Registry]",
                  "Root: hklm; Subkey: Software\\A; ValueType: dword; ValueData: $10",
                  "Root: HKCC; Subkey: B; ValueType: binary; ValueData: 01 ff  7A",
                  "Root: HKCU; Subkey: C; ValueType: multisz; ValueData: a{break}b", "[Run]",
                  "Filename: {app}\\a.txt; Flags: waituntilidle shellexec", "[UninstallRun]",
                  "Filename: x; Flags: nowait", "[InstallDelete]", "Type: dirifempty; Name: {app}\\old", "[Files]",
                  "Source: a.txt; DestDir: {app}; CopyMode: alwaysskipifsameorolder; Attribs: hidden system; "
                  "FontInstall: My Font; Flags: isreadme",
                  "Source: {src}\\extra.dat; DestDir: {app}\\sub\\; Flags: external; OnlyBelowVersion: 5,5"}),
            &c);
  const TSetupData& d = c.Data();
  ASSERT_EQ(d.Icons.size(), 1u);
  EXPECT_EQ(d.Icons[0].Name, "{group}\\My Icon");
  EXPECT_EQ(d.Icons[0].IconIndex, -2);
  EXPECT_EQ(d.Icons[0].Flags, 0x0A);
  // The icon line has no MinVersion of its own and takes the one from [Setup], 4.1,4. The second
  // file entry further down shows an entry's own OnlyBelowVersion being stored.
  EXPECT_EQ(d.Icons[0].MinVersion, MakeVersionPair(0x040A, 0x0400));
  // A semicolon inside quotes is part of the value and does not start a new parameter.
  EXPECT_EQ(d.Inis[0].String, "v;w");
  // The line gives no Flags, so this bit is set by the compiler itself.
  EXPECT_EQ(d.Inis[0].Flags, 0x10);
  EXPECT_EQ(d.Registry[0].Root, 0x80000002u);
  // A dword is stored as four bytes, lowest first: $10 is 16, giving 10 00 00 00. The explicit
  // length is needed because a plain literal would end at its first zero byte.
  EXPECT_EQ(d.Registry[0].ValueData, std::string("\x10\0\0\0", 4));
  EXPECT_EQ(d.Registry[1].Root, 0x80000005u);
  // Binary data is read as pairs of hexadecimal digits in either case, with one or more blanks
  // between them. "01 ff  7A" gives three bytes, whereas "1 22" is refused in the syntax test
  // because a lone digit is no pair.
  EXPECT_EQ(d.Registry[1].ValueData, "\x01\xff\x7a");
  // {break} is accepted in multisz data, while the syntax test shows the same constant refused for
  // a plain string value.
  EXPECT_EQ(d.Registry[2].ValueType, 5);
  EXPECT_EQ(d.Runs[0].Wait, 2);
  EXPECT_EQ(d.Runs[0].Flags, 1);
  EXPECT_EQ(d.UninstallRuns[0].Wait, 1);
  EXPECT_EQ(d.InstallDeletes[0].DeleteType, 2);
  ASSERT_EQ(d.Files.size(), 2u);
  EXPECT_EQ(d.Files[0].DestName, "{app}\\a.txt");
  EXPECT_EQ(d.Files[0].CopyMode, 3);
  // The Windows attribute bits are added together: hidden is 2 and system is 4, so the record
  // holds 6.
  EXPECT_EQ(d.Files[0].Attribs, 6u);
  EXPECT_EQ(d.Files[0].FontInstall, "My Font (TrueType)");
  EXPECT_EQ(d.Files[0].Flags, foIsReadme);
  // An external file is not packed into the installer, so it has no location and is marked with
  // -1. This is why two file entries leave a single location below. Its source text keeps {src}
  // unexpanded.
  EXPECT_EQ(d.Files[1].LocationIndex, -1);
  EXPECT_EQ(d.Files[1].SourceText, "{src}\\extra.dat");
  // DestDir ends in a backslash here, and no second one is added before the file name.
  EXPECT_EQ(d.Files[1].DestName, "{app}\\sub\\extra.dat");
  EXPECT_EQ(d.Files[1].OnlyBelowVersion, MakeVersionPair(0x0500, 0x0500));
  ASSERT_EQ(d.Locations.size(), 1u);
  EXPECT_EQ(d.Locations[0].VersionState, 2);  // a text file has no version block
}

TEST(SetupCompiler, WildcardsDuplicatesAndTheRuntimeEntries) {
  SetupFixture f;
  // The sources are created out of name order, so the sorted result cannot come from creation
  // order. A.ico and a.ico need a file system that tells case apart. The pattern has to pick up
  // c.ICO despite its capitals and leave d.png alone.
  f.Source("b.ico", "B");
  f.Source("A.ico", "A");
  f.Source("c.ICO", "C");
  f.Source("a.ico", "lower-case a");
  f.Source("d.png", "D");
  TSetupCompiler c;
  f.Compile(With(SetupFixture::Minimal(),
                 {"AlwaysRestart=1", "[Files]", "Source: *.ico; DestDir: {app}\\icons", "Source: b.ico; DestDir: {app}",
                  "Source: a.ico; DestDir: {app}; Flags: regserver"}),
            &c);
  const TSetupData& d = c.Data();
  // The uninstaller first, the four matches by name (any case), the repeats, the registration
  // program last.
  ASSERT_EQ(d.Files.size(), 8u);
  EXPECT_EQ(d.Files[0].FileType, ftUninstExe);
  EXPECT_EQ(d.Files[0].DestName, "");
  std::vector<std::string> dest;
  // Entry 0 is the uninstaller, so the wildcard's four matches occupy 1 to 4. Names are ordered
  // without regard to case, and the pair that differs only in case comes out capital first.
  for (size_t i = 1; i < 5; ++i) dest.push_back(d.Files[i].DestName);
  EXPECT_EQ(dest, (std::vector<std::string>{"{app}\\icons\\A.ico", "{app}\\icons\\a.ico", "{app}\\icons\\b.ico",
                                            "{app}\\icons\\c.ICO"}));
  // "b.ico" again shares its location; "A.ico" and "a.ico" are two files.
  EXPECT_EQ(d.Files[5].LocationIndex, d.Files[3].LocationIndex);
  EXPECT_EQ(d.Files[6].LocationIndex, d.Files[2].LocationIndex);
  EXPECT_NE(d.Files[1].LocationIndex, d.Files[2].LocationIndex);
  EXPECT_EQ(d.Files[7].FileType, ftRegSvrExe);
  // The script has no line for this program; the compiler adds the entry and its flag by itself.
  EXPECT_EQ(d.Files[7].Flags, foUninsNeverUninstall);
  EXPECT_EQ(d.Locations.size(), 6u);  // uninstaller, four icons, registration program
  int compressing = 0;
  // rfind with position 0 can match only at the start, so this is a prefix test whose true or
  // false is added as 1 or 0. Eight entries minus two repeats leave six files to compress, the
  // same as the number of locations.
  for (const std::string& s : f.status) compressing += s.rfind("   Compressing: ", 0) == 0;
  EXPECT_EQ(compressing, 6);

  SetupFixture g;
  g.Source("x.txt", "X");
  TSetupCompiler twice;
  // With merging turned off, the same source named twice is stored twice, where the script above
  // stored its repeats once.
  g.Compile(With(SetupFixture::Minimal(), {"Uninstallable=0", "DontMergeDuplicateFiles=1", "[Files]",
                                           "Source: x.txt; DestDir: {app}", "Source: x.txt; DestDir: {app}\\b"}),
            &twice);
  EXPECT_EQ(twice.Data().Locations.size(), 2u);
}

TEST(SetupCompiler, FilesTheScriptNamesArePlainFilesWithinTheirLimits) {
  SetupFixture f;
  f.Source("a.txt", "A");
  // Opening a pipe for reading normally waits for a writer, and none ever comes. The compiler
  // therefore has to recognise the file type without such an open, or this test hangs instead of
  // failing.
  const std::string fifo = f.scripts.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The pair brackets the limit: 32000 bytes is the largest text accepted and one byte more is
  // refused.
  f.Source("licence-max.txt", std::string(32000, 'l'));
  f.Source("licence-over.txt", std::string(32001, 'l'));
  // Over the limits without a byte stored: sparse files cost nothing to make.
  f.Source("picture-over.bmp", "BM");
  ASSERT_EQ(::truncate(f.scripts.File("picture-over.bmp").c_str(), TSetupCompiler::kMaxWizardImage + 1), 0);
  f.Source("messages-over.isl", "[Messages]");
  ASSERT_EQ(::truncate(f.scripts.File("messages-over.isl").c_str(), TSetupCompiler::kMaxMessagesFile + 1), 0);
  struct Case {
    std::vector<std::string> extra;
    int line;
    std::string message;  // part of the text after "Line N:"; empty: accepted
  } cases[] = {
      {{"LicenseFile=fifo"}, 6, "fifo: not a regular file"},
      {{"InfoBeforeFile=fifo"}, 6, "fifo: not a regular file"},
      {{"InfoAfterFile=\\dev\\zero"}, 6, "/dev/zero: not a regular file"},
      {{"WizardImageFile=fifo"}, 6, "fifo: not a regular file"},
      {{"MessagesFile=fifo"}, 6, "fifo: not a regular file"},
      {{"[Files]", "Source: fifo; DestDir: {app}"}, 8, "fifo\" is not a regular file"},
      {{"[Files]", "Source: \\dev\\zero; DestDir: {app}"}, 8, "/dev/zero\" is not a regular file"},
      {{"LicenseFile=licence-over.txt"}, 6, "Text file cannot be larger than 32000 bytes"},
      {{"WizardImageFile=picture-over.bmp"}, 6, "Picture file cannot be larger than 16777216 bytes"},
      {{"MessagesFile=messages-over.isl"}, 6, "Messages file cannot be larger than 4194304 bytes"},
      {{"LicenseFile=missing.txt"}, 6, "missing.txt: No such file or directory"},
      {{"LicenseFile=licence-max.txt"}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra.back());
    std::vector<std::string> lines = With(SetupFixture::Minimal(), {"Uninstallable=0"});
    lines.insert(lines.begin() + 5, c.extra.begin(), c.extra.end());
    if (c.extra[0] == "[Files]") lines = With(With(SetupFixture::Minimal(), {"Uninstallable=0"}), c.extra);
    if (c.message.empty()) {
      TSetupCompiler kept;
      EXPECT_NO_THROW(f.Compile(lines, &kept));
      // A text exactly at the limit is kept whole, not cut short.
      EXPECT_EQ(kept.Data().LicenseText.size(), 32000u);
      continue;
    }
    ESetupCompilerError e = f.Fail(lines);
    const std::string prefix = "ERROR: Line " + std::to_string(c.line) + ":\r\n\r\n";
    EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
    // Searched for anywhere in the text, because the messages may put the file's path first and
    // the temporary folder differs between runs. Script backslashes show up as slashes in it, so
    // \dev\zero is reported as /dev/zero.
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    EXPECT_EQ(e.LineNumber, c.line);
  }
  // The default picture, named by no line, is held to the same rules.
  ASSERT_EQ(::truncate(f.program.File("WIZIMAGE.BMP").c_str(), TSetupCompiler::kMaxWizardImage + 1), 0);
  // This has to come after the loop: the default picture is now one byte too large, and a further
  // compile in this fixture that relies on it would fail.
  ESetupCompilerError e = f.Fail(With(SetupFixture::Minimal(), {"Uninstallable=0"}));
  EXPECT_EQ(std::string(e.what()), "ERROR: Picture file cannot be larger than 16777216 bytes");
  EXPECT_EQ(e.LineNumber, 0);
}

// The installer's runtime: installers compiled with the real loader, setup program and
// uninstaller, run silently in a private home; and the checks every destination passes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "apps/setup/desktop_entry.h"
#include "apps/setup/install_journal.h"
#include "apps/setup/installer_image.h"
#include "apps/setup/setup_constants.h"
#include "apps/setup/setup_install.h"
#include "apps/setup/setup_session.h"
#include "apps/setup/uninstall.h"
#include "apps/setup/uninstall_log.h"
#include "platform/byte_order.h"
#include "tests/apps/setup_fixture_run.h"

namespace fs = std::filesystem;

namespace {

const std::string kViewer = "#!/bin/sh\necho viewer \"$@\"\n";
const std::string kNotes = "Notes on the icons.\n";

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

unsigned ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

struct Collection {
  TempDir sources;
  std::vector<std::string> extra;
  std::vector<std::string> setup;  // more [Setup] directives
  std::vector<std::string> files;  // more [Files] entries, before the [Icons]
  std::vector<std::string> icons;  // more [Icons] entries
  int level = 7;
  std::string viewer = kViewer;

  std::string Compile() {
    WriteText(sources.File("viewer.sh"), viewer);
    WriteText(sources.File("notes.txt"), kNotes);
    WriteText(sources.File("mark.sh"), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$HOME/ran.txt\"\n");
    std::vector<std::string> lines = {
        "[Setup]", "Bits=32", "AppName=Divevaziduze", "AppVerName=Divevaziduze 1.0",
        "DefaultDirName={pf}\\Divevaziduze", "DefaultGroupName=Divevaziduze", "DisableDirExistsWarning=1",
        "AllowNoIcons=1", "CompressLevel=" + std::to_string(level), "[Dirs]", "Name: \"{app}\\cache\"", "[Files]",
        "Source: \"viewer.sh\"; DestDir: \"{app}\"; Flags: isreadme", "Source: \"notes.txt\"; DestDir: \"{app}\\docs\"",
        "Source: \"mark.sh\"; DestDir: \"{app}\"", "[Icons]",
        "Name: \"{group}\\Divevaziduze\"; Filename: \"{app}\\viewer.sh\"; WorkingDir: \"{app}\"",
        "Name: \"{userdesktop}\\Divevaziduze\"; Filename: \"{app}\\viewer.sh\"; "
        "WorkingDir: \"{app}\"; Parameters: \"--list \"\"a b%\"\"\"",
        "[INI]", "Filename: \"{app}\\viewer.ini\"; Section: \"Main\"; Key: \"Folder\"; String: \"{app}\"",
        // Words reach the program as they are: no shell reads them.
        "[Run]", "Filename: \"{app}\\mark.sh\"; Parameters: \"install \"\"a b;$(touch x)\"\"\"", "[UninstallRun]",
        "Filename: \"{app}\\mark.sh\"; Parameters: \"uninstall\"", "[UninstallDelete]",
        "Type: filesandordirs; Name: \"{app}\""};
    lines.insert(std::find(lines.begin(), lines.end(), "[Icons]") + 1, icons.begin(), icons.end());
    lines.insert(std::find(lines.begin(), lines.end(), "[Icons]"), files.begin(), files.end());
    lines.insert(std::find(lines.begin(), lines.end(), "[Dirs]"), setup.begin(), setup.end());
    lines.insert(lines.end(), extra.begin(), extra.end());
    return CompileInstaller(sources.Path(), lines);
  }
};

// Replaces text inside the stored setup data block and mends the checksum of its chunk, as
// someone would who wants a damaged name to pass the block checks.
void AlterStoredSetupData(const std::string& installer, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  std::vector<uint8_t> b = ReadBytes(installer);
  TLoaderTable table = ReadLoaderTable(b.data(), b.size());
  size_t header = table.SetupDataOffset + 12;
  ASSERT_EQ(GetLE32s(b.data() + header + 4), -1) << "the setup data must be stored for this test";
  uint32_t payload = GetLE32(b.data() + header + 8);
  size_t chunks = header + 12;
  auto it = std::search(b.begin() + static_cast<ptrdiff_t>(chunks), b.end(), from.begin(), from.end());
  ASSERT_NE(it, b.end());
  size_t at = static_cast<size_t>(it - b.begin());
  size_t k = (at - chunks) / 4100, inChunk = (at - chunks) % 4100;
  ASSERT_GE(inChunk, 4u);
  size_t part = std::min<size_t>(4096, payload - k * 4096);
  ASSERT_LE(inChunk - 4 + from.size(), part);
  std::copy(to.begin(), to.end(), b.begin() + static_cast<ptrdiff_t>(at));
  uint8_t* chunk = b.data() + chunks + k * 4100;
  PutLE32(chunk, Crc32(chunk + 4, part));
  WriteBytes(installer, b);
}

}  // namespace

TEST(SetupRuntime, SilentInstallWritesFilesEntriesAndUninstallRemovesOnlyWhatItMade) {
  Collection c;
  std::string installer = c.Compile();
  InstallerHome home;
  std::string app = home.root.File("Apps/Divevaziduze");
  std::string err;
  ASSERT_EQ(home.Run({installer, "--silent", "--dir", app}, &err), 0) << err;

  EXPECT_EQ(ReadText(app + "/viewer.sh"), kViewer);
  EXPECT_EQ(ReadText(app + "/docs/notes.txt"), kNotes);
  EXPECT_EQ(ModeOf(app + "/viewer.sh"), 0755u);
  EXPECT_EQ(ModeOf(app + "/docs/notes.txt"), 0644u);
  EXPECT_TRUE(fs::is_directory(app + "/cache"));
  EXPECT_EQ(ReadText(app + "/viewer.ini"), "[Main]\nFolder=" + app + "\n");
  for (const char* n : {"unins000.exe", "unins000.dat", "unins000.msg"}) EXPECT_TRUE(fs::exists(app + "/" + n)) << n;
  EXPECT_EQ(ModeOf(app + "/unins000.exe"), 0755u);
  EXPECT_EQ(ReadText(home.Home() + "/ran.txt"), "install\na b;$(touch x)\n");

  std::string menu = home.Data() + "/applications/Divevaziduze/Divevaziduze.desktop";
  std::string desk = home.Desktop() + "/Divevaziduze.desktop";
  ASSERT_TRUE(fs::exists(menu));
  ASSERT_TRUE(fs::exists(desk));
  std::string entry = ReadText(desk);
  EXPECT_NE(entry.find("Exec=" + app + "/viewer.sh --list \"a b%%\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Path=" + app + "\n"), std::string::npos) << entry;
  REQUIRE_PROGRAM("desktop-file-validate");
  for (const std::string& f : {menu, desk}) {
    std::string out;
    EXPECT_EQ(RunCommand("desktop-file-validate '" + f + "' 2>&1", &out), 0) << out;
    EXPECT_EQ(out, "") << f;
  }

  // The user's own file in the folder stays, and with it the folder.
  WriteText(app + "/my-own.txt", "mine");
  ASSERT_EQ(home.Run({app + "/unins000.exe", "--silent"}, &err), 0) << err;
  EXPECT_EQ(ReadText(app + "/my-own.txt"), "mine");
  EXPECT_EQ(ReadText(home.Home() + "/ran.txt"), "install\na b;$(touch x)\nuninstall\n");
  for (const char* n : {"viewer.sh", "docs", "cache", "viewer.ini", "unins000.exe", "unins000.dat", "unins000.msg"})
    EXPECT_FALSE(fs::exists(app + "/" + n)) << n;
  EXPECT_FALSE(fs::exists(menu));
  EXPECT_FALSE(fs::exists(desk));
  EXPECT_FALSE(fs::exists(home.Data() + "/applications/Divevaziduze"));
}

// Setup.ini asked for an uninstall entry in the menu (alwayscreateuninstallicon=1) and got
// none, and the entries had no Icon= line, so a collection showed a generic icon.
TEST(SetupRuntime, TheMenuGetsAnUninstallEntryAndEveryEntryAnIcon) {
  Collection c;
  c.setup = {"alwayscreateuninstallicon=1"};
  WriteText(c.sources.File("cursor.cur"), "not shown by desktops");
  WriteText(c.sources.File("First.ICO"), "the collection's first icon");
  WriteText(c.sources.File("second.ico"), "x");
  c.files = {"Source: \"cursor.cur\"; DestDir: \"{app}\"", "Source: \"First.ICO\"; DestDir: \"{app}\"",
             "Source: \"second.ico\"; DestDir: \"{app}\""};
  c.icons = {"Name: \"{group}\\Named\"; Filename: \"{app}\\viewer.sh\"; IconFilename: \"{app}\\second.ico\""};
  const std::string installer = c.Compile();
  InstallerHome home;
  const std::string app = home.root.File("Apps/Divevaziduze");
  std::string err;
  ASSERT_EQ(home.Run({installer, "--silent", "--dir", app}, &err), 0) << err;

  const std::string group = home.Data() + "/applications/Divevaziduze";
  const std::string uninstall = group + "/Uninstall Divevaziduze.desktop";
  ASSERT_TRUE(fs::exists(uninstall));
  const std::string entry = ReadText(uninstall);
  EXPECT_NE(entry.find("Name=Uninstall Divevaziduze\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Exec=" + app + "/unins000.exe\n"), std::string::npos) << entry;
  struct {
    std::string file, icon;
  } expected[] = {
      {uninstall, app + "/First.ICO"},
      {group + "/Divevaziduze.desktop", app + "/First.ICO"},
      {home.Desktop() + "/Divevaziduze.desktop", app + "/First.ICO"},
      {group + "/Named.desktop", app + "/second.ico"},  // the icon the entry names
  };
  for (const auto& e : expected) {
    const std::string text = ReadText(e.file);
    EXPECT_NE(text.find("\nIcon=" + e.icon + "\n"), std::string::npos) << e.file << ":\n" << text;
  }
  if (HaveProgram("desktop-file-validate"))
    for (const auto& e : expected) {
      std::string out;
      EXPECT_EQ(RunCommand("desktop-file-validate '" + e.file + "' 2>&1", &out), 0) << out;
    }

  // The uninstall entry runs the uninstaller, which takes the entry with it.
  ASSERT_EQ(home.Run({app + "/unins000.exe", "--silent"}, &err), 0) << err;
  EXPECT_FALSE(fs::exists(uninstall));
  EXPECT_FALSE(fs::exists(group));

  // Without the directive, and with --noicons, there is no uninstall entry.
  Collection plain;
  const std::string without = plain.Compile();
  InstallerHome other;
  ASSERT_EQ(other.Run({without, "--silent"}, &err), 0) << err;
  EXPECT_FALSE(fs::exists(other.Data() + "/applications/Divevaziduze/Uninstall Divevaziduze.desktop"));
  InstallerHome none;
  ASSERT_EQ(none.Run({installer, "--silent", "--noicons"}, &err), 0) << err;
  EXPECT_FALSE(fs::exists(none.Data() + "/applications/Divevaziduze/Uninstall Divevaziduze.desktop"));
}

// What the uninstaller could not remove is named, in its message box and on standard error:
// the file where a folder of the user's now stands, and the folders that keep the user's files.
TEST(SetupRuntime, UninstallNamesWhatItLeft) {
  Collection c;
  std::string installer = c.Compile();
  InstallerHome home;
  std::string app = home.root.File("Apps/Divevaziduze");
  std::string err;
  ASSERT_EQ(home.Run({installer, "--silent", "--dir", app}, &err), 0) << err;
  fs::remove(app + "/docs/notes.txt");
  fs::create_directory(app + "/docs/notes.txt");
  WriteText(app + "/docs/notes.txt/mine.txt", "mine");
  ASSERT_EQ(home.Run({app + "/unins000.exe", "--silent"}, &err), 0) << err;
  EXPECT_NE(err.find("Some parts could not be removed"), std::string::npos) << err;
  for (const std::string& left : {app + "/docs/notes.txt", app + "/docs", app})
    EXPECT_NE(err.find("\n" + left + "\n"), std::string::npos) << left << " is not named in:\n" << err;
  EXPECT_EQ(ReadText(app + "/docs/notes.txt/mine.txt"), "mine");

  // The message box's text: the outcome, then the names, a long list cut with a count.
  TUninstallResult some;
  some.All = false;
  some.Left = {"/opt/a/b.txt", "/opt/a"};
  EXPECT_EQ(UninstallReportText("Done.", some), "Done.\n\nNot removed:\n/opt/a/b.txt\n/opt/a");
  EXPECT_EQ(UninstallReportText("Done.", TUninstallResult{}), "Done.");
  TUninstallResult many;
  for (int i = 0; i < 25; ++i) many.Left.push_back("/opt/f" + std::to_string(i));
  const std::string text = UninstallReportText("Done.", many);
  EXPECT_NE(text.find("\n/opt/f19\n(and 5 more)"), std::string::npos) << text;
  EXPECT_EQ(text.find("/opt/f20"), std::string::npos);
}

TEST(SetupRuntime, SwitchesChooseFolderGroupAndIcons) {
  Collection c;
  std::string installer = c.Compile();
  struct Case {
    std::vector<std::string> args;
    std::string appBelowHome;  // empty: the --dir folder
    std::string menuEntry;     // below applications/, empty: none
  } cases[] = {
      {{}, ".local/opt/Divevaziduze", "Divevaziduze/Divevaziduze.desktop"},
      {{"--group=Icons Box"}, ".local/opt/Divevaziduze", "Icons Box/Divevaziduze.desktop"},
      {{"--noicons"}, ".local/opt/Divevaziduze", ""},
      {{"--dir=DIR"}, "", "Divevaziduze/Divevaziduze.desktop"},
  };
  for (const Case& k : cases) {
    InstallerHome home;
    std::string dir = home.root.File("chosen");
    std::vector<std::string> argv = {installer, "--silent"};
    for (const std::string& a : k.args) argv.push_back(a == "--dir=DIR" ? "--dir=" + dir : a);
    std::string err;
    ASSERT_EQ(home.Run(argv, &err), 0) << err;
    std::string app = k.appBelowHome.empty() ? dir : home.Home() + "/" + k.appBelowHome;
    EXPECT_EQ(ReadText(app + "/viewer.sh"), kViewer) << k.args.size();
    std::string apps = home.Data() + "/applications";
    if (k.menuEntry.empty()) {
      EXPECT_FALSE(fs::exists(apps) && !fs::is_empty(apps));
    } else {
      EXPECT_TRUE(fs::exists(apps + "/" + k.menuEntry)) << k.menuEntry;
    }
  }
  // Where no window can be seen the defaults are taken without --silent, never waiting.
  for (const std::vector<std::string>& env : {std::vector<std::string>{}, {"QT_QPA_PLATFORM=offscreen"}}) {
    InstallerHome home;
    std::string err;
    ASSERT_EQ(home.Run({installer}, &err, env), 0) << err;
    EXPECT_EQ(ReadText(home.Home() + "/.local/opt/Divevaziduze/viewer.sh"), kViewer);
  }
  InstallerHome home;
  std::string err;
  EXPECT_NE(home.Run({installer, "--silent", "--bogus"}, &err), 0);
  EXPECT_NE(err.find("--bogus"), std::string::npos);
  // A group that would climb out of the menu folder is refused like any other destination.
  EXPECT_NE(home.Run({installer, "--silent", "--group=.."}, &err), 0);
  EXPECT_TRUE(home.Everything().empty()) << home.Everything()[0];
}

TEST(SetupRuntime, ExistingFilesAreKeptUnlessAnEarlierInstallWroteThem) {
  Collection c;
  std::string installer = c.Compile();
  InstallerHome home;
  std::string app = home.root.File("app");
  fs::create_directories(app + "/docs");
  WriteText(app + "/docs/notes.txt", "the user's notes");
  const std::string menu = home.Data() + "/applications/Divevaziduze/Divevaziduze.desktop";
  fs::create_directories(fs::path(menu).parent_path());
  WriteText(menu, "[Desktop Entry]\nName=the user's own\n");
  std::string err;
  ASSERT_EQ(home.Run({installer, "--silent", "--dir", app}, &err), 0) << err;
  EXPECT_EQ(ReadText(app + "/docs/notes.txt"), "the user's notes");
  EXPECT_NE(err.find(app + "/docs/notes.txt"), std::string::npos) << err;
  EXPECT_EQ(ReadText(menu), "[Desktop Entry]\nName=the user's own\n");

  // A second install replaces what the first wrote, without asking.
  c.viewer = "#!/bin/sh\necho second\n";
  std::string second = c.Compile();
  ASSERT_EQ(home.Run({second, "--silent", "--dir", app}, &err), 0) << err;
  EXPECT_EQ(ReadText(app + "/viewer.sh"), c.viewer);
  EXPECT_EQ(ReadText(app + "/docs/notes.txt"), "the user's notes");
  ASSERT_EQ(home.Run({app + "/unins000.exe", "--silent"}, &err), 0) << err;
  EXPECT_EQ(ReadText(app + "/docs/notes.txt"), "the user's notes");
  EXPECT_EQ(ReadText(menu), "[Desktop Entry]\nName=the user's own\n");
  EXPECT_FALSE(fs::exists(app + "/viewer.sh"));
}

TEST(SetupRuntime, AlteredOrDamagedInstallersAreRefusedWithNothingWritten) {
  Collection c;
  c.level = 0;  // stored blocks: names and file bytes lie in the installer as they are
  const std::string installer = c.Compile();
  const std::vector<uint8_t> good = ReadBytes(installer);

  // A harmless change of the same length installs: the checksum mending is right.
  {
    fs::copy_file(installer, c.sources.File("harmless.exe"));
    AlterStoredSetupData(c.sources.File("harmless.exe"), "{app}\\docs\\notes.txt", "{app}\\docs\\other.txt");
    ::chmod(c.sources.File("harmless.exe").c_str(), 0755);
    InstallerHome home;
    std::string err;
    ASSERT_EQ(home.Run({c.sources.File("harmless.exe"), "--silent", "--dir", home.root.File("app")}, &err), 0) << err;
    EXPECT_EQ(ReadText(home.root.File("app/docs/other.txt")), kNotes);
  }

  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;
  } cases[] = {
      {"climbs out with ..",
       [&](std::vector<uint8_t>& b) {
         WriteBytes(c.sources.File("bad.exe"), b);
         AlterStoredSetupData(c.sources.File("bad.exe"), "{app}\\docs\\notes.txt", "{app}\\..\\..\\notes.tx");
         b = ReadBytes(c.sources.File("bad.exe"));
       },
       "leads out of its folder"},
      {"absolute destination",
       [&](std::vector<uint8_t>& b) {
         WriteBytes(c.sources.File("bad.exe"), b);
         AlterStoredSetupData(c.sources.File("bad.exe"), "{app}\\docs\\notes.txt", "/tmp/tessa/notes.txt");
         b = ReadBytes(c.sources.File("bad.exe"));
       },
       "does not start with a folder constant"},
      {"system folder",
       [&](std::vector<uint8_t>& b) {
         WriteBytes(c.sources.File("bad.exe"), b);
         AlterStoredSetupData(c.sources.File("bad.exe"), "{app}\\docs\\notes.txt", "{win}\\docs\\notes.txt");
         b = ReadBytes(c.sources.File("bad.exe"));
       },
       "{win}"},
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, "loader table"},
      {"cut in half", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, "loader table"},
      {"setup data without its checksum mended",
       [&](std::vector<uint8_t>& b) {
         TLoaderTable t = ReadLoaderTable(b.data(), b.size());
         b[t.SetupDataOffset + 12 + 12 + 4 + 30] ^= 0x20;
       },
       "checksum"},
      {"setup program altered",
       [&](std::vector<uint8_t>& b) {
         TLoaderTable t = ReadLoaderTable(b.data(), b.size());
         b[t.SetupOffset + t.SetupCompressedSize / 2] ^= 0x01;
       },
       "Damaged installer data"},
      {"file data altered",
       [&](std::vector<uint8_t>& b) {
         auto it = std::search(b.begin(), b.end(), kNotes.begin(), kNotes.end());
         ASSERT_NE(it, b.end());
         *it ^= 0x01;
       },
       "Damaged installer data"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<uint8_t> bytes = good;
    k.damage(bytes);
    std::string path = c.sources.File("damaged.exe");
    WriteBytes(path, bytes);
    ::chmod(path.c_str(), 0755);
    InstallerHome home;
    std::string err;
    EXPECT_NE(home.Run({path, "--silent", "--dir", home.root.File("app")}, &err), 0);
    EXPECT_NE(err.find(k.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(home.root.File("app")));
    std::vector<std::string> left = home.Everything();
    EXPECT_TRUE(left.empty()) << left[0];
    EXPECT_FALSE(fs::exists("/tmp/tessa"));
  }
}

TEST(SetupRuntime, DestinationsStayInsideTheirFolder) {
  TempDir t;
  TSetupFolders f;
  f.App = t.File("app");
  f.Applications = t.File("applications");
  f.Desktop = t.File("desk");
  f.GroupName = "Group";
  fs::create_directories(f.App);
  fs::create_directories(t.File("outside"));
  fs::create_symlink(t.File("outside"), f.App + "/out");
  fs::create_directories(f.App + "/real");
  fs::create_symlink(f.App + "/real", f.App + "/in");
  struct Case {
    std::string text;
    std::string path;  // empty: refused
  } cases[] = {
      {"{app}\\a\\b.txt", f.App + "/a/b.txt"},
      {"{app}", f.App},
      {"{app}/a//b", f.App + "/a/b"},
      {"{group}\\Entry.desktop", f.Applications + "/Group/Entry.desktop"},
      {"{app}\\in\\x", f.App + "/in/x"},
      {"{app}\\..\\x", ""},
      {"{app}\\a\\..\\..\\x", ""},
      {"{app}/../x", ""},
      {"{app}\\.\\x", ""},
      {"{app}x", ""},
      {"/etc/passwd", ""},
      {"C:\\x", ""},
      {"{{app}\\x", ""},
      {"{win}\\x", ""},
      {"{src}\\x", ""},
      {"{unknown}\\x", ""},
      {"{app}\\out\\x", ""},
      {"{app}\\a\nb", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    if (k.path.empty()) {
      EXPECT_THROW(ResolveSetupDestination(k.text, f, "entry"), ESetupEntryError);
    } else {
      EXPECT_EQ(ResolveSetupDestination(k.text, f, "entry").Path(), k.path);
    }
  }
  f.GroupName = "..";
  EXPECT_THROW(ResolveSetupDestination("{group}\\x", f, "entry"), ESetupEntryError);
  try {
    ResolveSetupDestination("{app}\\..\\x", f, "[Files] \"bad\"");
  } catch (const ESetupEntryError& e) {
    EXPECT_NE(std::string(e.what()).find("[Files] \"bad\""), std::string::npos) << "the message names the entry";
  }
}

TEST(SetupRuntime, ConstantsAndVersionsFollowTheTable) {
  TSetupFolders f;
  f.App = "/a";
  f.GroupName = "G";
  f.Applications = "/apps";
  EXPECT_EQ(ExpandSetupConstants("{app}\\x {{y} {\\}", f), "/a/x {y} /");
  EXPECT_EQ(ExpandSetupConstants("{group}\\{groupname}", f), "/apps/G/G");
  EXPECT_THROW(ExpandSetupConstants("{sys}\\x", f), ESetupEntryError);
  EXPECT_THROW(ExpandSetupConstants("{app", f), ESetupEntryError);
  // Linux counts as NT 4.0.
  EXPECT_TRUE(AppliesHere(MakeVersionPair(0x0400, 0x0400), 0));
  EXPECT_FALSE(AppliesHere(MakeVersionPair(0x0400, 0), 0));
  EXPECT_FALSE(AppliesHere(MakeVersionPair(0x0400, 0x0500), 0));
  EXPECT_FALSE(AppliesHere(MakeVersionPair(0x0400, 0x0400), MakeVersionPair(0, 0x0400)));
  EXPECT_TRUE(AppliesHere(MakeVersionPair(0x0400, 0x0351), MakeVersionPair(0, 0x0500)));
}

TEST(SetupRuntime, UninstallLogReadsBackAndRefusesDamage) {
  TUninstallLog log;
  log.AppName = "App\twith\nbreaks %";
  log.Dirs = {"/x/app"};
  log.Files = {"/x/app/a b.txt", "/x/app/100%.txt"};
  log.Runs.push_back({{"/x/app/clean", "--all", ""}, "/x/app", true, false});
  TUninstallLog back = DecodeUninstallLog(EncodeUninstallLog(log));
  EXPECT_EQ(back.AppName, log.AppName);
  EXPECT_EQ(back.Files, log.Files);
  EXPECT_EQ(back.Dirs, log.Dirs);
  ASSERT_EQ(back.Runs.size(), 1u);
  EXPECT_EQ(back.Runs[0].Arguments, log.Runs[0].Arguments);
  const std::string head = "TessarineUninstallLog 1\n";
  for (const std::string& bad :
       {std::string(), std::string("nonsense\n"), head + "file\trelative\n", head + "file\t/a/../b\n",
        head + "dir\t/a/./b\n", head + "file\t/a%G0\n", head + "file\t/a%4\n", head + "erase\t/a\n", head + "file\t/a",
        head + "run\t2\t\t/bin/true\n", head + "run\t10\t\t\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(DecodeUninstallLog(bad), EUninstallLogError);
  }
  // A FIFO in the log's place is refused, never waited on.
  TempDir app;
  ASSERT_EQ(::mkfifo(app.File(kUninstallLogName).c_str(), 0600), 0);
  EXPECT_THROW(ReadUninstallLog(app.Path()), EInOutError);
}

TEST(SetupRuntime, DesktopEntriesQuoteEveryValue) {
  TDesktopEntryFields f;
  f.Name = "Two\nLines";
  f.Command = {"/opt/my app/run", "50%", "a\\b"};
  f.WorkingDir = "/opt/my app";
  std::string text = DesktopEntryText(f);
  EXPECT_NE(text.find("Name=Two\\nLines\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Exec=\"/opt/my app/run\" 50%% \"a\\\\\\\\b\"\n"), std::string::npos) << text;
  EXPECT_EQ(SplitParameters("a \"b c\" \"d\"\"e\"  f"), (std::vector<std::string>{"a", "b c", "d\"e", "f"}));
}

TEST(SetupRuntime, SpannedDataIsReadFromTheDiskFilesBesideTheInstaller) {
  TempDir sources;
  // A disk holds the installer's programs and a little more; the file needs more than a disk.
  const uint64_t programs =
      fs::file_size(RuntimeProgramFolder() + "/SETUPLDR.$$$") + fs::file_size(RuntimeProgramFolder() + "/SETUP.$$$");
  const uint64_t disk = std::max<uint64_t>(programs + 200000, 262144);
  std::vector<uint8_t> big(static_cast<size_t>(disk + disk / 2));
  uint32_t x = 12345;
  for (uint8_t& b : big) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);  // does not compress
  WriteBytes(sources.File("big.bin"), big);
  std::string installer = CompileInstaller(
      sources.Path(),
      {"[Setup]", "Bits=32", "AppName=Big", "AppVerName=Big 1", "DefaultDirName={pf}\\Big", "DiskSpanning=1",
       "DiskSize=" + std::to_string(disk), "[Files]", "Source: \"big.bin\"; DestDir: \"{app}\""});
  ASSERT_TRUE(fs::exists(sources.File("setup.2"))) << "the file must span disks for this test";
  {
    InstallerHome home;
    std::string err;
    ASSERT_EQ(home.Run({installer, "--silent", "--dir", home.root.File("app")}, &err), 0) << err;
    EXPECT_EQ(ReadBytes(home.root.File("app/big.bin")), big);
  }
  fs::rename(sources.File("setup.2"), sources.File("moved.2"));
  InstallerHome home;
  std::string err;
  EXPECT_NE(home.Run({installer, "--silent", "--dir", home.root.File("app")}, &err), 0);
  EXPECT_NE(err.find("setup.2"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(home.root.File("app")));
}

TEST(SetupRuntime, InstallerWithoutTheLoaderReadsItsPartsBesideIt) {
  // A script without the loader: the setup program with SETUP.MSG, SETUP.0, setup.1.
  TempDir separate;
  WriteText(separate.File("viewer.sh"), kViewer);
  std::string exe = CompileInstaller(
      separate.Path(), {"[Setup]", "Bits=32", "AppName=Sep", "AppVerName=Sep 1", "DefaultDirName={pf}\\Sep",
                        "UseSetupLdr=0", "[Files]", "Source: \"viewer.sh\"; DestDir: \"{app}\""});
  for (const char* n : {"SETUP.MSG", "SETUP.0", "setup.1"}) ASSERT_TRUE(fs::exists(separate.File(n))) << n;
  InstallerHome home;
  std::string err;
  ASSERT_EQ(home.Run({exe, "--silent", "--dir", home.root.File("app")}, &err), 0) << err;
  EXPECT_EQ(ReadText(home.root.File("app/viewer.sh")), kViewer);
  // Without its parts it is refused, and says why.
  fs::remove(separate.File("SETUP.0"));
  InstallerHome again;
  EXPECT_NE(again.Run({exe, "--silent", "--dir", again.root.File("app")}, &err), 0);
  EXPECT_NE(err.find("loader table"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(again.root.File("app")));
}

TEST(SetupRuntime, InstallDeleteRemovesWhatItNamesInsideItsFolderOnly) {
  TempDir sources;
  WriteText(sources.File("viewer.sh"), kViewer);
  auto compile = [&](const std::string& deleteLine) {
    return CompileInstaller(sources.Path(),
                            {"[Setup]", "Bits=32", "AppName=Del", "AppVerName=Del 1", "DefaultDirName={pf}\\Del",
                             "[InstallDelete]", deleteLine, "[Files]", "Source: \"viewer.sh\"; DestDir: \"{app}\""});
  };
  {
    std::string installer = compile("Type: files; Name: \"{app}\\*.old\"");
    InstallerHome home;
    const std::string app = home.root.File("app");
    fs::create_directories(app);
    WriteText(app + "/a.old", "old");
    WriteText(app + "/keep.txt", "keep");
    std::string err;
    ASSERT_EQ(home.Run({installer, "--silent", "--dir", app}, &err), 0) << err;
    EXPECT_FALSE(fs::exists(app + "/a.old"));
    EXPECT_EQ(ReadText(app + "/keep.txt"), "keep");
  }
  // A deletion of the whole folder, which the compiler refuses, is refused by an altered
  // installer too, before anything is deleted.
  {
    std::string installer = CompileInstaller(
        sources.Path(), {"[Setup]", "Bits=32", "AppName=Del", "AppVerName=Del 1", "DefaultDirName={pf}\\Del",
                         "CompressLevel=0", "[InstallDelete]", "Type: files; Name: \"{app}\\zq\"", "[Files]",
                         "Source: \"viewer.sh\"; DestDir: \"{app}\""});
    AlterStoredSetupData(installer, "{app}\\zq", "{app}\\**");
    InstallerHome home;
    const std::string app = home.root.File("app");
    fs::create_directories(app);
    WriteText(app + "/mine.txt", "mine");
    std::string err;
    EXPECT_NE(home.Run({installer, "--silent", "--dir", app}, &err), 0);
    EXPECT_NE(err.find("would delete all of " + app), std::string::npos) << err;
    EXPECT_EQ(ReadText(app + "/mine.txt"), "mine");
  }
  // A deletion that leaves its folder refuses the whole installer before anything happens.
  std::string installer = compile("Type: filesandordirs; Name: \"{app}\\..\\victim\"");
  InstallerHome home;
  fs::create_directories(home.root.File("victim"));
  WriteText(home.root.File("victim/precious.txt"), "precious");
  std::string err;
  EXPECT_NE(home.Run({installer, "--silent", "--dir", home.root.File("app")}, &err), 0);
  EXPECT_NE(err.find("[InstallDelete]"), std::string::npos) << err;
  EXPECT_EQ(ReadText(home.root.File("victim/precious.txt")), "precious");
  EXPECT_FALSE(fs::exists(home.root.File("app")));
}

TEST(SetupRuntime, OnlyPlainFilesAreCopiedFromThisSystem) {
  TempDir sources;
  WriteText(sources.File("plain.txt"), "plain");
  ASSERT_EQ(::mkfifo(sources.File("pipe").c_str(), 0600), 0);
  auto compile = [&](const std::string& source) {
    return CompileInstaller(
        sources.Path(), {"[Setup]", "Bits=32", "AppName=Ext", "AppVerName=Ext 1", "DefaultDirName={pf}\\Ext", "[Files]",
                         "Source: \"" + source + "\"; DestDir: \"{app}\"; Flags: external"});
  };
  {
    InstallerHome home;
    std::string err;
    ASSERT_EQ(home.Run({compile("{src}\\plain.txt"), "--silent", "--dir", home.root.File("app")}, &err), 0) << err;
    EXPECT_EQ(ReadText(home.root.File("app/plain.txt")), "plain");
  }
  // A device never ends and a FIFO never starts: both are refused by name before anything
  // is written (neither is opened, so nothing waits on it).
  for (const auto& [source, shown] :
       {std::pair<std::string, std::string>{"\\dev\\zero", "/dev/zero"}, {"{src}\\pipe", sources.File("pipe")}}) {
    SCOPED_TRACE(source);
    InstallerHome home;
    std::string err;
    EXPECT_NE(home.Run({compile(source), "--silent", "--dir", home.root.File("app")}, &err), 0);
    EXPECT_NE(err.find("\"" + shown + "\": not a regular file"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(home.root.File("app")));
    std::vector<std::string> left = home.Everything();
    EXPECT_TRUE(left.empty()) << left[0];
  }
}

namespace {

// Runs an install in this process, as the setup program does, with the folders below root.
struct InProcessInstall : TInstallUi {
  std::function<void(uint64_t done, uint64_t total)> onProgress;
  bool AskOverwrite(const std::string&) override { return false; }
  void Progress(uint64_t done, uint64_t total) override {
    if (onProgress) onProgress(done, total);
  }
  TInstallResult Run(const std::string& installer, const std::string& root) {
    TSetupFolders folders;
    folders.Temp = root + "/tmp";
    folders.SourceExe = installer;
    folders.Source = fs::path(installer).parent_path().string();
    fs::create_directories(folders.Temp);
    TInstallOptions options;
    options.AppDir = root + "/app";
    options.Silent = true;
    options.RunPrograms = false;
    return RunInstall(ReadInstallerImage(installer), folders, options, *this);
  }
};

std::vector<std::string> TemporaryFilesBelow(const std::string& folder) {
  std::vector<std::string> found;
  for (auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename().string().rfind(".tess-setup-", 0) == 0) found.push_back(e.path().string());
  return found;
}

}  // namespace

TEST(SetupRuntime, AStoppedRunTakesBackWhatItWrote) {
  TempDir sources;
  std::vector<uint8_t> big(3 << 20);
  uint32_t x = 7;
  for (uint8_t& b : big) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  WriteBytes(sources.File("big.bin"), big);
  WriteText(sources.File("small.txt"), "small");
  std::string installer = CompileInstaller(
      sources.Path(), {"[Setup]", "Bits=32", "AppName=Stop", "AppVerName=Stop 1", "DefaultDirName={pf}\\Stop",
                       "[Files]", "Source: small.txt; DestDir: {app}", "Source: big.bin; DestDir: {app}\\data"});
  TempDir root;
  struct sigaction before {};
  ::sigaction(SIGINT, nullptr, &before);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    InProcessInstall run;
    uint64_t stoppedAt = 0;
    // The signal comes half way through the bytes: the large file is half written under its
    // temporary name, the files before it are in place.
    run.onProgress = [&](uint64_t done, uint64_t total) {
      if (stoppedAt == 0 && done >= total / 2) {
        stoppedAt = done;
        ::raise(signal);
      }
    };
    EXPECT_THROW(run.Run(installer, root.Path()), EInstallStopped);
    EXPECT_GT(stoppedAt, 0u);
    EXPECT_FALSE(fs::exists(root.File("app")));
    EXPECT_TRUE(TemporaryFilesBelow(root.Path()).empty());
  }
  // The handlers of the program are back once the run is over.
  struct sigaction after {};
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  // Without a stop the same run installs everything.
  InProcessInstall run;
  run.Run(installer, root.Path());
  EXPECT_EQ(ReadBytes(root.File("app/data/big.bin")), big);
  EXPECT_TRUE(fs::exists(root.File("app/unins000.dat")));
}

// A run killed outright (SIGKILL: nothing of it runs any more) leaves the file it was writing
// under its temporary name. The next install into the folder removes it, and so does the
// uninstaller, but never a temporary file a running install holds, nor a backup of a file.
TEST(SetupRuntime, LeftoversOfKilledRunsAreRemovedByTheNextRunAndTheUninstaller) {
  TempDir sources;
  std::vector<uint8_t> big(3 << 20, 0x5A);
  WriteBytes(sources.File("big.bin"), big);
  WriteText(sources.File("small.txt"), "small");
  const std::string installer = CompileInstaller(
      sources.Path(), {"[Setup]", "Bits=32", "AppName=Kill", "AppVerName=Kill 1", "DefaultDirName={pf}\\Kill",
                       "[Files]", "Source: small.txt; DestDir: {app}", "Source: big.bin; DestDir: {app}\\data"});
  TempDir root;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InProcessInstall run;
    run.onProgress = [](uint64_t done, uint64_t total) {
      if (done >= total / 2) ::raise(SIGKILL);
    };
    try {
      run.Run(installer, root.Path());
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  // The killed run's journal lies in the folder beside the file it was writing.
  std::vector<std::string> killed = TemporaryFilesBelow(root.Path());
  const std::string journal = root.File("app/.tess-setup-journal");
  ASSERT_EQ(std::count(killed.begin(), killed.end(), journal), 1);
  killed.erase(std::find(killed.begin(), killed.end(), journal));
  ASSERT_EQ(killed.size(), 1u);
  EXPECT_EQ(fs::path(killed[0]).parent_path(), fs::path(root.File("app/data")));
  // Part of the file reached the disk before the kill; how much depends on the writer's buffer.
  EXPECT_GT(fs::file_size(killed[0]), 0u);
  EXPECT_LT(fs::file_size(killed[0]), big.size());

  // Beside it: a temporary file that a running install holds (locked), a backup of a replaced
  // file and a file of the user's that only begins like ours.
  const std::string held = root.File("app/data/.tess-setup-Held01");
  WriteText(held, "being written");
  const int heldFd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(heldFd, 0);
  ASSERT_EQ(::flock(heldFd, LOCK_EX), 0);
  const std::vector<std::string> kept = {held, root.File("app/data/.tess-setup-backup-AbC123"),
                                         root.File("app/.tess-setup-notes.txt")};
  for (size_t i = 1; i < kept.size(); ++i) WriteText(kept[i], "the user's");

  InProcessInstall().Run(installer, root.Path());
  EXPECT_EQ(ReadBytes(root.File("app/data/big.bin")), big);
  EXPECT_FALSE(fs::exists(killed[0]));
  EXPECT_FALSE(fs::exists(journal));
  for (const std::string& file : kept) EXPECT_TRUE(fs::exists(file)) << file;

  // Released, the held file is a leftover too, as is one more of a killed run.
  ::close(heldFd);
  WriteText(root.File("app/.tess-setup-Zz9876"), "left over");
  const TUninstallResult removed = RunUninstall(ReadUninstallLog(root.File("app")), false);
  EXPECT_TRUE(removed.All);
  EXPECT_FALSE(fs::exists(root.File("app/data/big.bin")));
  // Only the backup and the user's file are left.
  std::vector<std::string> left = TemporaryFilesBelow(root.Path()), expected = {kept[1], kept[2]};
  std::sort(left.begin(), left.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

TEST(SetupRuntime, EntriesForOneFileAreWrittenOnce) {
  TempDir sources;
  WriteText(sources.File("a.txt"), "first");
  WriteText(sources.File("b.txt"), "last");
  // n [INI] entries into one file and n [Files] lines with one destination.
  auto compile = [&](int n) {
    std::vector<std::string> lines = {
        "[Setup]", "Bits=32", "AppName=Many", "AppVerName=Many 1", "DefaultDirName={pf}\\Many", "[INI]"};
    for (int i = 0; i < n; ++i)
      lines.push_back("Filename: \"{app}\\many.ini\"; Section: \"S" + std::to_string(i % 3) + "\"; Key: \"K" +
                      std::to_string(i) + "\"; String: \"V" + std::to_string(i) + "\"");
    lines.push_back("[Files]");
    for (int i = 0; i < n; ++i)
      lines.push_back(std::string("Source: ") + (i + 1 == n ? "b.txt" : "a.txt") +
                      "; DestDir: {app}; DestName: same.txt");
    return CompileInstaller(sources.Path(), lines);
  };
  const int many = 3000;
  TempDir one, lots;
  TInstallResult single = InProcessInstall().Run(compile(1), one.Path());
  TInstallResult result = InProcessInstall().Run(compile(many), lots.Path());
  // As many files put in place for three thousand entries as for one of each.
  EXPECT_EQ(result.FilesPlaced, single.FilesPlaced);
  EXPECT_EQ(ReadText(lots.File("app/same.txt")), "last");
  std::string expected;
  for (int s = 0; s < 3; ++s) {
    expected += "[S" + std::to_string(s) + "]\n";
    for (int i = s; i < many; i += 3) expected += "K" + std::to_string(i) + "=V" + std::to_string(i) + "\n";
  }
  EXPECT_EQ(ReadText(lots.File("app/many.ini")), expected);
  std::vector<uint8_t> log = ReadBytes(lots.File("app/unins000.dat"));
  const std::string logText(log.begin(), log.end());
  const std::string same = "\t" + lots.File("app/same.txt") + "\n";
  EXPECT_EQ(logText.find(same), logText.rfind(same)) << "the file is listed once";
}

TEST(SetupRuntime, IniEntriesKeepTheLayoutOfAnExistingFile) {
  TempDir sources;
  std::string installer =
      CompileInstaller(sources.Path(), {"[Setup]", "Bits=32", "AppName=Ini", "AppVerName=Ini 1",
                                        "DefaultDirName={pf}\\Ini", "Uninstallable=0", "[INI]",
                                        "Filename: \"{app}\\a.ini\"; Section: \"Main\"; Key: \"KEY\"; String: \"new\"",
                                        "Filename: \"{app}\\a.ini\"; Section: \"Main\"; Key: \"Added\"; String: \"x\"",
                                        "Filename: \"{app}\\a.ini\"; Section: \"Fresh\"; Key: \"f\"; String: \"1\"",
                                        "Filename: \"{app}\\a.ini\"; Section: \"fresh\"; Key: \"g\"; String: \"2\"",
                                        "Filename: \"{app}\\a.ini\"; Section: \"Main\"; Key: \"added\"; String: \"y\"",
                                        "Filename: \"{app}\\a.ini\"; Section: \"main\"; Key: \"Late\"; String: \"4\""});
  TempDir root;
  fs::create_directories(root.File("app"));
  // A key is set on its line in the first section of the name; a new key goes after the
  // section's last line that is not blank; a new section goes at the end.
  WriteText(root.File("app/a.ini"),
            "; top\r\n[Main]\r\nOld=1\r\n key = 2\r\n\r\n[Other]\r\na=b\r\n[MAIN]\r\nlate=3\r\n");
  InProcessInstall().Run(installer, root.Path());
  EXPECT_EQ(ReadText(root.File("app/a.ini")),
            "; top\n[Main]\nOld=1\nKEY=new\nadded=y\nLate=4\n\n[Other]\na=b\n[MAIN]\nlate=3\n[Fresh]\nf=1\ng=2\n");
}

namespace {

// Runs the install in a child process that is killed outright (SIGKILL) once half of the
// bytes are written: the files before the large one are in place, the large one is half
// written under its temporary name.
void InstallKilledHalfWay(const std::string& installer, const std::string& root) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InProcessInstall run;
    run.onProgress = [](uint64_t done, uint64_t total) {
      if (done >= total / 2) ::raise(SIGKILL);
    };
    try {
      run.Run(installer, root);
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// Two versions of one application: a small file in the folder, a large one in a subfolder.
struct TwoVersions {
  TempDir first, second;
  std::string v1, v2;
  std::vector<uint8_t> big1 = std::vector<uint8_t>(3 << 20, 0x11), big2 = std::vector<uint8_t>(3 << 20, 0x22);
  TwoVersions() {
    auto compile = [](TempDir& dir, const std::vector<uint8_t>& big, const std::string& small) {
      WriteBytes(dir.File("big.bin"), big);
      WriteText(dir.File("small.txt"), small);
      return CompileInstaller(
          dir.Path(), {"[Setup]", "Bits=32", "AppName=Again", "AppVerName=Again 1", "DefaultDirName={pf}\\Again",
                       "[Files]", "Source: small.txt; DestDir: {app}", "Source: big.bin; DestDir: {app}\\data"});
    };
    v1 = compile(first, big1, "version one\n");
    v2 = compile(second, big2, "version two\n");
  }
};

}  // namespace

// A re-install killed over a finished install has replaced some of its files (their backups
// beside them) and written part of another. Whoever comes next into the folder puts the
// previous install back whole first: the next install, the uninstaller, or the recovery
// alone; no backup, temporary file or journal is left, and the uninstaller leaves no folder.
TEST(SetupRuntime, AKilledReinstallIsTakenBackByWhoeverComesNext) {
  TwoVersions versions;
  for (const char* next : {"recovery", "install", "uninstaller"}) {
    SCOPED_TRACE(next);
    TempDir root;
    const std::string app = root.File("app");
    InProcessInstall().Run(versions.v1, root.Path());
    InstallKilledHalfWay(versions.v2, root.Path());
    // What the kill left: the new small file in place, the old one's backup beside it.
    ASSERT_EQ(ReadText(app + "/small.txt"), "version two\n");
    std::vector<std::string> left = TemporaryFilesBelow(root.Path());
    ASSERT_TRUE(std::any_of(left.begin(), left.end(), [](const std::string& f) {
      return fs::path(f).filename().string().rfind(".tess-setup-backup-", 0) == 0;
    }));

    if (std::string(next) == "recovery") {
      EXPECT_TRUE(RecoverUnfinishedInstall(app));
      EXPECT_EQ(ReadText(app + "/small.txt"), "version one\n");
      EXPECT_EQ(ReadBytes(app + "/data/big.bin"), versions.big1);
      EXPECT_TRUE(ReadUninstallLog(app).HasFile(app + "/small.txt"));
      EXPECT_FALSE(RecoverUnfinishedInstall(app)) << "nothing is left to recover";
    } else if (std::string(next) == "install") {
      const TInstallResult result = InProcessInstall().Run(versions.v2, root.Path());
      EXPECT_TRUE(result.Kept.empty());
      EXPECT_EQ(ReadText(app + "/small.txt"), "version two\n");
      EXPECT_EQ(ReadBytes(app + "/data/big.bin"), versions.big2);
    } else {
      InstallerHome home;
      std::string err;
      EXPECT_EQ(home.Run({app + "/unins000.exe", "--silent"}, &err), 0) << err;
      EXPECT_FALSE(fs::exists(app)) << "the uninstaller leaves nothing of the application";
      continue;
    }
    left = TemporaryFilesBelow(root.Path());
    EXPECT_TRUE(left.empty()) << left[0];
    // What is there is one install's, and its uninstall takes all of it.
    EXPECT_TRUE(RunUninstall(ReadUninstallLog(app), false).All);
    EXPECT_FALSE(fs::exists(app));
  }
}

// A first install killed before it wrote its log leaves the uninstaller and some files. The
// uninstaller takes them back instead of refusing a log that is not there, and the next
// install replaces them as its own instead of keeping them as the user's.
TEST(SetupRuntime, AKilledFirstInstallIsNotTakenForTheUsersFiles) {
  TwoVersions versions;
  for (const bool uninstallFirst : {true, false}) {
    SCOPED_TRACE(uninstallFirst ? "uninstaller" : "next install");
    TempDir root;
    const std::string app = root.File("app");
    InstallKilledHalfWay(versions.v1, root.Path());
    ASSERT_TRUE(fs::exists(app + "/unins000.exe"));
    ASSERT_TRUE(fs::exists(app + "/small.txt"));
    ASSERT_FALSE(fs::exists(app + "/unins000.dat"));
    // A file the user put in meanwhile stays, whatever comes next.
    WriteText(root.File("app/data/mine.txt"), "the user's");
    if (uninstallFirst) {
      InstallerHome home;
      std::string err;
      EXPECT_EQ(home.Run({app + "/unins000.exe", "--silent"}, &err), 0) << err;
      EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
      EXPECT_FALSE(fs::exists(app + "/unins000.exe"));
      EXPECT_FALSE(fs::exists(app + "/small.txt"));
    } else {
      const TInstallResult result = InProcessInstall().Run(versions.v2, root.Path());
      EXPECT_TRUE(result.Kept.empty()) << result.Kept[0];
      EXPECT_EQ(ReadText(app + "/small.txt"), "version two\n");
      // The folders held the user's file before this install: they are not its to remove.
      EXPECT_TRUE(RunUninstall(ReadUninstallLog(app), false).All);
    }
    // Only the user's file and the folders it lies in are left.
    std::vector<std::string> everything;
    for (auto& e : fs::recursive_directory_iterator(root.Path())) everything.push_back(e.path().string());
    std::sort(everything.begin(), everything.end());
    const std::vector<std::string> expected = {app, app + "/data", app + "/data/mine.txt", root.File("tmp")};
    EXPECT_EQ(everything, expected);
  }
}

// Each run's private folder in TMPDIR goes with it, and a run killed outright leaves its folder
// to the next run, which removes it; a folder a live run holds, or the user's, stays.
TEST(SetupRuntime, PrivateTemporaryFoldersOfKilledRunsAreRemoved) {
  TempDir root;
  const std::string tmp = root.File("tmpdir");
  fs::create_directories(tmp);
  // TMPDIR points at the test's folder until the end, whatever ends the test.
  struct TmpDirFor {
    explicit TmpDirFor(const std::string& folder) {
      const char* before = std::getenv("TMPDIR");
      had = before != nullptr;
      saved = had ? before : "";
      ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TmpDirFor() {
      if (had)
        ::setenv("TMPDIR", saved.c_str(), 1);
      else
        ::unsetenv("TMPDIR");
    }
    bool had;
    std::string saved;
  } tmpDir(tmp);
  auto folders = [&] {
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(tmp)) found.push_back(e.path().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  fs::create_directories(tmp + "/tess-setup-tmp-my-notes");
  {
    auto live = std::make_unique<TPrivateTempFolder>();
    ASSERT_FALSE(live->Path().empty());
    for (int i = 0; i < 2; ++i) {
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        TPrivateTempFolder killed;
        ::raise(SIGKILL);
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status));
    }
    // The second killed run's start removed the first one's folder: one is left beside the
    // live run's and the user's.
    ASSERT_EQ(folders().size(), 3u);
    TPrivateTempFolder next;
    std::vector<std::string> expected = {live->Path(), next.Path(), tmp + "/tess-setup-tmp-my-notes"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folders(), expected);
  }
  EXPECT_EQ(folders(), std::vector<std::string>{tmp + "/tess-setup-tmp-my-notes"});
}

namespace {

std::string IdentityOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

}  // namespace

// The journal an unfinished run left, as the next run reads it: past its commit the run is
// finished (the backup goes, the new file stays), before it the run is taken back (the new
// file goes, the backup goes back). A name that holds something else than what the run put
// there is left alone, and a journal that names what is not the install's own is refused with
// nothing touched.
TEST(SetupRuntime, AnUnfinishedRunsJournalIsFinishedOrTakenBackOrRefused) {
  for (const bool committed : {true, false}) {
    SCOPED_TRACE(committed ? "committed" : "not committed");
    TempDir root;
    const std::string app = root.File("app"), journal = app + "/.tess-setup-journal";
    const std::string added = app + "/added.txt", replaced = app + "/replaced.txt",
                      backup = app + "/.tess-setup-backup-Old001", taken = app + "/taken.txt";
    fs::create_directories(app);
    WriteText(added, "added");
    WriteText(replaced, "new");
    WriteText(backup, "old");
    WriteText(taken, "the user's");  // a name the run noted but never placed
    WriteText(journal, "TessarineInstallJournal 1\nfile\t" + added + "\t" + IdentityOf(added) + "\nfile\t" + taken +
                           "\t1:1\nbackup\t" + replaced + "\t" + backup + "\t" + IdentityOf(backup) + "\n" +
                           (committed ? "commit\n" : "") + "file\t" + app + "/half-written-line");
    EXPECT_TRUE(RecoverUnfinishedInstall(app));
    EXPECT_EQ(ReadText(replaced), committed ? "new" : "old");
    EXPECT_EQ(fs::exists(added), committed);
    EXPECT_EQ(ReadText(taken), "the user's");
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_FALSE(fs::exists(journal));
  }
  TempDir root;
  const std::string app = root.File("app"), journal = app + "/.tess-setup-journal", victim = root.File("victim.txt");
  fs::create_directories(app);
  WriteText(victim, "keep");
  const std::string id = IdentityOf(victim);
  for (const std::string& line :
       {"backup\t" + app + "/a.txt\t" + root.File(".tess-setup-backup-Abc123") + "\t" + id,
        "backup\t" + victim + "\t" + root.File("victim2.txt") + "\t" + id, "temp\t" + victim, "file\tvictim.txt\t" + id,
        "file\t" + victim + "\tnone", "file\t" + app + "/../victim.txt\t" + id, "remove\t" + victim}) {
    SCOPED_TRACE(line);
    WriteText(journal, "TessarineInstallJournal 1\n" + line + "\n");
    EXPECT_THROW(RecoverUnfinishedInstall(app), EInOutError);
    EXPECT_EQ(ReadText(victim), "keep");
    EXPECT_TRUE(fs::exists(journal));
  }
}

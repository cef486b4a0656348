// The installer's runtime: installers compiled with the real loader, setup program and
// uninstaller, run silently in a private home; and the checks every destination passes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "apps/setup/desktop_entry.h"
#include "apps/setup/installer_image.h"
#include "apps/setup/setup_constants.h"
#include "apps/setup/setup_install.h"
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

// The editor program itself: two real starts, the second handing its files to the first.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <filesystem>
#include <functional>

#include "platform/registry.h"
#include "tests/commands/road_run.h"
#include "tests/formats/module_fixtures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::string EditorProgram() {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/tessarine").string();
}

// Runs the event loop until done() holds; false when kTestPatienceMs passed first.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > kTestPatienceMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A 16 x 16 icon with alpha, made byte by byte: directory, one entry, the bitmap header,
// the colour pixels and the mask.
void WriteIcon(const std::string& file, uint8_t shade) {
  std::vector<uint8_t> b;
  auto u16 = [&](uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const uint32_t pixels = 16 * 16 * 4, mask = 16 * 4;
  u16(0);
  u16(1);
  u16(1);
  b.push_back(16);
  b.push_back(16);
  b.push_back(0);
  b.push_back(0);
  u16(1);
  u16(32);
  u32(40 + pixels + mask);
  u32(22);
  u32(40);
  u32(16);
  u32(32);
  u16(1);
  u16(32);
  u32(0);
  u32(pixels + mask);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  for (int i = 0; i < 16 * 16; ++i) {
    b.push_back(shade);
    b.push_back(0x40);
    b.push_back(0x20);
    b.push_back(0xFF);
  }
  b.insert(b.end(), mask, 0);
  WriteBytes(file, b);
}

// A home of its own for runs of the editor (settings, data, cache and the hand-over channel's
// folder), offscreen, with no tips or assistant at the first activation.
struct EditorHome {
  TempDir dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  EditorHome() {
    fs::create_directories(dir.File("run"));
    fs::permissions(dir.File("run"), fs::perms::owner_all, fs::perm_options::replace);
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.File("config")));
    env.insert("XDG_DATA_HOME", QString::fromStdString(dir.File("data")));
    env.insert("XDG_CACHE_HOME", QString::fromStdString(dir.File("cache")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.File("run")));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    Registry store(dir.File("config/Marrowfine/registry.conf"));
    store.WriteString("Software\\Marrowfine\\Tessarine7", "ShowTips", "0");
    store.WriteString("Software\\Marrowfine\\Tessarine7", "ShowCreateIcon", "0");
    store.Flush();
  }
  std::string File(const std::string& name) const { return dir.File(name); }
  // Whether a running copy has opened its hand-over channel: its socket is named after the
  // display, and any one in the folder is the running copy's.
  bool TakesHandOvers() const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir.File("run/tessarine7"), ec))
      if (entry.path().filename().string().rfind("handover-", 0) == 0) return true;
    return false;
  }
};

TEST(TessarineProgram, SecondStartHandsItsFilesToTheFirstInOrder) {
  std::string program = EditorProgram();
  ASSERT_TRUE(fs::exists(program)) << program;
  EditorHome home;
  WriteIcon(home.File("one.ico"), 0x10);
  WriteIcon(home.File("Two.ico"), 0x90);
  WriteIcon(home.File("bar|in name.ico"), 0x50);

  QProcess first;
  first.setProcessEnvironment(home.env);
  first.start(QString::fromStdString(program), {});
  ASSERT_TRUE(first.waitForStarted(kTestPatienceMs));
  ASSERT_TRUE(WaitFor([&] { return home.TakesHandOvers(); }));

  QProcess second;
  second.setProcessEnvironment(home.env);
  second.setWorkingDirectory(QString::fromStdString(home.dir.Path()));
  // A "|" in a name is part of the name, not the end of one.
  second.start(QString::fromStdString(program), {"one.ico", "Two.ico", "bar|in name.ico", "missing.ico"});
  ASSERT_TRUE(second.waitForFinished(kTestPatienceMs)) << "the second start did not end";
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);

  // Ending the first copy closes its window the normal way: it keeps its recent files, the
  // newest first.
  ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return first.state() == QProcess::NotRunning; }))
      << first.readAllStandardError().toStdString();
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  Registry after(home.File("config/Marrowfine/registry.conf"));
  const std::string mru = "Software\\Marrowfine\\Pictorvale\\MRU TS Items";
  EXPECT_EQ(after.ReadString(mru, "F0").value_or(""), home.File("bar|in name.ico"));
  EXPECT_EQ(after.ReadString(mru, "F1").value_or(""), home.File("Two.ico"));
  EXPECT_EQ(after.ReadString(mru, "F2").value_or(""), home.File("one.ico"));
  EXPECT_FALSE(after.ValueExists(mru, "F3"));
  EXPECT_TRUE(after.ValueExists("Software\\Marrowfine\\Tessarine7", "Window"));
}

// A request to end (the session's logout, a kill) ends the editor promptly while a window of
// its waits for an answer nobody gives: here the import window of a picture handed over, which
// becomes a new, unsaved document. What a normal end keeps, the recent files, is kept; the
// picture's file is left as it was.
TEST(TessarineProgram, EndsOnSigtermWhileAWindowWaitsForAnAnswer) {
  std::string program = EditorProgram();
  ASSERT_TRUE(fs::exists(program)) << program;
  EditorHome home;
  // A picture opens through the import window into a new, unsaved icon document.
  ASSERT_EQ(RunCommand(QuotedCommand("convert", {"-size", "16x16", "xc:#3060C0", home.File("picture.bmp")})), 0);
  const std::vector<uint8_t> picture = ReadBytes(home.File("picture.bmp"));
  QProcess editor;
  editor.setProcessEnvironment(home.env);
  editor.start(QString::fromStdString(program), {});
  ASSERT_TRUE(editor.waitForStarted(kTestPatienceMs));
  ASSERT_TRUE(WaitFor([&] { return home.TakesHandOvers(); }));
  // The picture is handed over; a later start that only brings the window forward is served
  // once the import window is up.
  for (const QStringList& args : {QStringList{"picture.bmp"}, QStringList{}}) {
    QProcess later;
    later.setProcessEnvironment(home.env);
    later.setWorkingDirectory(QString::fromStdString(home.dir.Path()));
    later.start(QString::fromStdString(program), args);
    ASSERT_TRUE(later.waitForFinished(kTestPatienceMs));
    ASSERT_EQ(later.exitCode(), 0) << later.readAllStandardError().toStdString();
  }
  ASSERT_EQ(editor.state(), QProcess::Running);

  ::kill(static_cast<pid_t>(editor.processId()), SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return editor.state() == QProcess::NotRunning; }))
      << "the editor did not end: " << editor.readAllStandardError().toStdString();
  EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(editor.exitCode(), 0);
  Registry after(home.File("config/Marrowfine/registry.conf"));
  EXPECT_EQ(after.ReadString("Software\\Marrowfine\\Pictorvale\\MRU TS Items", "F0").value_or(""),
            home.File("picture.bmp"));
  EXPECT_EQ(ReadBytes(home.File("picture.bmp")), picture);
}

// A held Escape under a real X server (tests/tools/gui/held_escape_road_xvfb.sh): the key goes
// down in the import window of the editor's first picture, which closes, and stays down, so
// the X server repeats it. A name handed over meanwhile still gets its window (the import
// window of a picture, the icon picker of an executable), and the window stays up under the
// repeats until the key is up and pressed again.
std::string HeldEscapeRoad() { return std::string(TESS_SOURCE_DIR) + "/tests/tools/gui/held_escape_road_xvfb.sh"; }

TEST(TessarineProgram, NameHandedOverWhileEscapeIsHeldGetsItsWindow) {
  REQUIRE_ROAD_PROGRAMS();
  const std::string program = EditorProgram();
  ASSERT_TRUE(fs::exists(program)) << program;
  const std::string importWindow = "^Select a portion of this image to create an icon$";
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> make;  // the file to hand over; empty: skipped
    std::string title;  // a pattern of the title of the window the name gets
  };
  const auto picture = [](const char* file) {
    return [file](const TempDir& dir) {
      const std::string path = dir.File(file);
      return RunCommand(QuotedCommand("convert", {"-size", "40x30", "xc:#C03060", path})) == 0 ? path : "";
    };
  };
  const Case cases[] = {
      {"png", picture("other.png"), importWindow},
      {"tif", picture("other.tif"), importWindow},
      {"dll",
       [](const TempDir& dir) {
         if (!HaveProgram(kWindres) || !HaveProgram(kMingwGcc) || !BuiltTestModules().ok) return std::string();
         const std::string path = dir.File("icons.dll");
         fs::copy_file(BuiltTestModules().dll64, path);
         return path;
       },
       "icons\\.ICL$"},  // the picker takes the name of the icons it shows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = c.make(dir);
    if (file.empty()) {
      std::printf("skipped %s: its file could not be made here\n", c.name);
      continue;
    }
    const auto [rc, output] =
        RunCommandJoined(QuotedCommand("sh", {HeldEscapeRoad(), program, dir.Path(), "handover", file, c.title}));
    EXPECT_EQ(rc, 0) << output;
  }
}

// The error box of a damaged file on the command line shows and stays up at start, while an
// Escape pressed in another program's window is still held (its repeats reach each window the
// editor shows). The file is a fax cut inside its rows; it is read as far as it goes.
TEST(TessarineProgram, StartUpErrorBoxStaysUpWhileEscapeIsHeld) {
  REQUIRE_ROAD_PROGRAMS();
  REQUIRE_PROGRAM("xev");
  const std::string program = EditorProgram();
  ASSERT_TRUE(fs::exists(program)) << program;
  TempDir dir;
  std::vector<uint8_t> fax = ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_g3/two_dimensional.fax");
  ASSERT_GT(fax.size(), 50u);
  fax.resize(50);
  WriteBytes(dir.File("cut.fax"), fax);
  const auto [rc, output] =
      RunCommandJoined(QuotedCommand("sh", {HeldEscapeRoad(), program, dir.Path(), "startup", dir.File("cut.fax")}));
  EXPECT_EQ(rc, 0) << output;
}

}  // namespace

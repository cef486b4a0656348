// The plug-ins page with a stand-in runner: a small script that inverts the picture file the
// way a filter would, or fails in one of the ways a real runner can.

#include "effects/plugin_host.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "effects/effects_form.h"
#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A runner script: writes its arguments to args.txt beside itself, then does `body`.
std::string Runner(const TempDir& dir, const std::string& body) {
  const std::string path = dir.File("runner.py");
  std::ofstream(path)
      << "#!/usr/bin/python3\n"
         "import os, sys, signal, time\n"
         "open(os.path.join(os.path.dirname(sys.argv[0]), 'args.txt'), 'w').write('\\n'.join(sys.argv[1:]))\n"
      << body << "\n";
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// Inverts the pixels of the 24-bit BMP in place.
const char* kInvert =
    "f = sys.argv[2]\n"
    "b = bytearray(open(f, 'rb').read())\n"
    "off = int.from_bytes(b[10:14], 'little')\n"
    "for i in range(off, len(b)): b[i] ^= 0xFF\n"
    "open(f, 'wb').write(b)\n";

TBitmap32 Picture() {
  TBitmap32 b(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) b.SetPixel(x, y, MakeColor32(uint8_t(x * 40), uint8_t(y * 80), 7, 255));
  return b;
}

struct PluginFolder {
  TempDir dir;
  std::string plugins = dir.File("plugins");
  std::string temp = dir.File("temp");
  PluginFolder() {
    fs::create_directories(plugins);
    fs::create_directories(temp);
    for (const char* f : {"Blur.8bf", "sharp.8BF", "Noise.8Bf", "readme.txt"}) std::ofstream(plugins + "/" + f) << "x";
  }
  ~PluginFolder() { SetPluginRunnerPath({}); }
};

TEST(PluginHost, FolderListsItsPlugInsInAnyCase) {
  PluginFolder f;
  auto entries = ListPlugins(f.plugins);
  ASSERT_TRUE(entries);
  EXPECT_EQ(*entries, (std::vector<std::string>{"Blur|Blur.8bf", "Noise|Noise.8Bf", "sharp|sharp.8BF"}));
  EXPECT_EQ(PluginDisplayName("Blur|Blur.8bf"), "Blur");
  EXPECT_FALSE(ListPlugins(f.dir.File("missing")));
}

TEST(PluginHost, RunnerGetsTheArgumentsAndItsPictureIsReadBack) {
  PluginFolder f;
  SetPluginRunnerPath(Runner(f.dir, kInvert));
  TBitmap32 picture = Picture();
  const PluginRunResult r = RunPluginOnPicture(picture, f.plugins, "Blur|Blur.8bf", {.tempFolder = f.temp});
  ASSERT_TRUE(r.changed) << r.message;
  EXPECT_EQ(picture.Pixel(2, 1), MakeColor32(uint8_t(~80), uint8_t(~80), uint8_t(~7), 255));
  std::ifstream args(f.dir.File("args.txt"));
  std::string plugin, file;
  std::getline(args, plugin);
  std::getline(args, file);
  EXPECT_EQ(plugin, f.plugins + "/Blur.8bf");
  EXPECT_EQ(fs::path(file).parent_path(), fs::path(f.temp));
  EXPECT_EQ(fs::path(file).extension(), ".bmp");
  EXPECT_FALSE(fs::exists(file)) << "the temporary picture is removed";
}

TEST(PluginHost, EveryFailureLeavesThePictureAndSaysWhy) {
  struct Case {
    const char* name;
    const char* body;  // null: a runner that is not there
    const char* says;
    int timeoutMs = kTestPatienceMs;  // a Python start alone can take seconds on a busy machine
  } cases[] = {
      {"missing runner", nullptr, "could not be started"},
      {"non-zero status", "sys.stderr.write('no such filter'); sys.exit(3)", "no such filter"},
      {"crash", "os.kill(os.getpid(), signal.SIGSEGV)", "crashed"},
      {"deletes the file", "os.remove(sys.argv[2])", "left no picture"},
      {"garbage", "open(sys.argv[2], 'wb').write(b'BM' + b'\\0' * 10)", "cannot be read"},
      {"other size", "b = bytearray(open(sys.argv[2], 'rb').read()); b[18] = 1; open(sys.argv[2], 'wb').write(b)",
       "another size"},
      // The one case about the limit: a runner that never ends, against a short one.
      {"too slow", "time.sleep(3600)", "too long", 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginFolder f;
    SetPluginRunnerPath(c.body ? Runner(f.dir, c.body) : f.dir.File("no-runner"));
    TBitmap32 picture = Picture();
    const PluginRunResult r =
        RunPluginOnPicture(picture, f.plugins, "Blur|Blur.8bf", {.timeoutMs = c.timeoutMs, .tempFolder = f.temp});
    EXPECT_FALSE(r.changed);
    EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    const TBitmap32 want = Picture();
    EXPECT_EQ(picture.Pixel(2, 1), want.Pixel(2, 1));
    EXPECT_TRUE(fs::is_empty(f.temp)) << "the temporary picture is removed";
  }
}

TEST(PluginHost, StopInTheProgressWindowEndsTheRunner) {
  ScriptedMessages messages;
  messages.cancelAfterSteps = 2;
  PluginFolder f;
  SetPluginRunnerPath(Runner(f.dir, "time.sleep(30)"));
  TBitmap32 picture = Picture();
  const PluginRunResult r = RunPluginOnPicture(picture, f.plugins, "Blur|Blur.8bf", {.tempFolder = f.temp});
  EXPECT_FALSE(r.changed);
  EXPECT_NE(r.message.find("stopped"), std::string::npos) << r.message;
}

TEST(PluginHost, RunnerBitmapReaderRefusesBadHeaders) {
  std::vector<uint8_t> good = Bmp24Bytes(Picture());
  EXPECT_EQ(ReadRunnerBmp(good).Pixel(4, 2), Picture().Pixel(4, 2));
  struct Case {
    const char* name;
    size_t at;
    uint8_t value;
  } cases[] = {{"signature", 0, 'X'}, {"depth", 28, 8},     {"compression", 30, 1},
               {"width", 21, 0x80},   {"offset", 13, 0x7F}, {"header size", 17, 0x7F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = good;
    b[c.at] = c.value;
    EXPECT_THROW(ReadRunnerBmp(b), EInOutError);
  }
  good.resize(good.size() - 1);
  EXPECT_THROW(ReadRunnerBmp(good), EInOutError);
}

// The page: three entries by name, Apply through the runner with the result in the preview,
// and a failing runner keeping the picture and the transparency.
TEST(PluginHost, PageAppliesThroughTheRunnerAndShowsFailures) {
  PluginFolder f;
  TEffectsForm form;
  form.PresetsWriteFile = f.dir.File("presets.kel");
  form.Fill(Picture(), "Plugins", "", "");
  auto* list = qobject_cast<QListWidget*>(form.Control("Plugins", "listbox3"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 0);
  // The folder button lists the chosen folder.
  form.ChooseFolder = [&](const FolderQuestion&) { return std::optional<std::string>(f.plugins); };
  auto* browse = form.findChild<QToolButton*>("ImageBrowseButton");
  ASSERT_NE(browse, nullptr);
  browse->click();
  EXPECT_EQ(qobject_cast<QLineEdit*>(form.Control("Plugins", "edit3"))->text().toStdString(), f.plugins);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "Blur");
  // Apply with no plug-in chosen changes nothing, yet OK is on.
  form.BitBtn5Click();
  EXPECT_TRUE(form.BitBtn2->isEnabled());
  EXPECT_TRUE(form.Session().KeepTransparency());

  SetPluginRunnerPath(Runner(f.dir, "sys.stderr.write('cannot run it'); sys.exit(1)"));
  list->setCurrentRow(0);
  EXPECT_EQ(form.Session().Text("listbox3"), "Blur|Blur.8bf");
  form.BitBtn5Click();
  EXPECT_EQ(form.PluginStatus->text(), "cannot run it");
  EXPECT_TRUE(form.Session().KeepTransparency());
  EXPECT_EQ(form.Session().Current().Pixel(2, 1), Picture().Pixel(2, 1));

  SetPluginRunnerPath(Runner(f.dir, kInvert));
  form.BitBtn5Click();
  EXPECT_EQ(form.PluginStatus->text(), "");
  EXPECT_FALSE(form.Session().KeepTransparency());
  EXPECT_NE(form.Session().Current().Pixel(2, 1), Picture().Pixel(2, 1));
  // The preview shows the whole result, not the small copy.
  const QImage shown = form.Image321->pixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(122, 89));
  EXPECT_EQ(shown.pixel(121, 88) & 0xFFFFFF, form.Session().Current().Pixel(4, 2) & 0xFFFFFF);

  // A folder that is not there keeps the list.
  auto* edit = qobject_cast<QLineEdit*>(form.Control("Plugins", "edit3"));
  edit->setText(QString::fromStdString(f.dir.File("missing")));
  emit edit->textEdited(edit->text());
  EXPECT_EQ(list->count(), 3);
}

}  // namespace

// The window that says the scanners and cameras are being looked for, on a real X server:
// the outer test runs this program again on a private Xvfb screen for the inner one, which
// only runs when asked (TESS_ACQUIRE_ON_SCREEN).

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "commands/acquire_commands.h"
#include "common/dialog_message_service.h"
#include "common/progress_report.h"
#include "tests/commands/command_window.h"
#include "tests/support/test_support.h"

namespace {

// A scanner library whose search for devices ends only once the test has let it (or after a
// limit far above need), then finds none.
class TBlockedSearch : public TScanner {
 public:
  bool Reload() override { return true; }
  bool Available() override { return true; }
  std::vector<TScanDeviceInfo> Devices() override {
    std::unique_lock<std::mutex> lock(mutex_);
    searching_ = true;
    done_.wait_for(lock, std::chrono::milliseconds(2 * kTestPatienceMs), [this] { return released_; });
    return {};
  }
  std::unique_ptr<TScanSource> Open(const std::string&) override { return nullptr; }
  bool SourceDialog(TScanSource&, QWidget*) override { return false; }
  bool Feeds(TScanSource&) override { return false; }
  int Dpi(TScanSource&) override { return 0; }

  bool Searching() {
    std::lock_guard<std::mutex> lock(mutex_);
    return searching_;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    done_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool searching_ = false;
  bool released_ = false;
};

// The status line of the waiting window as the X server shows it equals the line as the
// window draws it: the text has reached the screen.
bool StatusLineOnScreen(TProgressReport& window) {
  QLabel* line = window.Label1;
  if (!line->isVisible() || line->text() != TAcquireCommands::kLookingForDevices) return false;
  const QRect place(line->mapToGlobal(QPoint(0, 0)), line->size());
  const QImage drawn = window.grab(QRect(line->mapTo(&window, QPoint(0, 0)), line->size()))
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  const QImage shown = window.screen()
                           ->grabWindow(0, place.x(), place.y(), place.width(), place.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  if (shown.size() != drawn.size() || drawn.isNull()) return false;
  // The edges of the letters may be smoothed a little differently on the screen than in the
  // window's own drawing; what is under a window that was never drawn differs throughout.
  auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48 &&
           std::abs(qBlue(a) - qBlue(b)) < 48;
  };
  int alike = 0, dark = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) {
      alike += near(shown.pixel(x, y), drawn.pixel(x, y));
      dark += qGray(shown.pixel(x, y)) < 100;
    }
  return alike >= drawn.width() * drawn.height() * 97 / 100 && dark > 20;  // the letters, not an empty field
}

// The driver's search cannot be broken off: while it runs the waiting window offers no Stop,
// and Escape asks nothing, so no answer is promised that the wait would not keep.
TEST(AcquireWaiting, TheWaitingWindowOffersNoStopWhileTheSearchRuns) {
  CommandWindow w;
  DialogMessageService service;
  SetMessageService(&service);
  auto scanner = std::make_unique<TBlockedSearch>();
  TBlockedSearch& search = *scanner;
  TAcquireCommands commands(w.commands, &w.area, std::move(scanner));
  std::vector<std::string> said;
  commands.PlainMessage = [&](const std::string& text) { said.push_back(text); };
  commands.UseAltTwain = 1;
  bool looked = false, stopShown = true, cancelled = true;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (looked || !search.Searching()) return;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<TProgressReport*>(top); window && window->isVisible()) {
        looked = true;
        stopShown = window->SpeedButton1->isVisible() || window->CancelButton->isVisible();
        // Escape, once no Stop shows: with one it would ask, and the question would wait.
        if (!stopShown) {
          window->reject();
          cancelled = window->Cancelled;
        }
      }
    if (looked) search.Release();
  });
  look.start(20);
  commands.Acquire1Click();
  look.stop();
  search.Release();
  SetMessageService(&w.messages);
  ASSERT_TRUE(looked) << "no waiting window while the search ran";
  EXPECT_FALSE(stopShown);
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(said, std::vector<std::string>{TAcquireCommands::kNoDeviceFound});
}

TEST(AcquireOnScreen, InnerTheWaitingWindowShowsItsTextWhileTheSearchRuns) {
  if (!std::getenv("TESS_ACQUIRE_ON_SCREEN")) return;  // run by the outer test only
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  CommandWindow w;
  DialogMessageService service;
  SetMessageService(&service);
  auto scanner = std::make_unique<TBlockedSearch>();
  TBlockedSearch& search = *scanner;
  TAcquireCommands commands(w.commands, &w.area, std::move(scanner));
  std::vector<std::string> said;
  commands.PlainMessage = [&](const std::string& text) { said.push_back(text); };
  commands.UseAltTwain = 1;
  // Looks at the screen while the command runs; lets the search end once the text is seen.
  bool seen = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (seen || !search.Searching()) return;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* window = qobject_cast<TProgressReport*>(top); window && StatusLineOnScreen(*window)) {
        EXPECT_EQ(window->windowTitle(), "Acquire");
        seen = true;
        search.Release();
      }
  });
  look.start(20);
  commands.Acquire1Click();
  look.stop();
  search.Release();
  SetMessageService(&w.messages);
  EXPECT_TRUE(seen) << "the waiting window's text never reached the screen while the search ran";
  EXPECT_EQ(said, std::vector<std::string>{TAcquireCommands::kNoDeviceFound});
}

TEST(AcquireOnScreen, TheWaitingWindowShowsItsTextWhileTheSearchRuns) {
#if defined(TESS_ON_DISPLAY_SCRIPT)
  REQUIRE_PROGRAM("Xvfb");
  REQUIRE_PROGRAM("xdotool");
  TempDir dir;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const auto [rc, output] = RunCommandJoined(
      "TESS_ACQUIRE_ON_SCREEN=1 " +
      QuotedCommand("sh", {TESS_ON_DISPLAY_SCRIPT, dir.Path(), self,
                           "--gtest_filter=AcquireOnScreen.InnerTheWaitingWindowShowsItsTextWhileTheSearchRuns"}));
  EXPECT_EQ(rc, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
#else
  GTEST_SKIP() << "the display script is not part of this build";
#endif
}

}  // namespace

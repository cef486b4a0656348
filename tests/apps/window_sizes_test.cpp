// Every window of the editor and of the viewer fits a screen of 800 x 600 pixels as it opens,
// so none has a button or field beyond the screen's edge.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <sstream>
#include <string>

#include "publish/publish_commands.h"
#include "publish/slide_form.h"
#include "shell/main_form.h"
#include "tests/apps/every_window.h"

namespace {

constexpr int kScreenWidth = 800, kScreenHeight = 600;

// "" when the shown window's client area fits the screen, else its size.
std::string Oversize(QWidget& window) {
  const QSize size = window.size();
  if (size.width() <= kScreenWidth && size.height() <= kScreenHeight) return {};
  std::ostringstream s;
  s << size.width() << " x " << size.height();
  return s.str();
}

}  // namespace

TEST(WindowSizes, EveryWindowOpensWithinAnEightHundredBySixHundredScreen) {
  EveryWindow every;
  for (const auto& [name, make] : every.Windows()) {
    std::unique_ptr<QWidget> window = make();
    ASSERT_NE(window, nullptr) << name;
    // show() lays the window out and gives it its size at once; what it starts after being
    // shown (listing a folder, asking for a file) is left unrun.
    window->show();
    EXPECT_EQ(Oversize(*window), "") << name;
    window->hide();
  }
  EXPECT_EQ(Oversize(every.Main()), "") << "TMainForm";
}

TEST(WindowSizes, DistributeIconsOpensWithinTheScreen) {
  EveryWindow every;
  InstallPublishCommands(every.Main());
  std::string oversize = "not shown";
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* slide = qobject_cast<TSlideForm*>(w); slide && slide->isVisible()) {
        oversize = Oversize(*slide);
        // Every page, not only the first, fits the window it opened with.
        for (int page = 0; page < slide->Pages->count(); ++page) {
          slide->Pages->setCurrentIndex(page);
          QApplication::processEvents();
          if (oversize.empty()) oversize = Oversize(*slide);
        }
        slide->reject();
      }
  });
  every.Main().RunCommand("CreateExecutableLibrary1");
  EXPECT_EQ(oversize, "");
}

// Every window of the editor and of the viewer fits a screen of 800 x 600 pixels as it opens,
// so none has a button or field beyond the screen's edge. The main window, a new animation's
// window and the icon picker of a module with many icons are also held to the screen with
// their frames; ctest runs these tests again on screens of 800 x 600 and 1024 x 768
// (tests/CMakeLists.txt).

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTimer>
#include <algorithm>
#include <sstream>
#include <string>

#include "browse/pick_icon_form.h"
#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "publish/publish_commands.h"
#include "publish/slide_form.h"
#include "shell/main_form.h"
#include "tests/apps/every_window.h"
#include "tests/formats/module_fixtures.h"
#include "tests/formats/picker_fixtures.h"
#include "tests/support/event_wait.h"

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

// The part of the screen windows may take, and a rectangle's text for messages.
QRect ScreenArea(const QWidget& window) { return window.screen()->availableGeometry(); }
std::string Text(const QRect& r) {
  std::ostringstream s;
  s << r.x() << "," << r.y() << " " << r.width() << " x " << r.height();
  return s.str();
}
// "" when the window, frame included, lies wholly on its screen, else where it lies.
std::string OffScreen(const QWidget& window) {
  const QRect outer = window.frameGeometry();
  if (ScreenArea(window).contains(outer)) return {};
  return Text(outer) + " on a screen of " + Text(ScreenArea(window));
}
// The widget's rectangle on the screen.
QRect OnScreen(const QWidget& w) { return QRect(w.mapToGlobal(QPoint(0, 0)), w.size()); }

// A main window as a first start makes it, with private settings the test may preset.
class FreshSettings {
 public:
  FreshSettings() { Registry::SetUserFile(dir_.File("registry.conf")); }
  ~FreshSettings() { Registry::SetUserFile(dir_.File("unused.conf")); }
  void Store(const std::string& name, const std::string& value) {
    Registry::User().WriteString("Software\\Marrowfine\\Tessarine7", name, value);
    Registry::User().Flush();
  }
  std::string Stored(const std::string& name) {
    Registry::User().Reload();
    return Registry::User().ReadString("Software\\Marrowfine\\Tessarine7", name).value_or("<missing>");
  }
  const TempDir& Dir() const { return dir_; }

 private:
  TempDir dir_;
  ScriptedMessages messages_;
};

}  // namespace

TEST(WindowSizes, MainWindowWithItsFrameLiesOnTheScreen) {
  // The stored rectangle is the window's outer one, frame included.
  struct Case {
    const char* stored;  // "" for a first start
    QRect outer;         // where the window lies; (0, 0, -1, -1): as large as the screen
    bool anywhere;       // only outer's size is checked: the window was moved onto the screen
  } cases[] = {
      {"", QRect(0, 0, 800, 600), false},
      {"0,0,800,600", QRect(0, 0, 800, 600), false},
      {"40,30,700,500", QRect(40, 30, 700, 500), false},
      {"600,500,700,500", QRect(0, 0, 700, 500), true},
      {"-50,-40,3000,2000", QRect(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    FreshSettings settings;
    if (*c.stored) settings.Store("Window", c.stored);
    {
      TMainForm form({"tessarine"});
      form.show();
      QApplication::processEvents();
      const QRect area = ScreenArea(form);
      EXPECT_EQ(OffScreen(form), "");
      const QRect want = c.outer.isNull() ? area : c.outer;
      if (c.anywhere) {
        EXPECT_EQ(form.frameGeometry().size(), want.size());
      } else {
        EXPECT_EQ(Text(form.frameGeometry()), Text(want));
      }
      // The status bar along the bottom edge is in sight.
      ASSERT_TRUE(form.statusBar()->isVisible());
      EXPECT_TRUE(area.contains(OnScreen(*form.statusBar()))) << Text(OnScreen(*form.statusBar()));
      form.close();
    }
    // What the user had stored is what the next start finds, even where this start had to
    // move or shrink the window to show it.
    EXPECT_EQ(settings.Stored("Window"), *c.stored ? c.stored : "0,0,800,600");
  }
}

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
  EXPECT_EQ(OffScreen(every.Main()), "") << "TMainForm with its frame";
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

TEST(WindowSizes, NewAnimationShowsEveryFrameBarControlWhole) {
  FreshSettings settings;
  TMainForm form({"tessarine"});
  form.DontSaveSettings = true;
  TDocumentCommands& commands = InstallDocumentCommands(form);
  form.show();
  QApplication::processEvents();
  TChildForm* child = commands.NewFile("", 32, 32, 2, nkAnimation);
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  auto* frame = qobject_cast<QMdiSubWindow*>(child->parentWidget());
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(form.MDIArea()->viewport()->rect().contains(frame->geometry())) << Text(frame->geometry());
  QWidget* bar = child->AniPanel;
  ASSERT_TRUE(bar->isVisible());
  // The bar lies inside the window's client area, so nothing of it is cut at the right.
  const QRect barInChild(bar->mapTo(child, QPoint(0, 0)), bar->size());
  EXPECT_TRUE(child->rect().contains(barInChild)) << Text(barInChild) << " in " << Text(child->rect());

  std::vector<QWidget*> shown;
  for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible()) shown.push_back(w);
  ASSERT_GE(shown.size(), 8u);
  for (QWidget* w : shown) {
    const std::string name = w->objectName().toStdString();
    EXPECT_TRUE(bar->rect().contains(w->geometry())) << name << " at " << Text(w->geometry());
    // A control given a width of its own keeps it; the others get at least what they need.
    const int needed = w->minimumWidth() > 0 ? w->minimumWidth() : w->minimumSizeHint().width();
    EXPECT_GE(w->width(), needed) << name << " is squeezed";
    for (QWidget* other : shown)
      if (other != w && other->geometry().intersects(w->geometry()))
        ADD_FAILURE() << other->objectName().toStdString() << " covers " << name;
  }
  // "Delay:" shows whole, and so do the delay box's arrows.
  EXPECT_LE(child->Label19->fontMetrics().horizontalAdvance(child->Label19->text()),
            child->Label19->contentsRect().width());
  QStyleOptionSpinBox option;
  option.initFrom(child->SpinEdit7);
  option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
  for (QStyle::SubControl arrow : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
    const QRect r = child->SpinEdit7->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, child->SpinEdit7);
    ASSERT_FALSE(r.isEmpty());
    const QRect inBar(child->SpinEdit7->mapTo(bar, r.topLeft()), r.size());
    EXPECT_TRUE(bar->rect().contains(inBar));
    EXPECT_FALSE(child->GaugeBar3->geometry().intersects(inBar)) << "the speed bar covers the delay box's arrow";
  }
  child->doc.Modified = false;
}

// A module of 120 icon groups of one 32 x 32 picture each: more rows than a small screen holds.
struct ManyGroupModule {
  std::string dll, error;
  TempDir dir;
};
const ManyGroupModule& BuiltManyGroupModule() {
  static ManyGroupModule module;
  static const bool built = [] {
    fixtures::Entry entry = fixtures::MakeEntry(PatternBmp(32, 32, 4), 1, 4);
    WriteBytes(module.dir.File("one.ico"), fixtures::IconFile(1, {entry}));
    std::string rc;
    for (int g = 1; g <= 120; ++g) rc += std::to_string(g) + " ICON \"one.ico\"\n";
    module.dll = module.dir.File("Many.dll");
    module.error = BuildDll(module.dir.Path(), rc, module.dll, true);
    return true;
  }();
  (void)built;
  return module;
}

TEST(WindowSizes, IconPickerOfAManyGroupModuleLiesOnTheScreen) {
  REQUIRE_MODULE_TOOLS();
  REQUIRE_PROGRAM("wrestool");
  const ManyGroupModule& module = BuiltManyGroupModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  // The module holds what it should, as an outside reader lists it.
  std::string groups;
  ASSERT_EQ(RunCommand("wrestool -l --type=14 '" + module.dll + "'", &groups), 0);
  EXPECT_EQ(std::count(groups.begin(), groups.end(), '\n'), 120);

  ScriptedMessages messages;
  TPickIconForm picker;
  picker.FileName = module.dll;
  picker.Messages = &messages;
  // As the open command shows it: the window first, the pictures once it is up.
  picker.show();
  ASSERT_TRUE(WaitForEvents([&] { return picker.Pictures().size() == 120; }));
  QApplication::processEvents();
  EXPECT_EQ(OffScreen(picker), "");
  const QRect area = ScreenArea(picker);
  for (QWidget* w : {static_cast<QWidget*>(picker.Button1), static_cast<QWidget*>(picker.Button2),
                     static_cast<QWidget*>(picker.SRCheckBox1), static_cast<QWidget*>(picker.Label1)}) {
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(area.contains(OnScreen(*w))) << Text(OnScreen(*w));
  }
  // Rows below the window's bottom are reached by scrolling.
  const QWidget* viewport = picker.ScrollBox1->viewport();
  const int below = picker.Pictures().back()->geometry().bottom() + 1 - viewport->height();
  if (below > 0) {
    EXPECT_TRUE(picker.ScrollBox1->verticalScrollBar()->isVisible());
    EXPECT_GE(picker.ScrollBox1->verticalScrollBar()->maximum(), below);
  }
}

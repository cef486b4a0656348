// The larger dialogs laid out as they open on a small screen: no control lies over another,
// none is squeezed below the room it needs (cut captions, arrows gone), none reaches past its
// parent's edge and nothing scrolls sideways. ctest runs these on screens of 800 x 600 and
// 1024 x 768 as well as the offscreen platform's own (tests/CMakeLists.txt). Each window is run
// as its opener runs it, modally, and looked at while it is up; TESS_SCREENSHOT_DIR keeps a
// picture of each.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "effects/effects_form.h"
#include "effects/object3d_form.h"
#include "publish/bitmap_form.h"
#include "tests/support/layout_checks.h"
#include "tests/support/test_support.h"

namespace {

std::string Joined(const std::vector<std::string>& faults) {
  std::string s;
  for (const std::string& f : faults) s += "\n  " + f;
  return s;
}

// Keeps the window's picture when the run asks for pictures.
void KeepPicture(QWidget& window, const char* name) {
  const char* dir = std::getenv("TESS_SCREENSHOT_DIR");
  if (!dir || !*dir) return;
  QDir().mkpath(dir);
  const QSize screen = window.screen()->availableGeometry().size();
  window.grab().save(QString("%1/%2_%3x%4.png").arg(dir, name).arg(screen.width()).arg(screen.height()));
}

// What the window looked like once its modal run had shown it, before check closes it.
struct Seen {
  bool shown = false;
  QSize size;
  std::vector<std::string> faults;
};

// Looks at the window as soon as its modal loop runs, then lets close end the run.
void LookOnceShown(QWidget& window, const char* name, Seen& seen, std::function<void()> close,
                   std::function<void(std::vector<std::string>&)> more = {}) {
  QTimer::singleShot(0, &window, [&window, name, &seen, close, more] {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    seen.shown = window.isVisible();
    seen.size = window.size();
    seen.faults = LayoutFaults(window);
    // Grown to what its controls need, the window still fits the screen.
    const QSize screen = window.screen()->availableGeometry().size();
    if (seen.size.width() > screen.width() || seen.size.height() > screen.height())
      seen.faults.push_back("the window is larger than the screen");
    if (more) more(seen.faults);
    KeepPicture(window, name);
    close();
  });
}

}  // namespace

TEST(WindowLayout, ImportWindowShowsEveryControlWhole) {
  TBitMapForm form;
  TBitmap32 picture(240, 180);
  picture.Clear(0xFF336699);
  form.SetPicture(TImportPicture{picture});
  Seen seen;
  // Crop mode trades the settings for the crop balloon and the magnifier.
  auto cropMode = [&form](std::vector<std::string>& faults) {
    form.BitBtn6->click();
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    if (!form.CropMode() || !form.Panel6->isVisible()) faults.push_back("Crop did not show the crop balloon");
    for (const std::string& f : LayoutFaults(form)) faults.push_back("crop mode: " + f);
    KeepPicture(form, "import_crop");
  };
  LookOnceShown(
      form, "import", seen, [&form] { form.BitBtn2->click(); }, cropMode);
  form.ShowModal(picture);
  ASSERT_TRUE(seen.shown);
  EXPECT_TRUE(seen.faults.empty()) << "at " << seen.size.width() << " x " << seen.size.height() << Joined(seen.faults);
}

TEST(WindowLayout, EffectsBlurPageShowsEveryControlWhole) {
  TBitmap32 picture(32, 32);
  picture.Clear(0xFF336699);
  EffectsDialogRequest request;
  request.source = &picture;
  request.page = "Blur";
  Seen seen;
  RunEffectsDialog(nullptr, request, [&seen](TEffectsForm& form) {
    // Then every other page, chosen in the list, shows whole in the window it grows to.
    auto everyPage = [&form](std::vector<std::string>& faults) {
      for (int i = 0; i < form.ListBox1->count(); ++i) {
        form.ListBox1->setCurrentRow(i);
        for (int k = 0; k < 3; ++k) QApplication::processEvents();
        const std::string page = form.ListBox1->item(i)->text().toStdString();
        EXPECT_EQ(form.ActivePageName(), page);
        for (const std::string& f : LayoutFaults(form)) faults.push_back(page + ": " + f);
        const QSize screen = form.screen()->availableGeometry().size();
        if (form.width() > screen.width() || form.height() > screen.height())
          faults.push_back(page + ": the window is larger than the screen");
      }
    };
    LookOnceShown(
        form, "effects_blur", seen, [&form] { form.BitBtn3->click(); }, everyPage);
  });
  ASSERT_TRUE(seen.shown);
  EXPECT_TRUE(seen.faults.empty()) << "at " << seen.size.width() << " x " << seen.size.height() << Joined(seen.faults);
}

TEST(WindowLayout, SceneDialogShowsEveryControlWhole) {
  // The controls below the object list change with the object chosen.
  struct Case {
    const char* name;
    bool textMode;
    bool cone;  // "Cone" pressed once the dialog is up
  } cases[] = {{"scene3d", false, false}, {"scene3d_cone", false, true}, {"scene3d_text", true, false}};
  for (const Case& c : cases) {
    TBitmap32 canvas(40, 30);
    canvas.Clear(0xFF336699);
    Seen seen;
    RunObject3dDialog(nullptr, canvas, 0xFF000000, c.textMode, [&seen, &c](TObject3dForm& form) {
      if (c.cone) QTimer::singleShot(0, &form, [&form] { form.SpeedButton8->click(); });
      LookOnceShown(form, c.name, seen, [&form] { form.NeoBitBtn2->click(); });
    });
    ASSERT_TRUE(seen.shown) << c.name;
    EXPECT_TRUE(seen.faults.empty()) << c.name << " at " << seen.size.width() << " x " << seen.size.height()
                                     << Joined(seen.faults);
  }
}

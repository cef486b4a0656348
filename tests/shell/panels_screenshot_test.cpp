// Pictures of the option panels and of the colour bar at every colour depth, taken off screen.
// tests/shell/screenshot_panels.sh keeps them (TESS_SCREENSHOT_DIR); the test itself checks
// that each depth shows the bar it should.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

#include "common/app_palette.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "tests/support/test_support.h"

namespace {

// Lets the test pick the depth the colour bar draws for. It reports an open document throughout,
// and a new depth shows once UpdateColorBar is called.
class DepthHost : public ColorBarHost {
 public:
  int depth = 4;
  bool HasDocument() override { return true; }
  int DepthIndex() override { return depth; }
};

TEST(PanelsScreenshots, EveryPanelAndEveryDepth) {
  TempDir dir;
  ScriptedMessages messages;
  // Comes before the main form is built, so the form reads its settings from a private file and
  // not from the user's.
  Registry::SetUserFile(dir.File("registry.conf"));
  StartAppPalette();
  const char* wanted = std::getenv("TESS_SCREENSHOT_DIR");
  // An unset or empty variable sends the pictures to the test's temporary folder.
  const QString out = wanted && *wanted ? QString(wanted) : QString::fromStdString(dir.File("shots"));
  QDir().mkpath(out);
  {
    // The form lives in an inner scope so that it is gone before the registry is pointed at
    // another file at the end.
    TMainForm form({"tessarine"});
    form.DontSaveSettings = true;
    DepthHost host;
    form.ColorBar->SetHost(&host);
    TOptionPanels& panels = *form.OptionPanels;
    QWidget* row = form.EPanel9;
    // A fixed width, so that the pictures do not depend on the size the form happens to have.
    row->resize(1100, 27);

    // One picture per tool and variant that brings its own panels.
    struct Shot {
      const char* name;
      int tool, tag;
      bool typing;
    };
    for (const Shot& s : {Shot{"brush", 0, 0, false}, Shot{"paint_with_image", 0, 4, false}, Shot{"water", 0, 5, false},
                          Shot{"rounded_rectangle", 2, 1, false}, Shot{"3d_rectangle", 2, 2, false},
                          Shot{"fade_rectangle", 2, 3, false}, Shot{"star", 3, 2, false}, Shot{"arrow", 4, 1, false},
                          Shot{"fill", 9, 0, false}, Shot{"channel_erase", 10, 2, false}, Shot{"clone", 12, 0, false},
                          Shot{"clip_art", 13, 0, false}, Shot{"ripple", 14, 0, false}, Shot{"typing", 11, 0, true}}) {
      PanelRuleInputs in;
      in.Tool = s.tool;
      in.Tag = s.tag;
      in.Typing = s.typing;
      panels.ApplyVisibility(ComputePanelVisibility(panels.RuleInputs(in)), false);
      // Grabbing renders a widget without its window being shown.
      const QPixmap fixed = form.EPanel4->grab(), options = row->grab();
      ASSERT_FALSE(options.isNull()) << s.name;
      EXPECT_TRUE(fixed.save(out + "/fixed_row_" + s.name + ".png")) << s.name;
      EXPECT_TRUE(options.save(out + "/panels_" + s.name + ".png")) << s.name;
    }

    std::map<int, QImage> bars;
    for (auto [depth, name] : {std::pair{0, "2_colors"}, {1, "16_colors"}, {2, "256_colors"}, {4, "32_bits"}}) {
      host.depth = depth;
      form.ColorBar->UpdateColorBar();
      QWidget box;
      // The box is never drawn; it only lends its size, the width of the upper panel and the
      // height of both.
      box.resize(form.EPanel3->width(), form.EPanel3->height() + form.EPanel1->height());
      const QImage top = form.EPanel3->grab().toImage(), bottom = form.EPanel1->grab().toImage();
      QImage both(box.width(), box.height(), QImage::Format_ARGB32);
      both.fill(Qt::white);
      // The upper panel is copied first and the lower one below it. The bounds cut off what is
      // wider than the box.
      for (int y = 0; y < top.height() && y < both.height(); ++y)
        for (int x = 0; x < top.width() && x < both.width(); ++x) both.setPixel(x, y, top.pixel(x, y));
      for (int y = 0; y < bottom.height() && top.height() + y < both.height(); ++y)
        for (int x = 0; x < bottom.width() && x < both.width(); ++x)
          both.setPixel(x, top.height() + y, bottom.pixel(x, y));
      EXPECT_TRUE(both.save(out + "/color_bar_" + name + ".png"));
      bars[depth] = both;
    }
    // The two-colour bar lacks the quick colours, the grid and the spectrum the others show.
    EXPECT_NE(bars[0], bars[1]);
    // QImage compares the pixels, so this fails when two neighbouring depths draw the same bar.
    EXPECT_NE(bars[1], bars[2]);
    EXPECT_NE(bars[2], bars[4]);
    // The host is declared after the form and is destroyed before it, so the bar has to let go of
    // it here.
    form.ColorBar->SetHost(nullptr);
  }
  Registry::SetUserFile(dir.File("unused.conf"));
}

}  // namespace

// The font configuration, read on a thread of its own while the editor starts.
#include "shell/font_config_warm_up.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>

TEST(FontConfigWarmUp, EndsCleanlyWhetherWaitedForOnceTwiceOrNever) {
  // Not waited for: the end waits, or a thread still running would end the process.
  { TFontConfigWarmUp never; }
  TFontConfigWarmUp twice;
  twice.Wait();
  twice.Wait();
  // Qt's first text after it finds the configuration ready and measures as usual.
  EXPECT_GT(QFontMetrics(QApplication::font()).horizontalAdvance("Width:"), 0);
}

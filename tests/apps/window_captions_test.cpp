// Every window of the editor and of the viewer: no caption of its labels and panels shows an
// accelerator's "&" to the user (buttons, check boxes and group boxes underline the letter
// themselves; a label needs a buddy to).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/child_form.h"
#include "shell/main_form.h"
#include "tests/apps/every_window.h"
#include "tests/support/caption_checks.h"

TEST(WindowCaptions, NoLabelOrPanelShowsAnAcceleratorsAmpersand) {
  EveryWindow every;
  for (const auto& [name, make] : every.Windows()) {
    SCOPED_TRACE(name);
    std::unique_ptr<QWidget> window = make();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(LabelsShowingAmpersand(*window), std::vector<std::string>{});
  }
  // The main window with its bands, panels and tool windows, and a document window.
  EXPECT_EQ(LabelsShowingAmpersand(every.Main()), std::vector<std::string>{});
  EXPECT_EQ(LabelsShowingAmpersand(every.Child()), std::vector<std::string>{});
}

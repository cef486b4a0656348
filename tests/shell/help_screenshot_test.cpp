// Pictures of the tips window, the About box, the information window, an assistant and the
// help window, taken off screen. tests/shell/screenshot_prefs.sh keeps them
// (TESS_SCREENSHOT_DIR); the tests check only that a picture of the window's size was made.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <cstdlib>

#include "common/info_form.h"
#include "shell/about_box.h"
#include "shell/help_window.h"
#include "shell/html_help.h"
#include "shell/tip_form.h"
#include "shell/wzd_popup_form.h"
#include "tests/support/test_support.h"

namespace {

// Holds the output folder for one test and writes each window's picture into it.
class Shots {
 public:
  Shots() {
    const char* wanted = std::getenv("TESS_SCREENSHOT_DIR");
    // An empty variable counts as unset; the pictures then go to the temporary folder.
    out_ = wanted && *wanted ? QString(wanted) : QString::fromStdString(dir_.File("shots"));
    QDir().mkpath(out_);
  }
  // Shows the window, lets it lay out and paint, and saves it as name.png.
  void Take(QWidget& w, const char* name) {
    w.show();
    // Pending layout and paint events run first, so the grab shows the finished window.
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();
    const QString file = out_ + "/" + name + ".png";
    // A failed assertion leaves only Take; the calling test goes on.
    ASSERT_TRUE(image.save(file)) << file.toStdString();
    // Reading the file back proves it is a valid picture. The sizes match at a device pixel ratio
    // of 1, since grab() scales by that ratio.
    EXPECT_EQ(QImage(file).size(), w.size());
  }

 private:
  TempDir dir_;
  QString out_;
};

const std::string kSources = TESS_SOURCE_DIR;

}  // namespace

TEST(TipForm, Screenshot) {
  Shots shots;
  TTipform tips;
  tips.spSkinCheckRadioBox1->setChecked(true);
  shots.Take(tips, "tips_1");
  // Seven steps from the first tip, index 0, lead to index 7, the eighth.
  for (int i = 0; i < 7; ++i) tips.NextTipClick();
  shots.Take(tips, "tips_8");
}

TEST(AboutBox, Screenshot) {
  Shots shots;
  // The box is made inside ShowAboutBox, so its picture is taken in the callback.
  ShowAboutBox([&](TAboutBox& box) { shots.Take(box, "about"); });
}

TEST(InfoForm, Screenshot) {
  Shots shots;
  TInfoForm info;
  const char* values[] = {"32 x 32",    "16.7 Million", "4,286 bytes", "2006-08-27 10:00",
                          "sample.ico", "None",         "32",          "1"};
  // The eight values fill labels 9 to 16 in order.
  for (int i = 0; i < 8; ++i) info.Label(9 + i)->setText(values[i]);
  QImage preview(32, 32, QImage::Format_ARGB32);
  preview.fill(QColor(220, 120, 40));
  info.Image321->setPixmap(QPixmap::fromImage(preview));
  shots.Take(info, "info");
  // A second form keeps the sample values out of the system picture.
  TInfoForm system;
  system.SetSystemLabels();
  shots.Take(system, "info_system");
}

TEST(Assistant, Screenshot) {
  Shots shots;
  TWzdPopupHost host;
  host.AssistantsDir = kSources + "/resources/assistants";
  // Answers in place of the file dialog, always with the same assistant from the folder passed in.
  host.ChooseFile = [](bool, const std::string&, const std::string&, const std::string& folder) {
    return folder + "/Make a new icon.ast";
  };
  TWzdPopupForm form(host);
  form.show();
  // The form asks for its file once shown; this lets it load before the first picture.
  QCoreApplication::processEvents();
  shots.Take(form, "assistant_step1");
  form.NextStepClick();
  shots.Take(form, "assistant_step2");
}

TEST(HelpWindow, Screenshot) {
  Shots shots;
  TUseHTMLHelp help(kSources + "/resources/help");
  bool callHelp = false;
  help.HelpHandler(TUseHTMLHelp::HELP_CONTEXT, 10, callHelp);
  // The first request creates the window, and the lines below dereference it.
  ASSERT_NE(help.Window(), nullptr);
  shots.Take(*help.Window(), "help_contents");
  // A keyword opens the index with the word looked up; the next context request reuses the same
  // window and clears the look-up box.
  help.HelpHandler(TUseHTMLHelp::HELP_KEY, QString("e-mail"), callHelp);
  shots.Take(*help.Window(), "help_index");
  help.HelpHandler(TUseHTMLHelp::HELP_CONTEXT, 3280, callHelp);
  shots.Take(*help.Window(), "help_email");
}

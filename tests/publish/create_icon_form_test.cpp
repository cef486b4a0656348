// The create-icon assistant: its presets and mask, the picture question, and the document the
// command and the start-up showing build from it.

#include "publish/create_icon_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <bit>

#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "publish/publish_commands.h"
#include "shell/main_form.h"
#include "tests/support/event_wait.h"
#include "tests/support/test_support.h"

namespace {

TCreateIconFormHost HostChoosing(std::vector<std::string> chosen, std::string* filterSeen = nullptr) {
  TCreateIconFormHost host;
  host.ChooseFiles = [chosen, filterSeen](const std::string& title, const std::string& filter, const std::string&) {
    EXPECT_EQ(title, "Select an Icon");
    if (filterSeen) *filterSeen = filter;
    return chosen;
  };
  return host;
}

void TickOnly(TCreateIconForm& form, int size, int depth) {
  for (int s = 0; s < 5; ++s)
    for (int d = 0; d < 5; ++d) form.Tick(s, d)->setChecked(s == size && d == depth);
}

TEST(CreateIconForm, PresetsAndTheMaskTheyGive) {
  TCreateIconForm form(HostChoosing({}));
  EXPECT_EQ(form.spSkinComboBox1->count(), TCreateIconForm::kPlatformCount);
  EXPECT_EQ(form.CheckGroups[0]->title(), "16 x 16 Icon");
  EXPECT_EQ(form.CheckGroups[1]->objectName(), "spSkinCheckGroup5");  // the 24 x 24 group
  // As it opens: 16, 256 and 32-bit in 16, 32 and 48.
  form.BitBtn1Click();
  EXPECT_EQ(std::popcount(form.SizeMask), 9);
  EXPECT_EQ(form.SizeMask, 0b01101'00000'01101'01101'00000u);

  struct Row {
    int platform;
    uint32_t mask;
  };
  const Row rows[] = {{1, 0b01001'00000'01001'01001'00000u}, {2, 0b01100'00000'01100'01100'00000u},
                      {3, 0b01010'00000'01010'01010'00000u}, {4, 0b01000'00000'01000'00000'00000u},
                      {5, 0b00000'00000'00100'00000'00000u}, {6, 0b00000'00000'00001'00000'00000u},
                      {7, 0b00000'00000'00100'00000'00000u}, {8, 0b00000'00000'00010'00000'00000u}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.platform);
    form.spSkinComboBox1->setCurrentIndex(r.platform);
    form.BitBtn1Click();
    EXPECT_EQ(form.SizeMask, r.mask);
  }
  // The CE preset ticks "16 colors" of 16 x 16 and 32 x 32 only.
  form.spSkinComboBox1->setCurrentIndex(4);
  EXPECT_TRUE(form.Tick(0, 1)->isChecked());
  EXPECT_TRUE(form.Tick(2, 1)->isChecked());

  TickOnly(form, 0, 0);
  form.BitBtn1Click();
  EXPECT_EQ(form.SizeMask, 16777216u);
  TickOnly(form, 4, 4);
  form.BitBtn1Click();
  EXPECT_EQ(form.SizeMask, 1u);
}

TEST(CreateIconForm, ThePictureIsTheFirstPathChosen) {
  std::string filter;
  TCreateIconFormHost host = HostChoosing({"/pictures/one.png", "/pictures/two.png"}, &filter);
  host.UseMFStyle = true;
  host.ImageDir = "/start";
  TCreateIconForm selector(std::move(host));
  selector.SpeedButton3Click();
  EXPECT_EQ(selector.spSkinEdit1->text(), "/pictures/one.png");
  EXPECT_EQ(filter.back(), ';');  // the selector's filter
  EXPECT_EQ(selector.Host().ImageDir, "/start");

  TCreateIconForm dialog(HostChoosing({"/pictures/deep/three.bmp"}, &filter));
  dialog.SpeedButton3Click();
  EXPECT_EQ(dialog.spSkinEdit1->text(), "/pictures/deep/three.bmp");
  EXPECT_EQ(dialog.Host().ImageDir, "/pictures/deep");  // the picture dialog moves the folder
  EXPECT_NE(filter.back(), ';');
}

// The main window with the document and distribution commands, as the program runs.
class AssistantDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry::SetUserFile(dir.File("registry.conf"));
    WriteImageFile(dir.File("red.png"), RasterImage(ImageFrame(40, 40, 0xFFC82828u)));
  }
  void TearDown() override { Registry::SetUserFile(dir.File("unused.conf")); }

  // Answers the next assistant: 64 x 64 32-bit, 32 x 32 256 colours and 16 x 16 two colours
  // ticked, the red picture named, then OK (or Cancel) with the start-up box cleared.
  // Looks for the window until it is up (at start-up it comes with the first activation).
  void AnswerAssistant(bool ok) {
    answered = false;
    answerer.disconnect();
    answerer.setInterval(5);
    answerer.start();
    QObject::connect(&answerer, &QTimer::timeout, [this, ok] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TCreateIconForm*>(w); form && form->isVisible()) {
          TickOnly(*form, 4, 4);
          form->Tick(2, 2)->setChecked(true);
          form->Tick(0, 0)->setChecked(true);
          form->spSkinEdit1->setText(QString::fromStdString(dir.File("red.png")));
          form->spSkinCheckRadioBox1->setChecked(false);
          answered = true;
          answerer.stop();
          (ok ? form->BitBtn1 : form->BitBtn5)->click();
        }
    });
  }

  void ExpectAssistantDocument(TMainForm& form) {
    auto* child = dynamic_cast<TChildForm*>(form.ActiveDocument());
    ASSERT_NE(child, nullptr);
    struct Image {
      int size, colors;
      TColor32 pixel;
    };
    // Made largest first, each further image at the head; the two-colour image takes the
    // nearer of black and white.
    const Image expected[] = {{16, 2, 0xFF000000u}, {32, 256, 0xFFC82828u}, {64, 32, 0xFFC82828u}};
    ASSERT_EQ(child->doc.ImageCount(), 3);
    int i = 0;
    for (tMultiRec* r = child->doc.Images.Head(); r != nullptr; r = r->Next, ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(r->Image.Width(), expected[i].size);
      EXPECT_EQ(r->Colors, expected[i].colors);
      EXPECT_EQ(r->Image.Pixel(r->Image.Width() / 2, r->Image.Height() / 2) | 0xFF000000u, expected[i].pixel);
    }
    EXPECT_EQ(child->doc.CurrentIndex(), 0);
    EXPECT_EQ(child->doc.Canvas.Width(), 16);
    EXPECT_TRUE(child->doc.Modified);
    child->doc.Modified = false;
  }

  TempDir dir;
  ScriptedMessages messages;
  bool answered = false;
  QTimer answerer;
};

TEST_F(AssistantDocumentTest, TheCommandBuildsEveryChosenImageFromThePicture) {
  TMainForm form({"tessarine"});
  form.DontSaveSettings = true;
  InstallDocumentCommands(form);
  InstallPublishCommands(form);
  form.ShowCreateIcon = true;
  EXPECT_TRUE(form.MenuItem("CreateIconWizard1")->isEnabled());
  EXPECT_TRUE(form.MenuItem("ConvertaGroupofImagesIcons1")->isEnabled());

  AnswerAssistant(false);
  form.RunCommand("CreateIconAssistant1");
  EXPECT_TRUE(answered);
  EXPECT_EQ(form.MDIChildCount(), 0);
  EXPECT_FALSE(form.ShowCreateIcon);  // the box is kept on Cancel too

  AnswerAssistant(true);
  form.RunCommand("CreateIconAssistant1");
  ExpectAssistantDocument(form);
}

TEST_F(AssistantDocumentTest, TheFirstActivationShowsTheAssistant) {
  TMainForm form({"tessarine"});
  form.DontSaveSettings = true;
  InstallDocumentCommands(form);
  InstallPublishCommands(form);
  ASSERT_TRUE(form.CreateIconAssistantHook);
  form.ShowCreateIcon = true;
  form.ShowTips = false;
  AnswerAssistant(true);
  form.show();
  form.activateWindow();
  EXPECT_TRUE(WaitForEvents([&] { return answered; }));
  QApplication::processEvents();
  ExpectAssistantDocument(form);
  EXPECT_FALSE(form.ShowCreateIcon);
}

}  // namespace

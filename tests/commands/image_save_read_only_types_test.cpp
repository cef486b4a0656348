// The picture types that are only read (Photoshop, Photo-CD, Dr. Halo): saving to them writes
// nothing and tells the user so.

#include <gtest/gtest.h>

#include <filesystem>

#include "commands/image_save.h"
#include "fake_save_host.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

TEST(ImageSaveReadOnlyTypes, SaveAsWritesNothingAndSaysWhy) {
  TempDir dir;
  ScriptedMessages messages;
  MainSettings settings;
  settings.TempDir = dir.Path();
  settings.SaveImageDir = dir.Path();
  settings.SavePrompt = false;
  settings.SaveBackUp = false;
  settings.PalPrompt = false;
  Document doc;
  doc.AddImage(8, 8, 257);
  doc.LoadImageIntoCanvas(0);
  doc.FileName = dir.File("old.ico");
  doc.Modified = true;
  TFakeSaveHost host;
  // The order matters to the checks after the loop: they expect the .cut message last and the
  // x.pcd message at index 2, which holds as long as the two names before it raise one alert each.
  // The upper case .PDD shows that the case of the extension is ignored.
  for (const char* name : {"x.psd", "x.PDD", "x.pcd", "x.cut"}) {
    SCOPED_TRACE(name);
    const size_t alerts = messages.alerts.size();
    // All four passes share one document, so its old name and its Modified flag have to survive
    // every refusal, not just the first.
    EXPECT_FALSE(TImageSave(doc, settings, &host).SaveImageAs(3, dir.File(name)));
    ASSERT_GT(messages.alerts.size(), alerts);
    EXPECT_FALSE(std::filesystem::exists(dir.File(name)));
    EXPECT_EQ(doc.FileName, dir.File("old.ico"));
    EXPECT_TRUE(doc.Modified);
  }
  EXPECT_EQ(messages.alerts.back().text, "Sorry, at this time Tessarine is unable to save .CUT format files.");
  EXPECT_EQ(messages.alerts[2].text, "Unable to save x.pcd: PCD files cannot be written in this version.");
}

// File > Save of a document read from an executable writes the edited icons back in place.

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "browse/pick_icon_form.h"
#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "platform/byte_order.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "tests/formats/module_fixtures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

struct OpenModule {
  explicit OpenModule(const std::string& module) {
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    form->TempDir = temp.Path();
    form->SaveBackUp = true;
    commands = &InstallDocumentCommands(*form);
    // The icon picker comes first: take every icon.
    commands->ShowPickIcon = [](TPickIconForm& picker) {
      picker.SRCheckBox1->SetChecked(true);
      return 1;
    };
    form->show();
    form->OpenImageFile(module, std::vector<int>(101, -1));
    QApplication::processEvents();
    child = dynamic_cast<TChildForm*>(form->ActiveDocument());
  }
  ~OpenModule() {
    if (child) child->doc.Modified = false;
    delete form;
  }
  // The first image of the given size and colour code, made current.
  int Select(int size, int colors) {
    for (int i = 0; i < child->doc.ImageCount(); ++i) {
      const tMultiRec& img = *child->doc.Images[static_cast<size_t>(i)];
      if (img.Width == size && img.Colors == colors) {
        child->doc.SelectImage(i);
        return i;
      }
    }
    return -1;
  }
  // One pixel drawn as the pencil draws it: with an undo step, into the current image.
  void DrawIntoCurrentImage() {
    child->doc.PushUndo();
    child->doc.Canvas.SetPixel(3, 4, 0xFF123456);
    child->doc.StoreCurrentImage();
    child->doc.Modified = true;
  }
  TempDir temp;
  TMainForm* form = nullptr;
  TDocumentCommands* commands = nullptr;
  TChildForm* child = nullptr;
};

}  // namespace

TEST(ModuleSave, EditedIconIsWrittenBackInPlaceWithOneBackup) {
  REQUIRE_MODULE_TOOLS();
  TempDir dir;
  const std::string module = dir.File("tool.dll");
  fs::copy_file(BuiltTestModules().dll64, module);
  const std::vector<uint8_t> original = ReadBytes(module);

  ScriptedMessages messages;
  OpenModule open(module);
  ASSERT_NE(open.child, nullptr);
  ASSERT_EQ(messages.progress.size(), 1u);  // reading every icon shows progress with Stop
  EXPECT_TRUE(messages.progress[0]->finished);
  const int index = open.Select(32, 32);
  ASSERT_GE(index, 0);
  TChildForm& child = *open.child;
  open.DrawIntoCurrentImage();

  messages.Answer(mrYes);  // place the icon into the executable
  EXPECT_TRUE(open.commands->Save1Click());
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts[0].text;
  EXPECT_FALSE(child.doc.Modified);

  const std::vector<uint8_t> written = ReadBytes(module);
  ASSERT_EQ(written.size(), original.size());
  size_t first = 0, last = 0, changed = 0;
  const size_t checksum = GetLE32(&written[60]) + 24 + 64;  // the header's checksum of the whole file
  for (size_t i = 0; i < written.size(); ++i)
    if (written[i] != original[i] && (i < checksum || i >= checksum + 4)) {
      if (changed++ == 0) first = i;
      last = i;
    }
  EXPECT_GT(changed, 0u);
  EXPECT_LE(last - first, 32u * 32u * 4u + 40u + 32u * 4u);  // inside one 32 x 32 icon image

  // One backup of the module as it was, in the temporary folder.
  int backups = 0;
  for (const auto& e : fs::directory_iterator(open.temp.Path()))
    if (ReadBytes(e.path().string()) == original) ++backups;
  EXPECT_EQ(backups, 1);

  // Opened again, the icon shows the new pixel.
  OpenModule again(module);
  ASSERT_NE(again.child, nullptr);
  const int back = again.Select(32, 32);
  ASSERT_EQ(back, index);
  EXPECT_EQ(again.child->doc.Canvas.Pixel(3, 4), 0xFF123456u);
}

TEST(ModuleSave, AnImageThatNoLongerFitsIsRefusedAndStaysModified) {
  REQUIRE_MODULE_TOOLS();
  TempDir dir;
  const std::string module = dir.File("tool.dll");
  fs::copy_file(BuiltTestModules().dll64, module);
  const std::vector<uint8_t> original = ReadBytes(module);

  ScriptedMessages messages;
  OpenModule open(module);
  ASSERT_NE(open.child, nullptr);
  ASSERT_GE(open.Select(32, 32), 0);
  TChildForm& child = *open.child;
  child.doc.PushUndo();
  child.doc.Images[static_cast<size_t>(child.doc.CurrentIndex())]->Colors = 16;  // another depth
  child.doc.Modified = true;

  messages.Answer(mrYes);
  EXPECT_FALSE(open.commands->Save1Click());
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Error Saving Icon");
  EXPECT_TRUE(child.doc.Modified);
  EXPECT_EQ(ReadBytes(module), original);
}

// A signed program is named in a warning before anything is written; Cancel keeps the file
// and the edit.
TEST(ModuleSave, CancellingTheSignatureWarningWritesNothing) {
  REQUIRE_MODULE_TOOLS();
  TempDir dir;
  const std::string module = dir.File("signed.dll");
  std::vector<uint8_t> bytes = ReadBytes(BuiltTestModules().dll64);
  const size_t optional = GetLE32(&bytes[60]) + 24;
  const size_t security = optional + 112 + 8 * 4;  // PE32+: the certificate table's entry
  PutLE32(&bytes[security], static_cast<uint32_t>(bytes.size()));
  PutLE32(&bytes[security + 4], 16);
  bytes.resize(bytes.size() + 16, 0x5A);
  WriteBytes(module, bytes);

  ScriptedMessages messages;
  OpenModule open(module);
  ASSERT_NE(open.child, nullptr);
  ASSERT_GE(open.Select(32, 32), 0);
  TChildForm& child = *open.child;
  open.DrawIntoCurrentImage();
  child.doc.Images[static_cast<size_t>(child.doc.CurrentIndex())]->Modified = true;

  messages.Answer(mrYes);  // place the icon into the executable
  messages.Answer(mrNo);   // but not into a signed one
  EXPECT_FALSE(open.commands->Save1Click());
  ASSERT_EQ(messages.questions.size(), 2u);
  EXPECT_NE(messages.questions[1].text.find(module), std::string::npos);
  EXPECT_NE(messages.questions[1].text.find("signature will no longer be valid"), std::string::npos);
  EXPECT_TRUE(child.doc.Modified);
  EXPECT_EQ(ReadBytes(module), bytes);
  for (const auto& e : fs::directory_iterator(open.temp.Path()))  // no backup made either
    EXPECT_NE(e.path().filename().string().rfind("Backup of", 0), 0u) << e.path();
}

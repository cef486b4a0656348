// The document commands give the document windows their services while they live.

#include "commands/command_editor_services.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "commands/document_commands.h"
#include "commands/image_file_registration.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "tests/support/test_support.h"

// Both tests ask EditorServices() afresh at each step, because constructing or destroying a
// TDocumentCommands changes which object it returns; the first compares addresses across nested
// lifetimes, the second saves a real window through that route.
TEST(CommandEditorServices, TheCommandsInstallTheirServicesForTheirLifetime) {
  TEditorServices* plain = &EditorServices();
  {
    TDocumentCommands outer(nullptr, nullptr);
    auto* installed = dynamic_cast<TCommandEditorServices*>(&EditorServices());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(&installed->Commands(), &outer);
    {
      // Later commands take over; when they go, the editor is on its own again.
      TDocumentCommands inner(nullptr, nullptr);
      EXPECT_EQ(&dynamic_cast<TCommandEditorServices&>(EditorServices()).Commands(), &inner);
    }
    // The outer commands are still alive here, yet their services do not come back: takeovers are
    // not stacked.
    EXPECT_EQ(&EditorServices(), plain);
  }
  EXPECT_EQ(&EditorServices(), plain);
}

TEST(CommandEditorServices, SavingADocumentWindowGoesThroughTheCommands) {
  ScriptedMessages messages;
  TempDir dir;
  // Never named again below, but its constructor installs the services that SaveByKind reaches.
  TDocumentCommands commands(nullptr, nullptr);
  SaveSettings().SavePrompt = false;
  SaveSettings().SaveBackUp = false;
  TChildForm form;
  form.doc.AddImage(8, 8, 32);
  form.ShowDocument(0);
  const std::string file = dir.File("x.ico");
  // SaveByKind receives only the form, so the caption carries the target path.
  form.SetCaption(QString::fromStdString(file));
  // Set by hand so that the cleared flag below proves the save reset it.
  form.doc.Modified = true;
  EditorServices().SaveByKind(form);
  EXPECT_FALSE(form.doc.Modified);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(messages.alerts.empty());
}

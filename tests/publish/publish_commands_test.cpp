/*
 * Drives the publish command from the main form: checks that installing the commands makes it
 * available, that the dialog's host takes over the form's folders, and that running it shows the
 * dialog.
 */
#include "publish/publish_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>

#include "platform/messages.h"
#include "platform/registry.h"
#include "publish/slide_form.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

TEST(PublishCommands, DistributeIconsOpensTheDialogWithTheMainWindowsFolders) {
  TempDir dir;
  Registry::SetUserFile(dir.File("registry.conf"));
  ScriptedMessages messages;
  {
    TMainForm form({"tessarine"});
    form.ImageDir = dir.File("images");
    form.SlideShowDir = dir.File("slides");
    EXPECT_FALSE(form.CommandAvailable("CreateExecutableLibrary1"));
    InstallPublishCommands(form);
    EXPECT_TRUE(form.CommandAvailable("CreateExecutableLibrary1"));

    TSlideFormHost host = SlideFormHostOf(form);
    EXPECT_EQ(host.ImageDir, dir.File("images"));
    EXPECT_EQ(host.SlideShowDir, dir.File("slides"));

    bool shown = false;
    // Queued before RunCommand, so the callback runs from whatever event loop the dialog starts;
    // rejecting it there lets a modal dialog return instead of blocking the test.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* slide = qobject_cast<TSlideForm*>(w); slide && slide->isVisible()) {
          shown = true;
          slide->reject();
        }
    });
    form.RunCommand("CreateExecutableLibrary1");
    EXPECT_TRUE(shown);
    form.close();
  }
  // The form is already destroyed here, so its shutdown still used registry.conf.
  Registry::SetUserFile(dir.File("unused.conf"));
}

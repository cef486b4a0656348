// File > Exit with several documents open: every modified document is asked about before
// any window closes, and Cancel on one of them keeps everything open.

#include <gtest/gtest.h>

#include <QApplication>

#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "tests/support/test_support.h"

TEST(ExitWithDocuments, CancelOnTheFirstQuestionKeepsEveryWindowAndNoClosesAll) {
  ScriptedMessages messages;
  messages.defaultAnswer = mrNo;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  InstallDocumentCommands(*form);
  form->show();
  std::vector<TChildForm*> children;
  for (const char* name : {"clean", "first", "second"}) {
    auto* child = dynamic_cast<TChildForm*>(form->NewFile(name, 16, 16, 4, 0));
    ASSERT_NE(child, nullptr);
    children.push_back(child);
  }
  QApplication::processEvents();
  ASSERT_EQ(form->MDIChildCount(), 3);
  children[0]->doc.Modified = false;
  children[1]->doc.Modified = true;
  children[2]->doc.Modified = true;

  messages.Answer(mrCancel);
  form->RunCommand("Exit1");
  QApplication::processEvents();
  EXPECT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(form->MDIChildCount(), 3);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(children[1]->DocumentModified());

  // No to both: one question each, then every window closes.
  messages.questions.clear();
  messages.Answer(mrNo);
  messages.Answer(mrNo);
  form->RunCommand("Exit1");
  QApplication::processEvents();
  EXPECT_EQ(messages.questions.size(), 2u);
  EXPECT_EQ(form->MDIChildCount(), 0);
  EXPECT_FALSE(form->isVisible());
  delete form;
  QApplication::processEvents();
}

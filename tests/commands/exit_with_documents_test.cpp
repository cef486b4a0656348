// File > Exit and Close All with several documents open: every modified document is asked about before
// any window closes, and Cancel on one of them keeps everything open.

#include <gtest/gtest.h>

#include <QApplication>

#include "commands/document_commands.h"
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

// File > Close All asks the same way: every modified document before any window closes, and
// a Cancel (or a save that did not happen) leaves every document open, the unmodified ones
// too, with no further question.
TEST(CloseAllWithDocuments, AnswersDecideBeforeAnyWindowCloses) {
  struct Case {
    const char* name;
    std::vector<int> answers;
    size_t questions;
    int open;
  };
  const Case cases[] = {
      {"cancel at the first", {mrCancel}, 1, 3},
      {"cancel at the second", {mrNo, mrCancel}, 2, 3},
      {"save refused at the first", {mrYes}, 1, 3},
      {"no to both", {mrNo, mrNo}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessages messages;
    messages.defaultAnswer = mrNo;
    auto* form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    TDocumentCommands& commands = InstallDocumentCommands(*form);
    commands.ChooseSaveAsFile = [](TChildForm&) { return std::string(); };  // the dialog cancelled
    form->show();
    std::vector<TChildForm*> children;
    for (const char* name : {"first", "clean", "second"}) {
      auto* child = dynamic_cast<TChildForm*>(form->NewFile(name, 16, 16, 4, 0));
      ASSERT_NE(child, nullptr);
      children.push_back(child);
    }
    QApplication::processEvents();
    children[0]->doc.Modified = true;
    children[1]->doc.Modified = false;
    children[2]->doc.Modified = true;

    for (int answer : c.answers) messages.Answer(answer);
    form->RunCommand("CloseAll1");
    QApplication::processEvents();
    EXPECT_EQ(messages.questions.size(), c.questions);
    EXPECT_EQ(form->MDIChildCount(), c.open);
    EXPECT_TRUE(form->isVisible());
    if (c.open == 3) {
      // Asked again, each still asks: no answer of the stopped run sticks to a window.
      messages.questions.clear();
      messages.Answer(mrCancel);
      form->RunCommand("CloseAll1");
      QApplication::processEvents();
      EXPECT_EQ(messages.questions.size(), 1u);
      EXPECT_EQ(form->MDIChildCount(), 3);
      for (TChildForm* child : children) child->doc.Modified = false;
    }
    delete form;
    QApplication::processEvents();
  }
}

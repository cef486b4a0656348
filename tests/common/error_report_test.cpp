/*
 * Checks which text an exception or an I/O error code puts on the screen, and which captions the
 * question wrappers hand on. ScriptedMessages stands in for the real boxes: it records each alert
 * and question and gives back the answers queued with Answer, in order, so nothing waits for a
 * user.
 */
#include "common/error_report.h"

#include <gtest/gtest.h>

#include <new>

#include "common/message_boxes.h"
#include "platform/errors.h"
#include "platform/messages.h"

namespace {
// Reached only through its base class, so code 4 must still be looked up as an I/O error instead
// of the text "derived" being shown.
class DerivedIoError : public EInOutError {
 public:
  DerivedIoError() : EInOutError(4, "derived") {}
};
}  // namespace

TEST(ShowExceptionMessage, PicksTheTextByExceptionClass) {
  ScriptedMessages script;
  ShowExceptionMessage(EInOutError(2));
  ShowExceptionMessage(DerivedIoError());
  ShowExceptionMessage(std::bad_alloc());
  ShowExceptionMessage(EOutOfMemory());
  ShowExceptionMessage(EInvalidPointer());
  ShowExceptionMessage(std::runtime_error("Bad icon data"));
  ASSERT_EQ(script.alerts.size(), 6u);
  EXPECT_EQ(script.alerts[0].text, "File not found!");
  EXPECT_EQ(script.alerts[1].text, "Too many files open!");
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(script.alerts[2].text.rfind("There is not enough memory to complete\r", 0), 0u);
  EXPECT_EQ(script.alerts[3].text, script.alerts[2].text);
  EXPECT_EQ(script.alerts[4].text, "Unable to release allocated memory! Memory\rmay have been corrupted by another application.");
  EXPECT_EQ(script.alerts[5].text, "Bad icon data");
  for (const auto& a : script.alerts) EXPECT_EQ(a.caption, CapturedAppTitle());
}

TEST(ShowExceptionMessage, EmptyTextsShowNothingButShowIoErrorAlwaysShows) {
  ScriptedMessages script;
  // Code 0 has an empty text, which ShowExceptionMessage leaves out; ShowIoError below shows the
  // same empty text as an alert.
  ShowExceptionMessage(EInOutError(0));
  ShowExceptionMessage(std::runtime_error(""));
  EXPECT_TRUE(script.alerts.empty());
  ShowIoError(0);
  ASSERT_EQ(script.alerts.size(), 1u);
  EXPECT_EQ(script.alerts[0].text, "");
}

TEST(ShowExceptionMessage, CatchAllForm) {
  ScriptedMessages script;
  try {
    throw EInOutError(101);
  } catch (...) {
    // Must be called inside the handler: outside it current_exception returns null.
    ShowExceptionMessage(std::current_exception());
  }
  ASSERT_EQ(script.alerts.size(), 1u);
  EXPECT_EQ(script.alerts[0].text, IoErrorMessage(101));
}

TEST(MessageBoxes, WrappersPassTheirCaptions) {
  ScriptedMessages script;
  script.Answer(mrYes);
  script.Answer(mrNo);
  script.Answer(mrCancel);
  EXPECT_TRUE(AskYesNo("Delete", "Delete it?"));
  EXPECT_FALSE(AskVerticalOrHorizontal("Flip", "Which way?"));
  EXPECT_EQ(AskYesNoCancel("Save", "Save changes?"), mrCancel);
  uint32_t pixel = 0xFFFF0000;
  EXPECT_FALSE(AskWithPicture("Brush", "Delete this brush?", PictureView{1, 1, &pixel}));  // default No
  ASSERT_EQ(script.questions.size(), 4u);
  EXPECT_EQ(script.questions[0].yesCaption, "&Yes");
  EXPECT_EQ(script.questions[1].yesCaption, "Vertical");
  EXPECT_EQ(script.questions[1].noCaption, "Horizontal");
  EXPECT_EQ(script.questions[2].cancelCaption, "Cancel");
  EXPECT_EQ(script.questions[0].cancelCaption, "");
  EXPECT_EQ(script.questions[3].pictureWidth, 1);
}

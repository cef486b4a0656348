#include "platform/messages.h"

#include <gtest/gtest.h>

#include "platform/random.h"

TEST(ScriptedMessages, AnswersFromTheScriptAndRecords) {
  ScriptedMessages script;
  script.Answer(mrYes);
  script.Alert("Title", "Hello");
  EXPECT_EQ(Messages().Ask("Q", "Sure?", "&Yes", "&No", "", {}), mrYes);
  EXPECT_EQ(Messages().Ask("Q", "Again?", "&Yes", "&No", "Cancel", {}), mrNo);  // default
  ASSERT_EQ(script.alerts.size(), 1u);
  EXPECT_EQ(script.alerts[0].text, "Hello");
  ASSERT_EQ(script.questions.size(), 2u);
  EXPECT_EQ(script.questions[1].cancelCaption, "Cancel");
}

TEST(ScriptedMessages, ProgressStopsAfterScriptedSteps) {
  ScriptedMessages script;
  script.cancelAfterSteps = 3;
  auto progress = Messages().BeginProgress("Progress");
  progress->SetMaximum(10);
  int steps = 0;
  while (!progress->Cancelled() && steps < 10) {
    progress->Step();
    progress->SetStatus("Progress", "Loading Icon " + std::to_string(++steps));
  }
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(script.progress[0]->statuses.back(), "Loading Icon 3");
  progress.reset();
  EXPECT_TRUE(script.progress[0]->finished);
}

TEST(RandomGenerator, RepeatsForTheSameSeed) {
  RandomGenerator a(1234), b(1234);
  for (int i = 0; i < 100; ++i) {
    int v = a.Next(50);
    EXPECT_EQ(v, b.Next(50));
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 50);
  }
  EXPECT_EQ(a.Next(0), 0);
}

/*
 * Routes alerts, questions and progress to whichever service is current. One static pointer holds
 * that choice; while it is null, calls fall back to a console service that needs no windows. The
 * scripted service installs itself on construction and puts its predecessor back on destruction,
 * answering from a queue and recording what it was asked.
 */
#include "platform/messages.h"

#include <cstdio>

namespace {

class PlainProgress : public ProgressReporter {
 public:
  void SetMaximum(int maximum) override { maximum_ = maximum; }
  void SetProgress(int position) override { position_ = position; }
  int Progress() const override { return position_; }
  void SetStatus(const std::string&, const std::string&) override {}
  void ProcessEvents() override {}
  bool Cancelled() const override { return false; }

 private:
  int maximum_ = 0;
  int position_ = 0;
};

// Used before the windows exist (and by command-line tools): messages go to stderr and
// every question is answered No, the safe answer.
class PlainMessages : public MessageService {
 public:
  void Alert(const std::string& caption, const std::string& text) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
  int Ask(const std::string& caption, const std::string& text, const std::string&, const std::string&,
          const std::string&, const PictureView&) override {
    std::fprintf(stderr, "%s: %s (answered No)\n", caption.c_str(), text.c_str());
    return mrNo;
  }
  std::unique_ptr<ProgressReporter> BeginProgress(const std::string&) override {
    return std::make_unique<PlainProgress>();
  }
};

PlainMessages& Plain() {
  static PlainMessages plain;
  return plain;
}

// Returned by reference so the same accessor serves both reading and assignment; null means the
// plain service.
MessageService*& Current() {
  static MessageService* current = nullptr;
  return current;
}

class ScriptedProgress : public ProgressReporter {
 public:
  ScriptedProgress(std::shared_ptr<ScriptedMessages::ProgressRecord> record, int cancelAfter)
      : record_(std::move(record)), cancelAfter_(cancelAfter) {}
  // The reporter's end of life is what marks the operation finished.
  ~ScriptedProgress() override { record_->finished = true; }
  void SetMaximum(int maximum) override { record_->maximum = maximum; }
  void SetProgress(int position) override { record_->position = position; }
  int Progress() const override { return record_->position; }
  void SetStatus(const std::string&, const std::string& text) override {
    if (!text.empty()) record_->statuses.push_back(text);
  }
  void ProcessEvents() override {}
  // A negative limit never cancels. With a limit of 3, position 2 carries on and position 3
  // cancels.
  bool Cancelled() const override { return cancelAfter_ >= 0 && record_->position >= cancelAfter_; }

 private:
  // Shared with the service's progress list, so the record can still be read after the reporter is
  // gone.
  std::shared_ptr<ScriptedMessages::ProgressRecord> record_;
  int cancelAfter_;
};

}  // namespace

MessageService& Messages() {
  MessageService* current = Current();
  return current ? *current : Plain();
}

// Takes no ownership: the service must outlive its time as current. Null brings back the plain
// one.
void SetMessageService(MessageService* service) { Current() = service; }

// previous_ is read before the body replaces the current service; nested instances must therefore
// be destroyed in reverse order.
ScriptedMessages::ScriptedMessages() : previous_(Current()) { SetMessageService(this); }

ScriptedMessages::~ScriptedMessages() { SetMessageService(previous_); }

void ScriptedMessages::Alert(const std::string& caption, const std::string& text) { alerts.push_back({caption, text}); }

int ScriptedMessages::Ask(const std::string& caption, const std::string& text, const std::string& yesCaption,
                          const std::string& noCaption, const std::string& cancelCaption,
                          const PictureView& picture) {
  questions.push_back({caption, text, yesCaption, noCaption, cancelCaption, picture.width, picture.height});
  // Queued answers are used up in order, then defaultAnswer serves every further question.
  if (answers.empty()) return defaultAnswer;
  int answer = answers.front();
  answers.pop_front();
  return answer;
}

std::unique_ptr<ProgressReporter> ScriptedMessages::BeginProgress(const std::string& caption) {
  auto record = std::make_shared<ProgressRecord>();
  record->caption = caption;
  progress.push_back(record);
  return std::make_unique<ScriptedProgress>(record, cancelAfterSteps);
}

#pragma once
// The one channel through which the program tells the user something, asks a question or
// shows progress. The editor installs its dialogs behind it; tests install ScriptedMessages,
// which answers from a script and collects what was shown, so nothing blocks headless.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Modal results as the dialogs return them.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrYes = 6, mrNo = 7 };

// A picture handed to a question box; the pixels stay owned by the caller for the call.
struct PictureView {
  int width = 0;
  int height = 0;
  const uint32_t* pixels = nullptr;  // 0xAARRGGBB, row by row from the top
  bool empty() const { return width <= 0 || height <= 0 || pixels == nullptr; }
};

// A long operation's window: a gauge, a status line and a Stop control that the
// operation polls through Cancelled().
class ProgressReporter {
 public:
  virtual ~ProgressReporter() = default;
  virtual void SetMaximum(int maximum) = 0;
  virtual void SetProgress(int position) = 0;
  virtual int Progress() const = 0;
  virtual void SetStatus(const std::string& caption, const std::string& text) = 0;
  // Lets pending user input run, so Stop can be pressed during a long loop.
  virtual void ProcessEvents() = 0;
  virtual bool Cancelled() const = 0;
  void Step() { SetProgress(Progress() + 1); }
};

class MessageService {
 public:
  virtual ~MessageService() = default;
  // Shows text under caption and returns when the user closes the box.
  virtual void Alert(const std::string& caption, const std::string& text) = 0;
  // Asks a question; returns mrYes, mrNo or mrCancel. The Cancel button is offered only
  // when cancelCaption is not empty.
  virtual int Ask(const std::string& caption, const std::string& text, const std::string& yesCaption,
                  const std::string& noCaption, const std::string& cancelCaption, const PictureView& picture) = 0;
  // Opens a progress window, shown until the returned object is destroyed.
  virtual std::unique_ptr<ProgressReporter> BeginProgress(const std::string& caption) = 0;
};

// The installed service; a plain one writing to stderr and answering No until another is set.
MessageService& Messages();
// Installs a service (not owned); nullptr goes back to the plain one.
void SetMessageService(MessageService* service);

// Answers questions from a script and records every alert, question and progress window.
class ScriptedMessages : public MessageService {
 public:
  struct Shown {
    std::string caption;
    std::string text;
  };
  struct Question {
    std::string caption;
    std::string text;
    std::string yesCaption, noCaption, cancelCaption;
    int pictureWidth = 0, pictureHeight = 0;
  };
  struct ProgressRecord {
    std::string caption;
    int maximum = 0;
    int position = 0;
    std::vector<std::string> statuses;
    bool finished = false;
  };

  ScriptedMessages();   // installs itself
  ~ScriptedMessages();  // and restores the plain service

  // Queue answers for the next questions; unscripted questions get defaultAnswer.
  void Answer(int result) { answers.push_back(result); }
  int defaultAnswer = mrNo;
  // The progress window reports Stop once this many steps were made (-1: never).
  int cancelAfterSteps = -1;

  std::vector<Shown> alerts;
  std::vector<Question> questions;
  std::vector<std::shared_ptr<ProgressRecord>> progress;
  std::deque<int> answers;

  void Alert(const std::string& caption, const std::string& text) override;
  int Ask(const std::string& caption, const std::string& text, const std::string& yesCaption,
          const std::string& noCaption, const std::string& cancelCaption, const PictureView& picture) override;
  std::unique_ptr<ProgressReporter> BeginProgress(const std::string& caption) override;

 private:
  MessageService* previous_ = nullptr;
};

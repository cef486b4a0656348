#pragma once
// The viewer's message service: Qt message boxes for alerts and questions and a progress
// window with Stop (TProgressReport), installed for the program's life.

#include <string>

#include "platform/messages.h"

class ViewerMessages : public MessageService {
 public:
  ViewerMessages();   // installs itself
  ~ViewerMessages() override;
  void Alert(const std::string& caption, const std::string& text) override;
  int Ask(const std::string& caption, const std::string& text, const std::string& yesCaption,
          const std::string& noCaption, const std::string& cancelCaption, const PictureView& picture) override;
  std::unique_ptr<ProgressReporter> BeginProgress(const std::string& caption) override;
};

// Records every alert and question into a text file (one "caption|text" line each, line
// breaks as "\n") and answers No; used by the viewer's test hook so nothing blocks.
class RecordingMessages : public ScriptedMessages {
 public:
  explicit RecordingMessages(std::string path) : path_(std::move(path)) {}
  void Alert(const std::string& caption, const std::string& text) override;

 private:
  std::string path_;
};

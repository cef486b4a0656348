#pragma once
// Every window of the editor and of the viewer, each made as its opener makes it, for the tests
// that hold all of them to one rule (captions, sizes). The main window, with one document
// open, stays up while the windows are made, since several take it as their owner.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "tests/support/test_support.h"

class TChildForm;
class TDocumentCommands;
class TMainForm;

class EveryWindow {
 public:
  EveryWindow();
  ~EveryWindow();

  using Make = std::function<std::unique_ptr<QWidget>()>;
  // The windows by name, each made afresh when its maker runs.
  const std::vector<std::pair<std::string, Make>>& Windows() const { return windows_; }

  TMainForm& Main() { return *main_; }
  TChildForm& Child() { return *child_; }

 private:
  TempDir dir_;
  ScriptedMessages messages_;  // a window that reports an empty folder does so here
  std::unique_ptr<TMainForm> main_;
  TDocumentCommands* commands_ = nullptr;
  TChildForm* child_ = nullptr;
  std::vector<std::pair<std::string, Make>> windows_;
};

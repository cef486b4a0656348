#pragma once
// Test hook of the viewer window, not a feature: shows every entry of the collection once and
// writes into a folder what the window showed, so tests can check a real collection
// executable from outside. list.txt gets one line per entry, "name|view|label"; every
// entry shown as a picture is saved as entryN.png, every text as entryN.txt, and the
// window's own icon as icon.png.

#include <QString>
#include <string>

#include "platform/messages.h"

class TForm1;

// Records every alert into a text file (one "caption|text" line each, line breaks written as
// "\n") and answers every question No, so nothing blocks.
class RecordingMessages : public ScriptedMessages {
 public:
  explicit RecordingMessages(std::string path) : path_(std::move(path)) {}
  void Alert(const std::string& caption, const std::string& text) override;

 private:
  std::string path_;
};

// Returns the process exit code: 0 when everything was written.
int DumpViewerForTests(TForm1& form, const QString& folder);

#pragma once
// A main window stand-in that records what the document windows and tools tell it; installed
// for its lifetime.

#include <utility>
#include <vector>

#include "editor/editor_host.h"

struct RecordingHost : EditorHost {
  RecordingHost() { SetEditorHost(this); }
  ~RecordingHost() override { SetEditorHost(nullptr); }
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  std::vector<int> unbuilt;                       // tools used before they were built
  std::vector<std::pair<int, TColor32>> colours;  // colours announced to the colour bar
  void ToolNotAvailable(int tool) override { unbuilt.push_back(tool); }
  void SetCurrentColor(int mode, TColor32 c) override { colours.push_back({mode, c}); }
};

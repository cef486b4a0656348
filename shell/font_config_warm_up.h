#pragma once
// The font configuration, read on a thread of its own while the application starts. Reading it
// (dozens of XML files) is the largest single cost of the first text the main window measures;
// it needs nothing of Qt, so it can run while the application connects to the screen and loads
// its settings. The main thread waits for it before its first text, so the two never read it
// twice.

#include <thread>

class TFontConfigWarmUp {
 public:
  TFontConfigWarmUp();
  ~TFontConfigWarmUp();
  TFontConfigWarmUp(const TFontConfigWarmUp&) = delete;
  TFontConfigWarmUp& operator=(const TFontConfigWarmUp&) = delete;

  // Returns once the configuration is read (or could not be; the first text then reports or
  // copes as it would have). Later calls return at once.
  void Wait();

 private:
  std::thread thread_;
};

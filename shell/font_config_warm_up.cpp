#include "shell/font_config_warm_up.h"

#include "paint/font_libraries.h"

TFontConfigWarmUp::TFontConfigWarmUp() {
  thread_ = std::thread([] {
    // The configuration is process-wide and fontconfig makes it once, whichever thread asks
    // first. A library that cannot be opened is left to the text that needs it to report.
    try {
      FontconfigLibrary().FcInit();
    } catch (...) {
    }
  });
}

TFontConfigWarmUp::~TFontConfigWarmUp() { Wait(); }

void TFontConfigWarmUp::Wait() {
  if (thread_.joinable()) thread_.join();
}

// mimeapps.list and application entries are written by other programs and read by ours.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/desktop_entry_text.h"
#include "shell/file_associations.h"

// No result is checked here, so a failure shows only as a crash, a sanitizer report or an
// exception, which nothing catches.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxKeyFileBytes) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  KeyFileValue(text, "Default Applications", "image/vnd.microsoft.icon");
  // Without an Exec key the whole input stands in, so the splitter is exercised even by text that
  // is no valid entry.
  const std::string exec = KeyFileValue(text, "Desktop Entry", "Exec").value_or(text);
  if (auto words = SplitExecLine(exec))
    for (const std::string& w : *words) SplitExecLine(QuoteExecWord(w));
  SetKeyFileValue(text, "Default Applications", "image/x-win-bitmap", "tessarine.desktop;");
  SplitAssociationItem(text);
  ApplistShownCommand(text);
  return 0;
}

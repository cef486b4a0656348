// The next install and the uninstaller read an unfinished install's journal from the installed
// folder, where anything may have changed it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/setup/install_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const TJournalText journal = DecodeJournal(std::string(reinterpret_cast<const char*>(data), size));
    // What reads back must encode to the same steps.
    std::string text = "TessarineInstallJournal 1\n";
    for (const TJournalStep& step : journal.Steps) text += EncodeJournalStep(step);
    if (journal.Committed) text += "commit\n";
    const TJournalText again = DecodeJournal(text);
    if (again.Steps.size() != journal.Steps.size() || again.Committed != journal.Committed) __builtin_trap();
    for (size_t i = 0; i < again.Steps.size(); ++i)
      if (again.Steps[i].Path != journal.Steps[i].Path || again.Steps[i].BackupPath != journal.Steps[i].BackupPath ||
          again.Steps[i].Identity != journal.Steps[i].Identity)
        __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}

// Distribution layout files (".TSS") are plain text the user may have edited, or another
// program's file with the same extension. A layout must load, be refused as another
// program's file, or raise EInOutError; one that loads must save and load back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/input_file.h"
#include "platform/errors.h"
#include "publish/distribution_layout.h"

namespace {

bool Same(const TDistributionLayout& a, const TDistributionLayout& b) {
  return a.TreeView == b.TreeView && a.Items == b.Items && a.Edits == b.Edits &&
         a.BackgroundColor == b.BackgroundColor && a.LogoColor == b.LogoColor && a.Checks == b.Checks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::WriteInputFile("layout.TSS", data, size);

  TDistributionLayout layout;
  try {
    if (!LoadDistributionLayout(file, layout)) return 0;
  } catch (const EInOutError&) {
    return 0;
  }
  // Texts holding a line break are written as blanks, so only layouts without one compare.
  auto oneLine = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
  for (const std::string& s : layout.Items)
    if (!oneLine(s)) return 0;
  for (const std::string& s : layout.Edits)
    if (!oneLine(s)) return 0;
  SaveDistributionLayout(file, layout);
  TDistributionLayout again;
  if (!LoadDistributionLayout(file, again) || !Same(layout, again)) __builtin_trap();
  return 0;
}

// The setup program reads its installer, which may be damaged or forged: the structure, every
// file's data (inflated into a sink that only counts) and every destination the install
// would write, resolved against folders that do not exist.
#include <cstddef>
#include <cstdint>

#include "apps/setup/installer_image.h"
#include "apps/setup/setup_constants.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TInstallerImage image;
  try {
    image = ParseInstallerImage(std::vector<uint8_t>(data, data + size));
  } catch (const Exception&) {
    return 0;
  }
  TSetupFolders folders;
  folders.App = "/nonexistent/fuzz/app";
  folders.ProgramFiles = "/nonexistent/fuzz/opt";
  folders.Temp = "/nonexistent/fuzz/tmp";
  folders.Applications = "/nonexistent/fuzz/applications";
  folders.Desktop = "/nonexistent/fuzz/desktop";
  folders.GroupName = "Group";
  for (const TDataLocationEntry& location : image.Data.Locations) {
    try {
      size_t total = 0;
      ExtractLocation(image, location, [&](const uint8_t*, size_t n) { total += n; });
      if (total != location.UncompressedSize) __builtin_trap();
    } catch (const Exception&) {
    }
  }
  for (const TInstallFileEntry& f : image.Data.Files) {
    try {
      TSetupDestination d = ResolveSetupDestination(f.DestName, folders, "fuzz");
      for (const std::string& part : d.Parts)
        if (part == ".." || part == "." || part.empty() || part.find('/') != std::string::npos) __builtin_trap();
    } catch (const Exception&) {
    }
  }
  try {
    SetupText(image.Message(msgWelcomeLabel), image.Data.Header.AppName);
    ExpandSetupConstants(image.Data.Header.DefaultDirName, folders);
  } catch (const Exception&) {
  }
  return 0;
}

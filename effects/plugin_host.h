#pragma once
// The plug-ins page's host. Filter plug-ins are never loaded into the program: a folder is
// listed for its plug-in files, and applying one hands the picture, as a numbered 24-bit BMP
// in the temporary folder, to the runner program started with an argument list (no shell).
// The runner's exit status and the picture it leaves are checked before anything changes.

#include <optional>
#include <string>
#include <vector>

#include "paint/bitmap32.h"

// The list entries of a folder's plug-ins ("*.8bf" in any case): "name|file name", the name
// being the file name without extension, at most 255 characters; sorted. Nothing for a folder
// that is not there (the page then keeps its list).
std::optional<std::vector<std::string>> ListPlugins(const std::string& folder);
// What the list shows of an entry: the text before its first "|".
std::string PluginDisplayName(const std::string& entry);

// The runner: "durodeviz" beside the program, or the one set (tests put in a stand-in).
std::string PluginRunnerPath();
void SetPluginRunnerPath(const std::string& path);  // empty: the installed one again

struct PluginRunOptions {
  int timeoutMs = 10 * 60 * 1000;
  std::string tempFolder;  // empty: the user's temporary folder
};

struct PluginRunResult {
  bool changed = false;
  std::string message;  // why the picture was left as it was
};

// Applies the plug-in of `entry` (joined to `folder`) to the picture through the runner.
// The picture changes only when the runner ends normally with status 0 and leaves a picture
// of the same size; a Stop in the progress window ends the runner. The temporary file is
// removed in every case.
PluginRunResult RunPluginOnPicture(TBitmap32& picture, const std::string& folder, const std::string& entry,
                                   const PluginRunOptions& options = {});

// The 24-bit BMP handed to the runner, and the reader of what it leaves (24 or 32 bits,
// uncompressed; anything else, or bytes that do not hold what the header says, raises
// EInOutError).
std::vector<uint8_t> Bmp24Bytes(const TBitmap32& picture);
TBitmap32 ReadRunnerBmp(const std::vector<uint8_t>& bytes);

#pragma once
// The uninstall log (unins000.dat beside the installed program): what one application's
// installs made, so that its uninstaller removes that and nothing else. A text file, one
// record a line; the uninstaller reads it as outside input.

#include <string>
#include <vector>

#include "platform/errors.h"

class EUninstallLogError : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr size_t kMaxUninstallLogBytes = 16u << 20;

struct TUninstallRun {
  std::vector<std::string> Arguments;  // the program first
  std::string WorkingDir;
  bool Wait = true;
  bool ShellExec = false;
};

struct TUninstallLog {
  std::string AppName;
  std::vector<std::string> Files;  // files the installs wrote
  std::vector<std::string> Dirs;   // folders the installs created, outermost first
  std::vector<TUninstallRun> Runs;

  bool HasFile(const std::string& path) const;
  // Adds the other log's records that this one does not hold yet.
  void Merge(const TUninstallLog& other);
};

std::string EncodeUninstallLog(const TUninstallLog& log);
// A field of a line of the log (or of the install journal), escaped so that it holds no tab or
// line break; and a line's fields back, unescaped (raises EUninstallLogError for a bad escape).
std::string EscapeLogField(const std::string& s);
std::vector<std::string> SplitLogFields(const std::string& line);
// Raises EUninstallLogError for a damaged log (unknown record, relative path, "..").
TUninstallLog DecodeUninstallLog(const std::string& text);

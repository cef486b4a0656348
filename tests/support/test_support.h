#pragma once
// Helpers shared by the tests.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Points the settings file and the data folders at a private folder for the whole run, so no
// test touches the user's own; the folder goes when the object does.
class PrivateTestHome {
 public:
  PrivateTestHome();
  ~PrivateTestHome();
  PrivateTestHome(const PrivateTestHome&) = delete;
  PrivateTestHome& operator=(const PrivateTestHome&) = delete;

 private:
  std::string path_;
};

// A fresh folder removed again at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);

// Runs a command through the shell; gives its exit code and puts stdout into output.
int RunCommand(const std::string& command, std::string* output = nullptr);
// The same with the command's stderr joined to its stdout: the exit code and all it printed.
std::pair<int, std::string> RunCommandJoined(const std::string& command);
// A tool run as one shell command: `program` then each of `args`, every word quoted.
std::string QuotedCommand(const std::string& program, const std::vector<std::string>& args);
// True when a program is on the PATH (or an absolute path exists). Checkers that are missing
// fail the test under CI and skip it elsewhere.
bool HaveProgram(const std::string& name);
bool RunningUnderCi();

// How long a test waits for an event it needs (a file on disk, a reply, a child's end, a
// window shown) before it gives up: far above what any of them takes, even on a busy machine.
// A test tool's run that takes a second alone takes fifteen beside sixteen busy processes on
// eight cores, and twice that in the sanitizer build.
// A test never relies on something happening within a shorter time; only a case about a
// time-out uses a short limit, and that against something that never ends. Widget tests wait
// on the event loop with WaitForEvents (event_wait.h).
inline constexpr int kTestPatienceMs = 300000;
// The shell's `timeout` with that patience, to put before a child program's command line: a
// run that hangs fails instead of stalling the tests.
inline std::string PatienceTimeout() { return "timeout " + std::to_string(kTestPatienceMs / 1000) + " "; }

// Checks done() every few milliseconds until it holds (true) or kTestPatienceMs pass (false).
bool PollUntil(const std::function<bool()>& done);

// The folder of the shared test corpus (real files made by other software), or empty.
std::string CorpusDir();

// The bytes of a raw deflate stream (no zlib, gzip or zip wrapper), at most `limit` of them;
// empty when the stream is not complete within the limit.
std::vector<uint8_t> InflateRaw(const std::vector<uint8_t>& packed, size_t limit);

#define REQUIRE_PROGRAM(name)                                               \
  do {                                                                      \
    if (!HaveProgram(name)) {                                               \
      if (RunningUnderCi()) FAIL() << "checker missing under CI: " << name; \
      GTEST_SKIP() << "checker not installed: " << name;                    \
    }                                                                       \
  } while (0)

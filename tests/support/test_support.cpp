/*
 * Gives tests private folders, whole-file reads and writes, shell commands, bounded waits and raw
 * inflate. The two folder classes create their folder in the constructor and delete it in the
 * destructor, so the object has to outlive the use of its paths. RunCommand is the one place that
 * starts a shell: RunCommandJoined wraps its command text, and HaveProgram asks through it for
 * names that are not absolute paths.
 */
#include "tests/support/test_support.h"

#include <unistd.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "platform/registry.h"

namespace fs = std::filesystem;

PrivateTestHome::PrivateTestHome() {
  // The process id keeps test programs that run side by side out of each other's folder.
  fs::path home = fs::temp_directory_path() / ("tessarine-test-" + std::to_string(::getpid()));
  fs::create_directories(home);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  Registry::SetUserFile((home / "config/Marrowfine/registry.conf").string());
  path_ = home.string();
}

PrivateTestHome::~PrivateTestHome() {
  // With an error code, remove_all reports a failed deletion there instead of throwing out of the
  // destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "tess-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken write permission from the folder, which would keep its entries from
  // being deleted.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

int RunCommand(const std::string& command, std::string* output) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::array<char, 4096> buf{};
  std::string text;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) text.append(buf.data(), n);
  int status = ::pclose(pipe);
  if (output) *output = text;
  // Gives -1 when the shell did not exit normally, as after a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::pair<int, std::string> RunCommandJoined(const std::string& command) {
  std::string output;
  // The braces make the redirection cover the whole list: for "a; b" it joins the stderr of both,
  // not just of b.
  const int code = RunCommand("{ " + command + "; } 2>&1", &output);
  return {code, output};
}

std::string QuotedCommand(const std::string& program, const std::vector<std::string>& args) {
  auto quoted = [](const std::string& word) {
    std::string q = "'";
    // A quote closes the word, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string command = quoted(program);
  for (const std::string& a : args) command += " " + quoted(a);
  return command;
}

bool HaveProgram(const std::string& name) {
  if (!name.empty() && name[0] == '/') return ::access(name.c_str(), X_OK) == 0;
  return RunCommand("command -v '" + name + "' >/dev/null 2>&1") == 0;
}

bool PollUntil(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTestPatienceMs);
  // The condition is tested before the clock, so one that already holds returns without sleeping.
  while (!done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool RunningUnderCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

std::string CorpusDir() {
  if (const char* env = std::getenv("TESS_CORPUS_DIR")) return env;
#ifdef TESS_CORPUS_DIR
  std::error_code ec;
  if (fs::is_directory(TESS_CORPUS_DIR, ec)) return fs::canonical(TESS_CORPUS_DIR, ec).string();
#endif
  return {};
}

std::vector<uint8_t> InflateRaw(const std::vector<uint8_t>& packed, size_t limit) {
  std::vector<uint8_t> out(limit);
  z_stream z{};
  // Negative window bits select raw deflate, with no header or checksum, and a 32 KB window.
  if (inflateInit2(&z, -15) != Z_OK) return {};
  z.next_in = const_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  // Z_FINISH in a single call reaches Z_STREAM_END only if the whole stream fits in `limit` bytes;
  // partial output is dropped.
  return rc == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

/*
 * Compiles setup scripts with the build's own runtime programs and runs the results as child
 * processes confined to a temporary home. A test compiles an installer, makes an InstallerHome,
 * calls Run with the installer's path, then looks at the exit code, the error text and the files
 * left behind.
 */
#include "tests/apps/setup_fixture_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string RuntimeProgramFolder() {
  // Goes by the running test's own path, not the current folder: /b/tests/t gives /b/bin.
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin").string();
}

std::string CompileInstaller(const std::string& folder, const std::vector<std::string>& lines) {
  // The installer goes beside the script, whatever an earlier compile of the process chose.
  SetDefaultSetupOutputDir(folder + "/");
  return CompileSetupScript(folder, MakeLinesReader(lines), RuntimeProgramFolder());
}

InstallerHome::InstallerHome() {
  fs::create_directories(Home());
  fs::create_directories(Temp());
}

int InstallerHome::Run(const std::vector<std::string>& argv, std::string* err,
                       const std::vector<std::string>& moreEnv) const {
  std::vector<std::string> env = {"HOME=" + Home(),   "XDG_DATA_HOME=" + Data(), "XDG_CONFIG_HOME=" + Config(),
                                  "TMPDIR=" + Temp(), "PATH=/usr/bin:/bin",      "LANG=C.UTF-8"};
  env.insert(env.end(), moreEnv.begin(), moreEnv.end());
  std::vector<char*> envp, args;
  // These pointers lead into the strings of env, so moreEnv had to be added before this loop.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = argv;
  for (std::string& w : words) args.push_back(w.data());
  args.push_back(nullptr);
  std::string errFile = root.File("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A file, unlike a pipe, cannot fill up and block the child while waitpid waits.
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  if (err) *err = text.str();
  ::unlink(errFile.c_str());
  // A child ended by a signal gives -1, as does a failed spawn.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> InstallerHome::Everything() const {
  std::vector<std::string> out;
  for (const std::string& top : {Home(), Temp()})
    for (auto& e : fs::recursive_directory_iterator(top)) out.push_back(e.path().string());
  return out;
}

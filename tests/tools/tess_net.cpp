// tess-net: the program's own download and mail routines without windows, for the tests.
//
//   tess-net fetch URL OUT [user=U] [password=P] [timeout=MS] [max=BYTES] [deadline=MS]
//   tess-net mail server=HOST:PORT from=A to=B subject=S body=FILE [attach=FILE]... [timeout=MS]
//   tess-net favicon SITE PAGE [temp=DIR] [deadline=MS]
//   tess-net addon-list FILE
//
// favicon runs the favourites-icon routine and prints the files it would open, one a line, in
// order; its alert is the error (exit 1). The files land in DIR (by default the temporary
// folder a fresh installation uses); the log-in is anonymous with the FtpPassword setting.
// addon-list prints the download address an add-on list gives (the default installer
// address when it names none).
//
// fetch writes the file to OUT as it arrives (under a temporary name that replaces OUT only
// when the whole file came); max lowers the size limit and deadline the time a whole download
// may take, so tests can reach them. favicon's deadline is the time of the whole command, all
// its downloads together.
//
// Exit 0 on success, 1 with the error on standard error (2 for a wrong command line).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/addon_list.h"
#include "commands/favorites_icon.h"
#include "commands/net_services.h"
#include "commands/shell_addon.h"
#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/net/internet_fetch.h"
#include "platform/net/smtp_client.h"
#include "platform/registry.h"
#include "shell/http_form.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tess-net fetch URL OUT [user=U] [password=P] [timeout=MS] [max=BYTES] [deadline=MS]\n"
               "       tess-net mail server=HOST:PORT from=A to=B subject=S body=FILE [attach=FILE]... "
               "[timeout=MS]\n"
               "       tess-net favicon SITE PAGE [temp=DIR] [deadline=MS]\n"
               "       tess-net addon-list FILE\n");
  return 2;
}

int Failed(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

// "name=value" arguments; the same name may come more than once.
bool Option(const std::string& arg, const std::string& name, std::string* value) {
  if (arg.compare(0, name.size() + 1, name + "=") != 0) return false;
  *value = arg.substr(name.size() + 1);
  return true;
}

int Fetch(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  std::string user, password = kDefaultFtpPassword, value;
  int timeout = 120000;
  FetchLimits limits;
  for (size_t i = 2; i < args.size(); ++i) {
    if (Option(args[i], "user", &value))
      user = value;
    else if (Option(args[i], "password", &value))
      password = value;
    else if (Option(args[i], "timeout", &value))
      timeout = std::atoi(value.c_str());
    else if (Option(args[i], "max", &value))
      limits.maxBytes = std::atoll(value.c_str());
    else if (Option(args[i], "deadline", &value))
      limits.totalMs = std::atoll(value.c_str());
    else
      return Usage();
  }
  // The file goes to the disk block by block: a large download is never held in memory.
  AtomicFileWriter out(args[1]);
  FetchSink sink;
  sink.write = [&](const uint8_t* data, size_t size, std::string&) {
    out.File().Write(data, size);
    return true;
  };
  std::string error;
  if (!FetchInternetFileTo(error, args[0], user, password, timeout, std::nullopt, sink, "", {}, limits))
    return Failed(error.empty() ? "Could not get internet file" : error);
  out.Commit();
  return 0;
}

int Mail(const std::vector<std::string>& args) {
  MailMessage message;
  SmtpOptions options;
  std::string value, bodyFile;
  for (const std::string& arg : args) {
    if (Option(arg, "server", &value))
      options.server = value;
    else if (Option(arg, "from", &value))
      message.from = value;
    else if (Option(arg, "to", &value)) {
      if (!value.empty()) message.to.push_back(value);
    } else if (Option(arg, "subject", &value))
      message.subject = value;
    else if (Option(arg, "body", &value))
      bodyFile = value;
    else if (Option(arg, "timeout", &value))
      options.timeoutMs = std::atoi(value.c_str());
    else if (Option(arg, "attach", &value))
      message.attachments.push_back({std::filesystem::path(value).filename().string(), ReadFileBytes(value)});
    else
      return Usage();
  }
  if (!bodyFile.empty()) {
    std::vector<uint8_t> body = ReadFileBytes(bodyFile);
    std::string text(body.begin(), body.end()), line;
    for (char c : text) {
      if (c == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        message.bodyLines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty()) message.bodyLines.push_back(line);
  }
  std::string error;
  if (!SendMail(message, options, error)) return Failed(error);
  return 0;
}

// Downloads without a window; nothing is ever started.
class PlainNetServices : public TNetServices {
 public:
  FetchLimits limits;
  bool Fetch(const std::string& url, const std::string& user, const std::string& password, std::vector<uint8_t>& data,
             std::string& error, int64_t totalMs) override {
    data.clear();
    FetchLimits within = limits;
    within.totalMs = std::min(limits.totalMs, totalMs);
    return FetchInternetFile(error, url, user, password, kInternetTimeoutMs, std::nullopt, data, "", {}, within);
  }
  bool Start(const std::string&, const std::vector<std::string>&) override { return false; }
};

int Favicon(const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage();
  std::string temp = UserTempFolder(), value;
  int64_t deadline = kMaxDownloadMs;
  PlainNetServices net;
  for (size_t i = 2; i < args.size(); ++i) {
    if (Option(args[i], "temp", &value))
      temp = value;
    else if (Option(args[i], "deadline", &value))
      deadline = std::atoll(value.c_str());
    else
      return Usage();
  }
  std::string alert = FetchFavoritesIcons(
      net, args[0], args[1], temp, DefaultFtpPassword(Registry::User()),
      [](const std::string& file) { std::printf("%s\n", file.c_str()); }, deadline);
  std::fflush(stdout);
  if (!alert.empty()) return Failed(alert);
  return 0;
}

int AddonList(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  std::vector<uint8_t> list = ReadFileBytes(args[0]);
  std::printf("%s\n", AddonDownloadAddress(list.data(), list.size(), kDefaultAddonInstaller).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "fetch") return Fetch(args);
    if (command == "mail") return Mail(args);
    if (command == "favicon") return Favicon(args);
    if (command == "addon-list") return AddonList(args);
  } catch (const std::exception& e) {
    return Failed(e.what());
  }
  return Usage();
}

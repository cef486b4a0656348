// tess-net: the program's own download and mail routines without windows, for the tests.
//
//   tess-net fetch URL OUT [user=U] [password=P] [timeout=MS] [max=BYTES]
//   tess-net mail server=HOST:PORT from=A to=B subject=S body=FILE [attach=FILE]... [timeout=MS]
//
// fetch writes the file to OUT as it arrives (under a temporary name that replaces OUT only
// when the whole file came); max lowers the size limit so tests can reach it.
//
// Exit 0 on success, 1 with the error on standard error (2 for a wrong command line).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/net/internet_fetch.h"
#include "platform/net/smtp_client.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tess-net fetch URL OUT [user=U] [password=P] [timeout=MS] [max=BYTES]\n"
               "       tess-net mail server=HOST:PORT from=A to=B subject=S body=FILE [attach=FILE]... "
               "[timeout=MS]\n");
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "fetch") return Fetch(args);
    if (command == "mail") return Mail(args);
  } catch (const std::exception& e) {
    return Failed(e.what());
  }
  return Usage();
}

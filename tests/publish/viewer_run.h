/*
 * RunViewer starts the executable with the dump folder named in an environment variable, waits for
 * it to end, then parses alerts.txt and list.txt from that folder into a ViewerRun. Pictures and
 * texts of the entries are not loaded at that point: Picture and Text open their files in
 * dumpFolder when asked, so the folder must still exist while a result is in use.
 */
#pragma once
// Runs a collection executable headless through the viewer's test hook and reads back what
// it showed.

#include <QImage>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "tests/support/test_support.h"

// The viewer programs built beside the test programs.
inline std::string BuiltViewer() { return ProgramFolder() + "/../bin/tsviewer"; }
inline std::string BuiltSecondViewer() { return ProgramFolder() + "/../bin/Skins/Dusk/tsviewer"; }

struct ViewerRun {
  int exitCode = -1;
  std::vector<std::string> alerts;
  std::map<std::string, std::string> header;  // caption, status, buttons
  struct Shown {
    std::string name, view, label;
  };
  std::vector<Shown> entries;
  std::string dumpFolder;
  // A missing or unreadable file gives a null QImage, not an error, so a caller that needs the
  // picture has to test isNull.
  QImage Picture(size_t i) const {
    return QImage(QString::fromStdString(dumpFolder + "/entry" + std::to_string(i) + ".png"));
  }
  std::string Text(size_t i) const {
    auto bytes = ReadBytes(dumpFolder + "/entry" + std::to_string(i) + ".txt");
    return std::string(bytes.begin(), bytes.end());
  }
};

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Stepping past the newline keeps inner empty lines but adds none for a final newline:
    // "a\n\nb\n" gives "a", "" and "b".
    start = end + 1;
  }
  return lines;
}

inline ViewerRun RunViewer(const std::string& executable, const std::string& dumpFolder) {
  ViewerRun run;
  run.dumpFolder = dumpFolder;
  run.exitCode = RunCommand("TSVIEWER_TEST_DUMP='" + dumpFolder + "' QT_QPA_PLATFORM=offscreen " + PatienceTimeout() +
                            "'" + executable + "' >/dev/null 2>&1");
  // A file that can't be read counts as empty, so a run that wrote nothing still returns with its
  // exit code.
  auto read = [](const std::string& path) {
    std::vector<uint8_t> bytes;
    try {
      bytes = ReadBytes(path);
    } catch (...) {
    }
    return std::string(bytes.begin(), bytes.end());
  };
  run.alerts = SplitLines(read(dumpFolder + "/alerts.txt"));
  for (const std::string& line : SplitLines(read(dumpFolder + "/list.txt"))) {
    size_t a = line.find('|');
    if (a == std::string::npos) continue;
    size_t b = line.find('|', a + 1);
    // The number of bars decides the kind of line: "status|ready" sets header["status"], while
    // "a|b|c" becomes an entry. A third bar stays inside the label.
    if (b == std::string::npos) {
      run.header[line.substr(0, a)] = line.substr(a + 1);
      continue;
    }
    run.entries.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return run;
}

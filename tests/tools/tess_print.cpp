// tess-print: File > Print without a screen.
//
//   tess-print [key=value...] OUT FILE...
//
// Opens each FILE in an offscreen main window (the last one active; an icon library or a
// program with every icon it holds), runs File > Print's preparation, sets the page layout from
// the keys through the window's own controls and presses Print, or Export... when OUT names a
// picture. OUT "NAME.pdf" prints to Qt's PDF printer on the layout's paper, every copy and
// every page in that one file; "printer:QUEUE" prints to that print queue, every copy a job.
// Keys (README.md says what each does): copies, grid, stretch=1, sheet=0|1 (1 by default when
// the active file holds several images: all of them print, on as many pages as they take),
// all=1, header=TEXT, footer=TEXT, dpi=X[,Y], paper=WxH (inches), transparent=yes|no (the
// transparent PNG question).
// Exit 0, or 1 with the error on standard error as one line, the file it concerns first
// ("tess-print: FILE: what went wrong"); --help prints the usage and exits 0. A file read
// only in part is such an error;
// what the editor only tells of a file read whole goes to standard error as
// "tess-print: note: <file>: <note>", and the run goes on.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QToolButton>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "browse/pick_icon_form.h"
#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "commands/print_command.h"
#include "common/dpi_form.h"
#include "common/error_report.h"
#include "editor/child_form.h"
#include "paint/freetype_text.h"
#include "platform/messages.h"
#include "publish/layout_form.h"
#include "shell/app_style.h"
#include "shell/document_window.h"
#include "shell/main_form.h"
#include "tests/tools/tess_files.h"

namespace {

const std::vector<std::string> kKeys = {"copies", "grid",   "stretch", "sheet", "all",
                                        "header", "footer", "dpi",     "paper", "transparent"};

// Questions answered as the keys say; every alert is kept and makes the run fail, except what
// the editor only tells of a file it read whole (its "Information" box: a GIF without its end
// mark, say), which is printed as a note as the other tools print it, and the run goes on.
class PrintMessages : public ScriptedMessages {
 public:
  bool transparent = false;
  void Alert(const std::string& caption, const std::string& text) override {
    if (caption == "Information")
      PrintReadNote("tess-print", text);
    else
      ScriptedMessages::Alert(caption, text);
  }
  int Ask(const std::string& caption, const std::string& text, const std::string& yes, const std::string& no,
          const std::string& cancel, const PictureView& picture) override {
    ScriptedMessages::Ask(caption, text, yes, no, cancel, picture);
    if (caption == "PNG Format") return transparent ? mrYes : mrNo;
    return mrYes;  // overwrite the output
  }
};

std::pair<double, double> Pair(const std::string& key, const std::string& value, char separator) {
  const size_t at = value.find(separator);
  try {
    size_t used = 0;
    const double a = std::stod(value.substr(0, at), &used);
    const double b = at == std::string::npos ? a : std::stod(value.substr(at + 1));
    if (a <= 0 || b <= 0) throw std::invalid_argument(key);
    return {a, b};
  } catch (const std::exception&) {
    throw std::runtime_error("bad value for " + key + ": " + value);
  }
}

int Int(const std::string& key, const std::string& value, int low, int high) {
  try {
    size_t used = 0;
    const int v = std::stoi(value, &used);
    if (used != value.size() || v < low || v > high) throw std::invalid_argument(key);
    return v;
  } catch (const std::exception&) {
    throw std::runtime_error("bad value for " + key + ": " + value + " (" + std::to_string(low) + ".." +
                             std::to_string(high) + ")");
  }
}

bool EndsWithNoCase(const std::string& s, const std::string& end) {
  if (s.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) != end[i]) return false;
  return true;
}

// Answers the DPI form the two menu commands show with the given pair.
void AnswerPair(TLayoutform& layout, double x, double y) {
  layout.RunDialog = [x, y](QDialog& dialog) {
    if (auto* f = dynamic_cast<TdpiForm*>(&dialog)) {
      f->SpinEdit1->setValue(x);
      f->SpinEdit2->setValue(y);
    }
    return int(QDialog::Accepted);
  };
}

// Sets the window from the keys and presses the button OUT asks for; the error, or empty.
std::string Drive(TLayoutform& layout, const std::map<std::string, std::string>& keys, const std::string& out) {
  auto has = [&](const char* k) { return keys.count(k) != 0; };
  if (has("paper")) {
    const auto [w, h] = Pair("paper", keys.at("paper"), 'x');
    AnswerPair(layout, w, h);
    layout.ChangePaperDimensions1Click();
  }
  if (has("dpi")) {
    const auto [x, y] = Pair("dpi", keys.at("dpi"), ',');
    AnswerPair(layout, x, y);
    layout.ChangeDPI1Click();
  }
  layout.RunDialog = [](QDialog&) { return int(QDialog::Accepted); };
  if (has("sheet") && keys.at("sheet") != "0" && keys.at("sheet") != "1")
    throw std::runtime_error("bad value for sheet: " + keys.at("sheet") + " (0 or 1)");
  if (has("sheet") && keys.at("sheet") == "1") layout.SpeedButton10->click();
  if (has("all") && keys.at("all") == "1") layout.SpeedButton9->click();
  if (has("stretch") && keys.at("stretch") == "1") layout.StretchImg->click();
  if (has("grid")) {
    layout.SpinEdit1->setValue(Int("grid", keys.at("grid"), 3, 65530));
    // A changed size ticks "Print with Grid Lines"; the size the box already shows must too.
    if (!layout.CheckBox1->isChecked()) layout.CheckBox1->click();
  }
  if (has("header")) {
    layout.Edit1->setText(QString::fromStdString(keys.at("header")));
    layout.CheckBox2->click();
  }
  if (has("footer")) {
    layout.Edit2->setText(QString::fromStdString(keys.at("footer")));
    layout.CheckBox3->click();
  }
  if (has("copies")) layout.SpinEdit2->setValue(Int("copies", keys.at("copies"), 1, 1000));

  if (EndsWithNoCase(out, ".pdf")) {
    layout.Printer.setOutputFormat(QPrinter::PdfFormat);
    layout.BeforeCopy = [out](QPrinter& printer, int) { printer.setOutputFileName(QString::fromStdString(out)); };
    layout.BitBtn3Click();
    return layout.result() == QDialog::Accepted ? std::string() : std::string("the page was not printed");
  }
  if (out.rfind("printer:", 0) == 0) {
    const QString queue = QString::fromStdString(out.substr(8));
    if (QPrinterInfo::printerInfo(queue).isNull()) return "no print queue named " + queue.toStdString();
    layout.Printer.setOutputFormat(QPrinter::NativeFormat);
    layout.Printer.setPrinterName(queue);
    layout.BeforeCopy = [](QPrinter&, int) {};
    layout.BitBtn3Click();
    return layout.result() == QDialog::Accepted ? std::string() : std::string("the page was not printed");
  }
  return layout.ExportTo(out) ? std::string() : std::string("the page was not exported");
}

// The layout window made by File > Print, driven instead of shown.
class DrivenLayout : public TPageLayoutWindow {
 public:
  DrivenLayout(TMainForm& main, const std::map<std::string, std::string>& keys, const std::string& out,
               std::string& error)
      : form_(main, &main), keys_(keys), out_(out), error_(error) {}
  void SetDocumentName(const QString& name) override { form_.SetDocumentName(name); }
  int Execute() override {
    try {
      error_ = Drive(form_, keys_, out_);
    } catch (const std::exception& e) {
      error_ = e.what();
    }
    return form_.result();
  }

 private:
  TLayoutform form_;
  const std::map<std::string, std::string>& keys_;
  std::string out_;
  std::string& error_;
};

const char kUsage[] = "usage: tess-print [key=value...] OUT FILE...\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 1;
}

// An alert's text as one line of standard error: its lines joined, and the file name the
// program's messages put after an empty line put first, apart from the sentence ("FILE: what
// went wrong"), unless the sentence names it already.
std::string OneLine(const std::string& text) {
  std::string body = text, name;
  const size_t gap = text.rfind("\r\r");
  if (gap != std::string::npos && text.find_first_of("\r\n", gap + 2) == std::string::npos) {
    name = text.substr(gap + 2);
    body = text.substr(0, gap);
  }
  std::string line, part;
  for (char c : body + "\r") {
    if (c != '\r' && c != '\n') {
      part += c;
      continue;
    }
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (!part.empty()) line += (line.empty() ? "" : " ") + part;
    part.clear();
  }
  return name.empty() || line.find(name) != std::string::npos ? line : name + ": " + line;
}

// Why a file named on the command line made no document, when the editor said nothing.
std::string WhyNotOpened(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0)
    return file + ": " + (errno == ENOENT ? std::string("no such file") : std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return file + ": a folder, not a file";
  if (!S_ISREG(st.st_mode)) return file + ": not a regular file (a device, FIFO or socket)";
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return file + ": cannot be read: " + std::strerror(errno);
  ::close(fd);
  return file + ": cannot be opened";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The editor's own style, as it starts.
  InstallAppStyle();
  InstallFreeTypeText();
  std::map<std::string, std::string> keys;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    const size_t eq = a.find('=');
    if (eq == std::string::npos || a.rfind("printer:", 0) == 0) break;
    const std::string key = a.substr(0, eq);
    if (std::find(kKeys.begin(), kKeys.end(), key) == kKeys.end()) {
      std::fprintf(stderr, "tess-print: unknown key %s\n", key.c_str());
      return 1;
    }
    keys[key] = a.substr(eq + 1);
  }
  if (argc - i < 2) return Usage();
  const std::string out = argv[i++];
  PrintMessages messages;
  if (keys.count("transparent")) {
    const std::string t = keys["transparent"];
    if (t != "yes" && t != "no") {
      std::fprintf(stderr, "tess-print: bad value for transparent: %s\n", t.c_str());
      return 1;
    }
    messages.transparent = t == "yes";
  }

  auto* form = new TMainForm({"tess-print"});
  form->DontSaveSettings = true;
  TDocumentCommands& commands = InstallDocumentCommands(*form);
  // Nobody undoes anything in a print run: Edit > Undo On is turned off, as a user may, so that
  // each picture opened is not also kept whole as the step Undo would go back to.
  if (QAction* undo = form->MenuItem("UndoOn1"); undo != nullptr && undo->isChecked()) undo->trigger();
  // Libraries and executables open with the icon picker, which nobody here could answer: the
  // tool takes every icon ("Load All Icons"), as the editor's Print of a library prints them all.
  commands.ShowPickIcon = [](TPickIconForm& picker) {
    picker.SRCheckBox1->SetChecked(true);
    return 1;
  };
  form->resize(1000, 760);
  form->show();
  QApplication::processEvents();
  // Nobody sees these windows: painting each document window again as every next one opens
  // over it was most of a many-file run. The page is laid out from the documents, not the screen.
  form->setUpdatesEnabled(false);
  std::string error;
  {
    // As File > Open with several files chosen: the menus are brought up to date after the last.
    const TMainForm::CommandStatesHold held(*form);
    for (; i < argc && error.empty(); ++i) {
      const int before = form->MDIChildCount();
      // A file that cannot be opened is told as File > Open tells it, and ends the run.
      try {
        form->OpenImageFile(argv[i], std::vector<int>(901, -1));
      } catch (const std::exception& e) {
        ShowExceptionMessage(e);
      }
      QApplication::processEvents();
      if (!messages.alerts.empty())
        error = messages.alerts.front().text;
      else if (form->MDIChildCount() == before)
        error = WhyNotOpened(argv[i]);
    }
  }
  // A file of several icons (a library, a program, a multi-page or animated file) prints every
  // one of them unless sheet=0 asks for the current image alone, as the Sheet button does.
  if (error.empty() && !keys.count("sheet"))
    if (auto* active = dynamic_cast<TChildForm*>(form->ActiveDocument()); active && active->doc.ImageCount() > 1)
      keys["sheet"] = "1";
  if (error.empty()) {
    SelectPrinter1Click(*form, [&](TMainForm& main) -> std::unique_ptr<TPageLayoutWindow> {
      return std::make_unique<DrivenLayout>(main, keys, out, error);
    });
    // The window's own message says more than "not printed".
    if (!messages.alerts.empty()) error = messages.alerts.front().text;
  }
  // The page is written and the run is over: the main window cleans up what it leaves on disk,
  // as it does when it goes, and the process ends without taking its windows apart one by
  // one (a tenth of a 50-file run went on that).
  form->FormDestroy();
  if (!error.empty()) std::fprintf(stderr, "tess-print: %s\n", OneLine(error).c_str());
  std::fflush(nullptr);
  _exit(error.empty() ? 0 : 1);
}

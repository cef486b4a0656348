#include "shell/app_entry.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QUrl>
#include <csignal>
#include <cstdio>

#include "common/app_palette.h"
#include "common/dialog_message_service.h"
#include "common/error_report.h"
#include "common/held_escape_filter.h"
#include "common/shared_helpers.h"
#include "paint/freetype_text.h"
#include "platform/registry.h"
#include "shell/app_style.h"
#include "shell/handover.h"
#include "shell/instance.h"
#include "shell/main_form.h"
#include "shell/program_icon.h"
#include "shell/settings.h"
#include "shell/tip_form.h"

namespace {

bool HaveScreen() {
  QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal";
}

std::vector<HandOverRequest> HandOverRequestsOf(const std::vector<std::string>& argv) {
  std::string cwd = QDir::currentPath().toStdString();
  std::vector<std::string> absolute;
  for (const std::string& a : argv) absolute.push_back(AbsoluteArgument(a, cwd));
  std::vector<HandOverRequest> requests;
  for (const std::string& text : BuildHandOverTexts(absolute)) requests.push_back({HandOverRequest::Kind::Text, text});
  return requests;
}

}  // namespace

void ReceiveHandOver(TMainForm& form, const HandOverRequest& request) {
  std::vector<int> indices(101, 0);
  indices[0] = -1;  // no image chosen: libraries and executables show the icon picker
  // Each name is reported on its own, as File > Open reports it; the later start has ended
  // and cannot tell the user, and one bad file does not keep the others shut.
  auto open = [&](const std::string& name) {
    try {
      form.OpenImageFile(name, indices);
    } catch (...) {
      ShowExceptionMessage(std::current_exception());
    }
  };
  switch (request.kind) {
    case HandOverRequest::Kind::Text:
      for (const std::string& name : SplitHandOverText(request.payload)) open(name);
      break;
    case HandOverRequest::Kind::OpenUrl:
      for (const std::string& line : SplitOpenUrlMacro(request.payload)) open(line);
      break;
    case HandOverRequest::Kind::Show:
      if (form.isMinimized()) form.showNormal();
      form.show();
      form.raise();
      form.activateWindow();
      break;
  }
}

namespace {

// A request to end (session end, kill) ends the program promptly. Nobody may be there to
// answer a question about unsaved documents, and whoever sent it waits for the end: so
// nothing is asked, every event loop (a question or dialog that is up included) is left,
// and the settings and recent files are kept as at a normal end. Unsaved documents are not
// saved. The signal handler only writes a byte; the rest runs from the event loop.
int g_signalPipe[2] = {-1, -1};
bool g_endRequested = false;

void OnTerminationSignal(int) {
  char byte = 1;
  ssize_t ignored = ::write(g_signalPipe[1], &byte, 1);
  (void)ignored;
}

void EndOnTerminationSignals(TMainForm& form) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &form);
  QObject::connect(notifier, &QSocketNotifier::activated, &form, [] {
    char byte;
    ssize_t ignored = ::read(g_signalPipe[0], &byte, 1);
    (void)ignored;
    g_endRequested = true;
    QCoreApplication::exit(0);
  });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

}  // namespace

void PlainStartMessage(const std::string& text) {
  if (HaveScreen())
    QMessageBox::information(nullptr, QString::fromStdString(kAppTitle), QString::fromStdString(text));
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

void ResetSettingsSwitch() {
  RegIniFile ini(kCompanyKey);
  ini.EraseSection(kSettingsSection);
  try {
    ini.Flush();
  } catch (...) {
    // The message is shown whether or not the section could be erased.
  }
  PlainStartMessage("The Registry Defaults for Tessarine have been restored.");
}

int RunTessarine(int argc, char** argv, const std::function<void(TMainForm&)>& installCommands) {
  QApplication app(argc, argv);
  InstallAppStyle();
  InstallHeldEscapeFilter();
  InstallProgramIdentity();
  InstallFreeTypeText();
  std::vector<std::string> args(argv, argv + argc);

  // A copy already running gets the arguments and comes to the front; this one ends.
  HandOverResult handed = HandOverToRunningCopy(HandOverRequestsOf(args));
  if (handed == HandOverResult::HandedOver) return 0;
  if (handed == HandOverResult::Failed) {
    std::fprintf(stderr, "Tessarine: the running copy did not take the files.\n");
    return 1;
  }

  switch (StartSwitchOf(args)) {
    case StartSwitch::ResetSettings:
      ResetSettingsSwitch();
      return 0;
    case StartSwitch::Help:
      QDesktopServices::openUrl(QUrl::fromLocalFile("/usr/share/help/Tessarine7.chm"));
      return 0;
    case StartSwitch::Bail:
      return 0;
    default:
      break;
  }

  TInstanceServer server;
  std::string reason;
  if (!server.Listen({}, &reason)) {
    // Another copy may have started meanwhile: hand over to it after all.
    if (HandOverToRunningCopy(HandOverRequestsOf(args)) == HandOverResult::HandedOver) return 0;
    std::fprintf(stderr, "Tessarine: files from later starts cannot be taken (%s).\n", reason.c_str());
  }
  StartAppPalette();
  DialogMessageService messages;
  SetMessageService(&messages);
  int result = 0;
  {
    TMainForm form(args);
    messages.CreateAlertDialog(&form);
    form.TipsWindowHook = ShowTipsWindow;
    if (installCommands) installCommands(form);
    server.SetHandler([&form](const HandOverRequest& r) { ReceiveHandOver(form, r); });
    EndOnTerminationSignals(form);
    form.show();
    result = app.exec();
    server.SetHandler({});
    if (g_endRequested) {
      // What closing the window keeps; its questions about the documents are skipped.
      form.FormCloseQuery();
      form.FormClose();
    }
  }
  SetMessageService(nullptr);
  EndAppPalette();
  return result;
}

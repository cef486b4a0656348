#include "shell/app_entry.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QUrl>
#include <cstdio>

#include "common/shared_helpers.h"
#include "platform/registry.h"
#include "shell/handover.h"
#include "shell/instance.h"
#include "shell/main_form.h"
#include "shell/settings.h"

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
  for (const std::string& text : BuildHandOverTexts(absolute))
    requests.push_back({HandOverRequest::Kind::Text, text});
  return requests;
}

void ReceiveHandOver(TMainForm& form, const HandOverRequest& request) {
  std::vector<int> indices(101, 0);
  indices[0] = -1;  // no image chosen: libraries and executables show the icon picker
  switch (request.kind) {
    case HandOverRequest::Kind::Text:
      for (const std::string& name : SplitHandOverText(request.payload)) form.OpenImageFile(name, indices);
      break;
    case HandOverRequest::Kind::OpenUrl:
      for (const std::string& line : SplitOpenUrlMacro(request.payload)) form.OpenImageFile(line, indices);
      break;
    case HandOverRequest::Kind::Show:
      if (form.isMinimized()) form.showNormal();
      form.show();
      form.raise();
      form.activateWindow();
      break;
  }
}

}  // namespace

void PlainMessageBox(const std::string& text) {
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
  PlainMessageBox("The Registry Defaults for Tessarine have been restored.");
}

int RunTessarine(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args(argv, argv + argc);

  // A copy already running gets the arguments and comes to the front; this one ends.
  HandOverResult handed = HandOverToRunningCopy(HandOverRequestsOf(args));
  if (handed == HandOverResult::HandedOver) return 0;
  if (handed == HandOverResult::Failed) {
    std::fprintf(stderr, "Tessarine: the running copy did not take the files.\n");
    return 1;
  }

  QApplication::setApplicationName("Tessarine");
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
  TMainForm form(args);
  server.SetHandler([&form](const HandOverRequest& r) { ReceiveHandOver(form, r); });
  form.show();
  return app.exec();
}

#include "shell/html_help.h"

#include <fstream>
#include <iterator>

#include "platform/folders.h"
#include "shell/help_window.h"
#include "shell/window_placement.h"

TUseHTMLHelp::TUseHTMLHelp(const std::string& helpFolder)
    : folder_(helpFolder.empty() ? JoinFsPath(ProgramFolder(), kHelpFolder) : helpFolder) {}

TUseHTMLHelp::~TUseHTMLHelp() { delete window_.data(); }

THelpWindow* TUseHTMLHelp::Window() const { return window_.data(); }

void TUseHTMLHelp::LoadMap() {
  // Read each time until it has been read once: the folder may be put back while we run.
  if (mapLoaded_) return;
  std::ifstream in(JoinFsPath(folder_, kMapFile), std::ios::binary);
  if (!in) return;
  std::string text;
  text.resize(kHelpMapMaxBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  std::string error;
  // A damaged map leaves every context at the index, which still leads to every page.
  mapLoaded_ = ParseHelpMap(text, map_, error);
}

std::string TUseHTMLHelp::PageOfContext(int context) {
  LoadMap();
  auto it = map_.Pages.find(context);
  return it == map_.Pages.end() ? THelpWindow::kIndexPage : it->second;
}

THelpWindow& TUseHTMLHelp::ShownWindow() {
  if (!window_) {
    window_ = new THelpWindow(QString::fromStdString(folder_));
    window_->setAttribute(Qt::WA_DeleteOnClose);
    // An open help window must not keep the program running once the main window is closed.
    window_->setAttribute(Qt::WA_QuitOnClose, false);
    window_->show();
    KeepOnScreen(*window_);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
  return *window_;
}

bool TUseHTMLHelp::HelpHandler(int command, const QVariant& data, bool& callHelp) {
  callHelp = false;
  switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP:
      ShownWindow().ShowPage(QString::fromStdString(PageOfContext(data.toInt())));
      break;
    case HELP_KEY:
      ShownWindow().ShowIndex(data.toString());
      break;
    case HELP_QUIT:
      if (window_) window_->close();
      break;
    default:
      ShownWindow().ShowPage(THelpWindow::kContentsPage);
      break;
  }
  return true;
}

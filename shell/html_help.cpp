#include "shell/html_help.h"

#include <QApplication>
#include <QWindow>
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
  const bool made = !window_;
  if (made) {
    window_ = new THelpWindow(QString::fromStdString(folder_));
    window_->setAttribute(Qt::WA_DeleteOnClose);
    // An open help window must not keep the program running once the main window is closed.
    window_->setAttribute(Qt::WA_QuitOnClose, false);
  }
  // Asked from a modal dialog (its Help button), the window belongs to that dialog for as
  // long as it is up: a window of the modal dialog is not blocked by it, and the window
  // manager keeps it above the dialog instead of behind the main window. Asked otherwise, it
  // stands on its own again. The dialog does not own it: it outlives the dialog.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == window_) modal = nullptr;
  window_->winId();  // the window's handle, made now if it was not shown yet
  if (QWindow* handle = window_->windowHandle())
    handle->setTransientParent(modal != nullptr && modal->winId() ? modal->windowHandle() : nullptr);
  window_->show();
  if (made) KeepOnScreen(*window_);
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

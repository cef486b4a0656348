/*
 * Runs a download behind a small non-modal window by hanging three hooks on FetchInternetFile: one
 * builds the window, one updates it and one destroys it. Cancel does not stop the transfer itself;
 * it sets a shared flag that the progress hook turns into a false return.
 */
#include "shell/int_wait_form.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "platform/net/internet_fetch.h"
#include "shell/main_form.h"

namespace {
bool cancelledWithoutMainWindow = false;
// Not an owner: the window belongs to the unique_ptr local to FetchInternetFileShown.
TIntWaitform* activeWindow = nullptr;
}  // namespace

// The flag is chosen anew on each call, so call again rather than keep the reference, which may
// point into the main window.
bool& DownloadCancelled() {
  if (TMainForm* main = TMainForm::Instance()) return main->DownloadCancelled;
  return cancelledWithoutMainWindow;
}

TIntWaitform* ActiveDownloadWindow() { return activeWindow; }

TIntWaitform::TIntWaitform(QWidget* parent) : QDialog(parent) {
  setObjectName("IntWaitform");
  setWindowTitle("Pictorvale");
  setModal(false);
  Label1 = new QLabel("Please Wait - Downloading Internet file:", this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(12, 10, 336, 17);
  Label2 = new QLabel(this);
  Label2->setObjectName("Label2");
  Label2->setGeometry(12, 32, 336, 17);
  Label3 = new QLabel(this);
  Label3->setObjectName("Label3");
  Label3->setGeometry(12, 54, 336, 17);
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setGeometry(134, 82, 92, 28);
  connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
  setFixedSize(360, 120);
}

void TIntWaitform::CancelButtonClick() { DownloadCancelled() = true; }

bool FetchInternetFileShown(std::string& errorText, const std::string& url, const std::string& userName,
                            const std::string& password, int timeoutMs, const std::optional<std::string>& proxy,
                            std::vector<uint8_t>& stream, const std::string& expectedSize, const FetchLimits& limits) {
  std::unique_ptr<TIntWaitform> window;
  FetchHooks hooks;
  hooks.started = [&](const std::string& target) {
    window = std::make_unique<TIntWaitform>();
    window->Label2->setText(QString::fromStdString(target));
    window->show();
    activeWindow = window.get();
    // A Cancel left over from an earlier download would otherwise end this one at its first
    // progress call.
    DownloadCancelled() = false;
  };
  hooks.progress = [&](int64_t, const std::string& text) {
    if (window) window->Label3->setText(QString::fromStdString(text));
    // The transfer steps every few milliseconds; in between the program's windows paint and
    // the Cancel button is pressed.
    QCoreApplication::processEvents();
    // Read after the events are processed, so a click handled just now already counts.
    return !DownloadCancelled();
  };
  hooks.finished = [&] {
    // Cleared before the window goes, so ActiveDownloadWindow does not return a destroyed one.
    activeWindow = nullptr;
    window.reset();
  };
  bool ok =
      FetchInternetFile(errorText, url, userName, password, timeoutMs, proxy, stream, expectedSize, hooks, limits);
  // Covers a fetch that returns without calling finished; the window is then destroyed as this
  // function returns.
  activeWindow = nullptr;
  return ok;
}

/*
 * Shows alerts, questions and progress in the program's own dialogs, with a plain message box as
 * the fallback. CreateAlertDialog only notes the request; AlertDialog builds the shared dialog
 * when Alert first needs it. Alert uses a temporary dialog when there is no shared one. Progress
 * windows are independent of this and live as long as the reporter handed to the caller.
 */
#include "common/dialog_message_service.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "common/ask_user_dialog.h"
#include "common/progress_report.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// If the window is destroyed elsewhere, the QPointer turns null: updates then do nothing to the
// screen, Progress still gives the last position set, and Cancelled gives false.
class DialogProgress : public ProgressReporter {
 public:
  explicit DialogProgress(const std::string& caption) : window_(new TProgressReport(QApplication::activeWindow())) {
    if (!caption.empty()) window_->setWindowTitle(Q(caption));
  }
  ~DialogProgress() override { delete window_.data(); }
  void SetMaximum(int maximum) override {
    if (window_) window_->ProgressBar->setMaximum(maximum);
  }
  void SetProgress(int position) override {
    position_ = position;
    if (window_) window_->ProgressBar->setValue(position);
  }
  int Progress() const override { return position_; }
  void SetStatus(const std::string& caption, const std::string& text) override {
    if (window_) window_->SetStatus(Q(caption), Q(text), 1);
  }
  void ProcessEvents() override {
    if (window_) window_->ProcessEvents();
  }
  bool Cancelled() const override { return window_ && window_->Cancelled; }
  void HideStop() {
    if (window_) window_->SetStoppable(false);
  }

 private:
  QPointer<TProgressReport> window_;
  int position_ = 0;
};

}  // namespace

void PlainMessageBox(const std::string& caption, const std::string& text) {
  // Widgets need a QApplication. With no application object, or only a QCoreApplication, the cast
  // gives null and the text goes to standard error.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, Q(caption), Q(text), QMessageBox::Ok);
  box.setObjectName("PlainMessageBox");
  box.exec();
}

DialogMessageService::DialogMessageService() = default;

DialogMessageService::~DialogMessageService() { delete alert_.data(); }

void DialogMessageService::CreateAlertDialog(QWidget* owner) {
  // While a dialog exists or is due, a further call changes nothing, and the first call's owner
  // stays in force.
  if (alert_ || alertWanted_) return;
  alertWanted_ = true;
  // alertOwner_ is null both when no owner was given and when the owner has been destroyed; this
  // flag tells the two apart.
  alertHasOwner_ = owner != nullptr;
  alertOwner_ = owner;
}

TAlertDialog* DialogMessageService::AlertDialog() {
  if (alertWanted_) {
    // Cleared before building, so if the constructor throws, it is not tried again and later
    // alerts use a temporary dialog.
    alertWanted_ = false;
    // An owner that went first would have taken its dialog along.
    if (!alertHasOwner_ || alertOwner_) alert_ = new TAlertDialog(alertOwner_.data());
  }
  return alert_;
}

void DialogMessageService::Alert(const std::string& caption, const std::string& text) {
  try {
    // A message during the main window's own creation gets a dialog of its own.
    TAlertDialog* dialog = AlertDialog();
    bool shared = dialog != nullptr;
    // An alert raised while the shared dialog is on screen must not execute that dialog a second
    // time.
    if (shared && dialog->isVisible()) {
      PlainMessageBox(caption, text);
      return;
    }
    std::unique_ptr<TAlertDialog> own;
    if (!shared) {
      own = std::make_unique<TAlertDialog>();
      dialog = own.get();
    }
    dialog->Execute(Q(caption), Q(text));
  } catch (...) {
    PlainMessageBox(caption, text);
  }
}

int DialogMessageService::Ask(const std::string& caption, const std::string& text, const std::string& yesCaption,
                              const std::string& noCaption, const std::string& cancelCaption,
                              const PictureView& picture) {
  TAskUserDialog dialog;
  return dialog.Execute(Q(caption), Q(text), Q(yesCaption), Q(noCaption), Q(cancelCaption), picture);
}

std::unique_ptr<ProgressReporter> DialogMessageService::BeginProgress(const std::string& caption) {
  return std::make_unique<DialogProgress>(caption);
}

void HideStopOf(ProgressReporter& progress) {
  // The pointer form of dynamic_cast gives null for another kind of reporter instead of throwing.
  if (auto* shown = dynamic_cast<DialogProgress*>(&progress)) shown->HideStop();
}

#pragma once
// The program's message service: alerts, questions and progress windows shown with the
// program's own dialogs. The editor makes one at start-up, calls CreateAlertDialog right
// after the main window exists, and installs it with SetMessageService.

#include <QPointer>
#include <memory>

#include "common/alert_dialog.h"
#include "platform/messages.h"

class DialogMessageService : public MessageService {
 public:
  DialogMessageService();
  ~DialogMessageService() override;

  // Sets up the shared alert dialog kept for the program's lifetime (or its owner's). It is
  // built at its first use: most runs never show an alert, and building it cost the start.
  void CreateAlertDialog(QWidget* owner = nullptr);
  // The shared dialog, built now if it is due; null before CreateAlertDialog and once its
  // owner has gone.
  TAlertDialog* AlertDialog();

  void Alert(const std::string& caption, const std::string& text) override;
  int Ask(const std::string& caption, const std::string& text, const std::string& yesCaption,
          const std::string& noCaption, const std::string& cancelCaption, const PictureView& picture) override;
  std::unique_ptr<ProgressReporter> BeginProgress(const std::string& caption) override;

 private:
  QPointer<TAlertDialog> alert_;
  bool alertWanted_ = false;  // CreateAlertDialog was called and the dialog not yet built
  bool alertHasOwner_ = false;
  QPointer<QWidget> alertOwner_;
};

// Takes the Stop control off a progress window of this service, for a wait that cannot be
// broken off; other services' progress is left alone.
void HideStopOf(ProgressReporter& progress);

// The plain system message box, used while the alert is already on screen or has failed.
void PlainMessageBox(const std::string& caption, const std::string& text);

/*
 * Shows alerts, questions and progress in Qt windows for code that talks to the message service
 * alone. A ViewerMessages object registers itself while it lives and hands out a separate progress
 * window for each job that asks for one. Pressing Stop there leads to a yes/no question, and the
 * job learns the answer by polling Cancelled() after ProcessEvents(). A recording variant appends
 * alerts to a text file.
 */
#include "viewer/viewer_messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <fstream>

#include "common/message_boxes.h"

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.c_str()); }

// TProgressReport: a gauge with a Stop button that asks before it cancels.
class ProgressWindow : public ProgressReporter {
 public:
  explicit ProgressWindow(const std::string& caption) : dialog_(Q(caption), "Stop", 0, 0) {
    dialog_.setWindowTitle("Progress");
    // With auto-reset left on, reaching the maximum would reset and hide the window, although the
    // job may go on with another SetMaximum.
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setMinimumDuration(0);
    // QProgressDialog hides itself when it is cancelled, so a No has to show it again. The job
    // must read cancelled_, which follows the answer, and not the dialog's own cancelled state.
    QObject::connect(&dialog_, &QProgressDialog::canceled, [this] {
      cancelled_ = AskYesNo("Abort", "Do you want to cancel this function?");
      if (!cancelled_) dialog_.show();
    });
  }
  void SetMaximum(int maximum) override {
    maximum_ = maximum;
    position_ = 0;
    dialog_.setMaximum(std::max(0, maximum));
    dialog_.setValue(0);
  }
  void SetProgress(int position) override {
    // The position is capped at the maximum: after SetMaximum(10), SetProgress(12) stores 10.
    // Before SetMaximum the cap is 0.
    position_ = std::min(position, maximum_);
    dialog_.setValue(position_);
  }
  int Progress() const override { return position_; }
  void SetStatus(const std::string& caption, const std::string& text) override {
    if (!caption.empty()) dialog_.setWindowTitle(Q(caption));
    if (!text.empty()) dialog_.setLabelText(Q(text));
    dialog_.show();
  }
  void ProcessEvents() override { QApplication::processEvents(); }
  bool Cancelled() const override { return cancelled_; }

 private:
  QProgressDialog dialog_;
  int maximum_ = 0;
  int position_ = 0;
  bool cancelled_ = false;
};

}  // namespace

ViewerMessages::ViewerMessages() { SetMessageService(this); }
ViewerMessages::~ViewerMessages() { SetMessageService(nullptr); }

void ViewerMessages::Alert(const std::string& caption, const std::string& text) {
  QMessageBox::warning(QApplication::activeWindow(), Q(caption), Q(text));
}

int ViewerMessages::Ask(const std::string& caption, const std::string& text, const std::string& yesCaption,
                        const std::string& noCaption, const std::string& cancelCaption, const PictureView& picture) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(Q(caption));
  box.setText(Q(text));
  if (!picture.empty()) {
    // This QImage only wraps the caller's pixels, with rows of width * 4 bytes and no padding; the
    // copy below cuts that tie.
    QImage image(reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height, picture.width * 4,
                 QImage::Format_ARGB32);
    box.setIconPixmap(QPixmap::fromImage(image.copy()));
  } else {
    box.setIcon(QMessageBox::Question);
  }
  QPushButton* yes = box.addButton(Q(yesCaption), QMessageBox::YesRole);
  QPushButton* no = box.addButton(Q(noCaption), QMessageBox::NoRole);
  QPushButton* cancel = cancelCaption.empty() ? nullptr : box.addButton(Q(cancelCaption), QMessageBox::RejectRole);
  box.setDefaultButton(yes);
  box.exec();
  // Whatever ends the box other than the yes button or an existing cancel button counts as No.
  if (box.clickedButton() == yes) return mrYes;
  if (cancel && box.clickedButton() == cancel) return mrCancel;
  (void)no;
  return mrNo;
}

std::unique_ptr<ProgressReporter> ViewerMessages::BeginProgress(const std::string& caption) {
  return std::make_unique<ProgressWindow>(caption);
}

void RecordingMessages::Alert(const std::string& caption, const std::string& text) {
  ScriptedMessages::Alert(caption, text);
  std::string flat = text;
  // The search resumes at + 2 because the one-character break has become two characters, a
  // backslash and an n.
  for (size_t at = flat.find('\n'); at != std::string::npos; at = flat.find('\n', at + 2)) flat.replace(at, 1, "\\n");
  std::ofstream(path_, std::ios::app) << caption << '|' << flat << '\n';
}

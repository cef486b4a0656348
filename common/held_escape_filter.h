#pragma once
// A held Escape answers one window, not every window that comes up while it is held. The key
// goes down in one window (an import window, a question) and closes it; while it stays down
// the window system repeats it, and each repeat would cancel the next window at once: the
// import window or icon picker of a file another start hands over, the error box of a damaged
// file. Those windows then vanish before anybody sees them, and the file seems to open
// nothing. So the repeats of Escape never reach a dialog: only a fresh press cancels one.

#include <QObject>

class QKeyEvent;

class THeldEscapeFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether a press of Escape is one of the window system's repeats. X marks a repeat as a
  // release and a press of the same moment, but the toolkit only flags it as a repeat while
  // the keyboard stays with one window: the first repeat a newly shown window gets looks
  // like a fresh press, except for its moment.
  bool IsRepeat(const QKeyEvent& press) const;
  unsigned long long lastRelease_ = 0;  // the moment of the last release of Escape; 0 none
};

// Puts one filter on the application object for the rest of the program.
void InstallHeldEscapeFilter();

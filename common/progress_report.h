#pragma once
// The modeless progress window of long operations: a status line, a gauge and a Stop
// control that asks whether to cancel. The operation polls Cancelled between its steps.

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <functional>

// Removes the first character again and again until the text is at most maxWidth wide, so
// the end of a long path stays visible.
QString FitStatusText(QString text, int maxWidth, const std::function<int(const QString&)>& widthOf);

class TProgressReport : public QDialog {
  Q_OBJECT
 public:
  // Shows itself at once.
  explicit TProgressReport(QWidget* parent = nullptr);

  // A non-empty caption becomes the window caption; a non-empty text, cut from the left to
  // 270 pixels, the status line; then the window repaints at once. The third argument is
  // kept for callers and has no effect.
  void SetStatus(const QString& caption, const QString& text, int ignored = 1);
  // Lets the application handle its pending events so Stop can be pressed.
  void ProcessEvents();

  bool Cancelled = false;
  // Without Stop the button is hidden and Escape asks nothing: the wait runs to its end.
  void SetStoppable(bool stoppable);
  bool Stoppable() const { return stoppable_; }

  QFrame* Prompt = nullptr;
  QLabel* Label1 = nullptr;
  QFrame* ProgressPanel = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QPushButton* CancelButton = nullptr;

  static constexpr int kStatusWidth = 270;

 public slots:
  // Asks "Do you want to cancel this function?" and keeps the answer in Cancelled.
  void StopClick();
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool stoppable_ = true;
};

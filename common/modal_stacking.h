#pragma once
// A dialog the user must answer is shown above every window of the program. The window
// manager keeps stay-on-top windows (the assistant, tool windows) in a layer above all
// ordinary windows, modal dialogs included, so a modal dialog could open under one of them
// and the program would look hung: every window waits for an answer nobody can see. While a
// modal dialog is up, those windows step down to the ordinary layer; they go back on top when
// the last modal dialog has gone.

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

class TModalStacking : public QObject {
 public:
  // Watches every window of the application for as long as it lives.
  explicit TModalStacking(QObject* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StepDown(const QWidget* modal);
  void RestoreUnlessModalLeft(const QWidget* closing);

  std::vector<QPointer<QWidget>> steppedDown_;
};

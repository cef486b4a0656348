#pragma once
// Shows the installed file to read with the desktop's opener (xdg-open) and watches the
// opener in the background. The opener may stay as long as the viewer it starts, so the
// finished page never waits for it; a failure (no opener, or one that ends with an error, as
// when the program the desktop names for the file is not installed) is told when it comes.

#include <QString>
#include <functional>
#include <memory>
#include <string>

class QEventLoop;
class QProcess;

class TReadmeOpener {
 public:
  // Starts the opener for file at once; onFailure gets the text to tell the user.
  TReadmeOpener(const std::string& file, std::function<void(const QString&)> onFailure);
  // A running opener is ended with the object: the program waits for it first (WaitForEnd).
  ~TReadmeOpener();
  TReadmeOpener(const TReadmeOpener&) = delete;
  TReadmeOpener& operator=(const TReadmeOpener&) = delete;

  bool Running() const { return !ended_; }
  // Runs the event loop until the opener has ended (and its failure, if any, was told).
  void WaitForEnd();

 private:
  void End(const QString& failure);

  QString file_;
  std::function<void(const QString&)> onFailure_;
  std::unique_ptr<QProcess> process_;
  QByteArray errors_;  // the end of what the opener wrote to standard error
  bool ended_ = false;
  QEventLoop* waiting_ = nullptr;
};

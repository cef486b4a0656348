#pragma once
// Shows a web page (or a file) with the desktop's opener (xdg-open), watched in the
// background. The opener may stay as long as the browser it starts, so nothing waits for it;
// when it cannot be started or ends with an error (no browser configured: "xdg-open: no method
// available"), the user is told what could not be shown and why, in the opener's own words.

#include <QObject>
#include <QString>
#include <functional>

class QProcess;

class TDesktopOpener : public QObject {
 public:
  // Starts the opener for target at once. onFailure gets the text to tell the user; the
  // object deletes itself once the opener has ended (or with its parent).
  static TDesktopOpener* Show(const QString& target, const QString& what,
                              std::function<void(const QString&)> onFailure, QObject* parent = nullptr);

  // The opener the program starts; tests name a script of their own.
  static void SetOpenerProgram(const QString& program);

 private:
  TDesktopOpener(const QString& target, const QString& what, std::function<void(const QString&)> onFailure,
                 QObject* parent);
  void End(const QString& failure);

  QString what_;
  std::function<void(const QString&)> onFailure_;
  QProcess* process_ = nullptr;
  QByteArray errors_;  // the end of what the opener wrote to standard error
  bool ended_ = false;
};

// Help > "Visit ... on the Internet": the page in the user's browser, or a message that says
// why it could not be shown.
// The opener is left to run on after the program has ended (the browser may be its child).
void VisitWebPage(const QString& url);

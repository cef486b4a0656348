#pragma once
// THelpWindow: the program's help, read offline from the HTML pages of the help folder in one
// browser window with Back, Forward, Home (the contents page) and Index (the keyword index,
// with a box that finds a word in it). Links leave the folder only by the user's own choice:
// web addresses are handed to the desktop, nothing else outside the folder is followed.

#include <QString>
#include <QWidget>

class QLineEdit;
class QTextBrowser;
class QToolButton;
class QUrl;

class THelpWindow : public QWidget {
  Q_OBJECT
 public:
  THelpWindow(const QString& helpFolder, QWidget* parent = nullptr);

  static constexpr const char* kContentsPage = "contents.html";
  static constexpr const char* kIndexPage = "index.html";

  // Shows a page of the help folder; a missing page shows the index instead.
  void ShowPage(const QString& page);
  // Shows the index and looks the keyword up in it (nothing is looked up when it is empty).
  void ShowIndex(const QString& keyword);
  // The page shown, as a file name inside the help folder.
  QString CurrentPage() const;
  // Follows a link of a page, clicked or chosen with Enter: pages of the help folder open in
  // the window, web addresses on the desktop, anything else is left alone.
  void FollowLink(const QUrl& url);

  QTextBrowser* Browser = nullptr;
  QToolButton* BackButton = nullptr;
  QToolButton* ForwardButton = nullptr;
  QToolButton* HomeButton = nullptr;
  QToolButton* IndexButton = nullptr;
  QLineEdit* FindEdit = nullptr;

 private:
  void FindKeyword();
  bool PageExists(const QString& page) const;
  // The help page a link leads to ("" when it leads outside the help folder).
  QString PageOfLink(const QUrl& url) const;

  QString folder_;
};

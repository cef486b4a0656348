#include "shell/help_window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/help_map.h"

THelpWindow::THelpWindow(const QString& helpFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(QDir(helpFolder).absolutePath()) {
  setObjectName("HelpWindow");
  setWindowTitle("Tessarine Help");
  resize(640, 520);
  auto* bar = new QHBoxLayout;
  auto button = [&](QToolButton*& b, const char* name, const char* text, const char* tip) {
    b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    bar->addWidget(b);
  };
  button(BackButton, "BackButton", "Back", "The page shown before");
  button(ForwardButton, "ForwardButton", "Forward", "The page shown after");
  button(HomeButton, "HomeButton", "Contents", "The list of help topics");
  button(IndexButton, "IndexButton", "Index", "The keyword index");
  bar->addSpacing(12);
  auto* findLabel = new QLabel("Find:", this);
  bar->addWidget(findLabel);
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName("FindEdit");
  FindEdit->setPlaceholderText("a word on this page");
  bar->addWidget(FindEdit, 1);

  Browser = new QTextBrowser(this);
  Browser->setObjectName("Browser");
  Browser->setSearchPaths({folder_});
  // Links are checked by hand below: only pages of the help folder open inside the window.
  Browser->setOpenLinks(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(bar);
  layout->addWidget(Browser, 1);

  BackButton->setEnabled(false);
  ForwardButton->setEnabled(false);
  connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QWidget::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QWidget::setEnabled);
  connect(BackButton, &QToolButton::clicked, Browser, &QTextBrowser::backward);
  connect(ForwardButton, &QToolButton::clicked, Browser, &QTextBrowser::forward);
  connect(HomeButton, &QToolButton::clicked, this, [this] { ShowPage(kContentsPage); });
  connect(IndexButton, &QToolButton::clicked, this, [this] { ShowIndex(QString()); });
  connect(FindEdit, &QLineEdit::returnPressed, this, &THelpWindow::FindKeyword);
  connect(Browser, &QTextBrowser::anchorClicked, this, &THelpWindow::FollowLink);
}

QString THelpWindow::PageOfLink(const QUrl& url) const {
  // The browser hands links over resolved against the page shown (file:///<folder>/page);
  // a page's link as written ("page.html") comes through as well.
  if (url.isRelative()) return url.path();
  if (!url.isLocalFile()) return QString();
  const QFileInfo file(url.toLocalFile());
  const QString linkFolder = QFileInfo(file.absolutePath()).canonicalFilePath();
  if (linkFolder.isEmpty() || linkFolder != QFileInfo(folder_).canonicalFilePath()) return QString();
  return file.fileName();
}

void THelpWindow::FollowLink(const QUrl& url) {
  if (url.scheme() == "http" || url.scheme() == "https") {
    QDesktopServices::openUrl(url);
    return;
  }
  const QString page = PageOfLink(url);
  // A place on the page shown: scroll there, as the browser would.
  const bool samePage = page.isEmpty() ? url.isRelative() : page == CurrentPage();
  if (samePage && url.hasFragment()) {
    Browser->scrollToAnchor(url.fragment());
    return;
  }
  if (!IsHelpPageName(page.toStdString()) || !PageExists(page)) return;
  // As the Contents and Index buttons go: a word looked up on the old page is dropped.
  FindEdit->clear();
  QUrl target = QUrl::fromLocalFile(QDir(folder_).filePath(page));
  target.setFragment(url.fragment());
  Browser->setSource(target);
}

bool THelpWindow::PageExists(const QString& page) const { return QFileInfo(QDir(folder_).filePath(page)).isFile(); }

void THelpWindow::ShowPage(const QString& page) {
  FindEdit->clear();  // a word looked up before belongs to the page it was looked up in
  const QString shown = IsHelpPageName(page.toStdString()) && PageExists(page) ? page : QString(kIndexPage);
  const QString path = QDir(folder_).filePath(shown);
  if (!QFileInfo(path).isFile()) {
    Browser->setHtml(
        "<h2>Help is not installed</h2><p>The help pages were not found in the folder "
        "<tt>" +
        folder_.toHtmlEscaped() + "</tt>. Reinstalling the program puts them back.</p>");
    return;
  }
  Browser->setSource(QUrl::fromLocalFile(path));
}

void THelpWindow::ShowIndex(const QString& keyword) {
  ShowPage(kIndexPage);
  FindEdit->setText(keyword);
  if (!keyword.isEmpty()) FindKeyword();
}

QString THelpWindow::CurrentPage() const {
  const QUrl source = Browser->source();
  return source.isLocalFile() ? QFileInfo(source.toLocalFile()).fileName() : QString();
}

void THelpWindow::FindKeyword() {
  const QString word = FindEdit->text().trimmed();
  if (word.isEmpty()) return;
  // From the top, so a second look-up of the same word finds the same place.
  QTextCursor start(Browser->document());
  const QTextCursor hit = Browser->document()->find(word, start);
  if (hit.isNull()) return;
  Browser->setTextCursor(hit);
  Browser->ensureCursorVisible();
}

// The help window and its routing, the tips window, the About box and the assistant window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <set>

#include "browse/selector_dialog.h"
#include "common/desktop_opener.h"
#include "common/dpi_form.h"
#include "common/dup_form.h"
#include "common/label3d.h"
#include "common/merge_image_form.h"
#include "common/new_icon_form.h"
#include "common/stampref_form.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/about_box.h"
#include "shell/address_form.h"
#include "shell/help_map.h"
#include "shell/help_window.h"
#include "shell/html_help.h"
#include "shell/main_form.h"
#include "shell/tip_form.h"
#include "shell/tip_pictures.h"
#include "shell/window_placement.h"
#include "shell/wzd_popup_form.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/support/event_wait.h"
#include "tests/support/test_support.h"

namespace {

const std::string kHelpSources = std::string(TESS_SOURCE_DIR) + "/resources/help";
const std::string kAssistantSources = std::string(TESS_SOURCE_DIR) + "/resources/assistants";

std::string ReadAll(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll().toStdString();
}

}  // namespace

// ---------------------------------------------------------------- help map

TEST(HelpMap, ParsesGoodMapsAndRefusesBadLines) {
  struct Case {
    const char* text;
    bool ok;
    std::map<int, std::string> pages;
  };
  const Case cases[] = {
      {"", true, {}},
      {"# only a remark\n\n   \n", true, {}},
      {"10 contents.html\r\n600   howto.htm\n", true, {{10, "contents.html"}, {600, "howto.htm"}}},
      {"  3300\ttips.html  \n3300 about.html", true, {{3300, "about.html"}}},  // the last entry wins
      {"10 contents.html\nten index.html\n", false, {}},
      {"10\n", false, {}},
      {"10index.html\n", false, {}},
      {"-5 index.html\n", false, {}},
      {"10 ../secret.html\n", false, {}},
      {"10 /etc/passwd.html\n", false, {}},
      {"10 sub/page.html\n", false, {}},
      {"10 page.txt\n", false, {}},
      {"10 .html\n", false, {}},
      {"10 two words.html\n", false, {}},
      {"99999999999999999999 index.html\n", false, {}},
  };
  for (const Case& c : cases) {
    HelpMap map;
    std::string error;
    EXPECT_EQ(ParseHelpMap(c.text, map, error), c.ok) << c.text;
    EXPECT_EQ(map.Pages, c.pages) << c.text;
    if (!c.ok) {
      EXPECT_NE(error.find("line"), std::string::npos) << c.text;
    }
  }
  HelpMap map;
  std::string error;
  EXPECT_FALSE(ParseHelpMap(std::string(kHelpMapMaxBytes + 1, '#'), map, error));
}

// Every context number the program's windows ask for opens a page of its own, every page the
// map names exists, and no page links to a page that is missing.
TEST(HelpPages, EveryContextInUseHasAPageAndEveryLinkLeadsSomewhere) {
  HelpMap map;
  std::string error;
  ASSERT_TRUE(ParseHelpMap(ReadAll(kHelpSources + "/contexts.txt"), map, error)) << error;
  const int inUse[] = {TTipform::kHelpContext, TAboutBox::kHelpContext, TNewIconForm::kHelpContext,
                       TdpiForm::kHelpContext, TDupform::kHelpContext, TStamprefForm::kHelpContext,
                       TmergeImageForm::kHelpContext, kOpenSelectorTwin.helpTopic, kSaveSelectorTwin.helpTopic,
                       TAddressForm::HelpContextOf(0), TAddressForm::HelpContextOf(1), TAddressForm::HelpContextOf(2),
                       // Numbers kept inside their windows' files.
                       10, 600, 191, 192, 193, 194, 710, 840, 1535, 1990, 2000, 2640, 3280,
                       // The pages of the preferences window.
                       1561, 1562, 1563, 1564, 1565, 1567};
  for (int context : inUse) {
    ASSERT_TRUE(map.Pages.count(context)) << "no page for help context " << context;
    EXPECT_NE(map.Pages[context], THelpWindow::kIndexPage) << context;
  }
  std::set<std::string> pages;
  for (const QString& f : QDir(QString::fromStdString(kHelpSources)).entryList({"*.html"}, QDir::Files))
    pages.insert(f.toStdString());
  for (const auto& [context, page] : map.Pages) EXPECT_TRUE(pages.count(page)) << context << " -> " << page;
  ASSERT_TRUE(pages.count(THelpWindow::kIndexPage));
  ASSERT_TRUE(pages.count(THelpWindow::kContentsPage));
  const QRegularExpression link("href=\"([^\"#]*)");
  for (const std::string& page : pages) {
    const QString text = QString::fromStdString(ReadAll(kHelpSources + "/" + page));
    for (auto it = link.globalMatch(text); it.hasNext();) {
      const QString target = it.next().captured(1);
      if (target.isEmpty() || target.startsWith("http")) continue;
      EXPECT_TRUE(pages.count(target.toStdString())) << page << " links to " << target.toStdString();
    }
  }
}

// ---------------------------------------------------------------- help routing

TEST(HelpRouting, EachRequestShowsItsPage) {
  HelpMap map;
  std::string error;
  ASSERT_TRUE(ParseHelpMap(ReadAll(kHelpSources + "/contexts.txt"), map, error));
  struct Case {
    const char* name;
    int command;
    QVariant data;
    QString page;     // shown afterwards
    QString findBox;  // the index's look-up box
  };
  const Case cases[] = {
      {"context", TUseHTMLHelp::HELP_CONTEXT, 3300, QString::fromStdString(map.Pages[3300]), ""},
      {"context pop-up", TUseHTMLHelp::HELP_CONTEXTPOPUP, 330, QString::fromStdString(map.Pages[330]), ""},
      {"unknown context", TUseHTMLHelp::HELP_CONTEXT, 987654, THelpWindow::kIndexPage, ""},
      {"keyword", TUseHTMLHelp::HELP_KEY, QString("mail server"), THelpWindow::kIndexPage, "mail server"},
      {"other command", 11, QVariant(), THelpWindow::kContentsPage, ""},
  };
  for (const Case& c : cases) {
    TUseHTMLHelp help(kHelpSources);
    bool callHelp = true;
    EXPECT_TRUE(help.HelpHandler(c.command, c.data, callHelp)) << c.name;
    EXPECT_FALSE(callHelp) << c.name;
    ASSERT_NE(help.Window(), nullptr) << c.name;
    EXPECT_TRUE(help.Window()->isVisible()) << c.name;
    EXPECT_EQ(help.Window()->CurrentPage(), c.page) << c.name;
    EXPECT_EQ(help.Window()->FindEdit->text(), c.findBox) << c.name;
    if (!c.findBox.isEmpty()) {
      EXPECT_EQ(help.Window()->Browser->textCursor().selectedText().toLower(), c.findBox) << c.name;
    }
  }
}

TEST(HelpRouting, OneWindowServesEveryRequestAndQuitClosesIt) {
  TUseHTMLHelp help(kHelpSources);
  bool callHelp = true;
  help.HelpHandler(TUseHTMLHelp::HELP_CONTEXT, 3300, callHelp);
  THelpWindow* first = help.Window();
  help.HelpHandler(TUseHTMLHelp::HELP_CONTEXT, 330, callHelp);
  EXPECT_EQ(help.Window(), first);
  // Back and forward walk the pages shown.
  EXPECT_TRUE(first->BackButton->isEnabled());
  first->BackButton->click();
  EXPECT_EQ(first->CurrentPage(), "tips.html");
  EXPECT_TRUE(first->ForwardButton->isEnabled());
  first->HomeButton->click();
  EXPECT_EQ(first->CurrentPage(), THelpWindow::kContentsPage);
  // A word looked up in the index does not stay in the box on the next page.
  help.HelpHandler(TUseHTMLHelp::HELP_KEY, QString("tips"), callHelp);
  EXPECT_EQ(first->FindEdit->text(), "tips");
  help.HelpHandler(TUseHTMLHelp::HELP_CONTEXT, 330, callHelp);
  EXPECT_TRUE(first->FindEdit->text().isEmpty());

  callHelp = true;
  EXPECT_TRUE(help.HelpHandler(TUseHTMLHelp::HELP_QUIT, {}, callHelp));
  EXPECT_FALSE(callHelp);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(help.Window(), nullptr);
  // Quit with no window open is harmless, and the next request opens a new one.
  EXPECT_TRUE(help.HelpHandler(TUseHTMLHelp::HELP_QUIT, {}, callHelp));
  help.HelpHandler(TUseHTMLHelp::HELP_CONTEXT, 3300, callHelp);
  ASSERT_NE(help.Window(), nullptr);
  EXPECT_EQ(help.Window()->CurrentPage(), "tips.html");
}

TEST(HelpRouting, LinksStayInsideTheHelpFolder) {
  TempDir dir;
  WriteText(dir.File("contexts.txt"), "5 a.html\n6 nothere.html\n");
  WriteText(dir.File("a.html"), "<p>A <a href=\"b.html#part\">b</a></p>");
  WriteText(dir.File("b.html"), "<p>B</p><p><a name=\"part\">part</a></p>");
  WriteText(dir.File("index.html"), "<p>Index</p>");
  WriteText(dir.File("secret.html"), "<p>secret</p>");
  TUseHTMLHelp help(dir.Path());
  bool callHelp = false;
  help.HelpHandler(TUseHTMLHelp::HELP_CONTEXT, 5, callHelp);
  THelpWindow& w = *help.Window();
  EXPECT_EQ(w.CurrentPage(), "a.html");
  struct Case {
    const char* url;
    const char* page;
  };
  for (const Case& c :
       {Case{"../secret.html", "a.html"}, Case{"/etc/passwd", "a.html"}, Case{"file:///etc/hosts", "a.html"},
        Case{"missing.html", "a.html"}, Case{"b.html#part", "b.html"}}) {
    emit w.Browser->anchorClicked(QUrl(c.url));
    EXPECT_EQ(w.CurrentPage(), c.page) << c.url;
  }
  // A context whose page is missing falls back to the index.
  help.HelpHandler(TUseHTMLHelp::HELP_CONTEXT, 6, callHelp);
  EXPECT_EQ(w.CurrentPage(), THelpWindow::kIndexPage);
}

namespace {

// The text of a link of the page shown, found by its address as written.
QTextCursor LinkOf(QTextBrowser* browser, const QString& href) {
  for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().anchorHref() == href) {
        QTextCursor c(browser->document());
        c.setPosition(it.fragment().position());
        c.setPosition(it.fragment().position() + it.fragment().length(), QTextCursor::KeepAnchor);
        return c;
      }
  return {};
}

void ClickLink(QTextBrowser* browser, const QString& href) {
  QTextCursor link = LinkOf(browser, href);
  ASSERT_FALSE(link.isNull()) << href.toStdString();
  browser->setTextCursor(link);
  browser->ensureCursorVisible();
  QTextCursor middle = link;
  middle.setPosition((link.selectionStart() + link.selectionEnd()) / 2);
  browser->setTextCursor(middle);  // no selection left that a click would extend
  const QPoint at = browser->cursorRect(middle).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, browser->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, browser->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(browser->viewport(), &press);
  QCoreApplication::sendEvent(browser->viewport(), &release);
}

void EnterOnLink(QTextBrowser* browser, const QString& href) {
  QTextCursor link = LinkOf(browser, href);
  ASSERT_FALSE(link.isNull()) << href.toStdString();
  browser->setFocus();
  browser->setTextCursor(link);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QCoreApplication::sendEvent(browser, &enter);
}

}  // namespace

TEST(HelpRouting, LinksOfTheShippedPagesNavigateByClickAndEnter) {
  TUseHTMLHelp help(kHelpSources);
  bool callHelp = false;
  help.HelpHandler(11, {}, callHelp);  // the contents
  THelpWindow& w = *help.Window();
  ASSERT_EQ(w.CurrentPage(), THelpWindow::kContentsPage);
  struct Step {
    const char* how;
    const char* href;
    const char* page;
  } steps[] = {
      {"click", "tips.html", "tips.html"},                // a topic
      {"enter", "index.html", "index.html"},              // "Contents · Index" at the foot of a page
      {"click", "email_lists.html", "email_lists.html"},  // a keyword of the index
      {"enter", "contents.html", "contents.html"},
      {"enter", "about.html", "about.html"},
  };
  for (const Step& s : steps) {
    w.FindEdit->setText("left over");
    if (std::string(s.how) == "click")
      ClickLink(w.Browser, s.href);
    else
      EnterOnLink(w.Browser, s.href);
    EXPECT_EQ(w.CurrentPage().toStdString(), s.page) << s.how << " " << s.href;
    EXPECT_TRUE(w.FindEdit->text().isEmpty()) << s.href;  // as the buttons leave it
  }
  // Back walks the pages the links opened.
  w.BackButton->click();
  EXPECT_EQ(w.CurrentPage(), THelpWindow::kContentsPage);
}

TEST(HelpRouting, TheWindowOpensWhollyOnTheScreen) {
  TUseHTMLHelp help(kHelpSources);
  bool callHelp = false;
  help.HelpHandler(11, {}, callHelp);
  THelpWindow& w = *help.Window();
  const QRect area = w.screen()->availableGeometry();
  EXPECT_TRUE(area.contains(w.frameGeometry()));
  // Wherever a window would open, and however large, it ends up wholly on the screen.
  struct Case {
    const char* what;
    QRect geometry;
  } cases[] = {
      {"below the bottom", QRect(area.x() + 40, area.bottom() - 100, 300, 250)},
      {"past the right", QRect(area.right() - 50, area.y() + 20, 300, 250)},
      {"above and left", QRect(area.x() - 200, area.y() - 150, 300, 250)},
      {"taller than the screen", QRect(area.x(), area.y(), 300, area.height() + 200)},
  };
  for (const Case& c : cases) {
    QWidget window(nullptr, Qt::Window);
    window.setGeometry(c.geometry);
    window.show();
    KeepOnScreen(window);
    EXPECT_TRUE(area.contains(window.frameGeometry())) << c.what;
    EXPECT_EQ(window.width(), 300) << c.what;
  }
}

TEST(HelpRouting, MissingHelpFolderSaysSoInTheWindow) {
  TempDir dir;
  TUseHTMLHelp help(dir.File("no-such-folder"));
  bool callHelp = true;
  EXPECT_TRUE(help.HelpHandler(TUseHTMLHelp::HELP_CONTEXT, 3300, callHelp));
  ASSERT_NE(help.Window(), nullptr);
  EXPECT_TRUE(help.Window()->Browser->toPlainText().contains("Help is not installed"));
}

// ---------------------------------------------------------------- tips

// The blank entry at the end of the list is no tip: Last Tip from the first tip showed it
// empty, and only a second press reached the last real tip.
TEST(TipForm, NextAndLastWrapAroundOverTheBlankEntry) {
  TTipform tips;
  EXPECT_EQ(tips.size(), QSize(518, 262));
  ASSERT_EQ(tips.ListBox1->count(), 16);
  EXPECT_FALSE(tips.ListBox1->isVisibleTo(&tips));
  EXPECT_EQ(tips.TipIndex, 0);
  EXPECT_EQ(tips.spSkinMemo1->toPlainText().toStdString(), TTipform::kTips[0]);
  EXPECT_EQ(std::string(TTipform::kTips[15]), " ");
  EXPECT_EQ(std::string(TTipform::kTips[13]).back(), ' ');

  struct Step {
    bool next;
    int index;
  };
  // Back past the start, forward all the way round, then back again.
  std::vector<Step> steps;
  steps.push_back({false, 14});
  steps.push_back({true, 0});
  for (int i = 1; i <= 14; ++i) steps.push_back({true, i});
  steps.push_back({true, 0});
  steps.push_back({false, 14});
  steps.push_back({false, 13});
  steps.push_back({true, 14});
  for (const Step& s : steps) {
    (s.next ? tips.NextTipButton : tips.LastTipButton)->click();
    ASSERT_EQ(tips.TipIndex, s.index);
    EXPECT_EQ(tips.spSkinMemo1->toPlainText().toStdString(), TTipform::kTips[s.index]) << s.index;
    EXPECT_FALSE(tips.spSkinMemo1->toPlainText().trimmed().isEmpty()) << s.index;
  }
}

TEST(TipForm, EachStepWipesThePictureAreaBeforeDrawing) {
  TTipform tips;
  const QRgb workspace = tips.PictureArea().pixel(140, 104);
  // Each picture alone on the workspace colour: nothing of the one before may remain.
  auto expected = [&](int index) {
    QImage area(tips.PictureArea().size(), tips.PictureArea().format());
    area.fill(workspace);
    QPainter p(&area);
    p.drawImage(0, 0, TipPicture(index));
    return area;
  };
  for (int i = 0; i < 16; ++i) {
    tips.LastTipButton->click();
    ASSERT_EQ(tips.PictureArea(), expected(tips.TipIndex)) << tips.TipIndex;
  }
  // Every tip but the blank one brings a picture of its own.
  std::vector<QImage> pictures;
  for (int i = 0; i < 16; ++i) pictures.push_back(TipPicture(i));
  QImage empty(pictures[0].size(), pictures[0].format());
  empty.fill(Qt::transparent);
  EXPECT_EQ(pictures[15], empty);
  for (int i = 0; i < 15; ++i)
    for (int j = i + 1; j < 16; ++j) EXPECT_NE(pictures[i], pictures[j]) << i << " and " << j;
}

TEST(TipForm, ButtonsAndTheStartupBox) {
  FakeMainWindow main;
  TTipform tips;
  tips.HelpButton->click();
  EXPECT_EQ(main.helpContexts, std::vector<int>{3300});
  tips.AssistantButton->click();  // does nothing
  EXPECT_EQ(main.helpContexts.size(), 1u);
  EXPECT_EQ(tips.AssistantButton->text(), " Assistant...");
  EXPECT_EQ(tips.spSkinCheckRadioBox1->text(), "Show Tips at Startup");

  for (bool preset : {true, false}) {
    QWidget owner;
    bool seenPreset = !preset;
    WhenModal([&](QWidget* w) {
      auto* box = w->findChild<QCheckBox*>("spSkinCheckRadioBox1");
      seenPreset = box->isChecked();
      box->setChecked(!box->isChecked());
      w->findChild<QPushButton*>("OKButton")->click();
    });
    EXPECT_EQ(ShowTipsWindow(owner, preset), !preset);
    EXPECT_EQ(seenPreset, preset);
  }
}

// ---------------------------------------------------------------- About

TEST(AboutBox, ShowsNameVersionAndDateAndItsHelp) {
  FakeMainWindow main;
  ScriptedMessages messages;
  bool ran = false;
  ShowAboutBox([&](TAboutBox& box) {
    ran = true;
    EXPECT_EQ(box.windowTitle(), "About...");
    EXPECT_EQ(box.ProductName->Caption(), "Tessarine ");
    EXPECT_EQ(box.Version->text(), "Version: 7.23\nAugust 27, 2006");
    EXPECT_EQ(box.OKButton->text(), "Ok");
    box.HelpButton->click();
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(main.helpContexts, std::vector<int>{330});
  EXPECT_TRUE(messages.alerts.empty());

  // A failure while showing goes to the shared error report instead of escaping.
  ShowAboutBox([](TAboutBox&) { throw std::runtime_error("picture could not be made"); });
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_NE(messages.alerts[0].text.find("picture could not be made"), std::string::npos);
}

namespace {

// A click at the middle of the widget, handed to its top-level window the way the windowing
// system delivers it, so that a window blocked by a modal dialog drops it.
void ClickThroughWindow(QWidget* w) {
  QWindow* window = w->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(w->window(), w->rect().center()));
}

}  // namespace

TEST(AboutBox, HelpFromTheModalBoxIsUsableAndAboveIt) {
  // The real help routing behind the main window's services, as the program has it.
  struct HelpMain : FakeMainWindow {
    TUseHTMLHelp help{kHelpSources};
    void ShowHelpContext(int context) override {
      FakeMainWindow::ShowHelpContext(context);
      bool callHelp = false;
      help.HelpHandler(TUseHTMLHelp::HELP_CONTEXT, context, callHelp);
    }
  } main;
  ScriptedMessages messages;
  QWidget mainWindow;
  mainWindow.show();
  QPointer<THelpWindow> shown;
  ShowAboutBox([&](TAboutBox& box) {
    // Up as exec() has it: modal to the whole program.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    box.HelpButton->click();
    shown = main.help.Window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    // Kept above the box by the window manager: the box is the window it belongs to.
    ASSERT_NE(shown->windowHandle(), nullptr);
    EXPECT_EQ(shown->windowHandle()->transientParent(), box.windowHandle());
    // Not blocked: a click given to its window, as the windowing system gives it, works while
    // the box is still up, where a window blocked by the box would drop it.
    EXPECT_EQ(shown->CurrentPage(), QString::fromStdString(main.help.PageOfContext(330)));
    ClickThroughWindow(shown->IndexButton);
    EXPECT_EQ(shown->CurrentPage(), THelpWindow::kIndexPage);
    // The main window stays blocked, as a modal box wants.
    EXPECT_TRUE(QApplication::activeModalWidget() == &box);
    box.close();
  });
  EXPECT_EQ(main.helpContexts, std::vector<int>{330});
  // The box is gone; the help window is not (the box did not own it).
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  // Asked with no modal dialog up, it stands on its own again.
  ShowHelpContext(330);
  EXPECT_EQ(shown->windowHandle()->transientParent(), nullptr);
  ClickThroughWindow(shown->HomeButton);
  EXPECT_EQ(shown->CurrentPage(), THelpWindow::kContentsPage);
  EXPECT_TRUE(messages.alerts.empty());
}

// ---------------------------------------------------------------- assistants

namespace {

// An assistant with the steps given, each a heading with its anchor and some text.
std::string AssistantText(int steps, int pointSize = 0) {
  std::string html = "<html><body>";
  for (int i = 1; i <= steps; ++i) {
    html += "<h2><a name=\"Step" + std::to_string(i) + "\"></a>Step " + std::to_string(i) + "</h2>";
    html += pointSize ? "<p><span style=\"font-size:" + std::to_string(pointSize) + "pt\">text</span></p>"
                      : std::string("<p>text</p>");
  }
  return html + "</body></html>";
}

struct AssistantFixture {
  TempDir dir;
  std::string chosen;
  std::vector<std::string> asked;  // title, filter, folder of the last request
  bool askedMF = false;

  TWzdPopupHost Host(bool useMF = false, int fontSize = 8) {
    TWzdPopupHost host;
    host.UseMFStyle = useMF;
    host.InterfaceFontSize = fontSize;
    host.AssistantsDir = dir.Path();
    host.ChooseFile = [this](bool mf, const std::string& title, const std::string& filter, const std::string& folder) {
      askedMF = mf;
      asked = {title, filter, folder};
      return chosen;
    };
    return host;
  }
};

std::vector<qreal> FragmentSizes(QTextDocument* doc) {
  std::vector<qreal> sizes;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().text().contains("text")) sizes.push_back(it.fragment().charFormat().fontPointSize());
  return sizes;
}

}  // namespace

TEST(Assistant, StepsButtonsAndClosing) {
  struct Click {
    char button;  // 'n' next, 'p' prev, 'P' prev's handler called directly
    int stepNo;
    const char* nextText;
    bool prevEnabled;
    bool open;
  };
  struct Case {
    const char* name;
    int steps;
    std::vector<Click> clicks;
  };
  const Case cases[] = {
      {"three steps",
       3,
       {{'n', 2, "Next Step ", true, true}, {'n', 3, "Finished ", true, true}, {'n', 4, "Finished ", true, false}}},
      {"one step", 1, {{'n', 2, "Next Step", false, false}}},
      {"back and forth",
       3,
       {{'n', 2, "Next Step ", true, true},
        {'p', 1, "Next Step ", false, true},
        {'n', 2, "Next Step ", true, true},
        {'n', 3, "Finished ", true, true},
        {'p', 2, "Next Step ", true, true},
        {'p', 1, "Next Step ", false, true}}},
      // Prev Step cannot be pressed at Step1 (it is disabled), but a step back that arrives
      // anyway keeps the walk at the first step.
      {"prev at the start", 2, {{'P', 1, "Next Step ", false, true}, {'n', 2, "Finished ", true, true}}},
  };
  for (const Case& c : cases) {
    AssistantFixture fx;
    fx.chosen = fx.dir.File("walk.ast");
    WriteText(fx.chosen, AssistantText(c.steps));
    TWzdPopupForm form(fx.Host());
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.AssistantFile, fx.chosen) << c.name;
    EXPECT_EQ(form.StepNo, 1) << c.name;
    EXPECT_FALSE(form.spSkinButton1->isEnabled()) << c.name;
    EXPECT_TRUE(form.Memo1->text().isEmpty()) << c.name;
    for (const Click& k : c.clicks) {
      if (k.button == 'P')
        form.PrevStepClick();
      else
        (k.button == 'n' ? form.NeoBitBtn1 : form.spSkinButton1)->click();
      EXPECT_EQ(form.StepNo, k.stepNo) << c.name;
      EXPECT_EQ(form.NeoBitBtn1->text(), k.nextText) << c.name << " step " << k.stepNo;
      EXPECT_EQ(form.spSkinButton1->isEnabled(), k.prevEnabled) << c.name << " step " << k.stepNo;
      EXPECT_EQ(form.isVisible(), k.open) << c.name << " step " << k.stepNo;
    }
  }
}

TEST(Assistant, ScrollsToTheStepShown) {
  AssistantFixture fx;
  fx.chosen = fx.dir.File("long.ast");
  std::string html = "<html><body>";
  for (int i = 1; i <= 3; ++i) {
    html += "<h2><a name=\"Step" + std::to_string(i) + "\"></a>Step " + std::to_string(i) + "</h2>";
    for (int line = 0; line < 60; ++line) html += "<p>line</p>";
  }
  WriteText(fx.chosen, html + "</body></html>");
  TWzdPopupForm form(fx.Host());
  form.resize(400, 300);
  form.show();
  QCoreApplication::processEvents();
  auto* bar = form.RichViewEdit1->verticalScrollBar();
  EXPECT_EQ(bar->value(), 0);
  form.NeoBitBtn1->click();
  const int atTwo = bar->value();
  EXPECT_GT(atTwo, 0);
  form.NeoBitBtn1->click();
  EXPECT_GT(bar->value(), atTwo);
  form.spSkinButton1->click();
  EXPECT_EQ(bar->value(), atTwo);
}

TEST(Assistant, ChooserFollowsTheFileDialogStyle) {
  struct Case {
    bool useMF;
    const char* filter;
  };
  for (const Case& c :
       {Case{true, "Tessarine Assistant File|*.ast;"}, Case{false, "Assistant File (AST)|*.AST|All files (*.*)|*.*"}}) {
    AssistantFixture fx;
    fx.chosen = fx.dir.File("a.ast") + "|";  // the selector's list separator is dropped
    WriteText(fx.dir.File("a.ast"), AssistantText(2));
    TWzdPopupForm form(fx.Host(c.useMF));
    form.FormShow();
    EXPECT_EQ(fx.askedMF, c.useMF);
    EXPECT_EQ(fx.asked, (std::vector<std::string>{"Select an Assistant", c.filter, fx.dir.Path()}));
    EXPECT_EQ(form.AssistantFile, fx.dir.File("a.ast"));
    EXPECT_TRUE(form.HasStep(2));
  }
}

TEST(Assistant, NothingChosenOrNothingReadable) {
  struct Case {
    const char* name;
    bool useMF;
    std::string chosen;  // relative to the folder; empty: cancelled
    const char* message;
    const char* button;
    bool viewShown;
  };
  const Case cases[] = {
      {"cancelled, skinned dialog", false, "", "No Assistant Selected", "Close", false},
      {"cancelled, selector", true, "", "No Assistant Selected", "Close", true},
      {"missing file", false, "gone.ast", "Cannot read the assistant", "Next Step", true},
      {"folder instead of a file", true, "sub", "Cannot read the assistant", "Next Step", true},
  };
  for (const Case& c : cases) {
    AssistantFixture fx;
    QDir().mkpath(QString::fromStdString(fx.dir.File("sub")));
    fx.chosen = c.chosen;  // a relative name is looked up in the assistants folder
    TWzdPopupForm form(fx.Host(c.useMF));
    form.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.Memo1->text().startsWith(c.message)) << c.name << ": " << form.Memo1->text().toStdString();
    EXPECT_EQ(form.NeoBitBtn1->text(), c.button) << c.name;
    EXPECT_EQ(form.RichViewEdit1->isVisible(), c.viewShown) << c.name;
    EXPECT_FALSE(form.HasStep(1)) << c.name;
    // Whatever it says, the button closes the window.
    form.NeoBitBtn1->click();
    EXPECT_FALSE(form.isVisible()) << c.name;
  }
}

TEST(Assistant, OversizedFileIsRefused) {
  AssistantFixture fx;
  fx.chosen = fx.dir.File("big.ast");
  WriteText(fx.chosen, std::string(static_cast<size_t>(TWzdPopupForm::kMaxAssistantBytes) + 1, 'x'));
  TWzdPopupForm form(fx.Host());
  form.FormShow();
  EXPECT_TRUE(form.Memo1->text().contains("larger than")) << form.Memo1->text().toStdString();
  EXPECT_TRUE(form.RichViewEdit1->toPlainText().isEmpty());
}

TEST(Assistant, InterfaceFontSizeShiftsEveryTextStyle) {
  struct Case {
    int interfaceSize;
    qreal expected;  // the 12 pt text afterwards
  };
  for (const Case& c : {Case{8, 12}, Case{9, 12}, Case{12, 15}, Case{6, 9}}) {
    AssistantFixture fx;
    fx.chosen = fx.dir.File("sized.ast");
    WriteText(fx.chosen, AssistantText(2, 12));
    TWzdPopupForm form(fx.Host(false, c.interfaceSize));
    form.FormShow();
    const std::vector<qreal> sizes = FragmentSizes(form.RichViewEdit1->document());
    ASSERT_EQ(sizes.size(), 2u) << c.interfaceSize;
    for (qreal s : sizes) EXPECT_EQ(s, c.expected) << c.interfaceSize;
    EXPECT_TRUE(form.HasStep(1) && form.HasStep(2)) << c.interfaceSize;
  }
}

TEST(Assistant, ShippedAssistantsWalkToTheirEnd) {
  const QStringList files = QDir(QString::fromStdString(kAssistantSources)).entryList({"*.ast"}, QDir::Files);
  ASSERT_FALSE(files.isEmpty());
  for (const QString& f : files) {
    AssistantFixture fx;
    fx.chosen = kAssistantSources + "/" + f.toStdString();
    TWzdPopupForm form(fx.Host());
    form.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.HasStep(1)) << f.toStdString();
    int steps = 1;
    while (form.HasStep(steps + 1)) ++steps;
    EXPECT_GE(steps, 3) << f.toStdString();
    for (int i = 1; i < steps; ++i) form.NeoBitBtn1->click();
    EXPECT_EQ(form.NeoBitBtn1->text(), "Finished ") << f.toStdString();
    form.NeoBitBtn1->click();
    EXPECT_FALSE(form.isVisible()) << f.toStdString();
  }
}

// ---------------------------------------------------------------- the Help menu

namespace {

struct MainWindowFixture {
  MainWindowFixture() { Registry::SetUserFile(dir.File("registry.conf")); }
  ~MainWindowFixture() { Registry::SetUserFile(dir.File("unused.conf")); }
  TempDir dir;
  ScriptedMessages messages;
};

}  // namespace

TEST(HelpMenu, ItemsReachTheirWindows) {
  MainWindowFixture fx;
  TMainForm form({"tessarine"});
  form.DontSaveSettings = true;
  EXPECT_EQ(form.HTMLHelp->Folder(), JoinFsPath(form.ProgramDir, "Help"));

  // Help Topics and How To open the help window; the main window's going closes it.
  for (const char* item : {"Contents1", "HowTo1"}) {
    ASSERT_NE(form.MenuItem(item), nullptr) << item;
    form.MenuItem(item)->trigger();
    ASSERT_NE(form.HTMLHelp->Window(), nullptr) << item;
    EXPECT_TRUE(form.HTMLHelp->Window()->isVisible()) << item;
  }

  // Tech Tips presets its box from ShowTips and stores it back.
  for (bool preset : {true, false}) {
    form.ShowTips = preset;
    WhenModal([](QWidget* w) {
      auto* box = w->findChild<QCheckBox*>("spSkinCheckRadioBox1");
      box->setChecked(!box->isChecked());
      w->findChild<QPushButton*>("OKButton")->click();
    });
    form.MenuItem("TechTips1")->trigger();
    EXPECT_EQ(form.ShowTips, !preset);
  }

  // About shows the box modally.
  QString version;
  WhenModal([&](QWidget* w) {
    version = w->findChild<QLabel*>("Version")->text();
    w->findChild<QPushButton*>("OKButton")->click();
  });
  form.MenuItem("About1")->trigger();
  EXPECT_EQ(version, "Version: 7.23\nAugust 27, 2006");

  // Assistants opens a window of its own on every use, which asks for the file itself.
  form.UseMFStyle = true;
  for (int i = 1; i <= 2; ++i) {
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    form.MenuItem("Wizard1")->trigger();
    auto settled = [&] {
      const QList<TWzdPopupForm*> list = form.findChildren<TWzdPopupForm*>();
      return list.size() == i && !list.back()->Memo1->text().isEmpty();
    };
    ASSERT_TRUE(WaitForEvents(settled));
    const QList<TWzdPopupForm*> assistants = form.findChildren<TWzdPopupForm*>();
    ASSERT_EQ(assistants.size(), i);
    EXPECT_EQ(assistants.back()->Memo1->text(), "No Assistant Selected");
    EXPECT_TRUE(assistants.back()->isVisible());
  }
}

// The assistant window stays on top of the program's windows, but not of a dialog the user
// must answer: About and Tech Tips opened while it is up come above it (nothing of the
// program is stacked over them), it is back on top once they are answered, and its Close
// then closes it.
TEST(HelpMenu, ModalDialogsComeAboveTheAssistant) {
  MainWindowFixture fx;
  for (const char* item : {"About1", "TechTips1"}) {
    SCOPED_TRACE(item);
    TMainForm form({"tessarine"});
    form.DontSaveSettings = true;
    form.UseMFStyle = true;
    form.show();
    WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });  // Cancel in "Select an Assistant"
    form.MenuItem("Wizard1")->trigger();
    QPointer<TWzdPopupForm> assistant;
    ASSERT_TRUE(WaitForEvents([&] {
      const QList<TWzdPopupForm*> list = form.findChildren<TWzdPopupForm*>();
      if (!list.isEmpty() && !list.back()->Memo1->text().isEmpty()) assistant = list.back();
      return assistant != nullptr;
    }));
    ASSERT_TRUE(assistant->isVisible());
    ASSERT_EQ(assistant->NeoBitBtn1->text(), "Close");
    auto onTop = [](const QWidget* w) {
      return w->windowHandle() && (w->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    };
    ASSERT_TRUE(onTop(assistant)) << "the assistant stays on top of the program's windows";

    bool seen = false;
    std::vector<std::string> above;  // windows stacked over the modal dialog
    WhenModal([&](QWidget* modal) {
      seen = true;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w != modal && w->isVisible() && onTop(w) && !onTop(modal))
          above.push_back(w->windowTitle().toStdString());
      modal->findChild<QPushButton*>("OKButton")->click();
    });
    form.MenuItem(item)->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(above, std::vector<std::string>{});
    ASSERT_TRUE(assistant);
    EXPECT_TRUE(onTop(assistant)) << "back on top once the dialog is answered";

    QTest::mouseClick(assistant->NeoBitBtn1, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!assistant || !assistant->isVisible()) << "Close closes the assistant";
  }
}

// Help > "Visit ... on the Internet" hands the page to the desktop's opener; when that fails
// (no browser: "xdg-open: no method available", exit code 3) the user is told which page
// could not be shown and why, in the opener's words. A page shown says nothing.
TEST(HelpMenu, VisitTellsWhyThePageCouldNotBeShown) {
  MainWindowFixture fx;
  const struct {
    const char* script;
    std::vector<std::string> said;  // parts of the message; empty: no message
  } kCases[] = {
      {"echo 'xdg-open: no method available' >&2; exit 3",
       {"The page https://www.marrowfine.com/ could not be shown", "exit code 3", "xdg-open: no method available"}},
      {"exit 0", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.script);
    TempDir bin;
    const std::string opener = bin.File("opener"), asked = bin.File("asked.txt");
    WriteText(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + asked + "'\n" + c.script + "\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    TDesktopOpener::SetOpenerProgram(QString::fromStdString(opener));
    ScriptedMessages messages;
    TMainForm form({"tessarine"});
    form.DontSaveSettings = true;
    form.MenuItem("VisitMF")->trigger();
    if (c.said.empty()) {
      ASSERT_TRUE(WaitForEvents([&] { return std::filesystem::exists(asked); }));
      QTest::qWait(200);  // time for a message that should not come
      EXPECT_TRUE(messages.alerts.empty());
    } else {
      ASSERT_TRUE(WaitForEvents([&] { return !messages.alerts.empty(); })) << "nothing was said";
      for (const std::string& part : c.said) EXPECT_NE(messages.alerts[0].text.find(part), std::string::npos) << part;
    }
    const std::vector<uint8_t> url = ReadBytes(asked);
    EXPECT_EQ(std::string(url.begin(), url.end()), "https://www.marrowfine.com/");
    TDesktopOpener::SetOpenerProgram({});
  }
}

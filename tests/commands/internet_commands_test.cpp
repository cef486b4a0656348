// Opening icons from the internet, the shell add-on and the icon cache command: files fetched
// from a site land in the temporary folder under clean names and open, links are resolved
// against their page, the add-on's installer is saved and never started.

#include "commands/internet_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "commands/addon_list.h"
#include "commands/favorites_icon.h"
#include "commands/main_form_commands.h"
#include "commands/net_services.h"
#include "commands/shell_addon.h"
#include "common/balloon.h"
#include "platform/folders.h"
#include "platform/net/internet_fetch.h"
#include "platform/registry.h"
#include "shell/http_form.h"
#include "shell/main_form.h"
#include "tests/commands/command_window.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/platform/net_loopback.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// An icon file of one square 32-bit image; the size tells the documents apart.
std::vector<uint8_t> IconBytes(int size) {
  fixtures::BmpImage image(size, size, 32);
  // The pixels are one fixed value, so two calls with the same size give the same bytes. Tests
  // rely on this when they compare a saved file with a fresh IconBytes(24).
  image.pixels.assign(size_t(size) * size, 0xFF204080u);
  return fixtures::IconFile(1, {fixtures::MakeEntry(image)});
}

// Copies the characters without a closing zero, so the result compares directly with what
// ReadBytes gives for a file of that text.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Serves files by address and records every request and start.
class FakeNet : public TNetServices {
 public:
  // One Fetch call with the values the code under test passed. It is stored before the outcome is
  // decided, so failed and throwing calls are counted as well.
  struct Request {
    std::string url, user, password;
    int64_t totalMs = 0;  // the time the download was given
  };
  // Addresses are matched as exact strings, with no tidying of slashes or "..": a key must be
  // spelled just as the command builds it. An address that is not a key fails like a file the
  // server does not have.
  std::map<std::string, std::vector<uint8_t>> files;
  // Addresses whose server never finishes: the download fails when its time is up.
  std::set<std::string> stalling;
  std::vector<Request> requests;
  // Program and argument list of each Start call, in order. Nothing is really run.
  std::vector<std::pair<std::string, std::vector<std::string>>> starts;
  // False by default, so a start is refused unless a test asks otherwise. That refusal is what
  // leads RunShellAddon to its download question.
  bool startWorks = false;
  // Makes Fetch throw instead of returning false, to check what a command leaves behind when an
  // exception passes through it.
  bool throwOnFetch = false;

  // The order of the steps matters: record, throw, clear, stall, look up. Because data is cleared
  // before either failing return, bytes of an earlier download cannot be taken for the result of
  // this one.
  bool Fetch(const std::string& url, const std::string& user, const std::string& password, std::vector<uint8_t>& data,
             std::string& error, int64_t totalMs) override {
    requests.push_back({url, user, password, totalMs});
    if (throwOnFetch) throw std::runtime_error("network gone");
    data.clear();
    if (stalling.count(url) != 0) {
      // Really sleeps for the whole time given, so that a deadline shared by several downloads is
      // used up on the clock when this returns. A stalling case therefore needs a short total.
      std::this_thread::sleep_for(std::chrono::milliseconds(totalMs));
      error = "the download took longer than " + std::to_string(totalMs) + " ms";
      return false;
    }
    auto it = files.find(url);
    if (it == files.end()) {
      error = "Could not get internet file from " + url;
      return false;
    }
    data = it->second;
    return true;
  }
  bool Start(const std::string& program, const std::vector<std::string>& arguments) override {
    starts.emplace_back(program, arguments);
    return startWorks;
  }
};

// Downloads for real (from a loopback server); starts nothing.
class LoopbackNet : public FakeNet {
 public:
  // Replaces the lookup completely: files, stalling and throwOnFetch have no effect here. The
  // request is still recorded, and Start is inherited, so it goes on recording and returning
  // startWorks.
  bool Fetch(const std::string& url, const std::string& user, const std::string& password, std::vector<uint8_t>& data,
             std::string& error, int64_t totalMs) override {
    requests.push_back({url, user, password, totalMs});
    data.clear();
    // Just the total time is set from the caller's value; the other limits keep the defaults of
    // FetchLimits.
    FetchLimits limits;
    limits.totalMs = totalMs;
    return FetchInternetFile(error, url, user, password, 10000, std::nullopt, data, "", {}, limits);
  }
};

// Lists paths relative to the folder, subfolders and their contents included, so a file saved one
// level too deep shows up as well. The result is sorted because directory iteration has no defined
// order. The folder must exist, or the iterator throws.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(e.path().lexically_relative(folder));
  std::sort(names.begin(), names.end());
  return names;
}

// Tells which documents are open by the width of their first image: IconBytes(24) and then
// IconBytes(32) give {24, 32}. Pending Qt events are handled first. Creation order is asked for
// because stacking order changes as windows are activated.
std::vector<int> DocumentWidths(CommandWindow& w) {
  std::vector<int> widths;
  QApplication::processEvents();
  for (QMdiSubWindow* sub : w.area.subWindowList(QMdiArea::CreationOrder))
    if (auto* f = qobject_cast<TChildForm*>(sub->widget())) widths.push_back(f->doc.Images[0]->Width);
  return widths;
}

// ---------------------------------------------------------------- names and links

TEST(FavoritesIcon, FetchedNamesStayInTheirFolder) {
  // A backslash separates folders just as "/" does, so "a\..\..\evil.exe" leaves "evil.exe". A
  // name that is empty or made of dots becomes "favicon.ico", two dots inside a name shrink to
  // one, and control characters are dropped. The literal with \x01 is split in two because a hex
  // escape swallows all hex digits that follow, and the "b" would become part of it.
  const std::pair<const char*, const char*> cases[] = {
      {"http://host/dir/site.ico", "site.ico"},
      {"http://host/", "favicon.ico"},
      {"http://host/a\\..\\..\\evil.exe", "evil.exe"},
      {"../../etc/passwd", "passwd"},
      {"http://host/..", "favicon.ico"},
      {"http://host/...", "favicon.ico"},
      {"http://host/a..b.ico", "a.b.ico"},
      {"http://host/a\x01"
       "b\n\x7f.ico",
       "ab.ico"},
      {"index.html", "index.html"},
  };
  for (auto [address, name] : cases) EXPECT_EQ(DownloadFileName(address), name) << address;
}

TEST(FavoritesIcon, LinksResolveAgainstTheirPage) {
  // The page has both a port and a folder, so each kind of link shows what it keeps. "/a.ico"
  // keeps host and port, "icons/b.ico" also keeps /dir/, "../c.ico" climbs out of /dir/, and
  // "//cdn.example.org/d.ico" takes over the scheme alone. Complete addresses come back unchanged,
  // even file: ones, so refusing those is left to the download.
  const std::string page = "http://127.0.0.1:8000/dir/index.html";
  const std::pair<const char*, const char*> cases[] = {
      {"/a.ico", "http://127.0.0.1:8000/a.ico"},
      {"icons/b.ico", "http://127.0.0.1:8000/dir/icons/b.ico"},
      {"../c.ico", "http://127.0.0.1:8000/c.ico"},
      {"//cdn.example.org/d.ico", "http://cdn.example.org/d.ico"},
      {"ftp://files.example.org/e.ico", "ftp://files.example.org/e.ico"},
      {"file:///etc/hostname", "file:///etc/hostname"},
  };
  for (auto [link, resolved] : cases) EXPECT_EQ(ResolveLink(page, link), resolved) << link;
  // An ftp page passes on its scheme, port and folder in the same way; index.html is replaced by
  // the link.
  EXPECT_EQ(ResolveLink("ftp://127.0.0.1:21/pub/index.html", "f.ico"), "ftp://127.0.0.1:21/pub/f.ico");
}

TEST(FavoritesIcon, ShortcutLinkOfTheFirstLine) {
  // The two flags are separate because callers treat them differently: a page with no shortcut
  // text gets an alert, while a shortcut without a usable link ends quietly. Matching ignores case
  // but the address keeps its own. The href has to follow the rel text with one character between
  // them, so an href placed before it is not found.
  struct Case {
    const char* line;
    bool shortcut, link;
    const char* address;
  } cases[] = {
      {R"(<link rel="shortcut icon" href="/a.ico">)", true, true, "/a.ico"},
      {R"(<LINK REL="SHORTCUT ICON" HREF="Icons/A.ICO">)", true, true, "Icons/A.ICO"},
      {R"(<link href="x.ico" rel="shortcut icon">)", true, false, ""},
      {R"(<link rel="icon" href="a.ico">)", false, false, ""},
      {R"(<link rel="shortcut icon" href="a.ico)", true, true, ""},    // the quote is on the next line
      {R"(<link rel="shortcut icon"href="x.ico">)", true, false, ""},  // the character after is skipped
      {"", false, false, ""},
  };
  for (const Case& c : cases) {
    ShortcutIconLink link = FindShortcutIconLink(c.line);
    EXPECT_EQ(link.hasShortcut, c.shortcut) << c.line;
    EXPECT_EQ(link.hasLink, c.link) << c.line;
    EXPECT_EQ(link.address, c.address) << c.line;
  }
  // The line end is removed whether it is "\r\n" or "\n"; a "\r" left behind would otherwise end
  // up in the text that is searched.
  EXPECT_EQ(FirstLine(Bytes("one\r\ntwo")), "one");
  EXPECT_EQ(FirstLine(Bytes("one\ntwo")), "one");
  // A page without any line break is cut at 1 MiB: of the 3,145,728 bytes given here, 1,048,576
  // are kept.
  EXPECT_EQ(FirstLine(std::vector<uint8_t>(3 << 20, 'x')).size(), size_t(1) << 20);
}

// ---------------------------------------------------------------- favourites routine

// The routine's downloads share one deadline. A server that never finishes holds a download
// for all the time it was given: after it no download starts, and each one is given only what
// is left.
TEST(FavoritesIcon, OneDeadlineCoversEveryDownload) {
  struct Case {
    const char* name;
    std::set<std::string> stalling;
    std::vector<std::string> asked;  // the addresses fetched, in order
    std::vector<std::string> opened;
    std::string alert;
    int64_t total;  // the command's deadline: short where something stalls
  } cases[] = {
      {"the favicon stalls: the page is never asked for",
       {"http://site/favicon.ico"},
       {"http://site/favicon.ico"},
       {},
       "Could not open internet connection",
       200},
      {"nothing stalls",
       {},
       {"http://site/favicon.ico", "http://site/index.html", "http://site/x.ico"},
       {"favicon.ico", "x.ico"},
       "",
       kTestPatienceMs},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output, as the checks below are the same lines for each of
    // them.
    SCOPED_TRACE(c.name);
    TempDir temp;
    FakeNet net;
    net.files["http://site/favicon.ico"] = IconBytes(16);
    net.files["http://site/index.html"] = Bytes(R"(<link rel="shortcut icon" href="x.ico">)");
    net.files["http://site/x.ico"] = IconBytes(32);
    // The files stay registered even for a stalling address, since Fetch looks at stalling first.
    // In the first case the favicon uses up the full 200 ms, so the page is not requested although
    // it could be served.
    net.stalling = c.stalling;
    std::vector<std::string> opened;
    // The routine reports in two ways: each icon to open goes through the callback as a path, and
    // the returned text is the alert, empty when there is nothing to report. Only file names are
    // compared, as the temporary folder differs from run to run.
    const std::string alert = FetchFavoritesIcons(
        net, "http://site", "index.html", temp.Path(), "pw",
        [&](const std::string& file) { opened.push_back(fs::path(file).filename().string()); }, c.total);
    EXPECT_EQ(alert, c.alert);
    EXPECT_EQ(opened, c.opened);
    std::vector<std::string> asked;
    for (const FakeNet::Request& r : net.requests) {
      asked.push_back(r.url);
      // A request with no time left must not be made at all, and none may get more than the
      // command's own total.
      EXPECT_GT(r.totalMs, 0) << r.url;
      EXPECT_LE(r.totalMs, c.total) << r.url;
    }
    EXPECT_EQ(asked, c.asked);
  }
  // Without a deadline of its own the command has the one of a single download.
  FakeNet net;
  TempDir temp;
  FetchFavoritesIcons(net, "http://site", "index.html", temp.Path(), "pw", [](const std::string&) {});
  ASSERT_FALSE(net.requests.empty());
  // The bounds are loose below because some time passes between setting the deadline and the first
  // request. Up to 60,000 ms of slack keeps a slow machine from failing the test, while a much
  // shorter default would still be noticed.
  EXPECT_LE(net.requests[0].totalMs, kMaxDownloadMs);
  EXPECT_GT(net.requests[0].totalMs, kMaxDownloadMs - 60000);
}

#ifdef TESS_NET
// One site on a loopback server per case, run through tess-net: the files it would open in
// order, or the alert.
TEST(FavoritesIcon, SitesThroughTessNet) {
  REQUIRE_PYTHON_MODULE("http.server");
  // Two different sizes, so the saved files can be told apart by content and a favicon stored
  // under the linked icon's name would be noticed.
  const std::vector<uint8_t> favicon = IconBytes(16), linked = IconBytes(32);
  // An alert is expected just where no icon could be opened: once the favicon has come, a missing
  // page or linked icon is not reported. A shortcut without a link opens nothing and yet stays
  // silent, with exit code 0.
  struct Case {
    const char* name;
    bool favicon;
    std::string page;  // "" for no page; "@" stands for the server's address
    std::vector<std::string> opened;
    std::string alert;
  } cases[] = {
      {"both icons, favicon first",
       true,
       R"(<link rel="shortcut icon" href="@/icons/site.ico">)"
       "\n",
       {"favicon.ico", "site.ico"},
       ""},
      {"link on the second line",
       false,
       "<html>\n<link rel=\"shortcut icon\" href=\"@/icons/site.ico\">\n",
       {},
       "This Url site does not contain any icons"},
      {"lower case found", false, R"(<link rel="shortcut icon" href="@/icons/site.ico">)", {"site.ico"}, ""},
      {"relative link fetched",
       false,
       R"(<head><link rel="shortcut icon" href="/icons/site.ico"></head>)",
       {"site.ico"},
       ""},
      {"link beside the page", false, R"(<link rel="SHORTCUT ICON" href="icons/site.ico">)", {"site.ico"}, ""},
      {"no page", false, "", {}, "Could not open internet connection"},
      {"no page, favicon", true, "", {"favicon.ico"}, ""},
      {"missing linked icon",
       false,
       R"(<link rel="shortcut icon" href="/icons/none.ico">)",
       {},
       "Could not get internet file from @/icons/none.ico"},
      {"missing linked icon, favicon",
       true,
       R"(<link rel="shortcut icon" href="/icons/none.ico">)",
       {"favicon.ico"},
       ""},
      {"file link refused",
       false,
       R"(<link rel="shortcut icon" href="file:///etc/hostname">)",
       {},
       "Could not get internet file from file:///etc/hostname"},
      {"https link refused",
       false,
       R"(<link rel="shortcut icon" href="https://127.0.0.1:1/a.ico">)",
       {},
       "Could not get internet file from https://127.0.0.1:1/a.ico"},
      {"shortcut without link", false, R"(<link rel="shortcut icon">)", {}, ""},
      {"no shortcut", false, "<html><body>hi</body></html>", {}, "This Url site does not contain any icons"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh folders for each case: a favicon or page left from the case before would change which
    // files are found.
    TempDir site, temp, work;
    fs::create_directories(site.File("icons"));
    WriteBytes(site.File("icons/site.ico"), linked);
    if (c.favicon) WriteBytes(site.File("favicon.ico"), favicon);
    LoopbackServer server("http", site.Path());
    ASSERT_TRUE(server.Running());
    const std::string root = server.Url("http", "");
    auto expand = [&](std::string text) {
      // Each round replaces the first "@" left. The loop ends because the server's address
      // contains no "@" itself.
      for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, root);
      return text;
    };
    // With an empty page no index.html is written, so the server answers that request with an
    // error. This is different from a page that exists but has no icon link.
    if (!c.page.empty()) WriteText(site.File("index.html"), expand(c.page));
    std::string out;
    // The site without its closing "/" gets one; tess-net runs in a folder of its own, which
    // must stay empty.
    const int code = RunCommand(
        "cd " + work.Path() + " && " + TESS_NET + " favicon " + root + " index.html temp=" + temp.Path() + " 2>&1",
        &out);
    // tess-net prints the full path of each icon on its own line, in the order they would be
    // opened. As 2>&1 joins both streams, any extra message would break the comparison too.
    std::string expected;
    for (const std::string& f : c.opened) expected += temp.File(f) + "\n";
    if (c.alert.empty()) {
      EXPECT_EQ(code, 0) << out;
      EXPECT_EQ(out, expected);
    } else {
      // An alert gives exit code 1 and is then the whole output; "@" in the expected text is
      // replaced because the alert names the full address.
      EXPECT_EQ(code, 1);
      EXPECT_EQ(out, expand(c.alert) + "\n");
    }
    for (const std::string& f : c.opened)
      EXPECT_EQ(ReadBytes(temp.File(f)), f == "favicon.ico" ? favicon : linked) << f;
    // The page is saved in the temporary folder beside the icons, so index.html is allowed here.
    // Any other name means a download went under a name it should not have.
    for (const std::string& f : FilesIn(temp.Path()))
      EXPECT_TRUE(f == "favicon.ico" || f == "site.ico" || f == "index.html") << f;
    EXPECT_TRUE(FilesIn(work.Path()).empty());
  }
}

// No user or password is passed on the command line, so the download has to supply the login
// itself. The link "pub.ico" is relative and must become an ftp address beside index.html.
TEST(FavoritesIcon, FtpSiteWithTheAnonymousLogin) {
  REQUIRE_PYTHON_MODULE("pyftpdlib");
  TempDir site, temp;
  WriteBytes(site.File("favicon.ico"), IconBytes(16));
  WriteText(site.File("index.html"), R"(<link rel="shortcut icon" href="pub.ico">)");
  WriteBytes(site.File("pub.ico"), IconBytes(32));
  LoopbackServer server("ftp", site.Path());
  ASSERT_TRUE(server.Running());
  std::string out;
  EXPECT_EQ(RunCommand(std::string(TESS_NET) + " favicon " + server.Url("ftp", "/") +
                           " index.html temp=" + temp.Path() + " 2>&1",
                       &out),
            0)
      << out;
  EXPECT_EQ(out, temp.File("favicon.ico") + "\n" + temp.File("pub.ico") + "\n");
}
#endif

// ---------------------------------------------------------------- the two File commands

struct InternetFixture {
  // Members are built in the order written: store and temp take their paths from dir, so dir has
  // to stay above both.
  CommandWindow w;
  TempDir dir;
  Registry store{dir.File("registry.conf")};
  FakeNet net;
  // Just a path; the folder is not created here, so a command that saves into it has to make it
  // first. It is an ordinary member so that a test can clear it before asking for the next
  // context.
  std::string temp = dir.File("temp");
  // The show function takes the place of running the dialog: it fills in or checks the fields and
  // returns the dialog's result, 1 for accepted and 2 for cancelled. The context is built from the
  // members as they are at the time of the call, so changes to temp count from the next one.
  TInternetCommandContext Context(std::function<int(Thttpform&)> show) {
    return TInternetCommandContext{w.commands, net, store, temp, nullptr, std::move(show)};
  }
};

TEST(OpenIconFromInternet, FetchesIntoTheTemporaryFolderAndOpens) {
  InternetFixture f;
  f.net.files["http://site/pub/a.ico"] = IconBytes(24);
  // The key keeps its ".." parts because FakeNet compares exact strings. It shows that the typed
  // text goes to the server as it stands, while the name on disk is cleaned.
  f.net.files["http://site/pub/../../up/b.ico"] = IconBytes(32);
  // The inner function copies its captures, since it runs later, inside the command, when the
  // parameters of typed are gone.
  auto typed = [](const char* site, const char* file) {
    return [=](Thttpform& form) {
      form.Edit1->setText(site);
      form.Edit2->setText(file);
      form.edit4->setText("tess");
      form.Edit3->setText("secret");
      return 1;
    };
  };
  // The site is typed without a closing slash and one is put in before the file name. The next
  // call types the slash itself, and it is not doubled.
  OpenImagefromInternet(f.Context(typed("http://site/pub", "a.ico")));
  ASSERT_EQ(f.net.requests.size(), 1u);
  EXPECT_EQ(f.net.requests[0].url, "http://site/pub/a.ico");
  EXPECT_EQ(f.net.requests[0].user, "tess");
  EXPECT_EQ(f.net.requests[0].password, "secret");
  EXPECT_EQ(ReadBytes(f.temp + "/a.ico"), IconBytes(24));
  EXPECT_EQ(DocumentWidths(f.w), std::vector<int>{24});

  // A typed name with folders in it names a file of the temporary folder only.
  OpenImagefromInternet(f.Context(typed("http://site/pub/", "../../up/b.ico")));
  // The download "../../up/b.ico" ended up directly in the folder: the listing covers subfolders
  // too, and it holds just the two plain names.
  EXPECT_EQ(FilesIn(f.temp), (std::vector<std::string>{"a.ico", "b.ico"}));
  EXPECT_EQ(DocumentWidths(f.w), (std::vector<int>{24, 32}));
  EXPECT_TRUE(f.w.messages.alerts.empty());
  // Neither name existed in the folder before, so nothing had to be asked about overwriting.
  EXPECT_TRUE(f.w.messages.questions.empty());

  // No temporary folder set: the default one, never the working folder.
  f.temp.clear();
  OpenImagefromInternet(f.Context(typed("http://site/pub", "a.ico")));
  // The clean name is the same; only the folder changes. The next check makes sure an empty
  // setting is not joined into a path relative to the working folder.
  EXPECT_EQ(ReadBytes(UserTempFolder() + "/a.ico"), IconBytes(24));
  EXPECT_FALSE(fs::exists(fs::current_path() / "a.ico"));
}

TEST(OpenIconFromInternet, OverwriteQuestionFailureAndCancel) {
  InternetFixture f;
  f.net.files["http://site/a.ico"] = IconBytes(24);
  fs::create_directories(f.temp);
  const std::string target = f.temp + "/a.ico";
  // A text that is no icon, so that a kept file and a replaced one are easy to tell apart.
  WriteText(target, "old");
  auto ok = [](const char* file) {
    return [=](Thttpform& form) {
      form.Edit1->setText("http://site");
      form.Edit2->setText(file);
      return 1;
    };
  };

  // The answer has to be queued before the command runs, because the question comes up in the
  // middle of that call.
  f.w.messages.Answer(mrNo);
  OpenImagefromInternet(f.Context(ok("a.ico")));
  ASSERT_EQ(f.w.messages.questions.size(), 1u);
  EXPECT_EQ(f.w.messages.questions[0].caption, "File already exists");
  EXPECT_EQ(f.w.messages.questions[0].text, target + "\r already exists on the system, Overwrite?");
  // After No the old file is untouched and is not opened either, so the window count stays at
  // zero.
  EXPECT_EQ(ReadBytes(target), Bytes("old"));
  EXPECT_EQ(f.w.Windows(), 0);

  f.w.messages.Answer(mrYes);
  OpenImagefromInternet(f.Context(ok("a.ico")));
  EXPECT_EQ(ReadBytes(target), IconBytes(24));
  EXPECT_EQ(f.w.Windows(), 1);

  // No answer is queued here: missing.ico is not in the folder, so the overwrite question does not
  // arise. The failed download gives an alert with the typed name and leaves no file behind.
  OpenImagefromInternet(f.Context(ok("missing.ico")));
  ASSERT_EQ(f.w.messages.alerts.size(), 1u);
  EXPECT_EQ(f.w.messages.alerts[0].caption, "Error");
  EXPECT_EQ(f.w.messages.alerts[0].text, "An error has occurred in trying to obtain the file\rmissing.ico");
  EXPECT_FALSE(fs::exists(f.temp + "/missing.ico"));

  // Cancel must not touch the network, so the request count is compared with the one from just
  // before; the window from the earlier download is still open.
  const size_t asked = f.net.requests.size();
  OpenImagefromInternet(f.Context([](Thttpform&) { return 2; }));
  EXPECT_EQ(f.net.requests.size(), asked);
  EXPECT_EQ(f.w.Windows(), 1);
}

// The program's own downloads (with the progress window) from loopback servers: http, and ftp
// with the dialog's log-in.
TEST(OpenIconFromInternet, FromLoopbackServers) {
  REQUIRE_PYTHON_MODULE("http.server");
  REQUIRE_PYTHON_MODULE("pyftpdlib");
  TempDir site;
  WriteBytes(site.File("a.ico"), IconBytes(24));
  LoopbackServer http("http", site.Path()), ftp("ftp", site.Path());
  ASSERT_TRUE(http.Running());
  ASSERT_TRUE(ftp.Running());
  InternetFixture f;
  // Takes the fixture's context and exchanges FakeNet for the program's own services, so commands,
  // store and folder remain those of the fixture. The address is taken by value because the dialog
  // function uses it later.
  auto context = [&](std::string address, const char* file, const char* user, const char* password) {
    TInternetCommandContext c = f.Context([=](Thttpform& form) {
      form.Edit1->setText(QString::fromStdString(address));
      form.Edit2->setText(file);
      form.edit4->setText(user);
      form.Edit3->setText(password);
      return 1;
    });
    return TInternetCommandContext{c.commands, ProgramNetServices(), c.store, c.TempDir, nullptr, c.show};
  };
  OpenImagefromInternet(context(http.Url("http", ""), "a.ico", "anonymous", "plumb"));
  EXPECT_EQ(DocumentWidths(f.w), std::vector<int>{24});
  EXPECT_TRUE(f.w.messages.alerts.empty());

  OpenImagefromInternet(context(http.Url("http", "/"), "none.ico", "anonymous", "plumb"));
  ASSERT_EQ(f.w.messages.alerts.size(), 1u);
  EXPECT_EQ(f.w.messages.alerts[0].text, "An error has occurred in trying to obtain the file\rnone.ico");

  // The http download left a.ico here. Without removing it the ftp download would meet an existing
  // file and ask about overwriting.
  fs::remove(f.temp + "/a.ico");
  OpenImagefromInternet(context(ftp.Url("ftp", ""), "a.ico", "tess", "secret"));
  // The second 24 stands for a second window: the same icon was opened again, this time from ftp.
  EXPECT_EQ(DocumentWidths(f.w), (std::vector<int>{24, 24}));
  // A wrong password adds one more alert and opens nothing; a.ico from the successful login
  // remains the single file in the folder.
  OpenImagefromInternet(context(ftp.Url("ftp", ""), "a.ico", "tess", "wrong"));
  EXPECT_EQ(f.w.messages.alerts.size(), 2u);
  EXPECT_EQ(FilesIn(f.temp), std::vector<std::string>{"a.ico"});
}

TEST(OpenFavoritesIcon, DialogIsAdapted) {
  InternetFixture f;
  // The checks sit inside the show function because the dialog exists only while the command runs
  // and is reachable through this argument.
  OpenFavoritesIconFromUrlSite(f.Context([](Thttpform& form) {
    EXPECT_EQ(form.windowTitle(), "Open favorites icon from url site");
    EXPECT_EQ(form.Edit2->text(), "index.html");
    EXPECT_EQ(form.Label3->text(), "URL/Directory");
    EXPECT_EQ(form.Label4->text(), "Filename:");
    // The casts give the list a single element type, as the labels and edit fields are of
    // different classes. isHidden is the right question here: the dialog is not on screen, so
    // isVisible would be false for all its fields, hidden or not.
    for (QWidget* hidden : {static_cast<QWidget*>(form.Label1), static_cast<QWidget*>(form.edit4),
                            static_cast<QWidget*>(form.Label2), static_cast<QWidget*>(form.Edit3)})
      EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(form.Edit1->isHidden());
    EXPECT_EQ(form.Prompt->Caption().toStdString(),
              "Copies a favorites icon from a remote system onto your local drive for editing. Place the URL address "
              "to the site which contains the html document into the URL/directory field. Also, enter the html "
              "document name into the filename field.");
    EXPECT_EQ(form.HelpContext, 1540);
    return 2;
  }));
  // Cancel fetches and says nothing.
  EXPECT_TRUE(f.net.requests.empty());
  EXPECT_TRUE(f.w.messages.alerts.empty());
  // A form made without the command still has its login label and its own help number, so the
  // changes belong to the one dialog and not to the form class.
  Thttpform plain(nullptr, &f.store);
  EXPECT_EQ(plain.HelpContext, 2640);
  EXPECT_FALSE(plain.Label1->isHidden());
}

TEST(OpenFavoritesIcon, OpensBothIconsWithTheAnonymousLogin) {
  InternetFixture f;
  // The stored value serves as the password of the anonymous login; the favourites dialog hides
  // its login fields, so nothing can be typed there.
  RegIniFile(kSettingsKey, f.store).WriteString("", "FtpPassword", "guest@home");
  f.net.files["http://site/favicon.ico"] = IconBytes(16);
  f.net.files["http://site/index.html"] = Bytes(R"(<link rel="shortcut icon" href="img/x.ico">)");
  f.net.files["http://site/img/x.ico"] = IconBytes(32);
  // Only the site is filled in; the document name is left at the dialog's index.html.
  OpenFavoritesIconFromUrlSite(f.Context([](Thttpform& form) {
    form.Edit1->setText("http://site");
    return 1;
  }));
  EXPECT_EQ(DocumentWidths(f.w), (std::vector<int>{16, 32}));
  // One request each for the favicon, the page and the linked icon. The login must go with all
  // three, not just with the first.
  ASSERT_EQ(f.net.requests.size(), 3u);
  for (const FakeNet::Request& r : f.net.requests) {
    EXPECT_EQ(r.user, "anonymous") << r.url;
    EXPECT_EQ(r.password, "guest@home") << r.url;
  }
  // The link "img/x.ico" has a folder in it, but the file is saved as plain x.ico. The page stays
  // in the folder as well, though it is not opened.
  EXPECT_EQ(FilesIn(f.temp), (std::vector<std::string>{"favicon.ico", "index.html", "x.ico"}));
  EXPECT_TRUE(f.w.messages.alerts.empty());
  // Qt keeps override cursors on a stack, so a null pointer here means that each one set by the
  // command was also taken off again.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(OpenFavoritesIcon, AlertAndCursorRestoredOnFailure) {
  InternetFixture f;
  auto ok = [](Thttpform& form) {
    form.Edit1->setText("http://site/");
    return 1;
  };
  OpenFavoritesIconFromUrlSite(f.Context(ok));
  // Both the favicon and the page fail, yet the user gets a single alert for the whole command.
  ASSERT_EQ(f.w.messages.alerts.size(), 1u);
  EXPECT_EQ(f.w.messages.alerts[0].caption, "Open favorites icon from url site");
  EXPECT_EQ(f.w.messages.alerts[0].text, "Could not open internet connection");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The exception is expected to reach the caller. The cursor therefore has to be restored while
  // the stack unwinds, not by a line after the downloads.
  f.net.throwOnFetch = true;
  EXPECT_THROW(OpenFavoritesIconFromUrlSite(f.Context(ok)), std::runtime_error);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(f.w.Windows(), 0);
}

// ---------------------------------------------------------------- the shell add-on

TEST(ShellAddon, LookupOrder) {
  TempDir editor, program;
  // The file itself is not created: only the folder of this path matters for the lookup.
  const std::string editorExe = editor.File("Pictorvale.exe");
  // The editor's folder wins over the program's, and names match in any case, the result keeping
  // the spelling found on disk. With no copy anywhere, a path in the program's folder is returned
  // all the same, so the caller gets its failure from trying to start it.
  struct Case {
    const char* name;
    const char* inEditor;   // the add-on's file name in the editor's folder, "" for none
    const char* inProgram;  // the same in the program's folder
    std::string imageProgram;
    std::string expected;
  } cases[] = {
      {"editor's copy first", "GlintIcon.Exe", "GlintIcon.Exe", editorExe, editor.File("GlintIcon.Exe")},
      {"any case", "glinticon.exe", "GlintIcon.Exe", editorExe, editor.File("glinticon.exe")},
      {"program's copy", "", "GLINTICON.EXE", editorExe, program.File("GLINTICON.EXE")},
      {"no editor set", "GlintIcon.Exe", "GlintIcon.Exe", "", program.File("GlintIcon.Exe")},
      {"none anywhere", "", "", editorExe, program.File("GlintIcon.Exe")},
  };
  for (const Case& c : cases) {
    // Both folders are shared by the cases and emptied first; a copy left from an earlier case
    // would be found in place of the expected one.
    for (const TempDir* d : {&editor, &program})
      for (const auto& e : fs::directory_iterator(d->Path())) fs::remove(e.path());
    if (*c.inEditor) WriteText(editor.File(c.inEditor), "exe");
    if (*c.inProgram) WriteText(program.File(c.inProgram), "exe");
    EXPECT_EQ(FindAddonProgram(c.imageProgram, program.Path()), c.expected) << c.name;
  }
}

TEST(ShellAddon, StartsWithItsParameters) {
  TempDir program;
  WriteText(program.File("GlintIcon.Exe"), "exe");
  ScriptedMessages messages;
  FakeNet net;
  net.startWorks = true;
  TAddonSetup setup;
  setup.ProgramFolder = program.Path();
  // The flag decides the parameters: false starts the add-on with none, true with "/P" and "5".
  RunShellAddon(net, setup, false);
  RunShellAddon(net, setup, true);
  ASSERT_EQ(net.starts.size(), 2u);
  EXPECT_EQ(net.starts[0].first, program.File("GlintIcon.Exe"));
  EXPECT_EQ(net.starts[0].second, std::vector<std::string>{});
  EXPECT_EQ(net.starts[1].second, (std::vector<std::string>{"/P", "5"}));
  // The start succeeded, so the download path is not entered: no question and no request.
  EXPECT_TRUE(messages.questions.empty());
  EXPECT_TRUE(net.requests.empty());
}

TEST(ShellAddon, DeclinedOrFailedDownloads) {
  TempDir program, downloads, store;
  Registry settings(store.File("registry.conf"));
  // The site stored here shows up in the question's text. It does not alter the list or installer
  // address, which stay at their defaults as checked below.
  RegIniFile(kSettingsKey, settings).WriteString("", kMakerSiteSetting, "http://mirror.test");
  TAddonSetup setup = AddonSetupFromSettings(settings, "", program.Path(), downloads.Path());
  EXPECT_EQ(setup.UpgradeList, kDefaultUpgradeList);
  EXPECT_EQ(setup.InstallerAddress, kDefaultAddonInstaller);
  EXPECT_EQ(setup.Password, kDefaultFtpPassword);
  ScriptedMessages messages;
  FakeNet net;

  messages.Answer(mrNo);
  RunShellAddon(net, setup, false);
  ASSERT_EQ(messages.questions.size(), 1u);
  // FakeNet refuses the start, which brings up this question. After No the command ends without a
  // request.
  EXPECT_EQ(messages.questions[0].caption, "Error in running");
  EXPECT_EQ(messages.questions[0].text,
            "Unable to run GlintIcon!\r\rThe program file GlintIcon.EXE may be missing or corrupted.\r\rDo you wish "
            "to download a copy of GlintIcons\rfrom our web site at http://mirror.test");
  EXPECT_TRUE(net.requests.empty());

  // No list: nothing more.
  messages.Answer(mrYes);
  RunShellAddon(net, setup, false);
  // The list was asked for and did not come, so the command stops there without trying the default
  // installer and without an alert.
  ASSERT_EQ(net.requests.size(), 1u);
  EXPECT_EQ(net.requests[0].url, kDefaultUpgradeList);
  EXPECT_TRUE(messages.alerts.empty());

  // A list that names no add-on: the default installer, which does not come.
  net.files[kDefaultUpgradeList] = {};
  messages.Answer(mrYes);
  RunShellAddon(net, setup, true);
  // One request from the run before, then the list and the installer. The empty entry makes the
  // list a successful download of zero bytes, which is not the same as a missing list: the command
  // goes on to the default address.
  ASSERT_EQ(net.requests.size(), 3u);
  EXPECT_EQ(net.requests[2].url, kDefaultAddonInstaller);
  EXPECT_EQ(net.requests[2].user, "anonymous");
  EXPECT_EQ(net.requests[2].password, kDefaultFtpPassword);
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Downloading GlintIcons failed");
  EXPECT_EQ(messages.alerts[0].text, "The process has been terminated.");
  // A failed installer download leaves no partial file in either folder.
  EXPECT_TRUE(FilesIn(downloads.Path()).empty());
  EXPECT_TRUE(FilesIn(program.Path()).empty());
}

// One record of the add-on list, written by Python's struct so the layout is checked by a
// reader other than ours.
std::string PythonRecord(const std::string& name, int nameLength, const std::string& address, int addressLength) {
  // The "<" turns off padding, so a record is 1 + 45 + 1 + 514 + 1 + 501 = 1063 bytes. Python
  // fills short strings with zeros and cuts long ones to the field. The lengths are passed apart
  // from the texts so that a test can make the two disagree.
  return "struct.pack('<B45sB514sB501s', " + std::to_string(nameLength) + ", b'" + name + "', 3, b'new', " +
         std::to_string(addressLength) + ", b'" + address + "')";
}

// The script goes through the shell in double quotes with its texts in single quotes, so paths,
// names and addresses must not contain either, nor characters the shell expands. No records give
// an empty file. The function returns void because ASSERT_EQ requires it, and a failure there
// leaves this helper, not the calling test.
void WriteAddonList(const std::string& path, const std::vector<std::string>& records) {
  std::string script = "import struct; data = b''.join([";
  for (const std::string& r : records) script += r + ",";
  script += "]); open('" + path + "', 'wb').write(data)";
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"" + script + "\""), 0) << script;
}

#ifdef TESS_NET
TEST(ShellAddon, AddonListsThroughTessNet) {
  // Both addresses are 21 characters long, the length written in their records.
  const std::string a = "http://a.test/one.exe", b = "http://b.test/two.exe";
  // Fills the 45-byte name field completely, while its record claims a length of 255, beyond the
  // field's end.
  const std::string longName = std::string(45, 'X');
  // The first part has 14 characters, so the address comes to 14 + 241 = 255, the largest value
  // its length byte can hold.
  const std::string longest = "http://a.test/" + std::string(255 - 14, 'x');
  // The last complete record with a matching name and a non-empty address wins. Names are compared
  // without regard to case but over their full stated length, so "GLINTICONS " with 11 characters
  // does not match. Where no record qualifies, the default installer is the answer.
  struct Case {
    const char* name;
    std::vector<std::string> records;
    int cut;  // bytes taken off the end
    std::string expected;
  } cases[] = {
      {"two matches give the second",
       {PythonRecord("GLINTICONS", 10, a, 21), PythonRecord("GLINTICONS", 10, b, 21)},
       0,
       b},
      {"mixed case", {PythonRecord("Other", 5, a, 21), PythonRecord("GlintIcons", 10, b, 21)}, 0, b},
      {"empty address keeps the earlier",
       {PythonRecord("glinticons", 10, a, 21), PythonRecord("GLINTICONS", 10, "", 0)},
       0,
       a},
      {"overlong name length matches nothing", {PythonRecord(longName, 255, a, 21)}, 0, kDefaultAddonInstaller},
      {"longest address", {PythonRecord("GLINTICONS", 10, longest, 255)}, 0, longest},
      {"a cut record ends the list",
       {PythonRecord("GLINTICONS", 10, a, 21), PythonRecord("GLINTICONS", 10, b, 21)},
       1,
       a},
      {"a cut first record", {PythonRecord("GLINTICONS", 10, a, 21)}, 500, kDefaultAddonInstaller},
      {"record name padded", {PythonRecord("GLINTICONS ", 11, a, 21)}, 0, kDefaultAddonInstaller},
      {"empty list", {}, 0, kDefaultAddonInstaller},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string list = dir.File("upgrades.txt");
    WriteAddonList(list, c.records);
    // Taking one byte off two records leaves one whole record and 1062 bytes, so the second must
    // be ignored and the first one's address is expected.
    fs::resize_file(list, fs::file_size(list) - c.cut);
    // Checks the test data itself, and with it that Python's layout has the size the reader
    // expects. The outer remainder is there for an uncut list, where both sides must be 0 and not
    // the record size.
    EXPECT_EQ(fs::file_size(list) % kAddonRecordSize, (kAddonRecordSize - c.cut) % kAddonRecordSize);
    std::string out;
    ASSERT_EQ(RunCommand(std::string(TESS_NET) + " addon-list " + list, &out), 0);
    EXPECT_EQ(out, c.expected + "\n");
  }
}
#endif

TEST(ShellAddon, InstallerIsSavedNotStarted) {
  REQUIRE_PYTHON_MODULE("http.server");
  TempDir site, program, downloads;
  // Plain text stands in for the installer, so the bytes can be compared and there is nothing to
  // run.
  const std::vector<uint8_t> installer = Bytes("MZ not to be run");
  fs::create_directories(site.File("addons"));
  WriteBytes(site.File("addons/GlintIcons_Addon.exe"), installer);
  LoopbackServer server("http", site.Path());
  ASSERT_TRUE(server.Running());
  // The stated length is taken from the same address that is written, since the server's port can
  // change its length. It has to fit in one byte.
  WriteAddonList(site.File("upgrades.txt"),
                 {PythonRecord("GlintIcons", 10, server.Url("http", "/addons/GlintIcons_Addon.exe"),
                               static_cast<int>(server.Url("http", "/addons/GlintIcons_Addon.exe").size()))});
  ScriptedMessages messages;
  messages.Answer(mrYes);
  // Downloads are real, but Start still returns false; the refused start is what leads to the
  // question answered with Yes above.
  LoopbackNet net;
  TAddonSetup setup;
  setup.ProgramFolder = program.Path();
  // A folder that does not exist yet, so saving the installer includes creating it.
  setup.DownloadFolder = downloads.File("Downloads");
  // InstallerAddress is left alone, as the address comes from the list's record.
  setup.UpgradeList = server.Url("http", "/upgrades.txt");
  RunShellAddon(net, setup, false);
  const std::string saved = downloads.File("Downloads/GlintIcons_Addon.exe");
  EXPECT_EQ(ReadBytes(saved), installer);
  ASSERT_EQ(net.starts.size(), 1u);  // the add-on's own attempt only
  EXPECT_EQ(net.starts[0].first, program.File("GlintIcon.Exe"));
  ASSERT_EQ(messages.alerts.size(), 1u);
  // Only the path is looked for: the user must be told where the installer was saved, while the
  // wording around it may change.
  EXPECT_NE(messages.alerts[0].text.find(saved), std::string::npos) << messages.alerts[0].text;
  EXPECT_TRUE(FilesIn(program.Path()).empty());
}

// ---------------------------------------------------------------- icon cache

TEST(IconCache, StartsTheDesktopsUpdateAndIgnoresFailures) {
  // startWorks is false, so this call already covers a start that is refused; the one further down
  // covers a start that throws.
  FakeNet net;
  RebuildWindowsIconCache(net);
  ASSERT_EQ(net.starts.size(), 1u);
  EXPECT_EQ(net.starts[0].first, "xdg-icon-resource");
  EXPECT_EQ(net.starts[0].second, std::vector<std::string>{"forceupdate"});

  // Overrides Start alone to throw, which shows that the exception is swallowed inside
  // RebuildWindowsIconCache and does not reach the menu command's caller.
  struct Throwing : FakeNet {
    bool Start(const std::string&, const std::vector<std::string>&) override { throw std::runtime_error("no"); }
  } throwing;
  EXPECT_NO_THROW(RebuildWindowsIconCache(throwing));

  // The program the command starts is there (the set-up script installs it).
  EXPECT_TRUE(HaveProgram("xdg-icon-resource"));
}

TEST(InternetCommands, ItemsAreAvailableWithoutADocument) {
  ScriptedMessages messages;
  auto* form = new TMainForm({"tessarine"});
  form->DontSaveSettings = true;
  // The order is fixed: the internet commands need the object returned here, and the states are
  // refreshed after both are installed so that the new items are included.
  TDocumentCommands& commands = InstallDocumentCommands(*form);
  InstallInternetCommands(*form, commands);
  form->RefreshCommandStates();
  for (const char* item : {"OpenImagefromInternet1", "Openfavoritesiconfromurlsite1", "ChangeWindowsShellIcons1",
                           "ChangeWindowsCursors1", "RebuildWindowsIconCache1"}) {
    // ASSERT, not EXPECT: the next line uses the pointer, so a missing item has to end the test
    // here.
    ASSERT_NE(form->MenuItem(item), nullptr) << item;
    EXPECT_TRUE(form->MenuItem(item)->isEnabled()) << item;
  }
  form->close();
  delete form;
}

}  // namespace

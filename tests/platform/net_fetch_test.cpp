// Downloads over http and ftp from servers on the loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/net/curl_library.h"
#include "platform/net/internet_address.h"
#include "platform/net/internet_fetch.h"
#include "tests/platform/net_loopback.h"
#include "tests/support/test_support.h"

namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
  return v;
}

// A folder with the files the servers hand out.
struct ServedFiles {
  TempDir dir;
  ServedFiles() {
    for (size_t n : {0, 300, 1024, 3072}) WriteBytes(dir.File("f" + std::to_string(n) + ".bin"), Pattern(n));
    std::filesystem::create_directories(dir.File("sub/deeper"));
    WriteBytes(dir.File("sub/deeper/icon.ico"), Pattern(766));
  }
};

struct Outcome {
  bool ok = false;
  std::string error;
  std::vector<uint8_t> bytes;
};

Outcome Fetch(const std::string& url, const std::string& user = "anonymous",
              const std::string& password = kDefaultFtpPassword, const FetchHooks& hooks = {},
              const FetchLimits& limits = {}) {
  Outcome o;
  o.ok = FetchInternetFile(o.error, url, user, password, kTestPatienceMs, std::nullopt, o.bytes, "", hooks, limits);
  return o;
}

}  // namespace

TEST(InternetAddress, CredentialsNeverShown) {
  struct Case {
    const char* url;
    const char* clean;
    const char* shown;
  } cases[] = {
      {"http://host/a.ico", "http://host/a.ico", "http://host/a.ico"},
      {"ftp://bob:pw@host/dir/a.ico", "ftp://host/dir/a.ico", "host/dir/a.ico"},
      {"ftp://bob:p@ss@host/a.ico", "ftp://host/a.ico", "host/a.ico"},
      {"http://host/mail@home.ico", "http://host/mail@home.ico", "http://host/mail@home.ico"},
      {"http://host/Vask3/setup", "http://host/Vask3/setup", "Vask3.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutCredentials(c.url), c.clean) << c.url;
    EXPECT_EQ(ShownDownloadTarget(c.url), c.shown) << c.url;
  }
  // Addresses of odd shapes that the parser still takes: the password goes all the same.
  for (const char* url : {"ftp:/bob:hunter2@host/a.ico", "HTTP://bob:hunter2@host", "ftp://bob:hunter2@host/a?b://c",
                          "http://:hunter2@host/"}) {
    EXPECT_EQ(WithoutCredentials(url).find("hunter2"), std::string::npos) << url;
    EXPECT_EQ(ShownDownloadTarget(url).find("hunter2"), std::string::npos) << url;
  }
}

TEST(InternetAddress, SplitsFolderAndFileWithEscapesDecoded) {
  InternetAddress a = ParseInternetAddress("FTP://u:p%40x@host:2121/pub/my%20icons/a%20b.ico");
  ASSERT_TRUE(a.valid);
  EXPECT_EQ(a.scheme, "ftp");
  EXPECT_EQ(a.host, "host");
  EXPECT_EQ(a.port, 2121);
  EXPECT_EQ(a.user, "u");
  EXPECT_EQ(a.password, "p@x");
  EXPECT_EQ(a.directory, "/pub/my icons/");
  EXPECT_EQ(a.fileName, "a b.ico");
  EXPECT_EQ(ParseInternetAddress("ftp://host").path, "");
  EXPECT_FALSE(ParseInternetAddress("not an address").valid);
}

TEST(FetchInternetFile, RefusesSchemesOtherThanHttpAndFtp) {
  for (const char* url : {"https://127.0.0.1:1/a.ico", "file:///etc/passwd", "gopher://127.0.0.1/x", "a.ico"}) {
    Outcome o = Fetch(url);
    EXPECT_FALSE(o.ok) << url;
    EXPECT_EQ(o.error, std::string("Could not validate ") + url);
    EXPECT_TRUE(o.bytes.empty());
  }
  // The credentials of a refused address stay out of the message too.
  EXPECT_EQ(Fetch("https://bob:hunter2@example.org/a.ico").error, "Could not validate https://example.org/a.ico");
}

TEST(FetchInternetFile, HttpFilesOfEverySizeArriveWhole) {
  REQUIRE_PYTHON_MODULE("http.server");
  ServedFiles files;
  LoopbackServer server("http", files.dir.Path());
  ASSERT_TRUE(server.Running());
  for (size_t n : {0, 300, 1024, 3072}) {
    std::string name = "/f" + std::to_string(n) + ".bin";
    // The bytes are appended after what the stream already holds.
    std::vector<uint8_t> stream = {'x', 'y'};
    std::string error = "untouched";
    ASSERT_TRUE(FetchInternetFile(error, server.Url("http", name), "", "", kTestPatienceMs, std::nullopt, stream, ""))
        << name << ": " << error;
    EXPECT_EQ(error, "untouched");
    std::vector<uint8_t> expected = {'x', 'y'};
    std::vector<uint8_t> body = Pattern(n);
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(stream, expected) << name;
  }
  // A redirect to a file of the same site is followed.
  EXPECT_EQ(Fetch(server.Url("http", "/moved")).bytes, Pattern(1024));
}

TEST(FetchInternetFile, HttpFailuresSaveNothingAndSayWhy) {
  REQUIRE_PYTHON_MODULE("http.server");
  ServedFiles files;
  LoopbackServer server("http", files.dir.Path());
  ASSERT_TRUE(server.Running());
  FetchLimits small;
  small.maxBytes = 2000;
  struct Case {
    std::string path;  // on the loopback server, or a whole address
    std::string reason;
    FetchLimits limits;
  } cases[] = {
      {"/missing.ico", "the server answered with status 404", {}},  // an error page is no file
      {"/cut/2000", "the connection closed before the whole file came", {}},
      {"/loop", "redirected too often", {}},
      {"/to-https", "redirected to another scheme", {}},
      {"/garbage", "the server's reply is not HTTP", {}},
      // The status left behind is the redirect's; what failed is the address it led to.
      {"/to-closed", "the server could not be reached (redirected to http://127.0.0.1:1/a.ico)", {}},
      {"/f3072.bin", "the file is too large (over 2000 bytes)", small},     // announced length
      {"/unsized/3000", "the file is too large (over 2000 bytes)", small},  // none announced
      {"http://127.0.0.1:1/a.ico", "the server could not be reached", {}},
  };
  for (const Case& c : cases) {
    const std::string url = c.path[0] == '/' ? server.Url("http", c.path) : c.path;
    Outcome o = Fetch(url, "", "", {}, c.limits);
    EXPECT_FALSE(o.ok) << url;
    EXPECT_EQ(o.error, "Could not get internet file from " + url + "\n" + c.reason);
    // What came before the failure may stay in the stream, but never beyond the limit.
    EXPECT_LE(static_cast<int64_t>(o.bytes.size()), c.limits.maxBytes) << url;
    if (c.path == "/missing.ico") {
      EXPECT_TRUE(o.bytes.empty());
    }
  }
  // Just within the limit is not too large, with or without an announced length.
  small.maxBytes = 3072;
  EXPECT_TRUE(Fetch(server.Url("http", "/f3072.bin"), "", "", {}, small).ok);
  small.maxBytes = 3000;
  EXPECT_TRUE(Fetch(server.Url("http", "/unsized/3000"), "", "", {}, small).ok);
}

TEST(FetchInternetFile, AnnouncedLengthIsReservedOnceAndSinkGetsTheBlocksUnderTheLimit) {
  REQUIRE_PYTHON_MODULE("http.server");
  ServedFiles files;
  LoopbackServer server("http", files.dir.Path());
  ASSERT_TRUE(server.Running());
  // The memory stream never grows by doubling (holding the old and the new block at once)
  // when the length is known.
  Outcome o = Fetch(server.Url("http", "/f3072.bin"));
  ASSERT_TRUE(o.ok) << o.error;
  EXPECT_EQ(o.bytes.capacity(), 3072u);

  // A sink sees the file block by block; an unannounced length meets the limit there.
  for (const char* path : {"/f3072.bin", "/unsized/30000"}) {
    FetchLimits limits;
    limits.maxBytes = 2500;
    int64_t announced = -1;
    size_t stored = 0;
    FetchSink sink;
    sink.sized = [&](int64_t length) { announced = length; };
    sink.write = [&](const uint8_t*, size_t size, std::string&) {
      stored += size;
      return true;
    };
    std::string error;
    EXPECT_FALSE(FetchInternetFileTo(error, server.Url("http", path), "", "", kTestPatienceMs, std::nullopt, sink, "",
                                     {}, limits));
    EXPECT_NE(error.find("\nthe file is too large (over 2500 bytes)"), std::string::npos) << path << ": " << error;
    EXPECT_LE(stored, 2500u) << path;
    EXPECT_EQ(announced, -1) << path;  // an announced length above the limit is never reserved
  }
  // A sink that cannot store a block ends the download with its reason.
  FetchSink full;
  full.write = [](const uint8_t*, size_t, std::string& reason) {
    reason = "the disk is full";
    return false;
  };
  std::string error;
  const std::string url = server.Url("http", "/f3072.bin");
  EXPECT_FALSE(FetchInternetFileTo(error, url, "", "", kTestPatienceMs, std::nullopt, full, ""));
  EXPECT_EQ(error, "Could not get internet file from " + url + "\nthe disk is full");
}

TEST(FetchInternetFile, StalledServersAreGivenUpAfterTheTimeOut) {
  REQUIRE_PYTHON_MODULE("pyftpdlib");
  TempDir empty;
  ServedFiles files;
  WriteBytes(files.dir.File("big.bin"), Pattern(300000));
  LoopbackServer web("http", files.dir.Path());
  LoopbackServer silent("silent", empty.Path());
  LoopbackServer slowFtp("ftp-slow", files.dir.Path());
  ASSERT_TRUE(web.Running() && silent.Running() && slowFtp.Running());
  const std::string silentHttp = silent.Url("http", "/a.ico"), trickle = web.Url("http", "/trickle"),
                    slowFile = slowFtp.Url("ftp", "/big.bin");
  struct Case {
    std::string url;
    std::string error;
  } cases[] = {
      // Accepts and never answers.
      {silentHttp, "Could not get internet file from " + silentHttp + "\nthe server did not answer within 1 second"},
      {silent.Url("ftp", "/a.ico"), "Connection to Server:127.0.0.1 failed\nthe server did not answer within 1 second"},
      // Two bytes a second, or a first block and then hardly anything.
      {trickle,
       "Could not get internet file from " + trickle + "\nthe transfer stalled: less than 1 KB came in 1 second"},
      {slowFile,
       "Could not get internet file from " + slowFile + "\nthe transfer stalled: less than 1 KB came in 1 second"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> stream;
    std::string error;
    EXPECT_FALSE(FetchInternetFile(error, c.url, "", "", 1000, std::nullopt, stream, ""));
    EXPECT_EQ(error, c.error);
  }
}

TEST(FetchInternetFile, ASteadyTrickleEndsAtTheDeadline) {
  REQUIRE_PYTHON_MODULE("http.server");
  ServedFiles files;
  LoopbackServer server("http", files.dir.Path());
  ASSERT_TRUE(server.Running());
  // 2 KB every tenth of a second, for ever: never stalled, never done. A tiny deadline, as the
  // default one of half an hour would hold the test as long.
  FetchLimits limits;
  limits.totalMs = 300;
  for (const char* path : {"/steady", "/to-steady"}) {
    const std::string url = server.Url("http", path);
    Outcome o = Fetch(url, "", "", {}, limits);
    EXPECT_FALSE(o.ok) << path;
    EXPECT_EQ(o.error, "Could not get internet file from " + url + "\nthe download took longer than 300 ms");
  }
  EXPECT_EQ(FetchLimits().totalMs, kMaxDownloadMs);
  // The deadline leaves a download that ends in time alone. A busy machine's loopback server
  // answers such a download in more than 300 ms now and then: its deadline is far above that.
  limits.totalMs = kTestPatienceMs;
  EXPECT_TRUE(Fetch(server.Url("http", "/f3072.bin"), "", "", {}, limits).ok);
}

TEST(FetchInternetFile, HttpReportsProgressWithoutCredentials) {
  REQUIRE_PYTHON_MODULE("http.server");
  ServedFiles files;
  LoopbackServer server("http", files.dir.Path());
  ASSERT_TRUE(server.Running());
  std::string url = "http://bob:hunter2@127.0.0.1:" + std::to_string(server.Port()) + "/f3072.bin";
  std::string target, lastText;
  std::vector<std::string> texts;
  int finished = 0;
  FetchHooks hooks;
  hooks.started = [&](const std::string& t) { target = t; };
  hooks.progress = [&](int64_t, const std::string& text) {
    texts.push_back(text);
    return true;
  };
  hooks.finished = [&] { ++finished; };
  std::vector<std::string> trace;
  hooks.trace = [&](const std::string& line) { trace.push_back(line); };
  std::vector<uint8_t> stream;
  std::string error;
  ASSERT_TRUE(FetchInternetFile(error, url, "", "", kTestPatienceMs, std::nullopt, stream, "3 KB", hooks)) << error;
  EXPECT_EQ(target, "127.0.0.1:" + std::to_string(server.Port()) + "/f3072.bin");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.back(), "bytes received: 3072 out of 3 KB");
  EXPECT_EQ(finished, 1);
  bool sawAgent = false;
  for (const std::string& line : trace) {
    EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    EXPECT_EQ(line.find("Authorization"), std::string::npos) << line;
    if (line == "User-Agent: DarEdadUri") sawAgent = true;
  }
  EXPECT_TRUE(sawAgent);
  EXPECT_EQ(DownloadProgressText(12, ""), "bytes received: 12");
}

TEST(FetchInternetFile, CancelStopsTheTransferAndFails) {
  REQUIRE_PYTHON_MODULE("http.server");
  ServedFiles files;
  LoopbackServer server("http", files.dir.Path());
  ASSERT_TRUE(server.Running());
  const std::string url = server.Url("http", "/slow");
  FetchHooks hooks;
  int finished = 0;
  hooks.progress = [&](int64_t received, const std::string&) { return received == 0; };
  hooks.finished = [&] { ++finished; };
  // Left alone the transfer would run most of a minute and succeed: the failure is the cancel's.
  Outcome o = Fetch(url, "", "", hooks);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, "Could not get internet file from " + url + "\nthe download was cancelled");
  EXPECT_FALSE(o.bytes.empty());  // what came before Cancel stays in the stream
  EXPECT_EQ(finished, 1);
}

TEST(FetchInternetFile, FtpSessionSteps) {
  REQUIRE_PYTHON_MODULE("pyftpdlib");
  ServedFiles files;
  LoopbackServer server("ftp", files.dir.Path());
  ASSERT_TRUE(server.Running());
  auto url = [&](const std::string& path) { return server.Url("ftp", path); };
  struct Case {
    std::string url, user, password;
    std::vector<uint8_t> bytes;  // expected on success
    std::string error;           // expected on failure
  } cases[] = {
      {url("/f1024.bin"), "anonymous", kDefaultFtpPassword, Pattern(1024), ""},
      {url("/f300.bin"), "", "", Pattern(300), ""},
      {url("/f0.bin"), "anonymous", kDefaultFtpPassword, {}, ""},
      {url("/sub/deeper/icon.ico"), "tess", "secret", Pattern(766), ""},
      {url("/f1024.bin"), "tess", "wrong", {}, "Connection to Server:127.0.0.1 failed"},
      {url("/nowhere/f1024.bin"), "tess", "secret", {}, "Could not change directory"},
      {url(""), "tess", "secret", {}, "Could not change directory"},
      {url("/sub/missing.ico"), "tess", "secret", {}, "Could not get internet file from " + url("/sub/missing.ico")},
      {url("/sub/"), "tess", "secret", {}, "Could not get internet file from " + url("/sub/")},
      {"ftp://127.0.0.1:1/a.ico", "tess", "secret", {}, "Connection to Server:127.0.0.1 failed"},
  };
  for (const Case& c : cases) {
    Outcome o = Fetch(c.url, c.user, c.password);
    EXPECT_EQ(o.ok, c.error.empty()) << c.url << " " << c.user << ": " << o.error;
    if (c.error.empty())
      EXPECT_EQ(o.bytes, c.bytes) << c.url;
    else
      EXPECT_EQ(o.error, c.error) << c.url;
    EXPECT_EQ(o.error.find(c.password.empty() ? "\x01" : c.password), std::string::npos);
  }
}

#ifdef TESS_NET
TEST(TessNet, FetchWritesTheFileOrReportsTheError) {
  REQUIRE_PYTHON_MODULE("http.server");
  ServedFiles files;
  LoopbackServer server("http", files.dir.Path());
  ASSERT_TRUE(server.Running());
  TempDir out;
  std::string log;
  std::string ok = std::string(TESS_NET) + " fetch " + server.Url("http", "/f3072.bin") + " " + out.File("a.bin");
  EXPECT_EQ(RunCommand(ok), 0);
  EXPECT_EQ(ReadBytes(out.File("a.bin")), Pattern(3072));
  // A failed fetch leaves the old file as it was and says why on standard error.
  std::string missing = server.Url("http", "/gone.bin");
  EXPECT_EQ(RunCommand(std::string(TESS_NET) + " fetch " + missing + " " + out.File("a.bin") + " 2>&1", &log), 1);
  EXPECT_EQ(log, "Could not get internet file from " + missing + "\nthe server answered with status 404\n");
  EXPECT_EQ(ReadBytes(out.File("a.bin")), Pattern(3072));
  EXPECT_EQ(RunCommand(std::string(TESS_NET) + " fetch https://127.0.0.1/x " + out.File("b.bin") + " 2>&1", &log), 1);
  EXPECT_EQ(log, "Could not validate https://127.0.0.1/x\n");
  EXPECT_FALSE(std::filesystem::exists(out.File("b.bin")));
}

TEST(TessNet, FetchStopsAtTheLimitAndOnAStall) {
  REQUIRE_PYTHON_MODULE("http.server");
  ServedFiles files;
  LoopbackServer server("http", files.dir.Path());
  ASSERT_TRUE(server.Running());
  TempDir out;
  WriteBytes(out.File("a.bin"), Pattern(10));
  std::string log;
  // The file goes to the disk as it comes: one of unannounced length ends at the limit and
  // the old file stays, with no partial copy left beside it.
  const std::string unsized = server.Url("http", "/unsized/5000");
  EXPECT_EQ(RunCommand(std::string(TESS_NET) + " fetch " + unsized + " " + out.File("a.bin") + " max=4000 2>&1", &log),
            1);
  EXPECT_EQ(log, "Could not get internet file from " + unsized + "\nthe file is too large (over 4000 bytes)\n");
  EXPECT_EQ(ReadBytes(out.File("a.bin")), Pattern(10));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.Path()), {}), 1);
  EXPECT_EQ(RunCommand(std::string(TESS_NET) + " fetch " + unsized + " " + out.File("a.bin") + " max=5000"), 0);
  EXPECT_EQ(ReadBytes(out.File("a.bin")), std::vector<uint8_t>(5000, 'u'));

  // The time-out given on the command line bounds a trickle.
  const std::string trickle = server.Url("http", "/trickle");
  EXPECT_EQ(
      RunCommand(std::string(TESS_NET) + " fetch " + trickle + " " + out.File("b.bin") + " timeout=1000 2>&1", &log),
      1);
  EXPECT_EQ(
      log, "Could not get internet file from " + trickle + "\nthe transfer stalled: less than 1 KB came in 1 second\n");
  EXPECT_FALSE(std::filesystem::exists(out.File("b.bin")));

  // A server that sends just enough never to stall ends at the deadline, for the fetch and for
  // the favourites-icon routine's three downloads. (The outer bound only keeps a failing build
  // from hanging the run.)
  const std::string steady = server.Url("http", "/steady");
  EXPECT_EQ(RunCommand(PatienceTimeout() + std::string(TESS_NET) + " fetch " + steady + " " + out.File("b.bin") +
                           " deadline=300 2>&1",
                       &log),
            1);
  EXPECT_EQ(log, "Could not get internet file from " + steady + "\nthe download took longer than 300 ms\n");
  EXPECT_FALSE(std::filesystem::exists(out.File("b.bin")));
  EXPECT_EQ(RunCommand(PatienceTimeout() + std::string(TESS_NET) + " favicon " + steady +
                           " index.html temp=" + out.Path() + " deadline=300 2>&1",
                       &log),
            1);
  EXPECT_EQ(log, "Could not open internet connection\n");
}

// The favourites-icon routine's downloads share one deadline: a site whose favicon never ends
// uses the whole of it, and the page is then not asked for at all.
TEST(TessNet, FaviconDownloadsShareOneDeadline) {
  REQUIRE_PYTHON_MODULE("http.server");
  TempDir served, out;
  WriteText(served.File("index.html"), "<html></html>");
  LoopbackServer server("http-logged", served.Path());
  ASSERT_TRUE(server.Running());
  std::string log;
  EXPECT_EQ(RunCommand(PatienceTimeout() + std::string(TESS_NET) + " favicon " + server.Url("http", "/steady") +
                           " index.html temp=" + out.Path() + " deadline=300 2>&1",
                       &log),
            1);
  EXPECT_EQ(log, "Could not open internet connection\n");
  const std::vector<uint8_t> asked = ReadBytes(served.File("requests.log"));
  EXPECT_EQ(std::string(asked.begin(), asked.end()), "/steady/favicon.ico\n");
}
#endif

TEST(InternetAddress, NetworkLibraryOpensAtTheFirstUseOnly) {
  // In a process of its own, started afresh: a program linking the platform library starts
  // without libcurl (and the libraries it pulls in) and opens it when it first needs it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto mapped = [] {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
      if (line.find("/libcurl") != std::string::npos) return true;
    return false;
  };
  EXPECT_EXIT(
      {
        if (mapped() || CurlLoaded()) std::_Exit(1);
        const InternetAddress a = ParseInternetAddress("http://user:secret@example.org:8080/pub/a.ico");
        if (!a.valid || a.host != "example.org" || a.port != 8080 || a.fileName != "a.ico") std::_Exit(2);
        std::_Exit(mapped() && CurlLoaded() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

#include "shell/instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "shell/handover.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::string EditorProgram() {
  // The tests lie in build/tests, the programs in build/bin.
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/tessarine").string();
}

// Runs the event loop until done() holds or kTestPatienceMs pass; the caller checks the outcome.
void WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < kTestPatienceMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Sets environment variables for one test and puts the old values back afterwards.
class EnvGuard {
 public:
  void Set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::chmod(runtime_.Path().c_str(), 0700);
    env_.Set("XDG_RUNTIME_DIR", runtime_.Path().c_str());
  }
  TempDir runtime_;
  EnvGuard env_;
};

TEST_F(InstanceTest, SocketLivesInAPrivateFolder) {
  TInstanceServer server;
  std::string reason;
  ASSERT_TRUE(server.Listen({}, &reason)) << reason;
  EXPECT_EQ(server.Path(), runtime_.File("tessarine7/handover-" + InstanceDisplayKey()));
  struct stat st {};
  ASSERT_EQ(::stat(runtime_.File("tessarine7").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A second listener on the same path is refused while the first runs.
  TInstanceServer second;
  EXPECT_FALSE(second.Listen({}, &reason));
}

TEST_F(InstanceTest, EachDisplayHasItsOwnChannel) {
  struct Case {
    const char* x1;
    const char* wayland1;
    const char* x2;
    const char* wayland2;
    bool shared;
  } cases[] = {
      {":57", nullptr, ":58", nullptr, false},
      {":57", nullptr, ":57.0", nullptr, true},  // screens of one server
      {"unix:57.1", nullptr, ":57", nullptr, true},
      {"localhost:10.0", nullptr, ":10", nullptr, false},  // a forwarded remote display
      {":0", "wayland-0", ":0", "wayland-1", false},
      {":0", "wayland-0", ":1", "wayland-0", true},  // Xwayland of the same compositor
      {":0", nullptr, nullptr, nullptr, false},
      {"host/with/slashes:3", nullptr, "host_with_slashes:3", nullptr, false},
  };
  env_.Set("QT_QPA_PLATFORM", "offscreen");
  env_.Set("XDG_SESSION_ID", nullptr);
  for (const Case& c : cases) {
    const std::string what = std::string(c.x1 ? c.x1 : "-") + " / " + (c.x2 ? c.x2 : "-");
    env_.Set("DISPLAY", c.x1);
    env_.Set("WAYLAND_DISPLAY", c.wayland1);
    const std::string first = InstanceSocketPath();
    env_.Set("DISPLAY", c.x2);
    env_.Set("WAYLAND_DISPLAY", c.wayland2);
    const std::string second = InstanceSocketPath();
    EXPECT_EQ(first == second, c.shared) << what << ": " << first << " and " << second;
    for (const std::string& path : {first, second}) {
      const std::string name = path.substr(path.rfind('/') + 1);
      EXPECT_EQ(name.find('/'), std::string::npos) << what;
      EXPECT_LT(path.size(), 100u) << what;  // a socket's name has room for 107 bytes
    }
  }
}

TEST_F(InstanceTest, StartsOnTwoDisplaysDoNotMeet) {
  // No runtime folder: the channel falls back to the temporary folder.
  TempDir temp;
  env_.Set("XDG_RUNTIME_DIR", nullptr);
  env_.Set("TMPDIR", temp.Path().c_str());
  env_.Set("WAYLAND_DISPLAY", nullptr);
  env_.Set("DISPLAY", ":57");
  TInstanceServer on57;
  std::string reason;
  ASSERT_TRUE(on57.Listen({}, &reason)) << reason;
  const std::string folder = temp.File("tessarine7-" + std::to_string(::getuid()));
  EXPECT_EQ(on57.Path().rfind(folder + "/", 0), 0u) << on57.Path();
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A start on :58 finds no copy and becomes the first copy there.
  env_.Set("DISPLAY", ":58");
  EXPECT_EQ(HandOverToRunningCopy({{HandOverRequest::Kind::Text, "a.ico|"}}, {}, kTestPatienceMs),
            HandOverResult::NoRunningCopy);
  TInstanceServer on58;
  ASSERT_TRUE(on58.Listen({}, &reason)) << reason;
  EXPECT_NE(on58.Path(), on57.Path());
}

TEST_F(InstanceTest, UnsafeFoldersAreRefusedOrClosed) {
  const bool root = ::getuid() == 0;
  fs::create_directory(runtime_.File("private"));
  ::chmod(runtime_.File("private").c_str(), 0700);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    bool accepted;
    const char* reason;
  } cases[] = {
      {"missing", [](const std::string&) {}, true, ""},
      {"open to all",
       [](const std::string& f) {
         fs::create_directory(f);
         ::chmod(f.c_str(), 0777);
       },
       true, ""},
      {"group may enter",
       [](const std::string& f) {
         fs::create_directory(f);
         ::chmod(f.c_str(), 0750);
       },
       true, ""},
      {"a file", [](const std::string& f) { WriteText(f, "x"); }, false, "not a folder"},
      {"a link to a private folder",
       [this](const std::string& f) { fs::create_directory_symlink(runtime_.File("private"), f); }, false,
       "not a folder"},
      {"another user's",
       [root](const std::string& f) {
         fs::create_directory(f);
         ::chmod(f.c_str(), 0700);
         if (root && ::chown(f.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
       },
       !root, "another user"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string folder = runtime_.File("case" + std::to_string(n++));
    c.make(folder);
    std::string reason;
    EXPECT_EQ(PrepareInstanceFolder(folder, &reason), c.accepted) << c.what << ": " << reason;
    if (!c.accepted) {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
      continue;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << c.what;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
  }
  // The link's target is left as it was.
  struct stat st {};
  ASSERT_EQ(::stat(runtime_.File("private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(InstanceTest, ASocketLeftByAnotherUserIsReplaced) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // While the folder stood open, another user's program listened at the channel's name.
  const std::string folder = runtime_.File("tessarine7");
  fs::create_directory(folder);
  ::chmod(folder.c_str(), 0777);
  const std::string path = InstanceSocketPath();
  int planted = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(planted, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(planted, 4), 0);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  // A start hands nothing to it and takes the channel over.
  EXPECT_EQ(HandOverToRunningCopy({{HandOverRequest::Kind::Text, "a.ico|"}}, {}, kTestPatienceMs),
            HandOverResult::NoRunningCopy);
  TInstanceServer server;
  std::string reason;
  ASSERT_TRUE(server.Listen({}, &reason)) << reason;
  EXPECT_TRUE(SocketIsOurs(path));
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::close(planted);
}

TEST_F(InstanceTest, NoRunningCopyIsReported) {
  EXPECT_EQ(
      HandOverToRunningCopy({{HandOverRequest::Kind::Text, "a|"}}, runtime_.File("none/handover"), kTestPatienceMs),
      HandOverResult::NoRunningCopy);
}

TEST_F(InstanceTest, RequestsArriveInOrderAndTheSenderWaits) {
  TInstanceServer server;
  ASSERT_TRUE(server.Listen());
  std::vector<std::pair<char, std::string>> got;
  server.SetHandler([&](const HandOverRequest& r) { got.push_back({static_cast<char>(r.kind), r.payload}); });
  // The sender blocks in its own thread of control: run it in a child process.
  pid_t pid = ::fork();
  if (pid == 0) {
    HandOverResult r = HandOverToRunningCopy(
        {{HandOverRequest::Kind::Text, "a.ico|b.ico|"}, {HandOverRequest::Kind::OpenUrl, "c.ico\nd.ico"}}, {},
        kTestPatienceMs);
    ::_exit(r == HandOverResult::HandedOver ? 0 : 3);
  }
  int status = -1;
  WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The sender ends once the names are here; they are opened from the event loop after.
  WaitFor([&] { return got.size() == 3u; });
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], std::make_pair('T', std::string("a.ico|b.ico|")));
  EXPECT_EQ(got[1], std::make_pair('U', std::string("c.ico\nd.ico")));
  EXPECT_EQ(got[2].first, 'S');
}

// A start that hands its names over while the running copy has no handler yet (its window is
// still being made, and a question at its start runs the event loop) is told they are taken:
// they wait for the handler instead of being dropped without a word.
TEST_F(InstanceTest, NamesTakenBeforeThereIsAHandlerWaitForIt) {
  TInstanceServer server;
  ASSERT_TRUE(server.Listen());
  pid_t pid = ::fork();
  if (pid == 0) {
    HandOverResult r = HandOverToRunningCopy({{HandOverRequest::Kind::Text, "a.png|"}}, {}, kTestPatienceMs);
    ::_exit(r == HandOverResult::HandedOver ? 0 : 3);
  }
  int status = -1;
  WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // Everything the answer set going runs now, with nobody to hand the names to.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  std::vector<std::pair<char, std::string>> got;
  server.SetHandler([&](const HandOverRequest& r) { got.push_back({static_cast<char>(r.kind), r.payload}); });
  WaitFor([&] { return got.size() == 2u; });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_pair('T', std::string("a.png|")));
  EXPECT_EQ(got[1].first, 'S');
}

TEST_F(InstanceTest, MalformedFramesEndTheConnection) {
  TInstanceServer server;
  ASSERT_TRUE(server.Listen());
  int calls = 0;
  server.SetHandler([&](const HandOverRequest&) { ++calls; });
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(server.Path()));
  ASSERT_TRUE(socket.waitForConnected(kTestPatienceMs));
  // An unknown kind, then a frame claiming 4 GiB.
  socket.write(QByteArray("X\0\0\0\0", 5));
  socket.write(QByteArray("T\xff\xff\xff\xff", 5));
  socket.flush();
  WaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; });
  EXPECT_EQ(socket.state(), QLocalSocket::UnconnectedState);
  EXPECT_EQ(calls, 0);
}

namespace {

QByteArray FrameBytes(char kind, const QByteArray& payload) {
  QByteArray frame(1, kind);
  const uint32_t n = static_cast<uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) frame.append(static_cast<char>((n >> shift) & 0xFF));
  return frame + payload;
}

// Writes everything while the server in this thread reads, until the server ends the
// connection or all was taken. True when the server ended it.
bool StreamUntilCutOff(QLocalSocket& socket, const QByteArray& head, qint64 junkBytes, const QByteArray& junk) {
  socket.write(head);
  qint64 sent = 0;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kTestPatienceMs && socket.state() == QLocalSocket::ConnectedState) {
    if (sent < junkBytes && socket.bytesToWrite() < 4 * junk.size()) {
      socket.write(junk);
      sent += junk.size();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return socket.state() == QLocalSocket::UnconnectedState;
}

}  // namespace

TEST_F(InstanceTest, OverLongStreamsAreCutOffWithBoundedMemory) {
  // 8 MiB after the end frame, and 8 MiB of frames that name nothing and never end.
  const QByteArray nameless = FrameBytes('T', QByteArray(60000, 'x'));
  struct Case {
    const char* what;
    QByteArray head;
    QByteArray junk;
    bool shown;  // the end frame came before the flood
  } cases[] = {
      {"after the end", FrameBytes('T', "a.ico|") + FrameBytes('E', {}), QByteArray(64 * 1024, 'j'), true},
      {"endless frames", FrameBytes('T', "a.ico|"), nameless, false},
  };
  for (const Case& c : cases) {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen());
    int64_t handed = 0;
    int shows = 0;
    server.SetHandler([&](const HandOverRequest& r) {
      handed += static_cast<int64_t>(r.payload.size());
      if (r.kind == HandOverRequest::Kind::Show) ++shows;
    });
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(server.Path()));
    ASSERT_TRUE(socket.waitForConnected(kTestPatienceMs));
    EXPECT_TRUE(StreamUntilCutOff(socket, c.head, 8 << 20, c.junk)) << c.what;
    WaitFor([&] { return server.OpenConnections() == 0; });
    EXPECT_EQ(server.OpenConnections(), 0u) << c.what;
    // Never more than one read-ahead and one frame of these sizes is held.
    EXPECT_LE(server.PeakBufferedBytes(), 2 * kHandOverReadChunk + nameless.size()) << c.what;
    EXPECT_LE(handed, kMaxHandOverBytes) << c.what;
    QCoreApplication::processEvents();
    EXPECT_EQ(shows, c.shown ? 1 : 0) << c.what;
  }
}

TEST_F(InstanceTest, NamesPastTheLimitAreDroppedAndThePeerCutOff) {
  for (char kind : {'T', 'U'}) {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen());
    std::vector<std::string> names;
    int shows = 0;
    server.SetHandler([&](const HandOverRequest& r) {
      if (r.kind == HandOverRequest::Kind::Show) ++shows;
      const auto split =
          r.kind == HandOverRequest::Kind::Text ? SplitHandOverText(r.payload) : SplitOpenUrlMacro(r.payload);
      names.insert(names.end(), split.begin(), split.end());
    });
    // Fifteen frames of a hundred names each, then the end.
    QByteArray stream;
    int next = 0;
    for (int f = 0; f < 15; ++f) {
      QByteArray payload;
      for (int k = 0; k < 100; ++k) payload += QByteArray::number(next++) + (kind == 'T' ? "|" : "\n");
      stream += FrameBytes(kind, payload);
    }
    stream += FrameBytes('E', {});
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(server.Path()));
    ASSERT_TRUE(socket.waitForConnected(kTestPatienceMs));
    EXPECT_TRUE(StreamUntilCutOff(socket, stream, 0, {})) << kind;
    QCoreApplication::processEvents();
    ASSERT_EQ(names.size(), kMaxHandOverNames) << kind;
    EXPECT_EQ(names.front(), "0");
    EXPECT_EQ(names.back(), std::to_string(kMaxHandOverNames - 1));
    EXPECT_EQ(shows, 0) << kind;  // the end never counted: the peer was cut off before it
  }
}

TEST_F(InstanceTest, SlowAndIdlePeersNeverKeepAStartOut) {
  TInstanceServer server;
  ASSERT_TRUE(server.Listen());
  server.SetReadDeadline(200);
  // A peer that trickles a long frame a byte at a time, for ever: the deadline runs from
  // the connection, so the bytes do not keep it open.
  {
    QLocalSocket slow;
    slow.connectToServer(QString::fromStdString(server.Path()));
    ASSERT_TRUE(slow.waitForConnected(kTestPatienceMs));
    slow.write(QByteArray("T\0\x0f\0\0", 5));
    QElapsedTimer clock;
    clock.start();
    while (slow.state() == QLocalSocket::ConnectedState && clock.elapsed() < kTestPatienceMs) {
      slow.write(QByteArray(1, 'x'));
      slow.flush();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(slow.state(), QLocalSocket::UnconnectedState);
    WaitFor([&] { return server.OpenConnections() == 0; });
    EXPECT_EQ(server.OpenConnections(), 0u);
  }

  // More idle peers than are kept: the oldest make room, none is refused, and a start
  // handing over its files gets through.
  server.SetReadDeadline(60000);
  std::vector<std::string> got;
  server.SetHandler([&](const HandOverRequest& r) { got.push_back(r.payload); });
  std::vector<std::unique_ptr<QLocalSocket>> peers;
  for (size_t i = 0; i < kMaxUnfinishedHandOvers + 8; ++i) {
    peers.push_back(std::make_unique<QLocalSocket>());
    peers.back()->connectToServer(QString::fromStdString(server.Path()));
    ASSERT_TRUE(peers.back()->waitForConnected(kTestPatienceMs));
    WaitFor([&] { return server.OpenConnections() == std::min(i + 1, kMaxUnfinishedHandOvers); });
  }
  EXPECT_EQ(server.OpenConnections(), kMaxUnfinishedHandOvers);
  WaitFor([&] { return peers.front()->state() == QLocalSocket::UnconnectedState; });
  EXPECT_EQ(peers.front()->state(), QLocalSocket::UnconnectedState);
  EXPECT_EQ(peers.back()->state(), QLocalSocket::ConnectedState);

  pid_t pid = ::fork();
  if (pid == 0) {
    HandOverResult r = HandOverToRunningCopy({{HandOverRequest::Kind::Text, "a.ico|"}}, server.Path(), kTestPatienceMs);
    ::_exit(r == HandOverResult::HandedOver ? 0 : 3);
  }
  int status = -1;
  WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "a.ico|");
}

namespace {

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  return addr;
}

// A listening socket at path as another program would leave it; closing it leaves the name
// behind, as a copy that crashed does.
int PlantListener(const std::string& path, int backlog) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un addr = AddressOf(path);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0)
    ADD_FAILURE() << "cannot listen at " << path << ": " << std::strerror(errno);
  return fd;
}

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A peer made of plain socket calls, run in the server's thread: while it waits, the event
// loop runs so the server can answer.
class RawPeer {
 public:
  explicit RawPeer(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    const sockaddr_un addr = AddressOf(path);
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawPeer() { HangUp(); }
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;
  bool Connected() const { return connected_; }
  void HangUp() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Sends all of bytes; false when the server hung up first.
  bool Send(const std::string& bytes) {
    size_t sent = 0;
    QElapsedTimer clock;
    clock.start();
    while (sent < bytes.size() && clock.elapsed() < kTestPatienceMs) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<size_t>(n);
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (n < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return sent == bytes.size();
  }
  // The next byte from the server, or -1 once it hung up.
  int Receive() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kTestPatienceMs) {
      unsigned char b = 0;
      const ssize_t n = ::recv(fd_, &b, 1, 0);
      if (n == 1) return b;
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) return -1;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ADD_FAILURE() << "the server neither answered nor hung up";
    return -1;
  }

 private:
  int fd_;
  bool connected_ = false;
};

std::string WireFrame(char kind, const std::string& payload) {
  return FrameBytes(kind, QByteArray::fromStdString(payload)).toStdString();
}

}  // namespace

TEST_F(InstanceTest, OnlyTheSocketOfAnEndedCopyIsTakenOver) {
  const std::string path = runtime_.File("tessarine7/handover");
  std::string reason;
  ASSERT_TRUE(PrepareInstanceFolder(runtime_.File("tessarine7"), &reason)) << reason;

  // A crashed copy's socket: nobody listens behind the name, so a new copy replaces it and is
  // reached there.
  ::close(PlantListener(path, 4));
  {
    TInstanceServer server;
    ASSERT_TRUE(server.Listen(path, &reason)) << reason;
    std::vector<std::string> got;
    server.SetHandler([&](const HandOverRequest& r) { got.push_back(r.payload); });
    RawPeer peer(path);
    ASSERT_TRUE(peer.Connected());
    ASSERT_TRUE(peer.Send(WireFrame('T', "a.ico|") + WireFrame('E', {})));
    EXPECT_EQ(peer.Receive(), 'D');
    WaitFor([&] { return got.size() == 2u; });
    EXPECT_EQ(got, (std::vector<std::string>{"a.ico|", ""}));
  }
  // The name goes with the listener, so the next start finds no copy.
  EXPECT_EQ(InodeOf(path), 0u);
  EXPECT_EQ(HandOverToRunningCopy({}, path, kTestPatienceMs), HandOverResult::NoRunningCopy);

  // A copy that listens, whether it takes a connection at once or is too busy to: its socket
  // stays, also after the refused listener has gone.
  for (bool busy : {false, true}) {
    const int live = PlantListener(path, busy ? 0 : 4);
    std::vector<std::unique_ptr<RawPeer>> queued;
    while (busy && queued.size() < 64) {
      queued.push_back(std::make_unique<RawPeer>(path));
      if (!queued.back()->Connected()) break;
    }
    if (busy) {
      ASSERT_FALSE(queued.back()->Connected()) << "the backlog never filled";
    }
    const ino_t planted = InodeOf(path);
    {
      TInstanceServer second;
      EXPECT_FALSE(second.Listen(path, &reason)) << busy;
      EXPECT_NE(reason.find("another copy"), std::string::npos) << reason;
    }
    EXPECT_EQ(InodeOf(path), planted) << busy;
    queued.clear();
    ::close(live);
    ::unlink(path.c_str());
  }
}

TEST_F(InstanceTest, ABadPeerIsDroppedAndTheNextStartServed) {
  TInstanceServer server;
  ASSERT_TRUE(server.Listen());
  std::vector<std::string> got;
  server.SetHandler([&](const HandOverRequest& r) {
    if (r.kind == HandOverRequest::Kind::Text) got.push_back(r.payload);
  });
  struct Case {
    const char* what;
    std::string sends;
  } cases[] = {
      {"hangs up at once", ""},
      {"hangs up inside a frame", WireFrame('T', "half.ico|").substr(0, 8)},
      {"hangs up before the end frame", WireFrame('T', "early.ico|")},
      {"sends garbage", "hello, copy"},
      {"sends more than a connection may", WireFrame('E', {}) + std::string(kMaxHandOverBytes + 1, 'j')},
  };
  for (const Case& c : cases) {
    got.clear();
    {
      RawPeer bad(server.Path());
      ASSERT_TRUE(bad.Connected()) << c.what;
      WaitFor([&] { return server.OpenConnections() == 1u; });
      ASSERT_EQ(server.OpenConnections(), 1u) << c.what;
      bad.Send(c.sends);  // the server may hang up midway
    }
    WaitFor([&] { return server.OpenConnections() == 0u; });
    EXPECT_EQ(server.OpenConnections(), 0u) << c.what;
    // Names that arrived whole before the hang-up are still opened; the next start is served.
    RawPeer next(server.Path());
    ASSERT_TRUE(next.Connected()) << c.what;
    ASSERT_TRUE(next.Send(WireFrame('T', "next.ico|") + WireFrame('E', {}))) << c.what;
    EXPECT_EQ(next.Receive(), 'D') << c.what;
    WaitFor([&] { return !got.empty() && got.back() == "next.ico|"; });
    ASSERT_FALSE(got.empty()) << c.what;
    EXPECT_EQ(got.back(), "next.ico|") << c.what;
  }
}

TEST_F(InstanceTest, ASocketNameTooLongIsRefusedWithAReason) {
  // The system keeps 107 bytes of a socket's name; a longer one must not be cut short and
  // reach somebody else's socket.
  const std::string path = runtime_.File(std::string(120, 'n') + "/handover");
  TInstanceServer server;
  std::string reason;
  EXPECT_FALSE(server.Listen(path, &reason));
  EXPECT_NE(reason.find("too long"), std::string::npos) << reason;
  EXPECT_EQ(HandOverToRunningCopy({}, path, kTestPatienceMs), HandOverResult::NoRunningCopy);
}

TEST_F(InstanceTest, TheSenderSucceedsOnlyOnTheAnswer) {
  // A listener of plain socket calls in another thread checks the bytes on the wire and
  // answers as told; -1 hangs up without an answer.
  const std::string path = runtime_.File("handover");
  // More than the system holds for a socket at once: the sender has to wait for room.
  const std::string many = "b.ico\n" + std::string(512 * 1024, 'x');
  for (int answer : {int{'D'}, int{'X'}, -1}) {
    const int listener = PlantListener(path, 4);
    std::string received;
    std::thread first([&] {
      pollfd p{listener, POLLIN, 0};
      if (::poll(&p, 1, kTestPatienceMs) != 1) return;
      const int c = ::accept(listener, nullptr, nullptr);
      // Read up to the end frame; the sender sends nothing after it.
      char buf[16384];
      while (received.size() < 5 || received.compare(received.size() - 5, 5, std::string("E\0\0\0\0", 5)) != 0) {
        p = {c, POLLIN, 0};
        if (::poll(&p, 1, kTestPatienceMs) != 1) break;
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        received.append(buf, static_cast<size_t>(n));
      }
      if (answer >= 0) {
        const char a = static_cast<char>(answer);
        (void)!::send(c, &a, 1, MSG_NOSIGNAL);
      }
      ::close(c);
    });
    const HandOverResult r = HandOverToRunningCopy(
        {{HandOverRequest::Kind::Text, "a.ico|"}, {HandOverRequest::Kind::OpenUrl, many}}, path, kTestPatienceMs);
    first.join();
    EXPECT_EQ(r, answer == 'D' ? HandOverResult::HandedOver : HandOverResult::Failed) << answer;
    const std::string expected = WireFrame('T', "a.ico|") + WireFrame('U', many) + WireFrame('E', {});
    EXPECT_TRUE(received == expected) << answer << ": " << received.size() << " bytes of " << expected.size();
    ::close(listener);
    ::unlink(path.c_str());
  }
}

TEST_F(InstanceTest, SecondStartHandsItsFilesToTheFirstAndEnds) {
  std::string program = EditorProgram();
  if (!fs::exists(program)) GTEST_SKIP() << "editor not built: " << program;
  TInstanceServer first;
  ASSERT_TRUE(first.Listen());
  std::vector<std::string> opened;
  int shows = 0;
  first.SetHandler([&](const HandOverRequest& r) {
    if (r.kind == HandOverRequest::Kind::Show) ++shows;
    for (const std::string& n : SplitHandOverText(r.payload)) opened.push_back(n);
  });
  TempDir work;
  QProcess second;
  second.setWorkingDirectory(QString::fromStdString(work.Path()));
  second.start(QString::fromStdString(program), {"a.ico", "a.ico", "B.ico", "/abs/c.icl,3"});
  ASSERT_TRUE(second.waitForStarted(kTestPatienceMs));
  WaitFor([&] { return second.state() == QProcess::NotRunning; });
  ASSERT_EQ(second.state(), QProcess::NotRunning);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  // Relative names are made absolute against the second start's folder; case and the icon
  // number are kept.
  EXPECT_EQ(opened, (std::vector<std::string>{work.File("a.ico"), work.File("B.ico"), "/abs/c.icl,3"}));
  EXPECT_EQ(shows, 1);

  // A start without arguments only brings the first copy to the front.
  opened.clear();
  second.start(QString::fromStdString(program), {});
  ASSERT_TRUE(second.waitForStarted(kTestPatienceMs));
  WaitFor([&] { return second.state() == QProcess::NotRunning; });
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(shows, 2);
}

TEST_F(InstanceTest, SecondStartEndsWellOnceTheNamesAreTakenWhateverOpeningThemDoes) {
  std::string program = EditorProgram();
  if (!fs::exists(program)) GTEST_SKIP() << "editor not built: " << program;
  TInstanceServer first;
  ASSERT_TRUE(first.Listen());
  QProcess second;
  // Opening the names takes as long as the user does (an import window, a question): here
  // until the second start has ended, whichever comes first.
  bool endedWhileOpening = false;
  std::vector<std::string> opened;
  first.SetHandler([&](const HandOverRequest& r) {
    if (r.kind != HandOverRequest::Kind::Text) return;
    for (const std::string& n : SplitHandOverText(r.payload)) opened.push_back(n);
    WaitFor([&] { return second.state() == QProcess::NotRunning; });
    endedWhileOpening = second.state() == QProcess::NotRunning;
  });
  TempDir work;
  second.setWorkingDirectory(QString::fromStdString(work.Path()));
  second.start(QString::fromStdString(program), {"clip.avi"});
  ASSERT_TRUE(second.waitForStarted(kTestPatienceMs));
  WaitFor([&] { return second.state() == QProcess::NotRunning; });
  ASSERT_EQ(second.state(), QProcess::NotRunning);
  EXPECT_TRUE(endedWhileOpening);
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_EQ(opened, (std::vector<std::string>{work.File("clip.avi")}));
}

TEST(InstancePeer, SameUserIsRecognised) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  EXPECT_TRUE(PeerIsSameUser(fds[0]));
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_FALSE(PeerIsSameUser(-1));
}

TEST(InstancePeer, AnotherUsersPeerIsRejected) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;
  ::chmod(dir.Path().c_str(), 0777);
  std::string path = dir.File("peer.sock");
  int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::chmod(path.c_str(), 0777);
  ASSERT_EQ(::listen(server, 1), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setuid(65534) != 0) ::_exit(2);
    int c = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
    char b;
    (void)::read(c, &b, 1);
    ::_exit(0);
  }
  int conn = ::accept(server, nullptr, nullptr);
  ASSERT_GE(conn, 0);
  EXPECT_FALSE(PeerIsSameUser(conn));
  ::close(conn);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(server);

  // And the channel's own folder keeps other users from reaching the socket at all.
  TempDir runtime;
  ::chmod(runtime.Path().c_str(), 0700);
  TInstanceServer listener;
  ASSERT_TRUE(listener.Listen(runtime.File("tessarine7/handover")));
  pid = ::fork();
  if (pid == 0) {
    if (::setuid(65534) != 0) ::_exit(2);
    int c = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", listener.Path().c_str());
    ::_exit(::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 1 : 0);
  }
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "another user reached the socket";
}

}  // namespace

#include "shell/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/folders.h"
#include "shell/handover.h"

namespace {

constexpr char kEndFrame = 'E';
constexpr char kDoneByte = 'D';

std::string Frame(char kind, const std::string& payload) {
  std::string frame(1, kind);
  uint32_t n = static_cast<uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((n >> shift) & 0xFF);
  frame += payload;
  return frame;
}

bool KnownKind(char kind) {
  return kind == static_cast<char>(HandOverRequest::Kind::Text) ||
         kind == static_cast<char>(HandOverRequest::Kind::OpenUrl) ||
         kind == static_cast<char>(HandOverRequest::Kind::Show) || kind == kEndFrame;
}

// A listener's backlog; a start connects once and the first copy takes it at once, so this
// only has to cover many starts at the same moment.
constexpr int kListenBacklog = 50;
// After running out of descriptors (or memory) the listener pauses this long instead of
// spinning on a socket that stays readable.
constexpr int kAcceptPauseMs = 100;
// How long a start waits for a busy first copy to take its connection.
constexpr int kConnectWaitMs = 2000;

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The socket address of path; false with a reason when the name does not fit (the system
// keeps only 107 bytes of a socket's name) or holds a NUL.
bool SocketAddress(const std::string& path, sockaddr_un* addr, std::string* reason) {
  *addr = {};
  addr->sun_family = AF_UNIX;
  if (path.find('\0') != std::string::npos) {
    if (reason) *reason = "the socket's name holds a NUL character";
    return false;
  }
  if (path.size() >= sizeof addr->sun_path) {
    if (reason)
      *reason = "the socket's name is too long (" + std::to_string(path.size()) + " bytes, at most " +
                std::to_string(sizeof addr->sun_path - 1) + "): " + path;
    return false;
  }
  std::memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

int NewStreamSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
}

enum class ConnectResult { Connected, Busy, Interrupted, Refused };

// One attempt; Busy when a listener is there but its backlog is full.
ConnectResult ConnectOnce(int fd, const sockaddr_un& addr) {
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return ConnectResult::Connected;
  if (errno == EINTR) return ConnectResult::Interrupted;
  return errno == EAGAIN || errno == EWOULDBLOCK ? ConnectResult::Busy : ConnectResult::Refused;
}

// Without waiting: a non-blocking attempt only repeats when a signal broke it off.
ConnectResult ConnectNow(int fd, const sockaddr_un& addr) {
  ConnectResult r;
  do r = ConnectOnce(fd, addr);
  while (r == ConnectResult::Interrupted);
  return r;
}

// Connects, waiting up to waitMs while the listener is too busy to take the connection; the
// socket is non-blocking again afterwards.
bool ConnectWithin(int fd, const sockaddr_un& addr, int waitMs) {
  ConnectResult r = ConnectNow(fd, addr);
  if (r != ConnectResult::Busy) return r == ConnectResult::Connected;
  // A blocking connect sleeps until the backlog has room, for at most the send time-out.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (r == ConnectResult::Busy || r == ConnectResult::Interrupted) {
    const int left = MillisecondsLeft(deadline);
    if (left <= 0) break;
    timeval tv{left / 1000, (left % 1000) * 1000};
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) break;
    r = ConnectOnce(fd, addr);
  }
  if (::fcntl(fd, F_SETFL, flags) != 0) return false;
  return r == ConnectResult::Connected;
}

// Waits until fd is ready for `events` or the deadline passes; false when time ran out or
// the wait failed.
bool WaitReady(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  pollfd p{fd, events, 0};
  const int left = MillisecondsLeft(deadline);
  return left > 0 && (::poll(&p, 1, left) >= 0 || errno == EINTR);
}

// Sends all of data before the deadline; false when the peer went away or time ran out.
bool SendAll(int fd, const std::string& data, std::chrono::steady_clock::time_point deadline) {
  size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    if (!WaitReady(fd, POLLOUT, deadline)) return false;
  }
  return true;
}

// Reads one byte before the deadline; false when the peer hung up first or time ran out.
bool ReceiveByte(int fd, char* byte, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const ssize_t n = ::recv(fd, byte, 1, 0);
    if (n == 1) return true;
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!WaitReady(fd, POLLIN, deadline)) return false;
  }
}

}  // namespace

std::string InstanceDisplayKey() {
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  const std::string platform = env("QT_QPA_PLATFORM");
  const std::string wayland = env("WAYLAND_DISPLAY");
  std::string x = env("DISPLAY");
  std::string key;
  // The display the windows would appear on: Wayland unless the X platform was asked for.
  if (!wayland.empty() && platform.rfind("xcb", 0) != 0) {
    key = "w" + wayland;
  } else if (!x.empty()) {
    // ":57", ":57.0" and "unix:57.1" are screens of one server.
    if (x.rfind("unix:", 0) == 0) x.erase(0, 4);
    const size_t colon = x.rfind(':');
    const size_t dot = x.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) x.erase(dot);
    key = "x" + x;
  } else if (!env("XDG_SESSION_ID").empty()) {
    key = "s" + env("XDG_SESSION_ID");
  } else {
    return "none";
  }
  // The key becomes part of a socket's file name, whose whole path is short.
  std::string safe;
  for (char c : key)
    safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == ':' || c == '+')
                ? c
                : '_';
  if (safe != key || safe.size() > 40) {
    uint32_t hash = 2166136261u;  // FNV-1a keeps names that differ only in replaced characters apart
    for (unsigned char c : key) hash = (hash ^ c) * 16777619u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    safe = safe.substr(0, 31) + "~" + hex;
  }
  return safe;
}

std::string InstanceSocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  if (runtime && *runtime)
    folder = JoinFsPath(runtime, "tessarine7");
  else
    folder = JoinFsPath(SystemTempFolder(), "tessarine7-" + std::to_string(::getuid()));
  return JoinFsPath(folder, "handover-" + InstanceDisplayKey());
}

bool PrepareInstanceFolder(const std::string& folder, std::string* reason) {
  auto fail = [&](const std::string& why) {
    if (reason) *reason = why + ": " + folder;
    return false;
  };
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail("cannot make the folder");
  // Everything is checked and mended through one handle of the folder itself, so nobody can
  // swap the name for a link or another folder between the check and the mend.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail(errno == ENOTDIR || errno == ELOOP ? "not a folder" : "cannot examine the folder");
  struct stat st {};
  const bool examined = ::fstat(fd, &st) == 0;
  bool ok = false;
  std::string why = "cannot examine the folder";
  if (examined && !S_ISDIR(st.st_mode)) {
    why = "not a folder";
  } else if (examined && st.st_uid != ::getuid()) {
    why = "folder belongs to another user";
  } else if (examined) {
    // Our own folder left open to others (an old version, a careless umask) is closed again;
    // a socket somebody else put into it meanwhile is not trusted (SocketIsOurs).
    ok = (st.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0;
    why = "folder is open to other users";
  }
  ::close(fd);
  return ok ? true : fail(why);
}

bool SocketIsOurs(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

bool PeerIsSameUser(int socketDescriptor) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

struct TInstanceServer::Connection {
  int fd = -1;
  QPointer<QObject> owner;  // the parent of the notifiers and the deadline, which go with it
  QSocketNotifier* readable = nullptr;
  QSocketNotifier* writable = nullptr;  // only while the answer waits for room to be sent
  QTimer* deadline = nullptr;
  std::string buffer;    // the unfinished frame
  int64_t received = 0;  // every byte read, the end frame and what followed it included
  size_t names = 0;      // names handed over so far
  bool ended = false;
};

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), chunk_(kHandOverReadChunk) {}

TInstanceServer::~TInstanceServer() {
  for (auto& c : connections_) {
    if (c->deadline) c->deadline->stop();
    if (c->readable) c->readable->setEnabled(false);
    if (c->writable) c->writable->setEnabled(false);
    ::close(c->fd);
  }
  if (listenFd_ >= 0) {
    listening_->setEnabled(false);
    ::close(listenFd_);
    // The name goes with the listener, so the next start finds no copy instead of a dead socket.
    ::unlink(path_.c_str());
  }
}

bool TInstanceServer::Listen(const std::string& path, std::string* reason) {
  if (listenFd_ >= 0) {
    if (reason) *reason = "already listening at " + path_;
    return false;
  }
  path_ = path.empty() ? InstanceSocketPath() : path;
  sockaddr_un addr{};
  if (!SocketAddress(path_, &addr, reason)) return false;
  std::string folder = path_.substr(0, path_.rfind('/'));
  if (!PrepareInstanceFolder(folder, reason)) return false;
  // Whatever else stands at the socket's name (another user's socket, a file, a link) goes
  // first; the folder is ours, so it may be removed.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && !SocketIsOurs(path_)) ::unlink(path_.c_str());
  if (::lstat(path_.c_str(), &st) == 0) {
    // Either a copy is running or a crashed one left its socket behind. A copy too busy to
    // take the probe at once is running all the same.
    UniqueFd probe(NewStreamSocket());
    if (probe.get() < 0) {
      if (reason) *reason = std::string("cannot make a socket: ") + std::strerror(errno);
      return false;
    }
    if (ConnectNow(probe.get(), addr) != ConnectResult::Refused) {
      if (reason) *reason = "another copy is running";
      return false;
    }
    ::unlink(path_.c_str());
  }
  UniqueFd fd(NewStreamSocket());
  auto fail = [&](const char* what) {
    if (reason) *reason = std::string(what) + ": " + std::strerror(errno) + ": " + path_;
    return false;
  };
  if (fd.get() < 0) return fail("cannot make a socket");
  // The socket keeps the mode the umask gives it; the private folder is what keeps other
  // users out.
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno == EADDRINUSE) {
      // Another start made its socket between the probe and here.
      if (reason) *reason = "another copy is running";
      return false;
    }
    return fail("cannot make the socket");
  }
  if (::listen(fd.get(), kListenBacklog) != 0) {
    const int err = errno;
    ::unlink(path_.c_str());
    errno = err;
    return fail("cannot listen on the socket");
  }
  listenFd_ = fd.release();
  listening_ = new QSocketNotifier(listenFd_, QSocketNotifier::Read, this);
  connect(listening_, &QSocketNotifier::activated, this, &TInstanceServer::OnNewConnection);
  return true;
}

void TInstanceServer::OnNewConnection() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // Out of descriptors or memory: the waiting peer stays queued, and the listener tries
      // again shortly rather than spinning on a socket that stays readable.
      listening_->setEnabled(false);
      QTimer::singleShot(kAcceptPauseMs, this, [this] {
        if (listenFd_ >= 0) listening_->setEnabled(true);
      });
      return;
    }
    if (!PeerIsSameUser(fd)) {
      ++rejected_;
      ::close(fd);
      continue;
    }
    // No connection is refused: the oldest one still sending makes room instead, so peers
    // that connect and wait cannot keep a start out.
    size_t unfinished = 0;
    Connection* oldest = nullptr;
    for (auto& c : connections_) {
      if (c->ended) continue;
      ++unfinished;
      if (!oldest) oldest = c.get();
    }
    if (unfinished >= kMaxUnfinishedHandOvers && oldest) CutOff(oldest);
    auto c = std::make_unique<Connection>();
    Connection* raw = c.get();
    raw->fd = fd;
    raw->owner = new QObject(this);
    connections_.push_back(std::move(c));
    // Reads are taken a chunk at a time as they come; the rest waits in the system until
    // the frames before it are taken.
    raw->readable = new QSocketNotifier(fd, QSocketNotifier::Read, raw->owner);
    connect(raw->readable, &QSocketNotifier::activated, this, [this, raw] { OnReadyRead(raw); });
    // The deadline runs from the connection, not from its last byte: a peer sending a byte
    // now and then is cut off as one sending nothing.
    raw->deadline = new QTimer(raw->owner);
    raw->deadline->setSingleShot(true);
    raw->deadline->setInterval(deadlineMs_);
    connect(raw->deadline, &QTimer::timeout, this, [this, raw] {
      // What arrived while the program was busy counts: read it before judging.
      if (OnReadyRead(raw) && !raw->ended) CutOff(raw);
    });
    raw->deadline->start();
  }
}

void TInstanceServer::CutOff(Connection* c) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (it->get() != c) continue;
    std::unique_ptr<Connection> gone = std::move(*it);
    connections_.erase(it);
    // This may run inside one of the notifiers' own signals: they are switched off now and
    // deleted later, before the descriptor closes and its number is given out again.
    if (gone->deadline) gone->deadline->stop();
    if (gone->readable) gone->readable->setEnabled(false);
    if (gone->writable) gone->writable->setEnabled(false);
    ::close(gone->fd);
    if (gone->owner) gone->owner->deleteLater();
    return;
  }
}

bool TInstanceServer::Answer(Connection* c) {
  for (;;) {
    const ssize_t n = ::send(c->fd, &kDoneByte, 1, MSG_NOSIGNAL);
    if (n == 1) {
      if (c->writable) c->writable->setEnabled(false);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    // No room in the peer's queue yet: send once it has some.
    if (!c->writable) {
      c->writable = new QSocketNotifier(c->fd, QSocketNotifier::Write, c->owner);
      connect(c->writable, &QSocketNotifier::activated, this, [this, c] {
        if (!Answer(c)) CutOff(c);
      });
    }
    c->writable->setEnabled(true);
    return true;
  }
}

bool TInstanceServer::OnReadyRead(Connection* c) {
  auto Drop = [this](Connection* gone) {
    CutOff(gone);
    return false;
  };
  // Run the requests from the event loop, not from inside the socket's signal: opening a
  // file may show a dialog with its own event loop.
  QTimer::singleShot(0, this, &TInstanceServer::ProcessQueue);
  for (;;) {
    const ssize_t got = ::recv(c->fd, chunk_.data(), chunk_.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // The peer hung up (or the connection broke): what it sent before was taken above.
    if (got <= 0) return Drop(c);
    c->received += got;
    if (c->received > kMaxHandOverBytes) return Drop(c);
    // Nothing may follow the end frame; whatever does is read and dropped.
    if (c->ended) continue;
    c->buffer.append(chunk_.data(), static_cast<size_t>(got));
    peakBuffered_ = std::max<int64_t>(peakBuffered_, static_cast<int64_t>(c->buffer.size()));
    while (c->buffer.size() >= 5 && !c->ended) {
      const char kind = c->buffer[0];
      uint32_t n = 0;
      for (int i = 1; i <= 4; ++i) n = (n << 8) | static_cast<uint8_t>(c->buffer[i]);
      if (!KnownKind(kind) || n > kMaxHandOverFrame) return Drop(c);
      if (c->buffer.size() < 5 + size_t{n}) break;
      std::string payload = c->buffer.substr(5, n);
      c->buffer.erase(0, 5 + size_t{n});
      if (kind == kEndFrame) {
        c->ended = true;
        c->buffer.clear();
        c->buffer.shrink_to_fit();
        c->deadline->stop();
        queue_.push_back({{HandOverRequest::Kind::Show, {}}});
        // The later start ends as soon as its names are here: what opening them does (a
        // question, an import window, a file that will not open) is this copy's business,
        // and it may take as long as the user does.
        if (!Answer(c)) return Drop(c);
        break;
      }
      const auto requestKind = static_cast<HandOverRequest::Kind>(kind);
      const size_t room = kMaxHandOverNames - c->names;
      const size_t sent = payload.size();
      if (requestKind == HandOverRequest::Kind::Text) c->names += CutHandOverText(payload, room);
      if (requestKind == HandOverRequest::Kind::OpenUrl) c->names += CutOpenUrlMacro(payload, room);
      const bool cut = payload.size() != sent;
      queue_.push_back({{requestKind, std::move(payload)}});
      if (cut) return Drop(c);
    }
  }
}

void TInstanceServer::SetHandler(Handler handler) {
  handler_ = std::move(handler);
  if (handler_ && !queue_.empty()) QTimer::singleShot(0, this, &TInstanceServer::ProcessQueue);
}

void TInstanceServer::ProcessQueue() {
  // The later start was told its names are taken: without a handler they wait, never dropped.
  if (processing_ || !handler_) return;
  processing_ = true;
  while (!queue_.empty()) {
    Pending p = std::move(queue_.front());
    queue_.pop_front();
    try {
      handler_(p.request);
    } catch (...) {
      // The handler reports its own failures; one bad name must not stop the others.
    }
    // A handler taken away meanwhile (the window closing) leaves the rest queued.
    if (!handler_) break;
  }
  processing_ = false;
}

HandOverResult HandOverToRunningCopy(const std::vector<HandOverRequest>& requests, const std::string& path,
                                     int timeoutMs) {
  const std::string file = path.empty() ? InstanceSocketPath() : path;
  // A socket that is not this user's is no copy of ours; the first start replaces it.
  if (!SocketIsOurs(file)) return HandOverResult::NoRunningCopy;
  sockaddr_un addr{};
  if (!SocketAddress(file, &addr, nullptr)) return HandOverResult::NoRunningCopy;
  UniqueFd socket(NewStreamSocket());
  if (socket.get() < 0 || !ConnectWithin(socket.get(), addr, kConnectWaitMs)) return HandOverResult::NoRunningCopy;
  // Hand nothing to a listener of another user.
  if (!PeerIsSameUser(socket.get())) return HandOverResult::Failed;
  std::string data;
  for (const HandOverRequest& r : requests) data += Frame(static_cast<char>(r.kind), r.payload);
  data += Frame(kEndFrame, {});
  using Clock = std::chrono::steady_clock;
  if (!SendAll(socket.get(), data, Clock::now() + std::chrono::milliseconds(timeoutMs))) return HandOverResult::Failed;
  char done = 0;
  if (!ReceiveByte(socket.get(), &done, Clock::now() + std::chrono::milliseconds(timeoutMs)))
    return HandOverResult::Failed;
  return done == kDoneByte ? HandOverResult::HandedOver : HandOverResult::Failed;
}

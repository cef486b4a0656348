#include "shell/instance.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/folders.h"
#include "shell/handover.h"

namespace {

constexpr char kEndFrame = 'E';
constexpr char kDoneByte = 'D';

QByteArray Frame(char kind, const std::string& payload) {
  QByteArray frame;
  frame.append(kind);
  uint32_t n = static_cast<uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) frame.append(static_cast<char>((n >> shift) & 0xFF));
  frame.append(payload.data(), static_cast<qsizetype>(payload.size()));
  return frame;
}

bool KnownKind(char kind) {
  return kind == static_cast<char>(HandOverRequest::Kind::Text) ||
         kind == static_cast<char>(HandOverRequest::Kind::OpenUrl) ||
         kind == static_cast<char>(HandOverRequest::Kind::Show) || kind == kEndFrame;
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
  QPointer<QLocalSocket> socket;
  QPointer<QTimer> deadline;  // a child of the socket, so it goes with it
  QByteArray buffer;          // the unfinished frame
  int64_t received = 0;       // every byte read, the end frame and what followed it included
  size_t names = 0;           // names handed over so far
  bool ended = false;
};

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), server_(std::make_unique<QLocalServer>()) {
  // No access option: Qt would then make the socket elsewhere and rename it into place,
  // replacing the socket of a copy that is running. The private folder keeps others out.
  connect(server_.get(), &QLocalServer::newConnection, this, &TInstanceServer::OnNewConnection);
}

TInstanceServer::~TInstanceServer() {
  for (auto& c : connections_) {
    if (c->deadline) c->deadline->stop();
    if (c->socket) c->socket->disconnect(this);
  }
  server_->close();
}

bool TInstanceServer::Listen(const std::string& path, std::string* reason) {
  path_ = path.empty() ? InstanceSocketPath() : path;
  std::string folder = path_.substr(0, path_.rfind('/'));
  if (!PrepareInstanceFolder(folder, reason)) return false;
  QString name = QString::fromStdString(path_);
  // Whatever else stands at the socket's name (another user's socket, a file) goes first; the
  // folder is ours, so it may be removed.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && !SocketIsOurs(path_)) ::unlink(path_.c_str());
  if (QFileInfo::exists(name)) {
    // Either a copy is running or a crashed one left its socket behind.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(1000)) {
      if (reason) *reason = "another copy is running";
      return false;
    }
    QLocalServer::removeServer(name);
  }
  if (server_->listen(name)) return true;
  if (reason) *reason = server_->errorString().toStdString();
  return false;
}

void TInstanceServer::OnNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!PeerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
      ++rejected_;
      socket->abort();
      socket->deleteLater();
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
    // The socket reads ahead only this much; the rest waits in the system until the frames
    // before it are taken.
    socket->setReadBufferSize(kHandOverReadChunk);
    auto c = std::make_unique<Connection>();
    c->socket = socket;
    Connection* raw = c.get();
    connections_.push_back(std::move(c));
    // The deadline runs from the connection, not from its last byte: a peer sending a byte
    // now and then is cut off as one sending nothing.
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    deadline->setInterval(deadlineMs_);
    raw->deadline = deadline;
    connect(deadline, &QTimer::timeout, this, [this, raw] {
      // What arrived while the program was busy counts: read it before judging.
      OnReadyRead(raw);
      for (auto& c : connections_)
        if (c.get() == raw && !raw->ended) return CutOff(raw);
    });
    deadline->start();
    connect(socket, &QLocalSocket::readyRead, this, [this, raw] { OnReadyRead(raw); });
    connect(socket, &QLocalSocket::disconnected, this, [this, raw] { CutOff(raw); });
    if (socket->bytesAvailable() > 0) OnReadyRead(raw);
  }
}

void TInstanceServer::CutOff(Connection* c) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (it->get() != c) continue;
    std::unique_ptr<Connection> gone = std::move(*it);
    connections_.erase(it);
    if (gone->deadline) gone->deadline->stop();
    if (gone->socket) {
      gone->socket->disconnect(this);
      gone->socket->abort();
      gone->socket->deleteLater();
    }
    return;
  }
}

void TInstanceServer::OnReadyRead(Connection* c) {
  // Run the requests from the event loop, not from inside the socket's signal: opening a
  // file may show a dialog with its own event loop.
  QTimer::singleShot(0, this, &TInstanceServer::ProcessQueue);
  QLocalSocket* socket = c->socket;
  if (!socket) return;
  while (socket->bytesAvailable() > 0) {
    const QByteArray chunk = socket->read(kHandOverReadChunk);
    if (chunk.isEmpty()) return;
    c->received += chunk.size();
    if (c->received > kMaxHandOverBytes) return CutOff(c);
    // Nothing may follow the end frame; whatever does is read and dropped.
    if (c->ended) continue;
    c->buffer.append(chunk);
    peakBuffered_ = std::max<int64_t>(peakBuffered_, c->buffer.size() + socket->bytesAvailable());
    while (c->buffer.size() >= 5 && !c->ended) {
      const char kind = c->buffer[0];
      uint32_t n = 0;
      for (int i = 1; i <= 4; ++i) n = (n << 8) | static_cast<uint8_t>(c->buffer[i]);
      if (!KnownKind(kind) || n > kMaxHandOverFrame) return CutOff(c);
      if (static_cast<uint32_t>(c->buffer.size()) < 5 + n) break;
      std::string payload(c->buffer.constData() + 5, n);
      c->buffer.remove(0, 5 + static_cast<qsizetype>(n));
      if (kind == kEndFrame) {
        c->ended = true;
        c->buffer.clear();
        if (c->deadline) c->deadline->stop();
        queue_.push_back({{HandOverRequest::Kind::Show, {}}});
        // The later start ends as soon as its names are here: what opening them does (a
        // question, an import window, a file that will not open) is this copy's business,
        // and it may take as long as the user does.
        socket->write(&kDoneByte, 1);
        socket->flush();
        break;
      }
      const auto requestKind = static_cast<HandOverRequest::Kind>(kind);
      const size_t room = kMaxHandOverNames - c->names;
      const size_t sent = payload.size();
      if (requestKind == HandOverRequest::Kind::Text) c->names += CutHandOverText(payload, room);
      if (requestKind == HandOverRequest::Kind::OpenUrl) c->names += CutOpenUrlMacro(payload, room);
      const bool cut = payload.size() != sent;
      queue_.push_back({{requestKind, std::move(payload)}});
      if (cut) return CutOff(c);
    }
  }
}

void TInstanceServer::ProcessQueue() {
  if (processing_) return;
  processing_ = true;
  while (!queue_.empty()) {
    Pending p = std::move(queue_.front());
    queue_.pop_front();
    if (handler_) {
      try {
        handler_(p.request);
      } catch (...) {
        // The handler reports its own failures; one bad name must not stop the others.
      }
    }
  }
  processing_ = false;
}

HandOverResult HandOverToRunningCopy(const std::vector<HandOverRequest>& requests, const std::string& path,
                                     int timeoutMs) {
  const std::string file = path.empty() ? InstanceSocketPath() : path;
  // A socket that is not this user's is no copy of ours; the first start replaces it.
  if (!SocketIsOurs(file)) return HandOverResult::NoRunningCopy;
  QString name = QString::fromStdString(file);
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(2000)) return HandOverResult::NoRunningCopy;
  // Hand nothing to a listener of another user.
  if (!PeerIsSameUser(static_cast<int>(socket.socketDescriptor()))) return HandOverResult::Failed;
  QByteArray data;
  for (const HandOverRequest& r : requests) data.append(Frame(static_cast<char>(r.kind), r.payload));
  data.append(Frame(kEndFrame, {}));
  socket.write(data);
  if (!socket.waitForBytesWritten(timeoutMs)) return HandOverResult::Failed;
  QElapsedTimer clock;
  clock.start();
  while (socket.bytesAvailable() < 1) {
    int left = timeoutMs - static_cast<int>(clock.elapsed());
    if (left <= 0 || socket.state() != QLocalSocket::ConnectedState) return HandOverResult::Failed;
    socket.waitForReadyRead(left);
  }
  char done = 0;
  socket.read(&done, 1);
  return done == kDoneByte ? HandOverResult::HandedOver : HandOverResult::Failed;
}

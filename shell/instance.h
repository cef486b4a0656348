#pragma once
// One running copy of the editor per user. The first copy listens on a local socket in a
// folder only its user can enter; a second start connects, hands over its file names as
// hand-over texts (handover.h) and ends once the first copy has opened them all. The
// WWW_OpenURL execute requests of other programs arrive on the same channel.
//
// Only a peer of the same user is served or trusted: the folder is private (0700, owned by
// the user) and each side checks the other's credentials on the socket.

#include <QObject>
#include <QPointer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

struct HandOverRequest {
  enum class Kind : char { Text = 'T', OpenUrl = 'U', Show = 'S' };
  Kind kind = Kind::Text;
  std::string payload;  // a hand-over text, or the lines of an execute request
};

// The display this process shows its windows on, as a short file-name-safe text: a copy on
// another display (another seat, a remote or nested session) is another desktop and keeps
// its own channel. Without any display, the login session; "none" without that too.
std::string InstanceDisplayKey();
// The channel's socket, one per user and display: $XDG_RUNTIME_DIR/tessarine7/handover-<key>,
// or <temp>/tessarine7-<uid>/handover-<key> when there is no runtime folder.
std::string InstanceSocketPath();
// Makes the socket's folder, or checks one that exists: it must be a real folder (no link)
// owned by this user. One of ours that others may enter is closed to them (mode 0700);
// anything else is refused, returning false with a reason.
bool PrepareInstanceFolder(const std::string& folder, std::string* reason);
// True when path is a socket owned by this user.
bool SocketIsOurs(const std::string& path);
// True when the peer on a connected local socket runs as this process's user.
bool PeerIsSameUser(int socketDescriptor);

// The largest frame a peer may send; larger ones end the connection.
inline constexpr uint32_t kMaxHandOverFrame = 1u << 20;
// What one connection may send in all, frames and anything after its end; a peer that sends
// more is cut off. Thousands of names take far less.
inline constexpr int64_t kMaxHandOverBytes = int64_t{2} << 20;
// The names one connection may ask to open; the names past it are dropped and the peer is
// cut off. A hand-over text holds at most 127 names; a start with more arguments sends several.
inline constexpr size_t kMaxHandOverNames = 1000;
// A connection must send all its requests and its end within this time of connecting (a
// second start sends them at once); one that has not is cut off, however it trickles.
inline constexpr int kHandOverReadDeadlineMs = 5000;
// Connections still sending, at most; a new one beyond it pushes out the oldest of them, so
// idle peers can never keep a new start out.
inline constexpr size_t kMaxUnfinishedHandOvers = 64;
// How much a connection's socket reads ahead of the frame decoder.
inline constexpr int64_t kHandOverReadChunk = 64 * 1024;

// The first copy's end of the channel.
class TInstanceServer : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<void(const HandOverRequest&)>;
  explicit TInstanceServer(QObject* parent = nullptr);
  ~TInstanceServer() override;

  // Starts listening at path (InstanceSocketPath() when empty). False when another copy
  // already listens there or the folder is not private; reason says why.
  bool Listen(const std::string& path = {}, std::string* reason = nullptr);
  const std::string& Path() const { return path_; }
  // Called for every request, in the order received, one at a time on the UI thread.
  // Each connection ends with a Show request (bring the window to the front). Requests taken
  // while there is no handler (the window is still being made, a question at its start runs
  // the event loop) wait for the next one.
  void SetHandler(Handler handler);
  int RejectedPeers() const { return rejected_; }
  // How long a connection may take to send its end (tests shorten it); applies to
  // connections made afterwards.
  void SetReadDeadline(int ms) { deadlineMs_ = ms; }
  // Connections open now, and the most bytes held for one connection at any time (its
  // unfinished frame and the socket's read-ahead).
  size_t OpenConnections() const { return connections_.size(); }
  int64_t PeakBufferedBytes() const { return peakBuffered_; }

 private:
  struct Connection;
  void OnNewConnection();
  // Reads what the peer has sent so far; false when the connection was cut off (c is then gone).
  bool OnReadyRead(Connection* c);
  // Sends the answer that the names were taken; false when the peer is gone.
  bool Answer(Connection* c);
  void CutOff(Connection* c);
  void ProcessQueue();

  int listenFd_ = -1;
  QSocketNotifier* listening_ = nullptr;
  std::string path_;
  Handler handler_;
  std::vector<std::unique_ptr<Connection>> connections_;
  struct Pending {
    HandOverRequest request;
  };
  std::deque<Pending> queue_;
  bool processing_ = false;
  int rejected_ = 0;
  int deadlineMs_ = kHandOverReadDeadlineMs;
  int64_t peakBuffered_ = 0;
  std::vector<char> chunk_;  // one read from a connection's socket
};

enum class HandOverResult { NoRunningCopy, HandedOver, Failed };

// The second start's end: hands the texts to the copy listening at path
// (InstanceSocketPath() when empty) and waits until it has taken them (not until they are
// opened).
HandOverResult HandOverToRunningCopy(const std::vector<HandOverRequest>& requests, const std::string& path = {},
                                     int timeoutMs = 300000);

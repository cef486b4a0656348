/*
 * Sends one mail over SMTP with libcurl. SendMail checks the addresses and the server name first,
 * then sets up a transfer, builds the whole message in memory and lets libcurl pull it through
 * Feed. A trace callback notes the first refusal among the protocol lines while RunCurlTransfer
 * works, and a failure is turned into one message for the user at the end. The message text, the
 * upload position and the recipient list are only lent to libcurl, so they must live until the
 * transfer has ended.
 */
#include "platform/net/smtp_client.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <random>

#include "platform/net/curl_transfer.h"

namespace {

// The read position in a text owned by SendMail; Feed moves pos forward and never past the end.
struct Upload {
  const std::string* text;
  size_t pos = 0;
};

// Read callback for libcurl: copies as much as fits into its buffer. Once the text is used up it
// returns 0, which libcurl takes as the end of the upload.
size_t Feed(char* buffer, size_t size, size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  size_t n = std::min(size * count, up->text->size() - up->pos);
  std::memcpy(buffer, up->text->data() + up->pos, n);
  up->pos += n;
  return n;
}

// The bare address of "Name <a@b>" or "a@b".
std::string Address(const std::string& text) {
  size_t open = text.find('<');
  // The search starts at '<', so a '>' in front of it does not count. Without a complete pair the
  // whole text is taken as the address.
  size_t close = text.find('>', open == std::string::npos ? 0 : open);
  std::string a =
      open != std::string::npos && close != std::string::npos ? text.substr(open + 1, close - open - 1) : text;
  size_t b = a.find_first_not_of(" \t");
  size_t e = a.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : a.substr(b, e - b + 1);
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::string NewMimeBoundary() {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device rd;
  // Quoted-printable text follows each '=' with hex digits or a line break, and base64 has no
  // underscore, so "=_" cannot turn up in an encoded part. With the 24 random characters the
  // boundary is 36 long, within the 70 that MIME allows.
  std::string b = "=_Tessarine_";
  for (int i = 0; i < 24; ++i) b += digits[rd() % 36];
  return b;
}

std::string MailDateNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  // Fixed English names, as the mail format wants them whatever the locale.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

bool SendMail(const MailMessage& message, const SmtpOptions& options, std::string& errorText) {
  std::string from = Address(message.from);
  if (message.to.empty() || Address(message.to.front()).empty()) {
    errorText = "No recipient given";
    return false;
  }
  // The name is pasted into a URL below, where any of these characters would end the host part or
  // change its meaning.
  if (options.server.empty() || HasLineBreak(options.server) ||
      options.server.find_first_of("/@?#") != std::string::npos) {
    errorText = "Not a mail server: " + options.server;
    return false;
  }
  // Addresses go into SMTP command lines, where a line break would end the command early.
  for (const std::string& r : message.to)
    if (HasLineBreak(r)) {
      errorText = "Not a mail address: " + r;
      return false;
    }
  if (HasLineBreak(message.from)) {
    errorText = "Not a mail address: " + message.from;
    return false;
  }

  CurlEasyPtr easy = NewCurlEasy();
  if (!easy) {
    errorText = "Could not open internet connection";
    return false;
  }
  CURL* e = easy.get();
  std::string url = "smtp://" + options.server;
  Curl().easy_setopt(e, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp");
  Curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(e, CURLOPT_PROXY, "");
  // STARTTLS whenever the server offers it; the certificate is checked (libcurl's defaults).
  Curl().easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  const int timeoutMs = options.timeoutMs > 0 ? options.timeoutMs : 30000;
  Curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
  // The wait for each reply is watched by RunCurlTransfer; libcurl's own bound comes later so
  // that it never races the watch (after it libcurl would wait as long again for the reply to
  // its QUIT).
  Curl().easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(timeoutMs / 1000 + 2));
  // libcurl copies string options, so the temporary may go at once. The recipient list below is
  // not copied.
  Curl().easy_setopt(e, CURLOPT_MAIL_FROM, ("<" + from + ">").c_str());
  curl_slist* rcpt = nullptr;
  for (const std::string& r : message.to) rcpt = Curl().slist_append(rcpt, ("<" + Address(r) + ">").c_str());
  Curl().easy_setopt(e, CURLOPT_MAIL_RCPT, rcpt);

  const std::string text = BuildMimeMessage(message, NewMimeBoundary(), MailDateNow());
  Upload up{&text, 0};
  Curl().easy_setopt(e, CURLOPT_READFUNCTION, Feed);
  Curl().easy_setopt(e, CURLOPT_READDATA, &up);
  Curl().easy_setopt(e, CURLOPT_UPLOAD, 1L);
  Curl().easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));

  // The server's refusal is what the user sees when it turns the message down (not the
  // parting "221" that follows it).
  std::string refusal;
  TransferWatch watch;
  watch.tick = options.pump;
  watch.stallMs = timeoutMs;
  watch.trace = [&](const std::string& line) {
    // Only the first reply of class 4 or 5 is kept, such as "550 No such user". The digit test on
    // the second character passes over other lines that happen to start with 4 or 5.
    if (refusal.empty() && (line[0] == '4' || line[0] == '5') && line.size() > 3 &&
        isdigit(static_cast<unsigned char>(line[1])))
      refusal = line;
    if (options.trace) options.trace(line);
  };
  WatchCurlTransfer(e, &watch);
  char curlError[CURL_ERROR_SIZE] = {};
  Curl().easy_setopt(e, CURLOPT_ERRORBUFFER, curlError);

  TransferStop stop = TransferStop::None;
  CURLcode code = RunCurlTransfer(e, watch, &stop);
  // Not before the transfer is over, since the handle reads the list while it runs.
  Curl().slist_free_all(rcpt);
  if (code == CURLE_OK) return true;
  // Stays 0 when no connection came about, which picks between the two timeout messages below.
  curl_off_t connected = 0;
  Curl().easy_getinfo(e, CURLINFO_CONNECT_TIME_T, &connected);
  // The order matters: a cancel outranks everything, and the server's own words outrank the
  // timeout or broken connection that may follow them.
  if (stop == TransferStop::Cancelled)
    errorText = "Sending was cancelled";
  else if (!refusal.empty())
    errorText = refusal;
  else if (stop == TransferStop::Stalled || code == CURLE_OPERATION_TIMEDOUT)
    errorText = connected > 0 ? "Sending failed: the mail server did not answer within " + DurationText(timeoutMs)
                              : "Sending failed: no connection to the mail server within " + DurationText(timeoutMs);
  else if (connected > 0 && (code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR ||
                             code == CURLE_WEIRD_SERVER_REPLY))
    // The system's words for it ("Connection reset by peer") tell the user less than this.
    errorText = "Sending failed: the mail server closed the connection";
  else
    errorText = curlError[0] ? curlError : Curl().easy_strerror(code);
  return false;
}

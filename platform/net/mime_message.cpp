/*
 * Turns a mail message into the one string that goes to the server. BuildMimeMessage writes the
 * headers, then either the text alone or a multipart body with the text first and the attachments
 * after it. Addresses, subject and file names lose their line breaks on the way in; the body goes
 * through QuotedPrintable and the attachments through Base64Lines. No state is kept between calls.
 */
#include "platform/net/mime_message.h"

#include <algorithm>

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes. Missing bytes at the end
// count as zero and show as '=': the single byte 0x4D gives "TQ==".
std::string Base64(const uint8_t* p, size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  for (size_t i = 0; i < n; i += 3) {
    uint32_t v = uint32_t(p[i]) << 16;
    if (i + 1 < n) v |= uint32_t(p[i + 1]) << 8;
    if (i + 2 < n) v |= p[i + 2];
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < n ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < n ? kBase64[v & 63] : '=';
  }
  return out;
}

// Tabs and other control characters count as not plain, so HeaderText encodes them. An empty
// string passes.
bool PlainAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c < 32 || c > 126) return false;
  return true;
}

// A file name for a header parameter: quotes and backslashes escaped, line breaks dropped so
// a name can never start a header of its own.
std::string QuotedName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '\r' || c == '\n') continue;
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string OneLine(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

}  // namespace

std::string Base64Lines(const std::vector<uint8_t>& data) {
  std::string out;
  // 57 bytes make exactly 76 characters. As 57 is a multiple of three, padding can appear only on
  // the last line.
  for (size_t i = 0; i < data.size(); i += 57)
    out += Base64(data.data() + i, std::min<size_t>(57, data.size() - i)) + "\r\n";
  return out;
}

std::string QuotedPrintable(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  size_t column = 0;
  auto put = [&](const std::string& piece) {
    // At most 75 columns are filled, which leaves the 76th for the '=' of a soft break. An encoded
    // byte arrives as one piece, so its three characters are never torn apart.
    if (column + piece.size() > 75) {
      out += "=\r\n";
      column = 0;
    }
    out += piece;
    column += piece.size();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // LF and CRLF both count as one line end. A CR on its own does not, and comes out as =0D.
    if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      // A blank at a line's end would be lost on the way: it is written encoded.
      if (!out.empty() && column > 0 && (out.back() == ' ' || out.back() == '\t')) {
        char last = out.back();
        out.pop_back();
        --column;
        put(std::string("=") + hex[last >> 4] + hex[last & 15]);
      }
      out += "\r\n";
      column = 0;
    } else if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
      // A dot opening a line is what ends a message on the wire; encoded, no relay can
      // mistake it, whatever its dot handling.
      if (c == '.' && column == 0)
        put("=2E");
      else
        put(std::string(1, static_cast<char>(c)));
    } else {
      put(std::string("=") + hex[c >> 4] + hex[c & 15]);
    }
  }
  return out;
}

std::string HeaderText(const std::string& text) {
  std::string line = OneLine(text);
  if (PlainAscii(line)) return line;
  // Encoded words of at most 45 bytes each, never splitting a UTF-8 sequence.
  std::string out;
  size_t i = 0;
  while (i < line.size()) {
    // 45 bytes become 60 base64 characters, 72 with the 12 around them, under the 75 an encoded
    // word may have. Stopping at i + 1 keeps the loop moving on malformed text made of
    // continuation bytes.
    size_t end = std::min(line.size(), i + 45);
    while (end < line.size() && end > i + 1 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + Base64(reinterpret_cast<const uint8_t*>(line.data() + i), end - i) + "?=";
    i = end;
  }
  return out;
}

std::string BuildMimeMessage(const MailMessage& message, const std::string& boundary, const std::string& date) {
  std::string body;
  for (size_t i = 0; i < message.bodyLines.size(); ++i) body += message.bodyLines[i] + "\n";
  std::string to;
  for (const std::string& r : message.to) to += (to.empty() ? "" : ", ") + OneLine(r);

  std::string out;
  if (!date.empty()) out += "Date: " + date + "\r\n";
  out += "From: " + OneLine(message.from) + "\r\n";
  out += "To: " + to + "\r\n";
  out += "Subject: " + HeaderText(message.subject) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  // The part carries its own headers, so it serves unchanged both as the rest of a simple message
  // and as the first part of a multipart one.
  const std::string textPart =
      "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
      QuotedPrintable(body);
  if (message.attachments.empty()) return out + textPart;

  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "This is a multi-part message in MIME format.\r\n";
  out += "--" + boundary + "\r\n" + textPart;
  for (const MailAttachment& a : message.attachments) {
    // The line break before the dashes belongs to the delimiter, not to the part above it.
    out += "\r\n--" + boundary + "\r\n";
    out += "Content-Type: application/octet-stream; name=" + QuotedName(a.fileName) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=" + QuotedName(a.fileName) + "\r\n\r\n";
    out += Base64Lines(a.data);
  }
  out += "\r\n--" + boundary + "--\r\n";
  return out;
}

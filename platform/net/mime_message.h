#pragma once
// A mail message in MIME form: a plain-text body and files attached as
// application/octet-stream parts. Lines end in CRLF, as the mail protocols want.

#include <cstdint>
#include <string>
#include <vector>

struct MailAttachment {
  std::string fileName;  // the name the receiver sees (no folder)
  std::vector<uint8_t> data;
};

struct MailMessage {
  std::string from;
  std::vector<std::string> to;
  std::string subject;
  std::vector<std::string> bodyLines;
  std::vector<MailAttachment> attachments;
};

// The whole message, headers and parts. boundary separates the parts (tests fix it; the
// sender makes a random one). date is the Date header's text; empty leaves it out.
std::string BuildMimeMessage(const MailMessage& message, const std::string& boundary, const std::string& date);

// Helpers of the encoder, open for the tests.
std::string Base64Lines(const std::vector<uint8_t>& data);  // 76-column lines, each ending in CRLF
std::string QuotedPrintable(const std::string& text);       // CRLF line ends, soft breaks at 76
// A header value: as it is when plain ASCII, else one or more encoded words.
std::string HeaderText(const std::string& text);

#pragma once
// Sends a mail message to an SMTP server. The link is upgraded with STARTTLS whenever the
// server offers it, and the server's certificate is checked then.

#include <functional>
#include <string>

#include "platform/net/mime_message.h"

struct SmtpOptions {
  // "host" or "host:port" (port 25 when none is given).
  std::string server;
  // Every protocol line, commands and replies.
  std::function<void(const std::string& line)> trace;
  // Runs every few milliseconds while the exchange lasts; false gives up.
  std::function<bool()> pump;
  // Bounds the connection, the wait for each of the server's replies and an upload that
  // moves nothing.
  int timeoutMs = 30000;
};

// Sends message; true on success. On failure errorText holds the server's last reply, or the
// reason the connection failed.
bool SendMail(const MailMessage& message, const SmtpOptions& options, std::string& errorText);

// A fresh boundary for the MIME parts.
std::string NewMimeBoundary();
// The current time as a mail Date header wants it (RFC 5322, in UTC).
std::string MailDateNow();

// Mail built in MIME form and sent to an SMTP server on the loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/net/mime_message.h"
#include "platform/net/smtp_client.h"
#include "tests/platform/net_loopback.h"
#include "tests/support/test_support.h"

namespace {

std::string Text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The messages the server stored, waiting for the expected number to land.
std::vector<std::string> StoredMessages(const std::string& folder, size_t expected) {
  // The lambda may run many times, so it empties the list first; otherwise a file seen twice would
  // count twice. With expected 0 the condition holds on the first look, so callers proving that
  // nothing arrived do not wait.
  std::vector<std::string> found;
  PollUntil([&] {
    found.clear();
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().extension() == ".eml") found.push_back(e.path().string());
    return found.size() >= expected;
  });
  return found;
}

// The order of the members matters: the server's initializer uses inbox.Path(), so inbox must be
// built first. Destruction runs in reverse, which kills the server before its folder object goes.
struct MailServer {
  TempDir inbox;
  LoopbackServer server{"smtp", inbox.Path()};
  std::string Address() const { return "127.0.0.1:" + std::to_string(server.Port()); }
};

}  // namespace

TEST(MimeMessage, EncodersKeepEveryByte) {
  EXPECT_EQ(Base64Lines({}), "");
  // Two bytes are 16 bits, which need three digits and one "=" to fill the group of four.
  EXPECT_EQ(Base64Lines({'M', 'a'}), "TWE=\r\n");
  // 57 bytes give 57 / 3 * 4 = 76 digits, and the line break adds two.
  EXPECT_EQ(Base64Lines(std::vector<uint8_t>(57, 0)).size(), 78u);  // one full line
  // "=" is the escape character, so it is itself written as its hex code. The blank before the
  // line end is escaped too, since trailing blanks can be lost in transit, and a bare line feed
  // becomes CR LF.
  EXPECT_EQ(QuotedPrintable("a=b \nc\n"), "a=3Db=20\r\nc\r\n");
  // A line holding only a dot ends the message in SMTP, so the dot is encoded.
  EXPECT_EQ(QuotedPrintable(".\n"), "=2E\r\n");
  std::string longLine(100, 'x');
  std::string qp = QuotedPrintable(longLine);
  // 75 characters and the "=" of the soft break make 76.
  EXPECT_EQ(qp.find("=\r\n"), 75u);  // a soft break keeps lines within 76 columns
  EXPECT_EQ(HeaderText("Icons"), "Icons");
  EXPECT_EQ(HeaderText("Ic\r\nBcc: x"), "IcBcc: x");  // a line break can never start a header
  // Text outside ASCII becomes an encoded word: the bytes C3 A9 are "w6k=" in Base64.
  EXPECT_EQ(HeaderText("\xC3\xA9"), "=?UTF-8?B?w6k=?=");
}

TEST(MimeMessage, PlainMailWithoutAttachmentsHasNoParts) {
  MailMessage m;
  m.from = "me@example.org";
  m.to = {"you@example.org"};
  m.subject = "Hi";
  // A fixed boundary makes the closing delimiter below predictable.
  std::string text = BuildMimeMessage(m, "BOUNDARY", "");
  EXPECT_EQ(text.find("multipart"), std::string::npos);
  EXPECT_NE(text.find("Subject: Hi\r\n"), std::string::npos);
  // One attachment is enough to switch the same message to parts. The quotes in its name must be
  // escaped, or they would end the filename parameter early.
  m.attachments.push_back({"a \"b\".ico", {1, 2, 3}});
  text = BuildMimeMessage(m, "BOUNDARY", "");
  EXPECT_NE(text.find("filename=\"a \\\"b\\\".ico\""), std::string::npos);
  EXPECT_NE(text.find("--BOUNDARY--\r\n"), std::string::npos);
}

TEST(SendMail, SubjectBodyAndAttachmentsArriveIntact) {
  REQUIRE_PYTHON_MODULE("aiosmtpd");
  MailServer mail;
  ASSERT_TRUE(mail.server.Running());
  std::vector<uint8_t> icon(5000);
  // The product is cut to its low byte. As 31 is odd, every 256 consecutive positions hold all
  // byte values once.
  for (size_t i = 0; i < icon.size(); ++i) icon[i] = static_cast<uint8_t>(i * 31);
  // Starts with CR LF dot CR LF, the very sequence that ends the data in SMTP, followed by a zero
  // byte and a bare line feed. Only an encoded attachment gets through unchanged.
  std::vector<uint8_t> crlfs = {'\r', '\n', '.', '\r', '\n', 0, '.', '\n'};
  MailMessage m;
  m.from = "painter@example.org";
  m.to = {"friend@example.org"};
  m.subject = "Icons f\xC3\xBCr dich";
  // Lines a mail path tends to damage: a lone dot, an empty line, blanks at both ends and a letter
  // outside ASCII.
  m.bodyLines = {"Here they are.", ".", "", "  indented line ", "caf\xC3\xA9"};
  m.attachments = {{"smile.ico", icon}, {"odd.bin", crlfs}, {"empty.cur", {}}};
  std::vector<std::string> trace;
  SmtpOptions options;
  options.server = mail.Address();
  options.trace = [&](const std::string& line) { trace.push_back(line); };
  int pumps = 0;
  // Returns true at each call, as the counter is raised before it is compared; the count then
  // proves that SendMail called back while it worked.
  options.pump = [&] { return ++pumps > 0; };
  std::string error;
  ASSERT_TRUE(SendMail(m, options, error)) << error;
  EXPECT_GT(pumps, 0);

  std::vector<std::string> stored = StoredMessages(mail.inbox.Path(), 1);
  ASSERT_EQ(stored.size(), 1u);
  TempDir parts;
  // The helper script takes the stored mail apart into files, so the result is not judged by the
  // code that built it.
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + NetServersScript() + " unpack " + stored[0] + " " + parts.Path()), 0);
  EXPECT_EQ(Text(ReadBytes(parts.File("subject.txt"))), m.subject);
  // Each body line comes back ended by a line feed, the last one included.
  EXPECT_EQ(Text(ReadBytes(parts.File("body.txt"))), "Here they are.\n.\n\n  indented line \ncaf\xC3\xA9\n");
  EXPECT_EQ(ReadBytes(parts.File("att_smile.ico")), icon);
  EXPECT_EQ(ReadBytes(parts.File("att_odd.bin")), crlfs);
  EXPECT_TRUE(ReadBytes(parts.File("att_empty.cur")).empty());

  bool sawMailFrom = false, sawQueued = false;
  for (const std::string& line : trace) {
    // Compares only the start of the line, so parameters after the address do not matter.
    if (line.rfind("MAIL FROM:<painter@example.org>", 0) == 0) sawMailFrom = true;
    if (line.find("250 ok") != std::string::npos) sawQueued = true;
  }
  EXPECT_TRUE(sawMailFrom);
  EXPECT_TRUE(sawQueued);
}

TEST(SendMail, FailuresCarryTheReason) {
  REQUIRE_PYTHON_MODULE("aiosmtpd");
  MailServer mail;
  ASSERT_TRUE(mail.server.Running());
  MailMessage m;
  m.from = "painter@example.org";
  m.subject = "s";
  SmtpOptions options;
  options.server = mail.Address();
  std::string error;

  // No recipient: nothing is sent and no address is made up.
  EXPECT_FALSE(SendMail(m, options, error));
  EXPECT_EQ(error, "No recipient given");
  // A list whose only entry is empty is refused like an empty list.
  m.to = {""};
  EXPECT_FALSE(SendMail(m, options, error));

  // The server's own reply explains a refusal.
  m.to = {"reject@example.org"};
  EXPECT_FALSE(SendMail(m, options, error));
  EXPECT_EQ(error, "550 5.1.1 <reject@example.org>: Recipient address rejected");

  // A header can not be smuggled in through an address.
  m.to = {"a@example.org\r\nBcc: b@example.org"};
  EXPECT_FALSE(SendMail(m, options, error));
  // One look covers all the refused sends above, since they share this inbox.
  EXPECT_TRUE(StoredMessages(mail.inbox.Path(), 0).empty());

  // Nobody listening: the connection failure is told.
  m.to = {"friend@example.org"};
  options.server = "127.0.0.1:1";
  EXPECT_FALSE(SendMail(m, options, error));
  EXPECT_FALSE(error.empty());
  options.server = "127.0.0.1/evil";
  EXPECT_FALSE(SendMail(m, options, error));
}

TEST(SendMail, AServerThatStallsOrHangsUpIsToldPlainly) {
  REQUIRE_PYTHON_MODULE("aiosmtpd");
  MailServer mail;
  TempDir empty;
  LoopbackServer silent("silent", empty.Path());
  ASSERT_TRUE(mail.server.Running() && silent.Running());
  MailMessage m;
  m.from = "painter@example.org";
  m.subject = "s";
  const std::string mailServer = mail.Address();
  const std::string silentServer = "127.0.0.1:" + std::to_string(silent.Port());
  struct Case {
    std::string server, to, error;
    // The expected text gives this limit in seconds: 5000 is told as "5 seconds", 1000 as "1
    // second".
    int timeoutMs;
  } cases[] = {
      // No answer to RCPT, no greeting at all: the time-out bounds each wait. The stall comes
      // after three answers, which a busy machine may give slowly: its limit leaves room for them.
      {mailServer, "stall@example.org", "Sending failed: the mail server did not answer within 5 seconds", 5000},
      {silentServer, "friend@example.org", "Sending failed: the mail server did not answer within 1 second", 1000},
      // No time-out in play: a limit far above what the exchange needs.
      {mailServer, "drop@example.org", "Sending failed: the mail server closed the connection", kTestPatienceMs},
  };
  for (const Case& c : cases) {
    // With the shared mail server, the recipient selects how the conversation breaks off.
    m.to = {c.to};
    SmtpOptions options;
    options.server = c.server;
    options.timeoutMs = c.timeoutMs;
    std::string error;
    EXPECT_FALSE(SendMail(m, options, error));
    EXPECT_EQ(error, c.error) << c.to;
  }
  EXPECT_TRUE(StoredMessages(mail.inbox.Path(), 0).empty());
}

TEST(SendMail, OfferedStartTlsIsTakenAndItsCertificateChecked) {
  REQUIRE_PYTHON_MODULE("aiosmtpd");
  TempDir inbox;
  LoopbackServer server("smtp-tls", inbox.Path());
  ASSERT_TRUE(server.Running());
  MailMessage m;
  m.from = "painter@example.org";
  m.to = {"friend@example.org"};
  m.subject = "s";
  std::vector<std::string> trace;
  SmtpOptions options;
  options.server = "127.0.0.1:" + std::to_string(server.Port());
  options.trace = [&](const std::string& line) { trace.push_back(line); };
  std::string error;
  // The server's certificate is its own making: the link is not trusted and nothing is sent
  // in the clear instead.
  EXPECT_FALSE(SendMail(m, options, error));
  EXPECT_NE(error.find("certificate"), std::string::npos) << error;
  EXPECT_NE(std::find(trace.begin(), trace.end(), "STARTTLS"), trace.end());
  // rfind from position 0 yields 0 only for a line that begins with the text, so this proves the
  // envelope was never started after STARTTLS.
  for (const std::string& line : trace) EXPECT_NE(line.rfind("MAIL FROM", 0), 0u) << line;
  EXPECT_TRUE(StoredMessages(inbox.Path(), 0).empty());
}

#ifdef TESS_NET
// Goes through the command line program instead of calling SendMail, so it also covers how
// arguments become a message and how failure becomes an exit status.
TEST(TessNet, MailSendsFilesGivenOnTheCommandLine) {
  REQUIRE_PYTHON_MODULE("aiosmtpd");
  MailServer mail;
  ASSERT_TRUE(mail.server.Running());
  TempDir work;
  WriteText(work.File("body.txt"), "Line one\nLine two\n");
  WriteBytes(work.File("a.ico"), {0, 0, 1, 0, 1, 0});
  std::string cmd = std::string(TESS_NET) + " mail server=" + mail.Address() +
                    " from=me@example.org to=you@example.org subject=Test body=" + work.File("body.txt") +
                    " attach=" + work.File("a.ico");
  ASSERT_EQ(RunCommand(cmd), 0);
  std::vector<std::string> stored = StoredMessages(mail.inbox.Path(), 1);
  ASSERT_EQ(stored.size(), 1u);
  TempDir parts;
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + NetServersScript() + " unpack " + stored[0] + " " + parts.Path()), 0);
  EXPECT_EQ(Text(ReadBytes(parts.File("body.txt"))), "Line one\nLine two\n");
  EXPECT_EQ(ReadBytes(parts.File("att_a.ico")), ReadBytes(work.File("a.ico")));

  std::string log;
  // The error output is folded into the log, which must then hold the server's reply and nothing
  // else.
  EXPECT_EQ(RunCommand(std::string(TESS_NET) + " mail server=" + mail.Address() +
                           " from=me@example.org to=reject@example.org subject=x 2>&1",
                       &log),
            1);
  EXPECT_EQ(log, "550 5.1.1 <reject@example.org>: Recipient address rejected\n");
}
#endif

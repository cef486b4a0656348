// The e-mail window, its list editor, the download dialog and the download progress window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "browse/tree_file_list.h"
#include "common/balloon.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/net/smtp_client.h"
#include "platform/registry.h"
#include "shell/address_form.h"
#include "shell/email_lists.h"
#include "shell/http_form.h"
#include "shell/int_wait_form.h"
#include "shell/smtp_form.h"
#include "tests/platform/net_loopback.h"
#include "tests/support/test_support.h"

namespace {

const std::string kEmailKey = "Software\\Marrowfine\\Quillmarsh\\Email";

// A private settings store, a host that never blocks, and the alerts shown.
struct MailFixture {
  TempDir dir;
  Registry store{dir.File("registry.conf")};
  ScriptedMessages messages;
  std::vector<std::string> chosenFiles;
  std::function<void(TAddressForm&)> editor = [](TAddressForm&) {};
  int sends = 0;

  TSmtpFormHost Host() {
    TSmtpFormHost host = DefaultSmtpFormHost();
    host.Store = &store;
    host.ChooseFiles = [this](const std::string&, const std::string&, const std::string&) { return chosenFiles; };
    host.ShowAddressForm = [this](TAddressForm& f) { editor(f); };
    auto send = host.Send;
    host.Send = [this, send](const MailMessage& m, const SmtpOptions& o, std::string& e) {
      ++sends;
      return send(m, o, e);
    };
    return host;
  }
  void Store(const EmailLists& lists) { SaveEmailLists(store, lists); }
};

std::string Text(QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

TEST(EmailLists, RoundTripAndBounds) {
  TempDir dir;
  Registry store(dir.File("registry.conf"));
  EmailLists lists;
  lists.to = {{"a@x.org", "b@x.org", "c@x.org"}, 2};
  lists.from = {{"me@x.org"}, 0};
  lists.servers = {{}, -1};
  SaveEmailLists(store, lists);
  EXPECT_EQ(store.ReadString(kEmailKey, "EmailTo2").value_or(""), "b@x.org");
  EmailLists back = LoadEmailLists(store);
  EXPECT_EQ(back.to.items, lists.to.items);
  EXPECT_EQ(back.to.selected, 2);
  EXPECT_EQ(back.from.items, lists.from.items);
  EXPECT_EQ(back.servers.selected, -1);

  // A shorter list leaves the old values beyond its count; the count decides what is read.
  lists.to = {{"z@x.org"}, 5};
  SaveEmailLists(store, lists);
  EXPECT_EQ(store.ReadString(kEmailKey, "EmailTo3").value_or(""), "c@x.org");
  back = LoadEmailLists(store);
  EXPECT_EQ(back.to.items, std::vector<std::string>{"z@x.org"});
  EXPECT_EQ(back.to.selected, -1);  // a selection past the list selects nothing

  // A wild count reads a bounded number of entries.
  store.WriteString(kEmailKey, "EmailFromNum", "2000000000");
  EXPECT_LE(LoadEmailLists(store).from.items.size(), 1000u);
}

TEST(SmtpForm, FirstUseSuggestsNoAddress) {
  MailFixture f;
  TSmtpForm form(f.Host());
  EXPECT_EQ(form.windowTitle(), "E-Mail Files");
  EXPECT_EQ(form.ComboBox2->count(), 0);
  EXPECT_TRUE(form.mailto->text().isEmpty());
  EXPECT_TRUE(form.mailfrom->text().isEmpty());
  EXPECT_TRUE(form.MailServer->text().isEmpty());
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_EQ(form.Timer1->interval(), 10000);
}

TEST(SmtpForm, StoredSelectionsFillTheFields) {
  MailFixture f;
  EmailLists lists;
  lists.to = {{"a@x.org", "b@x.org"}, 1};
  lists.from = {{"me@x.org", "other@x.org"}, -1};
  lists.servers = {{"mail.x.org:2525"}, 0};
  f.Store(lists);
  TSmtpForm form(f.Host());
  EXPECT_EQ(Text(form.mailto), "b@x.org");
  EXPECT_EQ(Text(form.mailfrom), "");
  EXPECT_EQ(Text(form.MailServer), "mail.x.org:2525");
  form.ComboBox1->setCurrentIndex(1);
  form.ComboBox1Change();
  EXPECT_EQ(Text(form.mailfrom), "other@x.org");
}

TEST(SmtpForm, MissingRecipientOrServerIsToldAndNothingIsSent) {
  MailFixture f;
  TSmtpForm form(f.Host());
  form.subject->setText("kept");
  form.BitBtn2Click();
  form.mailto->setText("you@x.org");
  form.BitBtn2Click();
  ASSERT_EQ(f.messages.alerts.size(), 2u);
  EXPECT_EQ(f.messages.alerts[0].text, kNoRecipientText);
  EXPECT_EQ(f.messages.alerts[1].text,
            "Sorry, You must specify a mail server before you can\rsend E-Mail. (Example: smtp.example.com)");
  EXPECT_EQ(f.sends, 0);
  EXPECT_EQ(form.subject->text(), "kept");
}

TEST(SmtpForm, ListEditorReplacesTheListHoweverItCloses) {
  struct Case {
    int listKind;
    void (TSmtpForm::*button)();
    QComboBox* TSmtpForm::*list;
    QLineEdit* TSmtpForm::*field;
    const char* caption;
    const char* label;
    int help;
  } cases[] = {
      {0, &TSmtpForm::SpeedButton2Click, &TSmtpForm::ComboBox2, &TSmtpForm::mailto, "E-Mail To...",
       "E-Mail Address:", 1960},
      {1, &TSmtpForm::SpeedButton1Click, &TSmtpForm::ComboBox1, &TSmtpForm::mailfrom, "E-Mail From...",
       "E-Mail Address:", 1970},
      {2, &TSmtpForm::SpeedButton5Click, &TSmtpForm::ComboBox3, &TSmtpForm::MailServer, "Mail Server",
       "Mail Server Address:", 1980},
  };
  for (const Case& c : cases) {
    MailFixture f;
    EmailLists lists;
    lists.to = {{"old-to@x.org"}, 0};
    lists.from = {{"old-from@x.org"}, 0};
    lists.servers = {{"old.server"}, 0};
    f.Store(lists);
    std::vector<std::string> shownLines;
    f.editor = [&](TAddressForm& editor) {
      EXPECT_EQ(editor.windowTitle(), c.caption);
      EXPECT_EQ(editor.Label1->text(), c.label);
      EXPECT_EQ(editor.Balloon1->Caption(),
                "Please enter the mail address in the field provided above. Place only one address per line (Note: "
                "Use the Enter key to obtain a new line).");
      EXPECT_EQ(editor.ListKind, c.listKind);
      EXPECT_EQ(TAddressForm::HelpContextOf(editor.ListKind), c.help);
      EXPECT_EQ(editor.HelpButton->text(), "&Help");
      shownLines = editor.Lines();
      editor.Memo1->setPlainText("first@x.org\n\n  second@x.org \n");
      editor.reject();  // closed without OK
    };
    TSmtpForm form(f.Host());
    (form.*c.button)();
    EXPECT_EQ(shownLines.size(), 1u) << c.caption;
    QComboBox* list = form.*c.list;
    ASSERT_EQ(list->count(), 2) << c.caption;
    EXPECT_EQ(list->itemText(1), "second@x.org");
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(Text(form.*c.field), "first@x.org");
  }
}

TEST(SmtpForm, ListsAreWrittenHoweverTheWindowCloses) {
  std::vector<std::function<void(TSmtpForm&)>> closings = {
      [](TSmtpForm& w) { w.BitBtn3->click(); }, [](TSmtpForm& w) { w.close(); }, [](TSmtpForm& w) { w.accept(); },
      [](TSmtpForm&) {},  // torn down with its owner
  };
  for (size_t i = 0; i < closings.size(); ++i) {
    MailFixture f;
    f.editor = [](TAddressForm& editor) { editor.Memo1->setPlainText("new@x.org\nsecond@x.org"); };
    {
      TSmtpForm form(f.Host());
      form.show();
      form.SpeedButton2Click();
      form.ComboBox2->setCurrentIndex(1);
      closings[i](form);
    }
    EmailLists back = LoadEmailLists(f.store);
    EXPECT_EQ(back.to.items, (std::vector<std::string>{"new@x.org", "second@x.org"})) << "closing " << i;
    EXPECT_EQ(back.to.selected, 1) << "closing " << i;
    EXPECT_EQ(back.from.selected, -1);
    // What was written is on disk, not only in memory.
    Registry reread(f.store.File());
    EXPECT_EQ(reread.ReadString(kEmailKey, "EmailToNum").value_or(""), "2") << "closing " << i;
  }
}

TEST(SmtpForm, AttachmentsDialogStartsInTheLastFolderOrDocumentsNeverTheProgramsFolder) {
  MailFixture f;
  std::filesystem::create_directories(f.dir.File("last"));
  const struct {
    std::string imageDir;
    std::string expected;
  } cases[] = {
      {ProgramFolder(), DocumentsFolder()},  // the settings' default
      {"", DocumentsFolder()},
      {f.dir.File("last"), f.dir.File("last")},
  };
  for (const auto& c : cases) {
    TSmtpFormHost host = f.Host();
    host.ImageDir = c.imageDir;
    std::string started = "(not asked)";
    host.ChooseFiles = [&](const std::string&, const std::string&, const std::string& folder) {
      started = folder;
      return std::vector<std::string>{};
    };
    TSmtpForm form(std::move(host));
    form.SpeedButton3Click();
    EXPECT_EQ(started, c.expected) << c.imageDir;
  }
}

TEST(SmtpForm, AttachmentsAreAddedAndRemoved) {
  MailFixture f;
  WriteBytes(f.dir.File("B.ico"), {1, 2});
  WriteBytes(f.dir.File("a.cur"), {3});
  f.chosenFiles = {f.dir.File("B.ico"), f.dir.File("a.cur"), f.dir.File("missing.ico")};
  TSmtpForm form(f.Host());
  form.SpeedButton3Click();
  ASSERT_EQ(form.AttachList->ItemCount(), 2);
  ASSERT_EQ(f.messages.alerts.size(), 1u);
  EXPECT_NE(f.messages.alerts[0].text.find("missing.ico"), std::string::npos);
  // The list keeps real names and paths, sorted.
  EXPECT_EQ(form.Attachments(), (std::vector<std::string>{f.dir.File("a.cur"), f.dir.File("B.ico")}));
  // Adding the same file again keeps one entry.
  form.SpeedButton3Click();
  EXPECT_EQ(form.AttachList->ItemCount(), 2);
  form.SpeedButton4Click();  // nothing selected: nothing removed
  EXPECT_EQ(form.AttachList->ItemCount(), 2);
  form.AttachList->item(1)->setSelected(true);
  form.SpeedButton4Click();
  EXPECT_EQ(form.Attachments(), std::vector<std::string>{f.dir.File("a.cur")});
}

TEST(SmtpForm, StatusLineFollowsTheTrace) {
  MailFixture f;
  TSmtpForm form(f.Host());
  form.SMTPTrace("250 OK");  // upper case is not the confirmation
  EXPECT_EQ(form.Label1->text(), "250 OK");
  EXPECT_FALSE(form.Timer1->isActive());
  form.SMTPTrace("250 ok queued as 12");
  EXPECT_EQ(form.Label1->text(), "Please Wait...");
  EXPECT_TRUE(form.Timer1->isActive());
  form.SMTPTrace("QUIT");  // the parting exchange leaves the confirmation alone
  form.SMTPTrace("221 Bye");
  EXPECT_TRUE(form.Timer1->isActive());
  form.Timer1Timer();
  EXPECT_EQ(form.Label1->text(), "Done");
  form.Timer1Timer();
  EXPECT_EQ(form.Label1->text(), "");
  EXPECT_FALSE(form.Timer1->isActive());
  form.SMTPTrace("250 ok");
  form.SMTPTrace("DATA");  // a later line stops the timer again
  EXPECT_FALSE(form.Timer1->isActive());
}

TEST(SmtpForm, SendsToTheServerAndKeepsFieldsOnRefusal) {
  REQUIRE_PYTHON_MODULE("aiosmtpd");
  MailFixture f;
  TempDir inbox;
  LoopbackServer server("smtp", inbox.Path());
  ASSERT_TRUE(server.Running());
  WriteBytes(f.dir.File("smile.ico"), {0, 0, 1, 0, 9, 8, 7});
  f.chosenFiles = {f.dir.File("smile.ico")};
  TSmtpForm form(f.Host());
  form.mailfrom->setText("me@x.org");
  form.mailto->setText("you@x.org");
  form.MailServer->setText(QString("127.0.0.1:%1").arg(server.Port()));
  form.subject->setText("Icons");
  form.Messagememo->setPlainText("Hello\nthere");
  form.SpeedButton3Click();
  form.BitBtn2Click();
  EXPECT_TRUE(f.messages.alerts.empty()) << f.messages.alerts[0].text;
  EXPECT_EQ(form.Label1->text(), "Please Wait...");
  EXPECT_TRUE(form.Timer1->isActive());
  std::vector<std::string> stored;
  PollUntil([&] {
    for (const auto& e : std::filesystem::directory_iterator(inbox.Path()))
      if (e.path().extension() == ".eml") stored.push_back(e.path().string());
    return !stored.empty();
  });
  ASSERT_EQ(stored.size(), 1u);
  TempDir parts;
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + NetServersScript() + " unpack " + stored[0] + " " + parts.Path()), 0);
  auto text = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
  EXPECT_EQ(text(ReadBytes(parts.File("subject.txt"))), "Icons");
  EXPECT_EQ(text(ReadBytes(parts.File("body.txt"))), "Hello\nthere\n");
  EXPECT_EQ(ReadBytes(parts.File("att_smile.ico")), ReadBytes(f.dir.File("smile.ico")));

  form.mailto->setText("reject@x.org");
  form.BitBtn2Click();
  ASSERT_EQ(f.messages.alerts.size(), 1u);
  EXPECT_EQ(f.messages.alerts[0].text, "550 5.1.1 <reject@x.org>: Recipient address rejected");
  EXPECT_EQ(Text(form.mailto), "reject@x.org");
  EXPECT_EQ(Text(form.subject), "Icons");
  EXPECT_EQ(form.Messagememo->toPlainText(), "Hello\nthere");
  EXPECT_EQ(form.AttachList->ItemCount(), 1);
  EXPECT_TRUE(form.BitBtn2->isEnabled());
}

TEST(Httpform, DefaultsAndAddress) {
  TempDir dir;
  Registry store(dir.File("registry.conf"));
  {
    Thttpform form(nullptr, &store);
    EXPECT_EQ(form.windowTitle(), "Open image from http/ftp site");
    EXPECT_TRUE(form.Edit1->text().isEmpty());
    EXPECT_EQ(form.Edit2->text(), "sample.bmp");
    EXPECT_EQ(form.edit4->text(), "anonymous");
    EXPECT_EQ(form.Edit3->text(), "plumb");
    EXPECT_EQ(form.Edit3->echoMode(), QLineEdit::Password);
    struct Case {
      const char* site;
      const char* file;
      const char* url;
    } cases[] = {
        {"http://host", "a.ico", "http://host/a.ico"},
        {"ftp://host/pub/", "a.ico", "ftp://host/pub/a.ico"},
        {" http://host/ ", " b.png ", "http://host/b.png"},
    };
    for (const Case& c : cases) {
      form.Edit1->setText(c.site);
      form.Edit2->setText(c.file);
      EXPECT_EQ(form.Url(), c.url);
    }
  }
  RegIniFile(kSettingsKey, store).WriteString("", "FtpPassword", "guest@home");
  Thttpform changed(nullptr, &store);
  EXPECT_EQ(changed.Edit3->text(), "guest@home");
}

TEST(IntWaitform, ShowsProgressAndCancels) {
  REQUIRE_PYTHON_MODULE("http.server");
  TempDir files;
  WriteBytes(files.File("a.bin"), std::vector<uint8_t>(3000, 7));
  LoopbackServer server("http", files.Path());
  ASSERT_TRUE(server.Running());

  std::vector<uint8_t> stream;
  std::string error;
  std::string caption, target, progress;
  QTimer probe;
  probe.setInterval(20);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    TIntWaitform* w = ActiveDownloadWindow();
    if (!w) return;
    caption = w->windowTitle().toStdString();
    target = w->Label2->text().toStdString();
    progress = w->Label3->text().toStdString();
    if (progress.rfind("bytes received: ", 0) == 0 && progress != "bytes received: 0 out of 64000 KB")
      w->CancelButton->click();
  });
  probe.start();
  const std::string slow = "http://anon:secret@127.0.0.1:" + std::to_string(server.Port()) + "/slow";
  EXPECT_FALSE(FetchInternetFileShown(error, slow, "", "", kTestPatienceMs, std::nullopt, stream, "64000 KB"));
  probe.stop();
  EXPECT_EQ(caption, "Pictorvale");
  EXPECT_EQ(target, "127.0.0.1:" + std::to_string(server.Port()) + "/slow");
  EXPECT_NE(progress.find(" out of 64000 KB"), std::string::npos) << progress;
  EXPECT_EQ(error, "Could not get internet file from http://127.0.0.1:" + std::to_string(server.Port()) +
                       "/slow\nthe download was cancelled");
  EXPECT_TRUE(DownloadCancelled());
  EXPECT_EQ(ActiveDownloadWindow(), nullptr);

  // The next download starts with the flag cleared.
  stream.clear();
  EXPECT_TRUE(
      FetchInternetFileShown(error, server.Url("http", "/a.bin"), "", "", kTestPatienceMs, std::nullopt, stream, ""));
  EXPECT_EQ(stream.size(), 3000u);
  EXPECT_FALSE(DownloadCancelled());
}

TEST(IntWaitform, FtpDownloadsShowTheWindowAndCancelToo) {
  REQUIRE_PYTHON_MODULE("pyftpdlib");
  TempDir files;
  WriteBytes(files.File("big.bin"), std::vector<uint8_t>(300000, 7));
  WriteBytes(files.File("a.bin"), std::vector<uint8_t>(3000, 7));
  LoopbackServer slow("ftp-slow", files.Path());
  LoopbackServer quick("ftp", files.Path());
  ASSERT_TRUE(slow.Running() && quick.Running());

  std::string target;
  QTimer probe;
  probe.setInterval(20);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (TIntWaitform* w = ActiveDownloadWindow()) {
      target = w->Label2->text().toStdString();
      w->CancelButton->click();
    }
  });
  probe.start();
  std::vector<uint8_t> stream;
  std::string error;
  const std::string url = slow.Url("ftp", "/big.bin");
  // A long time-out: only Cancel can end this download soon.
  EXPECT_FALSE(FetchInternetFileShown(error, url, "", "", kTestPatienceMs, std::nullopt, stream, ""));
  probe.stop();
  EXPECT_EQ(target, "ftp://127.0.0.1:" + std::to_string(slow.Port()) + "/big.bin");
  EXPECT_EQ(error, "Could not get internet file from " + url + "\nthe download was cancelled");
  EXPECT_EQ(ActiveDownloadWindow(), nullptr);

  // The Cancel of the last download does not stop the next.
  ASSERT_TRUE(DownloadCancelled());
  stream.clear();
  EXPECT_TRUE(
      FetchInternetFileShown(error, quick.Url("ftp", "/a.bin"), "", "", kTestPatienceMs, std::nullopt, stream, ""))
      << error;
  EXPECT_EQ(stream.size(), 3000u);
}

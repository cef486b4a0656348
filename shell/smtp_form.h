#pragma once
// TSmtpForm, "E-Mail Files": picks a sender, a recipient and a mail server from remembered
// lists, takes a subject, a message and files to attach, and sends it all over SMTP. The
// lists are written back whenever the window closes, however it is closed.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "shell/email_lists.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class Registry;
class TAddressForm;
class tspskintreefilelist;
struct MailMessage;
struct SmtpOptions;

// What the window takes from the program around it; tests replace the parts that would
// block or reach outside.
struct TSmtpFormHost {
  Registry* Store = nullptr;  // the settings store; null: the user's
  bool UseMFStyle = false;    // the program's own selector's filter instead of the picture dialog's
  std::string ImageDir;
  // Shows an open dialog for several files; the chosen paths.
  std::function<std::vector<std::string>(const std::string& title, const std::string& filter,
                                         const std::string& folder)>
      ChooseFiles;
  // Shows the list editor modally.
  std::function<void(TAddressForm&)> ShowAddressForm;
  // Sends the message; the mail client unless replaced.
  std::function<bool(const MailMessage&, const SmtpOptions&, std::string& error)> Send;
};

// The host of the running program: Qt's file dialog, modal list editor, the mail client.
TSmtpFormHost DefaultSmtpFormHost();

class TSmtpForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSmtpForm(TSmtpFormHost host = DefaultSmtpFormHost(), QWidget* parent = nullptr);
  ~TSmtpForm() override;

  QLineEdit* mailfrom = nullptr;
  QComboBox* ComboBox1 = nullptr;  // senders
  QToolButton* SpeedButton1 = nullptr;
  QLineEdit* mailto = nullptr;
  QComboBox* ComboBox2 = nullptr;  // recipients
  QToolButton* SpeedButton2 = nullptr;
  QLineEdit* MailServer = nullptr;
  QComboBox* ComboBox3 = nullptr;  // servers
  QToolButton* SpeedButton5 = nullptr;
  QLineEdit* subject = nullptr;
  QPlainTextEdit* Messagememo = nullptr;
  tspskintreefilelist* AttachList = nullptr;
  QToolButton* SpeedButton3 = nullptr;  // add files
  QToolButton* SpeedButton4 = nullptr;  // remove files
  QLabel* Label1 = nullptr;             // status line
  QPushButton* BitBtn2 = nullptr;       // Send
  QPushButton* BitBtn3 = nullptr;       // Cancel
  QPushButton* BitBtn4 = nullptr;       // Help
  QTimer* Timer1 = nullptr;

  void FormCreate();
  void FormClose();
  void ComboBox1Change();
  void ComboBox2Change();
  void ComboBox3Change();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton5Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void BitBtn2Click();
  void Timer1Timer();
  // One protocol line of the mail client.
  void SMTPTrace(const std::string& line);
  // Adds a file to the attachments; false when it is no readable file.
  bool AddAttachment(const std::string& path);
  std::vector<std::string> Attachments() const;

  // The lists as the window holds them now.
  EmailLists CurrentLists() const;

  void done(int result) override;

 private:
  // Runs the list editor for one list and puts its lines back into it.
  void EditList(int listKind, QComboBox* list, QLineEdit* field, const char* caption, const char* label);
  TSmtpFormHost host_;
  bool closed_ = false;
};

// The texts of the window.
inline constexpr const char* kNoRecipientText =
    "Sorry, You must first specify an E-Mail address in which to send the message.";
inline constexpr const char* kNoServerText =
    "Sorry, You must specify a mail server before you can\rsend E-Mail. (Example: smtp.example.com)";

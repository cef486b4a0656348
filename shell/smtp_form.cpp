/*
 * Builds the mail window, fills it from the stored lists and sends what its edit fields hold. Each
 * combo box is a remembered list, and picking an entry copies it into the field beside it; sending
 * reads the fields, while saving reads the combo boxes. Sending runs inside the click handler: the
 * client reports each protocol line to SMTPTrace and calls a pump that keeps the window painted.
 * Closing goes through done() or, failing that, the destructor, and closed_ makes sure the lists
 * are saved once.
 */
#include "shell/smtp_form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "browse/tree_file_list.h"
#include "browse/window_file_choice.h"
#include "common/balloon.h"
#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "common/message_boxes.h"
#include "platform/binary_file.h"
#include "platform/dialog_start_folder.h"
#include "platform/net/smtp_client.h"
#include "platform/registry.h"
#include "shell/address_form.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPleaseWait = "Please Wait...";
constexpr const char* kBalloonText =
    "Please enter the mail address in the field provided above. Place only one address per line (Note: Use the Enter "
    "key to obtain a new line).";
constexpr int kHelpContext = 3280;

// The filters of the two open dialogs.
constexpr const char* kSelectorFilter =
    "Tessarine files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.WMF *.EMF *.PCD *.EXE *.DLL *.SKL *.ANI *.X?M "
    "*.AVI *.ICL *.NIL *.CUL *.GIF *.CPL *.DRV *.OCX *.DIB *.VBX *.WBMP *.WPG *.SGI *.RGB *.JPE *.JFIF *.DIB *.RLE "
    "*.PPM *.PBM *.PGM *.PSD *.CUT *.FAX;Icon File (ICO)|*.ICO;OS/2 Icon File (ICO)|*.ICO;Cursor File (CUR)|*.CUR;Icon "
    "Library (ICL)|*.ICL *.NIL *.CUL;Animation Files (AVI,ANI)|*.AVI *.ANI;Bitmap File (BMP)|*.Bmp;BitMap File "
    "(PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File (TIF)|*.Tif;BitMap File "
    "(GIF)|*.GIF;System files|*.Exe *.DLL *.CPL *.VBX *.OCX *.DRV;All files (*.*)|*.*;";
// Here patterns are separated by semicolons and entries by bars, whereas the selector's filter
// separates patterns by spaces and entries by semicolons. The two texts are therefore not
// interchangeable.
constexpr const char* kPictureDialogFilter =
    "All files (*.*)|*.*|Tessarine files|*.BMP;*.PCX;*.JPG;*.PNG;*.ICO;*.CUR;*.TIF;*.TGA;*.GIF|Icon File "
    "(ICO)|*.ICO|Cursor File (CUR)|*.CUR|Icon Library (ICL)|*.ICL;*.NIL;*.CUL|Bitmap File (BMP)|*.Bmp|BitMap File "
    "(PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File (PNG)|*.Png|BitMap File (TIF)|*.Tif|BitMap File (GIF)|*.GIF";

// Both conversions use UTF-8, so addresses and paths with other than plain ASCII letters survive
// the round trip.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Sets the field itself because changing a combo box from code does not emit the activated signal
// the form listens to. With a selection of -1 nothing is picked and the field keeps its text.
void FillList(QComboBox* combo, QLineEdit* field, const EmailList& list) {
  combo->clear();
  for (const std::string& item : list.items) combo->addItem(Q(item));
  combo->setCurrentIndex(list.selected);
  if (list.selected >= 0) field->setText(combo->currentText());
}

// Takes the combo box's entries and not the edit field, so an address typed straight into the
// field can be used for sending but is not remembered.
EmailList ListOf(const QComboBox* combo) {
  EmailList list;
  for (int i = 0; i < combo->count(); ++i) list.items.push_back(S(combo->itemText(i)));
  list.selected = combo->currentIndex();
  return list;
}

}  // namespace

// Store stays null here, which makes the form use the user's registry, and ImageDir stays empty
// until the caller fills it in.
TSmtpFormHost DefaultSmtpFormHost() {
  TSmtpFormHost host;
  host.ChooseFiles = [](const std::string& title, const std::string& filter, const std::string& folder) {
    // The window hands over the filter of the style in use (selector or picture dialog).
    WindowFileQuestion q;
    q.Title = title;
    q.SelectorFilter = filter;
    q.DialogFilter = filter;
    q.InitialDir = folder;
    q.MultiSelect = true;
    return AskWindowFiles(q);
  };
  host.ShowAddressForm = [](TAddressForm& form) { form.exec(); };
  host.Send = SendMail;
  return host;
}

TSmtpForm::TSmtpForm(TSmtpFormHost host, QWidget* parent) : QDialog(parent), host_(std::move(host)) {
  setObjectName("SmtpForm");
  setWindowTitle("E-Mail Files");
  auto label = [this](const char* text, int x, int y, int w) {
    auto* l = new QLabel(text, this);
    l->setGeometry(x, y, w, 17);
    return l;
  };
  // The field, combo box and button are references to the form's member pointers, so one call
  // creates three widgets and stores them in their members. The caption sits 4 pixels lower than
  // the rest: the row at 42 has its label at 46.
  auto row = [&](const char* caption, int y, QLineEdit*& field, const char* fieldName, QComboBox*& combo,
                 const char* comboName, QToolButton*& button, const char* buttonName) {
    label(caption, 12, y + 4, 96);
    field = new QLineEdit(this);
    field->setObjectName(fieldName);
    field->setGeometry(110, y, 220, 24);
    combo = new QComboBox(this);
    combo->setObjectName(comboName);
    combo->setGeometry(336, y, 200, 24);
    button = new QToolButton(this);
    button->setObjectName(buttonName);
    button->setText("...");
    button->setGeometry(540, y, 28, 24);
  };
  row("From:", 12, mailfrom, "mailfrom", ComboBox1, "ComboBox1", SpeedButton1, "SpeedButton1");
  row("To:", 42, mailto, "mailto", ComboBox2, "ComboBox2", SpeedButton2, "SpeedButton2");
  row("Mail Server:", 72, MailServer, "MailServer", ComboBox3, "ComboBox3", SpeedButton5, "SpeedButton5");
  label("Subject:", 12, 106, 96);
  subject = new QLineEdit(this);
  subject->setObjectName("subject");
  subject->setGeometry(110, 102, 458, 24);
  label("Message to Send:", 12, 134, 200);
  Messagememo = new QPlainTextEdit(this);
  Messagememo->setObjectName("Messagememo");
  Messagememo->setGeometry(12, 154, 556, 120);
  label("Icons to attach to message:", 12, 282, 300);
  AttachList = new tspskintreefilelist(this);
  AttachList->setObjectName("AttachList");
  AttachList->setGeometry(12, 302, 520, 110);
  AttachList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  AttachList->SetTextCase(tcLowerCase);
  // The list holds only the files the user adds: no folder listing, no drives.
  AttachList->ListDetails = 0;
  AttachList->ClearItems();
  SpeedButton3 = new QToolButton(this);
  SpeedButton3->setObjectName("SpeedButton3");
  SpeedButton3->setText("+");
  SpeedButton3->setToolTip("Add files to split list");
  SpeedButton3->setGeometry(540, 302, 28, 28);
  SpeedButton4 = new QToolButton(this);
  SpeedButton4->setObjectName("SpeedButton4");
  SpeedButton4->setText("-");
  SpeedButton4->setToolTip("Remove files from split list");
  SpeedButton4->setGeometry(540, 336, 28, 28);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(12, 420, 556, 17);
  BitBtn2 = new QPushButton("Send", this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setGeometry(282, 446, 90, 28);
  BitBtn3 = new QPushButton("Cancel", this);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn3->setGeometry(380, 446, 90, 28);
  BitBtn4 = new QPushButton("&Help", this);
  BitBtn4->setObjectName("BitBtn4");
  BitBtn4->setGeometry(478, 446, 90, 28);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  // Only the interval is set; SMTPTrace starts the timer once a message has been accepted.
  Timer1->setInterval(10000);

  // The activated signal comes from a user's choice, even of the entry already selected. That lets
  // the user restore a field after typing over it, and refilling a list from code does not disturb
  // the field.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { reject(); });
  connect(BitBtn4, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  resize(580, 486);
  // Must come last, as it writes into the combo boxes and fields made above.
  FormCreate();
}

TSmtpForm::~TSmtpForm() {
  // A window torn down without closing still keeps the user's lists.
  if (!closed_) FormClose();
}

void TSmtpForm::FormCreate() {
  EmailLists lists = LoadEmailLists(host_.Store ? *host_.Store : Registry::User());
  FillList(ComboBox2, mailto, lists.to);
  FillList(ComboBox1, mailfrom, lists.from);
  FillList(ComboBox3, MailServer, lists.servers);
}

EmailLists TSmtpForm::CurrentLists() const {
  EmailLists lists;
  lists.to = ListOf(ComboBox2);
  lists.from = ListOf(ComboBox1);
  lists.servers = ListOf(ComboBox3);
  return lists;
}

// The flag is set before saving, so a save that fails is reported once and not tried again by the
// destructor. The exception is caught here because this also runs from the destructor, where one
// that escaped would end the program.
void TSmtpForm::FormClose() {
  closed_ = true;
  try {
    SaveEmailLists(host_.Store ? *host_.Store : Registry::User(), CurrentLists());
  } catch (const std::exception& e) {
    AlertMessage("", e.what());
  }
}

// Both accept() and reject() end here, so Cancel and Esc save the lists too. Saving comes before
// the base call, so whoever reacts to the finished signal finds the lists already stored.
void TSmtpForm::done(int result) {
  if (!closed_) FormClose();
  QDialog::done(result);
}

void TSmtpForm::ComboBox1Change() { mailfrom->setText(ComboBox1->currentText()); }
void TSmtpForm::ComboBox2Change() { mailto->setText(ComboBox2->currentText()); }
void TSmtpForm::ComboBox3Change() { MailServer->setText(ComboBox3->currentText()); }

void TSmtpForm::EditList(int listKind, QComboBox* list, QLineEdit* field, const char* caption, const char* label) {
  TAddressForm form(this);
  form.setWindowTitle(caption);
  form.Label1->setText(label);
  form.Balloon1->SetCaption(kBalloonText);
  form.OkBtn->setText("OK");
  form.HelpButton->setText(BitBtn4->text());
  form.ListKind = listKind;
  std::vector<std::string> items;
  for (int i = 0; i < list->count(); ++i) items.push_back(S(list->itemText(i)));
  form.SetLines(items);
  // The call must return only after the user has finished, because the lines are read from the
  // form straight afterwards and the form dies with this method.
  if (host_.ShowAddressForm) host_.ShowAddressForm(form);
  // Whatever way the editor was closed, its lines are the list now.
  list->clear();
  for (const std::string& line : form.Lines()) list->addItem(Q(line));
  // The first line becomes the selection, whatever was selected before: with a, b, c and c
  // selected, the field shows a after editing. If every line was removed, the field keeps its
  // text.
  if (list->count() > 0) {
    list->setCurrentIndex(0);
    field->setText(list->currentText());
  }
}

// The list kinds are 0 for recipients, 1 for senders and 2 for servers. They do not follow the
// numbers of the buttons or combo boxes.
void TSmtpForm::SpeedButton2Click() { EditList(0, ComboBox2, mailto, "E-Mail To...", "E-Mail Address:"); }
void TSmtpForm::SpeedButton1Click() { EditList(1, ComboBox1, mailfrom, "E-Mail From...", "E-Mail Address:"); }
void TSmtpForm::SpeedButton5Click() { EditList(2, ComboBox3, MailServer, "Mail Server", "Mail Server Address:"); }

// A path already in the list counts as success and adds no second row, so choosing a file twice
// raises no alert. Paths are compared as text, so two spellings of one file count as two.
bool TSmtpForm::AddAttachment(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  for (const std::string& p : Attachments())
    if (p == path) return true;
  auto size = fs::file_size(path, ec);
  // Kind 'H' marks the row as an attachment, and Attachments() looks for that same letter. A size
  // that cannot be read is entered as 0 and does not keep the file out.
  AttachList->AddItem('H', path, 0, 0, 0, ec ? 0 : static_cast<int64_t>(size), 0, 0);
  return true;
}

// The list widget is the only record of the attachments, so rows deleted there are gone from the
// mail as well.
std::vector<std::string> TSmtpForm::Attachments() const {
  std::vector<std::string> paths;
  for (int i = 0; i < AttachList->ItemCount(); ++i)
    if (AttachList->GetItemKind(i) == 'H') paths.push_back(AttachList->GetItemPath(i));
  return paths;
}

void TSmtpForm::SpeedButton3Click() {
  if (!host_.ChooseFiles) return;
  const char* filter = host_.UseMFStyle ? kSelectorFilter : kPictureDialogFilter;
  // A file that cannot be added gets its own alert and the remaining ones are still tried.
  for (const std::string& path :
       host_.ChooseFiles("Select a File to E-Mail", filter, DialogStartFolder({host_.ImageDir})))
    if (!AddAttachment(path)) AlertMessage("", "Unable to open file " + path);
}

// Goes from the last row to the first because a deletion moves later rows up. With rows 1 and 2
// selected, a forward loop would delete row 1, find the old row 2 at place 1 and step past it.
void TSmtpForm::SpeedButton4Click() {
  for (int i = AttachList->ItemCount() - 1; i >= 0; --i)
    if (AttachList->item(i)->isSelected()) AttachList->DeleteItem(i);
}

void TSmtpForm::SMTPTrace(const std::string& line) {
  // The parting QUIT and its reply come after the message was accepted; they would only
  // hide the confirmation.
  if (line == "QUIT" || line.rfind("221", 0) == 0) return;
  Label1->setText(Q(line));
  // Any further line cancels a pending "Done". An early "250 ok" thus starts the timer and the
  // next command stops it again; after the last one only the ignored QUIT exchange follows, so the
  // timer runs out.
  Timer1->stop();
  if (line.find("250 ok") != std::string::npos) {
    Label1->setText(kPleaseWait);
    Timer1->start();
  }
}

// The label's text serves as the state. The first tick, ten seconds after the acceptance, shows
// "Done"; the second, ten seconds later, clears it and stops the timer.
void TSmtpForm::Timer1Timer() {
  if (Label1->text() != "Done") {
    Label1->setText("Done");
  } else {
    Label1->clear();
    Timer1->stop();
  }
}

void TSmtpForm::BitBtn2Click() {
  if (mailto->text().trimmed().isEmpty()) {
    AlertMessage("", kNoRecipientText);
    return;
  }
  if (MailServer->text().trimmed().isEmpty()) {
    AlertMessage("", kNoServerText);
    return;
  }
  Label1->setText(kPleaseWait);
  MailMessage message;
  message.from = S(mailfrom->text().trimmed());
  // The whole field goes in as a single recipient entry.
  message.to = {S(mailto->text().trimmed())};
  message.subject = S(subject->text());
  QString body = Messagememo->toPlainText();
  // Splitting an empty text would give one empty line, so an empty message is left without body
  // lines. Blank lines inside a text are kept.
  if (!body.isEmpty())
    for (const QString& line : body.split('\n')) message.bodyLines.push_back(S(line));
  try {
    // All files are read into memory before the client is called, so one unreadable file stops the
    // mail before anything is sent. Only the file name travels with it, not its folder.
    for (const std::string& path : Attachments())
      message.attachments.push_back({fs::path(path).filename().string(), ReadFileBytes(path)});
  } catch (const std::exception& e) {
    Label1->clear();
    AlertMessage("", e.what());
    return;
  }
  SmtpOptions options;
  options.server = S(MailServer->text().trimmed());
  options.trace = [this](const std::string& line) { SMTPTrace(line); };
  // The window is repainted while the client talks, but takes no input until it is done.
  options.pump = [] {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
  };
  // Paints the waiting text now, since the call below blocks this handler.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  BitBtn2->setEnabled(false);
  std::string error;
  // A host without a Send function counts as a failure and gets the general text below. After a
  // success the status line is left to SMTPTrace and the timer.
  bool sent = host_.Send && host_.Send(message, options, error);
  BitBtn2->setEnabled(true);
  if (!sent) {
    // Every field stays as the user wrote it, so the mail can be sent again.
    Label1->clear();
    Timer1->stop();
    AlertMessage("", error.empty() ? "The message could not be sent." : error);
  }
}

/*
 * Lays out the fetch dialog at fixed pixel positions, fills its boxes with starting values and
 * joins the site and file name into one address. The user name and password stay in their own
 * boxes and are no part of what Url() returns.
 */
#include "shell/http_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/balloon.h"
#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "platform/net/internet_fetch.h"
#include "platform/registry.h"

namespace {
constexpr const char* kPromptText =
    "Copies an image file from a remote system onto your local drive for editing. Put the address for the remote "
    "system in the Http/Ftp Site field. When necessary, use the Ftp User Name and Ftp Password to specify any "
    "permissions required to access the file.";
}  // namespace

std::string DefaultFtpPassword(Registry& store) {
  return RegIniFile(kSettingsKey, store).ReadString("", "FtpPassword", kDefaultFtpPassword);
}

Thttpform::Thttpform(QWidget* parent, Registry* store) : QDialog(parent) {
  setObjectName("httpform");
  SetDialogFrame(this);
  setWindowTitle("Open image from http/ftp site");
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(12, 12, 65, 82);
  SetPictureSized(Image1, DialogBackPicture());
  Prompt = new TBalloon(this);
  Prompt->setObjectName("Prompt");
  Prompt->setGeometry(88, 12, 340, 96);
  Prompt->SetCornerSize(14);
  Prompt->SetCaption(kPromptText);
  // Makes one row and returns its label; the box goes out through the reference, so the member
  // must be passed itself. The label sits 4 pixels lower than the box: y 118 puts it at 122.
  auto field = [this](const char* caption, const char* name, int y, QLineEdit*& edit) {
    auto* l = new QLabel(caption, this);
    l->setGeometry(88, y + 4, 120, 17);
    edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setGeometry(210, y, 218, 24);
    return l;
  };
  Label3 = field("Http/Ftp Site:", "Edit1", 118, Edit1);
  Label4 = field("Filename:", "Edit2", 148, Edit2);
  Label1 = field("Ftp User Name:", "edit4", 178, edit4);
  Label2 = field("Ftp Password:", "Edit3", 208, Edit3);
  // The site is for the user to give; no address is suggested.
  Edit2->setText("sample.bmp");
  edit4->setText("anonymous");
  // Without a store from the caller, the password comes from the user's registry.
  Edit3->setText(QString::fromStdString(DefaultFtpPassword(store ? *store : Registry::User())));
  // This hides the characters on screen only; text() still gives the real password.
  Edit3->setEchoMode(QLineEdit::Password);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setObjectName("OKBtn");
  OKBtn->setGeometry(140, 246, 87, 28);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setGeometry(240, 246, 87, 28);
  HelpBtn = new QPushButton("&Help", this);
  HelpBtn->setObjectName("HelpBtn");
  HelpBtn->setGeometry(340, 246, 87, 28);
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // HelpContext is read at the click, so a value set after construction still takes effect.
  connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowHelpContext(HelpContext); });
  // The boxes end at 428 and the buttons at 274, which leaves a margin of 12 on both sides.
  SetClientSizeCentred(this, 440, 286);
}

std::string Thttpform::Url() const {
  std::string site = Edit1->text().trimmed().toStdString();
  // The empty test must come first, since back() on an empty string is undefined. "site/pics" with
  // "a.bmp" gives "site/pics/a.bmp", and an empty site gives "/a.bmp".
  if (site.empty() || site.back() != '/') site += '/';
  return site + Edit2->text().trimmed().toStdString();
}

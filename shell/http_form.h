#pragma once
// Thttpform, "Open image from http/ftp site": the site and file to fetch and the ftp login.

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class Registry;
class TBalloon;

class Thttpform : public QDialog {
  Q_OBJECT
 public:
  // The ftp password box starts with the stored default password.
  explicit Thttpform(QWidget* parent = nullptr, Registry* store = nullptr);

  QLabel* Image1 = nullptr;
  QLabel* Label3 = nullptr;  // the site's label
  QLabel* Label4 = nullptr;  // the file name's label
  QLabel* Label1 = nullptr;  // the ftp user's label
  QLabel* Label2 = nullptr;  // the ftp password's label
  TBalloon* Prompt = nullptr;
  QLineEdit* Edit1 = nullptr;  // site
  QLineEdit* Edit2 = nullptr;  // file name
  QLineEdit* edit4 = nullptr;  // ftp user
  QLineEdit* Edit3 = nullptr;  // ftp password
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;
  // The page Help opens; callers that adapt the dialog to another use change it.
  int HelpContext = 2640;

  // The address to fetch: the site, a "/" unless it ends with one, and the file name.
  std::string Url() const;
};

// The password an anonymous ftp login offers; a setting of its own, "plumb" unless changed.
std::string DefaultFtpPassword(Registry& store);

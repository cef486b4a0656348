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
  TBalloon* Prompt = nullptr;
  QLineEdit* Edit1 = nullptr;  // site
  QLineEdit* Edit2 = nullptr;  // file name
  QLineEdit* edit4 = nullptr;  // ftp user
  QLineEdit* Edit3 = nullptr;  // ftp password
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpBtn = nullptr;

  // The address to fetch: the site, a "/" unless it ends with one, and the file name.
  std::string Url() const;
};

// The password an anonymous ftp login offers; a setting of its own, "plumb" unless changed.
std::string DefaultFtpPassword(Registry& store);

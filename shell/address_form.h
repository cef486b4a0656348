#pragma once
// TAddressForm: the small editor of one of the e-mail window's lists, one entry per line.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TBalloon;

class TAddressForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAddressForm(QWidget* parent = nullptr);

  // Which list is edited: 0 recipients, 1 senders, 2 servers (-1 until the caller says);
  // it picks the help page.
  int ListKind = -1;

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  TBalloon* Balloon1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* HelpButton = nullptr;

  // The memo's lines, without empty ones and surrounding blanks.
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  void HelpButtonClick();
  // The help page of each list.
  static int HelpContextOf(int listKind);
};

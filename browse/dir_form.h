#pragma once
// TDirForm asks for the name of a folder to create; AskFolderName runs it. The callers make
// the folder with its missing parents.

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class TDirForm : public QDialog {
  Q_OBJECT
 public:
  explicit TDirForm(QWidget* parent = nullptr);
  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* Edit1;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;
};

bool AskFolderName(std::string& folder);

#pragma once
// TSearchform asks what to search for and where; the selectors fill ComboBox1, show it and
// read Edit1 (mask) and Edit2 (folder) back.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TSearchform : public QDialog {
  Q_OBJECT
 public:
  explicit TSearchform(QWidget* parent = nullptr);
  QLabel* Label1;
  QLineEdit* Edit1;
  QLabel* Label2;
  QLineEdit* Edit2;
  QComboBox* ComboBox1;
  QPushButton* BrowseButton;
  QPushButton* SearchButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;

  void ComboBox1Change();
  void BrowseButtonClick();
};

// The user's documents and pictures folders (XDG), the home folder when not set.
std::string UserDocumentsFolder();
std::string UserPicturesFolder();

#pragma once
// The favourite folders editor: TAssociateDialog lists the stored favourites (name|path,
// sorted) and stores them back however it is left; TAssociateEditDialog edits one entry.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QHeaderView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// Name before the first "|", path after it; an entry without "|" is all name.
void SplitFavoriteEntry(const std::string& entry, std::string& name, std::string& path);

class TAssociateEditDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAssociateEditDialog(QWidget* parent = nullptr);

  QLabel* Label2;
  QLineEdit* Edit1;
  QLabel* Label3;
  QLineEdit* AppPath;
  QToolButton* TempDirBrowse;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;
  int Mode = 2;

  void FileExtChange();
  void TempDirBrowseClick();
};

class TAssociateDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAssociateDialog(QWidget* parent = nullptr);

  QHeaderView* Header;
  QListWidget* Applist;
  QLabel* Balloon1;
  QPushButton* AddButton;
  QPushButton* EditButton;
  QPushButton* DeleteButton;
  QPushButton* OkButton;
  QPushButton* HelpButton;
  int Mode = 2;
  // Runs the entry dialog; tests put a script in its place.
  std::function<bool(std::string& name, std::string& path, int mode)> EditEntry;

  void LoadFavorites();
  std::vector<std::string> Entries() const;
  void UpdateButtons();
  void AddButtonClick();
  void EditButtonClick();
  void DeleteButtonClick();
  void OkButtonClick();

 protected:
  void reject() override;
};

void EditFavoriteFolders(int mode);
// True when the user closed the entry dialog with OK; name and path then hold the texts.
// A failure is shown to the user, unlike a cancel.
bool EditAssociation(std::string& name, std::string& path, int mode);

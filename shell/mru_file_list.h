#pragma once
// A recent-files list: the newest file first, at most Maximum entries, kept in the settings
// store under a key of its own as the values F0, F1, ... in list order. The main window shows
// it in its File menu; opening a file records it here.

#include <QObject>
#include <string>
#include <vector>

class QMenu;
class QAction;

class TMRUFileList : public QObject {
  Q_OBJECT
 public:
  TMRUFileList(std::string baseKey, std::string section, QObject* parent = nullptr);

  int Maximum() const { return maximum_; }
  void SetMaximum(int maximum);
  const std::vector<std::string>& Items() const { return items_; }

  // Puts the file first (an entry with the same name moves up).
  void AddItem(const std::string& fileName);
  void RemoveItem(const std::string& fileName);
  void Clear();

  void LoadFromRegistry();
  // Erases the section, then writes the list.
  void SaveToRegistry() const;

  // The list's entries are shown as items of menu, before the action before (appended when
  // null), and kept in step with the list.
  void AttachMenu(QMenu* menu, QAction* before = nullptr);

 signals:
  void MRUItemClick(const QString& fileName);
  void Changed();

 private:
  void RebuildMenu();

  std::string baseKey_, section_;
  int maximum_ = 5;
  std::vector<std::string> items_;
  QMenu* menu_ = nullptr;
  QAction* before_ = nullptr;
  std::vector<QAction*> actions_;
};

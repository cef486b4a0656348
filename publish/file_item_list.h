#pragma once
// What the distribution dialog needs of the tree-and-file list: a list of file items whose
// texts are a kind letter, a 15-character sort key, the file's full path, "|" and detail
// columns. The browsing dialogs' full control will stand behind this interface; until then
// TSimpleFileItemList shows the items in a plain list.

#include <QListWidget>
#include <cstdint>
#include <memory>
#include <string>

class IFileItemList {
 public:
  virtual ~IFileItemList() = default;
  virtual QWidget* Widget() = 0;
  // Adds a file item ('G' a file of the user, 'H' a built collection) through the list's
  // item formatting.
  virtual void AddItem(char kind, const std::string& path, int64_t size, const std::string& date) = 0;
  // Adds an item text as stored (layout files).
  virtual void AddItemText(const std::string& text) = 0;
  virtual int Count() const = 0;
  virtual std::string ItemText(int index) const = 0;
  // The full path of item index; empty out of range.
  virtual std::string GetItemPath(int index) const = 0;
  virtual bool IsSelected(int index) const = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual bool TreeView() const = 0;
  virtual void SetTreeView(bool on) = 0;
};

// The item text of a file: kind, sort key (the upper-cased name, cut or padded to 15), path,
// "|", size and date.
std::string FormatFileItem(char kind, const std::string& path, int64_t size, const std::string& date);
// The path inside an item text: between the 16-character header and the first "|".
std::string FileItemPath(const std::string& text);
// A path that an item text cannot hold (a "|" or a line break in it).
bool IsListablePath(const std::string& path);

class TSimpleFileItemList : public IFileItemList {
 public:
  TSimpleFileItemList();
  QWidget* Widget() override { return list_; }
  void AddItem(char kind, const std::string& path, int64_t size, const std::string& date) override;
  void AddItemText(const std::string& text) override;
  int Count() const override { return list_->count(); }
  std::string ItemText(int index) const override;
  std::string GetItemPath(int index) const override;
  bool IsSelected(int index) const override;
  void Delete(int index) override;
  void Clear() override { list_->clear(); }
  bool TreeView() const override { return treeView_; }
  void SetTreeView(bool on) override { treeView_ = on; }
  QListWidget* List() { return list_; }

 private:
  QListWidget* list_;
  bool treeView_ = false;
};

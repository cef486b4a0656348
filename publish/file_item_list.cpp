/*
 * Packs a file's details into one item text and keeps it behind a row of a Qt list widget. The row
 * shows the path alone, while the full text sits under Qt::UserRole, from where ItemText returns
 * it and GetItemPath cuts the path out again.
 */
#include "publish/file_item_list.h"

#include <algorithm>
#include <cctype>

std::string FormatFileItem(char kind, const std::string& path, int64_t size, const std::string& date) {
  size_t slash = path.find_last_of('/');
  std::string key = slash == std::string::npos ? path : path.substr(slash + 1);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // With the kind letter this makes a header of exactly 16 bytes, the offset at which FileItemPath
  // starts reading.
  key.resize(15, ' ');
  return std::string(1, kind) + key + path + "|" + std::to_string(size) + "|" + date;
}

std::string FileItemPath(const std::string& text) {
  if (text.size() <= 16) return {};
  // The search starts behind the header, so a "|" in the sort key does not end the path.
  size_t bar = text.find('|', 16);
  return text.substr(16, bar == std::string::npos ? std::string::npos : bar - 16);
}

bool IsListablePath(const std::string& path) { return path.find_first_of("|\r\n") == std::string::npos; }

TSimpleFileItemList::TSimpleFileItemList() : list_(new QListWidget) {
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setSortingEnabled(false);
}

void TSimpleFileItemList::AddItem(char kind, const std::string& path, int64_t size, const std::string& date) {
  AddItemText(FormatFileItem(kind, path, size, date));
}

void TSimpleFileItemList::AddItemText(const std::string& text) {
  auto* item = new QListWidgetItem(QString::fromStdString(FileItemPath(text)));
  item->setData(Qt::UserRole, QString::fromStdString(text));
  list_->addItem(item);
}

std::string TSimpleFileItemList::ItemText(int index) const {
  if (index < 0 || index >= list_->count()) return {};
  return list_->item(index)->data(Qt::UserRole).toString().toStdString();
}

std::string TSimpleFileItemList::GetItemPath(int index) const { return FileItemPath(ItemText(index)); }

bool TSimpleFileItemList::IsSelected(int index) const {
  return index >= 0 && index < list_->count() && list_->item(index)->isSelected();
}

void TSimpleFileItemList::Delete(int index) {
  // takeItem hands the item's ownership over, hence the delete. Later rows move up by one, so
  // deleting several by index must run from the last to the first.
  if (index >= 0 && index < list_->count()) delete list_->takeItem(index);
}

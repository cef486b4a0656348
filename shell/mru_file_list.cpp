/*
 * Keeps recent file names, newest first and without duplicates, and mirrors them in a menu. Each
 * change to the list ends in RebuildMenu, which signals it and recreates the entries. The registry
 * is written only by SaveToRegistry, and clicking an entry just emits MRUItemClick.
 */
#include "shell/mru_file_list.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <algorithm>

#include "platform/registry.h"

TMRUFileList::TMRUFileList(std::string baseKey, std::string section, QObject* parent)
    : QObject(parent), baseKey_(std::move(baseKey)), section_(std::move(section)) {}

void TMRUFileList::SetMaximum(int maximum) {
  maximum_ = std::max(0, maximum);
  if (static_cast<int>(items_.size()) > maximum_) items_.resize(static_cast<size_t>(maximum_));
  RebuildMenu();
}

void TMRUFileList::AddItem(const std::string& fileName) {
  if (fileName.empty()) return;
  // Taking the name out first moves a reopened file to the top: adding B to A, B gives B, A.
  items_.erase(std::remove(items_.begin(), items_.end(), fileName), items_.end());
  items_.insert(items_.begin(), fileName);
  if (static_cast<int>(items_.size()) > maximum_) items_.resize(static_cast<size_t>(maximum_));
  RebuildMenu();
}

void TMRUFileList::RemoveItem(const std::string& fileName) {
  items_.erase(std::remove(items_.begin(), items_.end(), fileName), items_.end());
  RebuildMenu();
}

void TMRUFileList::Clear() {
  items_.clear();
  RebuildMenu();
}

void TMRUFileList::LoadFromRegistry() {
  RegIniFile ini(baseKey_);
  items_.clear();
  for (int i = 0; static_cast<int>(items_.size()) < maximum_; ++i) {
    std::string name = "F" + std::to_string(i);
    // The first missing number ends the list: with F0 and F2 stored, only F0 is read.
    if (!ini.ValueExists(section_, name)) break;
    std::string file = ini.ReadString(section_, name, "");
    if (!file.empty() && std::find(items_.begin(), items_.end(), file) == items_.end()) items_.push_back(file);
  }
  RebuildMenu();
}

void TMRUFileList::SaveToRegistry() const {
  RegIniFile ini(baseKey_);
  // Without this, a list cut from five names to three would leave F3 and F4 behind to be loaded
  // again.
  ini.EraseSection(section_);
  for (size_t i = 0; i < items_.size(); ++i) ini.WriteString(section_, "F" + std::to_string(i), items_[i]);
}

void TMRUFileList::AttachMenu(QMenu* menu, QAction* before) {
  menu_ = menu;
  before_ = before;
  RebuildMenu();
}

void TMRUFileList::RebuildMenu() {
  emit Changed();
  if (!menu_) return;
  for (QAction* a : actions_) {
    menu_->removeAction(a);
    // Deferred because a handler of this action's own click may change the list while its signal
    // is still running.
    a->deleteLater();
  }
  actions_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    QString file = QString::fromStdString(items_[i]);
    QString caption = QString("&%1 %2").arg(i + 1).arg(QFileInfo(file).fileName().replace("&", "&&"));
    auto* a = new QAction(caption, menu_);
    a->setToolTip(file);
    a->setStatusTip(file);
    connect(a, &QAction::triggered, this, [this, file] { emit MRUItemClick(file); });
    menu_->insertAction(before_, a);
    actions_.push_back(a);
  }
}

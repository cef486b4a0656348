/*
 * Loads a skin's style sheet and lists its pictures by name and path; the image itself is loaded
 * when Picture asks for it. PictureIndex turns a name into the position Picture expects, and that
 * position holds until the next load.
 */
#include "shell/skin_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "browse/program_artwork.h"

bool TSkinData::LoadFromFile(const std::string& fileName) {
  QFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::ReadOnly)) return false;
  // A style sheet larger than this is not a skin.
  constexpr qint64 kMaxSkinText = 4 << 20;
  // Both refusals come before the first change to a member, so a failed load keeps the previous
  // skin.
  if (file.size() > kMaxSkinText) return false;
  styleSheet_ = QString::fromUtf8(file.readAll());
  pictures_.clear();
  QFileInfo info(file);
  // Only the last extension is dropped: "Blue.dark.qss" looks in "Blue.dark". Without that folder
  // the skin simply has no pictures.
  QDir folder(info.absolutePath() + "/" + info.completeBaseName());
  if (folder.exists()) {
    const QStringList names = folder.entryList({"*.bmp", "*.BMP", "*.png", "*.PNG", "*.jpg", "*.JPG"}, QDir::Files,
                                               QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) pictures_.push_back({name.toUpper(), folder.filePath(name)});
  }
  return true;
}

int TSkinData::PictureIndex(const std::string& name) const {
  QString upper = QString::fromStdString(name).toUpper();
  for (size_t i = 0; i < pictures_.size(); ++i)
    if (pictures_[i].first == upper) return static_cast<int>(i);
  return -1;
}

QPixmap TSkinData::Picture(int index) const {
  // The program's own look has one picture: the one its dialogs show beside their texts.
  if (Empty() && index == kBuiltInDialogPictureIndex) return QPixmap::fromImage(BuiltInDialogPicture());
  if (index < 0 || index >= PictureCount()) return {};
  return QPixmap(pictures_[static_cast<size_t>(index)].second);
}

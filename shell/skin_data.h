#pragma once
// The interface skin: a Qt style sheet applied to the whole program, with the pictures the
// windows take their backgrounds from. A skin is a style-sheet file ("Blue.qss"); its
// pictures are the image files of the folder of the same name beside it ("Blue/"), listed
// in name order, so a picture's index is its place in that list.

#include <QPixmap>
#include <QString>
#include <string>
#include <vector>

// The index the program's own look gives the picture of its dialogs (DialogBackPictureIndex).
inline constexpr int kBuiltInDialogPictureIndex = 21;

class TSkinData {
 public:
  // Loads a skin; false (and nothing changed) when the file cannot be read.
  bool LoadFromFile(const std::string& fileName);
  bool Empty() const { return styleSheet_.isEmpty() && pictures_.empty(); }
  const QString& StyleSheet() const { return styleSheet_; }
  // Index of the picture with that name (compared in capitals); -1 when absent.
  int PictureIndex(const std::string& name) const;
  // The picture at index; an empty pixmap when there is none. Without a skin (the program's
  // own look) index kBuiltInDialogPictureIndex is the program's own dialog picture.
  QPixmap Picture(int index) const;
  int PictureCount() const { return static_cast<int>(pictures_.size()); }

 private:
  QString styleSheet_;
  std::vector<std::pair<QString, QString>> pictures_;  // upper-case name, path
};

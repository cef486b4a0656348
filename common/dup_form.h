#pragma once
// The duplicate-image form: the document's images in a check list, each drawn as a small
// picture with its size and colour depth, so the user can pick which ones the original
// image is copied onto.

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "common/epanel.h"

// One image of the document's image list as the form draws it.
struct DupImageInfo {
  QImage image;
  int width = 0;
  int height = 0;
  int colors = 0;  // colour code: 2, 16, 256, 257 (24-bit) or 32 (32-bit with alpha)
};

// "32x32x256", "48x48x16M", "32x32x32bit XP".
QString DupImageDescription(int width, int height, int colors);
// Where an item's picture goes: 4 px in from its top-left, 32 wide, ending 5 px above its
// bottom edge.
QRect DupItemImageRect(const QRect& item);
// Where a picture of `image`'s size is drawn in `box`: whole, with its proportions, as large as
// the box allows, centred.
QRect DupFittedRect(const QRect& box, const QSize& image);

class TDupform : public QDialog {
  Q_OBJECT
 public:
  explicit TDupform(QWidget* parent = nullptr);

  // The first entry of the document's image list, as a walk along it: FirstImage(n) is the
  // image n places after the first, or nothing past the end. Set by the caller before
  // showing (the image list lives above this library).
  std::function<std::optional<DupImageInfo>(int)> FirstImage;

  // The original in Image1: the whole picture, shrunk to fit when it is larger.
  void ShowOriginal(const QImage& image);

  // Adds one item per position 0..count-1, unchecked.
  void FillList(int count);

  QFrame* spSkinPanel1 = nullptr;
  TEPanel* EPanel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;
  QLabel* spSkinStdLabel1 = nullptr;
  QListWidget* CheckListBox1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* NeoBitBtn1 = nullptr;
  QPushButton* NeoBitBtn3 = nullptr;
  QPushButton* NeoBitBtn2 = nullptr;

  static constexpr int kHelpContext = 3270;
  static constexpr int kItemHeight = 60;

 public slots:
  void CheckBox1Click();
};

#pragma once
// The skinned picture dialogs: the open and save dialogs with a preview panel beside the file
// list. Icons, cursors, libraries and programs show one tile per image (or per icon group),
// which the user selects to open only those images; animated cursors show their first frame,
// other files the picture itself.

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <array>
#include <vector>

#include "browse/skin_open_dialog.h"
#include "browse/skin_picture_preview.h"
#include "common/mf_image.h"

inline constexpr int kImageIndexCount = 901;

// A preview tile: the image's size and colour code packed into Tag, and the numbers of the
// file's images it stands for.
class TspPreviewTile : public TMFImage {
  Q_OBJECT
 public:
  using TMFImage::TMFImage;
  uint32_t Tag = 0;
  std::vector<int> Images;
  bool Selected() const { return Shape() == TMFImageType::mfDepressed; }
};

// The picture of any other file, fitted to its box or at 100 percent.
class TspPictureView : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;
  // Loads a picture file; false (and an empty view) when it cannot be read.
  bool LoadFile(const std::string& fileName);
  const QImage& Picture() const { return picture_; }
  bool Stretch() const { return stretch_; }
  void SetStretch(bool stretch);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  bool stretch_ = false;
};

class TspOpenPictureDlgForm : public TspOpenDlgForm {
  Q_OBJECT
 public:
  TspOpenPictureDlgForm(bool saveMode, bool actualSize, QWidget* parent = nullptr);

  bool ActualSize() const { return actualSize_; }
  const std::vector<TspPreviewTile*>& Tiles() const { return tiles_; }

  void PreviewSelected();
  // typeChosen: the file type changed (not the name).
  void PreviewNameChanged(bool typeChosen);
  void TileClick(TspPreviewTile* tile);
  void LayoutTiles();
  void ClearTiles();
  void PreviewIconFile(const std::string& fileName);
  void PreviewAniFile(const std::string& fileName);
  void PreviewModuleIcons(const std::string& fileName);
  // From index on, the first selected tile: found its index, index one past it.
  bool NextSelectedTile(int& index, int& found) const;
  void ToggleStretch();

  QToolButton* StretchButton;
  QSplitter* Splitter;
  QFrame* PreviewPanel;
  QScrollArea* PreviewBox;
  QWidget* TileHost;
  TspPictureView* PictureView;
  QFrame* StatusPanel;
  QLabel* StatusLabel;

 protected:
  void SelectionChanged() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TspPreviewTile* AddTile(const PreviewRecord& rec, int x, int y, int w, int h);
  void ShowTiles(bool tiles);
  void ReportPreviewError(const std::string& fileName, const std::string& error);
  int PanelWidth() const { return PreviewPanel->width(); }

  bool actualSize_;
  std::vector<TspPreviewTile*> tiles_;
  int maxWidth_ = 32;
  int maxHeight_ = 32;
};

class TspSkinOpenPictureDialog : public TspSkinOpenDialog {
  Q_OBJECT
 public:
  explicit TspSkinOpenPictureDialog(QObject* parent = nullptr);

  bool StretchPicture = false;
  std::array<int, kImageIndexCount> ImageIndices{};
  int PreviewWidth = 190;
  bool StretchState = false;

 protected:
  TspOpenDlgForm* CreateForm(QWidget* parent) override;
  QSize DefaultClientSize() const override { return QSize(550, 290); }
  void BeforeShow(TspOpenDlgForm& form) override;
  void AfterClose(TspOpenDlgForm& form, bool accepted) override;
};

class TspSkinSavePictureDialog : public TspSkinOpenPictureDialog {
  Q_OBJECT
 public:
  explicit TspSkinSavePictureDialog(QObject* parent = nullptr);
};

// The ActualSize setting of the Browser section, read afresh for every window.
bool ReadActualSizeSetting();

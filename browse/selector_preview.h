#pragma once
// The preview pane of the Open and Save selectors: what the file chosen in the list looks
// like. Icons and cursors, the icons of executables and icon libraries, X bitmaps and pixmaps
// show as small tiles the user can click (and, in the Open selector, mark: only the marked
// images are opened); an animated cursor shows its first frame with a Play button; other
// pictures show in an image view and anything else as text.
//
// The selector dialog hosts one of these, hands it every click on a file (ShowFile) and every
// change of the pane's layout (FileListChange), forwards Escape while a listing runs, and after
// OK asks NextSelectedImage for the marked images. The dialog stays in charge of its own
// settings (the actual-size switch is kept by it and set here).

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/ani_preview.h"
#include "browse/icon_tiles.h"
#include "common/mf_image.h"

// Which preview a file gets, by its extension (its dot and letters, any case) searched for
// inside each group's list in turn, so short extensions match too: "x.an" is an animation,
// "x.i" an icon file, "x.d" an executable.
enum class TPreviewKind { Animation, Icons, Xpm, Xbm, Raster, Module, Other };
TPreviewKind PreviewKindOf(const std::string& fileName);

// The first part of a text file for the text view: at most 64 KiB, and for a file that is not
// text (a zero byte or many control characters near its start) a note instead of its bytes.
std::string PreviewText(const std::string& fileName);
inline constexpr size_t kPreviewTextLimit = 64 * 1024;

// The picture of an X bitmap or pixmap as the preview shows it: pixmaps are cut to at most 72
// and shown at least 8 pixels wide and high; pixels a pixmap leaves out show the background.
// Raises an Exception naming the file when the text is not such a picture.
struct TXPreview {
  TBitmap32 Picture;
  int Colors = 2;
  // A pixmap's colour list in its order.
  std::vector<TColor32> ListColors;
};
// The first palette entry a pixmap preview's colours go to: the ones before it keep the
// standard colours.
inline constexpr int kXpmPreviewFirstSlot = 17;
// Writes the colours into the program-wide palette from kXpmPreviewFirstSlot on, one entry
// each in order, as far as the palette's entries go; they stay there after the preview.
void StoreXpmPreviewColors(const std::vector<TColor32>& colors);
TXPreview DecodeXbmPreview(const std::vector<uint8_t>& text, const std::string& fileName);
TXPreview DecodeXpmPreview(const std::vector<uint8_t>& text, TColor32 background, const std::string& fileName);

class TSelectorPreview : public QWidget {
  Q_OBJECT
 public:
  // saveMode: the Save selector's twin (no marks, no actual-size listing, 32-bit icons of
  // modules painted opaque, failures of a module listing end it).
  explicit TSelectorPreview(bool saveMode, QWidget* parent = nullptr);
  ~TSelectorPreview() override;

  // A click on a file in the list: clears the preview and shows the file.
  void ShowFile(const std::string& path);
  // The list's click when no file is selected: the preview is only cleared.
  void ClearPreview();
  // The pane's layout changed: the preview is made again for path (empty: no file selected)
  // unless it already shows exactly that path.
  void FileListChange(const std::string& path);

  // Tiles.
  void FreeIcons();
  void Image1Click(TMFImage* tile);
  void Image1DblClick(TMFImage* tile);
  // From tile index on, the next marked tile: its number in imageIndex and index just after
  // it. False, with imageIndex -1 and index at the tile count, when none is left.
  bool NextSelectedImage(int& index, int& imageIndex) const;
  void scrollbox1Resize();
  const std::vector<TMFImage*>& Tiles() const { return tiles_; }
  uint32_t TileTagOf(const TMFImage* tile) const;
  std::string StatusText(uint32_t tag, int n, int m) const;

  // The previews.
  void LoadIconTiles(const std::string& fileName);
  void LoadAniPreview(const std::string& fileName);
  void ShowXbmPreview(const std::string& fileName);
  void ShowXpmPreview(const std::string& fileName);
  void ShowActualSizeIcons(const std::string& fileName);
  // The icons of an executable or library as 36-pixel tiles, one per image of every group.
  // refresh: the listing of FileListChange (the shell's icons when no group is found).
  void ListModuleIcons(const std::string& fileName, bool refresh);

  // The animation player.
  void PlayBtnClick();
  void StopBtnClick();
  void Timer1Timer();
  void deleteaniicons();
  TPreviewTimer& Timer1() { return *timer_; }
  void SetTimer(std::unique_ptr<TPreviewTimer> timer);

  void ActualSize1Click() { ActualSize = !ActualSize; }

  const bool SaveMode;
  bool ActualSize = false;                // "Display Icon Preview Actual Size" (Open only)
  TColor32 BackgroundColor = 0xFFFFFFFF;  // the preview background
  TColor32 PaperColor = 0xFFFFFFFF;       // behind transparent pixels of decoded frames
  uint32_t FirstTileTag = 0;
  int TileIndex = -1;
  bool StopListing = false;
  int ListTileWidth = 32;
  int ListTileHeight = 32;
  std::string FName;    // the path the preview shows
  std::string Caption;  // what the dialog's caption becomes after an actual-size listing

  std::vector<TPreviewFrame> PreviewFrames;
  int CurrentFrame = -1;
  int FrameCount = 0;
  int AniFrameWidth = 0;
  int AniFrameHeight = 0;

  // Stand-ins for the shell's icon count and icon by number of a module.
  std::function<int(const std::string&)> CountModuleIcons;
  std::function<TBitmap32(const std::string&, int)> ExtractModuleIcon;
  // Called after every step of a listing, once pending events have run (tests press keys here).
  std::function<void()> OnListingStep;

  QScrollArea* scrollbox1 = nullptr;
  QWidget* TileHost = nullptr;
  QFrame* Bevel1 = nullptr;
  QLabel* ImageViewer = nullptr;
  QPlainTextEdit* fileviewer = nullptr;
  QFrame* ProgressPanel = nullptr;
  QLabel* PanelCaption = nullptr;
  QLabel* Label1 = nullptr;
  QToolButton* PlayBtn = nullptr;
  QToolButton* StopBtn = nullptr;
  QProgressBar* ProgressGauge = nullptr;

 signals:
  // A tile was double-clicked: the dialog closes with OK at once.
  void TileAccepted();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int BoxWidth() const;
  TMFImage* AddTile(int x, int y, int width, int height, const TBitmap32& picture, uint32_t tag, bool handlers);
  void FitHost();
  void Dispatch(const std::string& path, bool refresh);
  void ShowRaster(const std::string& fileName);
  void ShowText(const std::string& fileName);
  void ShowModule(const std::string& fileName, bool refresh);
  bool ListingStep();
  void SetStatus(QLabel* label);

  std::vector<TMFImage*> tiles_;
  std::unique_ptr<TPreviewTimer> timer_;
};

/*
 * Shows the current file in the selector's pane as tiles, a picture or text. A click arrives at
 * ShowFile and a change in the list or pane at FileListChange; both drop the old tiles and hand
 * the path to Dispatch, with refresh false for the click and true for the change. The icon, cursor
 * and pixmap loaders end in AddTile, and tiles_ is what layout, marking, animation and the status
 * line then work on. Loaders also set FirstTileTag, from which the status line is written once the
 * tiles stand.
 */
#include "browse/selector_preview.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "common/app_palette.h"
#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "common/icon_extraction.h"
#include "formats/resource_file.h"
#include "formats/xbm_format.h"
#include "formats/xpm_format.h"
#include "paint/picture.h"
#include "paint/picture_loader.h"
#include "platform/binary_file.h"
#include "platform/byte_order.h"

namespace {

// The most a preview reads of one icon, animation or picture text.
constexpr int64_t kPreviewFileLimit = 64ll * 1024 * 1024;

// Changes ASCII letters only, whatever the locale, so that extensions compare the same everywhere.
std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The result keeps its dot, as in ".PNG". A name such as ".profile" has no extension by the rules
// of std::filesystem and gives "".
std::string UpperExtension(const std::string& fileName) {
  return UpperAscii(std::filesystem::path(fileName).extension().string());
}

std::vector<uint8_t> ReadPreviewBytes(const std::string& fileName, int64_t limit = kPreviewFileLimit) {
  BinaryFile file(fileName, BinaryFile::Mode::Read);
  const int64_t size = file.Size();
  // The size is checked before the buffer is made, so a huge file costs no memory. A file of
  // exactly the limit is still read; the size in the message is rounded down to whole MiB.
  if (size > limit)
    throw Exception(std::filesystem::path(fileName).filename().string() + " is too large to preview (" +
                    std::to_string(size / (1024 * 1024)) + " MiB)");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.Read(bytes.data(), bytes.size());
  return bytes;
}

void ReportProblems(const std::string& fileName, const std::vector<std::string>& problems) {
  if (problems.empty()) return;
  std::string text = std::filesystem::path(fileName).filename().string() + ": ";
  // All problems of one file are joined by "; " into a single message, so a file with several bad
  // images does not bring up a box for each.
  for (size_t i = 0; i < problems.size(); ++i) text += (i ? "; " : "") + problems[i];
  ShowAppMessage(text);
}

// One zero byte is enough to call the data binary. Otherwise more than a tenth must be control
// characters: of 1000 bytes, 100 still pass as text and 101 do not. Bytes from 128 up are not
// counted, so UTF-8 text passes, and so does an empty file.
bool LooksBinary(const std::vector<char>& head) {
  size_t control = 0;
  for (char c : head) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == 0) return true;
    if (u < 32 && u != '\n' && u != '\r' && u != '\t' && u != '\f' && u != 27) ++control;
  }
  return control * 10 > head.size();
}

}  // namespace

TPreviewKind PreviewKindOf(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  // An empty text would be found in the very first group, so a name without an extension has to
  // leave here.
  if (ext.empty()) return TPreviewKind::Other;
  const std::pair<const char*, TPreviewKind> groups[] = {
      {".ANI", TPreviewKind::Animation},
      {".ICO.ANI.CUR", TPreviewKind::Icons},
      {".XPM", TPreviewKind::Xpm},
      {".XBM", TPreviewKind::Xbm},
      {".BMP.PCX.GIF.JPG.TIF.PNG", TPreviewKind::Raster},
      {".EXE.DLL.CPL.OCX.VBX.DRV.ICL.NIL.CUL.SKL", TPreviewKind::Module},
  };
  // The groups are tried in order and the first hit wins. ".ANI" stands in two of them, and the
  // Animation group must stay ahead of Icons for animated cursors to get their frames and Play
  // button.
  for (const auto& [text, kind] : groups)
    if (std::string(text).find(ext) != std::string::npos) return kind;
  return TPreviewKind::Other;
}

std::string PreviewText(const std::string& fileName) {
  BinaryFile file(fileName, BinaryFile::Mode::Read);
  const int64_t size = file.Size();
  // Only the head of the file is read, so a file of any size can be shown. Whether it is text is
  // judged from these bytes alone.
  std::vector<char> head(static_cast<size_t>(std::min<int64_t>(size, kPreviewTextLimit)));
  file.Read(head.data(), head.size());
  if (LooksBinary(head))
    return "(" + std::filesystem::path(fileName).filename().string() + " is not a text file; " + std::to_string(size) +
           " bytes)";
  std::string text(head.begin(), head.end());
  if (size > static_cast<int64_t>(head.size()))
    text += "\n\n(the first " + std::to_string(head.size() / 1024) + " KiB of " + std::to_string(size) +
            " bytes are shown)";
  return text;
}

TXPreview DecodeXbmPreview(const std::vector<uint8_t>& text, const std::string& fileName) {
  TXbmImage xbm = DecodeXbm(text.data(), text.size(), fileName);
  TXPreview out;
  out.Picture = OpaqueTilePicture(xbm.Image);
  out.Colors = 2;
  return out;
}

TXPreview DecodeXpmPreview(const std::vector<uint8_t>& text, TColor32 background, const std::string& fileName) {
  LogPalette base;
  base.count = 256;
  if (AppPalette()) base.entries = AppPalette()->entries;
  TXpmImage xpm = DecodeXpm(text.data(), text.size(), background & 0x00FFFFFF, base, fileName);
  // Tiles have room for 72 pixels; larger pixmaps show their top-left part.
  const int w = std::min(xpm.Image.Width(), 72), h = std::min(xpm.Image.Height(), 72);
  TXPreview out;
  out.Picture.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    const TColor32* s = xpm.Image.ScanLine(y);
    TColor32* d = out.Picture.ScanLine(y);
    // Pixels with alpha 0 take the background colour and every pixel is made opaque, so the tile
    // needs no blending. On a background of 0x00C0C0C0 a clear pixel becomes 0xFFC0C0C0.
    for (int x = 0; x < w; ++x) d[x] = AlphaOf(s[x]) == 0 ? (background | 0xFF000000u) : (s[x] | 0xFF000000u);
  }
  out.Colors = 256;
  out.ListColors = std::move(xpm.ListColors);
  return out;
}

// Writes a pixmap's colours into the application palette from kXpmPreviewFirstSlot on, replacing
// what those slots held. Colours beyond the end are dropped: 256 entries and a first slot of 200
// would take 56 of them.
void StoreXpmPreviewColors(const std::vector<TColor32>& colors) {
  PaletteHandle& app = AppPalette();
  if (!app || colors.empty()) return;
  const size_t first = kXpmPreviewFirstSlot;
  // A palette that ends before the first slot has no room; without the test the unsigned
  // difference would wrap to a huge number.
  const size_t room = app->entries.size() > first ? app->entries.size() - first : 0;
  const size_t n = std::min(colors.size(), room);
  for (size_t i = 0; i < n; ++i) app->entries[first + i] = {RedOf(colors[i]), GreenOf(colors[i]), BlueOf(colors[i]), 0};
  RealizeAppPalette();
}

TSelectorPreview::TSelectorPreview(bool saveMode, QWidget* parent)
    : QWidget(parent), SaveMode(saveMode), timer_(MakeQtPreviewTimer()) {
  timer_->OnTimer = [this] { Timer1Timer(); };
  // Both module readers are function members, so they can be replaced. By default a file that
  // cannot be read as a module counts as having no icons, and ListModuleIcons then stops early
  // instead of failing.
  CountModuleIcons = [](const std::string& file) {
    try {
      TResourceFile module(file);
      return module.CountGroupIcons();
    } catch (const std::exception&) {
      return 0;
    }
  };
  ExtractModuleIcon = [](const std::string& file, int index) {
    return index == 0 ? FirstIconOfFile(file) : TBitmap32();
  };

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* views = new QGridLayout();
  views->setContentsMargins(0, 0, 0, 0);
  outer->addLayout(views, 1);

  scrollbox1 = new QScrollArea(this);
  scrollbox1->setObjectName("scrollbox1");
  scrollbox1->setFrameShape(QFrame::NoFrame);
  scrollbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TileHost = new QWidget();
  TileHost->setObjectName("TileHost");
  TileHost->setAutoFillBackground(true);
  scrollbox1->setWidget(TileHost);
  views->addWidget(scrollbox1, 0, 0);
  // The scroll box's own resize is what the tile layout must follow; eventFilter passes it to
  // scrollbox1Resize.
  scrollbox1->installEventFilter(this);

  Bevel1 = new QFrame(TileHost);
  Bevel1->setObjectName("Bevel1");
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(6, 6, 42, 42);
  Bevel1->hide();

  ImageViewer = new QLabel(this);
  ImageViewer->setObjectName("ImageViewer");
  ImageViewer->setAlignment(Qt::AlignCenter);
  ImageViewer->setAutoFillBackground(true);
  // The label takes whatever room the pane has. With its usual policy a large pixmap would raise
  // the label's size hint and push the pane wider, while ShowRaster fits the picture to the label.
  ImageViewer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  ImageViewer->hide();
  // The tile box, the picture and the text share one grid cell. The tile box stays where it is,
  // and the other two are shown and raised over it when needed.
  views->addWidget(ImageViewer, 0, 0);

  fileviewer = new QPlainTextEdit(this);
  fileviewer->setObjectName("fileviewer");
  fileviewer->setReadOnly(true);
  fileviewer->setLineWrapMode(QPlainTextEdit::NoWrap);
  fileviewer->hide();
  views->addWidget(fileviewer, 0, 0);

  ProgressPanel = new QFrame(this);
  ProgressPanel->setObjectName("ProgressPanel");
  ProgressPanel->setFrameShape(QFrame::StyledPanel);
  auto* panel = new QHBoxLayout(ProgressPanel);
  panel->setContentsMargins(2, 1, 2, 1);
  PlayBtn = new QToolButton(ProgressPanel);
  PlayBtn->setObjectName("PlayBtn");
  PlayBtn->setToolTip("Play");
  PlayBtn->setText(QString::fromUtf8("\u25B6"));
  PlayBtn->hide();
  StopBtn = new QToolButton(ProgressPanel);
  StopBtn->setObjectName("StopBtn");
  StopBtn->setToolTip("Stop");
  StopBtn->setText(QString::fromUtf8("\u25A0"));
  StopBtn->hide();
  PanelCaption = new QLabel(ProgressPanel);
  PanelCaption->setObjectName("PanelCaption");
  // Status lines are cut, not allowed to widen the pane.
  PanelCaption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Label1 = new QLabel(ProgressPanel);
  Label1->setObjectName("Label1");
  Label1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  ProgressGauge = new QProgressBar(ProgressPanel);
  ProgressGauge->setObjectName("ProgressGauge");
  ProgressGauge->setTextVisible(false);
  ProgressGauge->hide();
  panel->addWidget(PlayBtn);
  panel->addWidget(StopBtn);
  panel->addWidget(PanelCaption);
  panel->addWidget(Label1, 1);
  panel->addWidget(ProgressGauge);
  ProgressPanel->hide();
  outer->addWidget(ProgressPanel);

  connect(PlayBtn, &QToolButton::clicked, this, [this] { PlayBtnClick(); });
  connect(StopBtn, &QToolButton::clicked, this, [this] { StopBtnClick(); });
  setFocusPolicy(Qt::StrongFocus);
}

TSelectorPreview::~TSelectorPreview() {
  // The timer's callback uses this object, so it is stopped before the members go.
  if (timer_) timer_->Stop();
}

// The old timer is stopped before it is replaced, and the new one gets the same handler. The timer
// passed in must not be null. It is not started here, so a running animation stands still until
// Play is clicked.
void TSelectorPreview::SetTimer(std::unique_ptr<TPreviewTimer> timer) {
  timer_->Stop();
  timer_ = std::move(timer);
  timer_->OnTimer = [this] { Timer1Timer(); };
}

int TSelectorPreview::BoxWidth() const { return scrollbox1->width(); }

std::string TSelectorPreview::StatusText(uint32_t tag, int n, int m) const {
  // isHidden tells whether the button itself was hidden, whether or not the pane is on the screen.
  // isVisible would also be false while the dialog is not yet shown.
  return TileStatusText(tag, n, m, !PlayBtn->isHidden() || !StopBtn->isHidden());
}

uint32_t TSelectorPreview::TileTagOf(const TMFImage* tile) const { return tile->property("Tag").toUInt(); }

// Makes one tile, appends it to tiles_ and widens the host for it. The position in tiles_ is the
// tile's index everywhere else, so the order of calls is the order of the images. Without handlers
// a tile ignores single clicks and keeps the shape it was made with, but a double-click still
// accepts it.
TMFImage* TSelectorPreview::AddTile(int x, int y, int width, int height, const TBitmap32& picture, uint32_t tag,
                                    bool handlers) {
  auto* tile = new TMFImage(TileHost);
  tile->setGeometry(x, y, width, height);
  if (handlers) {
    tile->SetShape(TMFImageType::mfClear);
    TPen pen = tile->Pen();
    pen.Width = 0;
    tile->SetPen(pen);
    connect(tile, &TMFImage::OnClick, this, [this, tile] { Image1Click(tile); });
  }
  connect(tile, &TMFImage::OnDblClick, this, [this, tile] { Image1DblClick(tile); });
  if (!picture.Empty()) picture.AssignTo(tile->Picture().Bitmap());
  // The tag travels with the tile as a Qt property; TileTagOf reads it back for the status line
  // after a click.
  tile->setProperty("Tag", QVariant::fromValue<uint>(tag));
  tile->show();
  tiles_.push_back(tile);
  FitHost();
  return tile;
}

void TSelectorPreview::FitHost() {
  // The host is never smaller than the visible area, so the background fills the pane. Beyond that
  // it reaches past the outermost tile: a 36 x 36 tile at (86, 46) needs 126 x 92. The scroll
  // range follows from this size, so it must be set again after tiles are added, moved or freed.
  int right = scrollbox1->viewport()->width(), bottom = scrollbox1->viewport()->height();
  for (const TMFImage* t : tiles_) {
    right = std::max(right, t->x() + t->width() + 4);
    bottom = std::max(bottom, t->y() + t->height() + 10);
  }
  TileHost->resize(right, bottom);
}

void TSelectorPreview::FreeIcons() {
  for (TMFImage* t : tiles_) delete t;
  // The list is emptied before FitHost runs, which would otherwise read deleted tiles. Bevel1 sits
  // in the same host but not in this list, so it survives.
  tiles_.clear();
  FitHost();
}

void TSelectorPreview::Image1Click(TMFImage* tile) {
  const auto at = std::find(tiles_.begin(), tiles_.end(), tile);
  if (at == tiles_.end()) return;
  // The frame is 42 x 42 and a usual tile 36 x 36, so 3 pixels up and to the left puts the tile in
  // its middle.
  Bevel1->move(tile->x() - 3, tile->y() - 3);
  TileIndex = static_cast<int>(at - tiles_.begin());
  // In the Open selector each click turns the tile's mark on or off, and NextSelectedImage later
  // finds the marked ones. In the Save selector a click only moves the frame and the status text.
  if (!SaveMode)
    tile->SetShape(tile->Shape() == TMFImageType::mfClear ? TMFImageType::mfDepressed : TMFImageType::mfClear);
  Label1->setText(QString::fromStdString(StatusText(TileTagOf(tile), TileIndex + 1, int(tiles_.size()))));
  QApplication::processEvents();
}

void TSelectorPreview::Image1DblClick(TMFImage* tile) {
  const auto at = std::find(tiles_.begin(), tiles_.end(), tile);
  if (at == tiles_.end()) return;
  // Set before the signal, since the dialog answers TileAccepted by closing as with OK and the
  // choice must be readable by then.
  TileIndex = static_cast<int>(at - tiles_.begin());
  emit TileAccepted();
}

// Steps through the marked tiles: start with index 0 and call again with the same variable until
// the result is false. With tiles 1 and 3 of five marked, the calls give imageIndex 1 (index now
// 2), then 3 (index 4), then false with imageIndex -1 and index 5.
bool TSelectorPreview::NextSelectedImage(int& index, int& imageIndex) const {
  imageIndex = -1;
  const int count = static_cast<int>(tiles_.size());
  if (index < 0) index = 0;
  while (imageIndex == -1 && index < count) {
    if (tiles_[index]->Shape() == TMFImageType::mfDepressed) imageIndex = index;
    ++index;
  }
  return imageIndex >= 0;
}

void TSelectorPreview::scrollbox1Resize() {
  // Only the Open selector flows its tiles again when the pane changes width; in the Save selector
  // they stay where they were made.
  if (SaveMode || tiles_.empty()) return;
  TTileGrid grid = TTileGrid::ForTiles(ListTileWidth, ListTileHeight);
  for (TMFImage* t : tiles_) {
    t->move(grid.X, grid.Y);
    grid.Advance(BoxWidth());
  }
  FitHost();
}

bool TSelectorPreview::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scrollbox1 && event->type() == QEvent::Resize) scrollbox1Resize();
  return QWidget::eventFilter(watched, event);
}

void TSelectorPreview::keyPressEvent(QKeyEvent* event) {
  // Escape belongs to the listing only while the gauge is shown. At other times it goes on to the
  // parent, so the dialog can still be closed by it. It gets here during a listing through
  // processEvents in ListingStep.
  if (event->key() == Qt::Key_Escape && !ProgressGauge->isHidden()) {
    StopListing = true;
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// ---- Icon files ----

void TSelectorPreview::LoadIconTiles(const std::string& fileName) {
  // Caught here and not in ShowFile, so that Dispatch goes on after a failure and still shows the
  // panel and the frame.
  try {
    const std::vector<uint8_t> bytes = ReadPreviewBytes(fileName);
    TIconTileList list = DecodeIconTiles(bytes.data(), bytes.size(), BackgroundColor);
    TTileGrid grid;
    for (size_t i = 0; i < list.Tiles.size(); ++i) {
      const TIconTile& t = list.Tiles[i];
      TMFImage* tile = AddTile(grid.X, grid.Y, 36, 36, t.Picture, t.Tag, true);
      // Images over 32 in either direction are scaled to the tile; smaller ones are drawn at their
      // own size. A 48 x 48 icon is shrunk, a 16 x 16 one is not enlarged.
      tile->SetStretch(t.Width > 32 || t.Height > 32);
      if (i == 0) FirstTileTag = t.Tag;
      grid.Advance(BoxWidth());
    }
    ReportProblems(fileName, list.Errors);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// ---- Animated cursors ----

void TSelectorPreview::LoadAniPreview(const std::string& fileName) {
  // Emptied first, so that after a failed load no frames of an earlier file are left to play.
  PreviewFrames.clear();
  FrameCount = 0;
  try {
    const std::vector<uint8_t> bytes = ReadPreviewBytes(fileName);
    // The :: selects the free decoder; the plain name would be this method.
    TAniPreviewResult r = ::LoadAniPreview(bytes.data(), bytes.size(), PaperColor);
    PreviewFrames = std::move(r.Frames);
    FrameCount = r.FrameCount;
    AniFrameWidth = r.AniFrameWidth;
    AniFrameHeight = r.AniFrameHeight;
    ReportProblems(fileName, r.Errors);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  // Only the first frame gets a tile, and Timer1Timer later paints the others into it. If that
  // frame has no image there is no tile, even when later frames have one.
  if (PreviewFrames.empty() || !PreviewFrames.front().HasImage) return;
  // The tile is the image plus 4 pixels, but at least 36 each way: a 32 x 64 frame gets 36 x 68.
  const TPreviewFrame& head = PreviewFrames.front();
  // Tall frames get a tile that holds them; the scroll box makes room, not the dialog.
  const int w = std::max(36, head.Image.Width() + 4), h = std::max(36, head.Image.Height() + 4);
  const uint32_t tag = TileTag(head.Width, head.Height, head.Colors);
  AddTile(10, 10, w, h, OpaqueTilePicture(head.Image), tag, true);
  FirstTileTag = tag;
}

void TSelectorPreview::PlayBtnClick() {
  PlayBtn->hide();
  StopBtn->show();
  // The buttons change places for any file, but the timer starts only for an ".ANI" file whose
  // frames were loaded.
  if (UpperExtension(FName) == ".ANI" && !PreviewFrames.empty()) {
    CurrentFrame = 0;
    timer_->Start();
  }
}

void TSelectorPreview::StopBtnClick() {
  StopBtn->hide();
  PlayBtn->show();
  // CurrentFrame and the picture in the tile are left alone, so the animation stands at the frame
  // it had reached.
  timer_->Stop();
}

void TSelectorPreview::Timer1Timer() {
  // The timer is stopped for the length of the step and started again at the end, so each interval
  // counts from a finished repaint. With no frames left it stays stopped.
  timer_->Stop();
  if (PreviewFrames.empty()) return;
  if (CurrentFrame < 0 || CurrentFrame >= static_cast<int>(PreviewFrames.size())) CurrentFrame = 0;
  timer_->SetInterval(StepInterval(PreviewFrames[CurrentFrame].Delay));
  // The index wraps, so three frames run 0, 1, 2, 0. The list is known not to be empty here, which
  // keeps the division valid.
  CurrentFrame = (CurrentFrame + 1) % static_cast<int>(PreviewFrames.size());
  const TPreviewFrame& frame = PreviewFrames[CurrentFrame];
  // A frame that could not be decoded has no image; the picture before it stays in the tile for
  // that step.
  if (!tiles_.empty() && frame.HasImage) {
    OpaqueTilePicture(frame.Image).AssignTo(tiles_.front()->Picture().Bitmap());
    tiles_.front()->RepaintNow();
  }
  timer_->Start();
}

void TSelectorPreview::deleteaniicons() {
  // The timer goes first because its handler reads PreviewFrames. The index -1 marks that nothing
  // is playing; PlayBtnClick sets it to 0 again.
  timer_->Stop();
  PreviewFrames.clear();
  CurrentFrame = -1;
}

// ---- X bitmaps and pixmaps ----

void TSelectorPreview::ShowXbmPreview(const std::string& fileName) {
  // Nothing is caught here. When called through Dispatch, a decoding error reaches FileListChange,
  // which frees the tiles and shows the message.
  const TXPreview x = DecodeXbmPreview(ReadPreviewBytes(fileName), fileName);
  const int w = x.Picture.Width(), h = x.Picture.Height();
  const uint32_t tag = TileTag(w, h, 2);
  // The tile keeps the shape it is made with: a pixmap counts as marked.
  AddTile(10, 10, w + 4, h + 4, x.Picture, tag, false);
  FirstTileTag = tag;
}

void TSelectorPreview::ShowXpmPreview(const std::string& fileName) {
  const TXPreview x = DecodeXpmPreview(ReadPreviewBytes(fileName), BackgroundColor, fileName);
  StoreXpmPreviewColors(x.ListColors);
  const int w = x.Picture.Width(), h = x.Picture.Height();
  const uint32_t tag = TileTag(w, h, 256);
  AddTile(10, 10, w + 4, h + 4, x.Picture, tag, false);
  FirstTileTag = tag;
}

// ---- Raster pictures and text ----

void TSelectorPreview::ShowRaster(const std::string& fileName) {
  // Shown before its size is read below, because the layout gives room only to widgets that are
  // not hidden.
  ImageViewer->show();
  ImageViewer->raise();
  QPalette pal = ImageViewer->palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(BackgroundColor & 0x00FFFFFF));
  ImageViewer->setPalette(pal);
  // The pane shows the picture at most at its own size, so a picture that can be decoded
  // smaller for less work is decoded no larger than needed to fill it.
  const QSize room = ImageViewer->size();
  TBitmap32 image;
  // False means no reduced decoding was had for this file, and the picture is then loaded whole
  // and scaled further down.
  if (!LoadPictureReduced(fileName, room.width(), room.height(), image)) {
    TPicture picture;
    picture.LoadFromFile(fileName);
    image = picture.ToBitmap32();
  }
  QPixmap pixmap = QPixmap::fromImage(ImageOf(image).copy());
  // Pictures are only ever made smaller. In a room of 400 x 400 an 800 x 600 picture becomes 400 x
  // 300, while a 100 x 100 one stays as it is.
  if (pixmap.width() > room.width() || pixmap.height() > room.height())
    pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  ImageViewer->setPixmap(pixmap);
}

void TSelectorPreview::ShowText(const std::string& fileName) {
  fileviewer->show();
  fileviewer->raise();
  fileviewer->setPlainText(QString::fromUtf8(PreviewText(fileName)));
}

// ---- Executables and libraries ----

bool TSelectorPreview::ListingStep() {
  // Tested before and after the events are handled: processEvents is where an Escape key press can
  // set StopListing, and OnListingStep may set it too. False tells the module lister to stop.
  if (StopListing) return false;
  ProgressGauge->setValue(ProgressGauge->value() + 1);
  QApplication::processEvents();
  if (OnListingStep) OnListingStep();
  return !StopListing;
}

void TSelectorPreview::ListModuleIcons(const std::string& fileName, bool refresh) {
  const int count = CountModuleIcons(fileName);
  StopListing = false;
  // At least 1, because a QProgressBar with the range 0 to 0 shows an endless busy bar instead of
  // an empty one.
  ProgressGauge->setRange(0, std::max(count, 1));
  ProgressGauge->setValue(0);
  ProgressGauge->show();
  // The gauge is still showing at this point; ShowFile and FileListChange hide it when Dispatch
  // returns.
  if (count == 0) return;
  Bevel1->show();
  TModuleTileOptions options;
  options.Background = BackgroundColor;
  options.Blend32 = !SaveMode;
  // Open selector, first click: a failing image leaves no tile and the others still show.
  options.SkipFailures = !SaveMode && !refresh;
  options.BeforeGroup = [this] { return ListingStep(); };
  TModuleTileList list;
  {
    TResourceFile module(fileName);
    list = ListModuleTiles(module, options);
  }
  TTileGrid grid;
  for (size_t i = 0; i < list.Tiles.size(); ++i) {
    const TModuleTile& t = list.Tiles[i];
    // A change of group is a place where the row may be broken before the tile is set, so that a
    // new icon need not start at the very end of a row.
    if (i > 0 && t.Group != list.Tiles[i - 1].Group) grid.WrapIfFull(BoxWidth());
    TMFImage* tile = AddTile(grid.X, grid.Y, 36, 36, t.Picture, t.Tag, true);
    tile->SetStretch(t.Width > 32 || t.Height > 32);
    if (!SaveMode && !refresh) {
      // The picture is already on the background: that colour is the one to leave out.
      tile->SetTransparentColor(BackgroundColor);
      tile->SetTransparent(true);
    }
    if (i == 0) FirstTileTag = t.Tag;
    grid.Advance(BoxWidth());
  }
  const bool anyGroup = list.AnyGroup;
  const std::vector<std::string>& problems = list.Errors;
  if (refresh && !anyGroup && tiles_.empty()) {
    // The resource tables gave no group: the icons the shell finds stand in, at 32 x 32.
    for (int i = 0; i < count; ++i) {
      grid.WrapIfFull(BoxWidth());
      TBitmap32 icon = ExtractModuleIcon(fileName, i);
      TBitmap32 picture;
      picture.SetSize(32, 32);
      picture.Clear(BackgroundColor | 0xFF000000u);
      // Copies at most 32 x 32 pixels from the top left. Clear pixels keep the background put
      // there by Clear, and a smaller or empty icon leaves the rest of the square in that colour.
      for (int y = 0; y < std::min(32, icon.Height()); ++y)
        for (int x = 0; x < std::min(32, icon.Width()); ++x) {
          const TColor32 p = icon.ScanLine(y)[x];
          if (AlphaOf(p) != 0) picture.ScanLine(y)[x] = p | 0xFF000000u;
        }
      AddTile(grid.X, grid.Y, 36, 36, picture, 0x2020000F, false);
      if (i == 0) FirstTileTag = 0x2020000F;
      grid.Advance(BoxWidth());
    }
  }
  Bevel1->move(6, 6);
  // Reported last, so that the tiles that did load are already in place when the message comes up.
  ReportProblems(fileName, problems);
}

void TSelectorPreview::ShowModule(const std::string& fileName, bool refresh) {
  ProgressPanel->show();
  // Only the Open selector has the actual-size view; in the Save selector the setting has no
  // effect.
  if (!SaveMode && ActualSize)
    ShowActualSizeIcons(fileName);
  else
    ListModuleIcons(fileName, refresh);
}

// ---- Dispatch ----

void TSelectorPreview::ClearPreview() {
  // Brings the pane back to an empty state before each clicked file. FName is left alone, since
  // ShowFile sets it next. Panels that are hidden again here are shown by the branch of Dispatch
  // that needs them.
  QPalette pal = TileHost->palette();
  pal.setColor(QPalette::Window, QColor::fromRgb(BackgroundColor & 0x00FFFFFF));
  TileHost->setPalette(pal);
  FreeIcons();
  deleteaniicons();
  Bevel1->hide();
  // scrollbox1Resize lays the tiles out by this size, so the ordinary 32 has to be back before a
  // new file is listed.
  if (!SaveMode) ListTileWidth = ListTileHeight = 32;
  PlayBtn->hide();
  StopBtn->hide();
  if (!SaveMode) PanelCaption->clear();
  ImageViewer->hide();
  ImageViewer->clear();
  fileviewer->hide();
  Label1->clear();
}

void TSelectorPreview::ShowFile(const std::string& path) {
  ClearPreview();
  // Set before loading and kept even if that fails, so FileListChange called with the same path
  // does not load the file a second time.
  FName = path;
  // Override cursors are stacked, and each one set needs one restore. The catch below keeps errors
  // from skipping it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    Dispatch(path, false);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  QApplication::restoreOverrideCursor();
  ProgressGauge->hide();
  if (SaveMode && !tiles_.empty())
    Label1->setText(QString::fromStdString(StatusText(FirstTileTag, 1, int(tiles_.size()))));
}

void TSelectorPreview::Dispatch(const std::string& path, bool refresh) {
  switch (PreviewKindOf(path)) {
    case TPreviewKind::Animation:
      LoadAniPreview(path);
      PlayBtn->show();
      Label1->clear();
      ProgressPanel->show();
      return;
    case TPreviewKind::Icons: {
      Bevel1->hide();
      uint8_t header[6] = {};
      BinaryFile file(path, BinaryFile::Mode::Read);
      const size_t got = file.ReadSome(header, sizeof header);
      // Closed before LoadIconTiles opens the same file to read it whole. Only the six header
      // bytes are needed to tell whether there are icons; a shorter file passes its real length in
      // got.
      file.Close();
      const int count = PreviewIconCount(header, got);
      if (count != 0) {
        FreeIcons();
        LoadIconTiles(path);
        ProgressPanel->show();
        Bevel1->move(6, 6);
        Bevel1->show();
      } else {
        Bevel1->move(6, 6);
      }
      return;
    }
    case TPreviewKind::Xpm:
    case TPreviewKind::Xbm:
      ProgressPanel->show();
      Bevel1->hide();
      // The pictures are made when the pane is laid out again; a click only names the file.
      if (refresh) {
        if (PreviewKindOf(path) == TPreviewKind::Xpm)
          ShowXpmPreview(path);
        else
          ShowXbmPreview(path);
      }
      return;
    case TPreviewKind::Raster:
      ShowRaster(path);
      return;
    case TPreviewKind::Module:
      ShowModule(path, refresh);
      return;
    case TPreviewKind::Other: {
      const std::string ext = UpperExtension(path);
      // A click shows the file as text. On a refresh no text is read: for ".AVI" the panel is
      // shown, ".FLC" and ".FLI" change nothing, and any other file hides the panel.
      if (!refresh) {
        ShowText(path);
      } else if (ext == ".AVI") {
        ProgressPanel->show();
      } else if (ext != ".FLC" && ext != ".FLI") {
        ProgressPanel->hide();
        // An empty tile of no size shows nothing but makes tiles_ non-empty, so FileListChange
        // writes its caption from FirstTileTag instead of clearing it.
        AddTile(0, 0, 0, 0, TBitmap32(), FirstTileTag, false);
      }
      return;
    }
  }
}

void TSelectorPreview::FileListChange(const std::string& path) {
  FreeIcons();
  if (!PreviewFrames.empty()) {
    PlayBtn->hide();
    StopBtn->hide();
    deleteaniicons();
  }
  Bevel1->hide();
  ImageViewer->hide();
  // Only a path that is not empty and differs from the last one is loaded. Anything else ends with
  // the old tiles taken down.
  if (!path.empty() && FName != path) {
    FName = path;
    FreeIcons();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // While the preview is hidden no file is read, though FName already holds the new path.
    if (!isHidden()) {
      try {
        Dispatch(path, true);
      } catch (const std::exception& e) {
        // Tiles made before the error are dropped, so no half-loaded file is left on show.
        FreeIcons();
        // The wait cursor is lifted while the message waits for the user, then set again so that
        // the restore after the block still has one to remove.
        QApplication::restoreOverrideCursor();
        ShowExceptionMessage(e);
        QApplication::setOverrideCursor(Qt::WaitCursor);
      }
    }
    QApplication::restoreOverrideCursor();
    ProgressGauge->hide();
  }
  // -1 means that no tile has been chosen; the caption below describes the first tile all the
  // same.
  TileIndex = -1;
  if (tiles_.empty())
    PanelCaption->clear();
  else
    PanelCaption->setText(QString::fromStdString(StatusText(FirstTileTag, 1, int(tiles_.size()))));
}

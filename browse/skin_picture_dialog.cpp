/*
 * Builds the preview side of the picture dialogs and carries the user's picks back to the
 * component. A selection in the file list leads to PreviewSelected, which chooses a reader by
 * extension and either fills TileHost with clickable tiles or hands the file to the plain picture
 * view; typing a name or changing the type goes through PreviewNameChanged instead. Both paths
 * share the tile list, the cell size and the status text, so old tiles have to be cleared before
 * new ones are added. The component restores splitter and stretch state before the window shows,
 * and after it closes turns the selected tiles into image numbers.
 */
#include "browse/skin_picture_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "common/shared_helpers.h"
#include "formats/byte_source.h"
#include "formats/format_registry.h"
#include "formats/image_list.h"
#include "formats/module_icons.h"
#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/registry.h"

namespace fs = std::filesystem;

// A settings read that throws counts as "off", so the dialog can still open.
bool ReadActualSizeSetting() {
  try {
    return RegIniFile(kSettingsKey).ReadBool("Browser", "ActualSize", false);
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

// Previews read the whole file; beyond this size a file is not previewed.
constexpr uint64_t kMaxPreviewFileBytes = 256ull << 20;

// The size is checked before anything is read, so an oversized file is never loaded into memory.
// When the size cannot be determined, whatever the cause, the error is "file not found".
std::vector<uint8_t> PreviewBytes(const std::string& fileName) {
  std::error_code ec;
  uint64_t size = fs::file_size(fileName, ec);
  if (ec) throw EInOutError(ioFileNotFound, {}, fileName);
  if (size > kMaxPreviewFileBytes) throw Exception(fs::path(fileName).filename().string() + " is too large to preview");
  return ReadFileBytes(fileName);
}

// The comparison is exact: ext has to be upper case and include its dot, as the entries of the
// lists do.
bool ExtensionIn(const std::string& ext, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* e) { return ext == e; });
}

const std::initializer_list<const char*> kModuleExtensions = {".ICL", ".CUL", ".NIL", ".EXE", ".DLL",
                                                              ".CPL", ".VBX", ".OCX", ".DRV", ".SKL"};

// Qt stacks override cursors, so each one set must be restored exactly once. The destructor does
// this even when a preview throws.
class HourGlass {
 public:
  HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~HourGlass() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

bool TspPictureView::LoadFile(const std::string& fileName) {
  picture_ = QImage();
  if (!picture_.load(QString::fromStdString(fileName))) {
    // Formats Qt does not read go through the program's own readers.
    try {
      if (const TFileFormat* format = TFormatRegistry::Instance().ForFile(fileName)) {
        TImageDocument doc;
        TFormatRegistry::Instance().Read(*format, doc, fileName, TFormatReadRequest{});
        // The document dies at the end of this block, so the view takes its own deep copy of the
        // pixels.
        if (!doc.Images.Empty()) picture_ = ConstImageOf(doc.Images[0]->Image).copy();
      }
    } catch (const std::exception&) {
      picture_ = QImage();
    }
  }
  update();
  return !picture_.isNull();
}

void TspPictureView::SetStretch(bool stretch) {
  stretch_ = stretch;
  update();
}

// Stretching keeps the proportions and centres the result, enlarging small pictures too. A 200 x
// 100 picture in a 190 x 190 view is drawn 190 x 95 at y 47.
void TspPictureView::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  if (stretch_) {
    QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                      picture_);
  } else {
    painter.drawImage(QPoint(0, 0), picture_);
  }
}

TspOpenPictureDlgForm::TspOpenPictureDlgForm(bool saveMode, bool actualSize, QWidget* parent)
    : TspOpenDlgForm(saveMode, parent), actualSize_(actualSize) {
  setObjectName("spOpenPictureDlgForm");
  NameLabel->move(10, 12);
  StretchButton = new QToolButton(ToolPanel);
  StretchButton->setObjectName("SP_STRETCH");
  StretchButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
  StretchButton->setToolTip("Stretch Picture");
  StretchButton->setAutoRaise(true);
  StretchButton->setCheckable(true);
  StretchButton->setFixedSize(27, 25);
  ToolPanel->layout()->addWidget(StretchButton);

  // The list leaves the central layout first, because the splitter becomes its new parent and
  // takes over its geometry.
  CentralArea->layout()->removeWidget(FileList);
  Splitter = new QSplitter(Qt::Horizontal, CentralArea);
  Splitter->setHandleWidth(10);
  Splitter->setChildrenCollapsible(false);
  CentralArea->layout()->addWidget(Splitter);
  Splitter->addWidget(FileList);
  PreviewPanel = new QFrame(Splitter);
  PreviewPanel->setObjectName("PreviewPanel");
  PreviewPanel->setFrameShape(QFrame::Panel);
  PreviewPanel->setFrameShadow(QFrame::Sunken);
  Splitter->addWidget(PreviewPanel);
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 0);
  auto* panel = new QVBoxLayout(PreviewPanel);
  panel->setContentsMargins(0, 0, 0, 0);
  panel->setSpacing(0);
  PreviewBox = new QScrollArea(PreviewPanel);
  PreviewBox->setObjectName("PreviewBox");
  PreviewBox->setFrameShape(QFrame::NoFrame);
  // AddTile and LayoutTiles size TileHost themselves; a resizable widget would be fitted to the
  // viewport by the scroll area instead.
  PreviewBox->setWidgetResizable(false);
  TileHost = new QWidget();
  PreviewBox->setWidget(TileHost);
  // The viewport's resize events arrive in eventFilter, which moves the tiles into rows that fit
  // the new width.
  PreviewBox->viewport()->installEventFilter(this);
  panel->addWidget(PreviewBox, 1);
  PictureView = new TspPictureView(PreviewPanel);
  PictureView->hide();
  panel->addWidget(PictureView, 1);
  StatusPanel = new QFrame(PreviewPanel);
  StatusPanel->setFrameShape(QFrame::Panel);
  StatusPanel->setFrameShadow(QFrame::Sunken);
  StatusPanel->setFixedHeight(24);
  StatusLabel = new QLabel(StatusPanel);
  StatusLabel->setObjectName("StatusLabel");
  StatusLabel->move(4, 5);
  StatusLabel->setAttribute(Qt::WA_TranslucentBackground);
  panel->addWidget(StatusPanel);

  connect(StretchButton, &QToolButton::toggled, this, &TspOpenPictureDlgForm::ToggleStretch);
  connect(NameEdit, &QLineEdit::textChanged, this, [this] { PreviewNameChanged(false); });
  connect(FilterBox, &QComboBox::currentIndexChanged, this, [this] { PreviewNameChanged(true); });
  // A double click takes the file as it is.
  disconnect(FileList, &TspShellListView::itemActivated, nullptr, nullptr);
  // This handler calls accept() directly, so the rules in AcceptFile do not run for a double
  // click.
  connect(FileList, &TspShellListView::itemActivated, this, [this](const QString& path) {
    ResultText = path.toStdString();
    accept();
  });
}

// The resize is only observed, not consumed: the event still goes on to the base window.
bool TspOpenPictureDlgForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PreviewBox->viewport() && event->type() == QEvent::Resize) LayoutTiles();
  return TspOpenDlgForm::eventFilter(watched, event);
}

void TspOpenPictureDlgForm::ShowTiles(bool tiles) {
  PictureView->setVisible(!tiles);
  PreviewBox->setVisible(tiles);
}

// Deleting a tile also ends its click connection. TileHost goes back to zero because AddTile only
// ever enlarges it; otherwise the scroll range of the previous file would remain.
void TspOpenPictureDlgForm::ClearTiles() {
  for (TspPreviewTile* tile : tiles_) delete tile;
  tiles_.clear();
  StatusLabel->clear();
  TileHost->resize(0, 0);
}

// TileHost owns the tile; tiles_ keeps a plain pointer whose position gives the number shown in
// the status line and used by NextSelectedTile.
TspPreviewTile* TspOpenPictureDlgForm::AddTile(const PreviewRecord& rec, int x, int y, int w, int h) {
  auto* tile = new TspPreviewTile(TileHost);
  tile->SetShape(TMFImageType::mfClear);
  TPen pen = tile->Pen();
  pen.Width = 0;
  tile->SetPen(pen);
  tile->Picture().SetGraphic(TilePicture(rec.Image));
  tile->SetCenter(true);
  // Four pixels of the cell are kept free of the picture. In a 36 x 36 cell a 32 x 32 icon is
  // therefore drawn unscaled, while a 48 x 48 one is shrunk.
  tile->SetStretch(rec.Width > w - 4 || rec.Height > h - 4);
  tile->setGeometry(x, y, w, h);
  tile->Tag = PackTileTag(rec.Width, rec.Height, rec.Colors);
  tile->Images = rec.Images;
  connect(tile, &TspPreviewTile::OnClick, this, [this, tile] { TileClick(tile); });
  tile->show();
  tiles_.push_back(tile);
  TileHost->resize(std::max(TileHost->width(), x + w + 10), std::max(TileHost->height(), y + h + 10));
  return tile;
}

// An empty text means there was nothing to report. Tiles may already be on show when there is an
// error, since the images decoded before it are kept.
void TspOpenPictureDlgForm::ReportPreviewError(const std::string& fileName, const std::string& error) {
  if (error.empty()) return;
  ShowExceptionMessage(Exception(fs::path(fileName).filename().string() + ": " + error));
}

// The caller clears the old tiles first. In a panel 190 wide, 48-pixel images land at x 10, 66 and
// 122; the next would start at 178, beyond 190 - 48 - 18 = 124, and opens a new row. The x > 10
// test lets an image wider than the panel stay at the start of its row.
void TspOpenPictureDlgForm::PreviewIconFile(const std::string& fileName) {
  std::vector<uint8_t> bytes = PreviewBytes(fileName);
  PreviewList list = PreviewIconData(bytes.data(), bytes.size());
  int x = 10, y = 10;
  for (const PreviewRecord& rec : list.Records) {
    // A tile that would reach past the panel starts a new row.
    if (x > 10 && x >= PanelWidth() - rec.Width - 18) {
      x = 10;
      y += rec.Height + 8;
    }
    AddTile(rec, x, y, std::min(rec.Width, 256) + 4, std::min(rec.Height, 256) + 4);
    x += rec.Width + 8;
  }
  // LayoutTiles uses these as its cell size after a resize, with 32 as the smallest cell.
  maxWidth_ = std::max(32, list.MaxWidth);
  maxHeight_ = std::max(32, list.MaxHeight);
  ReportPreviewError(fileName, list.Error);
}

void TspOpenPictureDlgForm::PreviewAniFile(const std::string& fileName) {
  std::vector<uint8_t> bytes = PreviewBytes(fileName);
  PreviewList list = PreviewAniData(bytes.data(), bytes.size(), fileName);
  // One tile, whatever the frame's size: the window keeps its size for every preview.
  if (!list.Records.empty()) AddTile(list.Records.front(), 10, 10, 36, 36);
  maxWidth_ = maxHeight_ = 32;
  ReportPreviewError(fileName, list.Error);
}

// Clears the tiles itself, because PreviewNameChanged calls it without doing so.
void TspOpenPictureDlgForm::PreviewModuleIcons(const std::string& fileName) {
  ClearTiles();
  std::vector<uint8_t> bytes = PreviewBytes(fileName);
  const bool executable = IsExecutableFileName(fileName);
  // Repaints go on while a large module is being listed. User input stays queued, so no click or
  // key can start another preview in the middle of this one.
  PreviewList list = PreviewModuleData(bytes.data(), bytes.size(), executable, actualSize_,
                                       [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  int x = 10, y = 10;
  // At actual size every cell is as large as the module's largest image. Otherwise the grid is
  // fixed at 40 pixels, a 36-pixel tile and a gap of 4: a panel 190 wide takes four tiles, at x
  // 10, 50, 90 and 130, as 170 is beyond the limit of 140.
  if (actualSize_) {
    maxWidth_ = std::max(1, list.MaxWidth);
    maxHeight_ = std::max(1, list.MaxHeight);
    for (const PreviewRecord& rec : list.Records) {
      if (x > 10 && x >= PanelWidth() - maxWidth_ - 18) {
        x = 10;
        y += maxHeight_ + 8;
      }
      AddTile(rec, x, y, std::min(rec.Width, 256) + 4, std::min(rec.Height, 256) + 4);
      x += maxWidth_ + 8;
    }
  } else {
    maxWidth_ = maxHeight_ = 32;
    for (const PreviewRecord& rec : list.Records) {
      if (x > 10 && x >= PanelWidth() - 50) {
        x = 10;
        y += 40;
      }
      AddTile(rec, x, y, 36, 36);
      x += 40;
    }
  }
  ReportPreviewError(fileName, list.Error);
}

// Moves the existing tiles in their order without decoding anything again. The extent is measured
// from zero, so TileHost can also shrink when the rows change.
void TspOpenPictureDlgForm::LayoutTiles() {
  if (actualSize_) maxWidth_ = maxHeight_ = 32;
  int x = 10, y = 10, right = 0, bottom = 0;
  for (TspPreviewTile* tile : tiles_) {
    if (x > 10 && x >= PanelWidth() - maxWidth_ - 18) {
      x = 10;
      y += maxHeight_ + 8;
    }
    tile->move(x, y);
    right = std::max(right, x + tile->width());
    bottom = std::max(bottom, y + tile->height());
    x += maxWidth_ + 8;
  }
  TileHost->resize(right + 10, bottom + 10);
}

void TspOpenPictureDlgForm::SelectionChanged() {
  try {
    PreviewSelected();
  } catch (const std::exception&) {
    // The previews report their own failures; the selection itself never fails the dialog.
  }
}

void TspOpenPictureDlgForm::PreviewSelected() {
  std::string selected = FileList->SelectedPath();
  // Without a selection, or on a folder, the name and the current preview stay as they are.
  if (selected.empty() || fs::is_directory(selected)) return;
  {
    // Without the blocker, textChanged would run PreviewNameChanged and a module would be
    // previewed twice.
    QSignalBlocker block(NameEdit);
    NameEdit->setText(QString::fromStdString(fs::path(selected).filename().string()));
  }
  ClearTiles();
  std::string path = TypedPath();
  std::string ext = UpperExtension(NameEdit->text().toStdString());
  if (ext == ".ANI") {
    HourGlass wait;
    PreviewAniFile(path);
    ShowTiles(true);
  } else if (ExtensionIn(ext, {".ICO", ".CUR"})) {
    // Six bytes are all that IconFileHasPreview looks at, so a file it turns down is not read as a
    // whole.
    std::vector<uint8_t> head(6);
    FileByteSource source(path);
    if (source.ReadAt(0, head.data(), head.size()) && IconFileHasPreview(head.data(), head.size())) {
      PreviewIconFile(path);
      ShowTiles(true);
    }
  } else if (ExtensionIn(ext, kModuleExtensions)) {
    HourGlass wait;
    PreviewModuleIcons(path);
    ShowTiles(true);
  } else {
    // The result can be ignored: a file that cannot be read leaves the view empty.
    PictureView->LoadFile(path);
    ShowTiles(false);
  }
}

void TspOpenPictureDlgForm::PreviewNameChanged(bool typeChosen) {
  QString mask = CurrentMask();
  // Dropping the star turns "*.ico" into ".ico". A list such as "*.bmp;*.ico" gives a longer text
  // and "*.*" a shorter one, so the length test below passes over masks that name no single
  // extension.
  QString ext = mask.mid(1);
  // Only a change of type rewrites the name: rewriting while the user types would put the
  // extension after every key.
  if (typeChosen && SaveMode() && (ext.size() == 4 || ext == ".KELL") && !NameEdit->text().isEmpty()) {
    // The chosen type's extension replaces the typed one.
    QString name = NameEdit->text();
    int dot = name.lastIndexOf('.');
    int slash = name.lastIndexOf('/');
    // A dot before the last slash belongs to a folder name and is kept. With ".ico" chosen,
    // "photo.bmp" becomes "photo.ico", while "my.dir/photo" becomes "my.dir/photo.ico".
    if (dot > slash) name.truncate(dot);
    QSignalBlocker block(NameEdit);
    NameEdit->setText(name + ext);
  }
  std::string path = TypedPath();
  // The text may be half typed, so the file test reports through ec instead of throwing on each
  // key.
  std::error_code ec;
  if (!NameEdit->text().isEmpty() && fs::is_regular_file(path, ec) &&
      ExtensionIn(UpperExtension(path), kModuleExtensions)) {
    HourGlass wait;
    try {
      PreviewModuleIcons(path);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
    ShowTiles(true);
  }
  FileList->SetMask(mask);
}

// Each click toggles only this tile, so several can be selected at once.
void TspOpenPictureDlgForm::TileClick(TspPreviewTile* tile) {
  tile->SetShape(tile->Shape() != TMFImageType::mfClear ? TMFImageType::mfClear : TMFImageType::mfDepressed);
  int n = static_cast<int>(std::find(tiles_.begin(), tiles_.end(), tile) - tiles_.begin()) + 1;
  QString status = QString(" Icon %1 out of %2").arg(n).arg(tiles_.size());
  if (actualSize_) {
    // Counts up to 256 are printed as they are, while 257 and kColors32Bit act as codes for the
    // deeper formats.
    int colors = TileTagColors(tile->Tag);
    status += QString("  %1 x %2").arg(TileTagWidth(tile->Tag)).arg(TileTagHeight(tile->Tag));
    if (colors == kColors32Bit)
      status += " x 16M (32 bit XP)";
    else if (colors == 257)
      status += " x 16M";
    else
      status += QString(" x %1").arg(colors);
  }
  StatusLabel->setText(status);
  StatusLabel->adjustSize();
  // Paints the new status at once, without letting a further click in.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Start with index 0 and pass the same variable back on each call. With tiles 1 and 3 selected,
// the calls give found 1 and index 2, then found 3 and index 4, then false with both values
// unchanged.
bool TspOpenPictureDlgForm::NextSelectedTile(int& index, int& found) const {
  for (int i = std::max(0, index); i < static_cast<int>(tiles_.size()); ++i) {
    if (tiles_[i]->Selected()) {
      found = i;
      index = i + 1;
      return true;
    }
  }
  return false;
}

void TspOpenPictureDlgForm::ToggleStretch() { PictureView->SetStretch(StretchButton->isChecked()); }

TspSkinOpenPictureDialog::TspSkinOpenPictureDialog(QObject* parent) : TspSkinOpenDialog(parent) {
  Title = "Open picture";
  Filter =
      "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced "
      "Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf";
  // -1 marks an unused slot. The 0 in the first slot makes the file's first image the default when
  // no tile is picked.
  ImageIndices.fill(-1);
  ImageIndices[0] = 0;
}

TspSkinSavePictureDialog::TspSkinSavePictureDialog(QObject* parent) : TspSkinOpenPictureDialog(parent) {
  Title = "Save file";
  IsSaveDialog = true;
}

// Resetting the indices here keeps the picks of an earlier run from reaching the next file.
// BeforeShow and AfterClose cast the window to this type, so an override has to return it or a
// class derived from it.
TspOpenDlgForm* TspSkinOpenPictureDialog::CreateForm(QWidget* parent) {
  ImageIndices.fill(-1);
  ImageIndices[0] = 0;
  return new TspOpenPictureDlgForm(IsSaveDialog, ReadActualSizeSetting(), parent);
}

void TspSkinOpenPictureDialog::BeforeShow(TspOpenDlgForm& base) {
  auto& form = static_cast<TspOpenPictureDlgForm&>(base);
  // With a window 550 wide and a preview of 190, the list gets 350; the remaining 10 are the
  // splitter handle.
  form.Splitter->setSizes({std::max(10, form.width() - PreviewWidth - 10), PreviewWidth});
  form.PreviewPanel->resize(PreviewWidth, form.PreviewPanel->height());
  bool down = StretchPicture || StretchState;
  form.StretchButton->setChecked(down);
  form.PictureView->SetStretch(down);
  // The start name, when it is in the folder, is selected (and so previewed) once listed.
  if (FileName.find('/') != std::string::npos) {
    QString name = form.NameEdit->text();
    TspOpenPictureDlgForm* f = &form;
    // The listing may finish before or after this point, so the selection is tried now and again
    // after each listing. It acts only while nothing is selected, so a choice the user has made
    // stays.
    auto selectStart = [f, name] {
      int row = f->FileList->FindItem(name);
      if (row >= 0 && f->FileList->SelectedPath().empty()) f->FileList->SelectItem(row);
    };
    QObject::connect(form.FileList, &TspShellListView::listingDone, &form, selectStart);
    selectStart();
  }
}

void TspSkinOpenPictureDialog::AfterClose(TspOpenDlgForm& base, bool accepted) {
  auto& form = static_cast<TspOpenPictureDlgForm&>(base);
  // Stretch state and panel width are kept after a cancel as well; the image numbers change only
  // when a file was accepted.
  StretchState = form.StretchButton->isChecked();
  PreviewWidth = form.PreviewPanel->width();
  if (!accepted) return;
  // A group tile stands for every image of its group, so the images opened are the ones
  // the user picked.
  size_t next = 0;
  // The first pick overwrites the default 0. Selected tiles holding {0, 1} and {5} give 0, 1, 5,
  // followed by -1; picks beyond the array's size are dropped.
  int index = 0, found = 0;
  while (next < ImageIndices.size() && form.NextSelectedTile(index, found))
    for (int image : form.Tiles()[found]->Images) {
      if (next >= ImageIndices.size()) break;
      ImageIndices[next++] = image;
    }
}

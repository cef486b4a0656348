/*
 * Runs the viewer's main window: it reads a collection's directory, lists the entries and shows
 * the selected one in a view chosen by its file extension. The constructor builds the widgets,
 * then loads the collection and displays the first entry. After that a selection change reaches
 * ListBox1ListBoxClick, which clears the old display, reads the entry's bytes and passes them on
 * for decoding. List rows and Entries share one index, and code that changes the selection itself
 * sets updatingSelection_ so that the display is not triggered twice. Animations run from Timer1
 * through DisplayFrame to PaintFrame, while the slide show is a loop that handles events as it
 * waits.
 */
#include "viewer/viewer_form.h"

#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "common/message_boxes.h"
#include "viewer/about_form.h"
#include "viewer/entry_decoders.h"

namespace {

// Restores the normal cursor however the display ends.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  // Qt keeps override cursors on a stack, so each set needs exactly one restore; the destructor
  // provides it on early returns and exceptions too.
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The length is passed explicitly, so a zero byte inside the string does not cut the text short.
QString FromBytes(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Qt's reader of the entry's own format, for pictures the program's readers refuse. Only the
// collection's picture formats that Qt reads are asked, by name and never by content: left to
// itself, Qt would hand the bytes to whichever installed image plug-in claims them.
QImage ReadWithQtAs(const std::vector<uint8_t>& bytes, const std::string& upperExtension) {
  static const std::pair<const char*, const char*> kQtFormats[] = {
      {".BMP", "bmp"}, {".JPG", "jpeg"}, {".PNG", "png"}, {".TIF", "tiff"}};
  // An extension missing from the table, such as .PCX, falls through to the null image at the end.
  for (const auto& [ext, qtFormat] : kQtFormats) {
    if (upperExtension != ext) continue;
    // fromRawData does not copy: the array points into bytes, which must stay alive and unchanged
    // until read() has finished.
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormat);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    return reader.read();
  }
  return QImage();
}

}  // namespace

// copy() makes a deep copy, so the returned image owns its pixels and may outlive the bitmap.
QImage ToQImage(const TBitmap32& bitmap) { return ConstImageOf(bitmap).copy(); }

// Made without a parent; the layout in BuildForm adopts it. The 33-pixel square PaintFrame fills
// from (10,10) ends at 43, inside the 64-pixel minimum.
TFramePaintBox::TFramePaintBox(TForm1* form) : QWidget(nullptr), form_(form) { setMinimumSize(64, 64); }

// The form paints, because it holds the animation and the step to draw.
void TFramePaintBox::paintEvent(QPaintEvent*) { form_->PaintFrame(this); }

// setWidget hands the label to the scroll area, which deletes it.
TViewerImageView::TViewerImageView(QWidget* parent) : QScrollArea(parent), label_(new QLabel) {
  label_->setAlignment(Qt::AlignCenter);
  setWidget(label_);
  setAlignment(Qt::AlignCenter);
}

// Returns a null image when neither reader can decode the bytes. A failure of the first reader is
// swallowed on purpose, since Qt still gets its turn.
QImage DecodeShownPicture(const std::vector<uint8_t>& bytes, const std::string& upperExtension) {
  QImage image;
  // The program's own image readers first (they know PCX and TIFF), then Qt's.
  try {
    const ImageFrame f = DecodeEntryPicture(bytes.data(), bytes.size(), upperExtension);
    // This QImage constructor borrows the pixel buffer, and f dies at the end of the try block, so
    // the copy is what keeps the result valid. A row is width * 4 bytes, with no padding.
    image =
        QImage(reinterpret_cast<const uchar*>(f.pixels.data()), f.width, f.height, f.width * 4, QImage::Format_ARGB32)
            .copy();
  } catch (const std::exception&) {
  }
  if (image.isNull()) image = ReadWithQtAs(bytes, upperExtension);
  return image;
}

// The format comes without its dot ("PNG") and gets it back here, because the decoders compare
// extensions such as ".PNG". On failure the previous picture is dropped as well, so an old image
// does not stay up under a new entry.
bool TViewerImageView::LoadFromBytes(const std::vector<uint8_t>& bytes, const char* format) {
  const QImage image = DecodeShownPicture(bytes, std::string(".") + format);
  const bool ok = !image.isNull();
  image_ = ok ? image : QImage();
  Refresh();
  return ok;
}

void TViewerImageView::Clear() {
  image_ = QImage();
  Refresh();
}

void TViewerImageView::SetFit(bool fit) {
  fit_ = fit;
  Refresh();
}

// The label covers part of the viewport, so both need the colour. Without autoFillBackground the
// palette's window colour would not be painted.
void TViewerImageView::SetBackground(const QColor& colour) {
  QPalette p = viewport()->palette();
  p.setColor(QPalette::Window, colour);
  viewport()->setPalette(p);
  viewport()->setAutoFillBackground(true);
  label_->setPalette(p);
  label_->setAutoFillBackground(true);
}

void TViewerImageView::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  // Only a fitted pixmap depends on the viewport's size; at full size the scroll bars do the work.
  if (fit_) Refresh();
}

// Rebuilds the label from image_, which stays at its original size, so repeated resizing or
// toggling of the fit does not degrade the picture.
void TViewerImageView::Refresh() {
  if (image_.isNull()) {
    label_->clear();
    label_->resize(1, 1);
    return;
  }
  QPixmap pixmap = QPixmap::fromImage(image_);
  // The picture keeps its proportions: 400 x 200 in a 300 x 300 viewport becomes 300 x 150. Small
  // pictures are enlarged in the same way.
  if (fit_) pixmap = pixmap.scaled(viewport()->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  label_->setPixmap(pixmap);
  // The scroll area does not resize its widget here, so the label must be given the pixmap's size
  // for the scroll range to be right.
  label_->resize(pixmap.size());
}

TForm1::TForm1(const std::string& collectionPath, const ViewerSkin& skin, QWidget* parent)
    : QMainWindow(parent), CollectionPath(collectionPath), Skin(skin) {
  RunDialog = [](QDialog& d) { return d.exec(); };
  // The widgets must exist before FormCreate, which fills the list, sets button visibility and may
  // already display an entry.
  BuildForm();
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::BuildForm() {
  setWindowTitle("DivevAziduze");
  setMinimumSize(300, 300);
  auto* central = new QWidget;
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  EBackImage1 = new QWidget;
  EBackImage1->setObjectName("EBackImage1");
  auto* top = new QHBoxLayout(EBackImage1);
  SpeedButton2 = new QPushButton("Print");
  SpeedButton1 = new QPushButton("Export");
  SpeedButton3 = new QPushButton("Start");
  SpeedButton5 = new QPushButton("Run GlintIcons");
  SpeedButton4 = new QPushButton("About");
  Image1 = new QLabel;
  Image1->setFixedSize(40, 40);
  Image1->setAlignment(Qt::AlignCenter);
  // Print sits left of Export, so hiding Print moves Export into its place.
  top->addWidget(SpeedButton2);
  top->addWidget(SpeedButton1);
  top->addWidget(SpeedButton3);
  top->addStretch(1);
  top->addWidget(SpeedButton5);
  top->addWidget(SpeedButton4);
  top->addWidget(Image1);
  outer->addWidget(EBackImage1);

  Splitterpanel = new QSplitter(Qt::Horizontal);
  ListBox1 = new QListWidget;
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  Splitterpanel->addWidget(ListBox1);

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(4, 4, 4, 4);
  Image2 = new QLabel;
  Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Image2->setContentsMargins(10, 10, 0, 0);
  PaintBox1 = new TFramePaintBox(this);
  ScrollBox1 = new QScrollArea;
  // This empty widget becomes the parent of the library's icon labels. PlaceLibraryIcons sets its
  // size, hence no automatic resizing.
  ScrollBox1->setWidget(new QWidget);
  ScrollBox1->setWidgetResizable(false);
  Memo1 = new QPlainTextEdit;
  Memo1->setReadOnly(true);
  ImageEn1 = new TViewerImageView(nullptr);
  // The five views share one column with equal stretch. Since the others are hidden, the one on
  // show takes the whole height.
  for (QWidget* w : {static_cast<QWidget*>(Image2), static_cast<QWidget*>(PaintBox1), static_cast<QWidget*>(ScrollBox1),
                     static_cast<QWidget*>(Memo1), static_cast<QWidget*>(ImageEn1)})
    rightLayout->addWidget(w, 1);

  Panel8 = new QWidget;
  auto* bar = new QHBoxLayout(Panel8);
  bar->setContentsMargins(0, 0, 0, 0);
  PlayBtn = new QPushButton("Play Animation");
  StopBtn = new QPushButton("Stop Animation");
  spSkinStdLabel1 = new QLabel;
  StretchBtn = new QPushButton("Stretch image to fit screen");
  bar->addWidget(PlayBtn);
  bar->addWidget(StopBtn);
  bar->addWidget(spSkinStdLabel1, 1);
  bar->addWidget(StretchBtn);
  rightLayout->addWidget(Panel8);
  Splitterpanel->addWidget(right);
  // When the window grows, the extra width goes to the view side and the list keeps its width.
  Splitterpanel->setStretchFactor(1, 1);
  Splitterpanel->setSizes({160, 480});
  outer->addWidget(Splitterpanel, 1);
  setCentralWidget(central);

  StatusPanel = new QLabel;
  statusBar()->addWidget(StatusPanel, 1);

  Timer1 = new QTimer(this);
  // This interval serves the first tick after Play; from then on each tick sets the delay of the
  // step it has shown.
  Timer1->setInterval(10);

  // The guard lets code move the selection without a display for each signal; such code calls
  // ListBox1ListBoxClick itself when it wants one.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
    if (!updatingSelection_) ListBox1ListBoxClick();
  });
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(PlayBtn, &QPushButton::clicked, this, &TForm1::PlayBtnClick);
  connect(StopBtn, &QPushButton::clicked, this, &TForm1::StopBtnClick);
  connect(StretchBtn, &QPushButton::clicked, this, &TForm1::StretchBtnClick);
  connect(SpeedButton1, &QPushButton::clicked, this, &TForm1::SpeedButton1Click);
  connect(SpeedButton2, &QPushButton::clicked, this, &TForm1::SpeedButton2Click);
  connect(SpeedButton3, &QPushButton::clicked, this, &TForm1::SpeedButton3Click);
  connect(SpeedButton4, &QPushButton::clicked, this, &TForm1::SpeedButton4Click);
  connect(SpeedButton5, &QPushButton::clicked, this, &TForm1::SpeedButton5Click);
  HideViews();
}

// Applies the skin, then the collection's trailer and entries. If the directory cannot be read,
// the message is shown and the window still opens, with an empty list and the Export, Print and
// add-on buttons hidden.
void TForm1::FormCreate() {
  QuestionPictureIndex = Skin.Variant.QuestionPicture;
  BackgroundPictureIndex = Skin.Variant.BackgroundPicture;
  BackgroundColour = Skin.BackgroundColour();
  QImage tile = Skin.Picture(BackgroundPictureIndex);
  if (!tile.isNull()) {
    QPalette p = EBackImage1->palette();
    p.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(tile)));
    EBackImage1->setPalette(p);
    EBackImage1->setAutoFillBackground(true);
  }
  SpeedButton5->setVisible(!Skin.Variant.AddOnStartsHidden);
  LoadOwnIcon();

  // Buttons stay hidden until the collection asks for them.
  SpeedButton1->hide();
  SpeedButton2->hide();
  SpeedButton5->hide();
  try {
    CollectionDirectory dir = ReadCollectionDirectory(CollectionPath);
    const CollectionTrailer& t = dir.Trailer;
    setWindowTitle(FromBytes(t.Title));
    StatusPanel->setText(FromBytes(t.StatusText));
    Date = t.Date;
    Author = t.Author;
    ExportFolder = t.ExportFolder;
    SpeedButton1->setVisible(t.Flags & cfExport);
    SpeedButton2->setVisible(t.Flags & cfPrint);
    // The add-on button needs both the collection's flag and the program file in the collection's
    // own folder.
    bool addOnThere = QFileInfo::exists(QFileInfo(FromBytes(CollectionPath)).absolutePath() + "/GlintIcon.Exe");
    SpeedButton5->setVisible((t.Flags & cfAddOn) && addOnThere);
    // Sizes below the window's 300-pixel minimum are raised: a stored 200 x 450 opens as 300 x
    // 450.
    resize(std::max<int>(t.Width, 300), std::max<int>(t.Height, 300));
    updatingSelection_ = true;
    for (const CollectionEntry& e : dir.Entries) {
      // Both lists grow together, so row i is Entries[i]. Sorting or filtering the list box alone
      // would make the viewer show and export the wrong entries.
      Entries.push_back(TViewerEntry{e});
      ListBox1->addItem(FromBytes(e.Name));
    }
    updatingSelection_ = false;
  } catch (const Exception&) {
    // A template run on its own, or a damaged or forged collection.
    AlertMessage("Error", kNoCollectionMessage);
  }
  if (!Entries.empty()) {
    updatingSelection_ = true;
    // The signal is held back and the display called once below; otherwise the first entry would
    // be read and decoded twice.
    ListBox1->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    updatingSelection_ = false;
    ListBox1ListBoxClick();
  }
}

void TForm1::LoadOwnIcon() {
  // The icon lives in the program's resources: an ELF file has no icon resource to read.
  QFile file(":/tsviewer/tsviewer.ico");
  if (!file.open(QIODevice::ReadOnly)) return;
  QByteArray data = file.readAll();
  std::vector<uint8_t> bytes(data.begin(), data.end());
  TBitmap32 picture;
  // The null entry means no size or colour details are kept. The pixmap put into Image1 is also
  // the icon the About box receives.
  if (loadicon(bytes, nullptr, false, picture)) {
    Image1->setPixmap(QPixmap::fromImage(ToQImage(picture)));
    setWindowIcon(QIcon(QPixmap::fromImage(ToQImage(picture))));
  }
}

std::vector<uint8_t> TForm1::ReadEntry(int index) const {
  // at() throws on a bad index; a negative one turns into a huge size_t and is refused the same
  // way. Callers must expect exceptions from here.
  const CollectionEntry& entry = Entries.at(static_cast<size_t>(index)).Entry;
  // Entries are read whole into memory; one beyond the program's limit for a single image is
  // refused rather than risking an allocation the size of the collection.
  if (int64_t{entry.Size} > kMaxImageBytes)
    throw Exception("The entry \"" + entry.Name + "\" is too large to be read (" + std::to_string(entry.Size) +
                    " bytes).");
  return ReadCollectionEntry(CollectionPath, entry);
}

// Returns the upper-case extension with its dot: "a.b.ico" gives ".ICO". A name without a dot
// gives three spaces rather than an empty string, because the display code looks extensions up
// with find(), and an empty string is found in any text.
std::string TForm1::PaddedExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (ext.size() < 3) ext += ' ';
  return ext;
}

int TForm1::CurrentIndex() const { return ListBox1->currentRow(); }

// The buttons are hidden one by one as well as with Panel8, so showing the panel for an icon
// brings up the caption without stray buttons.
void TForm1::HideViews() {
  for (QWidget* w : {static_cast<QWidget*>(Image2), static_cast<QWidget*>(PaintBox1), static_cast<QWidget*>(ScrollBox1),
                     static_cast<QWidget*>(Memo1), static_cast<QWidget*>(ImageEn1), Panel8,
                     static_cast<QWidget*>(PlayBtn), static_cast<QWidget*>(StopBtn), static_cast<QWidget*>(StretchBtn)})
    w->hide();
}

// Clears what the last entry left before anything can return early, so a lost selection leaves an
// empty view. Errors in reading or decoding end in a message and the form stays usable.
void TForm1::ListBox1ListBoxClick() {
  FreeIcons();
  HideViews();
  Timer1->stop();
  CurrentStep = -1;
  Memo1->clear();
  Image2->clear();
  ImageEn1->Clear();
  if (Entries.empty()) return;
  WaitCursor wait;
  const int index = CurrentIndex();
  // The current row need not be selected: Ctrl+click can deselect it, and the slide show moves it
  // without selecting.
  if (index < 0 || index >= static_cast<int>(Entries.size()) || !ListBox1->item(index)->isSelected()) return;
  // Resets the step counters too, so it has to come before the new animation is loaded.
  closeani();
  spSkinStdLabel1->clear();
  TViewerEntry& entry = Entries[static_cast<size_t>(index)];
  const std::string ext = PaddedExtension(entry.Entry.Name);
  try {
    if (ext == ".ANI") {
      LoadAniIcon(ReadEntry(index));
      // An animation that failed to load stays at -1, and DisplayFrame then leaves the paint box
      // hidden. Otherwise the first step is shown without advancing, and playing waits for the
      // Play button.
      if (!Animation.Empty()) CurrentStep = 0;
      DisplayFrame(false);
      PlayBtn->show();
      Panel8->show();
    } else if (ext == ".ICL" || ext == ".CUL") {
      LoadLibIcon(ReadEntry(index));
      ScrollBox1->show();
    } else if (ext == ".TXT") {
      std::vector<uint8_t> bytes = ReadEntry(index);
      // The text ends at its first zero byte, or at the end of the entry if there is none.
      auto end = std::find(bytes.begin(), bytes.end(), 0);
      Memo1->setPlainText(QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), end - bytes.begin()));
      Memo1->show();
    }
    if (std::string(".CUR.ICO").find(ext) != std::string::npos) {
      TBitmap32 picture;
      if (loadicon(ReadEntry(index), &entry, false, picture)) {
        Image2->setPixmap(QPixmap::fromImage(ToQImage(picture)));
        Image2->show();
        Panel8->show();
        // loadicon has just filled in the entry's width, height and colours. A colour count of 257
        // is printed as 16M: a 32 x 32 icon of 4286 bytes reads "32x32x16M 4286 bytes".
        spSkinStdLabel1->setText(QString("  %1x%2x%3%4 bytes")
                                     .arg(entry.Width)
                                     .arg(entry.Height)
                                     .arg(entry.Colors == 257 ? QString("16M ") : QString("%1 ").arg(entry.Colors))
                                     .arg(entry.Entry.Size));
      }
    }
    // find() also accepts fragments such as ".JP", so the length of four is checked as well. A WMF
    // gets no panel and no stretch button.
    if (ext.size() == 4 && std::string(".WMF.BMP.PCX.JPG.PNG.TIF").find(ext) != std::string::npos) {
      if (ext != ".WMF") {
        Panel8->show();
        StretchBtn->show();
      }
      ImageEn1->show();
      // A picture the view cannot read is simply not shown.
      ImageEn1->LoadFromBytes(ReadEntry(index), ext.substr(1).c_str());
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// Decodes icon or cursor bytes and flattens them onto the background colour. With an entry given,
// its size and colour fields are filled in before composing, so they may have changed even when
// false is returned. The error has then already been shown.
bool TForm1::loadicon(const std::vector<uint8_t>& bytes, TViewerEntry* entry, bool whiteBackground,
                      TBitmap32& picture) {
  try {
    ViewerIcon icon = DecodeIconFile(bytes);
    if (entry) {
      entry->Width = icon.Width;
      entry->Height = icon.Height;
      entry->Colors = icon.Colors;
    }
    picture = ComposeIcon(icon, BackgroundColour.rgb(), whiteBackground);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
}

void TForm1::LoadAniIcon(const std::vector<uint8_t>& bytes) {
  try {
    Animation = DecodeAnimatedCursor(bytes);
  } catch (const std::exception& e) {
    // An empty animation is how the caller recognises the failure.
    Animation = ViewerAnimation{};
    ShowExceptionMessage(e);
  }
  // The steps read before any damage stay playable.
  if (!Animation.Problem.empty()) ShowExceptionMessage(Exception(Animation.Problem));
}

// Shows a library as a grid of labels, one per icon. The labels are children of the scroll box's
// widget and are listed in LibraryLabels for PlaceLibraryIcons to position.
void TForm1::LoadLibIcon(const std::vector<uint8_t>& bytes) {
  FreeIcons();
  try {
    ViewerLibrary library = DecodeIconLibrary(bytes);
    LibraryIcons = std::move(library.Icons);
    // The icons read before any damage are still shown.
    if (!library.Problem.empty()) ShowExceptionMessage(Exception(library.Problem));
  } catch (const std::exception& e) {
    LibraryIcons.clear();
    ShowExceptionMessage(e);
  }
  LibCellWidth = LibCellHeight = 0;
  const TColor32 back = WhiteBackground ? MakeColor32(255, 255, 255) : (BackgroundColour.rgb() | 0xFF000000u);
  QWidget* content = ScrollBox1->widget();
  for (const ViewerIcon& icon : LibraryIcons) {
    // The cell takes the greatest width and the greatest height found, possibly from different
    // icons, so each icon fits its cell.
    LibCellWidth = std::max(LibCellWidth, icon.Width);
    LibCellHeight = std::max(LibCellHeight, icon.Height);
    auto* label = new QLabel(content);
    label->setPixmap(QPixmap::fromImage(ToQImage(ComposeIcon(icon, back, false))));
    label->resize(icon.Width, icon.Height);
    label->show();
    LibraryLabels.push_back(label);
  }
  PlaceLibraryIcons();
}

// Fills rows from left to right and sizes the content to match. With a 200-pixel viewport and
// 40-pixel cells the icons stand at 10, 50, 90 and 130; the next left, 170, reaches 200 - 40 + 10,
// so the fifth icon starts a new row at top 50.
void TForm1::PlaceLibraryIcons() {
  if (LibraryLabels.empty()) return;
  const int width = ScrollBox1->viewport()->width();
  int left = 10, top = 10, right = 0;
  for (QLabel* label : LibraryLabels) {
    label->move(left, top);
    right = std::max(right, left + LibCellWidth);
    left += LibCellWidth;
    // No new row is begun after the last icon, or the content would gain an empty row at the
    // bottom.
    if (left >= width - LibCellWidth + 10 && label != LibraryLabels.back()) {
      left = 10;
      top += LibCellHeight;
    }
  }
  ScrollBox1->widget()->resize(right + 10, top + LibCellHeight + 10);
}

void TForm1::FreeIcons() {
  // Deleting a label also removes it from its parent widget. The list must be emptied with it,
  // since a later resize walks the list and another call would delete the labels again.
  for (QLabel* label : LibraryLabels) delete label;
  LibraryLabels.clear();
  LibraryIcons.clear();
}

void TForm1::closeani() {
  Timer1->stop();
  Animation = ViewerAnimation{};
  CurrentStep = -1;
  paintedStep_ = -1;
}

// Requests a repaint of the current step and returns how long it should stay, which Timer1Timer
// uses as the next interval. With no animation, or before the first step, it returns 1 without
// painting.
int TForm1::DisplayFrame(bool advance) {
  if (Animation.Empty()) return 1;
  if (CurrentStep < 0) {
    CurrentStep = 0;
    return 1;
  }
  PaintBox1->show();
  // update() only queues the repaint, and by then CurrentStep may have moved on. PaintFrame
  // therefore draws from this separate copy.
  paintedStep_ = CurrentStep;
  PaintBox1->update();
  const int ms = StepMilliseconds(Animation.Steps[static_cast<size_t>(CurrentStep)].Jiffies);
  // Wraps round, so the animation loops: three steps run 0, 1, 2, 0.
  if (advance) CurrentStep = (CurrentStep + 1) % static_cast<int>(Animation.Steps.size());
  return ms;
}

void TForm1::PaintFrame(QWidget* target) {
  QPainter painter(target);
  // After closeani the step is -1 and the animation is empty, so a late repaint draws no frame.
  if (paintedStep_ < 0 || paintedStep_ >= static_cast<int>(Animation.Steps.size())) return;
  const ViewerIcon& frame =
      Animation.Frames[static_cast<size_t>(Animation.Steps[static_cast<size_t>(paintedStep_)].Frame)];
  painter.fillRect(QRect(10, 10, 33, 33), BackgroundColour);
  painter.drawImage(10, 10, ToQImage(ComposeIcon(frame, BackgroundColour.rgb(), false)));
}

// Steps can differ in length, so the timer is restarted each time with the delay of the step just
// shown.
void TForm1::Timer1Timer() {
  Timer1->stop();
  Timer1->setInterval(DisplayFrame(true));
  Timer1->start();
}

void TForm1::PlayBtnClick() {
  PlayBtn->hide();
  StopBtn->show();
  // Play starts again from the first step, not from where Stop left off.
  CurrentStep = 0;
  Timer1->start();
}

// paintedStep_ is left alone, so the frame last shown stays on screen.
void TForm1::StopBtnClick() {
  Timer1->stop();
  StopBtn->hide();
  PlayBtn->show();
}

void TForm1::StretchBtnClick() { ImageEn1->SetFit(!ImageEn1->Fit()); }

// The one button starts and stops the show. While it runs, this method stays on the stack and
// handles events, so the click on Stop enters it again: that inner call flips SlideStopped and
// returns, and the outer loop then ends.
void TForm1::SpeedButton3Click() {
  SlideStopped = !SlideStopped;
  SpeedButton3->setText(SlideStopped ? "Start" : "Stop");
  ListBox1->clearSelection();
  if (SlideStopped) return;
  // A show of text entries alone would have nothing to show.
  bool anyShown = std::any_of(Entries.begin(), Entries.end(),
                              [](const TViewerEntry& e) { return PaddedExtension(e.Entry.Name) != ".TXT"; });
  size_t i = 0;
  // Text entries are skipped without waiting or handling events, so a collection of nothing else
  // would spin here for good. An empty collection also gives anyShown false, which keeps the
  // modulo below from dividing by zero.
  while (!SlideStopped && anyShown) {
    updatingSelection_ = true;
    // The display goes by the current row, so the row is moved first, without touching the
    // selection.
    ListBox1->setCurrentRow(static_cast<int>(i), QItemSelectionModel::NoUpdate);
    updatingSelection_ = false;
    if (PaddedExtension(Entries[i].Entry.Name) != ".TXT") {
      updatingSelection_ = true;
      ListBox1->item(static_cast<int>(i))->setSelected(true);
      updatingSelection_ = false;
      ListBox1ListBoxClick();
      QElapsedTimer clock;
      clock.start();
      while (!SlideStopped && clock.elapsed() < SlideDelayMs) {
        // Handling events lets a click on Stop or a close request end the wait early; the short
        // sleep keeps the loop from using a full processor core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
      }
      updatingSelection_ = true;
      if (i < Entries.size()) ListBox1->item(static_cast<int>(i))->setSelected(false);
      updatingSelection_ = false;
    }
    i = (i + 1) % Entries.size();
  }
  if (!anyShown) {
    SlideStopped = true;
    SpeedButton3->setText("Start");
  }
}

void TForm1::SpeedButton4Click() {
  QImage icon = Image1->pixmap().toImage();
  Taboutform about(this, windowTitle(), FromBytes(Author), FromBytes(Date), icon);
  RunDialog(about);
}

// The program runs detached, so it goes on after the viewer closes. The path is passed apart from
// the arguments, so spaces in it need no quoting.
void TForm1::SpeedButton5Click() {
  QString program = QFileInfo(FromBytes(CollectionPath)).absolutePath() + "/GlintIcon.Exe";
  if (!QProcess::startDetached(program, {}))
    AlertMessage("Cannot Run Program",
                 "Unable to run GlintIcons!\n\nThe program file GlintIcon.EXE may be missing\nor corrupted.");
}

// During a show the close request arrives from inside the loop's event handling. Refusing it lets
// the loop see the flag and return before the icons and the animation are released.
void TForm1::closeEvent(QCloseEvent* e) {
  if (!SlideStopped) {
    // The first close request ends the slide show; the next one closes the window.
    SlideStopped = true;
    SpeedButton3->setText("Start");
    e->ignore();
    return;
  }
  closeani();
  FreeIcons();
  e->accept();
}

void TForm1::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  // The number of icons in a row depends on the viewport's width. Without library labels this
  // returns at once.
  PlaceLibraryIcons();
}

void TForm1::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // FormActivate: the image view shows its pictures on the skin's background colour.
  ImageEn1->SetBackground(BackgroundColour);
}

int TForm1::GetSelectednum() const { return static_cast<int>(ListBox1->selectedItems().size()); }

// isHidden() reports a view's own state, so the answer holds even while the window itself is not
// on screen.
QString TForm1::ShownView() const {
  if (!Image2->isHidden()) return "icon";
  if (!PaintBox1->isHidden()) return "animation";
  if (!ScrollBox1->isHidden()) return "library";
  if (!Memo1->isHidden()) return "text";
  if (!ImageEn1->isHidden()) return "image";
  return "none";
}

// Gives a null image for text or for no view. The library is taken from the whole content widget,
// including icons scrolled out of sight, and the animation as the paint box with its background.
QImage TForm1::ShownPicture() {
  QString view = ShownView();
  if (view == "icon") return Image2->pixmap().toImage();
  if (view == "animation") return PaintBox1->grab().toImage();
  if (view == "library") return ScrollBox1->widget()->grab().toImage();
  if (view == "image") return ImageEn1->Picture();
  return QImage();
}

// Made on first use and kept for the form's lifetime, so settings changed on it carry over to
// later prints. The reference must not outlive the form.
QPrinter& TForm1::Printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Colour, as the editor asks: a queue without a driver description would otherwise get
    // its pages in grey.
    printer_->setColorMode(QPrinter::Color);
    // Without a printer the pictures go to a PDF file, as text does through the print dialog.
    if (QPrinterInfo::defaultPrinter().isNull()) printer_->setOutputFormat(QPrinter::PdfFormat);
  }
  return *printer_;
}

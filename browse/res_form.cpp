/*
 * Shows the icons, cursors and bitmaps of an executable in a tree, with a preview of the selected
 * one. The first showing asks for a file through BitBtn1Click, which opens it and lets
 * ShowResources fill the tree; the Reload button takes the same path. A change of selection runs
 * TreeViewChange, which decodes the picture and enables Extract, and SaveSelectedIcon writes the
 * selected icon or cursor to a file. Tree nodes hold plain pointers into ExeImage, so the tree has
 * to be emptied before that image is replaced or destroyed.
 */
#include "browse/res_form.h"

#include <QPixmap>
#include <QTimer>
#include <filesystem>

#include "browse/res_form_images.h"
#include "browse/window_file_choice.h"
#include "common/app_palette.h"
#include "common/bitmap32_qt.h"
#include "common/main_window_services.h"
#include "formats/pick_icons.h"
#include "platform/binary_file.h"
#include "platform/messages.h"

namespace {

constexpr int kClientWidth = 603;
constexpr int kClientHeight = 374;
constexpr int kHelpContext = 1535;
constexpr const char* kTitle = "Extract Resource List from Executable File";
constexpr const char* kUnreadable =
    "Sorry, Tessarine is unable to read the resource list from the file.\rThis file may be compressed or "
    "encrypted, please select a different file.";

// The tree's small pictures: 0/1 a list (closed/selected), 2 other data, 3 an icon image,
// 4 a cursor image, 5 a bitmap.
int ImageIndexOf(uint32_t listType) {
  switch (listType) {
    case rtCursorEntry:
      return 4;
    case rtBitmap:
      return 5;
    case rtIconEntry:
      return 3;
    default:
      return 2;
  }
}

// Used on the first entry of a top-level type, where icons and cursors appear as groups. The
// images below them carry rtIconEntry and rtCursorEntry instead, which is what the preview checks
// for.
bool ShownType(uint32_t type) { return type == rtBitmap || type == rtCursor || type == rtIcon; }

// The preview of an icon or cursor image: its one-image file decoded on the paper colour.
QImage IconPicture(TResourceItem& item) {
  std::vector<uint8_t> stream;
  item.WriteData(stream);
  LogPalette default16;
  default16.count = 16;
  default16.entries = Default16Palette();
  TPickedIcon icon;
  DecodePickedIcon(stream, 0xFFFFFFFF, default16, icon);
  // The copy owns its pixels; the decoded icon is a local and is gone once this returns.
  return ConstImageOf(icon.Image).copy();
}

QImage BitmapPicture(TResourceItem& item) {
  std::vector<uint8_t> stream;
  item.WriteData(stream);
  QImage image;
  // Unreadable data becomes an exception rather than an empty picture, so TreeViewChange can
  // report it and leave Extract disabled.
  if (!image.loadFromData(stream.data(), int(stream.size()), "BMP"))
    throw EExeError("The bitmap resource could not be read.");
  return image;
}

}  // namespace

const char* const TResForm::kSelectorFilter =
    "Resource files|*.EXE *.DLL *.CPL *.VBX *.OCX *.DRV;Tessarine files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF "
    "*.TGA *.WMF *.EMF *.PCD *.EXE *.DLL *.SKL *.ANI *.X?M *.AVI *.ICL *.NIL *.CUL *.GIF *.CPL *.DRV *.OCX *.DIB "
    "*.VBX *.WBMP *.WPG *.SGI *.RGB *.JPE *.JFIF *.DIB *.RLE *.PPM *.PBM *.PGM *.PSD *.CUT *.FAX;OS/2 Icon File "
    "(ICO)|*.ICO;Cursor File (CUR)|*.CUR;Icon Library (ICL)|*.ICL *.NIL *.CUL;Animation Files (AVI,ANI)|*.AVI "
    "*.ANI;Bitmap File (BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap "
    "File (TIF)|*.Tif;BitMap File (GIF)|*.GIF;All files (*.*)|*.*;";

TResForm::TResForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(kTitle);
  // The children sit at absolute positions without a layout, so the window must not change size.
  setFixedSize(kClientWidth, kClientHeight);
  auto* resources = new QLabel("Resources:", this);
  resources->setGeometry(16, 10, 200, 16);
  TreeView = new QTreeWidget(this);
  TreeView->setObjectName("TreeView");
  TreeView->setHeaderHidden(true);
  TreeView->setGeometry(16, 28, 240, 330);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setIconSize(QSize(16, 16));
  auto* preview = new QLabel("Preview:", this);
  preview->setGeometry(272, 10, 157, 16);
  ImageViewer = new QLabel(this);
  ImageViewer->setObjectName("ImageViewer");
  ImageViewer->setGeometry(272, 28, 157, 177);
  ImageViewer->setAlignment(Qt::AlignCenter);
  ImageViewer->setFrameShape(QFrame::Panel);
  ImageViewer->setFrameShadow(QFrame::Sunken);
  ImageViewer->hide();
  auto* balloon = new QLabel(
      "Most Executable files contain resources which may be exported as icon files. The resources that "
      "Tessarine can export include BMP images, icons and cursors.",
      this);
  balloon->setWordWrap(true);
  balloon->setGeometry(272, 220, 180, 120);
  BitBtn1 = new QPushButton("Reload", this);
  BitBtn1->setGeometry(488, 28, 100, 28);
  ExtractButton = new QPushButton("Extract", this);
  ExtractButton->setGeometry(488, 250, 100, 28);
  ExtractButton->setEnabled(false);
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setGeometry(488, 286, 100, 28);
  HelpButton = new QPushButton("&Help", this);
  HelpButton->setGeometry(488, 322, 100, 28);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(true); });
  // The result is 1 for Extract and 2 for Cancel. As 2 is not QDialog::Rejected, a caller must
  // compare with 1 and not merely test for nonzero.
  connect(ExtractButton, &QPushButton::clicked, this, [this] { done(1); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(2); });
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { TreeViewChange(); });
  Timer1 = new QTimer(this);
  Timer1->setInterval(10);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
}

TResForm::~TResForm() {
  // The tree's items point into the image; they go first.
  TreeView->clear();
}

// The member Messages hides the function of the same name, hence the leading colons.
MessageService& TResForm::Msg() const { return Messages != nullptr ? *Messages : ::Messages(); }

void TResForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event comes again whenever the window is reshown; the flag limits the automatic
  // question to the first time.
  if (shown_) return;
  shown_ = true;
  // After the window is up, so a cancelled first choice can close it.
  QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TResForm::FormShow() { BitBtn1Click(false); }

void TResForm::Timer1Timer() {
  // The timer ticks every 10 ms from construction on and does nothing until BitBtn1Click reports
  // that the opening question was cancelled. Closing from here lets that call return first.
  if (!CancelledAtStart) return;
  Timer1->stop();
  done(2);
}

std::string TResForm::AskForExecutable() {
  // An installed ChooseExecutable replaces the file dialog. With either, an empty string counts as
  // cancelled.
  if (ChooseExecutable) return ChooseExecutable();
  WindowFileQuestion q;
  q.Parent = this;
  q.Title = "Select an Executable";
  q.InitialDir = ImageDir;
  q.SelectorFilter = kSelectorFilter;
  // The two filters are written differently: here a semicolon separates patterns and a bar
  // separates entries, while in kSelectorFilter spaces separate patterns and semicolons separate
  // entries.
  q.DialogFilter = "Tessarine files|*.EXE;*.DLL;*.CPL;*.OCX;*.VBX|All files (*.* )|*.*";
  q.PictureDialog = false;
  const std::vector<std::string> chosen = AskWindowFiles(q);
  return chosen.empty() ? std::string() : chosen.front();
}

void TResForm::BitBtn1Click(bool fromClick) {
  // A click on Reload ends the opening phase. With the timer stopped, cancelling the question
  // leads back to the window instead of closing it.
  if (fromClick) Timer1->stop();
  ChosenFile.clear();
  const std::string file = AskForExecutable();
  if (file.empty()) {
    if (Timer1->isActive()) CancelledAtStart = true;
    return;
  }
  std::unique_ptr<TExeImage> image;
  try {
    // Opened into a local first, so a failure leaves ExeImage, and the tree's pointers into it,
    // untouched.
    image = std::make_unique<TExeImage>(file);
    image->Resources();  // a file without resources is refused before the tree changes
  } catch (const std::exception& e) {
    // The window stays, with what it showed before, so another file can be chosen.
    Msg().Alert("Error", std::filesystem::path(file).filename().string() + ": " + e.what());
    return;
  }
  ChosenFile = file;
  ImageDir = std::filesystem::path(file).parent_path().string();
  // This must come before the assignment, which destroys the old image that the nodes point into.
  TreeView->clear();
  ExeImage = std::move(image);
  try {
    ShowResources();
  } catch (const std::exception&) {
    // Filling may fail halfway, so nodes added up to then are removed along with the preview.
    TreeView->clear();
    ImageViewer->hide();
    ExtractButton->setEnabled(false);
    Msg().Alert("Error", kUnreadable);
  }
}

void TResForm::ShowResources() {
  TreeView->clearSelection();
  TreeView->clear();
  ImageViewer->hide();
  ExtractButton->setEnabled(false);
  FillTree(ExeImage->Resources(), nullptr);
  TreeView->setFocus();
  // The first top-level node is a type and not an image, so selecting it leaves Extract disabled
  // until the user picks a picture below it. A file with none of the shown types gives an empty
  // tree.
  if (TreeView->topLevelItemCount() > 0) TreeView->setCurrentItem(TreeView->topLevelItem(0));
}

void TResForm::FillTree(TResourceList& list, QTreeWidgetItem* parent) {
  for (int i = 0; i < list.Count(); ++i) {
    TResourceItem& item = list.Item(i);
    if (parent == nullptr) {
      // A type with no entries has nothing to show (and no first entry to classify).
      if (!item.HasSubList() || item.GetSubList().Count() == 0) continue;
      // The filter applies at the top level alone; below an accepted type everything is listed. A
      // type is judged by its first entry, which the check above guarantees to exist.
      if (!ShownType(item.GetSubList().Item(0).ListType())) continue;
    }
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView);
    node->setText(0, QString::fromStdString(item.GetItemName()));
    // The node stores the item's address as a number, which SelectedItem turns back into a
    // pointer. It stays good just as long as ExeImage and its resource list do.
    node->setData(0, Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&item)));
    if (item.HasSubList()) {
      node->setData(0, Qt::UserRole + 1, 0);
      node->setIcon(0, ResListIcon());
      FillTree(item.GetSubList(), node);
    } else {
      const int image = ImageIndexOf(item.ListType());
      node->setData(0, Qt::UserRole + 1, image);
      node->setIcon(0, ResTreeImage(image));
    }
  }
}

TResourceItem* TResForm::SelectedItem() const {
  QTreeWidgetItem* node = TreeView->currentItem();
  // isVisibleTo ignores whether the dialog itself is hidden, so the selection can still be read
  // after the window has closed; isVisible would fail then.
  if (node == nullptr || !TreeView->isVisibleTo(this)) return nullptr;
  return reinterpret_cast<TResourceItem*>(node->data(0, Qt::UserRole).value<quintptr>());
}

void TResForm::TreeViewChange() {
  // Disabled first, so every early return below leaves it off; it comes back on once a picture has
  // been decoded.
  ExtractButton->setEnabled(false);
  TResourceItem* item = SelectedItem();
  if (item == nullptr || item->HasSubList()) return;
  const uint32_t type = item->ListType();
  if (type != rtCursorEntry && type != rtBitmap && type != rtIconEntry) return;
  try {
    picture_ = type == rtBitmap ? BitmapPicture(*item) : IconPicture(*item);
  } catch (const std::exception& e) {
    Msg().Alert("Error", item->GetItemName() + ": " + e.what());
    return;
  }
  QPixmap pixmap = QPixmap::fromImage(picture_);
  // The viewer is 157 x 177, so pictures up to 153 x 173 keep their own size and larger ones
  // shrink in proportion: 256 x 256 becomes 153 x 153. This affects just the pixmap; picture_
  // keeps the full size.
  if (pixmap.width() > ImageViewer->width() - 4 || pixmap.height() > ImageViewer->height() - 4)
    pixmap = pixmap.scaled(ImageViewer->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  ImageViewer->setPixmap(pixmap);
  ImageViewer->show();
  ExtractButton->setEnabled(true);
  // 2 stands for a bitmap, 1 for a cursor and 0 for an icon.
  PreviewKind = type == rtBitmap ? 2 : type == rtCursorEntry ? 1 : 0;
}

bool TResForm::SaveSelectedIcon(const std::string& fileName) {
  TResourceItem* item = SelectedItem();
  if (item == nullptr || item->HasSubList()) return false;
  const uint32_t type = item->ListType();
  // Bitmaps are refused here: the result is false and no file is written.
  if (type != rtCursorEntry && type != rtIconEntry) return false;
  std::vector<uint8_t> stream;
  item->WriteData(stream);
  // Address and size are recorded before the write, so they describe the selected item even if
  // writing throws.
  ResourceAddress = item->DataAddress();
  ResourceSize = item->RawSize();
  WriteFileAtomically(fileName, stream);
  return true;
}

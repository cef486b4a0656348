/*
 * Runs the dialog that lays a picture behind the current image as a layer that can be moved and
 * resized. A picture from the brush list or an imported file becomes a bitmap with alpha and goes
 * through SetBackground to the rear layer; an effects run takes that layer's bitmap out and puts
 * it back the same way. Prepare must run before the dialog is shown, because it sets the sizes and
 * both layers that the handlers and Answer rely on. Answer then reads the layers as the user left
 * them, and composing is left to the caller.
 */
#include "effects/background_form.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <filesystem>

#include "commands/file_choosers.h"
#include "common/bitmap32_qt.h"
#include "editor/img_view32.h"
#include "effects/style_folder.h"
#include "paint/bitmap_layer.h"

// Here ';' separates the entries and a space separates the patterns, while the skinned list below
// uses '|' between entries and ';' between patterns. The two strings can't be exchanged.
const char* const kBackgroundImportOwnFilter =
    "Tessarine files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;Icon File (ICO)|*.ICO;Bitmap File "
    "(BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File "
    "(TIF)|*.Tif;BitMap File (GIF)|*.GIF;All files (*.*)|*.*;";
const char* const kBackgroundImportSkinnedFilter =
    "Tessarine files|*.BMP;*.TGA;*.PCX;*.JPG;*.PNG;*.TIF;*.GIF;*.ICO|Bitmap File (BMP)|*.Bmp|BitMap File "
    "(PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File (PNG)|*.Png|BitMap File (TIF)|*.Tif|Bitmap File "
    "(GIF)|*.GIF|All files (*.* )|*.*";

namespace {

// A brush entry: the picture half stretched into the item, in a sunken frame.
class BrushEntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect.adjusted(4, 2, -4, -2);
    p->fillRect(option.rect, option.palette.base());
    if (option.state & QStyle::State_Selected) p->fillRect(option.rect, option.palette.highlight());
    const std::string file = index.data(Qt::UserRole).toString().toStdString();
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) return;  // a file gone is drawn empty
    // An exception must not escape into Qt's painting, so an unreadable file leaves the entry
    // without picture or frame.
    try {
      TBitmap32 picture;
      picture.LoadPictureFile(file);
      // The right half is the mask and is not shown. A picture one pixel wide gives half 0 and
      // gets only the frame.
      const int half = picture.Width() / 2;
      if (half > 0 && picture.Height() > 0) {
        QImage image = ImageOf(picture).copy(0, 0, half, picture.Height());
        // RGB32 has no alpha, so the entry is drawn opaque whatever the file's alpha says.
        p->drawImage(r, image.convertToFormat(QImage::Format_RGB32));
      }
    } catch (...) {
      return;
    }
    p->setPen(QColor(0x80, 0x80, 0x80));
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->setPen(Qt::white);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->drawLine(r.topRight(), r.bottomRight());
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), 40};
  }
};

}  // namespace

TBitmap32 SplitPictureAndMask(const TBitmap32& picture) {
  // An odd width loses its last column: 65 gives halves of 32, and column 64 is never read.
  const int half = picture.Width() / 2, h = picture.Height();
  TBitmap32 out(half, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < half; ++x) {
      const TColor32 mask = picture.Pixel(x + half, y);
      // The picture's own alpha is dropped. Colour 0x336699 with a mask intensity of 128 becomes
      // 0x80336699.
      out.SetPixel(x, y, (picture.Pixel(x, y) & 0x00FFFFFFu) | (TColor32(Intensity(mask)) << 24));
    }
  return out;
}

TBitmap32 ImportedBackground(const TBitmap32& picture) {
  // The bottom-left pixel: column 0 of the last row.
  const int row = picture.Height() - 1;
  // Empty is tested first, since the row would be -1 for a picture without pixels. Alpha is masked
  // off, so a transparent black pixel counts as black too.
  const bool split = picture.Empty() || (picture.Pixel(0, row) & 0x00FFFFFFu) == 0;
  if (split) return SplitPictureAndMask(picture);
  TBitmap32 whole;
  whole.Assign(picture);
  return whole;
}

TBitmap32 WithAlphaOf(const TBitmap32& result, const TBitmap32& alphaSource) {
  TBitmap32 out(result.Width(), result.Height());
  for (int y = 0; y < result.Height(); ++y)
    for (int x = 0; x < result.Width(); ++x) {
      // Pixels beyond the alpha source become opaque, so a larger result is not cut off.
      const TColor32 a =
          x < alphaSource.Width() && y < alphaSource.Height() ? alphaSource.Pixel(x, y) & 0xFF000000u : 0xFF000000u;
      out.SetPixel(x, y, (result.Pixel(x, y) & 0x00FFFFFFu) | a);
    }
  return out;
}

TbkgIconform::TbkgIconform(QWidget* parent) : TDecorationPreview(parent, "Background", 170, "Edit Background", 3240) {
  setObjectName("bkgIconform");
  // These are second names for the base class's two layers, not new ones.
  BackgroundLayer = BehindLayer;
  IconLayer = FrontLayer;
  auto* label = new QLabel("Image:", this);
  label->setGeometry(controlsLeft_, 8, 80, 16);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setItemDelegate(new BrushEntryDelegate(ListBox1));
  ListBox1->setGeometry(controlsLeft_, 26, 150, 200);
  BitBtn7 = new QPushButton("Import", this);
  BitBtn7->setObjectName("BitBtn7");
  BitBtn7->setToolTip("Reload image");
  BitBtn7->setAutoDefault(false);
  BitBtn7->setGeometry(controlsLeft_ + 96, 236, 90, 26);
  // Handlers run inside RunReported so that an error thrown while reading a picture is reported
  // there instead of passing through Qt's signal call.
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { RunReported([this] { ListBox1Click(); }); });
  connect(BitBtn7, &QPushButton::clicked, this, [this] { RunReported([this] { BitBtn7Click(); }); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { RunReported([this] { BitBtn4Click(); }); });
  // A default reader that the caller may replace. ChooseImportFile gets no default here, and
  // Import does nothing until it is set.
  ReadImage = [](const std::string& path) {
    TBitmap32 p;
    p.LoadPictureFile(path);
    return p;
  };
}

void TbkgIconform::SetBrushList(const std::vector<std::string>& files) {
  ListBox1->clear();
  for (const std::string& f : files) {
    auto* item = new QListWidgetItem(QString(), ListBox1);
    // The path is kept as item data, where both the delegate and ListBox1Click look for it; the
    // item text stays empty.
    item->setData(Qt::UserRole, QString::fromStdString(f));
    item->setToolTip(QString::fromStdString(f));
  }
}

void TbkgIconform::Prepare(const DecorationRequest& request, const TBitmap32* background) {
  static const TBitmap32 kNone;
  // A request without an image is treated as an empty one, giving width and height 0.
  const TBitmap32& image = request.image ? *request.image : kNone;
  const int w = image.Width(), h = image.Height();
  ImageWidth = w;
  ImageHeight = h;
  BackColor = request.paper;
  Image1 = TransparentPicture(w, h);
  Image321.Assign(Image1);
  Image322.Assign(image);
  Paper.SetSize(w, h);
  // The paper's alpha is forced to 255 so that nothing shows through it.
  Paper.Clear(request.paper | 0xFF000000u);
  const float x0 = ViewX(), y0 = ViewY();
  const TFloatRect at{x0, y0, x0 + w, y0 + h};
  // Both layers get the same rectangle, so a background of another size is fitted to the image's.
  // Without one, the fully transparent Image1 takes its place.
  ShowPictures(background ? *background : Image1, at, at);
  BackgroundLayer->Bitmap->SetDrawMode(dmBlend);
  BackgroundLayer->Bitmap->SetMasterAlpha(255);
  FollowScale();
}

BackgroundAnswer TbkgIconform::Answer() const {
  BackgroundAnswer a;
  a.background = LayerAnswer(*BackgroundLayer);
  a.icon = LayerAnswer(*IconLayer);
  a.iconIntensity = IconLayer->Intensity;
  // Prepare placed the layers relative to the view's origin, so the origin goes along for working
  // out their place on the image.
  a.viewX = ViewX();
  a.viewY = ViewY();
  return a;
}

void TbkgIconform::SetBackground(const TBitmap32& picture) {
  BackgroundLayer->AssignBitmap(picture);
  // Mode and alpha are set again after each new bitmap, so the mask's alpha takes effect in the
  // blend.
  BackgroundLayer->Bitmap->SetDrawMode(dmBlend);
  BackgroundLayer->Bitmap->SetMasterAlpha(255);
  ImgView321->viewport()->update();
}

void TbkgIconform::ListBox1Click() {
  QListWidgetItem* item = ListBox1->currentItem();
  if (!item) return;
  TBitmap32 picture;
  // A file that has gone raises the picture class's error; the caller's handler reports it.
  picture.LoadPictureFile(item->data(Qt::UserRole).toString().toStdString());
  SetBackground(SplitPictureAndMask(picture));
}

void TbkgIconform::BitBtn7Click() {
  if (!ChooseImportFile || !ReadImage) return;
  const std::string file =
      ChooseImportFile("Select a Background Image", kBackgroundImportOwnFilter, kBackgroundImportSkinnedFilter);
  // An empty name means cancelled, and the present background stays.
  if (file.empty()) return;
  SetBackground(ImportedBackground(ReadImage(file)));
}

void TbkgIconform::BitBtn4Click() {
  if (!RunEffects) return;
  const TBitmap32 kept(*BackgroundLayer->Bitmap);
  if (kept.Empty()) return;
  TBitmap32 picture(kept);
  // The effects work on an opaque picture; the real alpha waits in kept and is put back below.
  picture.ResetAlpha();
  const std::optional<TBitmap32> result = RunEffects(picture);
  // A result of another size is dropped, because the kept alpha would no longer match it pixel for
  // pixel.
  if (!result || result->Width() != kept.Width() || result->Height() != kept.Height()) return;
  SetBackground(WithAlphaOf(*result, kept));
}

void TbkgIconform::SpeedButton3Click() {
  FollowScale();
  const float w = float(ImageWidth), h = float(ImageHeight);
  // For a 200 x 100 image with the view at 30, 20, zoom 1 gives the rectangle 30, 20, 230, 120;
  // another zoom gives 0, 0, 200, 100.
  const float x0 = Zoom() == 1 ? ViewX() : 0, y0 = Zoom() == 1 ? ViewY() : 0;
  // The background takes the image's rectangle again, whatever its own size.
  for (TBitmapLayer* layer : {IconLayer, BackgroundLayer}) layer->SetLocation({x0, y0, x0 + w, y0 + h});
  ImgView321->viewport()->update();
}

std::optional<BackgroundAnswer> RunBackgroundDialog(QWidget* owner, const DecorationRequest& request,
                                                    const std::vector<std::string>& brushFiles,
                                                    const TBitmap32* background,
                                                    const std::function<void(TbkgIconform&)>& configure) {
  TbkgIconform dialog(owner);
  // Set before configure runs, so the caller can put in its own chooser. The captured reference is
  // good because the function is stored in the dialog itself.
  dialog.ChooseImportFile = [&dialog](const std::string& title, const std::string&, const std::string& skinned) {
    FileChooserRequest r;
    r.Parent = &dialog;
    r.Title = title;
    r.Filter = skinned;
    const std::vector<std::string> files = ChooseFilesToOpen(r);
    return files.empty() ? std::string() : files.front();
  };
  dialog.SetBrushList(brushFiles);
  if (configure) configure(dialog);
  // Comes after configure, so the caller's settings are in place when the pictures go in.
  dialog.Prepare(request, background);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Answer();
}

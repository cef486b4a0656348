/*
 * Builds the row of format tabs above which a page of options is shown, and turns the control
 * values into the save word. A tab change runs TabSet1Change, which shows the matching page and
 * gives the bound name box the new extension; SelectTabForFile goes the other way, from a name to
 * a tab. Tabs and pages are matched by caption, not by index. SaveOptions reads the controls
 * through Pages, whichever page is shown. The JPEG preview encodes the picture, decodes the bytes
 * again and shows the result with its size.
 */
#include "browse/save_option_strip.h"

#include <QResizeEvent>
#include <algorithm>
#include <array>

#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "common/jpg_form.h"
#include "common/main_window_services.h"
#include "paint/bitmap32.h"
#include "platform/imageio/image_codecs.h"
#include "platform/imageio/image_file_types.h"

namespace {

// Each caption is the tab's text, the name of its option page and the extension given to the file
// name. ICO, PCX and TGA have no page of their own and show "None".
constexpr std::array<const char*, 8> kTabs = {"ICO", "BMP", "PCX", "JPG", "TIF", "PNG", "TGA", "GIF"};
constexpr int kTabHeight = 20;

std::string Upper(std::string text) {
  // The cast to unsigned char matters: toupper is undefined for the negative values that bytes
  // above 127 have where char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

QComboBox* AddList(QWidget* page, std::initializer_list<const char*> items, int preset) {
  auto* box = new QComboBox(page);
  for (const char* item : items) box->addItem(item);
  box->setCurrentIndex(preset);
  return box;
}

QSpinBox* AddSpin(QWidget* page, int low, int high, int value) {
  auto* spin = new QSpinBox(page);
  spin->setRange(low, high);
  spin->setSingleStep(1);
  spin->setValue(value);
  return spin;
}

}  // namespace

std::string ReplaceFileExtension(const std::string& name, const std::string& extension) {
  // Looking for the dot and the slash together keeps a dot in a folder name from being taken for
  // an extension: "a.b/pic" stops at the slash and becomes "a.b/pic.PNG", while "pic.old.bmp"
  // stops at its last dot and becomes "pic.old.PNG".
  const size_t cut = name.find_last_of("./");
  if (cut != std::string::npos && name[cut] == '.') return name.substr(0, cut) + "." + extension;
  return name + "." + extension;
}

TSaveOptionStrip::TSaveOptionStrip(QWidget* parent) : QWidget(parent) {
  setObjectName("Panel3");
  setFixedHeight(kHeight);
  spSkinNotebook1 = new QStackedWidget(this);
  spSkinNotebook1->setObjectName("spSkinNotebook1");

  QWidget* bmp = AddPage("BMP");
  Label4 = new QLabel("BMP Version:", bmp);
  Label4->setGeometry(8, 8, 90, 20);
  // Pages hands over the row number of the chosen entry, so the order of these entries is part of
  // the option's meaning; row 1 is preset. The same holds for the TIFF and PNG compression lists.
  ComboBox3 = AddList(bmp,
                      {"Old Windows bitmap.", "Windows 3.x or newer bitmap.", "IBM OS/2 version 1.x bitmap.",
                       "IBM OS/2 version 2.x bitmap"},
                      1);
  ComboBox3->setGeometry(100, 6, 200, 22);

  QWidget* tif = AddPage("TIF");
  Label9 = new QLabel("Compression:", tif);
  Label9->setGeometry(8, 8, 90, 20);
  ComboBox4 = AddList(
      tif,
      {"uncompressed TIFF", "TIFF_CCITT1D (Huffman compression)", "Group 3 CCITT compression, monodimensional",
       "Group 3 CCITT compression, bidimensional.", "Group 4 CCITT compression, bidimensional.", "RLE compression."},
      5);
  ComboBox4->setGeometry(100, 6, 240, 22);

  QWidget* jpg = AddPage("JPG");
  Label5 = new QLabel("Quality", jpg);
  Label5->setGeometry(8, 8, 80, 20);
  SpinEdit2 = AddSpin(jpg, 1, 100, 100);
  SpinEdit2->setGeometry(90, 6, 60, 22);
  Label6 = new QLabel("Smoothness:", jpg);
  Label6->setGeometry(8, 34, 80, 20);
  SpinEdit1 = AddSpin(jpg, 0, 100, 0);
  SpinEdit1->setGeometry(90, 32, 60, 22);
  CheckBox3 = new QCheckBox("Progressive", jpg);
  CheckBox3->setGeometry(164, 8, 110, 20);
  BitBtn2 = new QPushButton("Preview", jpg);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setToolTip("Preview JPeg Image");
  BitBtn2->setGeometry(164, 32, 80, 24);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

  QWidget* gif = AddPage("GIF");
  CheckBox2 = new QCheckBox("Interlace image", gif);
  CheckBox2->setGeometry(8, 8, 200, 20);
  CheckBox5 = new QCheckBox("Make image transparent", gif);
  CheckBox5->setGeometry(8, 32, 200, 20);

  QWidget* png = AddPage("PNG");
  CheckBox4 = new QCheckBox("interlace Image", png);
  CheckBox4->setGeometry(8, 8, 150, 20);
  Label8 = new QLabel("Compression:", png);
  Label8->setGeometry(164, 8, 90, 20);
  ComboBox5 = AddList(png, {"None", "Average", "Most"}, 2);
  ComboBox5->setGeometry(256, 6, 100, 22);
  spSkinCheckRadioBox1 = new QCheckBox("Make Image Transparent", png);
  spSkinCheckRadioBox1->setObjectName("spSkinCheckRadioBox1");
  spSkinCheckRadioBox1->setGeometry(8, 32, 200, 20);

  QWidget* none = AddPage("None");
  Label11 = new QLabel("No options currently available for the selected image type", none);
  Label11->setGeometry(8, 8, 400, 40);
  Label11->setWordWrap(true);
  // The first tab, ICO, has no page, so "None" matches the tab selected at the start.
  spSkinNotebook1->setCurrentWidget(none);

  TabSet1 = new QTabBar(this);
  TabSet1->setObjectName("TabSet1");
  TabSet1->setShape(QTabBar::RoundedSouth);
  TabSet1->setDrawBase(false);
  TabSet1->setExpanding(false);
  for (const char* tab : kTabs) TabSet1->addTab(tab);
  TabSet1->setCurrentIndex(0);
  // Connected after the tabs are filled and the first is selected, so that building the strip does
  // not run TabSet1Change.
  connect(TabSet1, &QTabBar::currentChanged, this, [this](int index) { TabSet1Change(index); });
}

TSaveOptionStrip::~TSaveOptionStrip() = default;

// The page is made without a parent; addWidget gives it to the stack, which then owns it. Its
// object name is the key that PageIndex and ActivePage use.
QWidget* TSaveOptionStrip::AddPage(const char* caption) {
  auto* page = new QWidget;
  page->setObjectName(caption);
  spSkinNotebook1->addWidget(page);
  return page;
}

int TSaveOptionStrip::PageIndex(const std::string& caption) const {
  // Both sides are put in capitals, so the case of a caption does not matter; -1 means that there
  // is no such page.
  const std::string wanted = Upper(caption);
  for (int i = 0; i < spSkinNotebook1->count(); ++i)
    if (Upper(spSkinNotebook1->widget(i)->objectName().toStdString()) == wanted) return i;
  return -1;
}

std::string TSaveOptionStrip::ActivePage() const {
  return spSkinNotebook1->currentWidget()->objectName().toStdString();
}

void TSaveOptionStrip::SetTabColor(const QColor& color) {
  QPalette palette = TabSet1->palette();
  palette.setColor(QPalette::Window, color);
  palette.setColor(QPalette::Button, color);
  TabSet1->setPalette(palette);
}

QSize TSaveOptionStrip::minimumSizeHint() const {
  // The width is the larger of the tab row and the rightmost control plus a margin of 8. right()
  // is the last pixel inside, hence the + 1: the PNG list at 256, 100 wide, has right() 355 and
  // asks for 364. A label that wraps is left out, since it can be narrower.
  int width = TabSet1->sizeHint().width();
  for (int page = 0; page < spSkinNotebook1->count(); ++page)
    for (QWidget* control : spSkinNotebook1->widget(page)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!qobject_cast<QLabel*>(control) || !static_cast<QLabel*>(control)->wordWrap())
        width = std::max(width, control->geometry().right() + 1 + 8);
  return {width, kHeight};
}

QSize TSaveOptionStrip::sizeHint() const { return minimumSizeHint(); }

void TSaveOptionStrip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The tabs take the height their captions need in this style, so none is cut at its foot.
  const int tabHeight = std::max(kTabHeight, TabSet1->sizeHint().height());
  // The pages get what the tabs leave: with 20 for the tabs, 64 of the 84 pixels, and the JPG
  // page's controls reach down to 56.
  spSkinNotebook1->setGeometry(0, 0, width(), height() - tabHeight);
  TabSet1->setGeometry(0, height() - tabHeight, width(), tabHeight);
}

std::string TSaveOptionStrip::TabSet1Change(int newTab) {
  // QTabBar reports -1 when no tab is current; such an index changes neither the page nor the
  // name.
  if (newTab < 0 || newTab >= TabSet1->count()) return nameBox_ ? nameBox_->text().toStdString() : std::string();
  const std::string caption = TabSet1->tabText(newTab).toStdString();
  const int page = PageIndex(caption);
  spSkinNotebook1->setCurrentIndex(page >= 0 ? page : PageIndex("None"));
  if (!nameBox_) return {};
  std::string name = nameBox_->text().toStdString();
  // An empty box stays empty, or a tab change would make a name out of a bare extension.
  if (name.empty()) return name;
  name = ReplaceFileExtension(name, caption);
  // Setting the text makes the box emit textChanged, so its owner's handler runs before
  // FileNameRenamed is emitted.
  nameBox_->setText(QString::fromStdString(name));
  emit FileNameRenamed(QString::fromStdString(name));
  return name;
}

bool TSaveOptionStrip::SelectTabForFile(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  // Under two characters nothing is left to compare once the first is dropped. The comparison is
  // exact, so JPEG does not select the JPG tab.
  if (ext.size() < 2) return false;
  for (int i = 0; i < TabSet1->count(); ++i) {
    if (TabSet1->tabText(i).toStdString() != ext.substr(1)) continue;
    TabSet1->setCurrentIndex(i);  // runs TabSet1Change when the tab changes
    return true;
  }
  return false;
}

TSaveOptionPages TSaveOptionStrip::Pages() const {
  TSaveOptionPages p;
  p.BmpVersion = ComboBox3->currentIndex();
  p.TifCompression = ComboBox4->currentIndex();
  p.JpegQuality = SpinEdit2->value();
  p.JpegSmoothness = SpinEdit1->value();
  p.JpegProgressive = CheckBox3->isChecked();
  p.GifInterlace = CheckBox2->isChecked();
  p.GifTransparent = CheckBox5->isChecked();
  p.PngInterlace = CheckBox4->isChecked();
  p.PngCompression = ComboBox5->currentIndex();
  p.PngTransparent = spSkinCheckRadioBox1->isChecked();
  return p;
}

uint32_t TSaveOptionStrip::SaveOptions(const std::string& fileName) const { return PackSaveOptions(fileName, Pages()); }

TSaveStripChoice TSaveOptionStrip::Choice(const std::string& fileName) const {
  return {fileName, SaveOptions(fileName)};
}

std::unique_ptr<Tjpgform> TSaveOptionStrip::PrepareJpegPreview() {
  // The form has both a Qt parent and a unique_ptr. Deleting it through the pointer takes it off
  // the parent's list, so it is not deleted twice, provided that the pointer goes before the
  // parent window.
  auto form = std::make_unique<Tjpgform>(window());
  // Without a picture of its own the strip shows the active document's.
  TBitmap32 active;
  const TBitmap32* image = nullptr;
  // Once ActiveImage is set it alone decides: a null result gives an empty form and does not fall
  // back on the main window.
  if (ActiveImage) {
    image = ActiveImage();
  } else if (MainWindow()) {
    const QImage picture = MainWindow()->ActiveDocumentImage();
    if (!picture.isNull()) {
      AssignFromImage(active, picture);
      // image points at the local bitmap, which therefore has to live until the encoding below is
      // done.
      image = &active;
    }
  }
  if (image == nullptr || image->Empty()) return form;
  RasterImage raster = BitmapToRasterImage(*image, 24);
  raster.options.jpegQuality = SpinEdit2->value();
  raster.options.jpegSmoothing = SpinEdit1->value();
  raster.options.jpegProgressive = CheckBox3->isChecked();
  // Encoded in memory rather than through a temporary file: the bytes are the file's, and
  // nothing is left behind when decoding fails.
  const std::vector<uint8_t> jpeg = WriteJpeg(raster, ".JPG");
  // Read back, so the window shows what the encoder made of the picture.
  const RasterImage decoded = ReadJpeg(jpeg.data(), jpeg.size());
  TBitmap32 shown;
  FrameToBitmap(decoded.First(), shown);
  form->SetPicture(ConstImageOf(shown));
  form->ShowFileSize(static_cast<int64_t>(jpeg.size()));
  return form;
}

// PrepareJpegPreview lets encoding and decoding errors through; they are reported here and no
// window opens. With no picture there is no error, and the form is shown empty.
void TSaveOptionStrip::BitBtn2Click() {
  std::unique_ptr<Tjpgform> form;
  try {
    form = PrepareJpegPreview();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return;
  }
  form->exec();
}

/*
 * Shows a page preview on which a picture can be scaled, centred, stretched or dragged, then
 * prints it at the matching place. TPrintLayout holds the rectangles in preview pixels and does
 * the arithmetic; tKELprintdialog turns clicks, slider moves and mouse events into changes of it
 * and repaints. Current is the index of the picked item and must follow when the list is
 * reordered. On Print, PrinterRect converts the rectangle to printer pixels for prtit.
 */
#include "viewer/print_layout_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <cstdlib>

#include "common/message_boxes.h"
#include "common/print_bitmap.h"

// A new item gets a tenth of its pixel size, as slider position 0 would give: 325 pixels become
// 32, the fraction being dropped.
PrintItem& TPrintLayout::AddPicture(int width, int height) {
  PrintItem item;
  item.ImageWidth = width;
  item.ImageHeight = height;
  item.Width = width / 10;
  item.Height = height / 10;
  Items.push_back(item);
  return Items.back();
}

// Each step from 0 adds a half to the factor, which multiplies above zero and divides below:
// position 3 gives 2.5, so 320 pixels become 80, and -3 gives 320 / 2.5 / 10 = 12. Starting from
// the image size, not the current width, keeps rounding from building up.
void TPrintLayout::SetScale(PrintItem& item, int position) const {
  item.Scale = position;
  const double factor = (std::abs(position) + 2) / 2.0;
  if (position >= 0) {
    item.Width = static_cast<int>(item.ImageWidth * factor / 10);
    item.Height = static_cast<int>(item.ImageHeight * factor / 10);
  } else {
    item.Width = static_cast<int>(item.ImageWidth / factor / 10);
    item.Height = static_cast<int>(item.ImageHeight / factor / 10);
  }
  // The new size shifts the corner of a centred item, so it is placed again.
  if (item.Center) SetCenter(item, true);
}

// Centring and stretching exclude each other. Switching off clears the flag and leaves the item
// where it is.
void TPrintLayout::SetCenter(PrintItem& item, bool on) const {
  item.Center = on;
  if (!on) return;
  item.Stretch = false;
  item.Left = PreviewWidth() / 2 - item.Width / 2;
  item.Top = PreviewHeight() / 2 - item.Height / 2;
}

void TPrintLayout::SetStretch(PrintItem& item, bool on) const {
  item.Stretch = on;
  if (on) {
    item.Center = false;
    item.Left = 0;
    item.Top = 0;
    item.Width = PreviewWidth();
    item.Height = PreviewHeight();
  } else {
    item.Width = item.ImageWidth / 10;
    item.Height = item.ImageHeight / 10;
  }
}

// Scales each axis by page over preview: Left 10 on a preview 80 wide becomes 300 on a page of
// 2400. The products are 64-bit so that large pages do not overflow, and an empty preview counts
// as 1 to avoid dividing by zero.
void TPrintLayout::PrinterRect(const PrintItem& item, int pageWidth, int pageHeight, int& x, int& y, int& w,
                               int& h) const {
  const int64_t pw = std::max(1, PreviewWidth()), ph = std::max(1, PreviewHeight());
  x = static_cast<int>(int64_t{item.Left} * pageWidth / pw);
  w = static_cast<int>(int64_t{item.Width} * pageWidth / pw);
  y = static_cast<int>(int64_t{item.Top} * pageHeight / ph);
  h = static_cast<int>(int64_t{item.Height} * pageHeight / ph);
}

namespace {

// Hands painting and mouse events to the dialog, which holds the state. Moves arrive for any held
// button, so MouseMove relies on the drag flag that the left button sets. The custom menu policy
// makes Qt emit customContextMenuRequested.
class PreviewBox : public QWidget {
 public:
  explicit PreviewBox(tKELprintdialog* dialog) : dialog_(dialog) { setContextMenuPolicy(Qt::CustomContextMenu); }

 protected:
  void paintEvent(QPaintEvent*) override { dialog_->PaintPreview(this); }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) dialog_->MouseDown(e->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* e) override { dialog_->MouseMove(e->position().toPoint()); }
  void mouseReleaseEvent(QMouseEvent*) override { dialog_->MouseUp(); }

 private:
  tKELprintdialog* dialog_;
};

}  // namespace

// Works on the caller's own printer, as a QPrinter cannot be copied, so the printer must outlive
// the dialog and changes made in Setup stay with it.
tKELprintdialog::tKELprintdialog(QWidget* parent, const QImage& picture, const QString& documentName, QPrinter& printer)
    : QDialog(parent), picture_(picture), name_(documentName), printer_(printer) {
  setWindowTitle("Print");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  const QString shortName = documentName.section('/', -1);
  PrintLabel = new QLabel(shortName);
  UsingLabel = new QLabel(printer.printerName().isEmpty() ? QString("PDF file") : printer.printerName());
  Edit1 = new QLineEdit("1");
  form->addRow("Print:", PrintLabel);
  form->addRow("Using:", UsingLabel);
  form->addRow("&Copies:", Edit1);
  layout->addLayout(form);
  auto* checks = new QHBoxLayout;
  StretchImg = new QCheckBox("Stretch Image ");
  CenterImg = new QCheckBox("Center Image");
  CheckBox6 = new QCheckBox("Preview Image");
  checks->addWidget(StretchImg);
  checks->addWidget(CenterImg);
  checks->addWidget(CheckBox6);
  layout->addLayout(checks);
  PaintBox1 = new PreviewBox(this);
  layout->addWidget(PaintBox1, 0, Qt::AlignHCenter);
  TrackBar1 = new QSlider(Qt::Horizontal);
  TrackBar1->setRange(-10, 10);
  TrackBar1->setSingleStep(1);
  TrackBar1->setValue(0);
  layout->addWidget(TrackBar1);
  auto* buttons = new QHBoxLayout;
  auto* cancel = new QPushButton("Cancel");
  auto* print = new QPushButton("Print");
  auto* setup = new QPushButton("Se&tup...");
  print->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(print);
  buttons->addWidget(setup);
  layout->addLayout(buttons);

  auto* menu = new QMenu(this);
  menu->addAction("Bring to Front", this, &tKELprintdialog::BringtoFront1Click);
  menu->addAction("Send to Back", this, &tKELprintdialog::SendtoBack1Click);
  // popup returns at once, so the menu is owned by the dialog and not by this call.
  connect(PaintBox1, &QWidget::customContextMenuRequested, this,
          [this, menu](const QPoint& p) { menu->popup(PaintBox1->mapToGlobal(p)); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(print, &QPushButton::clicked, this, &tKELprintdialog::BitBtn3Click);
  connect(setup, &QPushButton::clicked, this, &tKELprintdialog::SetupButtonClick);
  // valueChanged also fires when code moves the slider, while clicked does not fire on setChecked.
  // So TrackBar1Change needs the loading_ guard and the check box handlers do not.
  connect(TrackBar1, &QSlider::valueChanged, this, &tKELprintdialog::TrackBar1Change);
  connect(CenterImg, &QCheckBox::clicked, this, &tKELprintdialog::CenterImgClick);
  connect(StretchImg, &QCheckBox::clicked, this, &tKELprintdialog::StretchImgClick);
  connect(CheckBox6, &QCheckBox::clicked, PaintBox1, qOverload<>(&QWidget::update));

  Layout.ScreenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  // SizePreview takes its numbers from Layout, so the page size is read first.
  ReadPrinter(false);
  Layout.AddPicture(picture.width(), picture.height());
  SizePreview();
}

// With wholeInches the integer division drops the fraction: 2550 pixels at 300 dpi give 8 instead
// of 8.5.
void tKELprintdialog::ReadPrinter(bool wholeInches) {
  const int dpi = std::max(1, printer_.resolution());
  const QRect page = printer_.pageLayout().paintRectPixels(dpi);
  if (wholeInches) {
    Layout.PageWidthInches = page.width() / dpi;
    Layout.PageHeightInches = page.height() / dpi;
  } else {
    Layout.PageWidthInches = static_cast<double>(page.width()) / dpi;
    Layout.PageHeightInches = static_cast<double>(page.height()) / dpi;
  }
}

void tKELprintdialog::SizePreview() {
  PaintBox1->setFixedSize(std::max(1, Layout.PreviewWidth()), std::max(1, Layout.PreviewHeight()));
}

// Items are drawn in list order, so the last lies on top. During a drag, or with the preview off,
// a red frame replaces the picture. Sizes are raised to 2 pixels so that a tiny image stays
// visible.
void tKELprintdialog::PaintPreview(QWidget* target) {
  QPainter p(target);
  p.fillRect(target->rect(), Qt::white);
  p.setPen(Qt::black);
  p.drawRect(target->rect().adjusted(0, 0, -1, -1));
  for (const PrintItem& item : Layout.Items) {
    QRect r(item.Left, item.Top, std::max(2, item.Width), std::max(2, item.Height));
    if (!CheckBox6->isChecked() || dragging_) {
      p.setPen(Qt::red);
      p.drawRect(r);
    } else {
      p.drawImage(r, picture_);
    }
  }
}

void tKELprintdialog::LoadControls() {
  if (Current >= static_cast<int>(Layout.Items.size())) return;
  const PrintItem& item = Layout.Items[static_cast<size_t>(Current)];
  loading_ = true;
  CenterImg->setChecked(item.Center);
  StretchImg->setChecked(item.Stretch);
  TrackBar1->setValue(item.Stretch ? 0 : item.Scale);
  TrackBar1->setEnabled(!item.Stretch);
  loading_ = false;
}

void tKELprintdialog::TrackBar1Change() {
  // Without the loading_ check, LoadControls setting the slider to 0 for a stretched item would
  // call SetScale and resize it to a tenth of its image.
  if (loading_ || Layout.Items.empty()) return;
  Layout.SetScale(Layout.Items[static_cast<size_t>(Current)], TrackBar1->value());
  PaintBox1->update();
}

void tKELprintdialog::CenterImgClick() {
  if (Layout.Items.empty()) return;
  Layout.SetCenter(Layout.Items[static_cast<size_t>(Current)], CenterImg->isChecked());
  // Centring may have cleared Stretch, so the controls are read back from the item.
  LoadControls();
  PaintBox1->update();
}

void tKELprintdialog::StretchImgClick() {
  if (Layout.Items.empty()) return;
  Layout.SetStretch(Layout.Items[static_cast<size_t>(Current)], StretchImg->isChecked());
  LoadControls();
  PaintBox1->update();
}

void tKELprintdialog::BringtoFront1Click() {
  if (Current <= 0 || Current >= static_cast<int>(Layout.Items.size())) return;
  // The copy is needed because erase destroys the entry. With A, B, C and B picked, the list
  // becomes A, C, B and Current goes from 1 to 2.
  PrintItem item = Layout.Items[static_cast<size_t>(Current)];
  Layout.Items.erase(Layout.Items.begin() + Current);
  Layout.Items.push_back(item);
  Current = static_cast<int>(Layout.Items.size()) - 1;
  PaintBox1->update();
}

void tKELprintdialog::SendtoBack1Click() {
  if (Current <= 0 || Current >= static_cast<int>(Layout.Items.size())) return;
  PrintItem item = Layout.Items[static_cast<size_t>(Current)];
  Layout.Items.erase(Layout.Items.begin() + Current);
  Layout.Items.insert(Layout.Items.begin(), item);
  Current = 0;
  PaintBox1->update();
}

// Searches from the end, so that of overlapping items the one drawn on top is picked. A click
// beside them keeps the current choice.
void tKELprintdialog::MouseDown(const QPoint& p) {
  for (int i = static_cast<int>(Layout.Items.size()) - 1; i >= 0; --i) {
    const PrintItem& item = Layout.Items[static_cast<size_t>(i)];
    if (p.x() > item.Left && p.x() < item.Left + item.Width && p.y() > item.Top && p.y() < item.Top + item.Height) {
      Current = i;
      LoadControls();
      dragging_ = true;
      dragFrom_ = p;
      return;
    }
  }
}

void tKELprintdialog::MouseMove(const QPoint& p) {
  if (!dragging_) return;
  PrintItem& item = Layout.Items[static_cast<size_t>(Current)];
  item.Left += p.x() - dragFrom_.x();
  item.Top += p.y() - dragFrom_.y();
  // The start point moves along, so each event adds just its own step: from (10, 10) to (14, 9),
  // Left grows by 4 and Top shrinks by 1.
  dragFrom_ = p;
  PaintBox1->update();
}

void tKELprintdialog::MouseUp() {
  dragging_ = false;
  // With the preview on, the drag showed just a frame, so the picture has to be drawn again.
  if (CheckBox6->isChecked()) PaintBox1->update();
}

void tKELprintdialog::SetupButtonClick() {
  QPageSetupDialog setup(&printer_, this);
  if (setup.exec() != QDialog::Accepted) return;
  UsingLabel->setText(printer_.printerName().isEmpty() ? QString("PDF file") : printer_.printerName());
  ReadPrinter(true);
  SizePreview();
}

// Tells the user about a failure itself, so the caller need only keep the window open. The size is
// at least 1 by 1, since scaling can round a small item down to 0.
bool tKELprintdialog::prtit(const QImage& picture, int x, int y, int w, int h, int copies) {
  std::string error;
  if (PrintBitmap(printer_, picture, PrintLabel->text(), error, QRect(x, y, std::max(1, w), std::max(1, h)), copies))
    return true;
  AlertMessage("Print", error);
  return false;
}

void tKELprintdialog::BitBtn3Click() {
  bool ok = false;
  const int copies = Edit1->text().trimmed().toInt(&ok);
  if (!ok) {
    AlertMessage("Print", "'" + Edit1->text().toStdString() + "' is not a valid integer value");
    accept();
    return;
  }
  bool askedForFile = false;
  // Starts as true, so an empty layout or a count of zero or less closes the window without
  // printing.
  bool printed = true;
  if (printer_.outputFormat() == QPrinter::PdfFormat && printer_.outputFileName().isEmpty()) {
    const QFileInfo named(name_.section('/', -1));
    // completeBaseName drops just the last suffix: "set.v2.icl" suggests "set.v2.pdf".
    const QString suggested = QDir::home().filePath(named.completeBaseName() + ".pdf");
    const QString file = ChoosePdfFile
                             ? ChoosePdfFile(suggested)
                             : QFileDialog::getSaveFileName(this, "Print to File", suggested, "PDF file (*.pdf)");
    if (file.isEmpty()) return;  // the window stays
    printer_.setOutputFileName(file);
    askedForFile = true;
  }
  if (!Layout.Items.empty()) {
    const int dpi = std::max(1, printer_.resolution());
    const QRect page = printer_.pageLayout().paintRectPixels(dpi);
    const PrintItem& item = Layout.Items.front();
    int x, y, w, h;
    Layout.PrinterRect(item, page.width(), page.height(), x, y, w, h);
    // Into a file the copies are pages of one job: jobs of their own would each replace the last.
    if (copies > 0) printed = prtit(picture_, x, y, w, h, copies);
  }
  if (askedForFile) {
    // The next print asks for its own file rather than replacing this one.
    printer_.setOutputFileName(QString());
    // Qt falls back to the native format when the file name is emptied, so PDF is set again
    // afterwards; otherwise the next print would skip the file question above.
    printer_.setOutputFormat(QPrinter::PdfFormat);
  }
  // A failed job has been told; the window stays for another try, as when no file was named.
  if (!printed) return;
  accept();
}

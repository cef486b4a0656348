/*
 * Lets the user arrange the images of the open documents on a page, then preview, print or export
 * it. The state of the page lives in layout_, which works on the object layers of Image321; most
 * handlers pass a change to it, read the object's place back with ShowObjectRect and repaint the
 * view. The writing_ flag separates values the code puts into the edits from those the user types.
 * Preview and export render into Image322, while printing renders each page afresh in
 * PrintedPages. Dialogs and some choices can be replaced through hooks such as RunDialog,
 * ChooseFont and BeforeCopy.
 */
#include "publish/layout_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "browse/skin_font_dialog.h"
#include "commands/file_choosers.h"
#include "common/app_palette.h"
#include "common/bitmap32_qt.h"
#include "common/dpi_form.h"
#include "common/error_report.h"
#include "common/jpg_form.h"
#include "common/message_boxes.h"
#include "common/mf_shape.h"
#include "common/print_bitmap.h"
#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "editor/ruler.h"
#include "effects/color_palette.h"
#include "platform/dialog_start_folder.h"
#include "platform/messages.h"
#include "platform/numeric.h"
#include "publish/page_export.h"
#include "shell/main_form.h"

namespace {

// Shown in place of a printer name whenever the printer's output format is PDF.
const char kPdfPrinter[] = "Print to File (PDF)";

// The page as the printer takes it: its colours, every pixel opaque. A picture with no alpha
// channel goes to the print engine as it is; a 24-bit one was widened again by the engine,
// which also scanned it for an alpha mask, three copies of the page at once.
QImage OpaquePage(const TBitmap32& page) {
  // A null image stands for an empty page, so no zero-sized picture is allocated.
  if (page.Empty()) return QImage();
  QImage picture(page.Width(), page.Height(), QImage::Format_RGB32);
  for (int y = 0; y < page.Height(); ++y) {
    const TColor32* from = page.ScanLine(y);
    auto* to = reinterpret_cast<QRgb*>(picture.scanLine(y));
    // Setting the top byte makes the pixel opaque and leaves its colour as it was: 0x00123456
    // becomes 0xFF123456.
    for (int x = 0; x < page.Width(); ++x) to[x] = from[x] | 0xFF000000u;
  }
  return picture;
}

// A file the user already has is replaced only when the user says so: the page's export and
// Print to File ask the same question, and No keeps the old file.
bool MayReplaceFile(const std::string& path) {
  // The error_code form of exists reports a failure through ec instead of throwing out of a button
  // handler.
  std::error_code ec;
  return !std::filesystem::exists(path, ec) ||
         AskYesNo("File already exists", path + " already exists on the system, Overwrite?");
}

// The first number counts images and the second counts pages: with 1 and 2 the text says "the
// first page of 2: 1 image prints".
std::string PageLeavesOutText(int later, int pages) {
  return "The page holds the first page of " + std::to_string(pages) + ": " + std::to_string(later) +
         (later == 1 ? " image prints" : " images print") + " on the pages after it, which are not in the picture.";
}

// The range reaches below zero because an object's left or top may lie outside the page. Two
// decimals also mean that a value set here is rounded to hundredths.
QDoubleSpinBox* FloatEdit() {
  auto* e = new QDoubleSpinBox;
  e->setDecimals(2);
  e->setSingleStep(0.01);
  e->setRange(-9999, 9999);
  return e;
}

// With checkable false the button acts once for each click; with true it stays down, and its
// handler reads the state.
QToolButton* Toggle(const QString& text, const QString& hint, bool checkable) {
  auto* b = new QToolButton;
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  return b;
}

// Which of the page's lengths an edit shows.
int EdgeLength(const TRect& r, int edit) {
  // The numbers follow the order of SpinFloatEdit1 to SpinFloatEdit4: left, top, width, height.
  // SpinFloatEdit3Change and ShowObjectRect depend on the same order.
  switch (edit) {
    case 0:
      return r.Left;
    case 1:
      return r.Top;
    case 2:
      return r.Width();
    default:
      return r.Height();
  }
}

}  // namespace

// BuildForm has to come first, because FormCreate fills the widgets and the layout that it makes.
TLayoutform::TLayoutform(TMainForm& main, QWidget* parent) : QDialog(parent), main_(main) {
  setWindowTitle("  Print");
  setObjectName("Layoutform");
  BuildForm();
  FormCreate();
}

TLayoutform::~TLayoutform() {
  // The records go first; their objects belong to the page view and go with it.
  layout_->Records.clear();
}

void TLayoutform::BuildForm() {
  Image321 = new TImgView32;
  Image321->ShowGrid = false;
  Image321->SetScale(1);
  // The layout is built on the view's own layer list, so the view must exist before it. In return
  // the view shows the layout's Page bitmap, which the layout keeps.
  layout_ = std::make_unique<TPageLayout>(Image321->ObjectLayers);
  Image321->SetBitmap(&layout_->Page);
  Image321->setContextMenuPolicy(Qt::CustomContextMenu);
  RsRuler1 = new TRsRuler(Qt::Horizontal);
  RsRuler2 = new TRsRuler(Qt::Vertical);
  RsRulerCorner1 = new TRsRulerCorner;
  RsRulerCorner1->setFixedSize(TRsRuler::kThickness, TRsRuler::kThickness);
  // The corner's mouse presses are caught in eventFilter, which opens the same menu as a right
  // click on the page.
  RsRulerCorner1->installEventFilter(this);
  auto* page = new QGridLayout;
  page->setSpacing(0);
  page->addWidget(RsRulerCorner1, 0, 0);
  page->addWidget(RsRuler1, 0, 1);
  page->addWidget(RsRuler2, 1, 0);
  page->addWidget(Image321, 1, 1);
  // Row 2 and column 2 are empty and take all the spare room, so the rulers stay against the
  // fixed-size page when the window grows.
  page->setRowStretch(2, 1);
  page->setColumnStretch(2, 1);

  PopupMenu1 = new QMenu(this);
  BringtoFront1 = PopupMenu1->addAction("Bring to Front", this, [this] { BringtoFront1Click(); });
  SendtoBack1 = PopupMenu1->addAction("Send to Back", this, [this] { SendtoBack1Click(); });
  NextObject1 = PopupMenu1->addAction("Next Image", this, [this] { NextObject1Click(); });
  PopupMenu1->addSeparator();
  ChangeDPI1 = PopupMenu1->addAction("Change DPI", this, [this] { ChangeDPI1Click(); });
  ChangePaperDimensions1 = PopupMenu1->addAction("Change Paper Size", this, [this] { ChangePaperDimensions1Click(); });
  PopupMenu1->addSeparator();
  Inches1 = PopupMenu1->addAction("Inches", this, [this] { Inches1Click(); });
  Centimeters1 = PopupMenu1->addAction("Centimeters", this, [this] { Centimeters1Click(); });
  Inches1->setCheckable(true);
  Centimeters1->setCheckable(true);
  // Only a starting mark; from then on ApplyUnits keeps the two entries opposite to each other.
  Inches1->setChecked(true);
  connect(Image321, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(Image321->mapToGlobal(p)); });

  // The object's place and size.
  SpinFloatEdit1 = FloatEdit();
  SpinFloatEdit2 = FloatEdit();
  SpinFloatEdit3 = FloatEdit();
  SpinFloatEdit4 = FloatEdit();
  CheckBox4 = new QCheckBox("Maintain proportional size");
  auto* placeBox = new QGroupBox("Position and Size");
  auto* place = new QGridLayout(placeBox);
  place->addWidget(new QLabel("Left:"), 0, 0);
  place->addWidget(SpinFloatEdit1, 0, 1);
  place->addWidget(new QLabel("Top:"), 0, 2);
  place->addWidget(SpinFloatEdit2, 0, 3);
  place->addWidget(new QLabel("Width:"), 1, 0);
  place->addWidget(SpinFloatEdit3, 1, 1);
  place->addWidget(new QLabel("Height:"), 1, 2);
  place->addWidget(SpinFloatEdit4, 1, 3);
  place->addWidget(CheckBox4, 2, 0, 1, 4);
  SpeedButton2 = Toggle("\u2194", "Center image horizontally", false);
  SpeedButton1 = Toggle("\u2195", "Center image vertically", false);
  SpeedButton3 = Toggle("\u271B", "Center image", false);
  SpeedButton10 = Toggle("Sheet", "Display all Icons from selected Window", true);
  SpeedButton9 = Toggle("All", "Display all open windows", true);
  auto* buttons = new QHBoxLayout;
  for (QToolButton* b : {SpeedButton2, SpeedButton1, SpeedButton3, SpeedButton10, SpeedButton9}) buttons->addWidget(b);
  buttons->addStretch();
  place->addLayout(buttons, 3, 0, 1, 4);

  // Printing options.
  StretchImg = new QCheckBox("Stretch Image to Fit Page ");
  CheckBox1 = new QCheckBox("Print with Grid Lines");
  SpinEdit1 = new QSpinBox;
  SpinEdit1->setRange(3, 65530);
  // Set before the signal is connected, so the starting value neither reaches the layout nor ticks
  // the grid box. CheckBox1Click copies it over when the lines are first wanted.
  SpinEdit1->setValue(3);
  Patterns = new TMFShape;
  Patterns->setFixedSize(24, 18);
  Patterns->SetColor(clBlack);
  FillPatternButton = new QPushButton("...");
  FillPatternButton->setFixedWidth(28);
  GaugeBar1 = new QScrollBar(Qt::Horizontal);
  GaugeBar1->setRange(1, 30);
  GaugeBar1->setValue(2);
  GaugeBar1->setToolTip("2");
  auto* optionsBox = new QGroupBox("Options");
  auto* options = new QGridLayout(optionsBox);
  options->addWidget(StretchImg, 0, 0, 1, 4);
  options->addWidget(CheckBox1, 1, 0, 1, 4);
  options->addWidget(new QLabel("Grid Size:"), 2, 0);
  options->addWidget(SpinEdit1, 2, 1);
  options->addWidget(Patterns, 2, 2);
  options->addWidget(FillPatternButton, 2, 3);
  options->addWidget(new QLabel("Magnification:"), 3, 0);
  options->addWidget(GaugeBar1, 3, 1, 1, 3);

  // Header and footer.
  CheckBox2 = new QCheckBox("Show Header:");
  CheckBox3 = new QCheckBox("Show Footer:");
  Edit1 = new QLineEdit("Place Header Text Here");
  Edit2 = new QLineEdit("Place Footer Text Here");
  FontStyleButton = new QPushButton("Font...");
  FontStylePanel = new QLabel("ABC");
  FontStylePanel->setAutoFillBackground(true);
  FontStylePanel->setFrameShape(QFrame::Panel);
  auto* textBox = new QGroupBox("Header and Footer");
  auto* text = new QGridLayout(textBox);
  text->addWidget(CheckBox2, 0, 0);
  text->addWidget(Edit1, 0, 1);
  text->addWidget(CheckBox3, 1, 0);
  text->addWidget(Edit2, 1, 1);
  text->addWidget(FontStyleButton, 2, 0);
  text->addWidget(FontStylePanel, 2, 1);

  // The job.
  SpinEdit2 = new QSpinBox;
  SpinEdit2->setRange(1, 1000);
  SpinEdit2->setValue(1);
  Label13 = new QLabel;
  Label14 = new QLabel;
  auto* job = new QGridLayout;
  job->addWidget(new QLabel("Print:"), 0, 0);
  job->addWidget(Label13, 0, 1);
  job->addWidget(new QLabel("Using:"), 1, 0);
  job->addWidget(Label14, 1, 1);
  auto* copiesLabel = new QLabel("&Copies:");
  copiesLabel->setBuddy(SpinEdit2);
  job->addWidget(copiesLabel, 2, 0);
  job->addWidget(SpinEdit2, 2, 1);

  BitBtn5 = new QPushButton("Se&tup...");
  BitBtn6 = new QPushButton("Preview");
  BitBtn3 = new QPushButton("Print");
  BitBtn4 = new QPushButton("Export...");
  BitBtn2 = new QPushButton("&Help");
  BitBtn1 = new QPushButton("Cancel");
  auto* commands = new QHBoxLayout;
  for (QPushButton* b : {BitBtn5, BitBtn6, BitBtn3, BitBtn4, BitBtn2, BitBtn1}) {
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in one of the
    // edits would then press one of them.
    b->setAutoDefault(false);
    commands->addWidget(b);
  }

  auto* side = new QVBoxLayout;
  side->addWidget(placeBox);
  side->addWidget(optionsBox);
  side->addWidget(textBox);
  side->addLayout(job);
  side->addStretch();
  auto* body = new QHBoxLayout;
  body->addLayout(page, 1);
  body->addLayout(side);
  auto* all = new QVBoxLayout(this);
  all->addLayout(body, 1);
  all->addLayout(commands);

  // Each edit hands its own index to one shared handler. The lambda takes i by value, since the
  // loop variable is gone when the signal arrives.
  for (int i = 0; i < 4; ++i) {
    QDoubleSpinBox* e = std::array{SpinFloatEdit1, SpinFloatEdit2, SpinFloatEdit3, SpinFloatEdit4}[size_t(i)];
    connect(e, &QDoubleSpinBox::valueChanged, this, [this, i] { SpinFloatEdit3Change(i); });
  }
  connect(CheckBox4, &QCheckBox::toggled, this, [this](bool on) { layout_->KeepProportions = on; });
  // clicked comes from the user alone, while toggled, used for CheckBox1 below, also follows
  // setChecked. That is why code that clears CheckBox1 without wanting its handler blocks its
  // signals first.
  connect(StretchImg, &QCheckBox::clicked, this, [this] { StretchImgClick(); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) {
    layout_->GridSize = v;
    // A grid size is only of use with the lines: choosing one ticks the box.
    if (CheckBox1->isChecked())
      CheckBox1Click();
    else
      CheckBox1->setChecked(true);
  });
  connect(FillPatternButton, &QPushButton::clicked, this, [this] { FillPatternButtonClick(); });
  connect(GaugeBar1, &QScrollBar::valueChanged, this, [this] { GaugeBar1Change(); });
  connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
  connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
  connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Change(); });
  connect(FontStyleButton, &QPushButton::clicked, this, [this] { FontStyleButtonClick(); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
  connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
  // Connected last, when every widget that ObjectReleased touches exists.
  layout_->OnObjectReleased = [this] { ObjectReleased(); };
}

// Returning true consumes the press, so the corner widget itself does not see it; other events
// take the usual way.
bool TLayoutform::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RsRulerCorner1 && event->type() == QEvent::MouseButtonPress) {
    RsRulerCorner1MouseDown(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TLayoutform::FormCreate() {
  // The sample label takes the main window's background colour, so the palette is copied, changed
  // in one role and set back.
  QPalette back = FontStylePanel->palette();
  back.setColor(QPalette::Window, main_.palette().color(QPalette::Window));
  FontStylePanel->setPalette(back);
  // Colour unless Setup chooses grey.
  Printer.setColorMode(QPrinter::Color);
  // Without a default printer the job goes to a PDF file, and BitBtn3Click asks for its name when
  // printing starts.
  const QPrinterInfo desktop = QPrinterInfo::defaultPrinter();
  if (!desktop.isNull()) {
    Printer.setPrinterName(desktop.printerName());
    Label14->setText(desktop.printerName());
  } else {
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Label14->setText(kPdfPrinter);
  }
  // The paper starts as Letter whatever the printer says; Setup takes the printer's page.
  Printer.setPageSize(QPageSize(QPageSize::Letter));
  // The size in inches must agree with the Letter page given to the printer just before. SizePage
  // follows because the view and rulers take their size from the layout.
  layout_->SetPaper(8.5, 11);
  SizePage();

  // Every document window gets a record; the active one last, so that the largest image
  // size is the active document's and its record is the current one.
  std::vector<TChildForm*> children;
  // The main window may hold other kinds of document window; the cast keeps only those of type
  // TChildForm.
  for (DocumentWindow* d : main_.DocumentWindows())
    if (auto* c = dynamic_cast<TChildForm*>(d)) children.push_back(c);
  auto* active = dynamic_cast<TChildForm*>(main_.ActiveDocument());
  std::vector<std::pair<TChildForm*, unsigned>> order;
  // The others go in from last to first. With windows 0, 1 and 2 and window 1 active, the order is
  // 2, 0, 1, and each keeps its place in children as its index.
  for (size_t i = children.size(); i-- > 0;)
    if (children[i] != active) order.push_back({children[i], unsigned(i)});
  // Adds the active window at the end. When the active document is not a TChildForm, active is
  // null and nothing is added here.
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i] == active) order.push_back({children[i], unsigned(i)});
  for (const auto& [child, index] : order) {
    // Done before the layout is handed the document, so that the child has stored the image it is
    // working on.
    child->StoreCurrentImage();
    TLayoutDocument source;
    // The layout gets a pointer to the child's document, not ownership of it.
    source.Doc = &child->doc;
    // A child without rulers counts as 96 DPI in that direction.
    source.DpiX = child->RsRuler1 ? child->RsRuler1->Dpi() : 96;
    source.DpiY = child->RsRuler2 ? child->RsRuler2->Dpi() : 96;
    source.Caption = child->Caption().toStdString();
    source.ChildIndex = index;
    source.Active = child == active;
    // Remembered for SaveDialogFolder, which offers this folder first when a page is printed to a
    // file or exported.
    if (source.Active) documentFolder_ = FolderOfPath(source.Caption);
    layout_->AddDocument(source);
  }
  GaugeBar1->setValue(2);
  ShowObjectRect();
  Image321->viewport()->update();
}

// The label is more than display: printing takes the job name from it, and the suggested PDF file
// name as well.
void TLayoutform::SetDocumentName(const QString& name) {
  Label13->setText(name);
  Label13->setToolTip(name);
}

int TLayoutform::Execute() { return Run(*this); }

// The form itself, the DPI and paper dialogs, Setup and the preview are all run through here, so
// setting RunDialog replaces the modal loop for each of them. Its return value is then used as the
// dialog's answer.
int TLayoutform::Run(QDialog& dialog) {
  if (RunDialog) return RunDialog(dialog);
  return dialog.exec();
}

// Must run after each change of the paper, because the view and the rulers have fixed sizes and do
// not follow the layout by themselves.
void TLayoutform::SizePage() {
  const int w = layout_->PageWidth(), h = layout_->PageHeight();
  // The frame takes room on both sides: with a frame 1 pixel wide, a page 400 wide needs a view of
  // 402 to show whole.
  const int frame = 2 * Image321->frameWidth();
  Image321->setFixedSize(w + frame, h + frame);
  for (TRsRuler* r : {RsRuler1, RsRuler2}) {
    // The page is drawn at PageScale pixels to the inch, so the rulers use that figure and not the
    // layout's DPI. Starting them at the frame's width puts their zero over the first pixel of the
    // page.
    r->SetDpi(layout_->PageScale);
    r->SetScale(100);
    r->SetStart(Image321->frameWidth());
  }
  RsRuler1->setFixedWidth(w + frame);
  RsRuler2->setFixedHeight(h + frame);
  Image321->viewport()->update();
}

// Setting a value emits valueChanged, and SpinFloatEdit3Change would send the rounded number back
// to the layout as if it had been typed. The old flag is restored rather than cleared, so a call
// made while it is already set does not end the protection early.
void TLayoutform::SetEditValue(QDoubleSpinBox* edit, double value) {
  const bool was = writing_;
  writing_ = true;
  edit->setValue(value);
  writing_ = was;
}

// With no object selected the edits keep their last values. Otherwise the layer's rectangle is
// read and each length is converted by ShowLength to the unit in use.
void TLayoutform::ShowObjectRect() {
  TBitmapLayer* shown = layout_->SelectedObject();
  if (!shown) return;
  const TRect r = TPageLayout::RectOf(*shown);
  QDoubleSpinBox* edits[4] = {SpinFloatEdit1, SpinFloatEdit2, SpinFloatEdit3, SpinFloatEdit4};
  for (int i = 0; i < 4; ++i) SetEditValue(edits[i], layout_->ShowLength(EdgeLength(r, i)));
}

void TLayoutform::ObjectReleased() {
  ShowObjectRect();
  Image321->viewport()->update();
}

void TLayoutform::SpinFloatEdit3Change(int edit) {
  // Leaves when the code itself is writing, or when there is no document whose image could be
  // moved.
  if (writing_ || !main_.ActiveDocument()) return;
  QDoubleSpinBox* edits[4] = {SpinFloatEdit1, SpinFloatEdit2, SpinFloatEdit3, SpinFloatEdit4};
  // SetEdge returns the length of the other side when that changed too, or a negative number when
  // it did not. Only a width or a height has such a partner: after edit 2 the result goes into the
  // height, after edit 3 into the width.
  const double other = layout_->SetEdge(edit, edits[edit]->value());
  if (other >= 0 && edit >= 2) SetEditValue(edit == 2 ? SpinFloatEdit4 : SpinFloatEdit3, other);
  Image321->viewport()->update();
}

// The layout moves the object; the edits learn its new left from ShowObjectRect.
void TLayoutform::SpeedButton2Click() {
  layout_->Center(true, false);
  ShowObjectRect();
}

void TLayoutform::SpeedButton1Click() {
  layout_->Center(false, true);
  ShowObjectRect();
}

void TLayoutform::SpeedButton3Click() {
  layout_->Center(true, true);
  ShowObjectRect();
}

void TLayoutform::StretchImgClick() {
  // Stretching clears the grid mark. The signals are blocked so that CheckBox1Click does not also
  // run and call SetGridLines in the middle of the change.
  CheckBox1->blockSignals(true);
  CheckBox1->setChecked(false);
  CheckBox1->blockSignals(false);
  layout_->SetStretch(StretchImg->isChecked());
  ShowObjectRect();
}

void TLayoutform::CheckBox1Click() {
  // The size is copied each time, because the layout may not have seen it yet if the user never
  // touched the spin box.
  layout_->GridSize = SpinEdit1->value();
  layout_->SetGridLines(CheckBox1->isChecked());
  ShowObjectRect();
}

void TLayoutform::SpeedButton10Click() {
  // The handler of SpeedButton9 listens to clicked, so clearing the button here does not run it.
  SpeedButton9->setChecked(false);
  CheckBox1->blockSignals(true);
  CheckBox1->setChecked(false);
  CheckBox1->blockSignals(false);
  layout_->SetSheetMode(SpeedButton10->isChecked());
  // Grid lines cannot be chosen while a sheet is shown. The state is read from the layout, which
  // has just been told of the change.
  CheckBox1->setEnabled(!layout_->SheetMode);
  ShowObjectRect();
}

void TLayoutform::SpeedButton9Click() {
  layout_->SetAllWindows(SpeedButton9->isChecked());
  Image321->viewport()->update();
}

void TLayoutform::GaugeBar1Change() {
  const int m = GaugeBar1->value();
  layout_->SetMagnification(m);
  GaugeBar1->setToolTip(QString::number(m));
  MultiPrintRec* rec = layout_->SelectedRecord();
  if (!rec) return;
  // The unmagnified size comes from the sheet's area in sheet mode, else from the shown part of
  // the image. An area 32 wide at magnification 3 gives 96, which ShowLength then converts.
  const int w = layout_->SheetMode ? rec->SheetRight - rec->SheetLeft : rec->ShownRight - rec->ShownLeft;
  const int h = layout_->SheetMode ? rec->SheetBottom - rec->SheetTop : rec->ShownBottom - rec->ShownTop;
  // Written through SetEditValue, so the new size is displayed without being applied a second time
  // through SetEdge.
  SetEditValue(SpinFloatEdit3, layout_->ShowLength(w * m));
  SetEditValue(SpinFloatEdit4, layout_->ShowLength(h * m));
}

void TLayoutform::BringtoFront1Click() {
  layout_->BringToFront();
  Image321->viewport()->update();
}

void TLayoutform::SendtoBack1Click() {
  layout_->SendToBack();
  Image321->viewport()->update();
}

// The selected object may be another one afterwards, so the edits must be filled again.
void TLayoutform::NextObject1Click() {
  layout_->NextImage();
  ShowObjectRect();
  Image321->viewport()->update();
}

void TLayoutform::CheckBox2Click() {
  // The text typed so far goes in before the header is shown, as the layout has no header text
  // from this form until the user edits it. Unticking leaves the stored text alone.
  if (CheckBox2->isChecked()) layout_->HeaderText = Edit1->text().toStdString();
  layout_->ShowHeader(CheckBox2->isChecked());
  Image321->viewport()->update();
}

void TLayoutform::CheckBox3Click() {
  if (CheckBox3->isChecked()) layout_->FooterText = Edit2->text().toStdString();
  layout_->ShowFooter(CheckBox3->isChecked());
  Image321->viewport()->update();
}

void TLayoutform::Edit1Change() {
  layout_->SetHeaderText(Edit1->text().toStdString());
  Image321->viewport()->update();
}

void TLayoutform::Edit2Change() {
  layout_->SetFooterText(Edit2->text().toStdString());
  Image321->viewport()->update();
}

void TLayoutform::FontStyleButtonClick() {
  // The choice is made on a copy, so a cancelled dialog leaves the layout's font untouched.
  TFont font = layout_->Font;
  bool ok = false;
  if (ChooseFont) {
    ok = ChooseFont(font);
  } else {
    TspSkinFontDialog dialog(this);
    dialog.Font = font;
    ok = dialog.Execute(this);
    if (ok) font = dialog.Font;
  }
  if (!ok) return;
  layout_->SetFont(font);
  FontStylePanel->setText(QString::fromStdString(font.Name));
  Image321->viewport()->update();
}

void TLayoutform::FillPatternButtonClick() {
  if (!main_.ActiveDocument()) return;
  // The lower left corner of the button in screen coordinates, where the colour choice opens.
  const QPoint at = FillPatternButton->mapToGlobal(QPoint(0, FillPatternButton->height()));
  const TColor start = Color32ToWinColor(layout_->GridColor);
  const TColor chosen = ChooseColor ? ChooseColor(this, at, start) : PickColor(this, at, start);
  Patterns->SetColor(chosen);
  // A TColor carries no opacity, so the alpha byte is filled in to make the grid colour fully
  // opaque.
  layout_->GridColor = WinColorToColor32(chosen) | 0xFF000000u;
}

// The dialog starts from the current values, and nothing changes unless it is accepted. The layout
// takes whole numbers, so the answers are rounded. The page keeps its size, so SizePage is not
// needed.
void TLayoutform::ChangeDPI1Click() {
  TdpiForm form(this);
  form.SpinEdit1->setValue(layout_->LayoutDpiX);
  form.SpinEdit2->setValue(layout_->LayoutDpiY);
  if (Run(form) != QDialog::Accepted) return;
  layout_->ChangeDpi(int(Round(form.SpinEdit1->value())), int(Round(form.SpinEdit2->value())));
  ShowObjectRect();
  Image321->viewport()->update();
}

void TLayoutform::ChangePaperDimensions1Click() {
  // The DPI dialog is used again with other labels. Its decimals and range are set before the
  // values, since a spin box rounds and clamps on setValue: at no decimals, a width of 8.5 would
  // be lost.
  TdpiForm form(this);
  form.setWindowTitle("Change Paper Size");
  form.SetDecimals(2);
  form.Label1->setText("Paper Width (x):");
  form.Label2->setText("Paper Height (y):");
  form.Prompt->SetCaption("Changing the paper size will only effect the printing of the icons.");
  for (QDoubleSpinBox* e : {form.SpinEdit1, form.SpinEdit2}) e->setRange(1, TPageLayout::kMaxPaperInches);
  form.SpinEdit1->setValue(layout_->PaperWidth);
  form.SpinEdit2->setValue(layout_->PaperHeight);
  if (Run(form) != QDialog::Accepted) return;
  layout_->ChangePaper(form.SpinEdit1->value(), form.SpinEdit2->value());
  SizePage();
}

void TLayoutform::ApplyUnits(TRulerUnits units) {
  // Stops when SetUnits reports no change; otherwise the edits would be multiplied by the factor
  // again.
  if (!layout_->SetUnits(units)) return;
  RsRulerCorner1->SetUnits(units);
  RsRuler1->SetUnits(units);
  RsRuler2->SetUnits(units);
  Inches1->setChecked(units == ruInches);
  Centimeters1->setChecked(units == ruCentimeters);
  // The edits are converted from what they show, not from the layout: 2.00 inches becomes 5.08
  // centimeters, and 5.08 times 1 / 2.54 gives 2.00 again.
  const double factor = units == ruCentimeters ? 2.54 : 1 / 2.54;
  for (QDoubleSpinBox* e : {SpinFloatEdit1, SpinFloatEdit2, SpinFloatEdit3, SpinFloatEdit4})
    SetEditValue(e, e->value() * factor);
}

void TLayoutform::Inches1Click() { ApplyUnits(ruInches); }
void TLayoutform::Centimeters1Click() { ApplyUnits(ruCentimeters); }

void TLayoutform::RsRulerCorner1MouseDown(const QPoint& at) { PopupMenu1->popup(at); }

void TLayoutform::BitBtn5Click() {
  QPageSetupDialog setup(&Printer, this);
  Run(setup);  // whatever the answer, the page is laid out again from the printer's page
  Label14->setText(Printer.outputFormat() == QPrinter::PdfFormat ? QString(kPdfPrinter) : Printer.printerName());
  // The full sheet in inches, margins included, which is the measure that the layout's paper uses.
  const QSizeF paper = Printer.pageLayout().fullRect(QPageLayout::Inch).size();
  layout_->PaperFromPrinter(paper.width(), paper.height());
  SizePage();
  ShowObjectRect();
}

void TLayoutform::BitBtn2Click() { main_.ShowHelpContext(kHelpContext); }

// Fills Image322 for the preview and the export. A failure is shown to the user here, so callers
// need only stop on false and must not use the picture then.
bool TLayoutform::RenderPage() {
  try {
    layout_->RenderPage(Image322);
    return true;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
}

std::vector<TPrintPage> TLayoutform::PrintedPages() const {
  // Each page without its text, cut into one picture per object: the printer draws each at its
  // own resolution and losslessly, and the header and footer go as text in the layout's font.
  const TFont& f = layout_->Font;
  QFont font(QString::fromStdString(f.Name));
  // QFont does not accept a pixel size of zero or less, so the height is held at 1 or more.
  font.setPixelSize(std::max(1, f.PixelHeight()));
  font.setBold(f.Style & fsBold);
  font.setItalic(f.Style & fsItalic);
  font.setUnderline(f.Style & fsUnderline);
  font.setStrikeOut(f.Style & fsStrikeOut);
  const TColor32 ink = WinColorToColor32(f.Color);
  std::vector<TPrintPage> pages;
  const int count = layout_->PageCount();
  for (int index = 0; index < count; ++index) {
    TBitmap32 rendered;
    // The false leaves out the header and footer, which would otherwise be printed twice: once as
    // pixels and once as text.
    layout_->RenderPage(rendered, false, index);
    const QImage whole = OpaquePage(rendered);
    TPrintPage page;
    page.size = whole.size();
    // The places refer to the bitmap just rendered for this same index, so the two calls must stay
    // together.
    for (const TRect& r : layout_->PicturePlaces(rendered, index)) {
      const QRect place(r.Left, r.Top, r.Width(), r.Height());
      // copy makes a picture with its own pixels, so the whole page can be released at the end of
      // each round.
      page.pictures.push_back({whole.copy(place), place});
    }
    // PageTexts takes no index: the same header and footer go on each page.
    for (const TPageText& t : layout_->PageTexts())
      page.texts.push_back(
          {QString::fromStdString(t.text), font, QColor(qRed(ink), qGreen(ink), qBlue(ink)), QPoint(t.x, t.y)});
    pages.push_back(std::move(page));
  }
  return pages;
}

void TLayoutform::BitBtn6Click() {
  if (!RenderPage()) return;
  Tjpgform preview(this);
  // The preview shows one page. The title says so only when some images fall on later pages; with
  // three pages it ends in "page 1 of 3".
  if (const int later = layout_->ImagesAfterFirstPage(); later > 0)
    preview.setWindowTitle(preview.windowTitle() +
                           QString::fromStdString(" - page 1 of " + std::to_string(layout_->PageCount())));
  // RGB888 has no alpha channel, so the preview shows plain colours.
  preview.SetPicture(ConstImageOf(Image322).convertToFormat(QImage::Format_RGB888));
  Run(preview);
}

void TLayoutform::BitBtn3Click() {
  // The job is drawn again in PrintedPages; this first render stops it before the user is asked
  // for a file name when the page cannot be made.
  if (!RenderPage()) return;
  // A name is asked for only when the output is a PDF, none is set yet and no BeforeCopy hook is
  // in place.
  if (Printer.outputFormat() == QPrinter::PdfFormat && Printer.outputFileName().isEmpty() && !BeforeCopy) {
    FileChooserRequest request;
    request.Parent = this;
    request.Title = "Print to File";
    request.Filter = "PDF file|*.PDF";
    request.InitialDir = SaveDialogFolder();
    // Only the last extension is dropped: "tools.v2.ico" suggests "tools.v2.pdf".
    request.FileName = QFileInfo(Label13->text()).completeBaseName().toStdString() + ".pdf";
    const std::string path = ChooseFileToSave(request).FileName;
    // A cancelled choice and a No both leave the window open with no output file set.
    if (path.empty() || !MayReplaceFile(path)) return;
    Printer.setOutputFileName(QString::fromStdString(path));
  }
  // A PDF file has no paper of its own: it takes the layout's, all of it printable.
  if (Printer.outputFormat() == QPrinter::PdfFormat)
    Printer.setPageLayout(QPageLayout(QPageSize(QSizeF(layout_->PaperWidth, layout_->PaperHeight), QPageSize::Inch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  std::vector<TPrintPage> pages;
  // The pages are all built before printing begins, so an error while rendering leaves no job half
  // sent.
  try {
    pages = PrintedPages();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return;
  }
  // Override cursors are stacked, so this needs exactly one restore. The returns in this function
  // lie before it or after the restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string error;
  int failed = 0;
  const bool ok = PrintPages(Printer, pages, SpinEdit2->value(), Label13->text(), error, &failed, {}, BeforeCopy);
  std::string failure;
  if (!ok) {
    // The message names the file for PDF output and the device otherwise, as a printer name would
    // say nothing about where a file could not go.
    const QString printer =
        Printer.outputFormat() == QPrinter::PdfFormat ? Printer.outputFileName() : Printer.printerName();
    failure = "Printing on " + printer.toStdString() + " failed at copy " + std::to_string(failed) + " of " +
              std::to_string(SpinEdit2->value()) + ": " + error;
  }
  QApplication::processEvents();
  QApplication::restoreOverrideCursor();
  if (!ok) {
    // The window stays, so that another printer can be chosen with Setup.
    AlertMessage("Print", failure);
    return;
  }
  // Reached only when the printing succeeded; it closes the window with the accepted result.
  accept();
}

std::string TLayoutform::SaveDialogFolder() const {
  // The active document's own folder, else the folder the page was last exported to; never the
  // program's folder, which a fresh profile names for every picture folder and which the user
  // cannot write once the program is installed.
  return DialogStartFolder({documentFolder_, main_.SaveImageDir});
}

void TLayoutform::BitBtn4Click() {
  FileChooserRequest request;
  request.Parent = this;
  request.Title = "Save Page as...";
  request.Filter =
      "Frame|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.GIF;*.PBM;*.PGM;*.PPM;*.JIF;*.DIB;*.SKN|All files (*.*)|*.*";
  request.InitialDir = SaveDialogFolder();
  // The title begins as "  Print", which suggests "Print"; after an export it is the full path, of
  // which only the file name is offered.
  request.FileName = QFileInfo(windowTitle().trimmed()).fileName().toStdString();
  const std::string path = ChooseFileToSave(request).FileName;
  if (path.empty()) return;
  ExportTo(path);
}

// The order matters: the name is completed, an impossible one refused, the user asked about an
// existing file, and only then is the page rendered and written. False means that no page was
// exported.
bool TLayoutform::ExportTo(const std::string& chosen) {
  const std::string path = PageExportName(chosen);
  main_.SaveImageDir = std::filesystem::path(path).parent_path().string();
  if (const std::string refusal = PageExportRefusal(path); !refusal.empty()) {
    // Refused before anything is written: no stray file under the chosen name.
    AlertMessage("Save Page as...", refusal);
    return false;
  }
  if (!MayReplaceFile(path)) return false;
  if (!RenderPage()) return false;
  TPageExport options;
  options.DpiX = layout_->LayoutDpiX;
  options.DpiY = layout_->LayoutDpiY;
  options.OptPal = main_.OptPal;
  // The palette is copied into the options when there is one; otherwise they keep their own
  // default.
  if (AppPalette()) options.Palette = *AppPalette();
  options.Paper = main_.PaperColor;
  // The question is put for PNG alone. The test uses the writer that the path selects, and the
  // colour it speaks of is the Paper value set just above.
  if (PageWriterExtension(path) == ".PNG")
    options.TransparentPng = AskYesNo("PNG Format",
                                      "Do you wish to save this file as a transparent PNG?\rNOTE: The Paper color "
                                      "will be used as the transparent color.");
  try {
    // An exception from the writer ends here as a message, before the title is changed.
    WritePageFile(path, Image322, options);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
  // The window takes the name of a page that was written, not of one that failed.
  setWindowTitle(QString::fromStdString(path));
  // A picture holds one page: the images that print on the pages after it are not in it.
  if (const int later = layout_->ImagesAfterFirstPage(); later > 0)
    AlertMessage("Information", PageLeavesOutText(later, layout_->PageCount()));
  // Leaving later pages out is reported but still counts as success, because the file was written.
  return true;
}

// The main window is both the data source and the Qt parent. The caller owns the form through the
// pointer and must release it before the main window goes, or the parent would delete it too.
std::unique_ptr<TPageLayoutWindow> MakeLayoutForm(TMainForm& main) {
  return std::make_unique<TLayoutform>(main, &main);
}

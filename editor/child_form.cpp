#include "editor/child_form.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/bitmap32_qt.h"
#include "common/error_report.h"
#include "common/app_palette.h"
#include "common/message_boxes.h"
#include "formats/format_registry.h"
#include "shell/brush_bitmaps.h"
#include "common/dpi_form.h"
#include "editor/tools/clone_tool.h"
#include "editor/canvas_preview.h"
#include "editor/editor_services.h"
#include "editor/tools/paint_image_tool.h"
#include "editor/tools/floating_layer.h"
#include "editor/image_strip.h"
#include "editor/img_view32.h"
#include "editor/ruler.h"
#include "paint/brush_tips.h"
#include "paint/bitmap_layer.h"
#include "paint/rubberband_layer.h"
#include "platform/numeric.h"
#include "shell/screen_cursors.h"

namespace {

// Sets a flag for a scope and clears it on every way out, also when a handler throws.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
};

bool HasModuleExtension(const QString& caption) { return IsModuleFile(caption.toStdString()); }

// The preview pane: paints and takes its pointer events through the document window.
class PreviewPane : public QWidget {
 public:
  PreviewPane(TChildForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    setFixedSize(kPreviewPaneWidth, kPreviewPaneHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    form_.PaintBox2Paint(p);
  }
  void mousePressEvent(QMouseEvent* e) override {
    form_.PaintBox2MouseDown(int(e->position().x()), int(e->position().y()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    form_.PaintBox2MouseMove(int(e->position().x()), int(e->position().y()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    form_.PaintBox2MouseUp(int(e->position().x()), int(e->position().y()));
  }

 private:
  TChildForm& form_;
};

// The zoom toggle's glyph: a magnifying glass, drawn once for all windows (the pixmap cache
// lives as long as the application).
QIcon MagnifierGlyph() {
  static const QString key = QStringLiteral("tess-child-magnifier");
  QPixmap glyph;
  if (QPixmapCache::find(key, &glyph)) return QIcon(glyph);
  glyph = QPixmap(16, 16);
  glyph.fill(Qt::transparent);
  QPainter painter(&glyph);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 40, 40), 1.5));
  painter.setBrush(QColor(200, 225, 255));
  painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  painter.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(10, 10), QPointF(14, 14));
  painter.end();
  QPixmapCache::insert(key, glyph);
  return QIcon(glyph);
}

}  // namespace

TChildForm::TChildForm(QWidget* parent) : QWidget(parent) {
  BindCanvas(doc.Canvas);
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumSize(kChildMinimumWidth, 300);
  ToolBoxState& tools = Host().Tools();

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(2, 2, 2, 2);

  // Left panel: labels, magnification, preview.
  auto* left = EPanel1 = new QWidget(this);
  EPanel1->setObjectName("EPanel1");
  EPanel1->setFixedWidth(81);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  SizeLabel = new QLabel(left);
  SizeLabel->setFixedWidth(81);
  ColorLabel = new QLabel(left);
  ColorLabel->setFixedWidth(81);
  slider1 = new QScrollBar(Qt::Vertical, left);
  slider1->setRange(1, 30);
  slider1->setFixedHeight(93);
  slider1->setObjectName("slider1");
  // Beside the slider: the factor it shows ("4 x Magnify") and the toggle to 1 and back.
  Label3 = new QLabel("Magnify", left);
  Label3->setObjectName("Label3");
  Label1 = new QLabel("1", left);
  Label1->setObjectName("Label1");
  Label2 = new QLabel("x", left);
  Label2->setObjectName("Label2");
  SpeedButton20 = new QToolButton(left);
  SpeedButton20->setObjectName("SpeedButton20");
  SpeedButton20->setToolTip("Toggles Magnification between 1 and the last level used");
  SpeedButton20->setIcon(MagnifierGlyph());
  SpeedButton20->setFixedSize(24, 24);
  PaintBox2 = new PreviewPane(*this, left);
  PaintBox2->setObjectName("PaintBox2");
  SpeedButton29 = new QToolButton(left);
  SpeedButton29->setToolTip("Standard preview window");
  SpeedButton29->setText("1:1");
  SpeedButton1 = new QToolButton(left);
  SpeedButton1->setToolTip("Enlarged preview window");
  SpeedButton1->setText("9x9");
  for (QToolButton* b : {SpeedButton29, SpeedButton1}) {
    b->setCheckable(true);
    b->setAutoExclusive(true);
  }
  SpeedButton29->setChecked(true);
  auto* previewButtons = new QHBoxLayout();
  previewButtons->setContentsMargins(0, 0, 0, 0);
  previewButtons->addWidget(SpeedButton29);
  previewButtons->addWidget(SpeedButton1);
  leftLayout->addWidget(SizeLabel);
  leftLayout->addWidget(ColorLabel);
  auto* factor = new QHBoxLayout();
  factor->setContentsMargins(0, 0, 0, 0);
  factor->setSpacing(2);
  factor->addWidget(Label1);
  factor->addWidget(Label2);
  factor->addStretch();
  auto* zoomControls = new QVBoxLayout();
  zoomControls->setContentsMargins(0, 0, 0, 0);
  zoomControls->addWidget(Label3);
  zoomControls->addLayout(factor);
  zoomControls->addWidget(SpeedButton20);
  zoomControls->addStretch();
  auto* zoomRow = new QHBoxLayout();
  zoomRow->setContentsMargins(0, 0, 0, 0);
  zoomRow->addWidget(slider1);
  zoomRow->addLayout(zoomControls, 1);
  leftLayout->addLayout(zoomRow);
  leftLayout->addLayout(previewButtons);
  leftLayout->addWidget(PaintBox2);
  leftLayout->addStretch();
  outer->addWidget(left);

  // Centre: channel tabs over the canvas.
  auto* centre = new QWidget(this);
  auto* centreLayout = new QVBoxLayout(centre);
  centreLayout->setContentsMargins(0, 0, 0, 0);
  TabSet1 = new QTabBar(centre);
  TabSet1->addTab("Color Channel");
  TabSet1->addTab("Alpha Channel");
  TabSet1->addTab("Composite Channel");
  TabSet1->setVisible(false);
  ImgView321 = new TImgView32(centre);
  ImgView321->setObjectName("ImgView321");
  ImgView321->SetBitmap(&doc.Canvas);
  RsRulerCorner1 = new TRsRulerCorner(centre);
  RsRuler1 = new TRsRuler(Qt::Horizontal, centre);
  RsRuler2 = new TRsRuler(Qt::Vertical, centre);
  auto* rulerGrid = new QGridLayout();
  rulerGrid->setSpacing(0);
  rulerGrid->addWidget(RsRulerCorner1, 0, 0);
  rulerGrid->addWidget(RsRuler1, 0, 1);
  rulerGrid->addWidget(RsRuler2, 1, 0);
  rulerGrid->addWidget(ImgView321, 1, 1);
  centreLayout->addWidget(TabSet1);
  centreLayout->addLayout(rulerGrid, 1);
  // Most documents are no animations: the frame bar below the canvas is made when needed.
  aniSlot_ = centreLayout;
  outer->addWidget(centre, 1);

  // Right: the image strip.
  StripPanel = new QWidget(this);
  auto* stripLayout = new QHBoxLayout(StripPanel);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  GaugeBar1 = new QScrollBar(Qt::Vertical, StripPanel);
  GaugeBar1->setRange(0, 0);
  PaintBox3 = new TImageStrip(doc, GaugeBar1, StripPanel);
  PaintBox3->setObjectName("PaintBox3");
  Label12 = new QLabel(this);
  Label12->setVisible(false);
  auto* stripColumn = new QVBoxLayout();
  stripColumn->addWidget(Label12);
  stripColumn->addWidget(PaintBox3, 1);
  // The collapsed panel is all grip: a click anywhere on it brings the strip up.
  StripGrip = new QToolButton(StripPanel);
  StripGrip->setObjectName("StripGrip");
  StripGrip->setArrowType(Qt::LeftArrow);
  StripGrip->setAutoRaise(true);
  StripGrip->setToolTip("Expand Icon View");
  StripGrip->setFixedWidth(12);
  StripGrip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  StripGrip->hide();
  connect(StripGrip, &QToolButton::clicked, this, [this] { Image1Click(); });
  stripLayout->addWidget(StripGrip);
  stripLayout->addLayout(stripColumn);
  stripLayout->addWidget(GaugeBar1);
  StripPanel->setFixedWidth(100);
  BuildStripButtons(stripColumn, leftLayout);
  outer->addWidget(StripPanel);

  // Wiring.
  ImgView321->OnMouseDown = [this](int b, int m, int x, int y) { PaintBox1MouseDown(b, m, x, y); };
  ImgView321->OnMouseMove = [this](int, int m, int x, int y) {
    PaintBox1MouseMove(m, x, y);
    RsRuler1->SetHairLinePos(x);
    RsRuler2->SetHairLinePos(y);
    if (EnlargedPreview()) PaintBox2->update();
  };
  ImgView321->OnMouseUp = [this](int b, int m, int x, int y) { PaintBox1MouseUp(b, m, x, y); };
  PaintBox3->OnClick = [this](int index) {
    doc.StoreCurrentImage();
    LoadImageIntoCanvas(index);
    // Images of one icon may differ in depth: the colour bar offers the picked one's palette
    // or spectrum, as activating the window does.
    if (IsActiveDocument()) ShowColorsOfImage();
  };
  PaintBox3->OnDropOutside = [this](QPoint globalPos) {
    QWidget* under = QApplication::widgetAt(globalPos);
    TChildForm* target = nullptr;
    for (QWidget* w = under; w && !target; w = w->parentWidget()) target = qobject_cast<TChildForm*>(w);
    if (!target || !(under == target->ImgView321 || target->ImgView321->isAncestorOf(under))) return;
    if (target->PaintBox1DragOver(this)) target->PaintBox1DragDrop(*this);
  };
  // The strip offers the same view menu as the ruler corner and the channel tabs.
  PaintBox3->OnContextMenu = [this](QPoint globalPos) { CanvasMenu().popup(globalPos); };
  PaintBox3->OnReorder = [this](int from, int to) {
    if (doc.MoveImage(from, to)) {
      UpdateLabels();
      UpdateUndoButtons();
      RefreshView();
    }
  };
  connect(slider1, &QScrollBar::valueChanged, this, [this] { Slider1Change(); });
  connect(SpeedButton20, &QToolButton::clicked, this, [this] { SpeedButton20Click(); });
  connect(ImgView321->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ImgView321Scroll(); });
  connect(ImgView321->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ImgView321Scroll(); });
  connect(SpeedButton29, &QToolButton::clicked, PaintBox2, [this] { PaintBox2->update(); });
  connect(SpeedButton1, &QToolButton::clicked, PaintBox2, [this] { PaintBox2->update(); });

  for (QWidget* w : {static_cast<QWidget*>(RsRulerCorner1), EPanel1, StripPanel, static_cast<QWidget*>(TabSet1)})
    w->installEventFilter(this);
  for (QWidget* w : {static_cast<QWidget*>(RsRuler1), static_cast<QWidget*>(RsRuler2),
                     static_cast<QWidget*>(RsRulerCorner1), EPanel1, StripPanel})
    w->setCursor(Qt::ArrowCursor);
  connect(TabSet1, &QTabBar::currentChanged, this, [this](int tab) {
    ImgView321->ChannelView = tab;
    ApplyToolChange();
    RefreshView();
  });
  doc.OnCanvasReplaced = [this] {
    // The clip-art preview hovered over the image that was shown; the canvas now shows
    // another, which holds no such stamp. It comes back when the pointer moves over it.
    stampAt_.reset();
    UpdateLabels();
    RefreshView();
  };
  doc.OnApplyToolChange = [this] { ApplyToolChange(); };
  ImgView321->Layers.push_back([this](QPainter& painter) { PaintBrushCursor(painter); });
  ImgView321->Layers.push_back([this](QPainter& painter) { PaintStampPreview(painter); });
  ImgView321->viewport()->installEventFilter(this);
  ImgView321->Layers.push_back([this](QPainter& painter) { PaintFlash(painter); });
  ImgView321->OnBeforePaint = [this] { SetLayerViewFields(); };
  doc.Canvas.OnChange = [this] { ImgView321->viewport()->update(); };

  // Drawing context and brush.
  OnBrushChanged = [this] {
    if (ImgView321) ImgView321->viewport()->update();
  };
  doc.UndoLevels = std::max(2, tools.UndoLevels);
  doc.UndoOn = tools.UndoOn;
  StartFromToolBox(tools);
  // The clip-art stamp lays the preview's picture: it starts as the main window's current one,
  // shown under the pointer and kept as the document's stamp ("Save Clipart" adds it) from
  // the start, as the clip-art panel already shows it.
  StampLayer = Host().ClipartStamp();
  StampLayer.OnChange = nullptr;
  StampLayerShown = !StampLayer.Empty();
  if (StampLayerShown) {
    Stamp() = StampLayer;
    Stamp().OnChange = nullptr;
  }
  // A new document starts with the paint brush as the tool box has it, not with the Tag of
  // whatever other tool happens to be down.
  CurrentTool = DrawingTool;
  ToolVariant = PaintBrushVariant(tools);
  slider1->setValue(std::clamp(tools.Magnify, 1, 30));
  Slider1Change();
}

TChildForm::~TChildForm() {
  StopFrameTransition();
  doc.Canvas.OnChange = nullptr;
  doc.OnCanvasReplaced = nullptr;
  doc.OnApplyToolChange = nullptr;
}

void TChildForm::RefreshView() {
  ImgView321->HasAlpha = doc.DepthIndex == 4;
  // The tool box state is read from the main window's controls on every call: once is enough.
  const ToolBoxState& tools = Host().Tools();
  ImgView321->PaperColor = tools.PaperColor;
  ImgView321->GridColor = tools.GridColor;
  ImgView321->ShowGrid = tools.ShowGrid;
  ImgView321->InvertedDrawn = InvertedDrawn;
  ImgView321->SetBitmap(&doc.Canvas);
  PaintBox3->update();
  PaintBox2->update();
}

void TChildForm::RepaintView() { RefreshView(); }

void TChildForm::UpdateLabels() {
  SizeLabel->setText(QString("%1 x %2").arg(doc.Canvas.Width()).arg(doc.Canvas.Height()));
  ColorLabel->setText(QString::fromStdString(ColorCaption(ColorCountOfDepthIndex(doc.DepthIndex))));
  const bool alpha = doc.DepthIndex == 4;
  TabSet1->setVisible(alpha);
  if (!alpha && TabSet1->currentIndex() != 0) TabSet1->setCurrentIndex(0);
  GaugeBar1->setRange(0, std::max(0, doc.ImageCount() - 1));
  FitStripPanel(false);
  if (doc.DocKind == dkAnimation) {
    Label12->setText(QString("Frame %1/%2").arg(doc.CurrentIndex() + 1).arg(doc.ImageCount()));
    Label12->setVisible(true);
  } else if (doc.DocKind == dkLibrary) {
    Label12->setText(QString("Icon %1/%2").arg(doc.CurrentIndex() + 1).arg(doc.ImageCount()));
  }
  UpdateAniPanel();
}

void TChildForm::ShowDocument(int index) {
  FitStripPanel(true);
  LoadImageIntoCanvas(std::clamp(index, 0, std::max(0, doc.ImageCount() - 1)));
  UpdateStripButtons();
}

void TChildForm::FitStripPanel(bool firstShow) {
  const int images = doc.ImageCount();
  if (firstShow && stripImages_ < 0) {
    StripPanel->setVisible(true);
    // An icon of one image has nothing to pick: its panel starts collapsed to the grip, which
    // (as Expand Icon View does) brings up the strip and its buttons to add another size.
    if (doc.DocKind == dkIcon && images <= 1) SetStripExpanded(false);
  } else if (stripImages_ >= 0 && images > stripImages_ && StripPanel->width() == 12 && doc.DocKind != dkLibrary) {
    // Whatever added an image (Send, +, a drop), the new image must be there to pick.
    SetStripExpanded(true);
  }
  if (firstShow || stripImages_ >= 0) stripImages_ = images;
}

void TChildForm::LoadImageIntoCanvas(int index) {
  doc.LoadImageIntoCanvas(index);
  UpdateLabels();
  UpdateUndoButtons();
  RefreshView();
}

bool TChildForm::IsActiveDocument() const {
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  QMdiSubWindow* current = frame && frame->mdiArea() ? frame->mdiArea()->currentSubWindow() : nullptr;
  return !current || current == frame;
}

void TChildForm::UpdateUndoButtons() {
  // The buttons (and Ctrl+Z) belong to the active window: a window changed while another is
  // active (sent a copy, saved through a command) leaves them alone; its own activation
  // brings them up to date.
  if (!IsActiveDocument()) return;
  Host().SetUndoButtons(doc.CanUndo(), doc.CanRedo());
  Host().SetSaveButton(doc.Modified);
}

void TChildForm::PushUndo() {
  doc.PushUndo();
  UpdateUndoButtons();
}

void TChildForm::Undo() {
  const int images = doc.ImageCount();
  doc.UndoStep();
  // Undoing an added image takes it out of the list, which the strip and labels then show.
  if (doc.ImageCount() != images) {
    ShowDocument(doc.CurrentIndex());
    ImageListEdited();
    return;
  }
  UpdateUndoButtons();
  RefreshView();
}

void TChildForm::Redo() {
  doc.RedoStep();
  UpdateUndoButtons();
  RefreshView();
}

void TChildForm::RecolorTransparentPixels() {
  doc.StoreCurrentImage();
  doc.RecolorTransparentPixels(Host().Tools().PaperColor);
  const TColor32 rgb = Host().Tools().PaperColor & 0x00FFFFFFu;
  TColor32* p = doc.Canvas.Bits();
  for (int64_t i = 0, n = int64_t(doc.Canvas.Width()) * doc.Canvas.Height(); i < n; ++i)
    if (AlphaOf(p[i]) == 0) p[i] = rgb;
  RefreshView();
}

QImage TChildForm::CanvasImage() const { return ConstImageOf(doc.Canvas).copy(); }

void TChildForm::PreferencesApplied(bool /*showHints*/, bool showShadow) {
  // Hints are held back program-wide by the main window while they are off.
  StoreCurrentImage();
  // The brush preview shows only with the pen tip on, and then from a tip made afresh from the
  // current brush (the brush list's first picture), which the preview tints with this window's
  // colour; before any brush was chosen the default brush stands in.
  if (showShadow) {
    const TBitmap32& current = Bitmap32List1(0);
    if (current.Empty())
      RebuildBrush();
    else
      SetBrushTip(current);
  } else {
    brushCursorShown_ = false;
  }
  RepaintView();
  if (PaintBox2) PaintBox2->update();
  if (StripPanel) StripPanel->update();
}

void TChildForm::PaintBrushCursor(QPainter& painter) const {
  if (!brushCursorShown_ || CursorTip.Empty()) return;
  const int w = CursorTip.Width(), h = CursorTip.Height();
  QImage tip(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<TColor32*>(tip.scanLine(y));
    for (int x = 0; x < w; ++x)
      row[x] = (PrimaryColor & 0x00FFFFFFu) | (TColor32(TipIntensity(Tip().PixelS(x, y))) << 24);
  }
  const int z = ImgView321->Scale();
  const int left = (brushCursorAt_.x() - w / 2) * z - ImgView321->ScrollX();
  const int top = (brushCursorAt_.y() - h / 2) * z - ImgView321->ScrollY();
  painter.drawImage(QRect(left, top, w * z, h * z), tip);
}

bool TChildForm::AlphaEditing() const { return doc.DepthIndex == 4 && TabSet1->currentIndex() == 1; }

void TChildForm::SpeedButton20Click() {
  if (slider1->value() == 1) {
    SetMagnification(SavedZoom > 1 ? SavedZoom : 1);
    ImgView321->SetScroll(SavedScrollX, SavedScrollY);
  } else {
    SavedScrollX = ImgView321->ScrollX();
    SavedScrollY = ImgView321->ScrollY();
    SetMagnification(1);
  }
  RsRuler1->SetStart(-ImgView321->ScrollX());
  RsRuler2->SetStart(-ImgView321->ScrollY());
  PaintBox2->update();
}

void TChildForm::SetMagnification(int factor) { slider1->setValue(std::clamp(factor, 1, 30)); }

void TChildForm::Slider1Change() {
  int p = slider1->value();
  if (p > 1) SavedZoom = p;
  Magnification = float(p);
  Label1->setText(QString::number(p));
  ImgView321->SetScale(p);
  ZoomLayers();
  RsRuler1->SetScale(p * 100.0);
  RsRuler2->SetScale(p * 100.0);
  ImgView321Scroll();
  Host().SetMagnify(p);
  if (doc.ImageCount() > 0 && Host().Tools().AutoResize) AutoResizeToImage(p);
}

void TChildForm::AutoResizeToImage(int p) {
  // The window follows the magnified image, as far as the main window's work area allows.
  QWidget* frame = parentWidget() ? parentWidget() : this;
  QWidget* area = frame->parentWidget();
  const QSize want =
      AutoResizedWindowSize(doc.Canvas.Width(), doc.Canvas.Height(), p, area ? area->width() - frame->x() : 1 << 20,
                            area ? area->height() - frame->y() : 1 << 20);
  frame->resize(want.expandedTo(frame->minimumSizeHint()));
}

void TChildForm::FitToWorkspace() {
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  QMdiArea* area = frame ? frame->mdiArea() : nullptr;
  if (!frame || !area || doc.Canvas.Empty()) return;
  const QSize room = area->viewport()->size();
  // What the window needs besides the canvas: its frame and panels laid out with room to spare
  // (the labels and tabs of the document just shown included), less the canvas without
  // scroll bars. Squeezed smaller, the panels would not give way and the canvas would.
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (!frame->isMaximized()) frame->resize(room.expandedTo(frame->minimumSizeHint()));
  const QSize panels = frame->size() - ImgView321->maximumViewportSize();
  const int64_t w = doc.Canvas.Width(), h = doc.Canvas.Height();
  auto fits = [&](int zoom) {
    return w * zoom + panels.width() <= room.width() && h * zoom + panels.height() <= room.height();
  };
  const int usual = std::clamp(Host().Tools().Magnify, 1, 30);
  int zoom = usual;
  while (zoom > 1 && !fits(zoom)) --zoom;
  SetMagnification(zoom);
  // This window's fit is not a choice of the user's: the next new view starts where it did.
  Host().SetMagnify(usual);
  if (frame->isMaximized()) return;
  const QSize natural(int(std::min<int64_t>(w * zoom + panels.width(), room.width())),
                      int(std::min<int64_t>(h * zoom + panels.height(), room.height())));
  frame->resize(natural.expandedTo(QSize(400, 320)).expandedTo(frame->minimumSizeHint()).boundedTo(room));
  const int x = std::clamp(frame->x(), 0, std::max(0, room.width() - frame->width()));
  const int y = std::clamp(frame->y(), 0, std::max(0, room.height() - frame->height()));
  frame->move(x, y);
}

QSize AutoResizedWindowSize(int imageWidth, int imageHeight, int magnification, int roomWidth, int roomHeight) {
  const int width = std::min<int>(int(Round(double(imageWidth) * magnification)) + 248, roomWidth - 4);
  const int height = std::min<int>(int(Round(double(imageHeight) * magnification)) + 130, roomHeight - 50);
  return QSize(std::max(width, 1), std::max(height, 1));
}

void TChildForm::Activate() {
  if (SkipFocusSync || InFocusSync) return;
  FlagGuard sync(InFocusSync);
  ++activations_;
  ToolBoxState& tools = Host().Tools();
  ShowColorsOfImage();
  Host().HandBackTool(CurrentTool, ToolVariant);
  // The option row shows the options of the tool handed back, not of the one it replaced.
  ShowToolPanels();
  SetToolCursor();
  if (!tools.PaintImageFile.empty() && ToolVariant == bvPaintWithImage) LoadPaintImage(tools.PaintImageFile);
  UpdateUndoButtons();
  RefreshView();
}

void TChildForm::ShowColorsOfImage() {
  // The program-wide palette shows this document's colours.
  if (PaletteHandle& app = AppPalette()) {
    const int n = doc.DepthIndex < 2 ? 16 : 256;
    app->count = 256;
    std::copy(doc.DocPalette.entries.begin(), doc.DocPalette.entries.begin() + n, app->entries.begin());
    RealizeAppPalette();
  }
  Host().UpdateColorBar();
  if (doc.DepthIndex < 3) {
    Host().SetCurrentColor(2, PrimaryColor);
    Host().SetCurrentColor(3, SecondaryColor);
  } else {
    // True-colour documents take the colours the bar shows.
    TColor32 left = PrimaryColor, right = SecondaryColor;
    if (Host().ColorBarColors(left, right)) {
      PrimaryColor = left;
      SecondaryColor = right;
    }
  }
}

TMergeSettings TChildForm::MergeSettings() const {
  TMergeSettings m;
  m.Intensity = Host().Tools().Intensity;
  m.ChannelTabs = TabSet1->isVisible() || doc.DepthIndex == 4;
  m.AlphaTab = m.ChannelTabs && TabSet1->currentIndex() == 1;
  return m;
}

void TChildForm::ApplyToolChange() {
  // Nothing in here processes events, so input cannot reach the window half-way through; a
  // call from inside a command this one runs (Auto Cut) is not run twice.
  if (inToolChange_) return;
  FlagGuard busy(inToolChange_);
  ToolBoxState& tools = Host().Tools();
  Host().SetSaveButton(doc.Modified);
  if (tools.Tool != CloneTool) Host().SetStatus(2, "");
  CurrentTool = tools.Tool;
  ToolVariant = tools.Variant;
  // Also brings back a cursor hidden during a stroke (NoCursor), whatever ended the stroke.
  SetToolCursor();
  const bool pointer = tools.Tool == PointerTool;
  // With the pointer the objects take the mouse; with any other tool the canvas comes first.
  ImgView321->Route = pointer ? TImgView32::TPointerRoute::Layers : TImgView32::TPointerRoute::Canvas;
  if (!pointer) {
    TLayerCollection& layers = ImgView321->ObjectLayers;
    for (int i = 0; i < layers.Count(); ++i)
      if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i))) b->SetEditing(false);
  }
  const bool hadFloat = FloatLayer != nullptr;
  bool changed = false;
  try {
    // The pointer tool works on what is pending (a kept curve, a selection): nothing is merged.
    changed = EndPendingWork(*this, *this, doc, MergeSettings(), tools.Tool, tools.AutoCut, InFocusSync);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  if (!pointer) {
    // The rest of FlattenLayers: drawing objects committed, the image stored, the strip drawn.
    FlattenObjects();
    // A floating picture may have been the brush ("Use region as a Brush"): the tool's own again.
    if (hadFloat && !FloatLayer) MakeToolBrush(tools);
  }
  if (changed) UpdateUndoButtons();
  FollowToolBox(tools);
  if (tools.Tool != CloneTool) DropCloneSource(*this, doc.Canvas, Host());
  ShowToolPanels();
  RefreshView();
}

void TChildForm::ShowToolPanels() {
  const ToolBoxState& tools = Host().Tools();
  PanelRuleInputs panels;
  panels.Tool = tools.Tool;
  panels.Tag = tools.Variant;
  panels.Typing = Typing;
  panels.Floating = FloatLayer != nullptr || CurrentObject != nullptr;
  panels.Selection = Selection != nullptr;
  panels.SelectionIsRegion = Selection && Selection->DragState == 4;
  panels.GradientFill = doc.Canvas.GradientFill;
  // Every document takes a tool change; the panels follow the active one (or a window that
  // stands alone).
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (!frame || !frame->mdiArea() || frame->mdiArea()->activeSubWindow() == frame) Host().ShowToolPanels(panels);
}

bool TChildForm::SelectionScroll(AutoScrollState& state) const {
  if (!Selection) return false;
  const TFloatRect r = Selection->Location();
  state.left = r.Left;
  state.top = r.Top;
  state.right = r.Right;
  state.bottom = r.Bottom;
  state.dragState = Selection->DragState;
  state.scrollX = ImgView321->ScrollX();
  state.scrollY = ImgView321->ScrollY();
  state.maxScrollX = ImgView321->horizontalScrollBar()->maximum();
  state.maxScrollY = ImgView321->verticalScrollBar()->maximum();
  state.viewWidth = ImgView321->viewport()->width();
  state.viewHeight = ImgView321->viewport()->height();
  state.magnification = Magnification;
  return true;
}

void TChildForm::SetSelectionScroll(const AutoScrollState& state) {
  if (!Selection) return;
  ImgView321->SetScroll(int(state.scrollX), int(state.scrollY));
  Selection->SetLocation(TFloatRect{state.left, state.top, state.right, state.bottom});
  ImgView321Scroll();
  ImgView321->viewport()->update();
}

void TChildForm::FlashPixel(int x, int y) {
  // The cell blinks twice, in four phases of 300 ms, and ends as it was. A timer drives it so
  // the window stays responsive; it belongs to the window, so closing the window ends it.
  if (!flashTimer_) {
    flashTimer_ = new QTimer(this);
    flashTimer_->setInterval(300);
    connect(flashTimer_, &QTimer::timeout, this, [this] {
      if (++flashPhase_ >= 4) {
        flashTimer_->stop();
        flashAt_.reset();
        flashPhase_ = 0;
      }
      ImgView321->viewport()->update();
    });
  }
  flashAt_ = QPoint(x, y);
  flashPhase_ = 0;
  flashTimer_->start();
  ImgView321->viewport()->update();
}

void TChildForm::PaintFlash(QPainter& painter) const {
  if (!flashAt_ || flashPhase_ % 2 != 0) return;
  const int m = ImgView321->Scale();
  const int hs = ImgView321->ScrollX() / m, vs = ImgView321->ScrollY() / m;
  const QRect cell((flashAt_->x() - hs) * m, (flashAt_->y() - vs) * m, m, m);
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(cell, Qt::white);
  painter.restore();
}

std::optional<QPoint> TChildForm::StampPreviewAt() const {
  if (stampStroke_ || !StampLayerShown || StampLayer.Empty() || Host().Tools().Tool != StampTool) return {};
  return stampAt_;
}

void TChildForm::PaintStampPreview(QPainter& painter) const {
  const std::optional<QPoint> at = StampPreviewAt();
  if (!at) return;
  const int w = StampLayer.Width(), h = StampLayer.Height();
  const int z = ImgView321->Scale();
  const int left = (at->x() - w / 2) * z - ImgView321->ScrollX();
  const int top = (at->y() - h / 2) * z - ImgView321->ScrollY();
  painter.drawImage(QRect(left, top, w * z, h * z), ConstImageOf(StampLayer));
}

void TChildForm::StampStroke(bool running) {
  stampStroke_ = running;
  ImgView321->viewport()->update();
}

void TChildForm::PlaceStampAgain(int x, int y) {
  strokes_.PlaceStampAgain(x, y);
  RefreshView();
}

void TChildForm::HideBrushCursor() {
  if (!brushCursorShown_) return;
  brushCursorShown_ = false;
  ImgView321->viewport()->update();
}

bool TChildForm::SelectByFilling(int x, int y) {
  if (x < 0 || y < 0 || x >= doc.Canvas.Width() || y >= doc.Canvas.Height()) return false;
  if (!SelectAreaByFilling(*this, *this, doc, Host().Tools(), x, y)) return false;
  Host().HandBackTool(PointerTool, PointerTool);
  HandToPointerTool();
  return true;
}

int TChildForm::CanvasCursorId(int tool) {
  switch (tool) {
    case StampTool:
      return -1;
    case DrawingTool:
      return 5462;
    case RectangleTool:
      return 5466;
    case CircleTool:
      return 5465;
    case CloneTool:
      return 5473;
    case LineTool:
      return 5469;
    case filltool:
      return 5467;
    case EraseTool:
      return 5471;
    case TextTool:
      return 5470;
    case NeedleTool:
      return 5464;
    case SpecialTool:
      return 5468;
    case rect3dtool:
      return 5477;
    case MagnifyTool:
      return 5475;
    case EffectTool:
      return 5476;
    case SelectorTool:
      return 5472;
    case puttytool:
      return 5462;
    default:
      return 0;
  }
}

void TChildForm::SetToolCursor() {
  const int id = CanvasCursorId(Host().Tools().Tool);
  QWidget* canvas = ImgView321->viewport();
  if (id < 0)
    canvas->setCursor(Qt::BlankCursor);
  else if (id == 0)
    canvas->setCursor(Qt::ArrowCursor);
  else
    canvas->setCursor(ScreenCursor(id));
}

void TChildForm::RebuildBrush() { MakeDefaultBrush(Host().Tools()); }

void TChildForm::SetBrushTip(const TBitmap32& brush) {
  TipEdge = -1;  // a chosen brush keeps its own edge whatever the softness does
  MakeBrushTip(brush, Host().Tools());
}

bool TChildForm::LoadPaintImage(const std::string& file) {
  std::error_code ec;
  if (file.empty() || !std::filesystem::exists(file, ec)) return false;
  Host().SetSaveButton(doc.Modified);
  try {
    const ToolBoxState& tools = Host().Tools();
    Source() = ReadPaintImageSource(file, doc.Canvas, tools);
    TBitmap32& source = Source();
    if (tools.ImageTint) source.Tint(PrimaryColor);
    if (tools.ImageEmboss && !source.Empty()) {
      // The tip keeps the picture as it was; the light writes its height map into a scratch
      // of its own so the tip is not overwritten. The brush's own tip waits for the emboss
      // to go off.
      if (TipBeforeEmboss.Empty()) {
        TipBeforeEmboss = Tip();
        TipBeforeEmboss.OnChange = nullptr;
      }
      Tip() = source;
      TBitmap32 heights;
      source.ApplyLighting(heights, source.Width() / 2, source.Height() / 2, source.Width(), source.Height(),
                           tools.ImageColorIntensity, 0, 0, source.Width() - 1, source.Height() - 1, PrimaryColor,
                           false);
    } else if (!TipBeforeEmboss.Empty()) {
      Tip() = TipBeforeEmboss;
      TipBeforeEmboss = TBitmap32();
    }
    return true;
  } catch (const std::exception& e) {
    // The document stays open: only the paint image could not be prepared.
    ShowExceptionMessage(e);
    return false;
  }
}

// ---- Pointer dispatch ----

QPoint TChildForm::ViewToImage(int X, int Y, int shift, bool release, bool move) const {
  const double m = Magnification;
  const int H = ImgView321->ScrollX(), V = ImgView321->ScrollY();
  const int half = release ? slider1->value() / 2 : int(Trunc(m / 2));
  int x = int(Round((X + H - half) / m));
  int y = int(Round((Y + V - half) / m));
  const ToolBoxState& tools = Host().Tools();
  if (tools.SnapToGrid) {
    int gx = tools.GridX, gy = tools.GridY;
    if (gx == 0 || gy == 0) {
      if (move || release) {
        gx = gx == 0 ? 1 : gx;
        gy = gy == 0 ? 1 : gy;
      }
    }
    if (gx != 0) x = int(Div(x + Div(gx, 2), gx) * gx);
    if (gy != 0) y = int(Div(y + Div(gy, 2), gy) * gy);
  }
  if ((move || release) && (shift & Qt::AltModifier)) {
    x = int(Div(x, 4) * 4 + Mod(BandStartX, 4));
    y = int(Div(y, 4) * 4 + Mod(BandStartY, 4));
  }
  return {x, y};
}

TToolEvent TChildForm::ToolEvent(int button, int shift, QPoint p) const {
  TToolEvent e;
  e.Button = button;
  e.Shift = shift;
  e.X = p.x();
  e.Y = p.y();
  e.AlphaEditing = AlphaEditing();
  e.AlphaTabShown = TabSet1->isVisible() && TabSet1->currentIndex() == 1;
  return e;
}

void TChildForm::PaintBox1MouseDown(int button, int shift, int X, int Y) {
  if (Host().Tools().NoCursor) ImgView321->viewport()->setCursor(Qt::BlankCursor);
  const QPoint p = ViewToImage(X, Y, shift, false, false);
  if (strokes_.Press(ToolEvent(button, shift, p)) == TStrokeDriver::TPress::Painted) {
    RefreshView();
    // A fill leaves its undo step at the press.
    UpdateUndoButtons();
  }
}

void TChildForm::PaintBox1MouseMove(int shift, int X, int Y) {
  ToolBoxState& tools = Host().Tools();
  strokes_.MirrorFromCenter();
  QPoint p = ViewToImage(X, Y, shift, false, true);
  Host().SetStatus(1, "X:" + std::to_string(p.x()) + " Y:" + std::to_string(p.y()));
  if (AlphaEditing() || tools.Tool == NeedleTool) {
    const TColor32 c = doc.Canvas.PixelS(p.x(), p.y());
    auto number = [&](int v) {
      if (!tools.StatusIsHex) return std::to_string(v);
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", v);
      return std::string(hex);
    };
    if (AlphaEditing())
      Host().SetStatus(2, "Alpha:" + number(AlphaOf(c)));
    else
      Host().SetStatus(2, "R:" + number(RedOf(c)) + " G:" + number(GreenOf(c)) + " B:" + number(BlueOf(c)));
  }
  // The brush preview follows the pointer for the brush-type tools.
  const bool brushTool = tools.Tool == DrawingTool || tools.Tool == EraseTool || tools.Tool == CloneTool ||
                         tools.Tool == puttytool || tools.Tool == SpecialTool || tools.Tool == EffectTool ||
                         (tools.Tool == LineTool && tools.Variant == 0);
  const bool show = tools.ShowShadow && brushTool;
  if (show || brushCursorShown_) {
    brushCursorShown_ = show;
    brushCursorAt_ = p;
    ImgView321->viewport()->update();
  }
  // The clip-art preview follows the pointer while no button is down.
  if (tools.Tool == StampTool && !MouseIsDown) {
    stampAt_ = p;
    ImgView321->viewport()->update();
  }
  TToolEvent e = ToolEvent(0, shift, p);
  e.FromView = true;
  e.ViewX = X;
  e.ViewY = Y;
  strokes_.Move(e);
  // While a band is dragged out the status shows its place and size in image pixels.
  if (MouseIsDown && Selection && Selection->Visible()) {
    const double m = std::max(1.0f, Magnification);
    const TFloatRect l = Selection->Location();
    auto n = [](double v) { return std::to_string(int(std::lround(v))); };
    Host().SetStatus(1, "X:" + n(l.Left / m) + " Y:" + n(l.Top / m) + " W:" + n((l.Right - l.Left) / m) +
                            " H:" + n((l.Bottom - l.Top) / m));
  }
}

void TChildForm::PaintBox1MouseUp(int button, int shift, int X, int Y) {
  const bool snapshot = strokes_.Release(ToolEvent(button, shift, ViewToImage(X, Y, shift, true, false)));
  if (Host().Tools().Tool != StampTool) ApplyToolChange();
  // A stroke of a tool whose actions are built leaves one snapshot, taken at its end.
  if (snapshot) {
    strokes_.CommitStroke();
    PaintBox3->update();
    UpdateUndoButtons();
  }
  RefreshView();
}

// ---- Closing ----

bool TChildForm::FormCloseQuery() {
  bool canClose = true;
  FlattenLayers();
  // Text still typed (the text tool keeps it floating) is unsaved work, as Save's enabling says.
  if (DocumentModified()) {
    int answer = AskYesNoCancel("Save Icon",
                                Caption().toStdString() + "\r" + "has been modified. Do you want to save the changes?");
    canClose = answer == mrYes || answer == mrNo;
    if (answer == mrYes) {
      if (HasModuleExtension(Caption())) {
        if (AskYesNo("Save Icon",
                     "You are about to place an icon into an executable file, which\rmay damage that file. You "
                     "may wish to cancel this operation\rand save a backup of the file before proceeding\r\r"
                     "Replace existing: " +
                         Caption().toStdString() + "?")) {
          try {
            std::vector<int> all(static_cast<size_t>(doc.ImageCount()));
            for (int i = 0; i < doc.ImageCount(); ++i) all[static_cast<size_t>(i)] = i;
            EditorServices().ReplaceIconsInModule(*this, all);
          } catch (const std::exception& e) {
            ShowExceptionMessage(e);
          }
        }
      } else {
        EditorServices().SaveByKind(*this);
      }
      if (doc.Modified) canClose = false;
    }
  }
  return canClose;
}

void TChildForm::closeEvent(QCloseEvent* e) {
  if (!closeAnswered_ && !FormCloseQuery()) {
    e->ignore();
    return;
  }
  // The last document leaves the main window's document buttons disabled.
  QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  if (!area || area->subWindowList().size() <= 1) {
    Host().SetUndoButtons(false, false);
    Host().SetSaveButton(false);
  }
  // A transition still adding frames stops before the window goes.
  StopFrameTransition();
  e->accept();
}

// ---- Canvas view: rulers, preview pane and canvas menu ----

void TChildForm::ImgView321Scroll() {
  RsRuler1->SetStart(-ImgView321->ScrollX());
  RsRuler2->SetStart(-ImgView321->ScrollY());
  PaintBox2->update();
}

bool TChildForm::EnlargedPreview() const { return SpeedButton1->isChecked(); }

void TChildForm::PaintBox2Paint(QPainter& painter) {
  const ToolBoxState& tools = Host().Tools();
  const QColor bk = QColor::fromRgb(tools.BkColor | 0xFF000000u);
  const int pw = PaintBox2->width(), ph = PaintBox2->height();
  const TBitmap32& c = doc.Canvas;
  if (c.Empty()) {
    painter.fillRect(0, 0, pw, ph, bk);
    return;
  }
  const TColor32 paper = tools.PaperColor | 0xFF000000u;
  const int view = TabSet1->isVisible() ? TabSet1->currentIndex() : 0;
  // What the pane shows of a pixel: its alpha as grey, or the pixel over the paper colour.
  auto shown = [&](TColor32 px) -> TColor32 {
    const uint8_t a = AlphaOf(px);
    if (view == 1) return MakeColor32(a, a, a);
    if (a == 0) return paper;
    if (view == 2 || (doc.DepthIndex == 4 && a < 255)) return BlendOver(px | 0xFF000000u, paper, a);
    return px | 0xFF000000u;
  };
  if (!EnlargedPreview()) {
    if (c.Width() < pw || c.Height() < ph) painter.fillRect(0, 0, pw, ph, bk);
    const int z = std::max(1, int(Magnification));
    const int a = StandardPreviewOrigin(ImgView321->ScrollX(), z, c.Width(), pw);
    const int b = StandardPreviewOrigin(ImgView321->ScrollY(), z, c.Height(), ph);
    const int w = std::min(pw, c.Width() - a), h = std::min(ph, c.Height() - b);
    QImage img(std::max(1, w), std::max(1, h), QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<TColor32*>(img.scanLine(y));
      for (int x = 0; x < w; ++x) row[x] = shown(c.Pixel(a + x, b + y));
    }
    if (w > 0 && h > 0) painter.drawImage(0, 0, img);
    return;
  }
  // The enlarged neighbourhood of the pointer; a small image sits in a dark-grey field.
  TBitmap32 work;
  const TBitmap32& src = EnlargedPreviewWorkBitmap(c, work) ? work : c;
  int a = 0, b = 0;
  TPreviewOffsetInput in;
  in.mouseIsDown = MouseIsDown;
  in.scrollX = ImgView321->ScrollX();
  in.scrollY = ImgView321->ScrollY();
  in.magnification = std::max(1, int(Magnification));
  EnlargedPreviewOffsets(in, a, b);
  const TPreviewRect s = EnlargedPreviewSource(src.Width(), src.Height(), BandEndX, BandEndY, a, b);
  QImage img(s.right - s.left, s.bottom - s.top, QImage::Format_ARGB32);
  const bool inImage = &src == &c;
  for (int y = s.top; y < s.bottom; ++y) {
    auto* row = reinterpret_cast<TColor32*>(img.scanLine(y - s.top));
    for (int x = s.left; x < s.right; ++x) {
      const bool field = !inImage && (x >= c.Width() || y >= c.Height());
      row[x - s.left] = field ? kPreviewFieldColor : shown(src.Pixel(x, y));
    }
  }
  painter.fillRect(0, 0, pw, ph, bk);
  painter.drawImage(QRect(0, 0, pw - 1, ph - 1), img);
  const TPreviewRect m = EnlargedPreviewMarker(s, BandEndX, BandEndY, a, b, pw, ph);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(Qt::black);
  painter.drawRect(m.left - 1, m.top - 1, m.right - m.left + 1, m.bottom - m.top + 1);
  painter.setPen(Qt::white);
  painter.drawRect(m.left, m.top, m.right - m.left - 1, m.bottom - m.top - 1);
}

void TChildForm::PaintBox2MouseDown(int X, int Y) {
  PreviewDragging = true;
  PreviewDragX = X;
  PreviewDragY = Y;
}

void TChildForm::PaintBox2MouseMove(int X, int Y) {
  if (!PreviewDragging) return;
  const int dx = PreviewDragScroll(X - PreviewDragX, Magnification);
  const int dy = PreviewDragScroll(Y - PreviewDragY, Magnification);
  ImgView321->SetScroll(ImgView321->ScrollX() + dx, ImgView321->ScrollY() + dy);
  PreviewDragX = X;
  PreviewDragY = Y;
  ImgView321Scroll();
}

void TChildForm::PaintBox2MouseUp(int, int) { PreviewDragging = false; }

QMenu& TChildForm::CanvasMenu() {
  if (PopupMenu1) return *PopupMenu1;
  PopupMenu1 = new QMenu(this);
  auto* units = new QActionGroup(PopupMenu1);
  Inches1 = PopupMenu1->addAction("Inches", this, [this] { SetRulerUnits(ruInches); });
  Centimeters1 = PopupMenu1->addAction("Centimeters", this, [this] { SetRulerUnits(ruCentimeters); });
  Pixels1 = PopupMenu1->addAction("Pixels", this, [this] { SetRulerUnits(ruPixels); });
  for (QAction* a : {Inches1, Centimeters1, Pixels1}) {
    a->setCheckable(true);
    units->addAction(a);
  }
  Inches1->setChecked(true);
  PopupMenu1->addSeparator();
  ShowRulers1 = PopupMenu1->addAction("Show Rulers", this, [this] { ShowRulersClick(); });
  ShowGuideLines1 = PopupMenu1->addAction("Show Guide Lines", this, [this] { ShowGuideLinesClick(); });
  ChangeDPI1 = PopupMenu1->addAction("Change DPI", this, [this] { ChangeDpiClick(); });
  PopupMenu1->addSeparator();
  ExpandIconView1 = PopupMenu1->addAction("Expand Icon View", this, [this] { EditorServices().ExpandIconView(*this); });
  AutoResize1 = PopupMenu1->addAction("Auto Resize", this, [this] { AutoResizeClick(); });
  SetBackgroundColor1 = PopupMenu1->addAction("Set Background Color", this, [this] { SetBackgroundColorClick(); });
  ShowPreviewPanel1 = PopupMenu1->addAction("Show Preview Panel", this, [this] { ShowPreviewPanelClick(); });
  // The check marks follow the state; the handlers toggle it themselves.
  for (QAction* a : {ShowRulers1, ShowGuideLines1, ExpandIconView1, AutoResize1, ShowPreviewPanel1})
    a->setCheckable(true);
  ShowRulers1->setChecked(true);
  ShowPreviewPanel1->setChecked(true);
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
  return *PopupMenu1;
}

void TChildForm::PopupMenu1Popup() {
  const ToolBoxState& tools = Host().Tools();
  ExpandIconView1->setChecked(EditorServices().IconViewExpanded(*this));
  AutoResize1->setEnabled(!tools.MaxImage);
  AutoResize1->setChecked(tools.AutoResize);
}

void TChildForm::SetRulerUnits(int units) {
  const auto u = TRulerUnits(std::clamp(units, 0, 2));
  RsRuler1->SetUnits(u);
  RsRuler2->SetUnits(u);
  RsRulerCorner1->SetUnits(u);
  if (PopupMenu1) (u == ruInches ? Inches1 : u == ruCentimeters ? Centimeters1 : Pixels1)->setChecked(true);
}

void TChildForm::ShowRulersClick() {
  // A QAction toggles its check before the handler runs; the state lives in the check.
  const bool on = ShowRulers1->isChecked();
  RsRuler1->setVisible(on);
  RsRuler2->setVisible(on);
  RsRulerCorner1->setVisible(on);
  EPanel1->setFixedWidth(on ? 81 : 90);
}

void TChildForm::ShowGuideLinesClick() {
  const bool on = ShowGuideLines1->isChecked();
  RsRuler1->SetHairLine(on);
  RsRuler2->SetHairLine(on);
}

void TChildForm::ChangeDpiClick() {
  TdpiForm form(this);
  form.SpinEdit1->setValue(RsRuler1->Dpi());
  form.SpinEdit2->setValue(RsRuler2->Dpi());
  if (EditorServices().RunDpiForm(form) != 1) return;
  RsRuler1->SetDpi(double(Round(form.SpinEdit1->value())));
  RsRuler2->SetDpi(double(Round(form.SpinEdit2->value())));
}

void TChildForm::AutoResizeClick() { Host().Tools().AutoResize = AutoResize1->isChecked(); }

void TChildForm::SetBackgroundColorClick() {
  ToolBoxState& tools = Host().Tools();
  TColor32 color = tools.BkColor;
  if (!EditorServices().PickBackgroundColor(color)) return;
  tools.BkColor = color;
  PaintBox2->update();
  PaintBox3->update();
}

void TChildForm::ShowPreviewPanelClick() { EPanel1->setVisible(ShowPreviewPanel1->isChecked()); }

bool TChildForm::eventFilter(QObject* watched, QEvent* event) {
  if (ImgView321 && watched == ImgView321->viewport()) {
    // Off the canvas the clip-art preview no longer stands where a click would stamp.
    if (event->type() == QEvent::Leave && stampAt_) {
      stampAt_.reset();
      ImgView321->viewport()->update();
    }
    return false;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::RightButton) {
      CanvasMenu().popup(e->globalPosition().toPoint());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Dropping another document's image ----

bool TChildForm::PaintBox1DragOver(const TChildForm* source) const { return source && source != this; }

void TChildForm::PaintBox1DragDrop(TChildForm& source) {
  if (!PaintBox1DragOver(&source) || source.doc.Canvas.Empty()) return;
  const int colors = ColorCountOfDepthIndex(source.doc.DepthIndex);
  doc.StoreCurrentImage();
  tMultiRec& rec =
      doc.AddImage(source.doc.Canvas.Width(), source.doc.Canvas.Height(), colors, -1, Host().Tools().PaperColor);
  rec.Image.Assign(source.doc.Canvas);
  rec.Image.OnChange = nullptr;
  doc.RenumberImages();
  rec.Palette = source.doc.DocPalette;
  doc.DocPalette = source.doc.DocPalette;
  rec.Modified = true;
  // The new image is unsaved work: closing must ask.
  doc.Modified = true;
  LoadImageIntoCanvas(rec.Position - 1);
  PaintBox3->update();
  PushUndo();
}

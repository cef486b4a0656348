/*
 * Builds the window the decoration dialogs share and keeps its two floating layers in step with
 * the zoomed, scrolled view. Paper, BackColor and Image322 must be filled before ShowPictures,
 * which hands them to the view and the image layer. The zoom buttons set the view's scale and then
 * call the subclass's SpeedButton3Click to place the layers again. LayerAnswer copies out a
 * layer's picture, place and zoom. The Effects button gets no connection here, so a subclass has
 * to make it.
 */
#include "effects/decoration_preview.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "editor/img_view32.h"
#include "paint/bitmap_layer.h"

QSlider* MakeGaugeBar(QWidget* parent, const char* name, int lo, int hi, int value) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  // The range goes first: a fresh QSlider runs from 0 to 99, so a value of 255 set before it would
  // end up as 99.
  bar->setRange(lo, hi);
  bar->setValue(value);
  return bar;
}

TDecorationPreview::TDecorationPreview(QWidget* parent, const char* caption, int viewWidth, const char* editCaption,
                                       int helpTopic)
    : QDialog(parent) {
  setWindowTitle(caption);
  ImgView321 = new TImgView32(this);
  ImgView321->setObjectName("ImgView321");
  ImgView321->setGeometry(8, 8, viewWidth, 162);
  ImgView321->ShowGrid = false;
  ImgView321->HasAlpha = true;
  // Both layers are shown and take the pointer, but are not edited until asked.
  for (TBitmapLayer** layer : {&BehindLayer, &FrontLayer}) {
    *layer = &ImgView321->ObjectLayers.Add<TBitmapLayer>();
    (*layer)->SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS);
    (*layer)->SetEditing(false);
    (*layer)->Kind = 0;
  }
  // Scrolling does not go through FollowScale, so the shift is taken again before each paint;
  // otherwise the layers would keep the offsets from before the scroll.
  ImgView321->OnBeforePaint = [this] {
    ImgView321->ObjectLayers.ShiftX = ViewX();
    ImgView321->ObjectLayers.ShiftY = ViewY();
  };
  // The virtual is called when the event comes, long after construction, so the subclass's
  // BehindDropped runs.
  BehindLayer->OnMouseUp = [this](TCustomLayer&, TMouseButton, TShiftState, int, int) { BehindDropped(); };
  // The view starts at 8, so with a width of 200 it ends at 208 and the controls start at 220, a
  // gap of 12 pixels.
  controlsLeft_ = viewWidth + 20;
  const int l = controlsLeft_;
  auto button = [this](const char* name, const char* text, const char* hint, int x, int y, int w) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setGeometry(x, y, w, 24);
    return b;
  };
  SpeedButton3 = button("SpeedButton3", "Center", "Center icon", 8, 176, 54);
  SpeedButton2 = button("SpeedButton2", "+", "Zoom In", 66, 176, 24);
  SpeedButton4 = button("SpeedButton4", "-", "Zoom Out", 94, 176, 24);
  CheckBox1 = new QCheckBox(editCaption, this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(8, 204, 160, 20);
  auto* label = new QLabel("Icon Intensity:", this);
  label->setGeometry(8, 228, 160, 16);
  GaugeBar4 = MakeGaugeBar(this, "GaugeBar4", 0, 255, 255);
  GaugeBar4->setGeometry(8, 246, 160, 20);
  BitBtn4 = new QPushButton("Effects", this);
  BitBtn4->setObjectName("BitBtn4");
  BitBtn4->setToolTip("Apply Effects to image before making an icon");
  BitBtn4->setAutoDefault(false);
  BitBtn4->setGeometry(l, 236, 90, 26);
  auto push = [this, l](const char* name, const char* text, int x) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setGeometry(l + x, 274, 76, 26);
    return b;
  };
  NeoBitBtn1 = push("NeoBitBtn1", "OK", 0);
  NeoBitBtn2 = push("NeoBitBtn2", "Cancel", 82);
  NeoBitBtn3 = push("NeoBitBtn3", "&Help", 164);
  // Auto-default is off on the other push buttons made here, so Enter still means OK when one of
  // them has the focus.
  NeoBitBtn1->setDefault(true);
  resize(l + 250, 310);
  connect(NeoBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(NeoBitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // OnHelp is looked up at the click, so the opener may set it after construction; while it is
  // unset, Help does nothing.
  connect(NeoBitBtn3, &QPushButton::clicked, this, [this, helpTopic] {
    if (OnHelp) OnHelp(helpTopic);
  });
  // Connected only after the controls have their starting values, so building the window runs none
  // of these handlers.
  connect(SpeedButton2, &QToolButton::clicked, this, &TDecorationPreview::ZoomIn);
  connect(SpeedButton4, &QToolButton::clicked, this, &TDecorationPreview::ZoomOut);
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(CheckBox1, &QCheckBox::toggled, this, &TDecorationPreview::CheckBox1Click);
  connect(GaugeBar4, &QSlider::valueChanged, this, &TDecorationPreview::GaugeBar4Change);
}

// The view is a child widget and is deleted later, by the QWidget destructor. Clearing here drops
// the layers, and the callback that captured this, while the dialog's own members still exist.
TDecorationPreview::~TDecorationPreview() { ImgView321->ObjectLayers.Clear(); }

// A caption and its bar take 36 pixels: with top 8 the bar covers 24 to 44, and the next caption
// can start at 44. The caller connects the returned bar.
QSlider* TDecorationPreview::AddBar(const char* name, const char* caption, int lo, int hi, int value, int top) {
  auto* label = new QLabel(caption, this);
  label->setGeometry(controlsLeft_, top, 240, 16);
  QSlider* bar = MakeGaugeBar(this, name, lo, hi, value);
  bar->setGeometry(controlsLeft_, top + 16, 240, 20);
  return bar;
}

// The sign flips because scrolling right moves the image left: a scroll of 30 puts its left edge
// at -30.
float TDecorationPreview::ViewX() const { return -float(ImgView321->ScrollX()); }
float TDecorationPreview::ViewY() const { return -float(ImgView321->ScrollY()); }
int TDecorationPreview::Zoom() const { return ImgView321->Scale(); }

void TDecorationPreview::ShowPictures(const TBitmap32& behind, const TFloatRect& behindAt, const TFloatRect& iconAt) {
  ImgView321->SetBitmap(&Paper);
  ImgView321->PaperColor = BackColor;
  BehindLayer->AssignBitmap(behind);
  BehindLayer->SetLocation(behindAt);
  FrontLayer->AssignBitmap(Image322);
  FrontLayer->SetLocation(iconAt);
}

DecorationLayer TDecorationPreview::LayerAnswer(const TBitmapLayer& layer) const {
  DecorationLayer out;
  out.bitmap.Assign(*layer.Bitmap);
  out.location = layer.Location();
  // Fractions are cut off and the result is held at 1 or more, so a layer zoom of 0 is answered as
  // 1.
  out.zoom = std::max(1, int(layer.Zoom));
  return out;
}

// ZoomIn and ZoomOut do not call this, so it falls to the subclass when it places the layers
// again.
void TDecorationPreview::FollowScale() {
  const int z = Zoom();
  TLayerCollection& layers = ImgView321->ObjectLayers;
  layers.ScaleX = layers.ScaleY = float(z);
  layers.ShiftX = ViewX();
  layers.ShiftY = ViewY();
  for (TBitmapLayer* layer : {BehindLayer, FrontLayer}) {
    layer->Zoom = float(z);
    // At scale 1 locations count in view pixels, from 2 on in image pixels, so a rectangle has to
    // be set in the unit that fits the current scale.
    layer->SetScaled(z > 1);
  }
}

void TDecorationPreview::ZoomIn() {
  // The scale changes first, so that the placing that follows reads the new Zoom.
  ImgView321->SetScale(Zoom() + 1);
  SpeedButton3Click();
}

void TDecorationPreview::ZoomOut() {
  // Steps down but stops at 1: 3 becomes 2, 2 becomes 1, and 1 stays.
  ImgView321->SetScale(Zoom() > 2 ? Zoom() - 1 : 1);
  SpeedButton3Click();
}

void TDecorationPreview::CheckBox1Click() {
  const bool on = CheckBox1->isChecked();
  BehindLayer->SetEditing(on);
  // Only while edited is the layer behind on top, where it can be taken.
  if (on)
    BehindLayer->BringToFront();
  else
    BehindLayer->SendToBack();
  ImgView321->viewport()->update();
}

// Changes only the image layer, not the one behind. LayerAnswer copies no intensity, so it has to
// be read from the slider.
void TDecorationPreview::GaugeBar4Change() {
  FrontLayer->SetIntensity(GaugeBar4->value());
  ImgView321->viewport()->update();
}

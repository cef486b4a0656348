/*
 * Builds a drop shadow from a picture's silhouette or from a gradient, and runs the dialog that
 * adjusts it. Prepare loads the picture and places the layers; after that the controls either move
 * the shadow layer through ApplyOffset or repaint it through BuildShadow. Image322 holds the
 * silhouette that each rebuild starts from, and ShadowOrigin the place that offsets are measured
 * from. RunShadowDialog supplies the colour and gradient pickers, prepares the form and returns
 * its answer once it is accepted.
 */
#include "effects/shadow_form.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include "common/mf_shape.h"
#include "editor/img_view32.h"
#include "effects/color_palette.h"
#include "effects/gradient_form.h"
#include "effects/style_folder.h"
#include "paint/bitmap_layer.h"
#include "paint/layer_geometry.h"

namespace {

// The position in this list is the direction code: ComboBox1 is filled in this order, and the two
// sign tables below are indexed by it, so all three have to change together.
constexpr const char* kDirections[] = {"Bottom Right", "Bottom",    "Bottom Left", "Left",           "Top Left",
                                       "Top",          "Top Right", "Right",       "Directly Behind"};
// Signs for each direction, with y growing downwards; the last entry, 0 and 0, leaves the shadow
// directly behind.
constexpr int kDirectionX[] = {1, 0, -1, -1, -1, 0, 1, 1, 0};
constexpr int kDirectionY[] = {1, 1, 1, 0, -1, -1, -1, 0, 0};

QPoint BelowLeft(QWidget* w) { return w->mapToGlobal(QPoint(0, w->height())); }

}  // namespace

// Diagonals move the full distance on both axes: direction 2 at distance 8 gives (-8, 8). A code
// outside the list, such as the -1 of a combo box with no selection, gives no offset.
TPoint ShadowDirectionOffset(int direction, int distance) {
  if (direction < 0 || direction > 8) return {0, 0};
  return {kDirectionX[direction] * distance, kDirectionY[direction] * distance};
}

// The result is twice the source's size, leaving a margin for the blur to spread into. The shape
// is first painted in grey on black, and the grey then becomes the shadow's alpha.
TBitmap32 BuildShadowPicture(const TBitmap32& source, const ShadowShape& shape) {
  const int w = source.Width(), h = source.Height();
  TBitmap32 out(2 * w, 2 * h);
  if (out.Empty()) return out;
  // Brightness is turned round: 0 gives grey 255, the strongest shadow, while 255 gives black and
  // thus no shadow at all. A brightness of 55 gives grey 200.
  const int s = 255 - std::clamp(shape.brightness, 0, 255);
  const TColor32 shade = MakeColor32(uint8_t(s), uint8_t(s), uint8_t(s));
  TBitmap32 mask(2 * w, 2 * h);
  if (!shape.useGradient) {
    // Every pixel with any alpha is inside the silhouette, however faint.
    mask.Clear(0xFF000000);
    // Halves are whole numbers: a source 101 wide starts at column 50 of 202, leaving 50 columns
    // on the left and 51 on the right.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (AlphaOf(source.Pixel(x, y)) > 0) mask.SetPixel(x + w / 2, y + h / 2, shade);
    if (shape.fuzziness > 0) {
      TBitmap32 passes(mask);
      // Capped at 32, the top of the fuzziness bar, for callers that pass a shape of their own.
      mask.Blur(passes, std::min(shape.fuzziness, 32), 0, 0);
    }
  } else {
    // The source's pixels are not read in this branch; only its size counts, and fuzziness has no
    // effect.
    mask.Clear(0xFF000000);
    mask.GradientStyle = shape.gradientStyle;
    mask.FillGradient(mask, Color32ToWinColor(shade), clBlack, w, h);
  }
  // The colour's own alpha is dropped, so the mask alone decides how opaque each pixel is.
  const TColor32 rgb = shape.color & 0x00FFFFFFu;
  for (int y = 0; y < out.Height(); ++y) {
    TColor32* d = out.ScanLine(y);
    const TColor32* m = mask.ScanLine(y);
    for (int x = 0; x < out.Width(); ++x) d[x] = rgb | (TColor32(Intensity(m[x])) << 24);
  }
  return out;
}

// Shows the silhouette as an opaque grey picture, so that effects working on colours can change
// it; BlackWithIntensityAlpha turns the result back.
TBitmap32 AlphaAsGrey(const TBitmap32& source) {
  TBitmap32 out(source.Width(), source.Height());
  for (int y = 0; y < source.Height(); ++y)
    for (int x = 0; x < source.Width(); ++x) {
      const uint8_t a = AlphaOf(source.Pixel(x, y));
      out.SetPixel(x, y, MakeColor32(a, a, a));
    }
  return out;
}

// The colour can be plain black because BuildShadowPicture looks only at whether alpha is above 0.
// Whatever an effect leaves brighter than black therefore counts as inside the silhouette.
TBitmap32 BlackWithIntensityAlpha(const TBitmap32& result) {
  TBitmap32 out(result.Width(), result.Height());
  for (int y = 0; y < result.Height(); ++y)
    for (int x = 0; x < result.Width(); ++x) out.SetPixel(x, y, TColor32(Intensity(result.Pixel(x, y))) << 24);
  return out;
}

TShadowform::TShadowform(QWidget* parent) : TDecorationPreview(parent, "Shadow", 162, "Edit Shadow", 3250) {
  setObjectName("Shadowform");
  ShadowLayer = BehindLayer;
  IconLayer = FrontLayer;
  GaugeBar1 = AddBar("GaugeBar1", "Shadow Offset:", 1, 30, 2, 8);
  auto* dirLabel = new QLabel("Direction:", this);
  dirLabel->setGeometry(controlsLeft_, 46, 80, 16);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  for (const char* d : kDirections) ComboBox1->addItem(d);
  ComboBox1->setGeometry(controlsLeft_ + 80, 44, 160, 22);
  GaugeBar2 = AddBar("GaugeBar2", "Shadow Fuzziness:", 0, 32, 2, 72);
  GaugeBar3 = AddBar("GaugeBar3", "Shadow Brightness. . .", 0, 255, 10, 110);
  auto* colorLabel = new QLabel("Color:", this);
  colorLabel->setGeometry(controlsLeft_, 152, 50, 16);
  MFShape5 = new TMFShape(this);
  MFShape5->setObjectName("MFShape5");
  MFShape5->setGeometry(controlsLeft_ + 50, 150, 40, 20);
  MFShape5->SetColor(clBlack);
  MFShape5->SetColor2(clBlack);
  SpeedButton5 = new QToolButton(this);
  SpeedButton5->setObjectName("SpeedButton5");
  SpeedButton5->setText("v");
  SpeedButton5->setToolTip("Select from entire color palette");
  SpeedButton5->setGeometry(controlsLeft_ + 92, 150, 20, 20);
  auto* shapeLabel = new QLabel("Shape:", this);
  shapeLabel->setGeometry(controlsLeft_, 184, 50, 16);
  ComboBox2 = new QComboBox(this);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->addItems({"Use Image", "Use Gradient"});
  ComboBox2->setGeometry(controlsLeft_ + 50, 182, 130, 22);
  SpeedButton9 = new QToolButton(this);
  SpeedButton9->setObjectName("SpeedButton9");
  SpeedButton9->setText("...");
  SpeedButton9->setToolTip("Predefined Gradients (can not adjust gradient)");
  SpeedButton9->setGeometry(controlsLeft_ + 184, 182, 24, 22);
  // Hidden until BuildShadow finds the gradient shape chosen.
  SpeedButton9->hide();
  // Connected after the combo boxes are filled, since adding the first item changes the current
  // index and would run a handler too early. Offset and direction only move the layer; the other
  // controls repaint it.
  connect(GaugeBar1, &QSlider::valueChanged, this, [this] { ApplyOffset(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ApplyOffset(); });
  for (QSlider* bar : {GaugeBar2, GaugeBar3}) connect(bar, &QSlider::valueChanged, this, [this] { BuildShadow(); });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { BuildShadow(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { RunReported([this] { SpeedButton5Click(); }); });
  connect(SpeedButton9, &QToolButton::released, this, [this] { RunReported([this] { SpeedButton9MouseUp(); }); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { RunReported([this] { BitBtn4Click(); }); });
}

TColor32 TShadowform::ShadowColor() const { return WinColorToColor32(MFShape5->Color()); }

void TShadowform::Prepare(const DecorationRequest& request) {
  // A request without an image runs the same path with an empty bitmap, and BuildShadow later
  // stops on it.
  static const TBitmap32 kNone;
  const TBitmap32& image = request.image ? *request.image : kNone;
  const int w = image.Width(), h = image.Height();
  ImageWidth = w;
  ImageHeight = h;
  BackColor = request.paper;
  Image1 = DoubleSizeShadowPicture(image);
  Image321.Assign(Image1);
  Image322.Assign(image);
  Paper.SetSize(w, h);
  Paper.Clear(request.paper | 0xFF000000u);
  const float x0 = ViewX(), y0 = ViewY();
  // The shadow's rectangle starts half a picture up and left of the image and is twice its size: a
  // width of 100 at x0 = 50 spans 0 to 200.
  ShowPictures(Image1, {x0 - w / 2, y0 - h / 2, x0 - w / 2 + 2 * w, y0 - h / 2 + 2 * h}, {x0, y0, x0 + w, y0 + h});
  SpeedButton3Click();
}

ShadowAnswer TShadowform::Answer() const {
  ShadowAnswer a;
  a.shadow = LayerAnswer(*ShadowLayer);
  a.icon = LayerAnswer(*IconLayer);
  a.iconIntensity = IconLayer->Intensity;
  a.color = ShadowColor();
  a.viewX = ViewX();
  a.viewY = ViewY();
  return a;
}

void TShadowform::showEvent(QShowEvent* e) {
  TDecorationPreview::showEvent(e);
  // A new look every time the dialog opens: the offset to the bottom right, the image's
  // silhouette. The origin stays where Center icon put it, before the offset.
  const QSignalBlocker b1(ComboBox1), b2(ComboBox2);
  ComboBox1->setCurrentIndex(0);
  ComboBox2->setCurrentIndex(0);
  ApplyOffset();
  BuildShadow();
}

void TShadowform::BuildShadow(int style) {
  ShadowShape shape;
  shape.color = ShadowColor();
  shape.fuzziness = GaugeBar2->value();
  shape.brightness = GaugeBar3->value();
  shape.useGradient = ComboBox2->currentIndex() == 1;
  shape.gradientStyle = style;
  // Comes before the empty check, so the button follows the shape box even when there is no
  // picture.
  SpeedButton9->setVisible(shape.useGradient);
  if (Image322.Empty()) return;
  ShadowLayer->AssignBitmap(BuildShadowPicture(Image322, shape));
  ImgView321->viewport()->update();
}

// Measured from ShadowOrigin and not from the layer's present place, so repeated calls do not add
// up: origin (10, 10) with "Bottom" at 5 gives (10, 15) every time. The layer keeps its size.
void TShadowform::ApplyOffset() {
  const TPoint d = ShadowDirectionOffset(ComboBox1->currentIndex(), GaugeBar1->value());
  const TFloatRect r = ShadowLayer->Location();
  const float left = float(ShadowOrigin.X + d.X), top = float(ShadowOrigin.Y + d.Y);
  ShadowLayer->SetLocation({left, top, left + (r.Right - r.Left), top + (r.Bottom - r.Top)});
  ImgView321->viewport()->update();
}

void TShadowform::SpeedButton3Click() {
  FollowScale();
  const float w = float(ImageWidth), h = float(ImageHeight);
  // Halved as whole numbers, to match the margin BuildShadowPicture leaves; a fractional half
  // would shift an odd-sized shadow against the image.
  const float halfW = float(ImageWidth / 2), halfH = float(ImageHeight / 2);
  // Zoomed layers are in image pixels; at scale 1 in view pixels.
  const float x0 = Zoom() == 1 ? ViewX() : 0, y0 = Zoom() == 1 ? ViewY() : 0;
  IconLayer->SetLocation({x0, y0, x0 + w, y0 + h});
  ShadowLayer->SetLocation({x0 - halfW, y0 - halfH, x0 - halfW + 2 * w, y0 - halfH + 2 * h});
  // Has to be set before ApplyOffset, which places the layer from it.
  ShadowOrigin = {TruncI(x0 - halfW), TruncI(y0 - halfH)};
  ApplyOffset();
}

// Takes the layer's present corner as the new origin, so the next change of offset or direction is
// measured from there.
void TShadowform::BehindDropped() {
  const TFloatRect r = ShadowLayer->Location();
  ShadowOrigin = {TruncI(r.Left), TruncI(r.Top)};
}

void TShadowform::SpeedButton5Click() {
  // A picker that is not set, or one that answers nothing, leaves the colour and the shadow as
  // they were.
  if (!ChooseColor) return;
  const std::optional<TColor32> c = ChooseColor(BelowLeft(SpeedButton5), ShadowColor());
  if (!c) return;
  MFShape5->SetColor(Color32ToWinColor(*c));
  MFShape5->SetColor2(Color32ToWinColor(*c));
  BuildShadow();
}

void TShadowform::SpeedButton9MouseUp() {
  if (!ChooseGradient) return;
  // The chosen gradient shows until the next rebuild, which goes back to the plain one.
  if (const std::optional<int> code = ChooseGradient(BelowLeft(SpeedButton9))) BuildShadow(*code);
}

void TShadowform::BitBtn4Click() {
  if (!RunEffects || Image322.Empty()) return;
  const std::optional<TBitmap32> result = RunEffects(AlphaAsGrey(Image322));
  // A result of another size would no longer line up with the image layer, so it is ignored.
  if (!result || result->Width() != Image322.Width() || result->Height() != Image322.Height()) return;
  // The silhouette itself is replaced, so a second run works on the outcome of the first.
  Image322 = BlackWithIntensityAlpha(*result);
  BuildShadow();
}

std::optional<ShadowAnswer> RunShadowDialog(QWidget* owner, const DecorationRequest& request,
                                            const std::function<void(TShadowform&)>& configure) {
  TShadowform dialog(owner);
  dialog.ChooseColor = [&dialog](QPoint at, TColor32 start) -> std::optional<TColor32> {
    return WinColorToColor32(PickColor(&dialog, at, Color32ToWinColor(start)));
  };
  dialog.ChooseGradient = [&dialog](QPoint at) { return ChoosePredefinedGradient(&dialog, at); };
  // Runs after the pickers are set, so the caller can replace them, and before Prepare, so its
  // settings are in place when the picture is loaded.
  if (configure) configure(dialog);
  dialog.Prepare(request);
  // Any other way of closing the dialog gives no answer, which tells the caller to change nothing.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Answer();
}

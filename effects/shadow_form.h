#pragma once
// TShadowform "Shadow": gives the current image a drop shadow, a blurred silhouette of the
// image (or a gradient) in a colour, behind the image at an offset in one of nine directions.
// The preview shows the shadow and the image as two layers the user can zoom and, with
// "Edit Shadow", drag; the Shadow command composes the image from them after OK.

#include <optional>

#include "effects/decoration_preview.h"

class QComboBox;
class TMFShape;

// How the shadow is made. The source is the image (W x H); the shadow is 2W x 2H.
struct ShadowShape {
  TColor32 color = 0xFF000000;
  int fuzziness = 2;    // blur passes
  int brightness = 10;  // the shadow's opacity is 255 minus this
  bool useGradient = false;
  int gradientStyle = 14;  // the paint engine's gradient code for "Use Gradient"
};

// The shadow layer's picture: the colour everywhere, its alpha the strength of the shade
// where the source has any alpha (blurred), or of the gradient.
TBitmap32 BuildShadowPicture(const TBitmap32& source, const ShadowShape& shape);

// The offset of direction 0..8 ("Bottom Right" ... "Right", "Directly Behind") at distance d.
TPoint ShadowDirectionOffset(int direction, int distance);

// A grey picture whose intensity is the source's alpha (what the effects dialog works on),
// and back: opaque black with the intensity of the result as alpha.
TBitmap32 AlphaAsGrey(const TBitmap32& source);
TBitmap32 BlackWithIntensityAlpha(const TBitmap32& result);

class TShadowform : public TDecorationPreview {
  Q_OBJECT
 public:
  explicit TShadowform(QWidget* parent = nullptr);

  // The opener's preparation: the pictures and layers from the request, then Center icon.
  void Prepare(const DecorationRequest& request);
  // What the composition reads after OK.
  ShadowAnswer Answer() const;

  // ---- Handlers.
  // Rebuilds the shadow picture; `style` is the gradient code for "Use Gradient".
  void BuildShadow(int style = 14);
  void ApplyOffset();  // GaugeBar1, ComboBox1
  void SpeedButton3Click() override;
  void SpeedButton5Click();    // the colour
  void SpeedButton9MouseUp();  // the predefined gradients
  void BitBtn4Click();         // Effects on the silhouette

  TColor32 ShadowColor() const;
  TPoint ShadowOrigin;

  // The colour drop-down and the gradient list, shown at a screen point; tests replace them.
  std::function<std::optional<TColor32>(QPoint at, TColor32 start)> ChooseColor;
  std::function<std::optional<int>(QPoint at)> ChooseGradient;

  TBitmapLayer* ShadowLayer = nullptr;
  TBitmapLayer* IconLayer = nullptr;
  QSlider* GaugeBar1 = nullptr;    // "Shadow Offset:"
  QSlider* GaugeBar2 = nullptr;    // "Shadow Fuzziness:"
  QSlider* GaugeBar3 = nullptr;    // "Shadow Brightness. . ."
  QComboBox* ComboBox1 = nullptr;  // "Direction:"
  QComboBox* ComboBox2 = nullptr;  // "Shape:"
  TMFShape* MFShape5 = nullptr;
  QToolButton* SpeedButton5 = nullptr;
  QToolButton* SpeedButton9 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void BehindDropped() override;
};

// Opens the dialog on the request as the Shadow command does; nothing after Cancel.
std::optional<ShadowAnswer> RunShadowDialog(QWidget* owner, const DecorationRequest& request,
                                            const std::function<void(TShadowform&)>& configure = {});

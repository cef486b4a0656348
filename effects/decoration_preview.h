#pragma once
// The preview both decoration dialogs (shadow, background) are built on: a zoomable image view
// over the transparency checkerboard holding two floating picture layers, the one behind the
// image (shadow or background) and the image itself, with the controls they share: Icon
// Intensity, the editing switch of the layer behind, Center icon, the two zoom buttons,
// Effects, OK, Cancel and Help.

#include <QDialog>
#include <functional>
#include <optional>

#include "commands/decoration_commands.h"
#include "paint/bitmap32.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class TBitmapLayer;
class TImgView32;

class TDecorationPreview : public QDialog {
  Q_OBJECT
 public:
  ~TDecorationPreview() override;

  // ---- What the opener fills.
  TBitmap32 Paper;  // the view's own picture: the image's size in the paper colour
  TBitmap32 Image1, Image321, Image322;
  int ImageWidth = 0, ImageHeight = 0;
  TColor32 BackColor = 0xFFFFFFFF;

  // Where the view shows the image's top-left corner (view pixels).
  float ViewX() const;
  float ViewY() const;
  int Zoom() const;

  // ---- Handlers.
  void ZoomIn();
  void ZoomOut();
  void CheckBox1Click();
  void GaugeBar4Change();
  // Re-places both layers on the image.
  virtual void SpeedButton3Click() = 0;

  // Opens the effects dialog on the picture (24-bit); nothing after Cancel. Unset: Effects
  // does nothing.
  std::function<std::optional<TBitmap32>(const TBitmap32& picture)> RunEffects;
  std::function<void(int topic)> OnHelp;

  TImgView32* ImgView321 = nullptr;
  QSlider* GaugeBar4 = nullptr;  // "Icon Intensity:"
  QCheckBox* CheckBox1 = nullptr;
  QToolButton *SpeedButton3 = nullptr, *SpeedButton2 = nullptr, *SpeedButton4 = nullptr;
  QPushButton* BitBtn4 = nullptr;  // "Effects"
  QPushButton *NeoBitBtn1 = nullptr, *NeoBitBtn2 = nullptr, *NeoBitBtn3 = nullptr;

 protected:
  // Builds the view (viewWidth x 162) and the shared controls; `editCaption` names the
  // editing switch, `helpTopic` the help page. The controls of the subclass go right of the
  // view from `controlsTop` on.
  TDecorationPreview(QWidget* parent, const char* caption, int viewWidth, const char* editCaption, int helpTopic);
  // The layer behind the image (created first) and the image layer.
  TBitmapLayer* BehindLayer = nullptr;
  TBitmapLayer* FrontLayer = nullptr;
  // Shows the paper and the two layers' pictures; both layers at the given view rectangles.
  void ShowPictures(const TBitmap32& behind, const TFloatRect& behindAt, const TFloatRect& iconAt);
  // The layer's state after OK.
  DecorationLayer LayerAnswer(const TBitmapLayer& layer) const;
  // Both layers record the view's scale and, above 1, follow it in image pixels.
  void FollowScale();
  // Called after an editing drag of the layer behind has ended.
  virtual void BehindDropped() {}
  QSlider* AddBar(const char* name, const char* caption, int lo, int hi, int value, int top);
  int controlsLeft_ = 0;
};

// The controls' slider, the hint carried as tool tip.
QSlider* MakeGaugeBar(QWidget* parent, const char* name, int lo, int hi, int value);

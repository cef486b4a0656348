#pragma once
// The zoomable canvas view: a scroll area that paints the document's working bitmap
// magnified over a transparency checkerboard, shows transparent pixels in the paper colour,
// and draws the magnification grid after the layers. Mouse events of its viewport are handed
// to the document window in viewport pixels.

#include <QAbstractScrollArea>
#include <QImage>
#include <exception>
#include <functional>
#include <string>

#include "paint/bitmap32.h"
#include "paint/layers.h"

class QPainter;

class TImgView32 : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TImgView32(QWidget* parent = nullptr);

  void SetBitmap(TBitmap32* bitmap);
  TBitmap32* Bitmap() const { return bitmap_; }
  // Magnification factor 1..30; the scroll position snaps to whole image pixels.
  void SetScale(int scale);
  int Scale() const { return scale_; }
  int ScrollX() const;
  int ScrollY() const;
  void SetScroll(int x, int y);

  // View settings read at every paint.
  TColor32 PaperColor = 0xFFFFFFFF;
  TColor32 GridColor = 0xFF808080;
  bool ShowGrid = true;
  bool HasAlpha = false;      // the image is 32-bit: partial alpha blends over the board
  bool InvertedDrawn = false;
  // Channel view: 0 colour, 1 alpha as grey, 2 composite over the paper colour.
  int ChannelView = 0;

  // Extra painters drawn after the image and its object layers (previews, the brush cursor).
  std::vector<std::function<void(QPainter&)>> Layers;

  // The drawing objects and the selection outline over the image. They paint into the
  // viewport buffer (overlay layers then through a canvas on it) and take pointer events
  // before OnMouseDown, OnMouseMove and OnMouseUp.
  TLayerCollection ObjectLayers;
  // Who takes the pointer: while a drawing tool is down the canvas (the layers wait); with the
  // pointer tool the layers, a press on bare canvas doing nothing. Until the window's first
  // tool change a layer under the pointer comes first and the canvas takes the rest.
  enum class TPointerRoute { LayersThenCanvas, Canvas, Layers };
  TPointerRoute Route = TPointerRoute::LayersThenCanvas;
  // Shows, once, the failure of a layer that could not paint (the layer was left out of the
  // picture); paintEvent calls it after the paint.
  void ShowLayerFailures();
  // The cursor a layer's cursor number stands for.
  static QCursor LayerCursor(int id);

  // Called before every paint (the document window hands its view fields to the layers).
  std::function<void()> OnBeforePaint;

  // Pointer events in viewport pixels: button is Qt::MouseButton, modifiers Qt::KeyboardModifiers.
  std::function<void(int button, int modifiers, int x, int y)> OnMouseDown, OnMouseUp;
  std::function<void(int buttons, int modifiers, int x, int y)> OnMouseMove;

  // Renders the view's buffer (what paintEvent shows) for a viewport of the given size.
  QImage RenderBuffer(int width, int height) const;

  static constexpr TColor32 kCheckerLight = 0xFFFFFFFF;
  static constexpr TColor32 kCheckerDark = 0xFF66FFFF;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void UpdateScrollBars();
  void PaintObjectLayers(TBitmap32& buffer) const;
  // Renders the view into buffer, at the buffer's size.
  void Render(TBitmap32& buffer) const;
  static void CopyToScreenImage(const TBitmap32& buffer, QImage& image);
  void FollowLayerCursor(bool taken);
  TBitmap32* bitmap_ = nullptr;
  mutable std::exception_ptr layerFailure_;
  std::string lastShownFailure_;
  bool showingFailure_ = false;
  bool layerCursor_ = false;
  bool toolHasPointer_ = false;
  QCursor cursorBeforeLayers_;
  int scale_ = 1;
  TBitmap32 paintBuffer_;
  QImage paintImage_;
};

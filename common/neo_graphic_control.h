#pragma once
// The base of the program's own painted controls. A control paints its face with the raster
// canvas into a 32-bit surface of its own size, which the one surface-to-QImage bridge then
// shows. Before Paint runs the surface holds what lies behind the control (the parent's own
// rendering there), so faces that leave pixels alone or combine with the background with
// AND, OR or XOR show the parent through them, as windowless controls always did.
//
// Paint runs with the program-wide palette selected. A control that must show a change at
// once (a press, a new angle) calls RepaintNow(), which paints synchronously.

#include <QWidget>

#include "common/app_palette.h"
#include "paint/bitmap32.h"
#include "paint/canvas.h"

class TNeoGraphicControl : public QWidget {
  Q_OBJECT
 public:
  explicit TNeoGraphicControl(QWidget* parent = nullptr);
  ~TNeoGraphicControl() override;

  // The canvas over the face; valid during Paint (and after RenderFace for tests).
  TCanvas& Canvas() { return face_.Canvas(); }
  // The face as last painted; its pixels carry alpha 0 where the canvas wrote.
  const TBitmap32& Face() const { return face_; }
  TBitmap32& Face() { return face_; }
  // Answers the program palette, which the form realises for the control.
  PaletteHandle GetPalette() const { return AppPalette(); }

  // Builds the face now: the backdrop, then Paint with the program palette selected.
  void RenderFace();
  // Paints at once, outside the ordinary update cycle.
  void RepaintNow();

  // The backdrop when the control has no parent (tests set it to see what a face leaves).
  void SetBackdropColor(TColor32 color) { backdrop_ = color; }

  int Left() const { return x(); }
  int Top() const { return y(); }
  int Width() const { return width(); }
  int Height() const { return height(); }

 signals:
  // The events every windowless control publishes; each control decides when it raises them.
  void OnClick();
  void OnDblClick();
  void OnMouseDown(Qt::MouseButton button, QPoint at);
  void OnMouseMove(QPoint at);
  void OnMouseUp(Qt::MouseButton button, QPoint at);

 protected:
  virtual void Paint() {}
  void paintEvent(QPaintEvent* event) override;
  // Changing Enabled leaves the face as it is.
  void changeEvent(QEvent* event) override;

 private:
  void FillBackdrop();

  TBitmap32 face_;
  TColor32 backdrop_ = 0xFFF0F0F0;
};

// A property setter that stores a new value and repaints, only when the value differs.
#define TESS_REPAINTING_SETTER(Class, Name, member) \
  void Class::Set##Name(decltype(member) value) {   \
    if (member == value) return;                    \
    member = value;                                 \
    update();                                       \
  }

// The face shown through a QPainter: every pixel opaque (the canvas leaves alpha 0).
void PresentFace(QWidget* widget, TBitmap32& face);
// The parent's own rendering behind a widget (children left out), or the given colour when
// the widget has no parent.
void FillWithParentBackdrop(QWidget* widget, TBitmap32& face, TColor32 fallback);
// The widget's own rendering (children left out), its whole area.
void CaptureOwnRendering(QWidget* widget, TBitmap32& out);

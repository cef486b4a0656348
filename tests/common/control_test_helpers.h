#pragma once
// Helpers of the painted-control tests: synthetic mouse events, pixel reads of a face in
// device colours, and a text rasterizer whose glyphs are 3 x 3 rings so text positions can be
// checked pixel by pixel.

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "paint/bitmap32.h"
#include "paint/colors.h"
#include "paint/text_seam.h"

inline void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at,
                      Qt::MouseButtons held = Qt::NoButton) {
  QPointF local(at);
  QMouseEvent event(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}
inline void Press(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonPress, button, at, button);
}
inline void Release(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseButtonRelease, button, at, Qt::NoButton);
}
inline void MoveHeld(QWidget* w, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
  SendMouse(w, QEvent::MouseMove, Qt::NoButton, at, held);
}

// A face pixel as a device colour (red in the low byte); the alpha the canvas leaves is dropped.
inline TColor FaceColor(const TBitmap32& face, int x, int y) { return Color32ToWinColor(face.Pixel(x, y)); }

// Every character is a 3 x 3 ring in a 3 x 3 cell.
class RingText : public TTextRasterizer {
 public:
  TSize Measure(const TFont&, std::string_view text) override { return {3 * static_cast<int>(text.size()), 3}; }
  TGlyphMask Render(const TFont&, std::string_view text) override {
    TGlyphMask m;
    m.Width = 3 * static_cast<int>(text.size());
    m.Height = 3;
    m.Coverage.assign(static_cast<size_t>(m.Width) * 3, 255);
    for (size_t i = 0; i < text.size(); ++i) m.Coverage[static_cast<size_t>(m.Width) + 3 * i + 1] = 0;
    return m;
  }
};

// Installs the ring text for the life of the object, and then leaves no rasterizer behind.
class RingTextScope {
 public:
  RingTextScope() { SetTextRasterizer(std::make_shared<RingText>()); }
  ~RingTextScope() { SetTextRasterizer(nullptr); }
};

// The pixels a bevel frame on (L, T, R, B) sets, recomputed from its four lines: bottom-right
// first (row B-1 from L to R-1, column R-1 from T to B-2), then top-left over them (column L
// from T to B-1, row T from L to R-1).
inline std::map<std::pair<int, int>, TColor> FramePixels(int L, int T, int R, int B, TColor tl, TColor br) {
  std::map<std::pair<int, int>, TColor> px;
  for (int x = L; x < R; ++x) px[{x, B - 1}] = br;
  for (int y = T; y < B - 1; ++y) px[{R - 1, y}] = br;
  for (int y = T; y < B; ++y) px[{L, y}] = tl;
  for (int x = L; x < R; ++x) px[{x, T}] = tl;
  return px;
}

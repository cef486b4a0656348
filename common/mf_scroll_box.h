#pragma once
// TMFScrollBox: a scrolling container for child controls that its owner can paint on. It
// paints with the program palette selected, never erases its background (a picture redrawn
// every frame does not flicker: the previous one stays until OnPaint draws over it), and
// raises OnResize before it recalculates its scroll ranges.
//
// Ranges are automatic (from the children plus Margin) until one is set explicitly, which turns
// AutoScroll off. Positions are clamped to 0 .. range minus the visible extent.

#include <QScrollBar>
#include <QWidget>
#include <functional>

#include "paint/bitmap32.h"
#include "paint/canvas.h"

class TMFScrollBox;

enum TScrollBarKind { sbHorizontal, sbVertical };
enum TBorderStyle { bsNone, bsSingle };

class TControlScrollBar {
 public:
  TControlScrollBar(TMFScrollBox& owner, TScrollBarKind kind) : owner_(owner), kind_(kind) {}

  int16_t Margin() const { return margin_; }
  void SetMargin(int16_t margin);
  int Increment() const { return increment_; }
  void SetIncrement(int increment);
  int Range() const { return range_; }
  // An explicit range turns the owner's AutoScroll off.
  void SetRange(int range);
  int Position() const { return position_; }
  // Clamped to 0 .. MaxPosition; moves the children by the difference.
  void SetPosition(int position);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Range minus the visible extent, never below 0.
  int MaxPosition() const { return maxPosition_; }
  TScrollBarKind Kind() const { return kind_; }
  // Copies visibility, range, position and increment.
  void Assign(const TControlScrollBar& other);

 private:
  friend class TMFScrollBox;
  TMFScrollBox& owner_;
  TScrollBarKind kind_;
  int16_t margin_ = 0;
  int increment_ = 8;
  int range_ = 0;
  int position_ = 0;
  bool visible_ = true;
  int maxPosition_ = 0;
};

class TMFScrollBox : public QWidget {
  Q_OBJECT
 public:
  explicit TMFScrollBox(QWidget* parent = nullptr);
  ~TMFScrollBox() override;

  TControlScrollBar& HorzScrollBar() { return horz_; }
  TControlScrollBar& VertScrollBar() { return vert_; }
  bool AutoScroll() const { return autoScroll_; }
  // Off sets both ranges to 0; on recalculates them.
  void SetAutoScroll(bool on);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle style);

  // The painting surface of OnPaint; its pixels persist between paints.
  TCanvas& Canvas() { return surface_.Canvas(); }
  const TBitmap32& Surface() const { return surface_; }
  std::function<void(TMFScrollBox* sender)> OnPaint;
  std::function<void(TMFScrollBox* sender)> OnResize;

  // Recalculates the automatic ranges (when AutoScroll is on) and the scroll bars.
  void UpdateScrollBars();
  // The client area less the border and the shown scroll bars.
  QSize VisibleExtent() const;
  // Scroll-bar actions as the window's own bars send them.
  void ScrollAction(TScrollBarKind kind, QAbstractSlider::SliderAction action);

  QScrollBar* HorizontalBar() const { return hBar_; }
  QScrollBar* VerticalBar() const { return vBar_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void childEvent(QChildEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TControlScrollBar;
  void CalcAutoRange();
  void ScrollChildren(int dx, int dy);
  bool IsScrollBar(QObject* o) const { return o == hBar_ || o == vBar_; }
  int BorderWidth() const { return borderStyle_ == bsSingle ? 1 : 0; }

  TControlScrollBar horz_{*this, sbHorizontal};
  TControlScrollBar vert_{*this, sbVertical};
  bool autoScroll_ = true;
  bool updatingBars_ = false;
  TColor color_ = clBtnFace;
  TBorderStyle borderStyle_ = bsSingle;
  TBitmap32 surface_;
  QScrollBar* hBar_ = nullptr;
  QScrollBar* vBar_ = nullptr;
};

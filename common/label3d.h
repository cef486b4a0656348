#pragma once
// TLabel3D: a transparent label drawn raised or sunken (a light and a dark copy of the text
// shifted by Offset behind the text itself) that can also behave as a push button.

#include <string>

#include "common/neo_graphic_control.h"

enum TLabelStyle { lsRaised, lsLowered };

class TLabel3D : public TNeoGraphicControl {
  Q_OBJECT
 public:
  explicit TLabel3D(QWidget* parent = nullptr);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  TFont& Font() { return font_; }
  void SetFont(const TFont& font);
  uint32_t Alignment() const { return alignment_; }
  void SetAlignment(uint32_t alignment);  // tfLeft, tfCenter or tfRight
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wrap);

  int Offset() const { return offset_; }
  void SetOffset(int offset);
  bool AsButton() const { return asButton_; }
  // Turning it on first raises the label.
  void SetAsButton(bool value);
  TLabelStyle LabelStyle() const { return style_; }
  // A new style negates Offset, so the light and dark copies change sides.
  void SetLabelStyle(TLabelStyle style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

 protected:
  void Paint() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void DrawCopy(const TRect& r, TColor color);

  std::string caption_;
  TFont font_;
  uint32_t alignment_ = tfLeft;
  bool wordWrap_ = false;
  int offset_ = -1;
  bool asButton_ = false;
  TLabelStyle style_ = lsRaised;
  TColor color_ = 0xFFFFFF;
};

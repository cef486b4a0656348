#pragma once
// TSRCheckBox: a three-state check box that draws its own mark in one of five styles (the
// platform's check box, radio button and push button frames, a bevelled diamond, a traffic
// light), with its own caption drawing, automatic size, accelerator and click cycle: a press
// checks an unchecked box, a release unchecks (or grays) a checked one.

#include <string>

#include "common/neo_graphic_control.h"

enum TCheckStyle : uint8_t { csCheckBox, csDiamond, csPushButton, csRadioButton, csTrafficLight };
enum TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };
enum TLeftRight : uint8_t { taLeftJustify, taRightJustify };

class TSRCheckBox : public TNeoGraphicControl {
  Q_OBJECT
 public:
  explicit TSRCheckBox(QWidget* parent = nullptr);

  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight value);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool value) { allowGrayed_ = value; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool value);
  int CheckSize() const { return checkSize_; }
  void SetCheckSize(int value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TFont& Font() { return font_; }
  void SetFont(const TFont& font);
  int Spacing() const { return spacing_; }
  void SetSpacing(int value);
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState value);
  TCheckStyle Style() const { return style_; }
  void SetStyle(TCheckStyle value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);

  // The dialog-character notification: a character matching the caption's accelerator
  // advances the state as a whole click does; true when it was handled.
  bool DialogChar(char32_t character);
  // Sizes the control to its caption when AutoSize is set.
  void AdjustBounds();
  // The size that shows the whole caption beside the mark (what AutoSize gives).
  QSize FittingSize() const;

 signals:
  void OnChange();

 protected:
  void Paint() override;
  bool event(QEvent* event) override;
  // The caption is embossed while disabled, so enabling repaints.
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Press(QMouseEvent* event);
  void UpdateShortcut();
  void DrawPlatformMark(const TRect& box);
  void DrawDiamond(const TRect& box);
  void DrawTrafficLight(const TRect& box);

  TLeftRight alignment_ = taLeftJustify;
  bool allowGrayed_ = false;
  bool autoSize_ = false;
  std::string caption_;
  bool checked_ = false;
  int checkSize_ = 13;
  TColor color_ = clBtnFace;
  TFont font_;
  int spacing_ = 4;
  TCheckBoxState state_ = cbUnchecked;
  TCheckStyle style_ = csCheckBox;
  bool transparent_ = false;
  bool wordWrap_ = false;
  bool pressed_ = false;
  bool justChecked_ = false;
  int shortcutId_ = 0;
};

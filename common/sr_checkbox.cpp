/*
 * Draws a three-state check box in five looks and turns mouse and Alt-key input into state
 * changes. SetState stores the state and emits OnChange; SetChecked, DialogChar and the mouse
 * handlers go through it, and the input handlers add OnClick themselves. Changes to caption, font
 * or the size-related properties go through AdjustBounds, which resizes only with autoSize_ on.
 * Paint fills the background, hands the box to one of three mark painters and then draws the
 * caption in the space left over.
 */
#include "common/sr_checkbox.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <cctype>

#include "common/bitmap32_qt.h"
#include "common/control_text.h"

TSRCheckBox::TSRCheckBox(QWidget* parent) : TNeoGraphicControl(parent) {
  font_.Color = clWindowText;
  font_.Quality = fqAntialiased;
  resize(90, 15);
}

// None of these four values enters FittingSize, so unlike the size setters below they need no
// AdjustBounds.
TESS_REPAINTING_SETTER(TSRCheckBox, Alignment, alignment_)
TESS_REPAINTING_SETTER(TSRCheckBox, Color, color_)
TESS_REPAINTING_SETTER(TSRCheckBox, Style, style_)
TESS_REPAINTING_SETTER(TSRCheckBox, Transparent, transparent_)

#define TESS_SIZE_SETTER(Name, member)                  \
  void TSRCheckBox::Set##Name(decltype(member) value) { \
    if (member == value) return;                        \
    member = value;                                     \
    AdjustBounds();                                     \
    update();                                           \
  }
TESS_SIZE_SETTER(AutoSize, autoSize_)
TESS_SIZE_SETTER(CheckSize, checkSize_)
TESS_SIZE_SETTER(Spacing, spacing_)
TESS_SIZE_SETTER(WordWrap, wordWrap_)
#undef TESS_SIZE_SETTER

void TSRCheckBox::SetFont(const TFont& font) {
  if (&font == &font_) return;
  font_.Assign(font);
  AdjustBounds();
  update();
}

void TSRCheckBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  // The Alt key comes from the caption, so it is registered anew with each caption.
  UpdateShortcut();
  AdjustBounds();
  update();
}

void TSRCheckBox::SetState(TCheckBoxState value) {
  if (value == state_) return;
  state_ = value;
  // Grayed leaves checked_ alone: a box that goes from checked to grayed still counts as checked.
  if (value == cbChecked) checked_ = true;
  if (value == cbUnchecked) checked_ = false;
  emit OnChange();
  update();
}

void TSRCheckBox::SetChecked(bool value) {
  // Compares checked_ and not state_, so SetChecked(true) on a box that was grayed from checked
  // leaves it grayed.
  if (value == checked_) return;
  checked_ = value;
  SetState(value ? cbChecked : cbUnchecked);
  update();
}

void TSRCheckBox::UpdateShortcut() {
  // The old key is released first, or it would go on triggering this control after a caption
  // change. An id of 0 means that no key is held.
  if (shortcutId_) releaseShortcut(shortcutId_);
  shortcutId_ = 0;
  char key = AcceleratorOf(caption_);
  if (key) shortcutId_ = grabShortcut(QKeySequence(QString("Alt+") + QChar(key)));
}

bool TSRCheckBox::event(QEvent* e) {
  if (e->type() == QEvent::Shortcut) {
    auto* shortcut = static_cast<QShortcutEvent*>(e);
    if (shortcut->shortcutId() == shortcutId_) {
      QString text = shortcut->key().toString();
      // The sequence reads like "Alt+X", so its last character is the key that DialogChar expects.
      if (!text.isEmpty()) DialogChar(text.back().toUpper().unicode());
      return true;
    }
  }
  return TNeoGraphicControl::event(e);
}

void TSRCheckBox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) update();
  QWidget::changeEvent(event);
}

bool TSRCheckBox::DialogChar(char32_t character) {
  char key = AcceleratorOf(caption_);
  // The comparison relies on AcceleratorOf giving upper case. Characters above 0x7F are refused
  // before toupper, which is defined only for unsigned char values and EOF.
  if (!key || character > 0x7F || std::toupper(static_cast<int>(character)) != key) return false;
  // Steps from unchecked to checked, then to grayed if that is allowed, then back to unchecked;
  // the mouse follows the same cycle.
  switch (state_) {
    case cbUnchecked:
      SetState(cbChecked);
      break;
    case cbChecked:
      SetState(allowGrayed_ ? cbGrayed : cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbUnchecked);
      break;
  }
  if (isEnabled()) emit OnClick();
  return true;
}

void TSRCheckBox::AdjustBounds() {
  if (!autoSize_) return;
  resize(FittingSize());
}

QSize TSRCheckBox::FittingSize() const {
  std::string text = caption_;
  // An empty caption is measured as a blank, so the control keeps the height of one line.
  if (text.empty() || text == "&") text += ' ';
  // The one-pixel bitmap only supplies a canvas to measure with; nothing is drawn on it.
  TBitmap32 scratch(1, 1);
  TCanvas& canvas = scratch.Canvas();
  canvas.Font = font_;
  TControlTextFormat format;
  format.WordWrap = wordWrap_;
  format.SingleLine = !wordWrap_;
  // The present width is the wrapping width, so with word wrap the result depends on the size the
  // control already has.
  TSize size = MeasureControlText(canvas, text, width(), format);
  // The extra pixel each way leaves room for the embossed copy that Paint draws for disabled text.
  // A text of 40 by 13 with a mark of 13 and spacing of 4 gives 58 by 14.
  return QSize(size.cx + checkSize_ + spacing_ + 1, size.cy + 1);
}

void TSRCheckBox::Press(QMouseEvent* event) {
  if (!isEnabled()) return;
  pressed_ = true;
  // An unchecked box turns on at the press, while the other states wait for the release.
  // justChecked_ tells that release to leave the state alone; without it one click would check the
  // box and at once move it on.
  if (state_ == cbUnchecked) {
    SetState(cbChecked);
    justChecked_ = true;
    emit OnClick();
  }
  emit OnMouseDown(event->button(), event->position().toPoint());
}

void TSRCheckBox::mousePressEvent(QMouseEvent* event) { Press(event); }

void TSRCheckBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is still a press.
  Press(event);
  if (isEnabled()) emit OnDblClick();
}

void TSRCheckBox::mouseMoveEvent(QMouseEvent* event) { emit OnMouseMove(event->position().toPoint()); }

void TSRCheckBox::mouseReleaseEvent(QMouseEvent* event) {
  // pressed_ is set by an accepted press only, so a release that began elsewhere or on a disabled
  // control changes nothing.
  if (isEnabled() && pressed_) {
    if (!justChecked_) {
      if (state_ == cbChecked) {
        SetState(allowGrayed_ ? cbGrayed : cbUnchecked);
        emit OnClick();
      } else if (state_ == cbGrayed) {
        SetState(cbUnchecked);
        emit OnClick();
      }
    }
    // Cleared so that the next click on the now checked box can move it on.
    justChecked_ = false;
    emit OnMouseUp(event->button(), event->position().toPoint());
  }
  pressed_ = false;
}

void TSRCheckBox::DrawPlatformMark(const TRect& box) {
  // Qt's style primitives stand in for the platform's frame controls.
  TBitmap32& face = Face();
  // The style draws over a copy of the background, so whatever it leaves unpainted or half
  // transparent blends with what is already on the face.
  QImage mark = ImageOf(face).copy(box.Left, box.Top, box.Width(), box.Height());
  for (int y = 0; y < mark.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(mark.scanLine(y));
    // Made opaque for the blending; the top byte is cleared again when the pixels go back to the
    // face.
    for (int x = 0; x < mark.width(); ++x) row[x] |= 0xFF000000u;
  }
  {
    QPainter painter(&mark);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = QRect(0, 0, box.Width(), box.Height());
    // initFrom brings along focus and hover flags. They are removed, and Enabled is forced on, so
    // that the mark depends on state_ alone and the disabled look stays free to mean grayed.
    option.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_Sunken |
                      QStyle::State_HasFocus | QStyle::State_MouseOver);
    option.state |= QStyle::State_Enabled;
    const bool on = state_ != cbUnchecked;
    const bool grayed = state_ == cbGrayed;
    if (style_ == csPushButton) {
      if (state_ == cbChecked)
        option.state |= QStyle::State_Sunken | QStyle::State_On;
      else if (!grayed)
        option.state |= QStyle::State_Raised;
      if (grayed) {
        // A flat button: its face and a plain frame, neither raised nor sunken.
        painter.fillRect(option.rect, option.palette.button());
        painter.setPen(option.palette.color(QPalette::Mid));
        // QPainter draws a rectangle's outline one pixel past its width and height, so it is
        // shrunk by one to stay inside the box.
        painter.drawRect(option.rect.adjusted(0, 0, -1, -1));
      } else {
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter, this);
      }
    } else {
      // Grayed counts as on here: it shows the mark, but in the disabled colours set below.
      option.state |= on ? QStyle::State_On : QStyle::State_Off;
      // Checked and grayed out: the checked mark in the disabled look.
      if (grayed) {
        option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Disabled);
      }
      style()->drawPrimitive(style_ == csRadioButton ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                             &option, &painter, this);
    }
  }
  for (int y = 0; y < mark.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(mark.constScanLine(y));
    for (int x = 0; x < mark.width(); ++x) face.SetPixelS(box.Left + x, box.Top + y, row[x] & 0x00FFFFFFu);
  }
}

void TSRCheckBox::DrawDiamond(const TRect& b) {
  TCanvas& canvas = Canvas();
  // For a box of 13, h is 6 and the corners are (6, 0), (0, 6), (6, 12) and (12, 6).
  const int L = b.Left, T = b.Top, R = b.Right, B = b.Bottom, h = (R - L) / 2;
  const TColor light = ColorToRGB(clBtnHighlight), shadow = ColorToRGB(clBtnShadow);
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 1;
  canvas.Pen.Mode = pmCopy;
  // The first colour draws the two left edges, the second the two right ones. Light on the left
  // looks raised; swapping the colours makes a checked or grayed diamond look sunken.
  canvas.Pen.Color = state_ == cbUnchecked ? light : shadow;
  canvas.MoveTo(L + h, T);
  canvas.LineTo(L, T + h);
  canvas.LineTo(L + h, B - 1);
  canvas.Pen.Color = state_ == cbUnchecked ? shadow : light;
  canvas.LineTo(R - 1, T + h);
  canvas.LineTo(L + h, T);
  if (state_ == cbUnchecked) return;
  const TBrush saved = canvas.Brush;
  canvas.Pen.Color = ColorToRGB(color_);
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = state_ == cbChecked ? clBlack : clGray;
  // One pixel inside the outline, so the edges stay visible: for a box of 13 the corners are (6,
  // 1), (11, 6), (6, 11) and (1, 6). Its own border is in the control's colour.
  canvas.Polygon({{L + h, T + 1}, {R - 2, T + h}, {L + h, B - 2}, {L + 1, T + h}});
  canvas.Brush = saved;
}

void TSRCheckBox::DrawTrafficLight(const TRect& b) {
  TCanvas& canvas = Canvas();
  const TBrush saved = canvas.Brush;
  canvas.Pen.Style = psSolid;
  canvas.Pen.Width = 1;
  canvas.Pen.Mode = pmCopy;
  canvas.Pen.Color = clBlack;
  canvas.Brush.Style = bsSolid;
  canvas.Brush.Color = state_ == cbUnchecked ? clLime : state_ == cbChecked ? clRed : clYellow;
  // Inset by one pixel to leave the rim to the two arcs.
  canvas.Ellipse(b.Left + 1, b.Top + 1, b.Right - 1, b.Bottom - 1);
  canvas.Pen.Color = ColorToRGB(clBtnShadow);
  // The arcs swap start and end points, so they split the rim along the diagonal from top right to
  // bottom left, one half in shadow and the other in highlight.
  canvas.Arc(b.Left, b.Top, b.Right, b.Bottom, b.Right, b.Top, b.Left, b.Bottom);
  canvas.Pen.Color = ColorToRGB(clBtnHighlight);
  canvas.Arc(b.Left, b.Top, b.Right, b.Bottom, b.Left, b.Bottom, b.Right, b.Top);
  canvas.Brush = saved;
}

void TSRCheckBox::Paint() {
  TCanvas& canvas = Canvas();
  const TRect client{0, 0, width(), height()};
  if (transparent_) {
    // Nothing is filled, so what the face already holds stays visible behind mark and text.
    canvas.Brush.Style = bsClear;
  } else {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = ColorToRGB(color_);
    canvas.FillRect(client);
  }
  // Centred with whole-number division: a height of 15 and a mark of 13 give 1.
  const int top = (client.Height() - checkSize_) / 2;
  // Any alignment other than taLeftJustify puts the mark at the right edge and the text to its
  // left.
  const int left = alignment_ == taLeftJustify ? 0 : client.Right - checkSize_;
  const TRect box{left, top, left + checkSize_, top + checkSize_};
  switch (style_) {
    case csCheckBox:
    case csRadioButton:
    case csPushButton:
      DrawPlatformMark(box);
      break;
    case csDiamond:
      DrawDiamond(box);
      break;
    case csTrafficLight:
      DrawTrafficLight(box);
      break;
  }
  // The caption gets what mark and spacing leave: at width 90 with 13 and 4, a left-hand mark
  // leaves 17 to 90.
  TRect text = client;
  if (alignment_ == taLeftJustify)
    text.Left += checkSize_ + spacing_;
  else
    text.Right -= checkSize_ + spacing_;
  canvas.Font = font_;
  // Set again because the background fill and the mark painters can leave a solid brush, which
  // would put a box behind the letters.
  canvas.Brush.Style = bsClear;
  TControlTextFormat format;
  format.SingleLine = !wordWrap_;
  format.WordWrap = wordWrap_;
  format.VCenter = true;
  format.Align = alignment_ == taLeftJustify ? tfLeft : tfRight;
  if (isEnabled()) {
    DrawControlText(canvas, text, caption_, format);
    return;
  }
  // Embossed: a highlight copy one pixel right and down under the text in the inactive colour.
  canvas.Font.Color = clBtnHighlight;
  DrawControlText(canvas, {text.Left + 1, text.Top + 1, text.Right + 1, text.Bottom + 1}, caption_, format);
  canvas.Font.Color = clInactiveCaption;
  // Drawn second so that it covers the highlight copy except for a thin edge at the lower right.
  DrawControlText(canvas, text, caption_, format);
}

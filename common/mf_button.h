#pragma once
// TMFButton: a windowless push button whose face is drawn in one of 30 styles: the bevels,
// ellipses and gradients of the shaped panel plus a frame button, a push button and a bitmap
// face; a caption of one or more lines ("~" breaks them), an optional speed-key text and icon.
// It looks pressed while the left button is held on it.

#include <QTimer>
#include <functional>
#include <string>

#include "common/neo_graphic_control.h"
#include "paint/form_bitmap.h"
#include "paint/picture.h"

// Scoped: the shaped panel's shapes share most of these names.
enum class TBtnStyle : uint8_t {
  mfClear,
  mf3DBorder,
  mf3DFatBorder,
  mfDoubleBorder,
  mf3DFrame,
  mfChiseled,
  mfLowBeveled,
  mfHiBeveled,
  mf3DEllipse,
  mfDoubleEllipse,
  mfEllipse,
  mfRoundRect,
  mfRectangle,
  mfFrameBtn,
  mfPushBtn,
  mfGrad3DBorder,
  mfGrad3DFatBorder,
  mfGradDoubleBorder,
  mfGrad3DFrame,
  mfGradChiseled,
  mfGradLowBeveled,
  mfGradHiBeveled,
  mfGrad3DEllipse,
  mfGradDoubleEllipse,
  mfGradDoubleRectangle,
  mfGradDepressed,
  mfGradDoubleDepressed,
  mfDepressed,
  mfDoubleDepressed,
  mfBitMap
};
inline constexpr int kBtnStyleCount = 30;
enum class TBtnDirection : uint8_t { mfLeft, mfCenter, mfRight };

// Where a button's icon comes from: the first icon of an executable, library or icon file.
// Without one installed the program's own readers are asked (FirstIconOfFile). Empty when
// the file holds no icon.
using TIconExtractor = std::function<TBitmap32(const std::string& fileName)>;
void SetIconExtractor(TIconExtractor extractor);
// The program's cursor list by number; the buttons ask it for cursor 20.
using TCursorSource = std::function<QCursor(int id)>;
void SetButtonCursorSource(TCursorSource source);

// The shortcut's text ("Ctrl+A", "F5"); empty for 0 and for keys without a name.
std::string ShortCutToText(uint16_t shortcut);
// 1 plus the number of "~" in the text.
int CaptionLineCount(const std::string& text);

class TMFButton : public TNeoGraphicControl {
  Q_OBJECT
 public:
  explicit TMFButton(QWidget* parent = nullptr);

  TFont& Font() { return font_; }
  void SetFont(const TFont& font);
  std::string Command;  // kept for the owner
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const TBrush& Brush() const { return brush_; }
  void SetBrush(const TBrush& brush);
  const TPen& Pen() const { return pen_; }
  void SetPen(const TPen& pen);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int n);
  TBtnDirection TextAlign() const { return textAlign_; }
  void SetTextAlign(TBtnDirection align);
  TBtnStyle BtnStyle() const { return style_; }
  void SetBtnStyle(TBtnStyle style);
  const TIcon& Icon() const { return icon_; }
  // Copies the icon and shows it.
  void SetIcon(const TIcon& icon);
  uintptr_t CursorIcon() const { return cursorIcon_; }
  void SetCursorIcon(uintptr_t handle);
  TBitmap& BitMapUp() { return bitMapUp_; }
  void SetBitMapUp(const TBitmap& bitmap);
  TBitmap& BitMapDown() { return bitMapDown_; }
  void SetBitMapDown(const TBitmap& bitmap);
  uint16_t SpeedKey() const { return speedKey_; }
  void SetSpeedKey(uint16_t key);
  bool SpeedKeyOn() const { return speedKeyOn_; }
  void SetSpeedKeyOn(bool on);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  bool Dither() const { return dither_; }
  void SetDither(bool value);
  uint8_t Pattern() const { return pattern_; }
  void SetPattern(uint8_t pattern);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor Color2() const { return color2_; }
  void SetColor2(TColor color);
  TColor lightColor() const { return lightColor_; }
  void SetlightColor(TColor color);
  TColor darkColor() const { return darkColor_; }
  void SetdarkColor(TColor color);
  TColor PenColor() const { return penColor_; }
  void SetPenColor(TColor color);
  const std::string& AniIcon() const { return aniIcon_; }
  // A name not ending exactly in ".ANI" loads the file's first icon into Icon; either way the
  // icon is shown.
  void SetAniIcon(const std::string& fileName);
  bool ShowIcon() const { return showIcon_; }
  void SetShowIcon(bool show);
  bool ShowCursor() const { return showCursor_; }
  // True gives the button cursor 20 of the program's cursor list, false the default cursor.
  void SetShowCursor(bool show);

  bool Pressed() const { return pressed_; }
  // The pressed bitmap face stays up this long after a press, without pausing the paint.
  static constexpr int kBitmapPressMs = 300;

  static bool IsEllipseStyle(TBtnStyle s) {
    using enum TBtnStyle;
    return s == mf3DEllipse || s == mfDoubleEllipse || s == mfEllipse || s == mfGrad3DEllipse ||
           s == mfGradDoubleEllipse;
  }
  static bool IsGradientStyle(TBtnStyle s) {
    return s >= TBtnStyle::mfGrad3DBorder && s <= TBtnStyle::mfGradDoubleDepressed;
  }

 protected:
  void Paint() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Box {
    int L, T, R, B;
  };
  void Decorate(Box& box, TColor tl, TColor br);
  void PaintGradient(const Box& box, bool elliptic, bool reversed);
  void DrawBitmapFace(TBitmap& g, const Box& box);
  void DrawIcon(Box& box);
  void DrawCaption(const Box& box);
  int Margin() const { return IsEllipseStyle(style_) ? 12 : 6; }

  TFont font_;
  std::string caption_;
  TBrush brush_;
  TPen pen_;
  int numGlyphs_ = 1;
  TBtnDirection textAlign_ = TBtnDirection::mfLeft;
  TBtnStyle style_ = TBtnStyle::mf3DBorder;
  TIcon icon_;
  uintptr_t cursorIcon_ = 0;
  TBitmap bitMapUp_;
  TBitmap bitMapDown_;
  uint16_t speedKey_ = 0;
  bool speedKeyOn_ = false;
  bool transparent_ = false;
  bool dither_ = false;
  uint8_t pattern_ = 0;
  TColor color_ = 0xFF0000;
  TColor color2_ = 0xFFFFFF;
  TColor lightColor_ = 0xFFFFFF;
  TColor darkColor_ = 0x808080;
  TColor penColor_ = 0x000000;
  std::string aniIcon_;
  bool showIcon_ = false;
  bool showCursor_ = false;

  bool pressed_ = false;
  bool holdDown_ = false;  // the pressed bitmap face's 300 ms
  QTimer holdTimer_;
  bool mayCapture_ = true;
  TBitmap32 background_;
};

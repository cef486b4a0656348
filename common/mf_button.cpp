/*
 * Paints a push button in one of many styles and turns mouse events into its pressed look and
 * signals. Paint draws the outer figure, then passes one Box through Decorate, DrawIcon and
 * DrawCaption; the first two may shrink it, so each step draws in what the one before left. The
 * mouse handlers set and clear pressed_, which swaps colours and shifts content. Two process-wide
 * hooks replace how icons are read and which cursor shows.
 */
#include "common/mf_button.h"

#include <QMouseEvent>
#include <algorithm>

#include "common/control_text.h"
#include "common/icon_extraction.h"
#include "common/mf_drawing.h"

namespace {

TIconExtractor& Extractor() {
  static TIconExtractor extractor;
  return extractor;
}

TCursorSource& CursorSource() {
  static TCursorSource source;
  return source;
}

// The cursor number the buttons show while ShowCursor is set.
constexpr int kButtonCursorId = 20;

}  // namespace

void SetIconExtractor(TIconExtractor extractor) { Extractor() = std::move(extractor); }
void SetButtonCursorSource(TCursorSource source) { CursorSource() = std::move(source); }

// The low byte is the key and the upper bits are the modifiers: 0x4053 holds key 0x53, 'S', and
// bit 0x4000, which gives "Ctrl+S".
std::string ShortCutToText(uint16_t shortcut) {
  const int key = shortcut & 0xFF;
  std::string name;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
    name = std::string(1, static_cast<char>(key));
  else if (key >= 0x70 && key <= 0x87)
    name = "F" + std::to_string(key - 0x6F);
  else {
    static const std::pair<int, const char*> names[] = {
        {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
        {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
        {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
    };
    for (const auto& [code, text] : names)
      if (code == key) name = text;
  }
  // A key without a name yields an empty text even with modifiers, and DrawCaption then leaves the
  // prefix out.
  if (name.empty()) return {};
  std::string prefix;
  if (shortcut & 0x2000) prefix += "Shift+";
  if (shortcut & 0x4000) prefix += "Ctrl+";
  if (shortcut & 0x8000) prefix += "Alt+";
  return prefix + name;
}

// Each '~' starts a new line: "Open~File" counts 2, and an empty caption still counts 1.
int CaptionLineCount(const std::string& text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '~'));
}

TMFButton::TMFButton(QWidget* parent) : TNeoGraphicControl(parent) {
  resize(65, 65);
  font_.Color = clBlack;
  // These handlers repaint when the objects themselves change; SetFont relies on this, as it does
  // not call update() itself.
  font_.OnChange = [this] { update(); };
  icon_.OnChange = [this] { update(); };
  bitMapUp_.OnChange = [this] { update(); };
  bitMapDown_.OnChange = [this] { update(); };
  holdTimer_.setSingleShot(true);
  // Ends the minimum time a bitmap button shows its down picture, so a quick click stays visible.
  connect(&holdTimer_, &QTimer::timeout, this, [this] {
    holdDown_ = false;
    if (isVisible()) RepaintNow();
  });
}

TESS_REPAINTING_SETTER(TMFButton, NumGlyphs, numGlyphs_)
TESS_REPAINTING_SETTER(TMFButton, TextAlign, textAlign_)
TESS_REPAINTING_SETTER(TMFButton, BtnStyle, style_)
TESS_REPAINTING_SETTER(TMFButton, SpeedKey, speedKey_)
TESS_REPAINTING_SETTER(TMFButton, SpeedKeyOn, speedKeyOn_)
TESS_REPAINTING_SETTER(TMFButton, Transparent, transparent_)
TESS_REPAINTING_SETTER(TMFButton, Dither, dither_)
TESS_REPAINTING_SETTER(TMFButton, Pattern, pattern_)
TESS_REPAINTING_SETTER(TMFButton, Color, color_)
TESS_REPAINTING_SETTER(TMFButton, Color2, color2_)
TESS_REPAINTING_SETTER(TMFButton, lightColor, lightColor_)
TESS_REPAINTING_SETTER(TMFButton, darkColor, darkColor_)
TESS_REPAINTING_SETTER(TMFButton, PenColor, penColor_)
TESS_REPAINTING_SETTER(TMFButton, ShowIcon, showIcon_)

void TMFButton::SetFont(const TFont& font) { font_.Assign(font); }
void TMFButton::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}
void TMFButton::SetBrush(const TBrush& brush) {
  brush_ = brush;
  update();
}
void TMFButton::SetPen(const TPen& pen) {
  pen_ = pen;
  update();
}
void TMFButton::SetIcon(const TIcon& icon) {
  icon_.Assign(icon);
  showIcon_ = true;
  update();
}
void TMFButton::SetCursorIcon(uintptr_t handle) {
  cursorIcon_ = handle;
  update();
}
void TMFButton::SetBitMapUp(const TBitmap& bitmap) {
  bitMapUp_.Assign(bitmap);
  update();
}
void TMFButton::SetBitMapDown(const TBitmap& bitmap) {
  bitMapDown_.Assign(bitmap);
  update();
}

void TMFButton::SetAniIcon(const std::string& fileName) {
  // The name is compared, not the file's content, so setting the same name again does not reread
  // the file; it only turns the icon back on.
  if (fileName != aniIcon_) {
    aniIcon_ = fileName;
    // Animated cursors are only named, never read; the comparison is exact, as it always was.
    bool ani = fileName.size() >= 4 && fileName.compare(fileName.size() - 4, 4, ".ANI") == 0;
    if (!ani) {
      TBitmap32 first;
      try {
        first = Extractor() ? Extractor()(fileName) : FirstIconOfFile(fileName);
      } catch (...) {
        // A file that cannot be read gives no icon, as a file without icons does.
        first.MakeEmpty();
      }
      icon_.SetImage(first);
    }
  }
  showIcon_ = true;
  update();
}

void TMFButton::SetShowCursor(bool show) {
  showCursor_ = show;
  if (!show) {
    unsetCursor();
    return;
  }
  // Without the program's cursor list the pointing hand stands in for cursor 20.
  setCursor(CursorSource() ? CursorSource()(kButtonCursorId) : QCursor(Qt::PointingHandCursor));
}

void TMFButton::PaintGradient(const Box& box, bool elliptic, bool reversed) {
  TCanvas& canvas = Canvas();
  if (elliptic) {
    TRegion clip = TRegion::Ellipse({box.L, box.T, width() - box.L, height() - box.T});
    canvas.SetClipRegion(&clip);
  }
  PaintRowGradient(canvas, box.L, box.T, box.R, box.B, color2_, color_, reversed, dither_);
  // The clip would otherwise cut off what is drawn on this canvas next: the bevels, icon and
  // caption.
  if (elliptic) canvas.SetClipRegion(nullptr);
}

// Draws the style's border, and for gradient styles the gradient below it, then leaves in b the
// area for icon and caption. Paint has already swapped tl and br for a pressed button, so styles
// that pass them straight on change their look without testing p.
void TMFButton::Decorate(Box& b, TColor tl, TColor br) {
  TCanvas& canvas = Canvas();
  const bool p = pressed_;
  auto frame = [&](int i, TColor a, TColor z) { DrawBevelFrame(canvas, b.L + i, b.T + i, b.R - i, b.B - i, a, z); };
  auto inset = [&](int n) {
    b.L += n;
    b.T += n;
    b.R -= n;
    b.B -= n;
  };
  auto doubleFrame = [&](TColor a, TColor z) {
    frame(0, a, z);
    frame(1, a, z);
    inset(1);
  };
  // Pressed, the four rings give way to a 2 pixel bar along the top and left edges, and b shrinks
  // by 2 instead of 4.
  auto fatFrame = [&](TColor a, TColor z) {
    if (!p) {
      for (int i = 0; i <= 3; ++i) frame(i, a, z);
      inset(4);
      return;
    }
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = a;
    canvas.FillRect({b.L, b.T, b.R, b.T + 2});
    canvas.FillRect({b.L, b.T + 2, b.L + 2, b.B});
    inset(2);
  };
  // Rings 2 and 3 are left out, so the face shows between two double lines; the inset of 8 also
  // keeps 2 free pixels inside ring 5.
  auto doubleBorder = [&](TColor a, TColor z) {
    for (int i : {0, 1, 4, 5}) frame(i, a, z);
    inset(8);
  };
  // Reads lightColor_ and darkColor_ rather than tl and br because the callers already put the
  // pressed state into f; colours swapped by Paint as well would cancel it out.
  auto frameAndGroove = [&](bool f) {
    TColor outerTl = f ? lightColor_ : darkColor_, outerBr = f ? darkColor_ : lightColor_;
    frame(0, outerTl, outerBr);
    frame(1, outerTl, outerBr);
    frame(5, outerBr, outerTl);
    frame(6, outerBr, outerTl);
    inset(10);
  };
  // Two touching one-pixel frames in opposite colours form an engraved or embossed line. Left and
  // top end up 4 pixels further in, right and bottom 5.
  auto lowHigh = [&](bool f) {
    b.L += 2;
    b.T += 2;
    b.R -= 3;
    b.B -= 3;
    TColor a = f ? kBevelWhite : kBevelGray, z = f ? kBevelGray : kBevelWhite;
    frame(0, a, z);
    inset(1);
    frame(0, z, a);
    inset(1);
  };
  auto ellipseBevel = [&](TColor a, TColor z) { DrawEllipseBevel(canvas, b.L, b.T, b.R, b.B, a, z); };
  auto doubleEllipse = [&](TColor a, TColor z) {
    ellipseBevel(a, z);
    inset(12);
    ellipseBevel(a, z == kBevelGray ? kBevelSilver : z);
  };
  auto gradient = [&](bool reversed) { PaintGradient(b, false, reversed); };
  using enum TBtnStyle;
  switch (style_) {
    case mfClear:
    case mfEllipse:
    case mfRoundRect:
    case mfRectangle:
      break;
    case mfGrad3DBorder:
      gradient(!p);
      [[fallthrough]];
    case mf3DBorder:
      doubleFrame(tl, br);
      break;
    case mfGrad3DFatBorder:
      gradient(!p);
      [[fallthrough]];
    case mf3DFatBorder:
      fatFrame(tl, br);
      break;
    case mfGradDoubleBorder:
      gradient(!p);
      [[fallthrough]];
    case mfDoubleBorder:
      doubleBorder(tl, br);
      break;
    case mf3DFrame:
      frameAndGroove(!p);
      break;
    case mfChiseled:
      frameAndGroove(p);
      break;
    case mfLowBeveled:
      lowHigh(p);
      break;
    case mfHiBeveled:
      lowHigh(!p);
      break;
    case mf3DEllipse:
      ellipseBevel(tl, br);
      break;
    case mfDoubleEllipse:
      doubleEllipse(tl, br);
      break;
    case mfFrameBtn:
      if (pen_.Width > 0 && pen_.Style != psClear) {
        const int s = pen_.Width + 5, wm = width() - 1, hm = height() - 1;
        canvas.Pen.Style = psSolid;
        canvas.Pen.Width = 1;
        canvas.Pen.Color = penColor_;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = penColor_;
        canvas.Polygon({{0, 0}, {s, 0}, {0, s}});
        canvas.Polygon({{0, hm}, {s, hm}, {0, hm - s}});
        canvas.Polygon({{wm, hm}, {wm - s, hm}, {wm, hm - s}});
        canvas.Polygon({{wm, 0}, {wm - s, 0}, {wm, s}});
      }
      break;
    case mfPushBtn: {
      const int W = width(), H = height();
      // Unpressed, two lines at the bottom and two at the right form a shadow. Pressed, silver
      // bars fill the 2 pixels at the top and left that open up when Paint shifts the figure.
      if (!p) {
        canvas.Pen.Style = psSolid;
        canvas.Pen.Width = 1;
        canvas.Pen.Mode = pmCopy;
        canvas.Pen.Color = penColor_;
        for (auto [x1, y1, x2, y2] : {std::array<int, 4>{1, H - 2, W, H - 2},
                                      {2, H - 1, W, H - 1},
                                      {W - 2, 1, W - 2, H},
                                      {W - 1, 2, W - 1, H}}) {
          canvas.MoveTo(x1, y1);
          canvas.LineTo(x2, y2);
        }
      } else {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = kBevelSilver;
        canvas.FillRect({0, 0, W, 2});
        canvas.FillRect({0, 2, 2, H});
      }
      break;
    }
    case mfGrad3DFrame:
      gradient(!p);
      frameAndGroove(p);
      break;
    case mfGradChiseled:
      gradient(!p);
      frameAndGroove(!p);
      break;
    case mfGradLowBeveled:
      gradient(!p);
      lowHigh(!p);
      break;
    case mfGradHiBeveled:
      gradient(!p);
      lowHigh(p);
      break;
    case mfGrad3DEllipse:
      PaintGradient(b, true, !p);
      ellipseBevel(kBevelWhite, kBevelSilver);
      break;
    case mfGradDoubleEllipse:
      PaintGradient(b, true, !p);
      PaintGradient({b.L + 12, b.T + 12, b.R - 12, b.B - 12}, true, p);
      doubleEllipse(tl, br);
      break;
    case mfGradDoubleRectangle:
      gradient(!p);
      PaintGradient({b.L + 12, b.T + 12, b.R - 12, b.B - 12}, false, p);
      frame(0, tl, br);
      inset(12);
      frame(0, tl, br);
      break;
    case mfGradDepressed:
      gradient(true);
      [[fallthrough]];
    case mfDepressed:
      doubleFrame(br, tl);
      break;
    case mfGradDoubleDepressed:
      gradient(true);
      [[fallthrough]];
    case mfDoubleDepressed:
      fatFrame(br, tl);
      break;
    case mfBitMap:
      DrawBitmapFace((pressed_ || holdDown_) ? bitMapDown_ : bitMapUp_, b);
      break;
  }
}

// With transparent_ set, the colour of the top left pixel is see-through, in two passes: OR with a
// copy whose key pixels are black, then AND with one whose key pixels are white. Key pixels leave
// the canvas alone both times, while a colour byte 0x34 over 0x12 gives 0x12 | 0x34 = 0x36, then
// 0x36 & 0x34 = 0x34.
void TMFButton::DrawBitmapFace(TBitmap& g, const Box& box) {
  if (g.Empty()) return;
  TCanvas& canvas = Canvas();
  const TRect dst{box.L, box.T, box.R, box.B};
  if (!transparent_) {
    canvas.StretchBlt(dst.Left, dst.Top, dst.Width(), dst.Height(), g.Canvas(), 0, 0, g.Width(), g.Height(), cmSrcCopy);
    return;
  }
  const TColor32 key = g.PixelColor(0, 0) & 0xFFFFFF;
  TBitmap32 whiteKeyed(g.Width(), g.Height()), blackKeyed(g.Width(), g.Height());
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) {
      TColor32 c = g.PixelColor(x, y) & 0xFFFFFF;
      whiteKeyed.SetPixel(x, y, c == key ? 0xFFFFFF : c);
      blackKeyed.SetPixel(x, y, c == key ? 0 : c);
    }
  if (mayCapture_ && parentWidget()) {
    // Cleared before the capture, so that a repaint of this button during it cannot start a second
    // one.
    mayCapture_ = false;
    // Only a painted scroll box hands its picture over; any other parent leaves none.
    if (parentWidget()->inherits("TMFScrollBox")) CaptureOwnRendering(parentWidget(), background_);
  }
  // Without a captured background nothing is copied: the face already shows what lies behind.
  if (!background_.Empty()) canvas.BitBlt(0, 0, box.R, box.B, background_.Canvas(), x(), y(), cmSrcCopy);
  canvas.StretchBlt(dst.Left, dst.Top, dst.Width(), dst.Height(), blackKeyed.Canvas(), 0, 0, g.Width(), g.Height(),
                    cmSrcPaint);
  canvas.StretchBlt(dst.Left, dst.Top, dst.Width(), dst.Height(), whiteKeyed.Canvas(), 0, 0, g.Width(), g.Height(),
                    cmSrcAnd);
}

void TMFButton::DrawIcon(Box& b) {
  const int m = Margin();
  const int lines = CaptionLineCount(caption_);
  int gw = icon_.Width(), gh = icon_.Height();
  if (style_ != TBtnStyle::mfBitMap && !bitMapUp_.Empty() && !bitMapDown_.Empty()) {
    gw = bitMapUp_.Width();
    gh = bitMapUp_.Height();
  }
  TCanvas& canvas = Canvas();
  int ix = 0, iy = 0;
  switch (textAlign_) {
    case TBtnDirection::mfLeft:
      ix = b.L + m;
      iy = (b.B + b.T) / 2 - icon_.Height() / 2;
      b.L = ix + gw;
      break;
    case TBtnDirection::mfCenter:
      ix = (b.R + b.L) / 2 - gw / 2;
      iy = (b.B + b.T) / 2 - (canvas.TextHeight(caption_) * lines + gh) / 2;
      b.T = iy + gh;
      break;
    case TBtnDirection::mfRight:
      ix = b.R - gw - m;
      iy = (b.B + b.T) / 2 - gh / 2;
      b.R = ix;
      break;
  }
  if (bitMapDown_.Empty()) {
    // What the face shows under the icon, kept for the pressed look.
    TBitmap under(32, 32, pf24bit);
    // Has to happen before icon_.Draw, or the icon would be in the kept picture too. As
    // bitMapDown_ is then filled, later paints skip this.
    under.Canvas().BitBlt(0, 0, 32, 32, canvas, ix, iy, cmSrcCopy);
    auto handler = bitMapDown_.OnChange;
    // The handler calls update(), so an Assign that reports a change would schedule another paint
    // from inside this one.
    bitMapDown_.OnChange = nullptr;
    bitMapDown_.Assign(under);
    bitMapDown_.OnChange = handler;
  }
  icon_.Draw(canvas, ix, iy);
}

// Draws the caption line by line at the '~' marks, with the shortcut text before the first line,
// such as "Ctrl+S = Save". Sizes are measured on the text StripAccelerator returns, while
// DrawControlText receives the line as it is.
void TMFButton::DrawCaption(const Box& b) {
  TCanvas& canvas = Canvas();
  canvas.Brush.Style = bsClear;
  using enum TBtnStyle;
  std::string text = caption_;
  std::string keyText = speedKeyOn_ ? ShortCutToText(speedKey_) : std::string();
  if (!keyText.empty()) text = keyText + " = " + caption_;
  const int lines = CaptionLineCount(caption_);
  const int m = Margin();
  auto th = [&](const std::string& s) { return canvas.TextHeight(StripAccelerator(s)); };
  auto tw = [&](const std::string& s) { return canvas.TextWidth(StripAccelerator(s)); };
  // These styles can turn black behind the text when pressed, through Paint's brush or the bar
  // drawn below, and text in a dark font colour would vanish there.
  const bool whiteText = pressed_ && (style_ == mfClear || style_ == mfEllipse || style_ == mfRoundRect ||
                                      style_ == mfRectangle || style_ == mfFrameBtn);
  canvas.Font.Color = whiteText ? clWhite : font_.Color;
  int x = b.L + m;
  int y = (b.B + b.T) / 2 - (th(text) * lines) / 2;
  if (textAlign_ == TBtnDirection::mfCenter)
    y = (showIcon_ && !icon_.Empty()) ? b.T + 3 : (b.B - b.T) / 2 + b.T - (th(text) * lines) / 2;
  size_t start = 0;
  while (true) {
    size_t tilde = text.find('~', start);
    std::string line = text.substr(start, tilde == std::string::npos ? std::string::npos : tilde - start);
    if (textAlign_ == TBtnDirection::mfCenter) x = (b.R + b.L) / 2 - tw(line) / 2;
    if (textAlign_ == TBtnDirection::mfRight) x = b.R - m - tw(line);
    TRect r{x, y, x + tw(line), y + th(line)};
    if (pressed_ && style_ == mfBitMap) r = {x - 3, y + 2, x + tw(line), y + th(line) + 2};
    // mfClear has no figure to change, so a black bar behind each line, 2 pixels wider on both
    // sides, shows the press. The brush goes back to clear for the text.
    if (pressed_ && style_ == mfClear) {
      canvas.Brush.Style = bsSolid;
      canvas.Brush.Color = clBlack;
      canvas.FillRect({r.Left - 2, r.Top, r.Right + 2, r.Bottom});
      canvas.Brush.Style = bsClear;
    }
    TControlTextFormat format;
    DrawControlText(canvas, r, line, format);
    y += th(line);
    if (tilde == std::string::npos) break;
    start = tilde + 1;
  }
}

void TMFButton::Paint() {
  TCanvas& canvas = Canvas();
  using enum TBtnStyle;
  canvas.Pen = pen_;
  canvas.Brush = brush_;
  canvas.Brush.Color = color_;
  canvas.Pen.Color = penColor_;
  if (canvas.Pen.Width == 0) canvas.Pen.Style = psClear;
  // Keeps the pen's full thickness inside the control. For a width of 65 and a pen 3 wide, h = 2
  // and c = 1, so X = 1 and Wb = 65 + 1 - 3 = 63; the box below then runs from 3 to 62, 3 pixels
  // from either edge.
  const int w = (canvas.Pen.Style == psClear || style_ == mfClear) ? 0 : canvas.Pen.Width;
  const int h = (w + 1) / 2, c = w / 2, p = w % 2 == 0 ? 1 : 0;
  const TColor tl = pressed_ ? darkColor_ : lightColor_, br = pressed_ ? lightColor_ : darkColor_;
  if (numGlyphs_ < 1) numGlyphs_ = 1;

  int X = c, Y = c, Wb = width() + 1 - w, Hb = height() + 1 - w;
  if (style_ == mfFrameBtn) {
    X = Y = c + 1;
    Wb = width() - 2 * h - p;
    Hb = height() - 2 * h - p;
  } else if (style_ == mfPushBtn) {
    X = Y = pressed_ ? c + 2 : c;
    Wb = width() - 2 * h - p;
    Hb = height() - 2 * h - p;
  }
  const TRect bounds{X, Y, X + Wb, Y + Hb};
  TFigureBox figure{TPatternFigure::Rectangle, bounds, 0, 0};
  if (style_ == mfRoundRect)
    figure = {TPatternFigure::RoundRect, bounds, Wb / 4, Hb / 4};
  else if (IsEllipseStyle(style_))
    figure.Kind = TPatternFigure::Ellipse;

  const bool blackPress =
      pressed_ && pattern_ != 7 &&
      (style_ == mfEllipse || style_ == mfRoundRect || style_ == mfRectangle || style_ == mfFrameBtn);
  // The order of these tests matters: a black press wins over a pattern, and pattern 7 and the
  // gradient styles clear the brush, so DrawFigure adds no fill of its own. Pattern 0 keeps the
  // style of brush_ with color_.
  if (blackPress)
    canvas.Brush.Color = clBlack;
  else if (pattern_ == 7 || IsGradientStyle(style_))
    canvas.Brush.Style = bsClear;
  else if (pattern_ != 0)
    // A number that names no pattern paints as no pattern.
    ButtonPatternFill(canvas, pattern_, transparent_, color_, color2_, figure, pen_, penColor_);

  if (style_ != mfClear) DrawFigure(canvas, figure);

  Box box{X + h, Y + h, Wb - 1, Hb - 1};
  Decorate(box, tl, br);
  const auto ord = static_cast<int>(style_);
  // The ranges are positions in TBtnStyle, so inserting or reordering styles there changes which
  // ones move the box's left and top edges in by 2 on a press.
  if (pressed_ && ((ord >= 1 && ord <= 9) || (ord >= 14 && ord <= 24))) {
    box.L += 2;
    box.T += 2;
  }
  // Set before DrawIcon, which measures the caption in this font to centre the block.
  canvas.Font = font_;
  if (showIcon_ && !icon_.Empty()) DrawIcon(box);
  DrawCaption(box);
  canvas.Brush = brush_;
  canvas.Pen = pen_;
}

void TMFButton::mousePressEvent(QMouseEvent* event) {
  pressed_ = false;
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // Ellipse styles react only within the ellipse that fills the control; a press in a corner
  // neither changes the face nor emits OnMouseDown.
  pressed_ = !IsEllipseStyle(style_) || TRegion::Ellipse({0, 0, width(), height()}).Contains(at.x(), at.y());
  if (!pressed_) return;
  if (style_ == TBtnStyle::mfBitMap) {
    holdDown_ = true;
    holdTimer_.start(kBitmapPressMs);
  }
  // Painted at once, so the pressed face shows while the OnMouseDown handlers run.
  RepaintNow();
  emit OnMouseDown(event->button(), at);
}

void TMFButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double click neither presses the face nor reaches the press handler.
  if (event->button() == Qt::LeftButton) emit OnDblClick();
}

void TMFButton::mouseMoveEvent(QMouseEvent* event) { emit OnMouseMove(event->position().toPoint()); }

void TMFButton::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  // OnMouseUp goes out while pressed_ still holds; OnClick comes last, once the face is raised.
  // The click test asks only for the left button inside rect(), so the release that ends a double
  // click emits OnClick as well.
  emit OnMouseUp(event->button(), at);
  if (pressed_) {
    pressed_ = false;
    if (isVisible()) RepaintNow();
  }
  if (event->button() == Qt::LeftButton && rect().contains(at)) emit OnClick();
}

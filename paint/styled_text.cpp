// The text tool's renderings: styled blocks, circle text, word-wrapped masks and two-column
// notes. Glyphs are drawn white on black into scratch surfaces; the rendered intensity then
// becomes colour and alpha.

#include "paint/styled_text.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/colors.h"

namespace {

constexpr TColor32 kBlack = 0xFF000000;
constexpr TColor32 kCircleMark = 0x42000000;  // untouched background of circle text

// The lines of a block and whether each ended with a carriage return (a line feed after it,
// or a lone line feed, counts as part of the same break).
struct BlockLine {
  std::string text;
  bool returned = false;
};

std::vector<BlockLine> SplitLines(const std::string& text) {
  std::vector<BlockLine> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.back().returned = true;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().text += c;
    }
  }
  return lines;
}

TColor32 Opaque(TColor32 c) { return c | 0xFF000000; }

// A scratch surface with the text settings of `from` and the given font.
std::unique_ptr<TBitmap32> Scratch(int w, int h, const TFont& font) {
  auto b = std::make_unique<TBitmap32>();
  b->SetSize(w, h);
  b->Font.Assign(font);
  b->Font.OnChange = nullptr;
  return b;
}

void DrawWhite(TBitmap32& b, int x, int y, const std::string& text, TFontQuality quality) {
  TCanvas& c = b.Canvas();
  c.Font.Assign(b.Font);
  c.Font.Color = 0xFFFFFF;
  c.Font.Quality = quality;
  c.Brush.Style = bsClear;
  c.TextOut(x, y, text);
}

double ClampedAsin(double v) { return std::asin(std::clamp(v, -1.0, 1.0)); }
double Degrees(double r) { return r * 180.0 / M_PI; }

}  // namespace

TColor32 CompositeOver(TColor32 f, TColor32 b, uint32_t master) {
  const uint32_t fa = (f >> 24) * std::min<uint32_t>(master, 255) / 255;
  if (fa == 0) return b;
  if (fa == 255) return f;
  const uint32_t ba = b >> 24;
  // Alpha of the result times 255, and each channel weighted by its share of it.
  const uint32_t outA255 = fa * 255 + ba * (255 - fa);
  if (outA255 == 0) return 0;
  TColor32 out = TColor32((outA255 + 127) / 255) << 24;
  for (int sh = 0; sh < 24; sh += 8) {
    const uint32_t fc = (f >> sh) & 0xFF, bc = (b >> sh) & 0xFF;
    const uint32_t num = fc * fa * 255 + bc * ba * (255 - fa);
    out |= TColor32(std::min<uint32_t>(255, (num + outA255 / 2) / outA255)) << sh;
  }
  return out;
}

// The fill picture of styled and circle text, or null when no fill is active.
static std::unique_ptr<TBitmap32> FillPicture(TBitmap32& self, int w, int h, TColor32 textColor, TColor32 backColor) {
  const bool gradient = self.GradientFill && self.GradientStyle > 0;
  if (!gradient && !self.TextureFill) return nullptr;
  if (w <= 0 || h <= 0) return nullptr;
  auto f = std::make_unique<TBitmap32>(w, h);
  if (gradient) {
    f->GradientStyle = self.GradientStyle;
    f->GradientAngle = self.GradientAngle;
    f->FillGradient(*f, Color32ToWinColor(textColor & 0xFFFFFF), Color32ToWinColor(backColor & 0xFFFFFF),
                    self.GradientCenterX * w / 100, self.GradientCenterY * h / 100);
  } else {
    f->SetTextureFile(self.TextureFile);
    const TColor ink = Color32ToWinColor(textColor & 0xFFFFFF);
    f->DrawRectangleShape(0, 0, w - 1, h - 1, 1, ink, ink, 255);
    f->FillRegionWithTexture(0, 0, 255, nullptr, backColor, {0, 0, w - 1, h - 1});
  }
  return f;
}

void TBitmap32::DrawStyledText(int x, int y, const std::string& text, TColor32 textColor, TColor32 backColor,
                               bool hollow) {
  if (Empty()) return;
  const uint32_t opacity = textColor >> 24;
  textColor &= 0xFFFFFF;
  backColor = Opaque(backColor);
  const int edge = std::clamp(TextEdge, 0, 4);
  const int scale = 1 << edge;
  if (x == 0 && y == 0) Clear(0);

  const std::vector<BlockLine> lines = SplitLines(text);
  const int lineHeight = MeasureText("Mg").cy;
  int w = 0;
  for (const BlockLine& l : lines) w = std::max(w, MeasureText(l.text + (l.returned ? "\r" : "") + " ").cx);
  int h = lineHeight * static_cast<int>(lines.size());
  if (ExtrudeText) {
    w += ExtrudeStepX;
    h += ExtrudeStepY;
  }
  if (x == 0 && y == 0) {
    SetSize(w, h);
    if (Empty()) return;
  }
  std::unique_ptr<TBitmap32> fill = FillPicture(*this, w, h, textColor, backColor);
  const int blank = MeasureText(" ").cx;

  int lineY = 0;
  for (const BlockLine& l : lines) {
    const int lineWidth = MeasureText(l.text).cx;
    int d = 0;
    if (textdir == TTextDir::mfCenter) d = w / 2 - lineWidth / 2;
    if (textdir == TTextDir::mfRight) d = w - lineWidth - blank;
    std::unique_ptr<TBitmap32> picture;
    if (edge > 0) {
      TFont big = Font;
      big.OnChange = nullptr;
      big.Size = Font.Size * scale;
      TTextRasterizer* r = TextRasterizer();
      const TSize extent = r ? r->Measure(big, l.text + " ") : TSize{};
      // The line sits at its alignment offset in a picture wide enough for it, so centred and
      // right-aligned lines line up with the block as they do at the hard edge.
      const int need = std::max(0, d) * scale + extent.cx;
      const int cx = (need / scale + 1) * scale, cy = extent.cy;
      auto big_picture = Scratch(cx, cy, big);
      if (big_picture->Empty() || cy / scale <= 0) {
        lineY += lineHeight;
        continue;
      }
      big_picture->Clear(0);
      DrawWhite(*big_picture, std::max(0, d) * scale, 0, l.text, big.Quality);
      picture = Scratch(cx / scale, cy / scale, Font);
      const int area = scale * scale;
      for (int py = 0; py < picture->Height(); ++py)
        for (int px = 0; px < picture->Width(); ++px) {
          int sum = 0;
          for (int by = 0; by < scale; ++by) {
            const TColor32* row = big_picture->ScanLine(py * scale + by) + px * scale;
            for (int bx = 0; bx < scale; ++bx) sum += row[bx] & 0xFF;
          }
          picture->SetPixel(px, py, (TColor32(sum / area) << 24) | textColor);
        }
    } else {
      picture = Scratch(w, lineHeight + (ExtrudeText ? ExtrudeStepY : 0), Font);
      if (picture->Empty()) {
        lineY += lineHeight;
        continue;
      }
      picture->Clear(kBlack);
      int px = d, py = 0;
      TFontQuality frontQuality = Font.Quality;
      if (ExtrudeText) {
        const double dx = ExtrudeDirX, dy = ExtrudeDirY, depth = ExtrudeDepth;
        double sx, sy;
        if (std::abs(dy) < std::abs(dx)) {
          sx = 1;
          sy = dy / (dx / dy);
        } else {
          sx = dx / (dy / dx);
          sy = 1;
        }
        if (!std::isfinite(sx)) sx = 0;
        if (!std::isfinite(sy)) sy = 0;
        const double tx = sx * depth, ty = sy * depth;
        ExtrudeStepX = std::abs(int(std::trunc(tx)));
        ExtrudeStepY = std::abs(int(std::trunc(ty)));
        const int layers = std::max(ExtrudeStepX, ExtrudeStepY);
        double ex = 0, ey = 0;
        if (dx < 0 && dy >= 0) ey = ty;
        if (dx >= 0 && dy < 0) ex = std::abs(tx);
        if (dx >= 0 && dy >= 0) ex = tx, ey = ty;
        const double step = depth != 0 ? 255.0 / depth : 0;
        TCanvas& c = picture->Canvas();
        c.Font.Assign(picture->Font);
        c.Brush.Style = bsClear;
        for (int k = layers; k >= 1; --k) {
          const int red = std::clamp(255 - int(std::trunc(step * k)), 0, 255);
          const int gb = std::clamp(255 - int(std::trunc(step)), 0, 255);
          c.Font.Color = TColor(red | (gb << 8) | (gb << 16));
          c.TextOut(d + int(std::trunc(ex - 1)), int(std::trunc(ey)), l.text);
          c.TextOut(d + int(std::trunc(ex)), int(std::trunc(ey - 1)), l.text);
          c.TextOut(d + int(std::trunc(ex)), int(std::trunc(ey)), l.text);
          bool follow = true;
          if (dx < 0 && dy < 1) {
            ex -= sx, ey += sy;
          } else if (dx < 0) {
            ey -= sy, ex += sx;
          } else if (dy < 1) {
            ex += sx, ey += sy;
          } else {
            ex -= sx, ey -= sy;
            follow = false;
          }
          if (follow) px = d + int(std::trunc(ex)), py = int(std::trunc(ey));
        }
        frontQuality = fqNonAntialiased;
      }
      DrawWhite(*picture, px, py, l.text, frontQuality);
      for (int iy = 0; iy < picture->Height(); ++iy)
        for (int ix = 0; ix < picture->Width(); ++ix) {
          const TColor32 c = picture->Pixel(ix, iy);
          const bool inFill = fill && ix < fill->Width() && iy < fill->Height();
          const TColor32 f = inFill ? Opaque(fill->Pixel(ix, iy)) : Opaque(textColor);
          TColor32 out;
          if (ExtrudeText) {
            if (c == kBlack) {
              out = hollow ? backColor & 0xFFFFFF : backColor;
            } else if ((c & 0xFF) == 255) {
              out = Opaque(textColor);
            } else {
              const uint32_t red = (c >> 16) & 0xFF;
              out = 0;
              for (int sh = 0; sh < 24; sh += 8) out |= (((ShadowColor >> sh) & 0xFF) * red / 255) << sh;
              out |= (Fade ? red : 255) << 24;
            }
          } else if (c == kBlack) {
            out = hollow ? 0 : fill ? f : backColor;
          } else {
            out = hollow && fill ? f : Opaque(textColor);
          }
          picture->SetPixel(ix, iy, out);
        }
    }
    picture->DrawMode = dmCustom;
    picture->MasterAlpha = opacity;
    picture->OnPixelCombine = [](TColor32 f, TColor32& b, uint32_t m) { b = CompositeOver(f, b, m); };
    picture->DrawToAt(*this, x, y + lineY);
    lineY += lineHeight;
  }
  NotifyChange();
}

void TBitmap32::DrawRotatedChar(int x, int y, bool measureOnly, const std::string& ch, int escapement) {
  if (measureOnly) {
    DrawnBounds.Left = std::min(DrawnBounds.Left, x);
    DrawnBounds.Top = std::min(DrawnBounds.Top, y);
    DrawnBounds.Right = std::max(DrawnBounds.Right, x);
    DrawnBounds.Bottom = std::max(DrawnBounds.Bottom, y);
    return;
  }
  TCanvas& c = Canvas();
  c.Font.Assign(Font);
  c.Font.Orientation = escapement;
  c.Font.Quality = fqProof;
  c.Font.Color = 0xFFFFFF;
  TTextRasterizer* r = TextRasterizer();
  const int ascent = r ? r->Ascent(c.Font) : 0;
  // The baseline point moved up to the top of the turned cell, where the text is placed.
  const double a = escapement / 10.0 * M_PI / 180.0;
  const int left = int(std::lround(x - ascent * std::sin(a))), top = int(std::lround(y - ascent * std::cos(a)));
  TBrushStyle style = c.Brush.Style;
  c.Brush.Style = bsClear;
  c.TextOut(left, top, ch);
  c.Brush.Style = style;
  NotifyChange();
}

// The characters of a text, each as its UTF-8 bytes.
static std::vector<std::string> TextCharacters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
    n = std::min(n, text.size() - i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

void TBitmap32::DrawCircleText(int radius, int startAngle, const std::string& text, bool centred, TColor32 textColor,
                               TColor32 backColor, bool measureOnly, TRect& bounds) {
  std::unique_ptr<TBitmap32> fill = FillPicture(*this, Width(), Height(), textColor, backColor);
  textColor &= 0xFFFFFF;
  Clear(kCircleMark);
  const int cx = Width() / 2, cy = Height() / 2;
  DrawnBounds = {32000, 32000, 0, 0};
  const std::vector<std::string> chars = TextCharacters(text);
  std::vector<int> widths;
  for (const std::string& c : chars) widths.push_back(MeasureText(c).cx);
  const double r = radius;
  auto ratio = [&](double w) { return r != 0 ? w / r : (w > 0 ? 1.0 : w < 0 ? -1.0 : 0.0); };
  double total = 0;
  for (int w : widths) total += ClampedAsin(ratio(w));
  const double half = widths.empty() ? 0 : ClampedAsin(ratio(widths[0] / 2.0));
  double start = startAngle + std::nearbyint(Degrees(half)) - std::nearbyint(Degrees(centred ? total / 2 : total));
  double pos = 0;
  for (size_t j = 0; j < chars.size(); ++j) {
    const double h = ClampedAsin(ratio(widths[j] / 2.0));
    const double b = Degrees(pos) + start;
    const double phi = (b - 90) * M_PI / 180.0;
    DrawRotatedChar(int(std::nearbyint(std::cos(phi - h) * r)) + cx, int(std::nearbyint(std::sin(phi - h) * r)) + cy,
                    measureOnly, chars[j], int(std::nearbyint(-10 * b)));
    if (j + 1 < chars.size()) pos += ClampedAsin(ratio(widths[j] / 2.0 + widths[j + 1] / 2.0));
  }
  if (!measureOnly) {
    for (int y = 0; y < Height(); ++y) {
      TColor32* row = ScanLine(y);
      for (int x = 0; x < Width(); ++x) {
        const TColor32 c = row[x];
        if (c == 0) continue;
        if ((c >> 24) != 0x42 || (c & 0xFFFFFF) == 0xFFFFFF || Hollow || fill) {
          const TColor32 colour = fill ? fill->Pixel(x, y) & 0xFFFFFF : textColor;
          row[x] = ((c & 0xFF) << 24) | colour;
        } else {
          row[x] = Opaque(backColor);
        }
      }
    }
  }
  bounds = DrawnBounds;
  NotifyChange();
}

void TBitmap32::RenderTextMask(const std::string& text, bool hollow, TColor32 backColor, TColor32 textColor) {
  if (Empty()) return;
  Clear(kBlack);
  TCanvas& c = Canvas();
  c.Font.Assign(Font);
  c.Font.Color = 0xFFFFFF;
  TBrushStyle style = c.Brush.Style;
  c.Brush.Style = bsClear;
  c.DrawText(TRect{0, 0, Width() - 1, Height() - 1}, text, tfCenter | tfWordBreak | tfExpandTabs);
  c.Brush.Style = style;
  for (int y = 0; y < Height(); ++y) {
    TColor32* row = ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      const TColor32 p = row[x];
      if (p == kBlack)
        row[x] = hollow ? 0 : backColor;
      else
        row[x] = (textColor & 0xFFFFFF) | ((p & 0xFF) << 24);
    }
  }
  NotifyChange();
}

namespace {

constexpr uint32_t kColumnFormat = tfWordBreak | tfExpandTabs | tfEditControl;

// Height of the text's wrapped lines in the rectangle; an empty text has none.
int WrappedHeight(TCanvas& c, const TRect& r, const std::string& text) {
  if (text.empty()) return 0;
  TRect measured = r;
  return c.DrawText(measured, text, kColumnFormat | tfCalcRect);
}

// The longest prefix of the text that fits the limit, ended at a word boundary.
std::string FittingHead(TCanvas& c, const TRect& r, const std::string& text, int limit) {
  if (limit < 0) return {};
  std::string head = text, tooLong = text;
  while (WrappedHeight(c, r, head) > limit) {
    tooLong = head;
    const int keep = static_cast<int>(head.size()) / 2 - 1;
    head = keep > 0 ? head.substr(0, static_cast<size_t>(keep)) : std::string();
  }
  if (head == text) return head;
  head = tooLong;
  char removed = 0;
  while (!head.empty() && WrappedHeight(c, r, head) > limit) {
    removed = head.back();
    head.pop_back();
  }
  if (head.find(' ') != std::string::npos && removed != ' ')
    while (!head.empty() && head.back() != ' ') head.pop_back();
  return head;
}

}  // namespace

void TBitmap32::DrawTwoColumnText(int x, int firstHeight, const std::string& text, std::string& rest) {
  rest.clear();
  TCanvas& c = Canvas();
  c.Font.Assign(Font);
  TBrushStyle style = c.Brush.Style;
  c.Brush.Style = bsClear;
  const int h = std::max(1, c.TextHeight("Mg"));
  const int w = Width(), height = Height();
  const TRect r1{x + 4, firstHeight % h + 4, w / 2 - 8, height - 8};
  if (WrappedHeight(c, r1, text) <= firstHeight) {
    c.DrawText(r1, text, kColumnFormat);
  } else {
    const std::string head = FittingHead(c, r1, text, firstHeight);
    c.DrawText(r1, head, kColumnFormat);
    const std::string remaining = text.substr(head.size());
    const TRect r2{4, firstHeight + 4, w / 2 - 8, height - 8};
    c.DrawText(r2, remaining, kColumnFormat);
    const std::string second = FittingHead(c, r2, remaining, std::max(0, r2.Bottom - r2.Top));
    const TRect r3{w / 2 + 4, 4, w - 8, height - 8};
    c.DrawText(r3, remaining.substr(second.size()), kColumnFormat);
  }
  c.Brush.Style = style;
  NotifyChange();
}

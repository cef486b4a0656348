/*
 * Places, moves and redraws a floating text layer that becomes part of the canvas only when the
 * next text is started. ClonePicking marks a grabbed layer from press to release and decides
 * whether the drag moves the layer or the band. Typed keys change the UTF-8 string in TypedText,
 * with "\r" between lines; the layer is then fitted to that string and drawn again from scratch.
 * The fit comes before the drawing because it resizes the picture.
 */
#include "editor/tools/text_tool.h"

#include <algorithm>
#include <vector>

#include "editor/tools/floating_layer.h"
#include "paint/bitmap_layer.h"
#include "paint/rubberband_layer.h"

namespace {

// The right and bottom edges lie outside: with Left 10 and Right 20, x = 19 hits and x = 20
// misses.
bool InsideLayer(const TBitmapLayer& layer, int x, int y) {
  const TRect r = RoundedLocation(layer);
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

void ShiftLayer(TToolContext& ctx) {
  TToolState& s = ctx.State;
  TBitmapLayer* layer = s.FloatLayer;
  if (!layer) return;
  const float dx = float(ctx.Event.X - s.BandStartX), dy = float(ctx.Event.Y - s.BandStartY);
  const TFloatRect l = layer->Location();
  layer->SetLocation({l.Left + dx, l.Top + dy, l.Right + dx, l.Bottom + dy});
  // The start follows the pointer so that each call adds only the new movement. From 10 to 14 to
  // 20 the layer moves 4 and then 6; with a fixed start it would move 4 and then 10.
  s.BandStartX = ctx.Event.X;
  s.BandStartY = ctx.Event.Y;
}

// The lines of a text split after each carriage return, each but the last keeping it.
std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "ab\rcd" gives "ab\r" and "cd". "ab\r" gives one entry only, so the empty line after a closing
  // return has to be added by the caller. Empty text gives no lines.
  while (start < text.size()) {
    const size_t cr = text.find('\r', start);
    if (cr == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, cr + 1 - start));
    start = cr + 1;
  }
  return lines;
}

std::string WithoutBreak(const std::string& line) {
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// The last character of a UTF-8 text goes.
void DropLastCharacter(std::string& text) {
  if (text.empty()) return;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. In "aé", bytes 61 C3 A9,
  // it goes from A9 to C3 and erases both, leaving "a".
  size_t n = text.size() - 1;
  while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80) --n;
  text.erase(n);
}

}  // namespace

void TTextTool::MouseDown(TToolContext& ctx) {
  TToolState& s = ctx.State;
  s.ClonePicking = false;
  if (s.FloatLayer && !ctx.View.Band()) {
    // A press on the text grabs it; elsewhere the release starts the next text.
    if (InsideLayer(*s.FloatLayer, ctx.Event.X, ctx.Event.Y)) s.ClonePicking = true;
    return;
  }
  ctx.Canvas().Hollow = ctx.Tools.Hollow;
  BandPress(ctx, TBandPress{bkRectangle, false, false});
}

void TTextTool::MouseMove(TToolContext& ctx) {
  if (ctx.State.ClonePicking)
    ShiftLayer(ctx);
  else
    BandDrag(ctx);
}

void TTextTool::MouseUp(TToolContext& ctx) {
  TToolState& s = ctx.State;
  if (s.ClonePicking) {
    ShiftLayer(ctx);
    s.ClonePicking = false;
    // Moving the layer leaves the canvas as it was, so the stroke asks for no undo step.
    s.StrokeLaidNothing = true;
    return;
  }
  TBitmap32& canvas = ctx.Canvas();
  bool merged = false;
  // The old text is merged and its layer freed before the new layer takes its place in the state;
  // clearing TypedText keeps the old words out of the new layer.
  if (TBitmapLayer* old = s.FloatLayer) {
    TMergeSettings m;
    m.Intensity = ctx.Tools.Intensity;
    m.ChannelTabs = ctx.Doc.DepthIndex == 4;
    MergeLayerPicture(*old->Bitmap, canvas, RoundedLocation(*old), m, TMergeForm::mText);
    FreeFloatLayer(ctx.View, s);
    ctx.View.ViewChanged();
    s.TypedText.clear();
    merged = true;
  }
  canvas.SetFont(ctx.Tools.TextFont);
  int x1 = s.BandStartX, y1 = s.BandStartY, x2 = s.BandEndX, y2 = s.BandEndY;
  // Only the height is tested, so a level drag is widened by an "M" as well, not just a click.
  if (y2 == s.BandStartY) {
    x2 += canvas.MeasureTextWidth("M");
    y2 += canvas.MeasureTextHeight("Mg");
  }
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  TBitmapLayer& layer = NewFloatLayer(ctx.View, s, {float(x1), float(y1), float(x2), float(y2)}, x2 - x1, y2 - y1);
  layer.Bitmap->SetFont(ctx.Tools.TextFont);
  s.Typing = true;
  // With no text typed yet, the fit replaces the band's size with that of a blank; the band's
  // upper left corner is what lasts.
  FitTextLayer(s, canvas, ctx.Tools.TextFont);
  layer.Bitmap->Clear(0);
  ctx.View.FreeBand();
  Host().HandBackTool(PointerTool, PointerTool);
  ctx.View.HandToPointerTool();
  // Only the merge of the old text changed the canvas.
  s.StrokeLaidNothing = !merged;
}

void FitTextLayer(TToolState& state, TBitmap32& canvas, const TFont& font) {
  // The canvas takes the font even when there is no layer, and it does the measuring below.
  canvas.SetFont(font);
  TBitmapLayer* layer = state.FloatLayer;
  if (!layer) return;
  TBitmap32& picture = *layer->Bitmap;
  picture.SetFont(canvas.Font);
  const std::string& text = state.TypedText;
  int a = 0, b = 0;
  if (text.empty()) {
    a = canvas.MeasureTextWidth(" ");
    b = canvas.MeasureTextHeight("Mg");
  }
  if (picture.ShadowDirection != 0) {
    a += picture.ShadowOffset;
    b += picture.ShadowOffset;
  }
  const std::vector<std::string> lines = TextLines(text);
  for (const std::string& line : lines) {
    // An empty line is measured as a blank so that it still takes up height.
    const std::string shown = WithoutBreak(line);
    a = std::max(a, canvas.MeasureTextWidth(shown + " "));
    b += canvas.MeasureTextHeight(shown.empty() ? " " : shown);
  }
  if (!text.empty() && text.back() == '\r') b += canvas.MeasureTextHeight(" ");
  picture.SetSize(std::max(a, 1), std::max(b, 1));
  const TFloatRect l = layer->Location();
  layer->SetLocation({l.Left, l.Top, l.Left + float(a), l.Top + float(b)});
}

bool TypeTextKey(TToolState& state, TBitmap32& canvas, ToolBoxState& tools, int key, const std::string& text) {
  if (!state.Typing) return false;
  if (key == 8 || key == 27)
    DropLastCharacter(state.TypedText);
  else if (key == 13)
    state.TypedText += '\r';
  else
    state.TypedText += text;
  TBitmapLayer* layer = state.FloatLayer;
  // Without a layer the key has already gone into TypedText; "+" and "-" then change the line
  // width too.
  if (!layer) {
    if (text == "+") tools.LineWidth *= 2;
    if (text == "-") tools.LineWidth /= 2;
    canvas.Setlinewidth(tools.LineWidth);
    return true;
  }
  DrawTypedText(state, canvas, tools);
  return true;
}

void DrawTypedText(TToolState& state, TBitmap32& canvas, const ToolBoxState& tools) {
  TBitmapLayer* layer = state.FloatLayer;
  FitTextLayer(state, canvas, tools.TextFont);
  if (!layer || !state.Typing) return;
  TBitmap32& picture = *layer->Bitmap;
  picture.SetDrawMode(dmBlend);
  if (canvas.Texture) {
    picture.SetTextureFile(canvas.TextureFile);
    picture.TextureFill = canvas.TextureFill;
    picture.TileTexture = canvas.TileTexture;
    picture.TextureMixColor = canvas.TextureMixColor;
    if (!picture.Texture) picture.Texture = std::make_unique<TBitmap32>();
    // The layer gets its own copy of the texture, separate from the canvas's.
    picture.Texture->Assign(*canvas.Texture);
  }
  // Drawn afresh each time: a character taken back leaves nothing behind.
  picture.Clear(0);
  // The clamp keeps the intensity within the alpha byte: 300 becomes 255, while an unclamped 256
  // would be shifted out and leave alpha 0.
  const TColor32 back =
      (state.SecondaryColor & 0x00FFFFFFu) | (TColor32(std::clamp(tools.TextIntensity, 0, 255)) << 24);
  picture.DrawStyledText(0, 0, state.TypedText, state.PrimaryColor, back, tools.Hollow);
}

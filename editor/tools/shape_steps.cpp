/*
 * Feeds the paint engine's shape routines with the tool box settings and the band of the stroke.
 * The bevel, gradient and flood fill calls go through the ShapeRoutines() table, so a table put in
 * its place sees them. Two helpers work on a scratch copy the size of the canvas: one clears the
 * canvas wherever a shape changed the copy, the other uses the copy as a mask and blends a styled
 * fill through it. SetBevelFields has to run before DrawToolBevel, which passes on neither the
 * shape kind nor the side count.
 */
#include "editor/tools/shape_steps.h"

#include "editor/tools/shape_routines.h"
#include "paint/brush_tips.h"
#include "paint/colors.h"
#include "platform/numeric.h"

void SetBevelFields(TBitmap32& canvas, const ToolBoxState& tools, int kind) {
  canvas.BevelStyle = uint8_t(kind);
  canvas.ShadeAmount = tools.ShadeValue;
  canvas.PolygonSides = tools.PolyCount;
  canvas.CornerRadius = tools.RoundRect;
}

void DrawToolBevel(TToolContext& ctx, TColor32 face, TColor32 shape, int alpha) {
  const TBandEnds e = EndsOf(ctx.State);
  ShapeRoutines().DrawBevelShape(ctx.Canvas(), e.X1, e.Y1, e.X2, e.Y2, face, shape, alpha, ctx.Tools.RadiusPercent,
                                 ctx.Tools.Hollow, ctx.Tools.Fade);
}

TBandEnds EndsOf(const TToolState& s) { return {s.BandStartX, s.BandStartY, s.BandEndX, s.BandEndY}; }

void CutShape(TToolContext& ctx, const std::function<void(TBitmap32& copy)>& draw) {
  TBitmap32& canvas = ctx.Canvas();
  TBitmap32 copy(canvas);
  copy.OnChange = nullptr;
  copy.linewidth = canvas.linewidth;
  // Whatever is not exactly opaque white after the drawing counts as covered. A softened edge
  // pixel such as 0xFF808080 is therefore cut completely, and a shape drawn in opaque white would
  // cut nothing.
  copy.Clear(0xFFFFFFFF);
  draw(copy);
  const TColor32 paper = ctx.Tools.PaperColor & 0x00FFFFFFu;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      if (copy.Pixel(x, y) != 0xFFFFFFFF) canvas.SetPixel(x, y, paper);
  canvas.NotifyChange();
}

namespace {
// The gradient style of the fill picture the outlines make for themselves.
constexpr int kFillPictureStyle = 19;
}  // namespace

void FillStyledOutline(TToolContext& ctx, const std::function<void(TBitmap32& mask)>& outline) {
  TBitmap32& canvas = ctx.Canvas();
  TToolState& s = ctx.State;
  TShapeRoutines& r = ShapeRoutines();
  const ToolBoxState& tools = ctx.Tools;
  // A texture already on the canvas is kept, so later changes of colour or line width do not
  // remake it here.
  if (!canvas.Texture) {
    // The fill picture: a gradient the brush's size, made once.
    auto picture = std::make_unique<TBitmap32>(s.CursorTip);
    picture->GradientStyle = kFillPictureStyle;
    const int cx = picture->GradientCenterX, cy = picture->GradientCenterY;
    r.FillGradient(*picture, *picture, Color32ToWinColor(s.PrimaryColor), Color32ToWinColor(s.SecondaryColor),
                   int(Round(cx / 110.0 * tools.LineWidth)), int(Round(cy / 100.0 * tools.LineWidth)));
    canvas.Texture = std::move(picture);
  }
  TBitmap32 mask(canvas);
  mask.OnChange = nullptr;
  mask.Clear(0xFF000000);
  outline(mask);
  auto picture = [&mask] {
    TBitmap p;
    mask.AssignTo(p);
    p.SetPixelFormat(pf24bit);
    return p;
  };
  TBitmap p = picture();
  const TBandEnds e = EndsOf(s);
  TFloodFillSettings settings;
  settings.FillAlpha = tools.FillAlpha;
  settings.PaperColor = Color32ToWinColor(tools.PaperColor);
  settings.StyleCanvas = &canvas;
  // A canvas with no fill style of its own (no gradient chosen, no pattern on) would lay an
  // empty, black surface over the outline: the outline takes the fill picture's gradient
  // from the left colour to the right one instead.
  TBitmap32 pictureStyle;
  // pictureStyle is declared outside this block because settings holds a pointer to it during both
  // fills below.
  if (canvas.GradientStyle <= 0 && !canvas.TextureFill) {
    const TBitmap32& from = *canvas.Texture;
    pictureStyle.GradientStyle = from.GradientStyle > 0 ? from.GradientStyle : kFillPictureStyle;
    pictureStyle.GradientAngle = from.GradientAngle;
    pictureStyle.GradientCenterX = from.GradientCenterX;
    pictureStyle.GradientCenterY = from.GradientCenterY;
    settings.StyleCanvas = &pictureStyle;
  }
  settings.PrimaryColor = s.PrimaryColor;
  settings.SecondaryColor = s.SecondaryColor;
  // The anchor can lie off the picture, so its pixel is read only when inside; otherwise the seed
  // is 0.
  const bool inside = e.X1 >= 0 && e.Y1 >= 0 && e.X1 < p.Width() && e.Y1 < p.Height();
  const TColor seed = inside ? Color32ToWinColor(p.PixelColor(e.X1, e.Y1)) : 0;
  // A similarity of 25 gives a tolerance of 0.25. The weight runs against the intensity: 255 gives
  // 0, 51 gives 0.8.
  const double tolerance = tools.ColorSimilarity / 100.0, weight = (255 - tools.Intensity) / 255.0;
  const TColor fill = Color32ToWinColor(s.DrawColor);
  r.FloodFill(mask, p, e.X1, e.Y1, fill, seed, tolerance, fmMask, 0.1, weight, settings);
  // Taken again so that the style pass starts from the mask as the first fill left it.
  p = picture();
  const TFillBounds b = settings.FillBounds;
  if (b.Right - b.Left > 1 && b.Bottom - b.Top > 1)
    r.FloodFill(mask, p, e.X1, e.Y1, fill, seed, tolerance, fmStyle, 0.1, weight, settings);
  TBitmap32 result;
  result.Assign(p);
  result.OnChange = nullptr;
  // Colour comes from p and alpha from the mask's brightness: colour 336699 under intensity 0x80
  // becomes 0x80336699.
  for (int y = 0; y < result.Height() && y < mask.Height(); ++y)
    for (int x = 0; x < result.Width() && x < mask.Width(); ++x)
      result.SetPixel(x, y, (result.Pixel(x, y) & 0x00FFFFFFu) | (TColor32(TipIntensity(mask.Pixel(x, y))) << 24));
  result.DrawMode = dmBlend;
  canvas.DrawAt(0, 0, &result);
}

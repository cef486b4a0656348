/*
 * One press carries the whole fill through. The border and replace variants change the canvas
 * first, and the flood fill then works on copies of that result: one of the colours, one of the
 * alpha as grey. Depending on the canvas switches and the fill style, one of three branches runs
 * the fill. The closing loop joins the copies back into the canvas, after which the undo step is
 * pushed and the view refreshed.
 */
#include "editor/tools/fill_tool.h"

#include "paint/brush_tips.h"
#include "paint/colors.h"
#include "paint/flood_fill.h"

namespace {

// The canvas's colours as the 24-bit picture the flood fill works on.
TBitmap ColourPicture(const TBitmap32& canvas) {
  TBitmap picture(canvas.Width(), canvas.Height(), pf24bit);
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) picture.SetPixelValue(x, y, canvas.Pixel(x, y) & 0x00FFFFFFu);
  return picture;
}

// A grey picture (the alpha as grey) in the 24-bit form.
TBitmap GreyPicture(const TBitmap32& grey) { return ColourPicture(grey); }

// The 24-bit picture has no alpha, so each pixel is made opaque.
TBitmap32 GreyOf(const TBitmap& picture) {
  TBitmap32 out(picture.Width(), picture.Height());
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) out.SetPixel(x, y, picture.PixelValue(x, y) | 0xFF000000u);
  return out;
}

}  // namespace

void TFillTool::MouseDown(TToolContext& ctx) {
  ToolBoxState& tools = ctx.Tools;
  TToolState& s = ctx.State;
  TBitmap32& canvas = ctx.Canvas();
  const int x = ctx.Event.X, y = ctx.Event.Y;
  ctx.Doc.Modified = true;
  if (tools.Variant == fvFillToBorder) {
    canvas.GdiFloodFill(x, y, Color32ToWinColor(s.DrawColor));
    ctx.View.ViewChanged();
  } else if (tools.Variant == fvReplaceColor) {
    // A FillAlpha of 0 or 1 is passed on as it is, with the paper colour as the replacement;
    // larger values only select the tool box's intensity.
    int alpha = tools.FillAlpha;
    if (tools.Hollow)
      alpha = 256;  // the replacement keeps each pixel's own alpha
    else if (tools.FillAlpha > 1)
      alpha = tools.Intensity;
    else
      s.DrawColor = tools.PaperColor | 0xFF000000u;
    // The other colour is the secondary when the primary draws, and the primary in all other
    // cases, the paper colour included.
    const TColor32 other = s.DrawColor == s.PrimaryColor ? s.SecondaryColor : s.PrimaryColor;
    canvas.ColorizeBrush(canvas.PixelS(x, y), s.DrawColor | 0xFF000000u, other | 0xFF000000u, tools.ColorSimilarity,
                         alpha);
    ctx.View.ViewChanged();
  }

  // The flood fill of every variant: P the colours, L the alpha as grey levels.
  const bool alphaEditing = ctx.Event.AlphaEditing;
  // Taken after the variant steps above, so the fill sees the canvas they have already changed.
  TBitmap picture = ColourPicture(canvas);
  TBitmap32 layer = AlphaPictureOf(canvas);
  layer.OnChange = nullptr;
  const double tolerance = tools.ColorSimilarity / 100.0;
  // The weight runs against the intensity: 255 gives 0, 51 gives 0.8.
  const double weight = (255 - tools.Intensity) / 255.0;
  TFloodFillSettings settings;
  settings.PaperColor = Color32ToWinColor(tools.PaperColor);
  settings.ImageLayout = tools.ImageLayout;
  settings.ImageStartX = tools.ImageStartX;
  settings.ImageStartY = tools.ImageStartY;
  settings.ImageTint = tools.ImageTint;
  settings.ImageEmboss = tools.ImageEmboss;
  settings.ImageColorIntensity = tools.ImageColorIntensity;
  settings.StyleCanvas = &canvas;
  settings.PrimaryColor = s.PrimaryColor;
  settings.SecondaryColor = s.SecondaryColor;
  settings.DocumentCaption = ctx.Doc.FileName;
  const TColor draw = Color32ToWinColor(s.DrawColor), primary = Color32ToWinColor(s.PrimaryColor);
  // Read afresh at each run because picture may have been replaced since; in alpha editing it can
  // be a grey level instead of a colour.
  auto seed = [&] { return TColor(picture.PixelValue(x, y) & 0x00FFFFFFu); };
  auto run = [&](TColor colour, int mode, double w, const std::string& texture) {
    // Copied per run, since a branch below changes the tool box's value just before it fills.
    settings.FillAlpha = tools.FillAlpha;
    FloodFill(layer, picture, x, y, colour, Color32ToWinColor(seed() | 0xFF000000u), tolerance, mode, 0.1, w, texture,
              settings);
  };
  if (canvas.TextureFill || canvas.GradientFill) {
    // The mask fill finds the region's bounds; the style is then laid over the unchanged picture.
    run(draw, fmMask, weight, "");
    // Drops what the mask run wrote into picture; the bounds it found stay in settings for the
    // style run.
    picture = ColourPicture(canvas);
    const TFillBounds& b = settings.FillBounds;
    // Bounds less than 2 wide or high get no style: only the pressed pixel takes the drawing
    // colour, if it lies inside the picture.
    if (b.Right - b.Left < 2 || b.Bottom - b.Top < 2) {
      if (x >= 0 && y >= 0 && x < picture.Width() && y < picture.Height())
        picture.SetPixelValue(x, y, s.DrawColor & 0x00FFFFFFu);
    } else {
      run(primary, fmStyle, weight, tools.FillImage);
    }
  } else if (tools.FillStyle == fmNormal || tools.FillStyle == fmImage) {
    tools.FillAlpha = ctx.StrokeAlpha();
    layer = AlphaPictureOf(canvas);
    layer.OnChange = nullptr;
    // In alpha editing the grey levels stand in for the colours, so the region is matched by
    // alpha.
    if (alphaEditing) picture = GreyPicture(layer);
    run(draw, tools.FillStyle, weight, tools.FillImage);
  } else {
    if (alphaEditing) {
      layer = AlphaPictureOf(canvas);
      layer.OnChange = nullptr;
      picture = GreyPicture(layer);
    }
    run(primary, tools.FillStyle, 0.5, tools.FillImage);
    // These styles leave their result in picture, and in alpha editing the closing loop reads only
    // layer, so the result is carried over.
    if (alphaEditing) layer = GreyOf(picture);
  }

  // The canvas takes the colours (not while its alpha is edited) and the grey levels as alpha.
  for (int yy = 0; yy < canvas.Height(); ++yy)
    for (int xx = 0; xx < canvas.Width(); ++xx) {
      const TColor32 colour = alphaEditing ? canvas.Pixel(xx, yy) : picture.PixelValue(xx, yy);
      canvas.SetPixel(xx, yy, (colour & 0x00FFFFFFu) | (TColor32(TipIntensity(layer.Pixel(xx, yy))) << 24));
    }
  canvas.NotifyChange();
  ctx.Doc.PushUndo();
  ctx.Doc.StoreCurrentImage();
  ctx.View.ViewChanged();
}

/*
 * Paints with a picture's pixels in place of a colour. ReadPaintImageSource loads the file and
 * PaintImageSource lays it out on a bitmap of the canvas's size; during a stroke, Prepare switches
 * the canvas to sampling its source, and Dab and Line stamp through the brush engine.
 */
#include "editor/tools/paint_image_tool.h"

#include "editor/editor_services.h"

void TPaintWithImageTool::Prepare(TToolContext& ctx) {
  ctx.State.Context().Mode = bmPlain;
  ctx.Canvas().SampleSource = true;
}

void TPaintWithImageTool::Dab(TToolContext& ctx, TBrushEngine& engine) {
  engine.StampBrush(ctx.Event.X, ctx.Event.Y, ctx.State.DrawColor);
}

void TPaintWithImageTool::Line(TToolContext& ctx, TBrushEngine& engine) {
  const TToolState& s = ctx.State;
  TDabRect none;
  engine.BrushStrokeLine(nullptr, s.BandEndX, s.BandEndY, ctx.Event.X, ctx.Event.Y, none, s.DrawColor);
}

TBitmap32 PaintImageSource(const TBitmap32& picture, const TBitmap32& canvas, const ToolBoxState& tools) {
  const int cw = canvas.Width(), ch = canvas.Height();
  TBitmap32 source(cw, ch);
  const int w = picture.Width(), h = picture.Height();
  // A part of the picture may fall outside the source: one 100 wide centred on a canvas 60 wide
  // starts at 30 - 50 = -20. Hence SetPixelS here, where the stretched layout below stays in range
  // and uses SetPixel.
  auto blit = [&](int ox, int oy) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) source.SetPixelS(ox + x, oy + y, picture.Pixel(x, y));
  };
  switch (tools.ImageLayout) {
    case 0:
      // The tests on h and w also stop an empty picture from looping forever, as the step would be
      // 0.
      for (int y = 0; y < ch && h > 0; y += h)
        for (int x = 0; x < cw && w > 0; x += w) blit(x, y);
      break;
    case 1:
      // Takes the nearest pixel, cut downwards: with w = 50 and cw = 200, x = 199 reads column 49,
      // the last one.
      for (int y = 0; y < ch && w > 0 && h > 0; ++y)
        for (int x = 0; x < cw; ++x) source.SetPixel(x, y, picture.Pixel(x * w / cw, y * h / ch));
      break;
    case 2:
      source.Assign(canvas);
      blit(cw / 2 - w / 2, ch / 2 - h / 2);
      break;
    case 3:
      source.Assign(canvas);
      blit(tools.ImageStartX, tools.ImageStartY);
      break;
    default:
      break;
  }
  source.OnChange = nullptr;
  return source;
}

TBitmap32 ReadPaintImageSource(const std::string& file, const TBitmap32& canvas, const ToolBoxState& tools) {
  TBitmap32 picture;
  picture.SetSize(canvas.Width(), canvas.Height());
  picture.Clear(tools.PaperColor & 0x00FFFFFFu);
  EditorServices().LoadPictureFile(file, picture);
  return PaintImageSource(picture, canvas, tools);
}

// tess-paint IN OUT STEP [STEP...]   run drawing steps on one image and write the result
// tess-paint --ops                    one line per operation: its name and keys with defaults
//
// IN is a file (its first image, or FILE,N for image N from 0) or new:WxH / new:WxH:#RRGGBBAA
// for a new 32-bit image (transparent unless a colour is given); with a frame-effect step
// every frame of an animation file is read, and written to OUT. OUT is written by extension
// (.png keeps every channel). A STEP is one argument: an operation and key=value pairs, e.g.
// "pencil points=1,1;9,1 color=#ff0000". Colours are #RRGGBB (opaque) or #RRGGBBAA, points
// x,y;x,y;... in image pixels. Strokes run through the document window's own tool classes: a
// press at the first point, moves through the rest, the release at the last.
// Exit status 0 on success, 1 with one line naming what was wrong.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/color_depth.h"
#include "editor/document.h"
#include "editor/editor_host.h"
#include "editor/tools/band_tool.h"
#include "editor/tools/paint_image_tool.h"
#include "editor/tools/stroke_driver.h"
#include "formats/format_services.h"
#include "paint/color_separation.h"
#include "paint/flood_fill.h"
#include "paint/gradient.h"
#include "paint/polygon32.h"
#include "paint/region.h"
#include "paint/resample.h"
#include "paint/strokes.h"
#include "platform/errors.h"
#include "platform/imageio/image_file_types.h"
#include "platform/quantize/quantize.h"
#include "platform/random.h"
#include "shell/settings.h"
#include "tests/tools/scripted_stroke.h"
#include "tests/tools/tess_files.h"
#include "tests/tools/tess_paint_ops.h"

namespace tess_paint {

OpFamily::OpFamily(std::vector<OpDef> ops) {
  for (OpDef& op : ops) FamilyOps().push_back(std::move(op));
}

std::vector<OpDef>& FamilyOps() {
  static std::vector<OpDef> ops;
  return ops;
}

ToolBoxState& Tools() { return Host().Tools(); }

// Sets the tool box and the drawing colours, makes the brush as the tool box would, and runs
// one left-button stroke.
void Stroke(Sheet& s, int tool, int variant, const StepArgs& a, TColor32 color, TColor32 color2) {
  ToolBoxState& tools = Tools();
  tools.Tool = tool;
  tools.Variant = variant;
  tools.LineWidth = a.Int("width", 1, 300);
  s.state.PrimaryColor = color;
  s.state.SecondaryColor = color2;
  s.state.MakeDefaultBrush(tools);
  s.state.Context().Alpha = tools.Intensity;
  RunStroke(s.strokes, s.state, a.PointList("points"));
}

const std::vector<std::string> kBrushVariants = {"normal",      "chalk", "oil", "pencil", "paint-with-image",
                                                 "water-color", "",      "",    "crayon"};
const std::vector<std::string> kEraserVariants = {"erase", "color-to-color-erase", "channel-erase"};

void Pencil(Sheet& s, const StepArgs& a) {
  Stroke(s, DrawingTool, bvPencil, a, a.Color("color"), s.state.SecondaryColor);
}

void Brush(Sheet& s, const StepArgs& a) {
  const int variant = a.Choice("variant", kBrushVariants);
  if (kBrushVariants[size_t(variant)].empty()) a.Bad("variant");
  Tools().BrushEdge = a.Int("softness", 0, 255);
  Tools().Intensity = a.Int("intensity", 0, 255);
  Tools().ImageTint = a.Flag("tint");
  Tools().ImageEmboss = a.Flag("emboss");
  Tools().ImageColorIntensity = a.Int("strength", 0, 100);
  if (variant == bvPaintWithImage && !a.Text("image").empty())
    s.state.Source() = ReadPaintImageSource(a.Text("image"), s.doc.Canvas, Tools());
  Stroke(s, DrawingTool, variant, a, a.Color("color"), s.state.SecondaryColor);
}

void Eraser(Sheet& s, const StepArgs& a) {
  Tools().ColorSimilarity = a.Int("tolerance", 0, 100);
  Stroke(s, EraseTool, a.Choice("variant", kEraserVariants), a, a.Color("color"), a.Color("color2"));
}

void Resample(Sheet& s, const StepArgs& a) {
  TBitmap32& canvas = s.doc.Canvas;
  const int w = canvas.Width(), h = canvas.Height();
  const int dw = a.Text("width") == "current" ? w : a.Int("width", 1, 4096);
  const int dh = a.Text("height") == "current" ? h : a.Int("height", 1, 4096);
  const ResampleFilterInfo& f = ResampleFilters[kResampleKernelIndex[a.Choice("kernel", kResampleKernels)]];
  // Alpha is filtered in the colours' pass, as a grey picture of it would be, straight from the
  // canvas: no copies of a large source.
  TBitmap32 out(dw, dh);
  ResampleBitmap32WithAlpha(out.View(), dw, dh, canvas.View(), w, h, f.filter, f.support);
  canvas.SetSize(dw, dh);
  for (int y = 0; y < dh; ++y) std::copy(out.ScanLine(y), out.ScanLine(y) + dw, canvas.ScanLine(y));
  s.doc.PushUndo();
  s.doc.Modified = true;
  s.doc.StoreCurrentImage();
}

// Marks the canvas changed as a finished tool step does: one undo step, stored in the image.
void Commit(Sheet& s) {
  s.doc.PushUndo();
  s.doc.Modified = true;
  s.doc.StoreCurrentImage();
}

// The first image of a picture file, for textures.
TBitmap32 ReadPicture(const std::string& path) {
  if (path.empty()) throw Exception("a texture file is needed");
  TStandaloneFormatServices services;
  TImageDocument file(services);
  ReadImageFileNoting(file, path, "tess-paint");
  const tMultiRec* rec = file.Images.At(0);
  if (!rec) throw Exception("no image in " + path);
  TBitmap32 out;
  out.Assign(rec->Image);
  return out;
}

// The box x1..y2 of a step; x2 and y2 "right"/"bottom" mean the image's last column and row.
TRect Box(const Sheet& s, const StepArgs& a) {
  const TBitmap32& c = s.doc.Canvas;
  const int x1 = a.Int("x1", -65535, 65535), y1 = a.Int("y1", -65535, 65535);
  const int x2 = a.Text("x2") == "right" ? c.Width() - 1 : a.Int("x2", -65535, 65535);
  const int y2 = a.Text("y2") == "bottom" ? c.Height() - 1 : a.Int("y2", -65535, 65535);
  return {x1, y1, x2, y2};
}

void Polygon(Sheet& s, const StepArgs& a) {
  TPolygon32 poly;
  poly.FillMode =
      a.Choice("rule", {"alternate", "winding"}) == 1 ? TPolyFillMode::pfWinding : TPolyFillMode::pfAlternate;
  poly.Antialiased = a.Flag("antialias");
  for (const auto& contour : a.FixedContours("points")) {
    poly.NewLine();
    for (TFixedPoint p : contour) poly.Add(p);
  }
  if (a.Flag("outline")) poly = poly.Outline();
  const double grow = a.Real("grow", -1000, 1000);
  const double sharpness = a.Real("sharpness", 0, 1);
  if (grow != 0) poly = poly.Grow(Fixed(float(grow)), float(sharpness));
  poly.Draw(s.doc.Canvas, a.Color("color"));
  Commit(s);
}

// Fill tool's variants: the flood fill with the fill panel's styles, fill to border, replace
// colour.
void Fill(Sheet& s, const StepArgs& a) {
  TBitmap32& canvas = s.doc.Canvas;
  const int variant = a.Choice("variant", {"flood", "fill-to-border", "replace-color"});
  const int x = a.Int("x", 0, canvas.Width() - 1), y = a.Int("y", 0, canvas.Height() - 1);
  if (variant == 1) {
    canvas.GdiFloodFill(x, y, Color32ToWinColor(a.Color("color")));
  } else if (variant == 2) {
    canvas.ColorizeBrush(canvas.Pixel(x, y), a.Color("color"), a.Color("color2"), a.Int("tolerance", 0, 255),
                         a.Int("alpha", 0, 256));
  } else {
    const int mode = a.Int("mode", 0, 10);
    if (mode == 6 || mode == 8 || mode == 9) a.Bad("mode");
    TFloodFillSettings settings;
    settings.FillAlpha = a.Int("alpha", 0, 255);
    const double tolerance = a.Int("tolerance", 0, 100) / 100.0;
    const double strength = a.Real("strength", 0, 1);
    const double weight = (255 - a.Int("intensity", 0, 255)) / 255.0;
    const std::string texture = a.Text("texture");
    if (!texture.empty() && mode != fmStyle) ReadPicture(texture);  // a clear error for a bad file
    TBitmap picture(canvas.Width(), canvas.Height(), pf24bit);
    TBitmap32 layer(canvas.Width(), canvas.Height());
    for (int yy = 0; yy < canvas.Height(); ++yy)
      for (int xx = 0; xx < canvas.Width(); ++xx) {
        picture.SetPixelValue(xx, yy, canvas.Pixel(xx, yy) & 0x00FFFFFFu);
        layer.SetPixel(xx, yy, GrayColor32(AlphaOf(canvas.Pixel(xx, yy))));
      }
    const TColor fill = Color32ToWinColor(a.Color("color"));
    const TColor seed = Color32ToWinColor(canvas.Pixel(x, y));
    TBitmap32 style;
    style.GradientStyle = a.Int("gradient", 0, 40);
    style.GradientAngle = a.Int("angle", 0, 359);
    settings.StyleCanvas = &style;
    settings.PrimaryColor = a.Color("color");
    settings.SecondaryColor = a.Color("color2");
    if (mode == fmStyle) {
      // The canvas style runs as its callers run it: the mask fill finds the bounds first.
      TBitmap mask = picture;
      TBitmap32 scratch(canvas.Width(), canvas.Height());
      FloodFill(scratch, mask, x, y, fill, seed, tolerance, fmMask, strength, weight, "", settings);
      const TFillBounds& b = settings.FillBounds;
      if (b.Right - b.Left < 2 || b.Bottom - b.Top < 2) return Commit(s);
    }
    FloodFill(layer, picture, x, y, fill, seed, tolerance, mode, strength, weight, texture, settings);
    for (int yy = 0; yy < canvas.Height(); ++yy)
      for (int xx = 0; xx < canvas.Width(); ++xx)
        canvas.SetPixel(xx, yy, (picture.PixelValue(xx, yy) & 0x00FFFFFFu) | (layer.Pixel(xx, yy) & 0xFFu) << 24);
  }
  Commit(s);
}

void Gradient(Sheet& s, const StepArgs& a) {
  TBitmap32& canvas = s.doc.Canvas;
  TRect box = Box(s, a);
  if (box.Left > box.Right) std::swap(box.Left, box.Right);
  if (box.Top > box.Bottom) std::swap(box.Top, box.Bottom);
  TBitmap32 area(box.Right - box.Left + 1, box.Bottom - box.Top + 1);
  area.GradientStyle = a.Int("style", 0, 40);
  area.GradientAngle = a.Int("angle", 0, 359);
  const int cx = a.Text("x") == "middle" ? area.Width() / 2 : a.Int("x", -65535, 65535) - box.Left;
  const int cy = a.Text("y") == "middle" ? area.Height() / 2 : a.Int("y", -65535, 65535) - box.Top;
  for (int yy = 0; yy < area.Height(); ++yy)
    for (int xx = 0; xx < area.Width(); ++xx) area.SetPixel(xx, yy, canvas.PixelS(box.Left + xx, box.Top + yy));
  const TBitmap32 before = area;
  area.FillGradient(area, Color32ToWinColor(a.Color("color")), Color32ToWinColor(a.Color("color2")), cx, cy);
  // The fill leaves device alpha; its callers make the filled pixels opaque.
  for (int yy = 0; yy < area.Height(); ++yy)
    for (int xx = 0; xx < area.Width(); ++xx)
      if (area.Pixel(xx, yy) != before.Pixel(xx, yy))
        canvas.SetPixelS(box.Left + xx, box.Top + yy, area.Pixel(xx, yy) | 0xFF000000u);
  Commit(s);
}

void GradientPattern(Sheet& s, const StepArgs& a) {
  TGradient g;
  TBitmap32& canvas = s.doc.Canvas;
  const int style = a.Int("style", 0, kGradientStyleCount - 1);
  // The custom style recolours whatever the pattern holds: here, the image.
  if (style == gsCustom) {
    TBitmap& p = g.Pattern();
    p.SetSize(canvas.Width(), canvas.Height());
    for (int y = 0; y < canvas.Height(); ++y)
      for (int x = 0; x < canvas.Width(); ++x) p.SetPixelValue(x, y, canvas.Pixel(x, y) & 0x00FFFFFFu);
  }
  g.SetColorBegin(Color32ToWinColor(a.Color("color")));
  g.SetColorEnd(Color32ToWinColor(a.Color("color2")));
  g.SetShift(a.Int("shift", -100, 100));
  g.SetRotation(a.Int("rotation", -100, 100));
  g.SetReverse(a.Flag("reverse"));
  g.SetStyle(static_cast<TGradientStyle>(style));
  if (style == gsCustom) g.BuildColorRamp();
  const TBitmap& p = g.Pattern();
  canvas.SetSize(p.Width(), p.Height());
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) canvas.SetPixel(x, y, p.PixelValue(x, y) | 0xFF000000u);
  Commit(s);
}

void TextureFill(Sheet& s, const StepArgs& a) {
  TBitmap32& canvas = s.doc.Canvas;
  const int mode = a.Int("mode", 0, 555);
  canvas.Texture = std::make_unique<TBitmap32>(ReadPicture(a.Text("texture")));
  canvas.TileTexture = a.Flag("tile");
  canvas.TextureMixColor = a.Color("color2");
  const TRect box = Box(s, a);
  canvas.FillRegionWithTexture(a.Int("x", -65535, 65535), a.Int("y", -65535, 65535), mode, nullptr, a.Color("color"),
                               {box.Left, box.Top, box.Right + 1, box.Bottom + 1});
  canvas.Texture.reset();
  Commit(s);
}

// The bevel takes its rectangle as the routine does: x2 and y2 are the edges past the last
// column and row ("right"/"bottom" being the image's width and height).
void BevelArea(Sheet& s, const StepArgs& a) {
  TBitmap32& canvas = s.doc.Canvas;
  canvas.linewidth = uint16_t(a.Int("width", 0, 300));
  const int x2 = a.Text("x2") == "right" ? canvas.Width() : a.Int("x2", -65535, 65535);
  const int y2 = a.Text("y2") == "bottom" ? canvas.Height() : a.Int("y2", -65535, 65535);
  canvas.BevelArea(a.Int("x1", -65535, 65535), a.Int("y1", -65535, 65535), x2, y2);
  Commit(s);
}

// A key left empty takes the dialog's default.
int IntOr(const StepArgs& a, const std::string& key, int fallback, int lo, int hi) {
  return a.Text(key).empty() ? fallback : a.Int(key, lo, hi);
}

// The fill settings a shape reads from the surface: hollow, drop shadow, texture picture and
// gradient style (which renders into the texture).
void ShapeSettings(TBitmap32& c, const StepArgs& a) {
  c.Hollow = a.Flag("hollow");
  c.ShadowDirection = a.Int("shadow", 0, 8);
  c.ShadowOffset = a.Int("shadow-offset", 0, 100);
  c.ShadowColor = a.Color("shadow-color");
  c.ShadowAlpha = a.Int("shadow-alpha", 0, 255);
  const int style = a.Int("gradient", 0, 40);
  const int angle = a.Int("angle", 0, 359);
  const std::string texture = a.Text("texture");
  c.Texture.reset();
  c.TextureFill = !texture.empty();
  c.GradientFill = style > 0;
  if (c.TextureFill) c.Texture = std::make_unique<TBitmap32>(ReadPicture(texture));
  if (c.GradientFill) {
    if (!c.Texture) c.Texture = std::make_unique<TBitmap32>();
    c.Texture->GradientStyle = style;
    c.Texture->GradientAngle = angle;
  }
}

// Runs one shape on the canvas; the pixels its device drawing left transparent are made
// opaque, as the shape tools of the document window do, and the fill settings are dropped.
void RunShape(Sheet& s, const StepArgs& a, const std::function<void(TBitmap32&, const TRect&)>& draw) {
  TBitmap32& c = s.doc.Canvas;
  ShapeSettings(c, a);
  const TRect box = Box(s, a);
  const TBitmap32 before(c);
  draw(c, box);
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.Pixel(x, y) != before.Pixel(x, y) && AlphaOf(c.Pixel(x, y)) == 0)
        c.SetPixel(x, y, c.Pixel(x, y) | 0xFF000000u);
  c.Texture.reset();
  c.TextureFill = c.GradientFill = c.Hollow = false;
  c.ShadowDirection = 0;
  Commit(s);
}

// The ellipse, rectangle and rounded rectangle take system colours and an outline width.
using BoxShape = void (TBitmap32::*)(int, int, int, int, int, TColor, TColor, int);
void DrawBoxShape(Sheet& s, const StepArgs& a, BoxShape shape) {
  RunShape(s, a, [&](TBitmap32& c, const TRect& b) {
    (c.*shape)(b.Left, b.Top, b.Right, b.Bottom, a.Int("width", 0, 300), Color32ToWinColor(a.Color("color")),
               Color32ToWinColor(a.Color("color2")), a.Int("alpha", 0, 255));
  });
}

void Rect(Sheet& s, const StepArgs& a) { DrawBoxShape(s, a, &TBitmap32::DrawRectangleShape); }
void Ellipse(Sheet& s, const StepArgs& a) { DrawBoxShape(s, a, &TBitmap32::DrawCircleShape); }
void RoundedRectangle(Sheet& s, const StepArgs& a) {
  s.doc.Canvas.CornerRadius = a.Int("radius", 0, 1000);
  DrawBoxShape(s, a, &TBitmap32::DrawRoundRectShape);
}

void MultiSidedPolygon(Sheet& s, const StepArgs& a) {
  RunShape(s, a, [&](TBitmap32& c, const TRect& b) {
    c.linewidth = uint16_t(a.Int("width", 0, 300));
    c.DrawPolygonShape(b.Left, b.Top, b.Right, b.Bottom, a.Color("color"), a.Color("color2"), a.Int("sides", 3, 50),
                       a.Int("alpha", 0, 255), a.Int("start-angle", 0, 359));
  });
}

void Star(Sheet& s, const StepArgs& a) {
  RunShape(s, a, [&](TBitmap32& c, const TRect& b) {
    c.linewidth = uint16_t(a.Int("width", 0, 300));
    c.DrawStarShape(b.Left, b.Top, b.Right, b.Bottom, a.Color("color"), a.Color("color2"), a.Int("sides", 3, 50),
                    a.Int("radius", 1, 100), a.Int("alpha", 0, 255));
  });
}

void PointPath(Sheet& s, const StepArgs& a) {
  std::vector<TPoint> pts;
  for (const auto& p : a.PointList("points")) pts.push_back({p.first, p.second});
  TBitmap32& c = s.doc.Canvas;
  const TBitmap32 before(c);
  c.DrawPointPath(pts, static_cast<int>(pts.size()), a.Int("width", 1, 300), Color32ToWinColor(a.Color("color")),
                  a.Flag("filled"));
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x)
      if (c.Pixel(x, y) != before.Pixel(x, y)) c.SetPixel(x, y, c.Pixel(x, y) | 0xFF000000u);
  Commit(s);
}

// Keys of every shape operation, then its own.
std::vector<KeyDef> ShapeKeys(std::vector<KeyDef> own) {
  std::vector<KeyDef> keys = {{"x1", "0"},
                              {"y1", "0"},
                              {"x2", "right"},
                              {"y2", "bottom"},
                              {"width", "1"},
                              {"alpha", "255"},
                              {"color", "#ffffffff"},
                              {"color2", "#000000ff"},
                              {"hollow", "0"},
                              {"texture", ""},
                              {"gradient", "0"},
                              {"angle", "0"},
                              {"shadow", "0"},
                              {"shadow-offset", "2"},
                              {"shadow-color", "#000000ff"},
                              {"shadow-alpha", "96"}};
  keys.insert(keys.end(), own.begin(), own.end());
  return keys;
}

const std::vector<OpDef>& BuiltInOps() {
  static const std::vector<OpDef> ops = {
      {"pencil", {{"points", ""}, {"color", "#000000ff"}, {"width", "1"}, {"seed", "1"}}, Pencil},
      {"brush",
       {{"points", ""},
        {"color", "#000000ff"},
        {"width", "1"},
        {"variant", "normal"},
        {"softness", "255"},
        {"intensity", "255"},
        {"image", ""},
        {"tint", "0"},
        {"emboss", "0"},
        {"strength", "100"},
        {"seed", "1"}},
       Brush},
      {"eraser",
       {{"points", ""},
        {"color", "#000000ff"},
        {"color2", "#ffffffff"},
        {"width", "1"},
        {"variant", "erase"},
        {"tolerance", "0"},
        {"seed", "1"}},
       Eraser},
      {"resample", {{"width", "current"}, {"height", "current"}, {"kernel", "spline"}, {"seed", "1"}}, Resample},
      {"polygon",
       {{"points", ""},
        {"color", "#000000ff"},
        {"antialias", "1"},
        {"rule", "alternate"},
        {"outline", "0"},
        {"grow", "0"},
        {"sharpness", "0.5"}},
       Polygon},
      {"fill",
       {{"x", "0"},
        {"y", "0"},
        {"color", "#000000ff"},
        {"color2", "#ffffffff"},
        {"variant", "flood"},
        {"tolerance", "0"},
        {"mode", "0"},
        {"strength", "0.1"},
        {"intensity", "255"},
        {"alpha", "255"},
        {"texture", ""},
        {"gradient", "1"},
        {"angle", "0"}},
       Fill},
      {"gradient",
       {{"style", "1"},
        {"angle", "0"},
        {"x", "middle"},
        {"y", "middle"},
        {"x1", "0"},
        {"y1", "0"},
        {"x2", "right"},
        {"y2", "bottom"},
        {"color", "#000000ff"},
        {"color2", "#ffffffff"}},
       Gradient},
      {"gradient-pattern",
       {{"style", "1"},
        {"color", "#ffffffff"},
        {"color2", "#000000ff"},
        {"shift", "0"},
        {"rotation", "0"},
        {"reverse", "0"}},
       GradientPattern},
      {"texture-fill",
       {{"texture", ""},
        {"mode", "255"},
        {"x", "0"},
        {"y", "0"},
        {"x1", "0"},
        {"y1", "0"},
        {"x2", "right"},
        {"y2", "bottom"},
        {"color", "#000000ff"},
        {"color2", "#ffffffff"},
        {"tile", "1"}},
       TextureFill},
      {"bevel-area", {{"x1", "0"}, {"y1", "0"}, {"x2", "right"}, {"y2", "bottom"}, {"width", "1"}}, BevelArea},
      {"rect", ShapeKeys({}), Rect},
      {"rounded-rectangle", ShapeKeys({{"radius", "50"}}), RoundedRectangle},
      {"ellipse", ShapeKeys({}), Ellipse},
      {"multi-sided-polygon", ShapeKeys({{"sides", "10"}, {"start-angle", "0"}}), MultiSidedPolygon},
      {"star", ShapeKeys({{"sides", "10"}, {"radius", "50"}}), Star},
      {"point-path", {{"points", ""}, {"width", "1"}, {"color", "#000000ff"}, {"filled", "0"}}, PointPath},
  };
  return ops;
}

// The built-in operations, then those of the families in tests/tools/paint_ops/.
const std::vector<OpDef>& Ops() {
  static const std::vector<OpDef> ops = [] {
    std::vector<OpDef> all = BuiltInOps();
    all.insert(all.end(), FamilyOps().begin(), FamilyOps().end());
    return all;
  }();
  return ops;
}

void ListOps() {
  for (const OpDef& op : Ops()) {
    std::printf("%s", op.name);
    for (const KeyDef& k : op.keys) std::printf(" %s=%s", k.name, k.value);
    std::printf("\n");
  }
}

// The words of a step, split at blanks; a value in single quotes (key='a b') keeps its blanks.
std::vector<std::string> StepWords(const std::string& step) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : step) {
    if (c == '\'') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n')) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (quoted) throw Exception("unclosed quote in step '" + step + "'");
  if (any) words.push_back(word);
  return words;
}

void RunStep(Sheet& s, const std::string& step) {
  const std::vector<std::string> words = StepWords(step);
  const std::string name = words.empty() ? std::string() : words[0];
  // Operations that share a name (one "effect" per effect) differ in their "name" default.
  std::string given;
  for (size_t i = 1; i < words.size(); ++i)
    if (words[i].rfind("name=", 0) == 0) given = words[i].substr(5);
  const OpDef* op = nullptr;
  int sharing = 0;
  for (const OpDef& o : Ops()) {
    if (name != o.name) continue;
    ++sharing;
    const bool named = !o.keys.empty() && std::string(o.keys[0].name) == "name" && given == o.keys[0].value;
    if (!op || named) op = &o;
  }
  if (!op) throw Exception("unknown operation '" + name + "'");
  if (sharing > 1 && given != op->keys[0].value) throw Exception("unknown " + name + " '" + given + "'");
  std::map<std::string, std::string> values;
  for (const KeyDef& k : op->keys) values[k.name] = k.value;
  bool seeded = false;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    const size_t eq = word.find('=');
    const std::string key = word.substr(0, eq);
    if (eq == std::string::npos || !values.count(key)) throw Exception("unknown key '" + key + "' of " + name);
    values[key] = word.substr(eq + 1);
    seeded = seeded || key == "seed";
  }
  StepArgs args(name, std::move(values));
  // The generator runs on from step to step unless a step sets it again.
  if (seeded) ProgramRandom().SetSeed(uint32_t(args.Int("seed", 0, 0x7FFFFFFF)));
  op->run(s, args);
}

// Every frame of an animation file, for the frame effects (which work across frames).
void OpenAnimation(Sheet& s, const std::string& path) {
  TStandaloneFormatServices services;
  TImageDocument file(services);
  ReadImageFileNoting(file, path, "tess-paint");
  if (file.ImageCount() == 0) throw Exception("no image in " + path);
  for (const auto& rec : file.Images) {
    tMultiRec& img = s.doc.AddImage(rec->Image.Width(), rec->Image.Height(), rec->Colors ? rec->Colors : 32);
    img.Image.Assign(rec->Image);
    img.Image.OnChange = nullptr;
    img.Palette = rec->Palette;
    img.Delay = rec->Delay;
    img.HotSpotX = rec->HotSpotX;
    img.HotSpotY = rec->HotSpotY;
  }
  s.doc.DocKind = dkAnimation;
  s.doc.AnimTitle = file.AnimTitle;
  s.doc.AnimAuthor = file.AnimAuthor;
  s.doc.LoadImageIntoCanvas(0);
  s.doc.ClearUndo();
}

void Open(Sheet& s, const std::string& in, bool animation) {
  if (animation && in.rfind("new:", 0) != 0 && in.find(',') == std::string::npos) return OpenAnimation(s, in);
  if (const NewPicture made = ParseNewPicture(in); made.isNew) {
    if (!made.sizeOk) throw Exception("bad image size '" + made.size + "'");
    tMultiRec& img = s.doc.AddImage(made.width, made.height, 32, -1, 0);
    if (!made.colour.empty()) img.Image.Clear(StepArgs("new", {{"color", made.colour}}).Color("color"));
    s.doc.LoadImageIntoCanvas(0);
    s.doc.ClearUndo();  // the opened picture is where Undo goes back to
    return;
  }
  std::string path = in;
  int index = 0;
  const size_t comma = in.rfind(',');
  if (comma != std::string::npos) {
    path = in.substr(0, comma);
    index = StepArgs("open", {{"N", in.substr(comma + 1)}}).Int("N", 0, 1 << 20);
  }
  TStandaloneFormatServices services;
  TImageDocument file(services);
  // The file's document is only read from: it shows nothing, and its picture moves over to
  // the sheet's image instead of being copied, so opening costs what decoding costs.
  file.KeepsCanvas = false;
  ReadImageFileNoting(file, path, "tess-paint");
  tMultiRec* rec = file.Images.At(index);
  if (!rec) throw Exception("no image " + std::to_string(index) + " in " + path);
  const int width = rec->Image.Width(), height = rec->Image.Height();
  tMultiRec& img = s.doc.AddImage(1, 1, rec->Colors ? rec->Colors : 32);
  img.Image.AssignMoving(rec->Image);
  img.Width = width;
  img.Height = height;
  img.Image.OnChange = nullptr;
  img.Palette = rec->Palette;
  img.HotSpotX = rec->HotSpotX;
  img.HotSpotY = rec->HotSpotY;
  // The first image shown of a fresh sheet is where Undo goes back to: showing it stores it.
  s.doc.LoadImageIntoCanvas(0);
  if (s.doc.Undo.UndoSteps(0) != 1) s.doc.ClearUndo();
}

void SaveAnimation(Sheet& s, const std::string& out) {
  s.doc.StoreCurrentImage();
  TStandaloneFormatServices services;
  TImageDocument file(services);
  int position = 1;
  for (const auto& img : s.doc.Images) {
    auto rec = std::make_unique<tMultiRec>();
    rec->Image.Assign(img->Image);
    rec->Width = img->Image.Width();
    rec->Height = img->Image.Height();
    rec->Colors = img->Colors;
    rec->Palette = img->Palette;
    rec->Delay = img->Delay;
    rec->HotSpotX = img->HotSpotX;
    rec->HotSpotY = img->HotSpotY;
    rec->Position = position++;
    // Written as the editor writes with its default Save Options ("Optimize Palette").
    OptimizeImagePalette(*rec, DitherOfSetting(MainSettings().Dithermethod), !CanWriteImageFile(out));
    file.Images.Append(std::move(rec));
  }
  file.DocKind = dkAnimation;
  file.AnimTitle = s.doc.AnimTitle;
  file.AnimAuthor = s.doc.AnimAuthor;
  file.DepthIndex = s.doc.DepthIndex;
  WriteImageFile(file, out);
}

void Save(Sheet& s, const std::string& out) {
  if (s.doc.DocKind == dkAnimation) return SaveAnimation(s, out);
  // The run ends here: the undo steps go, and the canvas moves to the file's document instead
  // of being stored into the image and copied from there, so a large picture is held once
  // while it is written.
  s.doc.Undo.Clear();
  const tMultiRec& img = *s.doc.Current();
  TStandaloneFormatServices services;
  TImageDocument file(services);
  auto rec = std::make_unique<tMultiRec>();
  rec->Image.AssignMoving(s.doc.Canvas);
  rec->Image.OnChange = nullptr;
  rec->Width = rec->Image.Width();
  rec->Height = rec->Image.Height();
  rec->Colors = img.Colors;
  rec->Palette = img.Palette;
  rec->HotSpotX = img.HotSpotX;
  rec->HotSpotY = img.HotSpotY;
  rec->Position = 1;
  // As the editor's Save: only a file with an icon mask keeps black and white for it.
  OptimizeImagePalette(*rec, DitherOfSetting(MainSettings().Dithermethod), !CanWriteImageFile(out));
  file.Images.Append(std::move(rec));
  file.DepthIndex = s.doc.DepthIndex;
  WriteImageFile(file, out);
}

}  // namespace tess_paint

using namespace tess_paint;

int main(int argc, char** argv) {
  try {
    if (argc == 2 && std::string(argv[1]) == "--ops") {
      ListOps();
      return 0;
    }
    if (argc < 3) {
      std::fprintf(stderr, "usage: tess-paint IN OUT STEP [STEP...] | tess-paint --ops\n");
      return 1;
    }
    ProgramRandom().SetSeed(1);
    Sheet sheet;
    // A run with frame effects opens (and writes) every frame of an animation.
    bool frames = false;
    for (int i = 3; i < argc; ++i) frames = frames || std::string(argv[i]).rfind("frame-effect", 0) == 0;
    Open(sheet, argv[1], frames);
    // The image shows as a new document window shows it, at the magnification of a fresh
    // installation: the pointer's points then fall where a user's do, between the handles of
    // a selection rather than on them.
    sheet.view.ZoomStep(MainSettings().Magnify);
    sheet.state.StartFromToolBox(Tools());
    for (int i = 3; i < argc; ++i) RunStep(sheet, argv[i]);
    // The run ends as choosing another tool does: a curve kept for editing is drawn, what
    // floats is merged.
    EndPendingWorkOf(sheet, -1);
    Save(sheet, argv[2]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tess-paint: %s\n", e.what());
    return 1;
  }
}

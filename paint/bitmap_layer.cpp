/*
 * Draws one editable object, such as a shape, line, curve, region, note or picture, into a buffer
 * that it is handed. Paint works out the rectangle, loads the object's blend settings and style
 * into the buffer, lets PaintKind choose the drawing routine by Kind, and adds the frame and
 * handles while Editing is on. The style has to reach the buffer first, because the drawing
 * routines read it from there. Changes to the layer's bitmap, intensity or editing state are
 * reported through Changed. The free functions cover cursors, the frame pattern, shifts in the
 * point arrays and alpha repair after device drawing.
 */
#include "paint/bitmap_layer.h"

#include <algorithm>
#include <cmath>

#include "paint/blend.h"
#include "paint/canvas.h"
#include "paint/colors.h"
#include "paint/layer_geometry.h"
#include "paint/region.h"
#include "paint/strokes.h"
#include "platform/errors.h"

// The table is built on the first call and returned by mutable reference, so a caller can replace
// or clear an entry for the whole program. PaintKind therefore tests each entry before calling it.
TObjectPainters& ObjectPainters() {
  // The entries are matched to the fields by position, so their order must follow the struct. Mind
  // the colours: the ellipse takes fill before band, the rectangle band before fill.
  static TObjectPainters painters{
      [](TBitmap32& b, int x1, int y1, int x2, int y2, TColor32 fill, TColor32 band, int fade, bool white, int alpha) {
        b.DrawFuzzyEllipse(x1, y1, x2, y2, fill, band, fade, white, alpha);
      },
      [](TBitmap32& b, int x1, int y1, int x2, int y2, TColor32 band, TColor32 fill, int fade, int alpha) {
        b.DrawFuzzyRectangle(x1, y1, x2, y2, band, fill, fade, alpha);
      },
      [](TBitmap32& b, int x1, int y1, int x2, int y2, TColor32 face, TColor32 button, int alpha) {
        b.Draw3DButton(x1, y1, x2, y2, face, button, alpha);
      },
      [](TBitmap32& b, int x1, int y1, int x2, int y2, TColor32 face, TColor32 shape, const std::string& picture,
         int alpha, int radius, bool clearFace,
         int shade) { b.DrawBevelShape(x1, y1, x2, y2, face, shape, picture, alpha, radius, clearFace, shade); }};
  return painters;
}

// Opposite handles share a cursor because they resize along the same axis. Unlisted codes get the
// default cursor.
int HandleCursor(int code) {
  switch (code) {
    case hcBody:
      return crMoveObject;
    case hcLeft:
    case hcRight:
      return crSizeWE;
    case hcTop:
    case hcBottom:
      return crSizeNS;
    case hcTopLeft:
    case hcBottomRight:
      return crSizeNWSE;
    case hcTopRight:
    case hcBottomLeft:
      return crSizeNESW;
    case hcPoint:
      return crHandPoint;
    default:
      return crDefault;
  }
}

// The sum x + y modulo 4 makes diagonal stripes two pixels wide: row 0 runs black, black, white,
// white and repeats. As 8 is a multiple of 4, the stripes join up when the pattern is tiled.
void DrawFramePatternInto(TBitmap32& pattern) {
  pattern.SetSize(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pattern.SetPixel(x, y, (x + y) % 4 >= 2 ? 0xFFFFFFFFu : 0xFF000000u);
}

// Each row becomes one byte with the leftmost pixel in the top bit, and a set bit means black
// whatever the alpha. Row 0 of the standard pattern gives 0xCC and row 1 gives 0x99. Rows or
// columns that a smaller pattern lacks stay 0.
std::array<uint8_t, 8> FramePatternBits(const TBitmap32& pattern) {
  std::array<uint8_t, 8> bits{};
  for (int y = 0; y < 8 && y < pattern.Height(); ++y)
    for (int x = 0; x < 8 && x < pattern.Width(); ++x)
      if ((pattern.Pixel(x, y) & 0x00FFFFFFu) == 0) bits[size_t(y)] |= uint8_t(0x80 >> x);
  return bits;
}

// lastIndex is the index of the last point, not the count. Each curve segment adds three points to
// the starting one, so 3 means four points and 6 means seven; zero and other remainders are
// refused.
void DrawObjectBezier(TCanvas& canvas, const TPoint* points, int lastIndex) {
  if (lastIndex <= 0 || lastIndex % 3 != 0) throw Exception("Bezier points missing.");
  // The device draws curves in 28-bit coordinates; beyond them it fails.
  constexpr int kDeviceLimit = 1 << 27;
  // All points are checked before the canvas is touched, so a refused curve leaves nothing half
  // drawn.
  std::vector<TPoint> pts(points, points + lastIndex + 1);
  for (const TPoint& p : pts)
    if (std::abs(p.X) >= kDeviceLimit || std::abs(p.Y) >= kDeviceLimit) throw Exception("Bezier Failed.");
  canvas.PolyBezier(pts);
}

// Closes the gap in the parallel arrays, walking upwards so that each value is read before it is
// overwritten. With count 4 and index 1, slots 1 and 2 take the values of 2 and 3, while slot 3
// keeps its old value. The count is passed by value, so the caller must lower its own.
void RemoveObjectPoint(int index, int count, TObjectPoints& points, TObjectPrecisePoints& precise,
                       TObjectPoints* saved) {
  for (int i = index; i + 1 < std::min(count, kObjectPointSlots); ++i) {
    points[size_t(i)] = points[size_t(i + 1)];
    precise[size_t(i)] = precise[size_t(i + 1)];
    if (saved) (*saved)[size_t(i)] = (*saved)[size_t(i + 1)];
  }
}

// Walks downwards so that no value is overwritten before it has moved. With count 4 and index 1,
// slots 4, 3 and 2 take the values of 3, 2 and 1; slot 1 still holds its old point for the caller
// to replace. When the arrays are full, the last point drops out.
void OpenObjectPoint(int index, int count, TObjectPoints& points, TObjectPrecisePoints& precise, TObjectPoints* saved) {
  for (int i = std::min(count, kObjectPointSlots - 1); i > index; --i) {
    points[size_t(i)] = points[size_t(i - 1)];
    precise[size_t(i)] = precise[size_t(i - 1)];
    if (saved) (*saved)[size_t(i)] = (*saved)[size_t(i - 1)];
  }
}

// Compares the pixels before and after draw and sets alpha to 255 on those that differ: 0xFF112233
// overwritten with 0x00FF0000 ends as 0xFFFF0000. A pixel redrawn with exactly its old value
// counts as untouched. draw must not resize target, because box is worked out beforehand.
void KeepDeviceDrawingOpaque(TBitmap32& target, const TRect& area, const std::function<void()>& draw) {
  TRect box;
  // With no overlap there is nothing to repair, but the drawing itself must still run.
  if (!IntersectRect(box, area, target.BoundsRect())) {
    draw();
    return;
  }
  std::vector<TColor32> before;
  before.reserve(size_t(box.Width()) * size_t(box.Height()));
  for (int y = box.Top; y < box.Bottom; ++y)
    before.insert(before.end(), target.ScanLine(y) + box.Left, target.ScanLine(y) + box.Right);
  draw();
  // k steps through the snapshot in the order it was filled, row by row from Left to Right, so
  // both loops must keep the same bounds.
  size_t k = 0;
  for (int y = box.Top; y < box.Bottom; ++y) {
    TColor32* row = target.ScanLine(y);
    for (int x = box.Left; x < box.Right; ++x, ++k)
      if (row[x] != before[k]) row[x] |= 0xFF000000u;
  }
}

TBitmapLayer::TBitmapLayer(TLayerCollection* collection) : TPositionedLayer(collection) {
  Bitmap = std::make_unique<TBitmap32>();
  // The callback holds a bare this pointer. The layer owns the bitmap, so the bitmap must not be
  // handed to an owner that outlives the layer.
  Bitmap->OnChange = [this] { Changed(); };
  FramePattern = std::make_unique<TBitmap32>();
  DrawFramePattern();
  SetLayerOptions(LOB_MOUSE_EVENTS | LOB_GDI_OVERLAY);
}

TBitmapLayer::~TBitmapLayer() = default;

void TBitmapLayer::DrawFramePattern() { DrawFramePatternInto(*FramePattern); }

void TBitmapLayer::AssignBitmap(const TBitmap32& source) {
  Bitmap->Assign(source);
  Changed();
}

// The value is limited to 1 to 255 before the comparison, so asking for 300 when the intensity is
// already 255 causes no repaint. Zero becomes 1.
void TBitmapLayer::SetIntensity(int value) {
  if (value <= 0) value = 1;
  if (value > 255) value = 255;
  if (value == Intensity) return;
  Intensity = value;
  Changed();
}

void TBitmapLayer::SetEditing(bool value) {
  if (value == Editing) return;
  Editing = value;
  Changed();
}

// Starts from SavedPoints each time and not from the last result, so repeated zoom changes do not
// pile up rounding errors. PrecisePoints receives the whole-number result, not the fractional
// product.
void TBitmapLayer::ScalePoints() {
  const int n = std::clamp(PointCount, 0, kObjectPointSlots);
  for (int i = 0; i < n; ++i) {
    Points[size_t(i)] = {TruncI(SavedPoints[size_t(i)].X * double(Zoom)),
                         TruncI(SavedPoints[size_t(i)].Y * double(Zoom))};
    PrecisePoints[size_t(i)] = {double(Points[size_t(i)].X), double(Points[size_t(i)].Y)};
  }
}

// Turns the layer's location into buffer coordinates: a left edge at 100 with ViewOffsetX 30 is
// painted at 70.
TRect TBitmapLayer::PaintRect() const {
  TRect r = RoundLocation(GetAdjustedLocation());
  OffsetRect(r, -ViewOffsetX, -ViewOffsetY);
  return r;
}

// Cuts the flat point list into polygons by PolyCounts and passes each point through map. Every
// count is limited to the points still left: 7 points with counts 5 and 5 give polygons of 5 and
// 2. Polygons without points are dropped.
std::vector<std::vector<TPoint>> TBitmapLayer::Polygons(const std::function<TPoint(TPoint)>& map) const {
  std::vector<std::vector<TPoint>> polys;
  const int total = std::clamp(PointCount, 0, kMaxObjectPoints);
  int at = 0;
  const int count = std::min<int>(PolyCount, kMaxObjectPolygons);
  for (int k = 0; k < std::max(count, 1) && at < total; ++k) {
    // No polygon counts: the whole point list is one polygon.
    const int n = count == 0 ? total : std::clamp(PolyCounts[size_t(k)], 0, total - at);
    std::vector<TPoint> poly;
    poly.reserve(size_t(n));
    for (int i = 0; i < n; ++i) poly.push_back(map(Points[size_t(at + i)]));
    at += n;
    if (!poly.empty()) polys.push_back(std::move(poly));
  }
  return polys;
}

// These values stay in the buffer after painting, so a style field added to the bitmap must be
// copied here as well, or the object is drawn with whatever the buffer held before.
void TBitmapLayer::CopyStyleTo(TBitmap32& buffer) const {
  const TBitmap32& b = *Bitmap;
  buffer.BevelStyle = b.BevelStyle;
  buffer.BevelOption = b.BevelOption;
  buffer.LightAngle = b.LightAngle;
  buffer.ShadeAmount = b.ShadeAmount;
  buffer.SetTextureFile(b.TextureFile);
  buffer.ScaleX = b.ScaleX;
  buffer.TextureFill = b.TextureFill;
  buffer.Hollow = b.Hollow;
  buffer.ShadowDirection = b.ShadowDirection;
  buffer.ShadowOffset = b.ShadowOffset;
  buffer.ShadowColor = b.ShadowColor;
  buffer.ShadowAlpha = b.ShadowAlpha;
  buffer.ExtrudeDirX = b.ExtrudeDirX;
  buffer.ExtrudeDirY = b.ExtrudeDirY;
  buffer.ExtrudeStepX = b.ExtrudeStepX;
  buffer.ExtrudeStepY = b.ExtrudeStepY;
  buffer.ExtrudeDepth = b.ExtrudeDepth;
  buffer.ExtrudeText = b.ExtrudeText;
  buffer.TileTexture = b.TileTexture;
  buffer.KeepSource = b.KeepSource;
  buffer.linewidth = b.linewidth;
  buffer.ButtonStyle = b.ButtonStyle;
  buffer.ToolStrength = b.ToolStrength;
  buffer.SetFont(b.Font);
  buffer.ArrowLength = b.ArrowLength;
  buffer.ArrowThickness = b.ArrowThickness;
  buffer.ArrowDirection = b.ArrowDirection;
  buffer.GradientFill = b.GradientFill;
  buffer.JustArrowhead = b.JustArrowhead;
  // The buffer has a Texture object of its own, created on first need and then refilled, so the
  // two surfaces never share ownership of one.
  if (b.Texture) {
    if (!buffer.Texture) buffer.Texture = std::make_unique<TBitmap32>();
    buffer.Texture->Assign(*b.Texture);
    buffer.Texture->GradientStyle = b.Texture->GradientStyle;
    buffer.Texture->GradientCenterX = b.Texture->GradientCenterX;
    buffer.Texture->GradientCenterY = b.Texture->GradientCenterY;
    buffer.Texture->GradientAngle = b.Texture->GradientAngle;
  }
}

namespace {

// A round stroke tip of the line width for the brush and arrow lines of objects.
void MakeStrokeTip(TDrawContext& ctx, int width) {
  const int w = std::clamp(width, 1, 300);
  ctx.Tip->SetSize(w, w);
  // The centre falls between pixels for even widths. For w = 4, c is 1.5 and r2 is 4: the corner
  // lies at squared distance 4.5 and stays black, while its neighbour at 2.5 turns white.
  const double c = (w - 1) / 2.0, r2 = (w / 2.0) * (w / 2.0);
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x)
      ctx.Tip->SetPixel(x, y, ((x - c) * (x - c) + (y - c) * (y - c) <= r2 || w < 3) ? 0xFFFFFFFFu : 0xFF000000u);
  *ctx.Dab = *ctx.Tip;
  ctx.Work->SetSize(w, w);
  ctx.Mode = bmPlain;
}

}  // namespace

// r is already in buffer coordinates. A Kind without a case, or one whose hook is empty, draws
// nothing and raises no error.
void TBitmapLayer::PaintKind(TBitmap32& buffer, TRect r) {
  const TObjectPainters& hooks = ObjectPainters();
  const int width = TruncI(double(Zoom) * PenWidth);
  switch (Kind) {
    case 1:
      buffer.DrawCircleShape(r.Left, r.Top, r.Right, r.Bottom, width, Color32ToWinColor(FillColor),
                             Color32ToWinColor(LineColor), Intensity);
      return;
    case 2:
      buffer.DrawPolygonShape(r.Left, r.Top, r.Right, r.Bottom, FillColor, LineColor, Sides, Intensity, 0);
      return;
    case 3:
      buffer.DrawStarShape(r.Left, r.Top, r.Right, r.Bottom, FillColor, LineColor, Sides, RadiusPercent, Intensity);
      return;
    case 4:
      if (hooks.FuzzyEllipse)
        hooks.FuzzyEllipse(buffer, r.Left, r.Top, r.Right, r.Bottom, FillColor, LineColor, FadeStyle, false, Intensity);
      return;
    case 5:
      buffer.DrawRectangleShape(r.Left, r.Top, r.Right, r.Bottom, width, Color32ToWinColor(FillColor),
                                Color32ToWinColor(LineColor), Intensity);
      return;
    case 6:
      buffer.DrawRoundRectShape(r.Left, r.Top, r.Right, r.Bottom, width, Color32ToWinColor(FillColor),
                                Color32ToWinColor(LineColor), Intensity);
      return;
    case 7:
      if (hooks.FuzzyRectangle)
        hooks.FuzzyRectangle(buffer, r.Left, r.Top, r.Right, r.Bottom, LineColor, FillColor, FadeStyle, Intensity);
      return;
    case 8:
      // Button styles above 8 stand for bevel shapes, offset by 8: style 11 sets BevelStyle 3.
      // This replaces the value that CopyStyleTo has just put in the buffer.
      if (Bitmap->ButtonStyle > 8) {
        buffer.BevelStyle = uint8_t(Bitmap->ButtonStyle - 8);
        if (hooks.BevelShape)
          hooks.BevelShape(buffer, r.Left, r.Top, r.Right, r.Bottom, FillColor, LineColor, std::string(), Intensity,
                           RadiusPercent, Bitmap->Hollow, Bitmap->BevelOption);
      } else if (hooks.Button3D) {
        hooks.Button3D(buffer, r.Left, r.Top, r.Right, r.Bottom, FillColor, LineColor, Intensity);
      }
      return;
    case 9:
    case 10: {
      // The object's stroke keeps its own plain pen, whatever tool fields the buffer carries.
      TBitmap32 pen;
      pen.linewidth = uint16_t(std::max(1, int(buffer.linewidth)));
      pen.EdgeColor = 0;
      pen.PenColor = 0;
      // penEngine gets its tip and alpha before the engine that draws on the buffer is built from
      // it. pen is declared first, so it outlives both engines.
      TBrushEngine penEngine(pen);
      MakeStrokeTip(penEngine.Context(), pen.linewidth);
      penEngine.Context().Alpha = Intensity;
      TBrushEngine engine(buffer, penEngine);
      TDabRect none;
      if (Kind == 10) {
        DrawArrowLine(engine, nullptr, {r.Left, r.Top}, pen.linewidth, LineColor, {r.Right, r.Bottom});
        return;
      }
      // The line runs from top left to bottom right unless ButtonStyle picks another: 1 is the top
      // edge, 2 the bottom, 3 the left, 4 the right, and 6 the diagonal from bottom left to top
      // right.
      TPoint a{r.Left, r.Top}, b{r.Right, r.Bottom};
      switch (buffer.ButtonStyle) {
        case 1:
          b = {r.Right, r.Top};
          break;
        case 2:
          a = {r.Left, r.Bottom};
          break;
        case 3:
          b = {r.Left, r.Bottom};
          break;
        case 4:
          a = {r.Right, r.Top};
          break;
        case 6:
          a = {r.Left, r.Bottom}, b = {r.Right, r.Top};
          break;
        default:
          break;
      }
      engine.BrushStrokeLine(nullptr, a.X, a.Y, b.X, b.Y, none, LineColor);
      return;
    }
    case 11:
      // PaintBezier divides by Zoom, so zero has to be stopped here.
      if (Zoom != 0) PaintBezier(buffer);
      return;
    case 12:
      if (Zoom == 0) return;
      if (EditMode == 8)
        PaintSoftRegion(buffer, r);
      else
        PaintRegion(buffer, r);
      return;
    case 13:
    case 14: {
      // Points are scaled first and scrolled afterwards: X 40 at zoom 2 with ScrollX 30 lands at
      // 50.
      const int n = std::clamp(PointCount, 0, kMaxObjectPoints);
      std::vector<TPoint> pts;
      pts.reserve(size_t(n));
      for (int i = 0; i < n; ++i)
        pts.push_back({TruncI(Points[size_t(i)].X * double(Zoom)) - ScrollX,
                       TruncI(Points[size_t(i)].Y * double(Zoom)) - ScrollY});
      // The width is at least 1. Kind 13 thickens with the zoom, while Kind 14 keeps the same
      // width at any zoom.
      const int lw = std::max(1, int(buffer.linewidth));
      buffer.DrawPointPath(pts, n, Kind == 13 ? std::max(1, TruncI(lw * double(Zoom))) : lw,
                           Color32ToWinColor(LineColor), Kind == 14);
      return;
    }
    case 58: {
      // The rectangle's size becomes the size of the note surface, so an empty one has to leave
      // first.
      if (IsRectEmpty(r)) return;
      TBitmap32 note(r.Width(), r.Height());
      note.Clear(0xFFFFFF00u);
      if (!Bitmap->Empty()) {
        TBitmap32 over;
        over.Assign(*Bitmap);
        over.SetDrawMode(dmBlend);
        over.DrawToAt(note, 0, 0);
      }
      // The note is put together at full strength and Intensity is applied once as it goes to the
      // buffer, so paper and picture fade together.
      note.SetDrawMode(dmBlend);
      note.SetMasterAlpha(uint32_t(Intensity));
      note.StretchDrawTo(buffer, r, note.BoundsRect());
      return;
    }
    default:
      if (Kind == 0 || Kind == 15 || Kind == 16 || Kind == 25 || Kind == 30 || Kind == 104 ||
          (Kind >= 61 && Kind <= 199))
        Bitmap->StretchDrawTo(buffer, r, Bitmap->BoundsRect());
      return;
  }
}

// Needs a non-zero Zoom and uses the first four points as a single curve. The scroll is divided by
// the zoom before the subtraction, so it still counts in buffer pixels: zoom 2, X 40 and ScrollX
// 30 give 2 * (40 - 15) = 50.
void TBitmapLayer::PaintBezier(TBitmap32& buffer) {
  TPoint view[4];
  const double z = Zoom;
  for (size_t k = 0; k < 4; ++k)
    view[k] = {TruncI(z * (Points[k].X - ScrollX / z)), TruncI(z * (Points[k].Y - ScrollY / z))};
  TCanvas& c = buffer.Canvas();
  c.Pen.Color = Color32ToWinColor(LineColor);
  c.Pen.Style = psSolid;
  c.Pen.Width = std::max(1, int(Bitmap->linewidth));
  try {
    DrawObjectBezier(c, view, 3);
  } catch (...) {
    // The canvas belongs to the buffer and is used again, so the pen width goes back to 1 on
    // failure as well as on success.
    c.Pen.Width = 1;
    throw;
  }
  c.Pen.Width = 1;
  buffer.NotifyChange();
}

void TBitmapLayer::Paint(TBitmap32& buffer) {
  if (ViewTag != ObjectTag) return;
  TRect r = PaintRect();
  // Keeps the full rectangle for the frame, since r may shrink below.
  const TRect frame = r;
  buffer.SetDrawMode(dmBlend);
  buffer.SetMasterAlpha(uint32_t(Intensity));
  Bitmap->SetDrawMode(dmBlend);
  Bitmap->SetMasterAlpha(uint32_t(Intensity));
  CopyStyleTo(buffer);
  // Kinds above 60 are drawn 3 pixels inside their frame: edges at 10 and 110 become 13 and 107.
  if (Kind > 60) r = {r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3};
  PaintKind(buffer, r);
  if (Editing) PaintFrame(buffer, frame);
}

// Kinds 11 to 14 get a handle on each point and no frame; the others get the patterned frame with
// eight handles around it.
void TBitmapLayer::PaintFrame(TBitmap32& buffer, const TRect& r) {
  TCanvas& c = buffer.Canvas();
  c.Pen.Color = clBlack;
  c.Pen.Style = psSolid;
  c.Pen.Width = 1;
  std::vector<TPoint> centres;
  std::vector<bool> control;
  if (Kind >= 11 && Kind <= 14) {
    const int n = Kind == 11 ? 4 : std::clamp(PointCount, 0, kMaxObjectPoints);
    const double z = Zoom;
    for (int i = 0; i < n; ++i) {
      const TPoint p = Points[size_t(i)];
      // Both formulas repeat those used for drawing, in PaintBezier and in PaintKind. Change them
      // together, or rounding can set the handles a pixel away from the line.
      if (Kind == 11)
        centres.push_back({TruncI(z * (p.X - ScrollX / z)), TruncI(z * (p.Y - ScrollY / z))});
      else
        centres.push_back({TruncI(p.X * z) - ScrollX, TruncI(p.Y * z) - ScrollY});
      // Points 1 and 2 of a curve are its control points; they are drawn black with a white
      // outline to set them apart from the end points.
      control.push_back(Kind == 11 && i % 3 != 0);
    }
  } else {
    c.Brush.Style = bsPattern;
    c.Brush.Pattern = FramePatternBits(*FramePattern);
    c.Brush.Color = clBlack;
    c.Brush.PatternBackground = clWhite;
    c.FrameRect(r);
    TPoint pts[8];
    FrameHandleCentres(r, pts);
    centres.assign(pts, pts + 8);
    control.assign(8, false);
  }
  // HandleSize is half the box: a value of 3 reaches from 3 before the centre to 3 after it.
  const int h = HandleSize;
  for (size_t i = 0; i < centres.size(); ++i) {
    c.Brush.Style = bsSolid;
    c.Brush.Color = control[i] ? clBlack : clWhite;
    c.Pen.Color = control[i] ? clWhite : clBlack;
    c.Rectangle(centres[i].X - h, centres[i].Y - h, centres[i].X + h, centres[i].Y + h);
  }
  // The last handle may have left inverted colours, so pen and brush are reset for the next user
  // of the canvas.
  c.Pen.Color = clBlack;
  c.Brush.Style = bsSolid;
  c.Brush.Color = clWhite;
  buffer.NotifyChange();
}

/*
 * Draws flat-faced 3D objects in software into a 16-bit back buffer, five bits per colour channel.
 * RenderObject moves an object's model faces to its position, drops the faces turned away from the
 * eye at the origin and lights the rest, then traces each face's edges into a table holding one
 * span per buffer row and fills those spans. The fills write to the back buffer directly, while
 * outlines go through a canvas over the same pixels. Buffer rows count from the bottom and canvas
 * rows from the top, hence two projections. Paint wipes the back buffer, so it comes before the
 * rendering of a picture.
 */
#include "paint/soft3d.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "platform/numeric.h"

namespace {

// Projected coordinates are kept within this; a vertex whose picture lies farther out still
// draws its edges toward the buffer, and no value overflows an int.
constexpr double kFar = 1e7;
// An edge that starts farther than this below the first row is entered at row 0 directly
// instead of stepping to it row by row, so a face far outside costs no more than one inside.
constexpr int64_t kScanLead = 1 << 16;

int Channel5(int v) {
  // Both products are rounded to single precision before the result is.
  const float scaled = float(v) * 0.390625f;
  const float level = scaled * 0.31f;
  return int(Round(double(level)));
}

// Repeats the top three bits below the five, so that both ends of the range are reached: 31
// becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
int Expand5(int c) { return (c << 3) | (c >> 2); }

// Brightness of a channel value c at light level l. Level 0 is black, 15 is c itself and 31 is
// full, with a straight line on each side of 15. For c = 10, level 6 gives 6 * 10/15 = 4 and level
// 19 gives 4 * 21/16 + 10 = 15.25, stored as 15.
struct TShadeTable {
  std::array<std::array<uint8_t, 32>, 32> at{};
  TShadeTable() {
    for (int c = 0; c < 32; ++c) {
      const float base = float(c) / 15.0f, step = float(31 - c) / 16.0f;
      // The products of a single and a small integer are exact in double, as the sum is.
      for (int l = 0; l <= 15; ++l)
        at[size_t(c)][size_t(l)] = uint8_t(std::clamp<int64_t>(Round(l * double(base)), 0, 31));
      for (int d = 1; d <= 16; ++d)
        at[size_t(c)][size_t(15 + d)] =
            uint8_t(std::clamp<int64_t>(Round(d * double(step) + double(base) * 15.0), 0, 31));
    }
  }
};

// Built on the first call and shared from then on.
const TShadeTable& Shades() {
  static const TShadeTable table;
  return table;
}

// Must run before a projected value is rounded to int; an infinite value ends at the limit.
double Clamped(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kFar, kFar);
}

// The back buffer as the canvas sees it: rows from the top, 24-bit device values; each write
// keeps the top five bits of every channel, as a 16-bit device does.
class TDib16Target : public TRasterTarget {
 public:
  explicit TDib16Target(TDIB16bit& dib) : dib_(dib) {}
  int Width() const override { return dib_.Width(); }
  int Height() const override { return dib_.Height(); }
  int BitsPerPixel() const override { return 24; }
  // Canvas row 0 is the top, buffer row 0 the bottom, so y is mirrored here and in Put.
  uint32_t Get(int x, int y) const override { return Color15ToRGB(dib_.GetPixel(x, dib_.Height() - 1 - y)); }
  void Put(int x, int y, uint32_t value) override {
    // Takes bits 23-19, 15-11 and 7-3. A pixel read back can differ from the value put: a channel
    // of 130 is stored as 16 and returns as 132.
    const uint16_t c = uint16_t((((value >> 19) & 31) << 10) | (((value >> 11) & 31) << 5) | ((value >> 3) & 31));
    dib_.SetPixel(x, dib_.Height() - 1 - y, c);
  }

 private:
  TDIB16bit& dib_;
};

}  // namespace

uint16_t ToColor15(TColor color) {
  const int r = Channel5(int(color & 0xFF)), g = Channel5(int((color >> 8) & 0xFF)),
            b = Channel5(int((color >> 16) & 0xFF));
  return uint16_t((r << 10) | (g << 5) | b);
}

int ShadeLevel(int c, int l) { return Shades().at[size_t(std::clamp(c, 0, 31))][size_t(std::clamp(l, 0, 31))]; }

// Shades the three channels separately through the table; bit 15 of the colour is dropped.
uint16_t ShadeColor15(uint16_t color, int level) {
  const auto& row = Shades().at;
  const size_t l = size_t(std::clamp(level, 0, 31));
  return uint16_t((row[(color >> 10) & 31][l] << 10) | (row[(color >> 5) & 31][l] << 5) | row[color & 31][l]);
}

TColor32 Color15ToRGB(uint16_t color) {
  return TColor32((Expand5((color >> 10) & 31) << 16) | (Expand5((color >> 5) & 31) << 8) | Expand5(color & 31));
}

// ---- TDIB16bit ----

TDIB16bit::TDIB16bit(int height, int width) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width > kMaxImageSide || height > kMaxImageSide) throw std::length_error("16-bit picture too large");
  // Bytes per row, rounded up to a multiple of four: a width of 3 needs 48 bits, which takes two
  // 32-bit units, 8 bytes or 4 words. It is worked out in 64 bits so that the size check below
  // sees the true product.
  const int64_t stride = ((int64_t{width} * 16 + 31) / 32) * 4;
  if (stride * height > kMaxImageBytes) throw std::length_error("16-bit picture too large");
  width_ = width;
  height_ = height;
  stride_ = int(stride);
  words_.assign(size_t(stride / 2 * height), 0);
  rows_.resize(size_t(height));
  // The row pointers point into words_, so they hold only as long as that vector is not resized.
  for (int i = 0; i < height; ++i) rows_[size_t(i)] = words_.data() + size_t(i) * size_t(stride / 2);
}

// Outside the picture reads give 0 and, in SetPixel, writes are dropped, so callers need not clip.
uint16_t TDIB16bit::GetPixel(int x, int row) const {
  const uint16_t* r = Row(row);
  return r && x >= 0 && x < width_ ? r[x] : 0;
}

void TDIB16bit::SetPixel(int x, int row, uint16_t value) {
  uint16_t* r = Row(row);
  if (r && x >= 0 && x < width_) r[x] = value;
}

void TDIB16bit::Fill(uint16_t value) { std::fill(words_.begin(), words_.end(), value); }

// Both ends are included and clipped to the row; a span wholly outside writes nothing.
void TDIB16bit::FillRow(int row, int x1, int x2, uint16_t value) {
  uint16_t* r = Row(row);
  if (!r) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width_ - 1);
  if (x2 < x1) return;
  std::fill(r + x1, r + x2 + 1, value);
}

// ---- TGMP ----

TGMP::TGMP() : foregroundPicture_(std::make_unique<TBitmap32>()), texture_(std::make_unique<Texture>()) {
  for (auto& column : *texture_) column.fill(0);
  MakeBuffers(200, 200);
  SetLightDirection({100, 0, -100}, {0, 0, 0});
}

TGMP::~TGMP() = default;

// Replaces both buffers, so their pictures are lost, and moves the projection centre to the
// middle. The pen settings are carried over to the new canvas.
void TGMP::MakeBuffers(int width, int height) {
  TPen pen;
  if (canvas_) pen = canvas_->Pen;
  // The canvas target holds a reference to the back buffer, so the canvas goes before the buffer
  // it draws on.
  canvas_.reset();
  back_ = std::make_unique<TDIB16bit>(height, width);
  fore_ = std::make_unique<TDIB16bit>(height, width);
  canvas_ = std::make_unique<TCanvas>(std::make_unique<TDib16Target>(*back_));
  canvas_->Pen = pen;
  // One entry per buffer row: the span filler relies on the two heights being equal.
  edges_.assign(size_t(height), TEdgeRow{});
  centreX_ = width / 2;
  centreY_ = height / 2;
}

void TGMP::SetBounds(int width, int height) {
  // Once shown_ is set the size stays as it is and the call does nothing.
  if (shown_) return;
  width = std::clamp(width, 0, kMaxWidth);
  height = std::clamp(height, 0, kHiddenMaxHeight);
  MakeBuffers(width, height);
}

void TGMP::SetBackColor(TColor color) {
  backColor_ = color;
  Paint();
}

void TGMP::SetEnableForegroundBitmap(bool enable) {
  enableForeground_ = enable;
  Paint();
}

void TGMP::SetForegroundBitmap(const TBitmap32& picture) {
  foregroundPicture_ = std::make_unique<TBitmap32>();
  foregroundPicture_->Assign(picture);
}

void TGMP::Clear() { back_->Fill(ToColor15(backColor_)); }

// Hands the canvas to the BeforeFlip handler, if one is set, for drawing on the back buffer.
void TGMP::Flip() {
  if (BeforeFlip) BeforeFlip(*canvas_);
}

void TGMP::LayForeground() {
  const TBitmap32& pic = *foregroundPicture_;
  const int w = std::min(pic.Width(), fore_->Width()), h = std::min(pic.Height(), fore_->Height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TColor32 c = pic.Pixel(x, y);
      // Channels are cut to their top five bits here, not rounded as in ToColor15. A colour with
      // every channel below 8 becomes 0, which CopyNonZero treats as see-through.
      fore_->SetPixel(x, fore_->Height() - 1 - y,
                      uint16_t(((RedOf(c) >> 3) << 10) | ((GreenOf(c) >> 3) << 5) | (BlueOf(c) >> 3)));
    }
}

// The foreground is only prepared in its own buffer here; it reaches the back buffer through
// CopyNonZero.
void TGMP::Paint() {
  back_->Fill(ToColor15(backColor_));
  LayForeground();
  Flip();
}

namespace {
void CopyNonZero(const TDIB16bit& from, TDIB16bit& to) {
  const int h = std::min(from.Height(), to.Height()), w = std::min(from.Width(), to.Width());
  for (int row = 0; row < h; ++row) {
    const uint16_t* src = from.Row(row);
    uint16_t* dst = to.Row(row);
    for (int x = 0; x < w; ++x)
      if (src[x] != 0) dst[x] = src[x];
  }
}
}  // namespace

void TGMP::PaintWithForeground() {
  Paint();
  // Copied after Paint has run the handler, so the foreground covers what the handler drew.
  CopyNonZero(*fore_, *back_);
}

void TGMP::SetObjectColors(tGMPObject& object, TColor color, TColor secondColor) {
  object.Color = color;
  object.SecondColor = secondColor;
  // The solid fill uses this stored 16-bit form, so a new Color set without this call would not
  // show there.
  object.Color15 = ToColor15(color);
}

// Keeps the unit vector from the second point towards the first: (100, 0, -100) and the origin
// give about (0.707, 0, -0.707). Equal points give a zero vector, which leaves faces with ambient
// light only.
void TGMP::SetLightDirection(TGMPPoint first, TGMPPoint second) {
  const float dx = first.x - second.x, dy = first.y - second.y, dz = first.z - second.z;
  float len = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (len == 0) len = 1e-7f;
  light_ = {dx / len, dy / len, dz / len};
}

// The texture is indexed by column, then by row from the bottom, so the picture's top row lands at
// the highest v. Texels beyond the picture become black.
void TGMP::LoadTexture(const TBitmap32& picture) {
  for (int u = 0; u < kTextureSide; ++u)
    for (int v = 0; v < kTextureSide; ++v) {
      const bool inside = u < picture.Width() && v < picture.Height();
      const TColor32 c = inside ? picture.Pixel(u, v) : 0;
      (*texture_)[size_t(u)][size_t(kTextureSide - 1 - v)] = ToColor15(Color32ToWinColor(c));
    }
}

// Turns the model's own vertices about the model origin, so repeated calls add up. The angle is in
// radians; aboutX, aboutY and aboutZ only switch an axis on when not 0, their size has no effect.
// With several axes on, the order is Z, X, Y, and another order would give another pose.
void TGMP::RotateObject(tGMPObject& object, float aboutX, float aboutY, float aboutZ, float angle) {
  if (enableForeground_) CopyNonZero(*fore_, *back_);
  const double c = std::cos(double(angle)), s = std::sin(double(angle));
  const int count = std::clamp(object.FaceCount, 0, kGMPMaxFaces);
  for (int i = 0; i < count; ++i) {
    tGMPFace& face = object.ModelFaces[size_t(i)];
    const int n = face.VertexCount == 4 ? 4 : 3;
    for (int k = 0; k < n; ++k) {
      TGMPPoint& p = face.Vertices[size_t(k)];
      if (aboutZ != 0) {
        // Both old coordinates are saved first, as the second formula needs the value the first
        // one overwrites.
        const double x = p.x, y = p.y;
        p.x = float(x * c - y * s);
        p.y = float(x * s + y * c);
      }
      if (aboutX != 0) {
        const double y = p.y, z = p.z;
        p.y = float(y * c - z * s);
        p.z = float(y * s + z * c);
      }
      if (aboutY != 0) {
        const double z = p.z, x = p.x;
        p.z = float(z * c - x * s);
        p.x = float(x * c + z * s);
      }
    }
  }
}

// Sets Visible, the shaded colours and LightLevel of one face already in view position. A hidden
// face keeps its old colours and level.
void TGMP::ShadeFace(tGMPFace& face, const tGMPObject& object) {
  face.Visible = 0;
  const int n = face.VertexCount == 4 ? 4 : 3;
  // A vertex at or behind the eye's near limit hides the face; so does a coordinate that is
  // not a number.
  for (int k = 0; k < n; ++k)
    if (!(face.Vertices[size_t(k)].z <= -1.0f)) return;
  const TGMPPoint &c0 = face.Vertices[0], &c1 = face.Vertices[1], &c2 = face.Vertices[2];
  const float ax = c1.x - c0.x, ay = c1.y - c0.y, az = c1.z - c0.z;
  const float bx = c2.x - c0.x, by = c2.y - c0.y, bz = c2.z - c0.z;
  const float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  // Positive when the normal points towards the eye at the origin, which depends on the corner
  // order. Corners (0,0,-10), (1,0,-10), (0,1,-10) give normal (0,0,1) and toEye 10, so the face
  // shows; swapping the last two gives -10 and hides it.
  const float toEye = -(nx * c0.x + ny * c0.y + nz * c0.z);
  if (!(toEye > 0)) return;
  face.Visible = 1;
  float len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (len == 0) len = 1e-7f;
  // The cosine between normal and light, scaled to 0..31; a face turned from the light gets just
  // the ambient part added below.
  float b = 31.0f / len * (nx * light_.x + ny * light_.y + nz * light_.z) * LightStrength;
  if (!(b > 0)) b = 0;
  b = float(kAmbient) + b;
  if (b > 31) b = 31;
  if (RenderMode != rmSolidTexture && RenderMode != rmShadedTexture) {
    // Moves a channel towards 255 by about b/31 of the remaining distance: 100 at b = 10 gives 155
    // * 0.32258 + 100 = 150. At b = 0 the colour is unchanged, so this mode never darkens.
    auto lit = [b](int c) { return int(std::clamp<int64_t>(Round((255 - c) * 0.032258 * double(b)) + c, 0, 255)); };
    const TColor col = object.Color;
    face.ShadedColor =
        RGB(uint8_t(lit(int(col & 0xFF))), uint8_t(lit(int((col >> 8) & 0xFF))), uint8_t(lit(int((col >> 16) & 0xFF))));
    face.ShadedColor15 = ToColor15(face.ShadedColor);
  }
  // Used by the shaded texture, where levels below 15 darken a texel and levels above lighten it.
  face.LightLevel = uint8_t(Round(double(b)));
}

// Perspective projection into buffer rows counted from the bottom. As z is negative for a visible
// face, subtracting the quotient sends positive x right and positive y to higher rows. ShadeFace
// must have passed the face first, since z is the divisor.
TGMP::TProjected TGMP::Project(const TGMPPoint& p) const {
  const double sx = Clamped(double(kFocal) * p.x / p.z), row = Clamped(centreY_ - double(kFocal) * p.y / p.z);
  return {centreX_ - int(Round(sx)), int(Round(row)), 0, 0};
}

// The same projection for the canvas, whose rows run down, so the sign of the y term is reversed.
TPoint TGMP::CanvasPoint(const TGMPPoint& p) const {
  const double sx = Clamped(double(kFocal) * p.x / p.z), y = Clamped(centreY_ + double(kFocal) * p.y / p.z);
  return {centreX_ - int(Round(sx)), int(Round(y))};
}

void TGMP::DrawEdges(const tGMPFace& face) {
  const int n = face.VertexCount == 4 ? 4 : 3;
  const TPoint first = CanvasPoint(face.Vertices[0]);
  canvas_->MoveTo(first.X, first.Y);
  for (int k = 1; k < n; ++k) {
    const TPoint p = CanvasPoint(face.Vertices[size_t(k)]);
    canvas_->LineTo(p.X, p.Y);
  }
  canvas_->LineTo(first.X, first.Y);
}

void TGMP::ClearEdges() { std::fill(edges_.begin(), edges_.end(), TEdgeRow{}); }

// Widens the span of each row the edge crosses, keeping the leftmost and rightmost x with their
// texture coordinates. One span per row can describe only a face without dents.
void TGMP::ScanEdge(TProjected a, TProjected b, bool textured) {
  // A level edge adds nothing: its ends are also ends of the neighbouring edges. Skipping it also
  // keeps dy from being 0.
  if (a.row == b.row) return;
  if (a.row > b.row) std::swap(a, b);
  const int64_t dy = int64_t{b.row} - a.row;
  const float step = float(b.x - a.x) / float(dy);
  // Texture steps per row in 1/256 units: u from 0 to 127 over 4 rows steps by 8128, so row 2 has
  // 16256 / 256 = 63.
  const int64_t du = textured ? int64_t{b.u - a.u} * 256 / dy : 0, dv = textured ? int64_t{b.v - a.v} * 256 / dy : 0;
  const int64_t last = std::min<int64_t>(b.row, int64_t{back_->Height()} - 1);
  int64_t i = 0;
  float x = float(a.x);
  if (-int64_t{a.row} > kScanLead) {
    i = -int64_t{a.row};
    x = float(double(a.x) + double(step) * double(i));
  }
  for (; a.row + i <= last; ++i, x += step) {
    const int64_t row = a.row + i;
    if (row < 0) continue;
    const int xi = int(Round(Clamped(double(x))));
    const int u = int((int64_t{a.u} * 256 + i * du) / 256), v = int((int64_t{a.v} * 256 + i * dv) / 256);
    TEdgeRow& e = edges_[size_t(row)];
    if (!e.set) {
      e = {true, xi, xi, u, v, u, v};
      continue;
    }
    if (xi < e.left) {
      e.left = xi;
      e.uLeft = u;
      e.vLeft = v;
    }
    if (xi > e.right) {
      e.right = xi;
      e.uRight = u;
      e.vRight = v;
    }
  }
}

void TGMP::FillSpans(uint16_t color) {
  for (size_t row = 0; row < edges_.size(); ++row)
    if (edges_[row].set) back_->FillRow(int(row), edges_[row].left, edges_[row].right, color);
}

void TGMP::FillTexturedSpans(bool shaded, int level) {
  const Texture& tex = *texture_;
  const int64_t width = back_->Width();
  for (size_t row = 0; row < edges_.size(); ++row) {
    const TEdgeRow& e = edges_[row];
    if (!e.set) continue;
    uint16_t* line = back_->Row(int(row));
    const int64_t n = int64_t{e.right} - e.left + 1;
    // The span has at least one pixel, so n is never 0. Over four pixels, u from 0 to 127 steps by
    // 8128 and reads texels 0, 31, 63 and 95.
    const int64_t du = int64_t{e.uRight - e.uLeft} * 256 / n, dv = int64_t{e.vRight - e.vLeft} * 256 / n;
    const int64_t from = std::max<int64_t>(e.left, 0), to = std::min<int64_t>(e.right, width - 1);
    for (int64_t x = from; x <= to; ++x) {
      // Stepping by whole fixed-point steps is exact, so pixel i starts at i steps.
      const int64_t i = x - e.left;
      const int64_t u = std::clamp<int64_t>((int64_t{e.uLeft} * 256 + i * du) >> 8, 0, kTextureSide - 1);
      const int64_t v = std::clamp<int64_t>((int64_t{e.vLeft} * 256 + i * dv) >> 8, 0, kTextureSide - 1);
      const uint16_t texel = tex[size_t(u)][size_t(v)];
      line[x] = shaded ? ShadeColor15(texel, level) : texel;
    }
  }
}

// Faces are drawn in array order with no depth comparison, so a later face covers an earlier one
// where they overlap.
void TGMP::RenderObject(tGMPObject& object) {
  const int count = std::clamp(object.FaceCount, 0, kGMPMaxFaces);
  for (int i = 0; i < count; ++i) {
    const tGMPFace& model = object.ModelFaces[size_t(i)];
    tGMPFace& world = object.WorldFaces[size_t(i)];
    // All four vertices are moved even for a triangle, whose fourth is then ignored.
    for (size_t k = 0; k < 4; ++k)
      world.Vertices[k] = {model.Vertices[k].x + object.Position.x, model.Vertices[k].y + object.Position.y,
                           model.Vertices[k].z + object.Position.z};
    world.VertexCount = model.VertexCount;
    object.ViewFaces[size_t(i)] = world;
  }
  for (int i = 0; i < count; ++i) ShadeFace(object.ViewFaces[size_t(i)], object);

  TCanvas& canvas = *canvas_;
  auto corners = [](const tGMPFace& f) { return f.VertexCount == 4 ? 4 : 3; };
  // Texture corners (u, v) of a quadrilateral's C0..C3 and of a triangle's C0..C2.
  static constexpr int kQuadUV[4][2] = {{127, 0}, {127, 127}, {0, 127}, {0, 0}};
  // The triangle's first corner takes the middle of the v = 0 edge and the other two the ends of
  // the opposite edge.
  static constexpr int kTriangleUV[3][2] = {{63, 0}, {0, 127}, {127, 127}};
  for (int i = 0; i < count; ++i) {
    const tGMPFace& face = object.ViewFaces[size_t(i)];
    if (!face.Visible) continue;
    const int n = corners(face);
    switch (RenderMode) {
      case rmWireframe:
        canvas.Pen.Width = object.PenWidth;
        canvas.Pen.Color = object.Color;
        DrawEdges(face);
        break;
      case rmSolid: {
        // The table is shared by all faces; without this, the previous face's spans would be
        // merged into this one.
        ClearEdges();
        canvas.Pen.Color = object.SecondColor;
        for (int k = 0; k < n; ++k) {
          // The remainder joins the last corner back to the first, closing the outline.
          const TGMPPoint &p = face.Vertices[size_t(k)], &q = face.Vertices[size_t((k + 1) % n)];
          ScanEdge(Project(p), Project(q), false);
          const TPoint a = CanvasPoint(p), b = CanvasPoint(q);
          canvas.MoveTo(a.X, a.Y);
          canvas.LineTo(b.X, b.Y);
        }
        FillSpans(object.Color15);
        break;
      }
      case rmSolidShade:
        ClearEdges();
        for (int k = 0; k < n; ++k)
          ScanEdge(Project(face.Vertices[size_t(k)]), Project(face.Vertices[size_t((k + 1) % n)]), false);
        FillSpans(face.ShadedColor15);
        break;
      case rmSolidTexture:
      case rmShadedTexture: {
        ClearEdges();
        auto at = [&](int k) {
          TProjected p = Project(face.Vertices[size_t(k)]);
          p.u = n == 4 ? kQuadUV[k][0] : kTriangleUV[k][0];
          p.v = n == 4 ? kQuadUV[k][1] : kTriangleUV[k][1];
          return p;
        };
        for (int k = 0; k < n; ++k) ScanEdge(at(k), at((k + 1) % n), true);
        FillTexturedSpans(RenderMode == rmShadedTexture, face.LightLevel);
        break;
      }
    }
  }
  // A second pass redraws the outlines in the object's pen width, since the fills cover parts of
  // those drawn before them. The pen still has SecondColor from the loop.
  if (RenderMode == rmSolid) {
    canvas.Pen.Width = object.PenWidth;
    for (int i = 0; i < count; ++i)
      if (object.ViewFaces[size_t(i)].Visible) DrawEdges(object.ViewFaces[size_t(i)]);
  }
  // Called once at the end, after the span fills that went past the canvas.
  canvas.Changed();
}

// The 3D Object tool's face tables (their size, box, convexity and winding), the object they
// fill for a dragged rectangle as the renderer draws it, and the 3D drawing layer's picture
// and re-render.

#include "paint/soft3d_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "paint/bitmap_layer.h"
#include "paint/canvas.h"
#include "paint/soft3d_layer.h"

namespace {

struct Vec {
  double x, y, z;
};
Vec Of(const TGMPPoint& p) { return {p.x, p.y, p.z}; }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Table {
  int variant;
  size_t faces;
  int quads;
};
const Table kTables[] = {{svCube, 6, 6}, {svFacetedBall, 30, 0}, {svSphere, 96, 72}, {svPyramid, 5, 1}};

TEST(Soft3dShapes, EachTableIsAClosedConvexSolidInsideItsBoxWithItsFacesTurnedOut) {
  for (const Table& t : kTables) {
    const std::vector<tGMPFace>& faces = ShapeFaces(t.variant);
    ASSERT_EQ(faces.size(), t.faces) << t.variant;
    int quads = 0;
    double reach = 0;
    const double box = 1 / (140 * double(ShapeScale(t.variant)));
    std::vector<Vec> all;
    for (const tGMPFace& f : faces) {
      ASSERT_TRUE(f.VertexCount == 3 || f.VertexCount == 4);
      quads += f.VertexCount == 4;
      for (int k = 0; k < f.VertexCount; ++k) all.push_back(Of(f.Vertices[size_t(k)]));
    }
    EXPECT_EQ(quads, t.quads) << t.variant;
    for (const Vec& v : all) {
      const double far = std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
      EXPECT_LE(far, box) << t.variant;
      reach = std::max(reach, far);
    }
    // "About" the box: the object fills it to within a few percent.
    EXPECT_GE(reach, 0.95 * box) << t.variant;
    for (size_t i = 0; i < faces.size(); ++i) {
      const tGMPFace& f = faces[i];
      const Vec c0 = Of(f.Vertices[0]);
      const Vec n = Cross(Sub(Of(f.Vertices[1]), c0), Sub(Of(f.Vertices[2]), c0));
      const double len = std::sqrt(Dot(n, n));
      ASSERT_GT(len, 1e-9) << t.variant << " face " << i;
      // Turned out: the normal points away from the centre...
      EXPECT_GT(Dot(n, c0) / len, 0.01) << t.variant << " face " << i;
      // ...and every corner of the solid lies on the inner side of the face's plane (a
      // quadrilateral's fourth corner on it).
      for (const Vec& v : all) ASSERT_LE(Dot(n, Sub(v, c0)) / len, 1e-5) << t.variant << " face " << i;
      if (f.VertexCount == 4) {
        EXPECT_NEAR(Dot(n, Sub(Of(f.Vertices[3]), c0)) / len, 0, 1e-5);
      }
    }
  }
  EXPECT_THROW(ShapeFaces(4), std::invalid_argument);
  EXPECT_THROW(ShapeScale(-1), std::invalid_argument);
}

// The drawn pixels' box on a renderer of twice the rectangle's larger side.
struct Box {
  int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
};

Box Rendered(int variant, int w, int h, TRenderMode mode) {
  TGMP gmp;
  const int side = std::max(2 * w, 2 * h);
  gmp.SetBounds(side, side);
  gmp.SetBackColor(6);
  gmp.RenderMode = mode;
  gmp.LightStrength = 0.5f;
  tGMPObject o;
  FillShapeObject(o, variant, w, h);
  gmp.SetObjectColors(o, RGB(250, 250, 250), RGB(0, 0, 0));
  gmp.Clear();
  gmp.RenderObject(o);
  Box b;
  for (int row = 0; row < side; ++row)
    for (int x = 0; x < side; ++x)
      if (gmp.BackBuffer().GetPixel(x, row) != ToColor15(6)) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.bottom = std::min(b.bottom, row);
        b.top = std::max(b.top, row);
      }
  return b;
}

TEST(Soft3dShapes, TheFilledObjectCoversAboutTheDraggedRectangleAtTheCentre) {
  for (const Table& t : kTables)
    for (auto [w, h] : {std::pair{120, 80}, std::pair{14, 199}, std::pair{60, 60}}) {
      tGMPObject o;
      FillShapeObject(o, t.variant, w, h);
      EXPECT_EQ(o.FaceCount, int(t.faces));
      EXPECT_EQ(o.Position.z, -10);
      const Box b = Rendered(t.variant, w, h, rmSolidShade);
      const int side = std::max(2 * w, 2 * h);
      // Perspective makes the near side a little larger than the rectangle.
      EXPECT_GE(b.right - b.left + 1, 0.8 * w) << t.variant << " " << w << "x" << h;
      EXPECT_LE(b.right - b.left + 1, 1.25 * w + 2) << t.variant << " " << w << "x" << h;
      EXPECT_GE(b.top - b.bottom + 1, 0.8 * h) << t.variant << " " << w << "x" << h;
      EXPECT_LE(b.top - b.bottom + 1, 1.25 * h + 2) << t.variant << " " << w << "x" << h;
      EXPECT_NEAR((b.left + b.right) / 2.0, side / 2.0, 3) << t.variant;
      EXPECT_NEAR((b.bottom + b.top) / 2.0, side / 2.0, 3 + 0.15 * h) << t.variant;
    }
}

// ---- the 3D drawing layer ----

TBitmapLayer& ShapeLayer(TLayerCollection& layers, int variant, int w, int h) {
  auto& l = layers.Add<TBitmapLayer>();
  l.Kind = k3DLayerKind;
  l.Object3D.Object = std::make_shared<tGMPObject>();
  FillShapeObject(*l.Object3D.Object, variant, w, h);
  l.RenderWidth = l.RenderHeight = 2 * std::max(w, h);
  return l;
}

TEST(Soft3dLayer, TheThreeDLayerIsTheKind25ObjectThatHoldsARendererObject) {
  TLayerCollection layers;
  EXPECT_EQ(Find3DLayer(layers), nullptr);
  auto& other = layers.Add<TBitmapLayer>();
  other.Kind = k3DLayerKind;  // no object record: a picture of the scene dialog, say
  auto& plain = layers.Add<TBitmapLayer>();
  plain.Kind = 5;
  plain.Object3D.Object = std::make_shared<tGMPObject>();
  EXPECT_EQ(Find3DLayer(layers), nullptr);
  TBitmapLayer& l = ShapeLayer(layers, svCube, 40, 30);
  EXPECT_EQ(Find3DLayer(layers), &l);
}

TEST(Soft3dLayer, ThePictureTakesTheBackBufferWithItsTopLeftColourClear) {
  TGMP gmp;
  gmp.SetBounds(7, 5);
  gmp.SetBackColor(6);
  gmp.Clear();
  gmp.BackBuffer().SetPixel(2, 4, 0x7C00);  // top row (row 4 of 5), red
  gmp.BackBuffer().SetPixel(6, 0, 0x0421);
  TBitmap32 picture(1, 1);
  TakeRenderedPicture(gmp.BackCanvas(), picture);
  ASSERT_EQ(picture.Width(), 7);
  ASSERT_EQ(picture.Height(), 5);
  const TColor32 back = Color15ToRGB(ToColor15(6));
  EXPECT_EQ(back, 0x080000u);  // 6 is red 6: one step of five bits, shown as 8
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const TColor32 p = picture.Pixel(x, y);
      if (x == 2 && y == 0) {
        EXPECT_EQ(p, 0xFFFF0000u);
      } else if (x == 6 && y == 4) {
        EXPECT_EQ(p, 0xFF080808u);
      } else {
        EXPECT_EQ(p, back) << x << "," << y;  // alpha 0
      }
    }
  TGMP empty;
  empty.SetBounds(0, 0);
  TakeRenderedPicture(empty.BackCanvas(), picture);
  EXPECT_TRUE(picture.Empty());
}

TEST(Soft3dLayer, TheReRenderDrawsHollowAsAWireframeInTheLineColourAndSolidShadedInTheFillColour) {
  EXPECT_EQ(RerenderMode(true, true), rmWireframe);
  EXPECT_EQ(RerenderMode(false, true), rmShadedTexture);
  EXPECT_EQ(RerenderMode(false, false), rmSolidShade);
  for (bool hollow : {true, false}) {
    TLayerCollection layers;
    TBitmapLayer& l = ShapeLayer(layers, svCube, 60, 40);
    l.LineColor = 0xFFFF0000u;  // red lines
    l.FillColor = 0xFF0000FFu;  // blue fill
    TGMP gmp;
    gmp.SetBackColor(6);
    gmp.BeforeFlip = [&](TCanvas& c) { TakeRenderedPicture(c, *l.Bitmap); };
    Rerender3DLayer(gmp, l, hollow, false);
    EXPECT_EQ(gmp.Width(), 120);
    EXPECT_EQ(gmp.Height(), 120);
    EXPECT_EQ(gmp.RenderMode, hollow ? rmWireframe : rmSolidShade);
    const tGMPObject& o = *l.Object3D.Object;
    EXPECT_EQ(o.Color, hollow ? TColor(clRed) : TColor(clBlue));
    EXPECT_EQ(o.SecondColor, hollow ? TColor(clBlue) : TColor(clRed));
    ASSERT_EQ(l.Bitmap->Width(), 120);
    // The middle of the cube's front: inside the outline when hollow (see-through), the lit
    // blue face when solid.
    const TColor32 middle = l.Bitmap->Pixel(60, 60);
    if (hollow) {
      EXPECT_EQ(AlphaOf(middle), 0);
    } else {
      EXPECT_EQ(AlphaOf(middle), 255);
      EXPECT_GT(BlueOf(middle), 200);
      EXPECT_EQ(RedOf(middle), GreenOf(middle));
    }
    int redLines = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 120; ++x) redLines += l.Bitmap->Pixel(x, y) == 0xFFFF0000u;
    EXPECT_EQ(redLines > 0, hollow);
  }
}

}  // namespace

/*
 * Builds four convex solids as face tables and scales a chosen one into a renderer object. Each
 * builder lists corners around the origin and passes them through Outward, which settles the
 * winding and converts them to faces. ShapeFaces keeps the finished tables for the life of the
 * program, and FillShapeObject copies from them, so a caller's object can be turned or changed
 * without touching the tables.
 */
#include "paint/soft3d_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

using Points = std::vector<TGMPPoint>;

// Takes three or four corners, as Vertices has room for no more; a triangle leaves the fourth at
// zero.
tGMPFace Face(const Points& corners) {
  tGMPFace f;
  f.VertexCount = int32_t(corners.size());
  for (size_t k = 0; k < corners.size(); ++k) f.Vertices[k] = corners[k];
  return f;
}

// Every table is centred on the origin and convex, so a face turns outward exactly when its
// normal points away from the centre; the builders below list corners in whichever order is
// handy and this puts them anticlockwise as seen from outside.
std::vector<tGMPFace> Outward(std::vector<Points> faces) {
  std::vector<tGMPFace> out;
  for (Points& p : faces) {
    // The normal is the cross product of the edges from corner 0 to corners 1 and 2, so these
    // three must not lie on one line.
    const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y, az = p[1].z - p[0].z;
    const double bx = p[2].x - p[0].x, by = p[2].y - p[0].y, bz = p[2].z - p[0].z;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    // The corner sum is the face centre times the corner count, which is enough because only the
    // sign of the dot product matters. For the pyramid's base the normal is (0, 4, 0) and the sum
    // (0, -4, 0), giving -16, so b0 b1 b2 b3 becomes b0 b3 b2 b1.
    double cx = 0, cy = 0, cz = 0;
    for (const TGMPPoint& q : p) cx += q.x, cy += q.y, cz += q.z;
    if (nx * cx + ny * cy + nz * cz < 0) std::reverse(p.begin() + 1, p.end());
    out.push_back(Face(p));
  }
  return out;
}

// Elevation rises from the xz plane towards +y. Azimuth 0 is +x and a quarter turn is -z, away
// from the eye.
TGMPPoint OnSphere(double radius, double elevation, double azimuth) {
  return {float(radius * std::cos(elevation) * std::cos(azimuth)), float(radius * std::sin(elevation)),
          float(-radius * std::cos(elevation) * std::sin(azimuth))};
}

std::vector<tGMPFace> Cube() {
  const float a = 1;
  auto p = [a](int x, int y, int z) { return TGMPPoint{x * a, y * a, z * a}; };
  return Outward({{p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1)},
                  {p(1, -1, -1), p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1)},
                  {p(1, -1, 1), p(1, -1, -1), p(1, 1, -1), p(1, 1, 1)},
                  {p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1)},
                  {p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), p(-1, 1, -1)},
                  {p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1)}});
}

std::vector<tGMPFace> Pyramid() {
  const TGMPPoint apex{0, 1, 0};
  const TGMPPoint b0{-1, -1, 1}, b1{1, -1, 1}, b2{1, -1, -1}, b3{-1, -1, -1};
  return Outward({{b0, b1, b2, b3}, {b0, b1, apex}, {b1, b2, apex}, {b2, b3, apex}, {b3, b0, apex}});
}

std::vector<tGMPFace> Sphere() {
  constexpr int kSlices = 12, kStacks = 8;
  constexpr double r = 0.49, pi = std::numbers::pi;
  // Stack 0 is the top pole and stack 8 the bottom one. Slice 12 wraps to 0, so the last column
  // meets the first at exactly the same corners.
  auto at = [&](int stack, int slice) {
    return OnSphere(r, pi / 2 - pi * stack / kStacks, 2 * pi * (slice % kSlices) / kSlices);
  };
  std::vector<Points> faces;
  // A quadrilateral at a pole would have two corners in one place, so the caps are triangles: 12 +
  // 6 x 12 + 12 = 96 faces, within kGMPMaxFaces.
  for (int j = 0; j < kSlices; ++j) faces.push_back({at(0, 0), at(1, j), at(1, j + 1)});
  for (int i = 1; i < kStacks - 1; ++i)
    for (int j = 0; j < kSlices; ++j) faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
  for (int j = 0; j < kSlices; ++j) faces.push_back({at(kStacks, 0), at(kStacks - 1, j + 1), at(kStacks - 1, j)});
  return Outward(std::move(faces));
}

std::vector<tGMPFace> FacetedBall() {
  constexpr double r = 1.75, pi = std::numbers::pi, tilt = 50 * pi / 180, fifth = 2 * pi / 5;
  const TGMPPoint top = OnSphere(r, pi / 2, 0), bottom = OnSphere(r, -pi / 2, 0);
  // The rings start at the back (azimuth 90 degrees), so the outline is symmetric left to right.
  auto upper = [&](int k) { return OnSphere(r, tilt, pi / 2 + fifth * (k % 5)); };
  // Half a step of offset puts middle(k) between upper(k) and upper(k + 1), so the bands close
  // with alternating triangles.
  auto middle = [&](int k) { return OnSphere(r, 0, pi / 2 + fifth * (k % 5) + fifth / 2); };
  auto lower = [&](int k) { return OnSphere(r, -tilt, pi / 2 + fifth * (k % 5)); };
  std::vector<Points> faces;
  for (int k = 0; k < 5; ++k) {
    faces.push_back({top, upper(k), upper(k + 1)});
    faces.push_back({upper(k), middle(k), upper(k + 1)});
    faces.push_back({middle(k), middle(k + 1), upper(k + 1)});
    faces.push_back({lower(k), lower(k + 1), middle(k)});
    faces.push_back({middle(k), lower(k + 1), middle(k + 1)});
    faces.push_back({bottom, lower(k + 1), lower(k)});
  }
  return Outward(std::move(faces));
}

}  // namespace

const std::vector<tGMPFace>& ShapeFaces(int variant) {
  // Built once, on the first call. The order must match T3DShapeVariant and the scales in
  // ShapeScale.
  static const std::array<std::vector<tGMPFace>, kShapeVariants> tables = {Cube(), FacetedBall(), Sphere(), Pyramid()};
  if (variant < 0 || variant >= kShapeVariants) throw std::invalid_argument("no 3D shape of that variant");
  return tables[size_t(variant)];
}

float ShapeScale(int variant) {
  // Each scale offsets its table's size: the sphere reaches 0.49 x 0.0145 x 700 / 10, about 0.497
  // of the side from the centre, and the cube 0.49.
  static constexpr float kScales[kShapeVariants] = {0.007f, 0.004f, 0.0145f, 0.007f};
  if (variant < 0 || variant >= kShapeVariants) throw std::invalid_argument("no 3D shape of that variant");
  return kScales[variant];
}

void FillShapeObject(tGMPObject& object, int variant, int width, int height) {
  // A bad variant throws here, before the object is changed.
  const std::vector<tGMPFace>& faces = ShapeFaces(variant);
  const float s = ShapeScale(variant);
  const float sx = float(width) * s, sy = float(height) * s;
  for (size_t i = 0; i < faces.size(); ++i) {
    tGMPFace f = faces[i];
    // Positive sides keep the winding that Outward set.
    for (TGMPPoint& p : f.Vertices) p = {p.x * sx, p.y * sy, p.z * sx};
    object.ModelFaces[i] = f;
  }
  // Faces past this count may still hold an earlier, larger shape.
  object.FaceCount = int32_t(faces.size());
  object.Position = {0, 0, kShapeDistance};
}

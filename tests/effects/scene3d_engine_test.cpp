// The 3D scene rendered off screen on Mesa, held against geometry computed here: the
// projected prism of a turned cube, the sphere's disc, the cone's radii, the pyramid's apex,
// wireframe lines, the empty scene; the light, repeatability, the mouse controller's
// arithmetic and the texture reader.

#include "effects/scene3d_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/imageio/raster_image.h"
#include "tests/support/test_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Pt {
  double x, y;
};

// A scene of objects rendered at w x h, both passes.
struct Render {
  TBitmap32 mask, colour;
  Render(std::vector<Tentity*> objects, int w, int h, std::vector<Tlight*> lights = {}) {
    mask.SetSize(w, h);
    colour.SetSize(w, h);
    mask.Clear(0xFF123456);
    colour.Clear(0xFF123456);
    TOffscreenGL preview(8, 8);
    TsceneGL scene;
    scene.InitRC(&preview);
    scene.Entities = objects;
    scene.Lights = lights;
    scene.MaskBitmap = &mask;
    scene.ColorBitmap = &colour;
    scene.RenderToBitmaps();
    scene.ReleaseRC();
  }
  bool White(int x, int y) const { return (mask.Pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; }
  bool Black(int x, int y) const { return (mask.Pixel(x, y) & 0xFFFFFF) == 0; }
};

// The pixel of a point in front of the eye, as the fixed 30-degree perspective puts it.
Pt Project(double x, double y, double z, int w, int h) {
  const double f = 1 / std::tan(15 * kPi / 180);
  const double nx = f / (double(w) / h) * x / -z, ny = f * y / -z;
  return {(nx + 1) / 2 * w, (1 - ny) / 2 * h};
}

// Object frame to eye: move, then turn about x, y and z (each applied to the point in reverse).
std::array<double, 3> Place(const Tentity& e, std::array<double, 3> p) {
  for (int i = 0; i < 3; ++i) p[size_t(i)] *= e.Scaled() ? e.Scale[i] : 1;
  auto turn = [&p](int axis, double degrees) {
    const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    const double u = p[size_t(i)], v = p[size_t(j)];
    p[size_t(i)] = c * u - s * v;
    p[size_t(j)] = s * u + c * v;
  };
  turn(2, e.Rotation[2]);
  turn(1, e.Rotation[1]);
  turn(0, e.Rotation[0]);
  for (int i = 0; i < 3; ++i) p[size_t(i)] += e.Position[i];
  return p;
}

std::vector<Pt> Hull(std::vector<Pt> pts) {
  std::sort(pts.begin(), pts.end(), [](Pt a, Pt b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](Pt o, Pt a, Pt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::vector<Pt> h(pts.size() * 2);
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  h.resize(k - 1);
  return h;
}

// Signed distance of a pixel centre to a convex polygon (positive inside).
double Inside(const std::vector<Pt>& poly, double x, double y) {
  double d = 1e9;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
    const double ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
    // The hull runs anticlockwise in x-right, y-down pixels seen as maths axes: inside is left.
    d = std::min(d, ((x - a.x) * ey - (y - a.y) * ex) / len * -1);
  }
  return d;
}

// Every pixel more than `margin` inside the shape is white and every one more than it outside
// is black.
void ExpectSilhouette(const Render& r, const std::function<double(double, double)>& inside, double margin,
                      const char* what) {
  int wrongIn = 0, wrongOut = 0, in = 0;
  for (int y = 0; y < r.mask.Height(); ++y)
    for (int x = 0; x < r.mask.Width(); ++x) {
      const double d = inside(x + 0.5, y + 0.5);
      if (d > margin) {
        ++in;
        wrongIn += !r.White(x, y);
      } else if (d < -margin) {
        wrongOut += !r.Black(x, y);
      }
    }
  EXPECT_GT(in, 50) << what;
  EXPECT_EQ(wrongIn, 0) << what;
  EXPECT_EQ(wrongOut, 0) << what;
}

TEST(Scene3dRender, ATurnedCubeCoversItsProjectedPrism) {
  T3DCube cube;
  cube.SetPosition(0.3f, -0.2f, -8);
  cube.Rotation[0] = 35;
  cube.Rotation[1] = 20;
  cube.Rotation[2] = 10;
  cube.Scale[0] = 1.2f;
  const int w = 160, h = 120;
  Render r({&cube}, w, h);
  std::vector<Pt> corners;
  for (double z : {0.0, 1.5})
    for (int i = 0; i < 4; ++i) {
      const double a = i * kPi / 2;
      const auto p = Place(cube, {std::sin(a), std::cos(a), z});
      corners.push_back(Project(p[0], p[1], p[2], w, h));
    }
  const std::vector<Pt> hull = Hull(corners);
  ExpectSilhouette(
      r, [&](double x, double y) { return Inside(hull, x, y); }, 1.0, "cube");
  // The colour pass draws the cube on white where the mask is white.
  EXPECT_EQ(r.colour.Pixel(0, 0), 0xFFFFFFFFu);
}

TEST(Scene3dRender, TheSphereAtFiveIsTheDiscItsTangentsGive) {
  T3DSphere sphere;
  sphere.SetPosition(0, 0, -5);
  sphere.Sides = 100;
  const int w = 200, h = 150;
  Render r({&sphere}, w, h);
  const double radius = h / 2.0 * std::tan(std::asin(0.2)) / std::tan(15 * kPi / 180);
  ExpectSilhouette(
      r, [&](double x, double y) { return radius - std::hypot(x - w / 2.0, y - h / 2.0); }, 1.0, "sphere");
}

TEST(Scene3dRender, ConeRadiiAndThePyramidsApex) {
  const int w = 200, h = 200;
  const double f = (h / 2.0) / std::tan(15 * kPi / 180);
  auto disc = [&](double r) { return [=](double x, double y) { return r - std::hypot(x - w / 2.0, y - h / 2.0); }; };
  {
    // Seen along its axis the default cone shows its top, radius 1.5, at depth 9.
    T3DCone cone;
    cone.Sides = 100;
    cone.SetPosition(0, 0, -10);
    Render r({&cone}, w, h);
    ExpectSilhouette(r, disc(f * 1.5 / 9), 1.0, "default cone");
  }
  {
    // Turned end over end with a bottom radius of 2.5 (the apex slider at 50), the bottom is
    // nearest and widest.
    T3DCone cone;
    cone.Sides = 100;
    cone.BottomRadius = 50 / 20.0f;
    cone.SetPosition(0, 0, -10);
    cone.Rotation[0] = 180;
    Render r({&cone}, w, h);
    ExpectSilhouette(r, disc(f * 2.5 / 10), 1.0, "cone with a wide bottom");
  }
  {
    // A true cone (bottom radius 0) turned the same way shows the top's disc at depth 11.
    T3DCone cone;
    cone.Sides = 100;
    cone.BottomRadius = 0;
    cone.SetPosition(0, 0, -10);
    cone.Rotation[0] = 180;
    Render r({&cone}, w, h);
    ExpectSilhouette(r, disc(f * 1.5 / 11), 1.0, "true cone");
  }
  {
    // The pyramid turned a quarter about y: its apex sits at its position, the base one unit
    // to the right.
    T3Dpyramid pyramid;
    pyramid.SetPosition(0, 0, -6);
    pyramid.Rotation[1] = 90;
    Render r({&pyramid}, w, h);
    std::vector<Pt> corners{Project(0, 0, -6, w, h)};
    for (int i = 0; i < 3; ++i) {
      const double a = i * 2 * kPi / 3;
      const auto p = Place(pyramid, {std::sin(a), std::cos(a), 1});
      corners.push_back(Project(p[0], p[1], p[2], w, h));
    }
    const std::vector<Pt> hull = Hull(corners);
    ExpectSilhouette(
        r, [&](double x, double y) { return Inside(hull, x, y); }, 1.0, "pyramid");
    EXPECT_TRUE(r.Black(w / 2 - 3, h / 2));
  }
}

TEST(Scene3dRender, WireframeIsWhiteLinesAndTheEmptySceneBlackAndWhite) {
  const int w = 200, h = 200;
  T3DCube cube;
  cube.SetPosition(0, 0, -8);
  cube.Mode = 1;
  Render lines({&cube}, w, h);
  cube.Mode = 2;
  Render filled({&cube}, w, h);
  int whiteLines = 0, whiteFilled = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      whiteLines += lines.White(x, y);
      whiteFilled += filled.White(x, y);
      EXPECT_TRUE(lines.White(x, y) || lines.Black(x, y));
    }
  EXPECT_GT(whiteLines, 100);
  EXPECT_LT(whiteLines * 4, whiteFilled);
  // The near cap's rim from (0, 1) to (1, 0) is a line; the middle of a fan triangle is not.
  auto near = [&](double x, double y) { return Project(x, y, -6.5, w, h); };
  const Pt edge = near(0.5, 0.5), face = near(0.3, 0.3);
  bool lit = false;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) lit |= lines.White(int(edge.x) + dx, int(edge.y) + dy);
  EXPECT_TRUE(lit);
  EXPECT_TRUE(lines.Black(int(face.x), int(face.y)));
  EXPECT_TRUE(filled.White(int(face.x), int(face.y)));

  Render empty({}, 37, 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      ASSERT_EQ(empty.mask.Pixel(x, y), 0xFF000000u);
      ASSERT_EQ(empty.colour.Pixel(x, y), 0xFFFFFFFFu);
    }
}

TEST(Scene3dRender, TheLitSideIsBrighterAndRendersRepeatExactly) {
  T3DSphere sphere;
  sphere.SetPosition(0, 0, -5);
  sphere.SetColor(200, 60, 40);
  sphere.Sides = 40;
  Tlight light(1);
  light.Kind = 2;  // all round
  light.MovePoint(-4, 0, -3);
  const int w = 120, h = 120;
  Render a({&sphere}, w, h, {&light});
  Render b({&sphere}, w, h, {&light});
  EXPECT_TRUE(a.mask.EqualsBitmap(&b.mask));
  EXPECT_TRUE(a.colour.EqualsBitmap(&b.colour));
  const int r = int(h / 2.0 * std::tan(std::asin(0.2)) / std::tan(15 * kPi / 180));
  auto red = [&](int x) { return int((a.colour.Pixel(x, h / 2) >> 16) & 0xFF); };
  EXPECT_GT(red(w / 2 - r / 2), red(w / 2 + r / 2) + 5);
  // The object's own colour shows: red above green.
  const TColor32 c = a.colour.Pixel(w / 2, h / 2);
  EXPECT_GT((c >> 16) & 0xFF, (c >> 8) & 0xFF);
  // A spot at the eye pointing down the axis lights the sphere in front of it.
  Tlight spot(1);
  spot.Kind = 1;
  spot.SetDirection(0, 0, -4);
  Render s({&sphere}, w, h, {&spot});
  EXPECT_NE(s.colour.Pixel(w / 2, h / 2), 0xFFFFFFFFu);
}

TEST(Scene3dRender, TextIsExtrudedAndAdvancedGlyphByGlyph) {
  T3Dtext text;
  text.SetPosition(-2, -0.3f, -12);
  text.SetText("Hi");
  Render two({&text}, 160, 80);
  text.SetText("HiHi");
  Render four({&text}, 160, 80);
  auto extent = [](const Render& r) {
    int right = -1, count = 0;
    for (int y = 0; y < r.mask.Height(); ++y)
      for (int x = 0; x < r.mask.Width(); ++x)
        if (r.White(x, y)) right = std::max(right, x), ++count;
    return std::make_pair(right, count);
  };
  const auto [right2, count2] = extent(two);
  const auto [right4, count4] = extent(four);
  EXPECT_GT(count2, 20);
  EXPECT_GT(right4, right2 + 5);
  EXPECT_NEAR(double(count4) / count2, 2.0, 0.3);
  // Each glyph advances by its width in the font's em.
  const TGlyphMesh& h = text.Glyph('H');
  EXPECT_GT(h.Advance, 0.4f);
  EXPECT_LT(h.Advance, 1.2f);
  EXPECT_FALSE(h.Triangles.empty());
  EXPECT_TRUE(text.Glyph(' ').Triangles.empty());
  EXPECT_GT(text.Glyph(' ').Advance, 0.1f);
  // At most 255 characters are drawn.
  text.SetText(std::string(400, 'x'));
  EXPECT_EQ(text.Chars().size(), 255u);
}

TEST(Scene3dMouse, LeftDragsTurnOrMoveAndRightDragsMoveInDepth) {
  struct Step {
    int mode;
    TMouseShift shift;
    int p1, p2;
    float x, y, z, rx, ry, rz;
  };
  T3DSphere target;
  const TMouseShift left{true, false}, right{false, true}, none{};
  // Factors 0.1, -0.1, 0.1 with rotations 1; the dialog passes x, y, x.
  const Step steps[] = {
      {3, left, 10, 20, 0, 0, 0, 0, 0, 0},     // anchors: 10, 20, 10
      {3, left, 15, 26, 0, 0, 0, 5, 6, 5},     // turned by the distance moved
      {3, none, 99, 99, 0, 0, 0, 5, 6, 5},     // released
      {3, right, 40, 100, 0, 0, 0, 5, 6, 5},   // anchors z: 100 - 0 / 0.1, ry: 40 - 6
      {3, right, 42, 110, 0, 0, 1, 5, 8, 5},   // z = 10 x 0.1, ry = 8
      {1, left, 50, 50, 0, 0, 1, 5, 8, 5},     // mode 1 anchors x, y
      {1, left, 60, 40, 1, 1, 1, 5, 8, 5},     // x = 10 x 0.1, y = -10 x -0.1
      {2, right, 70, 130, 1, 1, 1, 5, 8, 5},   // mode 2: the right drag anchors ry only
      {2, right, 78, 150, 1, 1, 1, 5, 16, 5},  // and turns y, leaving the depth
  };
  T3dMouse mouse(&target);
  mouse.SetFactors(0.1f, -0.1f, 0.1f, 1, 1, 1);
  for (const Step& s : steps) {
    mouse.Mode = s.mode;
    mouse.Move(s.shift, s.p1, s.p2, s.p1);
    EXPECT_NEAR(target.Position[0], s.x, 1e-4) << s.p1;
    EXPECT_NEAR(target.Position[1], s.y, 1e-4) << s.p1;
    EXPECT_NEAR(target.Position[2], s.z, 1e-4) << s.p1;
    EXPECT_NEAR(target.Rotation[0], s.rx, 1e-4) << s.p1;
    EXPECT_NEAR(target.Rotation[1], s.ry, 1e-4) << s.p1;
    EXPECT_NEAR(target.Rotation[2], s.rz, 1e-4) << s.p1;
  }
  // Without a target nothing moves.
  T3dMouse idle(nullptr);
  idle.Move(left, 1, 2, 3);
  EXPECT_FALSE(idle.LeftDrag);
}

// A BMP file of w x h at `bits` with its rows padded to four bytes.
std::vector<uint8_t> Bmp(int w, int h, int bits, uint32_t compression = 0) {
  const size_t row = (size_t(w) * size_t(bits) + 31) / 32 * 4;
  const size_t palette = bits <= 8 ? (size_t(1) << bits) * 4 : 0;
  const size_t offset = 54 + palette, size = offset + row * size_t(h);
  std::vector<uint8_t> b(size, 0);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, uint32_t(size), 4);
  put(10, uint32_t(offset), 4);
  put(14, 40, 4);
  put(18, uint32_t(w), 4);
  put(22, uint32_t(h), 4);
  put(26, 1, 2);
  put(28, uint32_t(bits), 2);
  put(30, compression, 4);
  // Bottom row first: pixel (x, y from the bottom) is blue x, green y, red 7.
  if (bits == 24)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t at = offset + size_t(y) * row + size_t(x) * 3;
        b[at] = uint8_t(x);
        b[at + 1] = uint8_t(y);
        b[at + 2] = 7;
      }
  return b;
}

TEST(Scene3dTexture, TwentyFourBitPicturesAreReadWithTheirPaddingAndAnythingElseIsInvalid) {
  const std::vector<uint8_t> ok = Bmp(3, 2, 24);  // 9 bytes a row padded to 12
  const TTexturePicture t = ParseBMPTexture(ok.data(), ok.size());
  ASSERT_EQ(t.Width, 3);
  ASSERT_EQ(t.Height, 2);
  ASSERT_EQ(t.Rgb.size(), 18u);
  // RGB, the bottom row first and no gaps.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const size_t at = (size_t(y) * 3 + size_t(x)) * 3;
      EXPECT_EQ(t.Rgb[at], 7);
      EXPECT_EQ(t.Rgb[at + 1], y);
      EXPECT_EQ(t.Rgb[at + 2], x);
    }
  std::vector<uint8_t> short_ = ok;
  short_.resize(ok.size() - 2);
  std::vector<uint8_t> noSignature = ok;
  noSignature[0] = 'X';
  std::vector<uint8_t> huge = Bmp(1, 1, 24);
  huge[18] = huge[19] = huge[20] = 0xFF, huge[21] = 0x7F;
  std::vector<uint8_t> badOffset = ok;
  badOffset[10] = 0xF0, badOffset[11] = 0xFF;
  for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::vector<uint8_t>>>{
           {"rows cut short", short_},
           {"no signature", noSignature},
           {"8 bits", Bmp(4, 4, 8)},
           {"32 bits", Bmp(4, 4, 32)},
           {"run-length", Bmp(4, 4, 8, 1)},
           {"width beyond the file", huge},
           {"pixels past the end", badOffset},
           {"header only", std::vector<uint8_t>(ok.begin(), ok.begin() + 30)},
       }) {
    try {
      ParseBMPTexture(bytes.data(), bytes.size());
      ADD_FAILURE() << name;
    } catch (const EInvalidImage& e) {
      EXPECT_STREQ(e.what(), "Invalid Bitmap") << name;
    }
  }
  EXPECT_THROW(LoadBMPTexture("/nonexistent/texture.bmp"), EInOutError);
}

TEST(Scene3dTexture, ASolidNamingAFileThatIsNoBitmapStopsTheRenderingButTextNeverOpensItsText) {
  TempDir dir;
  const std::string notBmp = dir.File("plain.txt"), bmp = dir.File("t.bmp");
  std::ofstream(notBmp) << "hello";
  {
    const std::vector<uint8_t> b = Bmp(8, 8, 24);
    std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  T3DSphere sphere;
  sphere.SetPosition(0, 0, -5);
  Render plain({&sphere}, 40, 40);
  // A real texture is loaded but never switched on: the pixels do not change.
  sphere.Text = bmp;
  Render textured({&sphere}, 40, 40);
  EXPECT_TRUE(plain.colour.EqualsBitmap(&textured.colour));
  sphere.Text = notBmp;
  EXPECT_THROW(Render({&sphere}, 40, 40), EInvalidImage);
  // A 3D text whose text happens to name that file renders.
  T3Dtext text;
  text.SetPosition(-1, 0, -6);
  text.Text = notBmp;
  text.SetText("ab");
  Render r({&text}, 40, 40);
  bool any = false;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) any |= r.White(x, y);
  EXPECT_TRUE(any);
}

TEST(Scene3dRender, ThePreviewAndTheOffscreenPassesShareOneProcess) {
  T3DSphere sphere;
  sphere.SetPosition(0, 0, -5);
  sphere.SetColor(0, 0, 255);
  Tlight light(1);
  TOffscreenGL preview(64, 48);
  TsceneGL scene;
  scene.InitRC(&preview);
  scene.Entities = {&sphere};
  scene.Lights = {&light};
  scene.UpdateArea(64, 48);
  scene.DrawPreview();
  const std::vector<uint32_t> before = preview.Pixels();
  EXPECT_EQ(before[0] & 0xFFFFFF, 0u) << "the preview clears to black";
  EXPECT_NE(before[24 * 64 + 32] & 0xFFFFFF, 0u) << "the sphere is drawn";
  TBitmap32 mask, colour;
  mask.SetSize(30, 20);
  colour.SetSize(30, 20);
  scene.MaskBitmap = &mask;
  scene.ColorBitmap = &colour;
  scene.RenderToBitmaps();
  EXPECT_EQ(mask.Pixel(15, 10), 0xFFFFFFFFu);
  EXPECT_EQ(colour.Pixel(0, 0), 0xFFFFFFFFu);
  // The preview's own context still draws the same picture.
  scene.DrawPreview();
  EXPECT_EQ(preview.Pixels(), before);
}

}  // namespace

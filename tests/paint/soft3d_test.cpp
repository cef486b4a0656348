// The software 3D renderer against formulas worked out here: the 15-bit colours and shade
// table against numpy, the buffer's layout, culling, light levels, spans, texture stepping,
// rotation against matrices, and hostile objects and sizes that must stay inside the buffer.

#include "paint/soft3d.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "platform/numeric.h"
#include "tests/support/test_support.h"

namespace {

constexpr TColor kBack = 6;  // the main window's stored back colour
const std::array<TRenderMode, 5> kModes = {rmWireframe, rmSolid, rmSolidShade, rmSolidTexture, rmShadedTexture};

tGMPFace Quad(TGMPPoint a, TGMPPoint b, TGMPPoint c, TGMPPoint d) {
  tGMPFace f;
  f.VertexCount = 4;
  f.Vertices = {a, b, c, d};
  return f;
}

tGMPFace Triangle(TGMPPoint a, TGMPPoint b, TGMPPoint c) {
  tGMPFace f;
  f.VertexCount = 3;
  f.Vertices = {a, b, c, TGMPPoint{}};
  return f;
}

tGMPObject ObjectOf(const std::vector<tGMPFace>& faces) {
  tGMPObject o;
  for (size_t i = 0; i < faces.size(); ++i) o.ModelFaces[i] = faces[i];
  o.FaceCount = int32_t(faces.size());
  return o;
}

// A 2 x 2 square at z = -10, facing the eye: at 200 x 200 it covers columns and rows 30..170.
tGMPFace FacingSquare(float z = -10) { return Quad({-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}); }

struct Renderer {
  TGMP gmp;
  explicit Renderer(TRenderMode mode = rmSolidShade, int w = 200, int h = 200) {
    gmp.SetBounds(w, h);
    gmp.SetBackColor(kBack);
    gmp.RenderMode = mode;
  }
  uint16_t Back() const { return ToColor15(kBack); }
  // Pixels that differ from the back colour.
  int Drawn() const {
    int n = 0;
    const TDIB16bit& b = gmp.BackBuffer();
    for (int row = 0; row < b.Height(); ++row)
      for (int x = 0; x < b.Width(); ++x) n += b.GetPixel(x, row) != Back();
    return n;
  }
  uint16_t Draw(tGMPObject& o) {
    gmp.SetObjectColors(o, RGB(200, 40, 10), RGB(10, 220, 30));
    gmp.Clear();
    gmp.RenderObject(o);
    return gmp.BackBuffer().GetPixel(100, 100);
  }
};

// ---- colours ----

constexpr const char* kColourScript = R"(import numpy as np
f = np.float32
print(' '.join(str(int(np.rint(f(f(c) * f(0.390625)) * f(0.31)))) for c in range(256)))
for c in range(32):
    base, step = f(c) / f(15), f(31 - c) / f(16)
    row = [round(l * float(base)) for l in range(16)]
    row += [round(d * float(step) + float(base) * 15) for d in range(1, 17)]
    print(' '.join(str(v) for v in row))
)";

TEST(Soft3dColours, FifteenBitChannelsAndTheShadeTableAgreeWithNumpy) {
  TempDir dir;
  WriteText(dir.File("ref.py"), kColourScript);
  std::string out;
  ASSERT_EQ(RunCommand("/usr/bin/python3 '" + dir.File("ref.py") + "'", &out), 0);
  std::istringstream in(out);
  for (int c = 0; c < 256; ++c) {
    int want = -1;
    in >> want;
    const uint8_t v = uint8_t(c);
    EXPECT_EQ(ToColor15(RGB(v, 0, 0)), want << 10) << c;
    EXPECT_EQ(ToColor15(RGB(0, v, 0)), want << 5) << c;
    EXPECT_EQ(ToColor15(RGB(0, 0, v)), want) << c;
  }
  for (int c = 0; c < 32; ++c)
    for (int l = 0; l < 32; ++l) {
      int want = -1;
      in >> want;
      EXPECT_EQ(ShadeLevel(c, l), want) << c << " at " << l;
    }
  ASSERT_TRUE(in) << out;
  EXPECT_EQ(ToColor15(RGB(255, 255, 255)), 0x7FFF);
  // Level 0 black, 15 the colour, 31 white, whatever the colour.
  for (uint16_t c : {uint16_t(0), uint16_t(0x1234), uint16_t(0x7C1F), uint16_t(0x7FFF)}) {
    EXPECT_EQ(ShadeColor15(c, 0), 0);
    EXPECT_EQ(ShadeColor15(c, 15), c);
    EXPECT_EQ(ShadeColor15(c, 31), 0x7FFF);
  }
}

// ---- the buffer ----

TEST(Soft3dBuffer, RowsArePaddedToFourBytesAndTheRowTableFollowsTheHeight) {
  struct Case {
    int w, h, stride;
  };
  for (const Case& c : {Case{1, 1, 4}, Case{2, 3, 4}, Case{3, 2, 8}, Case{200, 200, 400}, Case{201, 5, 404}}) {
    TDIB16bit dib(c.h, c.w);
    EXPECT_EQ(dib.Stride(), c.stride) << c.w;
    EXPECT_EQ(dib.Words().size(), size_t(c.stride / 2 * c.h));
    for (int row = 0; row < c.h; ++row) EXPECT_EQ(dib.Row(row) - dib.Row(0), row * c.stride / 2);
    EXPECT_EQ(dib.Row(-1), nullptr);
    EXPECT_EQ(dib.Row(c.h), nullptr);
    // Fill reaches the padding at the row ends too.
    dib.Fill(0x1357);
    for (uint16_t w : dib.Words()) ASSERT_EQ(w, 0x1357);
  }
}

TEST(Soft3dBuffer, PixelsAndRowFillsStayInsideThePicture) {
  TDIB16bit dib(4, 5);  // height 4, width 5: 6 words a row
  dib.Fill(0);
  dib.FillRow(1, -10, 2, 7);  // cut on the left
  dib.FillRow(2, 3, 99, 8);   // cut on the right, the padding word untouched
  dib.FillRow(3, 4, 2, 9);    // x2 < x1: nothing
  dib.FillRow(-1, 0, 4, 9);   // rows outside: nothing
  dib.FillRow(4, 0, 4, 9);
  dib.SetPixel(-1, 0, 5);
  dib.SetPixel(5, 0, 5);
  dib.SetPixel(0, 4, 5);
  dib.SetPixel(4, 0, 3);
  const std::vector<uint16_t> want = {0, 0, 0, 0, 3, 0,  //
                                      7, 7, 7, 0, 0, 0,  //
                                      0, 0, 0, 8, 8, 0,  //
                                      0, 0, 0, 0, 0, 0};
  EXPECT_EQ(dib.Words(), want);
  EXPECT_EQ(dib.GetPixel(4, 0), 3);
  EXPECT_EQ(dib.GetPixel(5, 0), 0);
  EXPECT_EQ(dib.GetPixel(0, -1), 0);
  EXPECT_THROW(TDIB16bit(70000, 1), std::length_error);
  EXPECT_THROW(TDIB16bit(60000, 60000), std::length_error);
  EXPECT_EQ(TDIB16bit(-3, -3).Words().size(), 0u);
}

TEST(Soft3dBuffer, HiddenRendererKeepsAtMost480RowsAndAShownOneKeepsItsPicture) {
  TGMP gmp;
  EXPECT_EQ(gmp.Width(), 200);
  EXPECT_EQ(gmp.Height(), 200);
  gmp.SetBounds(320, 600);
  EXPECT_EQ(gmp.Width(), 320);
  EXPECT_EQ(gmp.Height(), 480);
  EXPECT_EQ(gmp.ForegroundBuffer().Height(), 480);
  gmp.SetShown(true);
  gmp.SetBounds(50, 40);
  EXPECT_EQ(gmp.Width(), 320);
  EXPECT_EQ(gmp.Height(), 480);
  gmp.SetShown(false);
  gmp.SetBounds(-5, 100000);
  EXPECT_EQ(gmp.Width(), 0);
  EXPECT_EQ(gmp.Height(), 480);
}

// ---- culling and light ----

TEST(Soft3dRender, AVertexInFrontOfTheNearLimitHidesTheFaceInEveryMode) {
  for (TRenderMode mode : kModes) {
    for (float z : {-0.5f, -0.999f, -1.0f, -1.5f}) {
      Renderer r(mode);
      tGMPObject o = ObjectOf({Triangle({-0.05f, -0.05f, z}, {0.05f, -0.05f, -1.2f}, {0, 0.05f, -1.2f})});
      r.Draw(o);
      const bool drawn = z <= -1;
      EXPECT_EQ(o.ViewFaces[0].Visible, drawn ? 1 : 0) << int(mode) << " z " << z;
      EXPECT_EQ(r.Drawn() > 0, drawn) << int(mode) << " z " << z;
    }
  }
}

TEST(Soft3dRender, AFaceSeenFromBehindIsNotDrawnInAnyMode) {
  for (TRenderMode mode : kModes) {
    Renderer r(mode);
    const tGMPFace front = FacingSquare();
    tGMPObject back = ObjectOf({Quad(front.Vertices[0], front.Vertices[3], front.Vertices[2], front.Vertices[1])});
    r.Draw(back);
    EXPECT_EQ(back.ViewFaces[0].Visible, 0) << int(mode);
    EXPECT_EQ(r.Drawn(), 0) << int(mode);
    tGMPObject o = ObjectOf({front});
    r.Draw(o);
    EXPECT_GT(r.Drawn(), 0) << int(mode);
  }
}

TEST(Soft3dRender, LightLevelsAndShadedColours) {
  // The square's normal is +z; the light from +z faces it, the one from -z does not.
  struct Case {
    float strength;
    TGMPPoint light;
    int level;
  };
  const TColor colour = RGB(200, 40, 10);
  for (const Case& c : {Case{0.01f, {0, 0, 1}, 4}, Case{1.0f, {0, 0, 1}, 31}, Case{0.25f, {0, 0, 1}, 12},
                        Case{1.0f, {0, 0, -1}, 4}, Case{0.5f, {0, 1, 1}, 15}}) {
    Renderer r(rmSolidShade);
    r.gmp.LightStrength = c.strength;
    r.gmp.SetLightDirection(c.light, {0, 0, 0});
    tGMPObject o = ObjectOf({FacingSquare()});
    r.gmp.SetObjectColors(o, colour, 0);
    r.gmp.Clear();
    r.gmp.RenderObject(o);
    const tGMPFace& f = o.ViewFaces[0];
    EXPECT_EQ(f.LightLevel, c.level) << c.strength;
    // b = 4 + 31 cos(angle) x strength, at most 31: each channel moves b / 31 toward white.
    const TGMPPoint l = r.gmp.LightDirection();
    const double b = std::min(31.0, 4 + std::max(0.0, 31.0 * l.z * c.strength));
    auto lit = [b](int ch) { return int(std::min<int64_t>(255, ch + Round((255 - ch) * 0.032258 * b))); };
    const TColor want = RGB(uint8_t(lit(200)), uint8_t(lit(40)), uint8_t(lit(10)));
    EXPECT_EQ(f.ShadedColor, want) << c.strength;
    EXPECT_EQ(r.gmp.BackBuffer().GetPixel(100, 100), ToColor15(want));
    if (c.level == 31) {
      EXPECT_EQ(ToColor15(f.ShadedColor), 0x7FFF);
    }
  }
}

// ---- spans and lines ----

TEST(Soft3dRender, FilledModesCoverTheProjectedSquareInclusively) {
  for (TRenderMode mode : {rmSolid, rmSolidShade, rmSolidTexture}) {
    Renderer r(mode);
    tGMPObject o = ObjectOf({FacingSquare()});
    r.Draw(o);
    const TDIB16bit& b = r.gmp.BackBuffer();
    for (int row = 0; row < 200; ++row)
      for (int x = 0; x < 200; ++x) {
        const bool inside = row >= 30 && row <= 170 && x >= 30 && x <= 170;
        // The solid mode's outline goes through the canvas, whose rows 30 and 170 are buffer
        // rows 169 and 29: one below the fill's on a picture of even height.
        const bool outline = mode == rmSolid && x >= 30 && x <= 170 && row >= 29 && row <= 169 &&
                             (row == 29 || row == 169 || x == 30 || x == 170);
        ASSERT_EQ(b.GetPixel(x, row) != r.Back(), inside || outline) << int(mode) << " at " << x << "," << row;
      }
  }
}

TEST(Soft3dRender, WireframeDrawsTheClosedOutlineThroughTheCanvasRows) {
  Renderer r(rmWireframe);
  tGMPObject o = ObjectOf({FacingSquare()});
  r.Draw(o);
  // Canvas rows count from the top: y = 100 + 700 y / z gives rows 30 (y = -1) and 170.
  const TDIB16bit& b = r.gmp.BackBuffer();
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool onOutline =
          (x >= 30 && x <= 170 && (y == 30 || y == 170)) || (y >= 30 && y <= 170 && (x == 30 || x == 170));
      const uint16_t px = b.GetPixel(x, 199 - y);
      ASSERT_EQ(px != r.Back(), onOutline) << x << "," << y;
      // The canvas writes the pen's top five bits of each channel.
      if (onOutline) {
        ASSERT_EQ(px, uint16_t(((200 >> 3) << 10) | ((40 >> 3) << 5) | (10 >> 3)));
      }
    }
}

TEST(Soft3dRender, TextureStepsFromTheCornersMappedToTheFace) {
  Renderer r(rmSolidTexture);
  // Texels that name their own place: u x 128 + v, each 5-bit part from the channel byte
  // t x 255 / 31, which the 15-bit conversion turns back into t.
  TBitmap32 picture(128, 128);
  auto byte = [](int t) { return uint8_t(Round(t * 255.0 / 31)); };
  for (int u = 0; u < 128; ++u)
    for (int y = 0; y < 128; ++y) {
      const int value = u * 128 + (127 - y);
      picture.SetPixel(u, y, MakeColor32(byte(value >> 10), byte((value >> 5) & 31), byte(value & 31)));
    }
  r.gmp.LoadTexture(picture);
  ASSERT_EQ(r.gmp.TextureTexels()[5][9], 5 * 128 + 9);
  tGMPObject o = ObjectOf({FacingSquare()});
  r.Draw(o);
  const TDIB16bit& b = r.gmp.BackBuffer();
  auto uv = [&](int x, int row) { return std::pair{b.GetPixel(x, row) / 128, b.GetPixel(x, row) % 128}; };
  // C0 (bottom left) is (127, 0), C3 (top left) (0, 0); the bottom row runs toward C1's (127, 127).
  EXPECT_EQ(uv(30, 30), std::pair(127, 0));
  EXPECT_EQ(uv(30, 170), std::pair(0, 0));
  // 141 pixels from v 0 to 127: a step of 32512 div 141 = 230, so the last pixel is 140 x 230 div 256.
  EXPECT_EQ(uv(170, 30), std::pair(127, 140 * 230 / 256));
  for (int row = 30; row <= 170; ++row)
    for (int x = 31; x <= 170; ++x) ASSERT_GE(uv(x, row).second, uv(x - 1, row).second) << x << "," << row;
}

TEST(Soft3dRender, ShadedTextureAtLevel15IsTheTextureDarkerBelowLighterAbove) {
  TBitmap32 picture(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) picture.SetPixel(x, y, MakeColor32(uint8_t(x * 2), uint8_t(y * 2), 128));
  auto render = [&](TRenderMode mode, float strength) {
    Renderer r(mode);
    r.gmp.LoadTexture(picture);
    r.gmp.SetLightDirection({0, 0, 1}, {0, 0, 0});
    r.gmp.LightStrength = strength;
    tGMPObject o = ObjectOf({FacingSquare()});
    r.Draw(o);
    return std::pair{r.gmp.BackBuffer().Words(), int(o.ViewFaces[0].LightLevel)};
  };
  const auto [plain, any] = render(rmSolidTexture, 0.01f);
  const auto [at15, level15] = render(rmShadedTexture, 11.0f / 31);
  ASSERT_EQ(level15, 15);
  EXPECT_EQ(at15, plain);
  const auto [dark, level4] = render(rmShadedTexture, 0.01f);
  const auto [light, level31] = render(rmShadedTexture, 1.0f);
  ASSERT_EQ(level4, 4);
  ASSERT_EQ(level31, 31);
  const size_t middle = size_t(100 * 100 + 100);  // row 100, x 100 (100 words a row)
  auto sum = [](uint16_t c) { return ((c >> 10) & 31) + ((c >> 5) & 31) + (c & 31); };
  EXPECT_LT(sum(dark[middle]), sum(plain[middle]));
  EXPECT_EQ(light[middle], 0x7FFF);
  (void)any;
}

TEST(Soft3dRender, LoadTextureTurnsThePictureUpsideDownAndBlackensWhatASmallPictureLacks) {
  TGMP gmp;
  TBitmap32 picture(10, 6);
  picture.Clear(0xFF0000FFu);
  picture.SetPixel(3, 5, 0xFFFF0000u);
  gmp.LoadTexture(picture);
  const TGMP::Texture& t = gmp.TextureTexels();
  EXPECT_EQ(t[3][127 - 5], 0x7C00);  // red
  EXPECT_EQ(t[0][127], 0x001F);      // blue at the picture's top left
  EXPECT_EQ(t[10][127], 0);
  EXPECT_EQ(t[0][127 - 6], 0);
}

// ---- rotation ----

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

TEST(Soft3dRotate, TenTurnsOfATenthAgreeWithTheRotationMatrices) {
  const double c = std::cos(0.1), s = std::sin(0.1);
  const Matrix rx = {{{1, 0, 0}, {0, c, -s}, {0, s, c}}}, ry = {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}},
               rz = {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}}, id = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  struct Case {
    float x, y, z;
  };
  for (const Case& f : {Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}, Case{1, 1, 1}, Case{1, 0, 1}}) {
    // One step turns about z, then x, then y.
    const Matrix step = Multiply(f.y ? ry : id, Multiply(f.x ? rx : id, f.z ? rz : id));
    Matrix total = id;
    for (int i = 0; i < 10; ++i) total = Multiply(step, total);
    TGMP gmp;
    tGMPObject o = ObjectOf(
        {Quad({1, 2, 3}, {-0.5f, 0.25f, -4}, {0, 0, 0}, {7, -1, 0.5f}), Triangle({2, -3, 1}, {0, 1, 0}, {-1, -1, -1})});
    const tGMPObject before = o;
    for (int i = 0; i < 10; ++i) gmp.RotateObject(o, f.x, f.y, f.z, 0.1f);
    for (int face = 0; face < 2; ++face)
      for (int k = 0; k < o.ModelFaces[size_t(face)].VertexCount; ++k) {
        const TGMPPoint p = before.ModelFaces[size_t(face)].Vertices[size_t(k)];
        const TGMPPoint q = o.ModelFaces[size_t(face)].Vertices[size_t(k)];
        const double v[3] = {p.x, p.y, p.z}, got[3] = {q.x, q.y, q.z};
        for (int i = 0; i < 3; ++i) {
          const double want = total[i][0] * v[0] + total[i][1] * v[1] + total[i][2] * v[2];
          EXPECT_NEAR(got[i], want, 1e-4) << f.x << f.y << f.z << " face " << face << " corner " << k;
        }
      }
    // A triangle's unused corner stays where it was.
    EXPECT_EQ(o.ModelFaces[1].Vertices[3].x, 0);
  }
}

// ---- lifecycle: foreground, flip ----

TEST(Soft3dRender, ForegroundPixelsLieUnderTheObjectAndFlipHandsOverTheBackBuffer) {
  TGMP gmp;
  gmp.SetBackColor(kBack);
  gmp.SetEnableForegroundBitmap(true);
  TBitmap32 fore(3, 2);
  fore.Clear(0);
  fore.SetPixel(1, 0, 0xFFFFFFFFu);
  gmp.SetForegroundBitmap(fore);
  int flips = 0;
  uint32_t topLeftSeen = 0, markSeen = 0;
  gmp.BeforeFlip = [&](TCanvas& c) {
    ++flips;
    EXPECT_EQ(c.Width(), 200);
    EXPECT_EQ(c.Height(), 200);
    topLeftSeen = c.Target().Get(0, 0);
    markSeen = c.Target().Get(1, 0);
  };
  gmp.PaintWithForeground();
  EXPECT_EQ(flips, 1);
  // Paint flips before the foreground is laid on; the back buffer has it afterwards.
  EXPECT_EQ(gmp.BackBuffer().GetPixel(1, 199), 0x7FFF);
  EXPECT_EQ(gmp.BackBuffer().GetPixel(0, 199), ToColor15(kBack));
  gmp.Flip();
  EXPECT_EQ(flips, 2);
  EXPECT_EQ(topLeftSeen, Color15ToRGB(ToColor15(kBack)));
  EXPECT_EQ(markSeen, 0xFFFFFFu);
}

// ---- hostile objects and sizes ----

TEST(Soft3dHostile, FacesFarOutsideAndBrokenRecordsStayInsideEveryBufferSize) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<tGMPFace> faces = {
      FacingSquare(),
      Quad({-1e6f, -1e6f, -10}, {1e6f, -1e6f, -10}, {1e6f, 1e6f, -10}, {-1e6f, 1e6f, -10}),
      Quad({-1e30f, -1, -1}, {1e30f, -1, -1}, {1e30f, 1e30f, -1}, {-1, 1e30f, -1}),
      Triangle({-3e9f, -2e9f, -1}, {5e8f, -1e9f, -2}, {1, 4e9f, -1.0001f}),
      Quad({-1, -1, -10}, {1, -1, -10}, {1, 1, -10}, {nan, inf, -inf}),
      Triangle({nan, 0, -10}, {1, 0, -10}, {0, 1, -10}),
      Triangle({0, 0, -inf}, {1, 0, -10}, {0, 1, -10}),
      Quad({-50, -50, -1}, {50, -50, -1}, {50, 50, -1}, {-50, 50, -1}),
  };
  faces[0].VertexCount = 77;  // neither 3 nor 4: read as a triangle
  struct Size {
    int w, h;
  };
  for (const Size& size : {Size{1, 1}, Size{0, 0}, Size{200, 200}, Size{800, 600}, Size{3, 479}}) {
    for (TRenderMode mode : kModes) {
      TGMP gmp;
      gmp.SetBounds(size.w, size.h);
      gmp.RenderMode = mode;
      gmp.LightStrength = 1e30f;
      tGMPObject o = ObjectOf(faces);
      o.PenWidth = 3;
      gmp.SetObjectColors(o, RGB(1, 2, 3), RGB(4, 5, 6));
      gmp.Clear();
      gmp.RenderObject(o);
      o.FaceCount = 1000;  // cut to 101 faces
      gmp.RenderObject(o);
      o.FaceCount = -4;
      gmp.RenderObject(o);
      gmp.RotateObject(o, 1, 1, 1, 1e30f);
      EXPECT_LE(gmp.Height(), 480);
    }
  }
  // A face much larger than the view covers all of it.
  TGMP gmp;
  gmp.SetBounds(800, 600);
  gmp.RenderMode = rmSolidShade;
  tGMPObject o = ObjectOf({faces[1]});
  gmp.SetObjectColors(o, RGB(255, 255, 255), 0);
  gmp.LightStrength = 1;
  gmp.SetLightDirection({0, 0, 1}, {0, 0, 0});
  gmp.Clear();
  gmp.RenderObject(o);
  for (int row = 0; row < gmp.Height(); ++row)
    for (int x = 0; x < gmp.Width(); ++x) ASSERT_EQ(gmp.BackBuffer().GetPixel(x, row), 0x7FFF) << x << "," << row;
}

}  // namespace

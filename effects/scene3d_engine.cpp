/*
 * Draws a 3D scene with fixed-function OpenGL, either live on a preview context or off screen into
 * a mask and a colour picture. An entity is placed on the matrix stack and then emits its shape;
 * text goes through display lists, which must be compiled on a context before the text is drawn
 * there. For the preview, InitRC comes first, then UpdateArea for the projection, then
 * DrawPreview. RenderToBitmaps needs InitRC too, but makes a fresh context for each picture.
 */
#include "effects/scene3d_engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/imageio/dib.h"
#include "platform/imageio/raster_image.h"

namespace {

// The quadric parts' stacks: 100, or 1 in line mode (and in the off-screen passes).
int Stacks(const Tentity& e, const TShapeDetail& d) { return d.Offscreen ? 1 : (e.Mode == 1 ? 1 : 100); }

void ClosedCylinder(const TGLApi& gl, double bottom, double top, double height, int slices, int stacks) {
  DrawCylinder(gl, bottom, top, height, slices, stacks);
  // Caps: inside at the near end, outside at the far end, so both face outward.
  DrawDisk(gl, bottom, slices, true);
  gl.PushMatrix();
  gl.Translatef(0, 0, GLfloat(height));
  DrawDisk(gl, top, slices, false);
  gl.PopMatrix();
}

// GL applies these to a vertex in reverse: turned about z, then y, then x, and moved last, so a
// solid turns about its own origin wherever it stands.
void Translate(const TGLApi& gl, const Tentity& e) {
  gl.Translatef(e.Position[0], e.Position[1], e.Position[2]);
  gl.Rotatef(e.Rotation[0], 1, 0, 0);
  gl.Rotatef(e.Rotation[1], 0, 1, 0);
  gl.Rotatef(e.Rotation[2], 0, 0, 1);
}

// Sides is a public field, so it is bounded at each use: 0 gives 3 and 5000 gives 1000.
int SideCount(const Tentity& e) { return std::clamp(e.Sides, 3, 1000); }

}  // namespace

const char* KindName(T3DKind kind) {
  static const char* const names[] = {"Cube", "Pyramid", "Cone", "Sphere", "Text", "Cylinder", "Disk"};
  return kind >= 0 && kind <= k3dDisk ? names[kind] : "";
}

// ---- entities ----

std::unique_ptr<Tentity> MakeEntity(T3DKind kind, int textListBase) {
  switch (kind) {
    case k3dCube:
      return std::make_unique<T3DCube>();
    case k3dPyramid:
      return std::make_unique<T3Dpyramid>();
    case k3dCone:
      return std::make_unique<T3DCone>();
    case k3dSphere:
      return std::make_unique<T3DSphere>();
    case k3dText:
      return std::make_unique<T3Dtext>(textListBase);
    case k3dCylinder:
      return std::make_unique<T3DCylinder>();
    case k3dDisk:
      return std::make_unique<T3DDisk>();
  }
  return nullptr;
}

void Tentity::Draw(const TGLApi& gl) const {
  gl.PushMatrix();
  // PopMatrix restores only the matrix; polygon mode and colour stay set in the context, so each
  // object sets its own.
  gl.PolygonMode(GL_FRONT_AND_BACK, Mode == 0 ? GL_POINT : Mode == 1 ? GL_LINE : GL_FILL);
  Translate(gl, *this);
  // Being nearest to the shape, the scale works along the solid's own axes before it is turned: a
  // cylinder of height 1 with its default Scale[2] of 4 comes out 4 long.
  if (Scaled()) gl.Scalef(Scale[0], Scale[1], Scale[2]);
  gl.Color4ub(Color.R, Color.G, Color.B, Color.A);
  DrawShape(gl, {});
  gl.PopMatrix();
}

void T3DCube::DrawShape(const TGLApi& gl, const TShapeDetail& d) const {
  ClosedCylinder(gl, 1, 1, 1.5, 4, Stacks(*this, d));
}

void T3Dpyramid::DrawShape(const TGLApi& gl, const TShapeDetail& d) const {
  DrawCylinder(gl, 0, 1, 1, 3, Stacks(*this, d));
  DrawDisk(gl, 0, 3, true);
  gl.PushMatrix();
  gl.Translatef(0, 0, 1);
  DrawDisk(gl, 1, 3, false);
  gl.PopMatrix();
}

void T3DCone::DrawShape(const TGLApi& gl, const TShapeDetail& d) const {
  ClosedCylinder(gl, std::max(0.0f, BottomRadius), std::max(0.0f, TopRadius), 1, SideCount(*this), Stacks(*this, d));
}

void T3DCylinder::DrawShape(const TGLApi& gl, const TShapeDetail& d) const {
  ClosedCylinder(gl, 1, 1, 1, SideCount(*this), Stacks(*this, d));
}

void T3DSphere::DrawShape(const TGLApi& gl, const TShapeDetail& d) const {
  // The preview's sphere has 200 slices (20 in line mode) and the sides as stacks; the
  // off-screen passes take the sides for both.
  const int sides = SideCount(*this);
  // With 12 sides the preview draws 200 by 12, line mode 20 by 12 and the off-screen passes 12 by
  // 12, so the finished outline can be coarser than the preview's.
  DrawSphere(gl, 1, d.Offscreen ? sides : (Mode == 1 ? 20 : 200), sides);
}

void T3DDisk::DrawShape(const TGLApi& gl, const TShapeDetail& /*d*/) const {
  // Back faces are culled, so one disk alone would vanish when seen from behind.
  DrawDisk(gl, 1.5, SideCount(*this), true);
  DrawDisk(gl, 1.5, SideCount(*this), false);
}

T3Dtext::T3Dtext(int listBase) : ListBase(listBase) { SetText("Marrowfine"); }

// Lists compiled for the old text are empty for characters it did not use, so BuildOutlines has to
// run again before the new text is drawn from them.
void T3Dtext::SetText(const std::string& text) { chars_ = text.substr(0, kMaxTextChars); }

// Keeps meshes for one font at a time: a change of face, weight or italic drops them all, and with
// them any reference returned earlier. Extrusion is not part of the key, as the depth is applied
// when the glyph is drawn.
const TGlyphMesh& T3Dtext::Glyph(uint8_t ch) {
  const std::string face = Font.FaceName.substr(0, 31);
  if (face != meshFace_ || Font.Weight != meshWeight_ || Font.Italic != meshItalic_) {
    meshes_.clear();
    meshFace_ = face;
    meshWeight_ = Font.Weight;
    meshItalic_ = Font.Italic;
  }
  auto it = meshes_.find(ch);
  if (it == meshes_.end()) it = meshes_.emplace(ch, BuildGlyphMesh(face, Font.Weight, Font.Italic, ch)).first;
  return it->second;
}

void T3Dtext::BuildOutlines(const TGLApi& gl, int listBase) {
  gl.DeleteLists(GLuint(listBase), 256);
  // Only the characters the text uses carry a shape; the others are compiled empty so a
  // call of any byte is harmless (building all 255 outlines costs seconds for nothing).
  bool used[256] = {};
  for (unsigned char c : chars_) used[c] = true;
  for (int c = 0; c < 255; ++c) {
    gl.NewList(GLuint(listBase + c), GL_COMPILE);
    if (used[c]) DrawGlyph(gl, Glyph(uint8_t(c)), Extrusion);
    gl.EndList();
  }
}

void T3Dtext::DrawShape(const TGLApi& gl, const TShapeDetail& d) const {
  // GL adds the base to each byte to find its list: the letter A, byte 65, is list 1065 off screen
  // and 565 at the default preview base.
  gl.ListBase(GLuint(d.Offscreen ? kOffscreenListBase : ListBase));
  if (!chars_.empty()) gl.CallLists(GLsizei(chars_.size()), GL_UNSIGNED_BYTE, chars_.data());
  gl.ListBase(0);
}

// ---- camera, light, mouse ----

void Tcamera::SetEye(double x, double y, double z) {
  Eye[0] = x;
  Eye[1] = y;
  Eye[2] = z;
}
void Tcamera::SetTarget(double x, double y, double z) {
  Target[0] = x;
  Target[1] = y;
  Target[2] = z;
}
void Tcamera::SetUp(double x, double y, double z) {
  Up[0] = x;
  Up[1] = y;
  Up[2] = z;
}
void Tcamera::Apply(const TGLApi& gl) const {
  double m[16];
  LookAtMatrix(Eye, Target, Up, m);
  gl.MultMatrixd(m);
}

// Bounded so that GL_LIGHT0 + Number - 1 stays within eight lights: 0 becomes 1 and 9 becomes 8.
// Two lights with one number share a GL light, and the later Apply wins.
Tlight::Tlight(int number) : Number(std::clamp(number, 1, 8)) {}

void Tlight::SetAmbient(float r, float g, float b, float a) {
  Ambient[0] = r, Ambient[1] = g, Ambient[2] = b, Ambient[3] = a;
}
void Tlight::SetDiffuse(float r, float g, float b, float a) {
  Diffuse[0] = r, Diffuse[1] = g, Diffuse[2] = b, Diffuse[3] = a;
}
void Tlight::SetSpecular(float r, float g, float b, float a) {
  Specular[0] = r, Specular[1] = g, Specular[2] = b, Specular[3] = a;
}
void Tlight::SetDirection(float x, float y, float z) { Direction[0] = x, Direction[1] = y, Direction[2] = z; }
void Tlight::MovePoint(float x, float y, float z) { Point[0] = x, Point[1] = y, Point[2] = z; }

// GL takes the position and spot direction into eye space with the matrix current at this call, so
// the camera has to be applied first.
void Tlight::Apply(const TGLApi& gl) const {
  if (!On) return;
  const GLenum light = GLenum(GL_LIGHT0 + Number - 1);
  gl.PushMatrix();
  gl.LightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
  const GLfloat position[4] = {Point[0], Point[1], Point[2], 1};
  GLfloat direction[3] = {0, 0, -1};
  // GL's values for a light without a cone: cut-off 180 shines all round and exponent 0 spreads it
  // evenly. A spot replaces both.
  float cutOff = 180, exponent = 0;
  if (Kind == 1) {
    cutOff = CutOff;
    exponent = Exponent;
    std::copy(Direction, Direction + 3, direction);
  }
  gl.Lightf(light, GL_SPOT_CUTOFF, cutOff);
  gl.Lightf(light, GL_SPOT_EXPONENT, exponent);
  gl.Lightfv(light, GL_SPOT_DIRECTION, direction);
  gl.Lightfv(light, GL_POSITION, position);
  gl.Lightfv(light, GL_AMBIENT, Ambient);
  gl.Lightfv(light, GL_DIFFUSE, Diffuse);
  gl.Lightfv(light, GL_SPECULAR, Specular);
  // Sets one factor and leaves the others, which GL starts at constant 1, linear 0 and quadratic
  // 0: with linear 0.01 on a fresh context, light at distance 50 is divided by 1 + 0.01 * 50 =
  // 1.5.
  switch (AttenuationKind) {
    case 1:
      gl.Lightf(light, GL_CONSTANT_ATTENUATION, Attenuation);
      break;
    case 2:
      gl.Lightf(light, GL_LINEAR_ATTENUATION, Attenuation);
      break;
    case 3:
      gl.Lightf(light, GL_QUADRATIC_ATTENUATION, Attenuation);
      break;
    default:
      break;
  }
  gl.Enable(light);
  // The lights share one front material, so the last one that is on decides its specular colour.
  // Ambient and diffuse give way to the object's colour once GL_COLOR_MATERIAL is enabled.
  gl.Materialf(GL_FRONT, GL_SHININESS, 128);
  gl.Materialfv(GL_FRONT, GL_AMBIENT, Ambient);
  gl.Materialfv(GL_FRONT, GL_DIFFUSE, Diffuse);
  gl.Materialfv(GL_FRONT, GL_SPECULAR, Specular);
  gl.PopMatrix();
}

// The factors start at 0 and Move divides by them, so those the mode uses must be set to something
// other than 0 before a drag.
void T3dMouse::SetFactors(float x, float y, float z, float rx, float ry, float rz) {
  Factor[0] = x, Factor[1] = y, Factor[2] = z, Factor[3] = rx, Factor[4] = ry, Factor[5] = rz;
}

// The first move with a button down only records an anchor, chosen so that (p - anchor) * factor
// gives the present value and nothing jumps. With position 2, factor 0.05 and p1 at 100 the anchor
// is 100 - 40 = 60; at p1 110 the position becomes 50 * 0.05 = 2.5. Anchors are taken for the
// current Mode, so Mode, Target and factors should not change during a drag.
void T3dMouse::Move(TMouseShift shift, int p1, int p2, int p3) {
  if (!Target) return;
  Tentity& t = *Target;
  const float p[3] = {float(p1), float(p2), float(p3)};
  if (shift.Left) {
    if (!LeftDrag) {
      if (Mode == 1) {
        Anchor[0] = p[0] - t.Position[0] / Factor[0];
        Anchor[1] = p[1] - t.Position[1] / Factor[1];
      } else if (Mode == 2 || Mode == 3) {
        for (int i = 0; i < 3; ++i) Anchor[3 + i] = p[i] - t.Rotation[i] / Factor[3 + i];
      }
      LeftDrag = true;
    } else if (Mode == 1) {
      t.Position[0] = (p[0] - Anchor[0]) * Factor[0];
      t.Position[1] = (p[1] - Anchor[1]) * Factor[1];
    } else if (Mode == 2 || Mode == 3) {
      for (int i = 0; i < 3; ++i) t.Rotation[i] = (p[i] - Anchor[3 + i]) * Factor[3 + i];
    }
  } else {
    LeftDrag = false;
  }
  if (shift.Right) {
    if (!RightDrag) {
      if (Mode == 1 || Mode == 3) Anchor[2] = p[1] - t.Position[2] / Factor[2];
      if (Mode == 2 || Mode == 3) Anchor[4] = p[0] - t.Rotation[1] / Factor[4];
      RightDrag = true;
    } else {
      if (Mode == 1 || Mode == 3) t.Position[2] = (p[1] - Anchor[2]) * Factor[2];
      if (Mode == 2 || Mode == 3) t.Rotation[1] = (p[0] - Anchor[4]) * Factor[4];
    }
  } else {
    RightDrag = false;
  }
}

std::fenv_t MaskFloatExceptions() {
  std::fenv_t previous;
  // Saves the state, clears the flags and lets every exception pass without a trap.
  std::feholdexcept(&previous);
  return previous;
}

void RestoreFloatState(const std::fenv_t& state) {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetenv(&state);
}

// ---- the scene ----

TsceneGL::TsceneGL() {
  Cameras.push_back(&defaultCamera_);
  CurrentCamera = &defaultCamera_;
}

TsceneGL::~TsceneGL() {
  if (Active) ReleaseRC();
}

void TsceneGL::InitRC(TGLTarget* preview) {
  preview_ = preview;
  if (!preview_ || !preview_->MakeCurrent()) return;
  const TGLApi& gl = preview_->Gl();
  gl.Enable(GL_DEPTH_TEST);
  gl.Enable(GL_CULL_FACE);
  gl.Enable(GL_LIGHTING);
  Active = true;
}

void TsceneGL::UpdateArea(int width, int height) {
  if (width <= 0 || height <= 0 || !preview_ || !preview_->MakeCurrent()) return;
  const TGLApi& gl = preview_->Gl();
  double m[16];
  gl.MatrixMode(GL_PROJECTION);
  gl.LoadIdentity();
  PerspectiveMatrix(FieldOfView, double(width) / height, Near, Far, m);
  gl.MultMatrixd(m);
  gl.Viewport(0, 0, width, height);
  gl.MatrixMode(GL_MODELVIEW);
}

void TsceneGL::DrawPreview() {
  if (!preview_ || !preview_->MakeCurrent()) return;
  const TGLApi& gl = preview_->Gl();
  const std::fenv_t fp = MaskFloatExceptions();
  gl.MatrixMode(GL_MODELVIEW);
  gl.LoadIdentity();
  if (CurrentCamera) CurrentCamera->Apply(gl);
  for (const Tlight* l : Lights) l->Apply(gl);
  gl.ClearColor(0, 0, 0, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.Enable(GL_COLOR_MATERIAL);
  for (const Tentity* e : Entities) e->Draw(gl);
  gl.Finish();
  RestoreFloatState(fp);
}

void TsceneGL::ReleaseRC() {
  if (preview_) preview_->DoneCurrent();
  Active = false;
}

namespace {
// With alignment 1 GL reads rows without padding: three RGB pixels are 9 bytes, where the default
// of 4 would step 12.
void TextureSettings(const TGLApi& gl) {
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
}
}  // namespace

// Expects a fresh context: the mask pass relies on GL's starting state, lighting off and a black
// clear colour, to get flat white shapes on black.
void TsceneGL::DrawPass(TOffscreenGL& context, bool colourPass) {
  if (!context.MakeCurrent()) throw Exception("The off-screen OpenGL context could not be used.");
  const TGLApi& gl = context.Gl();
  const int w = context.Width(), h = context.Height();
  if (colourPass) {
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_CULL_FACE);
    gl.Enable(GL_LIGHTING);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    if (CurrentCamera) CurrentCamera->Apply(gl);
    for (const Tlight* l : Lights) l->Apply(gl);
  }
  gl.Enable(GL_COLOR_MATERIAL);
  double m[16];
  gl.MatrixMode(GL_PROJECTION);
  gl.LoadIdentity();
  PerspectiveMatrix(FieldOfView, double(w) / h, Near, Far, m);
  gl.MultMatrixd(m);
  gl.Viewport(0, 0, w, h);
  if (colourPass) gl.ClearColor(1, 1, 1, 1);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.Color3f(1, 0, 0);
  gl.MatrixMode(GL_MODELVIEW);
  gl.LoadIdentity();
  // Both passes view the objects from this fixed eye at the origin, down -z, so mask and colours
  // line up; CurrentCamera serves only to place the lights here.
  const double eye[3] = {0, 0, 0}, target[3] = {0, 0, -100}, up[3] = {0, 1, 0};
  LookAtMatrix(eye, target, up, m);
  gl.MultMatrixd(m);
  if (!colourPass) {
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_CULL_FACE);
  }
  TextureSettings(gl);
  const TShapeDetail offscreen{true};
  for (Tentity* e : Entities) {
    auto* text = e->Kind() == k3dText ? static_cast<T3Dtext*>(e) : nullptr;
    // The texts share one off-screen list range, so each compiles its lists right before it is
    // drawn, replacing those of the text before it.
    if (text) text->BuildOutlines(gl, kOffscreenListBase);
    gl.PushMatrix();
    // A solid's text field may name a texture picture. Texturing is never switched on, so
    // the picture changes no pixel, but a file that is no 24-bit BMP still stops the
    // rendering. A 3D text's field is its text, never a file name.
    if (!text && !e->Text.empty()) {
      std::error_code ec;
      if (std::filesystem::is_regular_file(e->Text, ec)) {
        const TTexturePicture picture = LoadBMPTexture(e->Text);
        gl.TexImage2D(GL_TEXTURE_2D, 0, 3, picture.Width, picture.Height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                      picture.Rgb.data());
        TextureSettings(gl);
      }
    }
    // Only line mode is kept here; an object in points mode is drawn filled, unlike in the
    // preview.
    gl.PolygonMode(GL_FRONT_AND_BACK, e->Mode == 1 ? GL_LINE : GL_FILL);
    Translate(gl, *e);
    if (colourPass)
      gl.Color4ub(e->Color.R, e->Color.G, e->Color.B, e->Color.A);
    else
      gl.Color4ub(255, 255, 255, 100);
    if (e->Scaled()) gl.Scalef(e->Scale[0], e->Scale[1], e->Scale[2]);
    e->DrawShape(gl, offscreen);
    gl.PopMatrix();
  }
}

namespace {
void TakePass(TOffscreenGL& context, TBitmap32& into) {
  const std::vector<uint32_t> pixels = context.Pixels();
  TColor32* out = into.Bits();
  for (size_t i = 0; i < pixels.size(); ++i) out[i] = pixels[i] | 0xFF000000u;
  into.NotifyChange();
}
}  // namespace

void TsceneGL::RenderToBitmaps() {
  if (!Active || !MaskBitmap || !ColorBitmap) return;
  if (preview_ && preview_->MakeCurrent()) TextureSettings(preview_->Gl());
  const std::fenv_t fp = MaskFloatExceptions();
  // Runs on the early return below and when a pass throws, as DrawPass does for an unusable
  // context, so the caller's floating-point state comes back either way.
  struct Restore {
    const std::fenv_t& fp;
    ~Restore() { RestoreFloatState(fp); }
  } restore{fp};
  const int w = MaskBitmap->Width(), h = MaskBitmap->Height();
  if (w <= 0 || h <= 0) return;
  if (ColorBitmap->Width() != w || ColorBitmap->Height() != h) ColorBitmap->SetSize(w, h);
  BitmapMode = true;
  {
    TOffscreenGL mask(w, h);
    DrawPass(mask, false);
    TakePass(mask, *MaskBitmap);
    mask.DoneCurrent();
  }
  {
    // The mask is already written at this point, so if the colour pass throws, the mask is new and
    // the colour picture is not.
    TOffscreenGL colour(w, h);
    DrawPass(colour, true);
    Active = true;
    TakePass(colour, *ColorBitmap);
    colour.DoneCurrent();
  }
}

void RenderSceneToBitmaps(const std::vector<Tentity*>& objects, const std::vector<Tlight*>& lights, TBitmap32& mask,
                          TBitmap32& colour) {
  TOffscreenGL preview(1, 1);  // made first: the scene lets go of it when it ends
  TsceneGL scene;
  // If this context cannot be made current, the scene stays inactive and RenderToBitmaps leaves
  // both pictures as they were, without an error.
  scene.InitRC(&preview);
  scene.Entities = objects;
  scene.Lights = lights;
  scene.MaskBitmap = &mask;
  scene.ColorBitmap = &colour;
  scene.RenderToBitmaps();
  scene.ReleaseRC();
}

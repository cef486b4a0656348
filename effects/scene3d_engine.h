#pragma once
// The 3D scene behind the "3d Scene" dialog: solids built from quadrics and extruded text, a
// camera, lights, a mouse controller that turns drags into rotation and depth, the preview
// drawn on a context of its own, and the off-screen rendering of the whole scene into two
// pictures: white silhouettes on black and the lit, coloured objects on white. Every off-screen
// pass runs on a Mesa context of the pictures' size; the preview runs on whatever context the
// dialog gives (Qt's widget, or Mesa where no screen context can be made). Each draws through
// the entry points of its own context (see scene3d_gl.h).

#include <cfenv>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/bmp_texture.h"
#include "effects/scene3d_gl.h"
#include "effects/scene3d_text.h"
#include "paint/bitmap32.h"

enum T3DKind : int { k3dCube, k3dPyramid, k3dCone, k3dSphere, k3dText, k3dCylinder, k3dDisk };

// The list line of each kind: "Cube", "Pyramid", "Cone", "Sphere", "Text", "Cylinder", "Disk".
const char* KindName(T3DKind kind);

struct TGLColor {
  uint8_t R = 128, G = 128, B = 128, A = 255;
};

// How each object is drawn: the preview's stacks and sphere slices, or the off-screen passes'.
struct TShapeDetail {
  bool Offscreen = false;
};

class Tentity {
 public:
  virtual ~Tentity() = default;
  virtual T3DKind Kind() const = 0;

  TGLColor Color;
  float Position[3] = {0, 0, 0};
  float Rotation[3] = {0, 0, 0};  // degrees about x, y, z
  uint8_t Mode = 2;               // 0 points, 1 lines, 2 filled
  float Scale[3] = {1, 1, 1};
  int Sides = 12;
  std::string Text;  // a 3D text's text; the other kinds' is empty

  void SetColor(uint8_t r, uint8_t g, uint8_t b) {
    Color.R = r;
    Color.G = g;
    Color.B = b;
  }
  void SetPosition(float x, float y, float z) {
    Position[0] = x;
    Position[1] = y;
    Position[2] = z;
  }
  // The preview's drawing on the current context: the matrix pushed, polygon mode, move, turn
  // (x, then y, then z), scale (not for text), colour, shape, pop.
  void Draw(const TGLApi& gl) const;
  // The shape alone, in the object's own frame.
  virtual void DrawShape(const TGLApi& gl, const TShapeDetail& detail) const = 0;
  virtual bool Scaled() const { return true; }
};

// A four-sided prism: the GLU cylinder of radius 1, 1.5 high, 4 slices, with its caps.
class T3DCube : public Tentity {
 public:
  T3DKind Kind() const override { return k3dCube; }
  void DrawShape(const TGLApi& gl, const TShapeDetail& detail) const override;
};
// A three-sided pyramid, its apex at z = 0 and its base at z = 1.
class T3Dpyramid : public Tentity {
 public:
  T3DKind Kind() const override { return k3dPyramid; }
  void DrawShape(const TGLApi& gl, const TShapeDetail& detail) const override;
};
class T3DCone : public Tentity {
 public:
  float BottomRadius = 1.0f, TopRadius = 1.5f;
  T3DKind Kind() const override { return k3dCone; }
  void DrawShape(const TGLApi& gl, const TShapeDetail& detail) const override;
};
class T3DCylinder : public Tentity {
 public:
  T3DCylinder() { Scale[2] = 4; }
  T3DKind Kind() const override { return k3dCylinder; }
  void DrawShape(const TGLApi& gl, const TShapeDetail& detail) const override;
};
class T3DSphere : public Tentity {
 public:
  T3DKind Kind() const override { return k3dSphere; }
  void DrawShape(const TGLApi& gl, const TShapeDetail& detail) const override;
};
// A disk of radius 1.5 at z = 0, drawn facing both ways.
class T3DDisk : public Tentity {
 public:
  T3DKind Kind() const override { return k3dDisk; }
  void DrawShape(const TGLApi& gl, const TShapeDetail& detail) const override;
};

// The font of a 3D text, as the classic font record gives it.
struct TFontRecord {
  int Height = -10;
  int Weight = 400;
  bool Italic = false;
  std::string FaceName = "Arial";  // at most 31 characters
};

inline constexpr int kPreviewListBase = 500;
inline constexpr int kOffscreenListBase = 1000;
inline constexpr size_t kMaxTextChars = 255;

// Extruded text: one compiled list per character 0..254 from the list base, called with the
// text's bytes; not scaled. The outlines are built once per font and depth and compiled on
// each context that draws them.
class T3Dtext : public Tentity {
 public:
  explicit T3Dtext(int listBase = kPreviewListBase);
  T3DKind Kind() const override { return k3dText; }
  bool Scaled() const override { return false; }
  TFontRecord Font;
  float Extrusion = 0.3f;
  int ListBase;
  // The drawn characters: a copy of the text, at most 255 bytes.
  void SetText(const std::string& text);
  const std::string& Chars() const { return chars_; }
  // Builds the outlines of characters 0..254 for the font and depth (once per pair) and
  // compiles them into lists at `listBase` on the current context, replacing the 256 there.
  void BuildOutlines(const TGLApi& gl, int listBase);
  void BuildOutlines(const TGLApi& gl) { BuildOutlines(gl, ListBase); }
  void DrawShape(const TGLApi& gl, const TShapeDetail& detail) const override;
  // The character meshes of the current font (built on demand; no GL).
  const TGlyphMesh& Glyph(uint8_t ch);

 private:
  std::string chars_;
  std::string meshFace_;
  int meshWeight_ = -1;
  bool meshItalic_ = false;
  std::map<uint8_t, TGlyphMesh> meshes_;
};

// A new object of `kind` with its defaults; a text's lists start at `textListBase`.
std::unique_ptr<Tentity> MakeEntity(T3DKind kind, int textListBase);

class Tcamera {
 public:
  double Eye[3] = {0, 0, 0}, Target[3] = {0, 0, -100}, Up[3] = {0, 1, 0};
  void SetEye(double x, double y, double z);
  void SetTarget(double x, double y, double z);
  void SetUp(double x, double y, double z);
  // The look-at from the eye to the target, multiplied onto the current matrix.
  void Apply(const TGLApi& gl) const;
};

class Tlight {
 public:
  // number 1..8: GL lights 0..7.
  explicit Tlight(int number);
  float Point[3] = {0, 0, 0};      // the position
  float Direction[3] = {0, 0, 0};  // the spot direction
  float Ambient[4] = {1, 1, 1, 1};
  float Diffuse[4] = {0.25f, 0.25f, 0.25f, 1};
  float Specular[4] = {0.1f, 0.1f, 0.1f, 1};
  int Number;
  int Kind = 2;  // 1 spot; any other: all round
  float CutOff = 60, Exponent = 100;
  float Attenuation = 0.01f;
  int AttenuationKind = 2;  // 1 constant, 2 linear, 3 quadratic, other none
  bool On = true;
  void SetAmbient(float r, float g, float b, float a);
  void SetDiffuse(float r, float g, float b, float a);
  void SetSpecular(float r, float g, float b, float a);
  void SetDirection(float x, float y, float z);
  void MovePoint(float x, float y, float z);
  void Apply(const TGLApi& gl) const;
};

// The mouse buttons held during a move.
struct TMouseShift {
  bool Left = false, Right = false;
};

class T3dMouse {
 public:
  explicit T3dMouse(Tentity* target) : Target(target) {}
  Tentity* Target;
  int Mode = 3;  // 1 moves, 2 turns, 3 turns and moves in depth
  bool LeftDrag = false, RightDrag = false;
  float Anchor[6] = {0, 0, 0, 0, 0, 0};  // x, y, z move; x, y, z rotation
  float Factor[6] = {0, 0, 0, 0, 0, 0};
  void SetFactors(float x, float y, float z, float rx, float ry, float rz);
  void Move(TMouseShift shift, int p1, int p2, int p3);
};

// The floating-point state around GL calls: every exception held, the previous state kept.
std::fenv_t MaskFloatExceptions();
void RestoreFloatState(const std::fenv_t& state);

class TsceneGL;
// Renders the objects and lights off screen as OK does, without a preview of its own (a
// one-pixel Mesa context stands in): the mask into `mask` at its size, the lit pass into
// `colour`.
void RenderSceneToBitmaps(const std::vector<Tentity*>& objects, const std::vector<Tlight*>& lights, TBitmap32& mask,
                          TBitmap32& colour);

class TsceneGL {
 public:
  TsceneGL();
  ~TsceneGL();
  TsceneGL(const TsceneGL&) = delete;
  TsceneGL& operator=(const TsceneGL&) = delete;

  std::vector<Tentity*> Entities;  // not owned
  std::vector<Tlight*> Lights;     // not owned
  std::vector<Tcamera*> Cameras;
  Tcamera* CurrentCamera = nullptr;
  bool Active = false;
  bool BitmapMode = false;
  float FieldOfView = 30, Near = 1, Far = 100;
  TBitmap32* MaskBitmap = nullptr;
  TBitmap32* ColorBitmap = nullptr;

  // Makes the preview context current with depth test, back-face culling and lighting. The
  // context (not owned) outlives the scene, or ReleaseRC runs before it goes.
  void InitRC(TGLTarget* preview);
  TGLTarget* Preview() const { return preview_; }
  // The projection of the preview: ignored for a side of 0 or less.
  void UpdateArea(int width, int height);
  // The preview's drawing of the whole scene on its context (floating-point state kept).
  void DrawPreview();
  void ReleaseRC();
  // Both off-screen passes into MaskBitmap and ColorBitmap at the mask's size (their sizes
  // kept, the pictures opaque). Nothing happens while the scene is not active.
  void RenderToBitmaps();

 private:
  TGLTarget* preview_ = nullptr;
  Tcamera defaultCamera_;
  void DrawPass(TOffscreenGL& context, bool colourPass);
};

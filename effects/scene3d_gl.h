#pragma once
// The GL entry points the 3D scene draws with, resolved per context. Two GL libraries live in
// this process: the desktop's (behind Qt's on-screen widget) and Mesa's off-screen one, and
// both export the same function names, so a direct call would reach whichever the loader bound
// first. Every drawing call therefore goes through the table of the context it draws into:
// the widget's context resolves it through Qt, an off-screen context through Mesa's own
// lookup. GLU is only used for what needs no GL (its tessellator with our callbacks); the
// quadrics and the projection are computed here and drawn through the table.

#include <GL/gl.h>

#include <functional>
#include <vector>

struct TGLApi {
  void(APIENTRY* Begin)(GLenum) = nullptr;
  void(APIENTRY* End)() = nullptr;
  void(APIENTRY* Vertex3f)(GLfloat, GLfloat, GLfloat) = nullptr;
  void(APIENTRY* Normal3f)(GLfloat, GLfloat, GLfloat) = nullptr;
  void(APIENTRY* Color4ub)(GLubyte, GLubyte, GLubyte, GLubyte) = nullptr;
  void(APIENTRY* Color3f)(GLfloat, GLfloat, GLfloat) = nullptr;
  void(APIENTRY* MatrixMode)(GLenum) = nullptr;
  void(APIENTRY* LoadIdentity)() = nullptr;
  void(APIENTRY* PushMatrix)() = nullptr;
  void(APIENTRY* PopMatrix)() = nullptr;
  void(APIENTRY* Translatef)(GLfloat, GLfloat, GLfloat) = nullptr;
  void(APIENTRY* Rotatef)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
  void(APIENTRY* Scalef)(GLfloat, GLfloat, GLfloat) = nullptr;
  void(APIENTRY* MultMatrixd)(const GLdouble*) = nullptr;
  void(APIENTRY* PolygonMode)(GLenum, GLenum) = nullptr;
  void(APIENTRY* Enable)(GLenum) = nullptr;
  void(APIENTRY* Disable)(GLenum) = nullptr;
  void(APIENTRY* ClearColor)(GLfloat, GLfloat, GLfloat, GLfloat) = nullptr;
  void(APIENTRY* Clear)(GLbitfield) = nullptr;
  void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
  void(APIENTRY* Lightfv)(GLenum, GLenum, const GLfloat*) = nullptr;
  void(APIENTRY* Lightf)(GLenum, GLenum, GLfloat) = nullptr;
  void(APIENTRY* LightModeli)(GLenum, GLint) = nullptr;
  void(APIENTRY* Materialfv)(GLenum, GLenum, const GLfloat*) = nullptr;
  void(APIENTRY* Materialf)(GLenum, GLenum, GLfloat) = nullptr;
  void(APIENTRY* PixelStorei)(GLenum, GLint) = nullptr;
  void(APIENTRY* TexParameteri)(GLenum, GLenum, GLint) = nullptr;
  void(APIENTRY* TexEnvi)(GLenum, GLenum, GLint) = nullptr;
  void(APIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) = nullptr;
  void(APIENTRY* Finish)() = nullptr;
  GLuint(APIENTRY* GenLists)(GLsizei) = nullptr;
  void(APIENTRY* NewList)(GLuint, GLenum) = nullptr;
  void(APIENTRY* EndList)() = nullptr;
  void(APIENTRY* CallLists)(GLsizei, GLenum, const void*) = nullptr;
  void(APIENTRY* ListBase)(GLuint) = nullptr;
  void(APIENTRY* DeleteLists)(GLuint, GLsizei) = nullptr;
  void(APIENTRY* ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*) = nullptr;

  // Fills every entry through `resolve` (a context's own lookup); false when one is missing.
  bool Load(const std::function<void*(const char*)>& resolve);
};

// A GL context the scene draws into: made current, it answers the entry points that reach it.
class TGLTarget {
 public:
  virtual ~TGLTarget() = default;
  virtual bool MakeCurrent() = 0;
  virtual void DoneCurrent() = 0;
  virtual const TGLApi& Gl() const = 0;
};

// A Mesa off-screen context drawing into a buffer of its own: 32-bit colours with a depth
// buffer, read back top row first. Sizes are limited to 1..8192 a side.
class TOffscreenGL : public TGLTarget {
 public:
  // Raises an Exception when Mesa cannot make the context or the size is out of range.
  TOffscreenGL(int width, int height);
  ~TOffscreenGL() override;
  TOffscreenGL(const TOffscreenGL&) = delete;
  TOffscreenGL& operator=(const TOffscreenGL&) = delete;
  bool MakeCurrent() override;
  void DoneCurrent() override;
  const TGLApi& Gl() const override { return gl_; }
  // A new size keeps the context (and its display lists); the picture is cleared.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Waits for the drawing and answers the picture as 0xAARRGGBB, top row first.
  std::vector<uint32_t> Pixels();

 private:
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> buffer_;  // bottom row first, as Mesa draws
  TGLApi gl_;
};

// The projection and view matrices the scene multiplies onto the current matrix, column-major
// as GL takes them: a perspective of fovy degrees and a look-at from eye to target with up.
void PerspectiveMatrix(double fovy, double aspect, double zNear, double zFar, double out[16]);
void LookAtMatrix(const double eye[3], const double target[3], const double up[3], double out[16]);

// The quadric shapes, in the slices, stacks, vertex order and normals the usual GL utility
// library gives them (outside orientation, smooth normals), drawn through `gl`: x = r sin a,
// y = r cos a for the angle a of each slice, z along the axis.
void DrawCylinder(const TGLApi& gl, double baseRadius, double topRadius, double height, int slices, int stacks);
// A disk of radius r at z = 0 facing +z (outside) or -z (inside).
void DrawDisk(const TGLApi& gl, double radius, int slices, bool inside);
void DrawSphere(const TGLApi& gl, double radius, int slices, int stacks);

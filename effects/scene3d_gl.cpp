/*
 * Fills each context's table of GL functions, runs Mesa's off-screen context, and computes the
 * matrices and quadric shapes the scene needs. The off-screen target makes a context, sizes its
 * pixel buffer and then loads its table; drawing has to follow MakeCurrent, and Pixels copies the
 * finished picture out. The buffer is shared with Mesa, which keeps a pointer to it while the
 * context is current. The matrix functions only write numbers, while the shape functions send
 * vertices through the table they are given, so they draw into whichever context that table
 * belongs to.
 */
#include "effects/scene3d_gl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/scene3d_libraries.h"
#include "platform/errors.h"

namespace {

// The slot is written even when the lookup fails, so a missing function leaves null there and not
// an older pointer.
template <typename F>
bool Resolve(F& slot, const std::function<void*(const char*)>& resolve, const char* name) {
  void* p = resolve(name);
  slot = reinterpret_cast<F>(p);
  return p != nullptr;
}

// At four bytes a pixel, the largest picture takes 8192 x 8192 x 4 bytes, or 256 MiB.
constexpr int kMaxOffscreenSide = 8192;

}  // namespace

// Uses &= and not &&, so a missing function does not stop the lookups after it and every slot is
// assigned whatever the answer.
bool TGLApi::Load(const std::function<void*(const char*)>& r) {
  bool ok = true;
  ok &= Resolve(Begin, r, "glBegin");
  ok &= Resolve(End, r, "glEnd");
  ok &= Resolve(Vertex3f, r, "glVertex3f");
  ok &= Resolve(Normal3f, r, "glNormal3f");
  ok &= Resolve(Color4ub, r, "glColor4ub");
  ok &= Resolve(Color3f, r, "glColor3f");
  ok &= Resolve(MatrixMode, r, "glMatrixMode");
  ok &= Resolve(LoadIdentity, r, "glLoadIdentity");
  ok &= Resolve(PushMatrix, r, "glPushMatrix");
  ok &= Resolve(PopMatrix, r, "glPopMatrix");
  ok &= Resolve(Translatef, r, "glTranslatef");
  ok &= Resolve(Rotatef, r, "glRotatef");
  ok &= Resolve(Scalef, r, "glScalef");
  ok &= Resolve(MultMatrixd, r, "glMultMatrixd");
  ok &= Resolve(PolygonMode, r, "glPolygonMode");
  ok &= Resolve(Enable, r, "glEnable");
  ok &= Resolve(Disable, r, "glDisable");
  ok &= Resolve(ClearColor, r, "glClearColor");
  ok &= Resolve(Clear, r, "glClear");
  ok &= Resolve(Viewport, r, "glViewport");
  ok &= Resolve(Lightfv, r, "glLightfv");
  ok &= Resolve(Lightf, r, "glLightf");
  ok &= Resolve(LightModeli, r, "glLightModeli");
  ok &= Resolve(Materialfv, r, "glMaterialfv");
  ok &= Resolve(Materialf, r, "glMaterialf");
  ok &= Resolve(PixelStorei, r, "glPixelStorei");
  ok &= Resolve(TexParameteri, r, "glTexParameteri");
  ok &= Resolve(TexEnvi, r, "glTexEnvi");
  ok &= Resolve(TexImage2D, r, "glTexImage2D");
  ok &= Resolve(Finish, r, "glFinish");
  ok &= Resolve(GenLists, r, "glGenLists");
  ok &= Resolve(NewList, r, "glNewList");
  ok &= Resolve(EndList, r, "glEndList");
  ok &= Resolve(CallLists, r, "glCallLists");
  ok &= Resolve(ListBase, r, "glListBase");
  ok &= Resolve(DeleteLists, r, "glDeleteLists");
  ok &= Resolve(ReadPixels, r, "glReadPixels");
  return ok;
}

// ---- Mesa off screen ----

TOffscreenGL::TOffscreenGL(int width, int height) {
  // A bad size is refused here, whereas Resize clamps it; by the time Resize runs below, the clamp
  // changes nothing.
  if (width < 1 || height < 1 || width > kMaxOffscreenSide || height > kMaxOffscreenSide)
    throw Exception("The 3D picture's size is out of range.");
  // 32-bit colour in the byte order of our pixels, a 32-bit depth buffer, no stencil or accumulation.
  context_ = Scene3DLibraries().OSMesaCreateContextExt(OSMESA_BGRA, 32, 0, 0, nullptr);
  // A 24-bit depth buffer is the second choice when the 32-bit one is refused.
  if (!context_) context_ = Scene3DLibraries().OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
  if (!context_) throw Exception("No off-screen OpenGL context could be made.");
  Resize(width, height);
  if (!gl_.Load(
          [](const char* name) { return reinterpret_cast<void*>(Scene3DLibraries().OSMesaGetProcAddress(name)); })) {
    // The destructor does not run for an object whose constructor throws, so the context is
    // released by hand.
    Scene3DLibraries().OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
    throw Exception("The off-screen OpenGL library lacks a function the 3D scene needs.");
  }
}

TOffscreenGL::~TOffscreenGL() {
  // Mesa would otherwise keep pointing at buffer_, which is freed right after this destructor.
  if (Scene3DLibraries().OSMesaGetCurrentContext() == static_cast<OSMesaContext>(context_)) DoneCurrent();
  Scene3DLibraries().OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
}

void TOffscreenGL::Resize(int width, int height) {
  width = std::clamp(width, 1, kMaxOffscreenSide);
  height = std::clamp(height, 1, kMaxOffscreenSide);
  // Asked before the buffer changes: assign may move the storage, so a current context has to be
  // bound again with the new pointer and size. A context that is not current gets them at its next
  // MakeCurrent.
  const bool current = Scene3DLibraries().OSMesaGetCurrentContext() == static_cast<OSMesaContext>(context_);
  width_ = width;
  height_ = height;
  buffer_.assign(size_t(width) * size_t(height), 0);
  if (current) MakeCurrent();
}

// Hands Mesa the address of buffer_ itself, so anything that reallocates the vector has to be
// followed by another call.
bool TOffscreenGL::MakeCurrent() {
  return Scene3DLibraries().OSMesaMakeCurrent(static_cast<OSMesaContext>(context_), buffer_.data(), GL_UNSIGNED_BYTE,
                                              width_, height_) == GL_TRUE;
}

void TOffscreenGL::DoneCurrent() { Scene3DLibraries().OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0); }

std::vector<uint32_t> TOffscreenGL::Pixels() {
  // glFinish acts on the current context, so it is called only when that is ours.
  if (Scene3DLibraries().OSMesaGetCurrentContext() == static_cast<OSMesaContext>(context_)) gl_.Finish();
  std::vector<uint32_t> out(buffer_.size());
  const size_t w = size_t(width_);
  // Turns the rows over: with a height of 3, output row 0 comes from buffer row 2 and output row 2
  // from buffer row 0.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&out[size_t(y) * w], &buffer_[size_t(height_ - 1 - y) * w], w * sizeof(uint32_t));
  return out;
}

// ---- matrices ----

void PerspectiveMatrix(double fovy, double aspect, double zNear, double zFar, double m[16]) {
  // With fovy 90, aspect 2, zNear 1 and zFar 3 the cotangent is 1, so m[0] = 0.5, m[5] = 1, m[10]
  // = -2 and m[14] = -3. A point at z = -1 then gets depth (2 - 3) / 1 = -1, and one at z = -3
  // gets (6 - 3) / 3 = 1.
  std::fill(m, m + 16, 0.0);
  const double radians = fovy / 2 * M_PI / 180;
  const double sine = std::sin(radians), dz = zFar - zNear;
  // Values that would divide by zero give the identity, so multiplying by the result changes
  // nothing.
  if (dz == 0 || sine == 0 || aspect == 0) {
    m[0] = m[5] = m[10] = m[15] = 1;
    return;
  }
  const double cotangent = std::cos(radians) / sine;
  m[0] = cotangent / aspect;
  m[5] = cotangent;
  m[10] = -(zFar + zNear) / dz;
  m[11] = -1;
  m[14] = -2 * zNear * zFar / dz;
}

namespace {
void Normalize(double v[3]) {
  const double r = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector has no direction and is left as it is, which avoids a division by zero.
  if (r == 0) return;
  for (int i = 0; i < 3; ++i) v[i] /= r;
}
void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
}  // namespace

void LookAtMatrix(const double eye[3], const double target[3], const double up[3], double m[16]) {
  // up needs neither unit length nor a right angle to the view, since up2 is rebuilt from side and
  // forward; it must only not be parallel to the view. From eye (0, 0, 5) to the origin with up
  // (0, 1, 0), side is (1, 0, 0), up2 is (0, 1, 0) and m[14] becomes -5.
  double forward[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  double u[3] = {up[0], up[1], up[2]}, side[3], up2[3];
  Normalize(forward);
  Cross(forward, u, side);
  Normalize(side);
  Cross(side, forward, up2);
  std::fill(m, m + 16, 0.0);
  for (int i = 0; i < 3; ++i) {
    m[i * 4 + 0] = side[i];
    m[i * 4 + 1] = up2[i];
    m[i * 4 + 2] = -forward[i];
  }
  m[15] = 1;
  // The eye's translation folded in: M x T(-eye).
  for (int r = 0; r < 3; ++r) m[12 + r] = -(m[r] * eye[0] + m[4 + r] * eye[1] + m[8 + r] * eye[2]);
}

// ---- quadrics ----

void DrawCylinder(const TGLApi& gl, double baseRadius, double topRadius, double height, int slices, int stacks) {
  if (slices < 2 || stacks < 1 || baseRadius < 0 || topRadius < 0 || height < 0) return;
  std::vector<double> sines(size_t(slices) + 1), cosines(size_t(slices) + 1);
  for (int i = 0; i < slices; ++i) {
    const double a = 2 * M_PI * i / slices;
    sines[size_t(i)] = std::sin(a);
    cosines[size_t(i)] = std::cos(a);
  }
  // The last column copies the first, because sin(2 pi) does not round to exactly 0 and the seam
  // could show a gap.
  sines[size_t(slices)] = sines[0];
  cosines[size_t(slices)] = cosines[0];
  const double delta = baseRadius - topRadius;
  const double length = std::sqrt(delta * delta + height * height);
  if (length == 0) return;
  // The normal leans with the slope: base 3, top 0 and height 4 give a length of 5, so 0.8 points
  // outwards and 0.6 along z.
  const double zNormal = delta / length, xyNormal = height / length;
  for (int j = 0; j < stacks; ++j) {
    const double zLow = j * height / stacks, zHigh = (j + 1) * height / stacks;
    const double rLow = baseRadius - delta * (double(j) / stacks),
                 rHigh = baseRadius - delta * (double(j + 1) / stacks);
    gl.Begin(GL_QUAD_STRIP);
    for (int i = 0; i <= slices; ++i) {
      const size_t k = size_t(i);
      gl.Normal3f(GLfloat(xyNormal * sines[k]), GLfloat(xyNormal * cosines[k]), GLfloat(zNormal));
      gl.Vertex3f(GLfloat(rLow * sines[k]), GLfloat(rLow * cosines[k]), GLfloat(zLow));
      gl.Vertex3f(GLfloat(rHigh * sines[k]), GLfloat(rHigh * cosines[k]), GLfloat(zHigh));
    }
    gl.End();
  }
}

void DrawDisk(const TGLApi& gl, double radius, int slices, bool inside) {
  if (slices < 2 || radius < 0) return;
  gl.Begin(GL_TRIANGLE_FAN);
  gl.Normal3f(0, 0, inside ? -1.0f : 1.0f);
  gl.Vertex3f(0, 0, 0);
  for (int n = 0; n <= slices; ++n) {
    // Outside: the rim runs clockwise in (sin, cos), which is anticlockwise seen from +z.
    const int i = inside ? n : slices - n;
    // The modulo gives both ends of the rim angle 0 exactly, so the fan closes on the same point.
    const double a = 2 * M_PI * (i % slices) / slices;
    gl.Vertex3f(GLfloat(radius * std::sin(a)), GLfloat(radius * std::cos(a)), 0);
  }
  gl.End();
}

void DrawSphere(const TGLApi& gl, double radius, int slices, int stacks) {
  if (slices < 2 || stacks < 1 || radius < 0) return;
  std::vector<double> sa(size_t(slices) + 1), ca(size_t(slices) + 1), sb(size_t(stacks) + 1), cb(size_t(stacks) + 1);
  for (int i = 0; i < slices; ++i) {
    const double a = 2 * M_PI * i / slices;
    sa[size_t(i)] = std::sin(a);
    ca[size_t(i)] = std::cos(a);
  }
  sa[size_t(slices)] = sa[0];
  ca[size_t(slices)] = ca[0];
  for (int j = 0; j <= stacks; ++j) {
    const double a = M_PI * j / stacks;
    sb[size_t(j)] = std::sin(a);
    cb[size_t(j)] = std::cos(a);
  }
  // The poles are closed exactly.
  sb[0] = sb[size_t(stacks)] = 0;
  for (int j = 0; j < stacks; ++j) {
    // Angle 0 is the +z pole, so hi is the ring nearer -z. Sending it first keeps the strip
    // anticlockwise seen from outside. The normals are the same products without the radius.
    const size_t lo = size_t(j), hi = size_t(j + 1);
    gl.Begin(GL_QUAD_STRIP);
    for (int i = 0; i <= slices; ++i) {
      const size_t k = size_t(i);
      gl.Normal3f(GLfloat(sa[k] * sb[hi]), GLfloat(ca[k] * sb[hi]), GLfloat(cb[hi]));
      gl.Vertex3f(GLfloat(radius * sb[hi] * sa[k]), GLfloat(radius * sb[hi] * ca[k]), GLfloat(radius * cb[hi]));
      gl.Normal3f(GLfloat(sa[k] * sb[lo]), GLfloat(ca[k] * sb[lo]), GLfloat(cb[lo]));
      gl.Vertex3f(GLfloat(radius * sb[lo] * sa[k]), GLfloat(radius * sb[lo] * ca[k]), GLfloat(radius * cb[lo]));
    }
    gl.End();
  }
}

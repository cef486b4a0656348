/*
 * Turns one character of a font into a flat mesh and draws that mesh as a solid letter.
 * BuildGlyphMesh takes the outline from the converter and the advance from FreeType, scales both
 * to em units, and has GLU cut the contours into triangles. GLU reports its result through
 * callbacks that share one TessSink, passed along as the polygon's data. DrawGlyph uses the
 * triangles for the front and back and the contours for the walls, then moves the matrix on, so
 * successive calls set letters side by side.
 */
#include "effects/scene3d_text.h"

#include <array>
#include <cmath>
#include <deque>

#include "effects/scene3d_libraries.h"
#include "paint/freetype_faces.h"
#include "paint/glyph_outlines.h"

namespace {

// What the tessellator's callbacks fill: the primitive under way and the triangles so far.
struct TessSink {
  GLenum Kind = 0;
  std::vector<TGlyphVertex> Run;
  std::vector<TGlyphVertex> Triangles;
  std::deque<std::array<GLdouble, 3>> Made;  // vertices made at crossings (stable addresses)
  // One error makes BuildGlyphMesh drop all the triangles, so a half-filled letter is never kept.
  bool Failed = false;

  // Rewrites the finished primitive as separate triangles, so that DrawGlyph needs only one kind.
  void Flush() {
    const size_t n = Run.size();
    if (Kind == GL_TRIANGLES) {
      for (size_t i = 0; i + 2 < n; i += 3) Triangles.insert(Triangles.end(), {Run[i], Run[i + 1], Run[i + 2]});
    } else if (Kind == GL_TRIANGLE_FAN) {
      // Each triangle shares the first vertex: five vertices give (0, 1, 2), (0, 2, 3) and (0, 3,
      // 4).
      for (size_t i = 1; i + 1 < n; ++i) Triangles.insert(Triangles.end(), {Run[0], Run[i], Run[i + 1]});
    } else if (Kind == GL_TRIANGLE_STRIP) {
      for (size_t i = 0; i + 2 < n; ++i) {
        // A strip's winding alternates, so odd triangles swap their first two vertices: four
        // vertices give (0, 1, 2) and (2, 1, 3), both turning the same way.
        if (i % 2 == 0)
          Triangles.insert(Triangles.end(), {Run[i], Run[i + 1], Run[i + 2]});
        else
          Triangles.insert(Triangles.end(), {Run[i + 1], Run[i], Run[i + 2]});
      }
    }
    Run.clear();
  }
};

void APIENTRY OnBegin(GLenum kind, void* data) {
  auto* s = static_cast<TessSink*>(data);
  s->Kind = kind;
  s->Run.clear();
}
// The pointer is either one given to gluTessVertex or one OnCombine made; both lead to three
// doubles, of which z is dropped.
void APIENTRY OnVertex(void* vertex, void* data) {
  auto* s = static_cast<TessSink*>(data);
  const auto* v = static_cast<const GLdouble*>(vertex);
  s->Run.push_back({float(v[0]), float(v[1])});
}
void APIENTRY OnEnd(void* data) { static_cast<TessSink*>(data)->Flush(); }
// Called where edges cross or points merge. The new vertex has to stay at its address until the
// polygon ends, because GLU hands it back to OnVertex later.
void APIENTRY OnCombine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4], void** out, void* data) {
  auto* s = static_cast<TessSink*>(data);
  s->Made.push_back({coords[0], coords[1], coords[2]});
  *out = s->Made.back().data();
}
void APIENTRY OnError(GLenum /*error*/, void* data) { static_cast<TessSink*>(data)->Failed = true; }

}  // namespace

TGlyphMesh BuildGlyphMesh(const std::string& faceName, int weight, bool italic, uint8_t ch) {
  TGlyphMesh mesh;
  TFont font;
  font.Name = faceName;
  // Only two weights remain: 599 is regular and 600 is bold.
  font.Style = uint8_t((weight >= 600 ? fsBold : 0) | (italic ? fsItalic : 0));
  TTTFToVectorConverter converter;
  converter.SetFont(font);
  std::unique_ptr<TStrokeCollection> strokes = converter.ConvertGlyph(ch);
  // The converter works at 1024 points, so an em is that many points' pixels.
  TFont working;
  working.Size = 1024;
  const double em = working.PixelHeight();
  {
    TFont sized = converter.Font();
    TFontFaces& faces = TFontFaces::Shared();
    // Held to the end of the block, since setting the size and loading a glyph change the face and
    // its glyph slot.
    auto lock = faces.Lock();
    TFaceUse use = faces.Find(sized);
    if (use.Face && FT_Set_Pixel_Sizes(use.Face, 0, FT_UInt(em)) == 0) {
      // Index 0 is FreeType's mark for a character the face has no glyph for.
      const FT_UInt index = FT_Get_Char_Index(use.Face, FT_ULong(Windows1252Char(ch)));
      if (index != 0 && FT_Load_Glyph(use.Face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
        mesh.Advance = float(use.Face->glyph->advance.x / 64.0 / em);
    }
  }
  // The advance is already set, so a character without strokes still moves the text on.
  if (!strokes) return mesh;
  for (int c = 0; c < strokes->StrokeCount(); ++c) {
    const int first = strokes->FirstPointOfStroke(c), count = strokes->StrokePointCount(c);
    if (first < 0 || count < 2) continue;
    std::vector<TGlyphVertex> contour;
    for (int i = 0; i < count; ++i) {
      TStrokeSegment seg;
      if (!strokes->GetPoint(first + i, seg)) break;
      // Only the start of each segment is taken; the next segment's start serves as its end.
      const TGlyphVertex v{float(seg.X1 / em), float(seg.Y1 / em)};
      // Points that repeat the previous one (rounding of short curve steps) make zero-length
      // edges the tessellator does not need.
      if (contour.empty() || contour.back().X != v.X || contour.back().Y != v.Y) contour.push_back(v);
    }
    // Contours are closed by wrapping from last to first, in GLU and in DrawGlyph alike, so a
    // repeated closing point would add an edge of no length.
    while (contour.size() > 1 && contour.back().X == contour.front().X && contour.back().Y == contour.front().Y)
      contour.pop_back();
    if (contour.size() >= 3) mesh.Contours.push_back(std::move(contour));
  }
  // Returns before GLU is asked for, so a blank character does not need the library.
  if (mesh.Contours.empty()) return mesh;

  const TScene3DLibraries& glu = Scene3DLibraries();
  GLUtesselator* tess = glu.gluNewTess();
  if (!tess) return mesh;
  TessSink sink;
  glu.gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(APIENTRY*)()>(&OnBegin));
  glu.gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(APIENTRY*)()>(&OnVertex));
  glu.gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<void(APIENTRY*)()>(&OnEnd));
  glu.gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(APIENTRY*)()>(&OnCombine));
  glu.gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<void(APIENTRY*)()>(&OnError));
  // The odd rule makes a contour inside another a hole whichever way it runs, so the counter of an
  // "o" stays open.
  glu.gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  // Fixes the plane and makes the triangles anticlockwise seen from +z, as the front face needs.
  glu.gluTessNormal(tess, 0, 0, 1);
  // GLU keeps the pointers until gluTessEndPolygon; a deque does not move its elements when it
  // grows at the end, as a vector may.
  std::deque<std::array<GLdouble, 3>> coords;
  glu.gluTessBeginPolygon(tess, &sink);
  for (const auto& contour : mesh.Contours) {
    glu.gluTessBeginContour(tess);
    for (const TGlyphVertex& v : contour) {
      coords.push_back({GLdouble(v.X), GLdouble(v.Y), 0.0});
      GLdouble* at = coords.back().data();
      glu.gluTessVertex(tess, at, at);
    }
    glu.gluTessEndContour(tess);
  }
  glu.gluTessEndPolygon(tess);
  glu.gluDeleteTess(tess);
  if (!sink.Failed) mesh.Triangles = std::move(sink.Triangles);
  return mesh;
}

void DrawGlyph(const TGLApi& gl, const TGlyphMesh& mesh, float depth) {
  // Rounds down to whole triangles: 8 vertices would draw 6.
  const size_t n = mesh.Triangles.size() / 3 * 3;
  if (n > 0) {
    gl.Begin(GL_TRIANGLES);
    // The front at z = 0, anticlockwise seen from +z.
    gl.Normal3f(0, 0, 1);
    for (size_t i = 0; i < n; i += 3)
      for (size_t k = 0; k < 3; ++k) gl.Vertex3f(mesh.Triangles[i + k].X, mesh.Triangles[i + k].Y, 0);
    // The back, wound the other way.
    gl.Normal3f(0, 0, -1);
    for (size_t i = 0; i < n; i += 3)
      for (size_t k = 3; k-- > 0;) gl.Vertex3f(mesh.Triangles[i + k].X, mesh.Triangles[i + k].Y, -depth);
    gl.End();
  }
  if (depth != 0) {
    // The walls face away from the filled side. Outer contours run clockwise in TrueType faces
    // and anticlockwise in others; the sign of the glyph's whole area tells which.
    double area = 0;
    for (const auto& contour : mesh.Contours)
      for (size_t i = 0; i < contour.size(); ++i) {
        const TGlyphVertex& a = contour[i];
        const TGlyphVertex& b = contour[(i + 1) % contour.size()];
        // Sums to twice the signed area: the anticlockwise unit square gives 2. Holes running the
        // other way subtract from it without turning the sign.
        area += double(a.X) * b.Y - double(b.X) * a.Y;
      }
    const float side = area < 0 ? 1.0f : -1.0f;  // 1: the outside is left of each edge
    gl.Begin(GL_QUADS);
    for (const auto& contour : mesh.Contours) {
      const size_t m = contour.size();
      for (size_t i = 0; i < m; ++i) {
        const TGlyphVertex& a = contour[i];
        const TGlyphVertex& b = contour[(i + 1) % m];
        // The edge turned a quarter to the left. On an anticlockwise outline the edge (0, 0) to
        // (1, 0) gives (0, 1), and side = -1 turns it to (0, -1), away from the fill.
        float nx = -(b.Y - a.Y), ny = b.X - a.X;
        const float len = std::sqrt(nx * nx + ny * ny);
        if (len == 0) continue;
        nx = side * nx / len;
        ny = side * ny / len;
        gl.Normal3f(nx, ny, 0);
        // The corner order follows side, so that for a positive depth the wall's winding agrees
        // with its normal.
        if (side > 0) {
          gl.Vertex3f(a.X, a.Y, 0);
          gl.Vertex3f(b.X, b.Y, 0);
          gl.Vertex3f(b.X, b.Y, -depth);
          gl.Vertex3f(a.X, a.Y, -depth);
        } else {
          gl.Vertex3f(a.X, a.Y, 0);
          gl.Vertex3f(a.X, a.Y, -depth);
          gl.Vertex3f(b.X, b.Y, -depth);
          gl.Vertex3f(b.X, b.Y, 0);
        }
      }
    }
    gl.End();
  }
  // Outside Begin and End, where GL allows matrix calls, and done even when nothing was drawn.
  gl.Translatef(mesh.Advance, 0, 0);
}

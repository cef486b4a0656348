#include "paint/glyph_outlines.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <cmath>

#include "paint/font_libraries.h"
#include "paint/freetype_faces.h"

int TStrokeCollection::FirstPointOfStroke(int n) const {
  if (n < 0 || n >= StrokeCount()) return -1;
  for (int i = 0; i < Count(); ++i)
    if (segments_[size_t(i)].Stroke == n) return i;
  return Count();
}

int TStrokeCollection::StrokePointCount(int n) const {
  const int first = FirstPointOfStroke(n);
  if (first < 0) return -1;
  if (n == StrokeCount() - 1) return Count() - first;
  return FirstPointOfStroke(n + 1) - first;
}

bool TStrokeCollection::GetPoint(int index, TStrokeSegment& out) const {
  if (index < 0 || index >= Count()) return false;
  out = segments_[size_t(index)];
  return true;
}

TRect TStrokeCollection::GetBounds() const {
  if (segments_.empty()) return {0, 0, 0, 0};
  TRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const TStrokeSegment& s : segments_) {
    r.Left = std::min({r.Left, s.X1, s.X2});
    r.Right = std::max({r.Right, s.X1, s.X2});
    r.Top = std::min({r.Top, s.Y1, s.Y2});
    r.Bottom = std::max({r.Bottom, s.Y1, s.Y2});
  }
  return r;
}

TTTFToVectorConverter::TTTFToVectorConverter() {
  font_.Name = "Arial";
  font_.Size = 28;
}

namespace {

struct Pt {
  double x = 0, y = 0;
  bool operator==(const Pt& o) const { return x == o.x && y == o.y; }
};

Pt Mid(const Pt& a, const Pt& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Collects the segments of one glyph: each new point makes a segment from the current one
// unless the two points are equal (compared before rounding).
class StrokeWriter {
 public:
  StrokeWriter(TStrokeCollection& out, int precision) : out_(out), precision_(precision) {}
  void Start(const Pt& p) { current_ = start_ = p; }
  void LineTo(const Pt& p) {
    if (!(p == current_)) Segment(current_, p);
    current_ = p;
  }
  // Quadratic pieces: control points b, ends c.
  void Quadratic(const Pt& b, const Pt& c) {
    const Pt a = current_;
    Pt prev = a;
    Steps([&](double t) {
      const Pt p{a.x + t * t * (a.x - 2 * b.x + c.x) + t * (2 * b.x - 2 * a.x),
                 a.y + t * t * (a.y - 2 * b.y + c.y) + t * (2 * b.y - 2 * a.y)};
      if (!(p == prev)) Segment(prev, p);
      prev = p;
    });
    current_ = c;
  }
  void Cubic(const Pt& b1, const Pt& b2, const Pt& c) {
    const Pt a = current_;
    Pt prev = a;
    Steps([&](double t) {
      const double u = 1 - t;
      const Pt p{u * u * u * a.x + 3 * u * u * t * b1.x + 3 * u * t * t * b2.x + t * t * t * c.x,
                 u * u * u * a.y + 3 * u * u * t * b1.y + 3 * u * t * t * b2.y + t * t * t * c.y};
      if (!(p == prev)) Segment(prev, p);
      prev = p;
    });
    current_ = c;
  }
  void Close() {
    if (!(current_ == start_)) Segment(current_, start_);
    current_ = start_;
    ++stroke_;
  }

 private:
  // t = 1/P, 2/P, ...; the last t within half a step of 1 becomes 1 exactly.
  template <class F>
  void Steps(F at) {
    const double step = 1.0 / precision_;
    for (int i = 1; i <= precision_; ++i) {
      double t = i * step;
      if (i == precision_ || 1 - t < step / 2) t = 1;
      at(t);
    }
  }
  void Segment(const Pt& a, const Pt& b) {
    out_.Add({stroke_, int32_t(std::lround(a.x)), int32_t(std::lround(a.y)), int32_t(std::lround(b.x)),
              int32_t(std::lround(b.y))});
  }
  TStrokeCollection& out_;
  int precision_;
  int stroke_ = 0;
  Pt current_, start_;
};

// Walks one contour as the device's native outline records gave it: a start point on the
// curve, runs of on-curve points as line records, runs of quadratic control points (with
// their implied midpoints) as spline records, cubic pieces with their two controls.
void WalkContour(const FT_Outline& o, int first, int last, StrokeWriter& w) {
  const int n = last - first + 1;
  auto point = [&](int i) {
    const FT_Vector& v = o.points[first + ((i % n) + n) % n];
    return Pt{v.x / 64.0, v.y / 64.0};
  };
  auto tag = [&](int i) { return FT_CURVE_TAG(o.tags[first + ((i % n) + n) % n]); };
  // Start on the curve: the first on-curve point, or the midpoint of two conic controls.
  int begin = -1;
  for (int i = 0; i < n; ++i)
    if (tag(i) == FT_CURVE_TAG_ON) {
      begin = i;
      break;
    }
  Pt start;
  if (begin < 0) {
    start = Mid(point(n - 1), point(0));
    begin = 0;  // every point is a control; walk them all from here
  } else {
    start = point(begin);
    begin += 1;
  }
  w.Start(start);
  std::vector<Pt> controls;
  for (int k = 0; k < n; ++k) {
    const int i = begin + k;
    const Pt p = point(i);
    switch (tag(i)) {
      case FT_CURVE_TAG_ON:
        if (controls.empty()) {
          w.LineTo(p);
        } else if (controls.size() == 2 && tag(i - 1) == FT_CURVE_TAG_CUBIC) {
          w.Cubic(controls[0], controls[1], p);
          controls.clear();
        } else {
          for (size_t c = 0; c < controls.size(); ++c)
            w.Quadratic(controls[c], c + 1 < controls.size() ? Mid(controls[c], controls[c + 1]) : p);
          controls.clear();
        }
        break;
      case FT_CURVE_TAG_CUBIC:
        controls.push_back(p);
        if (controls.size() > 2) controls.erase(controls.begin());  // malformed: keep the last two
        break;
      default:
        controls.push_back(p);
        break;
    }
  }
  // Controls left at the end lead back to the start point.
  if (!controls.empty()) {
    if (controls.size() == 2 && tag(begin + n - 1) == FT_CURVE_TAG_CUBIC) {
      w.Cubic(controls[0], controls[1], start);
    } else {
      for (size_t c = 0; c < controls.size(); ++c)
        w.Quadratic(controls[c], c + 1 < controls.size() ? Mid(controls[c], controls[c + 1]) : start);
    }
  }
  w.Close();
}

}  // namespace

std::unique_ptr<TStrokeCollection> TTTFToVectorConverter::ConvertGlyph(uint32_t ch) {
  font_.Size = 1024;
  font_.Changed();
  const char32_t code = UNICODE ? char32_t(ch) : Windows1252Char(uint8_t(ch));
  TFontFaces& faces = TFontFaces::Shared();
  auto lock = faces.Lock();
  TFaceUse use = faces.Find(font_);
  if (!use.Face) return nullptr;
  FT_Face face = use.Face;
  if (FreeTypeLibrary().FT_Set_Pixel_Sizes(face, 0, FT_UInt(font_.PixelHeight())) != 0) return nullptr;
  const FT_UInt index = FreeTypeLibrary().FT_Get_Char_Index(face, FT_ULong(code));
  if (index == 0) return nullptr;  // the font lacks the character
  if (FreeTypeLibrary().FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return nullptr;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
  // The synthetic styles as the glyph rasterizer gives them (FreeType's own strengths).
  if (use.SyntheticBold) {
    const FT_Pos strength = FreeTypeLibrary().FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24;
    FreeTypeLibrary().FT_Outline_EmboldenXY(&slot->outline, strength, strength);
  }
  if (use.SyntheticSlant) {
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
    FreeTypeLibrary().FT_Outline_Transform(&slot->outline, &shear);
  }
  const FT_Outline& o = slot->outline;
  if (o.n_contours <= 0 || o.n_points <= 0) return nullptr;
  auto strokes = std::make_unique<TStrokeCollection>();
  StrokeWriter writer(*strokes, precision_);
  int first = 0;
  for (int c = 0; c < o.n_contours; ++c) {
    const int last = o.contours[c];
    if (last < first || last >= o.n_points) break;
    WalkContour(o, first, last, writer);
    first = last + 1;
  }
  return strokes;
}

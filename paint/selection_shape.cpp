/*
 * Turns a selection's shape into a comma-separated text and back, and applies shapes to pictures.
 * SelectionShapeText writes the marker, kind, width and height, plus a point count and coordinates
 * for a region; ReadSelectionShapeText reads the same order and builds a region clipped to the
 * picture. MaskPictureAlpha uses such a region to set alpha, and RotateSelectionPoints turns and
 * scales the outline's points.
 */
#include "paint/selection_shape.h"

#include <algorithm>
#include <cmath>

#include "platform/numeric.h"

namespace {

// The reader compares 9 characters and then drops 10, the marker and its comma, so a marker of
// another length needs both numbers changed.
constexpr const char* kMarker = "KELMask30";
// No coordinate of a pasted shape goes beyond this: a region stays a bounded number of rows.
constexpr int kShapeNumberLimit = 32767;

// The fields of a shape text, read from the front.
class FieldReader {
 public:
  explicit FieldReader(std::string text) : text_(std::move(text)) {}
  // Stops at the end of the text, so a short text makes the next read fail instead of running past
  // it.
  void Drop(size_t n) { at_ = std::min(text_.size(), at_ + n); }
  // The next single character as a digit.
  std::optional<int> Digit() const {
    if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return std::nullopt;
    return text_[at_] - '0';
  }
  // The text up to the next "," (dropped with it) as a whole number.
  std::optional<int> Number() {
    // A field without a closing comma is refused, the last one included, which is why the writer
    // ends with a comma. Leading spaces and one sign are accepted: " -12," gives -12.
    const size_t comma = text_.find(',', at_);
    if (comma == std::string::npos) return std::nullopt;
    std::string field = text_.substr(at_, comma - at_);
    at_ = comma + 1;
    const size_t first = field.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    field = field.substr(first);
    size_t i = 0;
    bool negative = false;
    if (field[0] == '-' || field[0] == '+') {
      negative = field[0] == '-';
      i = 1;
    }
    if (i >= field.size()) return std::nullopt;
    long value = 0;
    for (; i < field.size(); ++i) {
      if (field[i] < '0' || field[i] > '9') return std::nullopt;
      value = value * 10 + (field[i] - '0');
      // Checked after each digit, so a long run of digits stops before the value can overflow;
      // 32768 is already refused.
      if (value > kShapeNumberLimit) return std::nullopt;
    }
    return int(negative ? -value : value);
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

}  // namespace

std::string SelectionShapeText(int kind, int width, int height, const std::vector<TPoint>& points) {
  std::string s = std::string(kMarker) + ",";
  auto add = [&s](int v) { s += std::to_string(v) + ","; };
  add(kind);
  add(width);
  add(height);
  if (kind == kShapeRegion) {
    add(int(points.size()));
    for (const TPoint& p : points) {
      add(p.X);
      add(p.Y);
    }
  }
  return s;
}

// An ellipse uses only the box and a region only the points; nothing is clipped here.
std::optional<TRegion> SelectionShapeRegion(int kind, const TRect& box, const std::vector<TPoint>& points) {
  if (kind == kShapeEllipse) return TRegion::Ellipse(box);
  if (kind == kShapeRegion) return TRegion::Polygon(points, TFillMode::fmWinding);
  return std::nullopt;
}

// Fills the result as far as the text can be read: Marker is set even if the rest is damaged, and
// points read before a bad field are kept. Region is assigned only once every field it needs has
// been read.
TShapeTextRead ReadSelectionShapeText(const std::string& text, int pictureWidth, int pictureHeight) {
  TShapeTextRead out;
  if (text.compare(0, 9, kMarker) != 0) return out;
  out.Marker = true;
  FieldReader r(text);
  r.Drop(10);
  const std::optional<int> code = r.Digit();
  if (!code) return out;
  out.Kind = *code;
  // Digit does not advance, so this skips the kind and its comma; the kind therefore has to be a
  // single digit.
  r.Drop(2);
  const std::optional<int> width = r.Number();
  if (!width) return out;
  out.Width = *width;
  const std::optional<int> height = r.Number();
  if (!height) return out;
  out.Height = *height;
  const TRect picture{0, 0, std::max(0, pictureWidth), std::max(0, pictureHeight)};
  if (out.Kind == kShapeEllipse) {
    out.Region = TRegion::Combine(TRegion::Ellipse({0, 0, out.Width, out.Height}), TRegion::FromRect(picture),
                                  TRegionCombine::rcAnd);
  } else if (out.Kind == kShapeRegion) {
    const std::optional<int> count = r.Number();
    if (!count || *count < 0) return out;
    // Caps the count given by the text; pairs beyond the cap are not read.
    const int n = std::min(*count, kMaxObjectPoints);
    for (int i = 0; i < n; ++i) {
      const std::optional<int> x = r.Number();
      if (!x) return out;
      const std::optional<int> y = r.Number();
      if (!y) return out;
      out.Points.push_back({*x, *y});
    }
    out.Region = TRegion::Combine(TRegion::Polygon(out.Points, TFillMode::fmWinding), TRegion::FromRect(picture),
                                  TRegionCombine::rcAnd);
  }
  return out;
}

// Changes only the top byte, alpha, so colours survive outside the mask. Without a mask the whole
// picture becomes opaque, or stays as it is with keepAlpha.
void MaskPictureAlpha(TBitmap32& picture, const TRegion* mask, bool keepAlpha) {
  const int w = picture.Width(), h = picture.Height();
  for (int y = 0; y < h; ++y) {
    TColor32* row = picture.ScanLine(y);
    if (!mask) {
      if (!keepAlpha)
        for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
      continue;
    }
    // Walk the row's spans: clear up to each span, then keep or make opaque inside it.
    int x = 0;
    // Needs the spans from left to right, with Right exclusive: in a row of 10, a span 3 to 6
    // clears 0 to 2, treats 3 to 5 as inside and clears 6 to 9.
    for (const TSpan& span : mask->Row(y)) {
      const int l = std::clamp(span.Left, 0, w), r = std::clamp(span.Right, 0, w);
      for (; x < l; ++x) row[x] &= 0x00FFFFFFu;
      if (!keepAlpha)
        for (int i = std::max(x, l); i < r; ++i) row[i] |= 0xFF000000u;
      x = std::max(x, r);
    }
    for (; x < w; ++x) row[x] &= 0x00FFFFFFu;
  }
}

// Reads unrotated points from precise and writes image pixels to points, while rect is in zoomed
// pixels. A magnification of 0 or less counts as 1.
void RotateSelectionPoints(TObjectPoints& points, const TObjectPrecisePoints& precise, int count, TFloatRect& rect,
                           double magnification, double scale, double angle) {
  const double m = magnification > 0 ? magnification : 1.0;
  const double theta = angle * M_PI / 180.0;
  const double c = std::cos(theta), s = std::sin(theta);
  // The middle of rect in image pixels: 0 to 100 at magnification 2 gives 25. Rotation uses it
  // rounded, scaling unrounded.
  const double fx = (std::abs(double(rect.Right) - rect.Left) / 2 + rect.Left) / m;
  const double fy = (std::abs(double(rect.Bottom) - rect.Top) / 2 + rect.Top) / m;
  const int64_t cx = Round(fx), cy = Round(fy);
  int64_t left = Round(rect.Left), top = Round(rect.Top), right = Round(rect.Right), bottom = Round(rect.Bottom);
  const int n = std::clamp(count, 0, kMaxObjectPoints);
  for (int i = 0; i < n; ++i) {
    const TDoublePoint& d = precise[size_t(i)];
    int64_t X = Round(c * (d.X - double(cx))) - Round(s * (d.Y - double(cy))) + cx;
    int64_t Y = Round(s * (d.X - double(cx))) + Round(c * (d.Y - double(cy))) + cy;
    X = Round(fx + scale * (double(X) - fx));
    Y = Round(fy + scale * (double(Y) - fy));
    points[size_t(i)] = {int(X), int(Y)};
    const int64_t px = Trunc(double(X) * m), py = Trunc(double(Y) * m);
    // rect starts from its old edges and only grows to take in the new points, so it never shrinks
    // here.
    left = std::min(left, px);
    top = std::min(top, py);
    right = std::max(right, px);
    bottom = std::max(bottom, py);
  }
  rect = {float(left), float(top), float(right), float(bottom)};
}

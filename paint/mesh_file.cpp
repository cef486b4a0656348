/*
 * Reads a text mesh into cells and vertex positions, draws its cells onto bitmaps, finds the cell
 * under a point, and separately renders a grey distance pattern and lays a coloured mesh over an
 * image. LoadMeshFile gathers the bytes and hands them to ParseMesh, which sets the loaded flag
 * only after its checks pass; drawing and hit testing return early without that flag. Vertex
 * numbers count from 1 while the positions table is indexed from 0. SeedFeaturePoints must fill
 * the feature table before BuildPictureStatic can paint from it. ComposeMesh expects dark lines on
 * white, which is what DrawCells paints.
 */
#include "paint/mesh_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "paint/canvas.h"
#include "platform/binary_file.h"
#include "platform/messages.h"
#include "platform/numeric.h"
#include "platform/random.h"

namespace {

const char* const kGeneratorsMissing =
    "Error: \"[Number of Generators]\" expected, but end of file found. Mesh could not be loaded";
const char* const kVerticesMissing =
    "Error: \"[Number of vertices]\" expected, but end of file found. Mesh could not be loaded";
const char* const kHashMissing = "Error: \"#\" expected, but end of file found. Mesh could not be loaded";
const char* const kPositionsMissing =
    "Error: \"[Positions Vertices]\" expected, but end of file found. Mesh could not be loaded";

std::string Beyond(const std::string& what, int limit) {
  return "Error: the mesh has more " + what + " than the " + std::to_string(limit) +
         " it can hold. Mesh could not be loaded";
}

// The file as lines, line ends of either kind.
class Lines {
 public:
  explicit Lines(const std::string& text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  std::string Next() {
    // A missing line end gives npos, the largest size_t, so the minimum turns it into the text's
    // end and an unterminated last line is still returned whole.
    const size_t end = std::min(text_.find('\n', pos_), text_.size());
    std::string line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // After an unterminated last line this lands one past the text's size, which AtEnd also counts
    // as the end. Callers must ask AtEnd before Next, because substr throws when it starts beyond
    // the size.
    pos_ = end + 1;
    return line;
  }
  // Skips lines up to and including the marker; false at the end of the text.
  bool SkipTo(const char* marker) {
    // The whole line has to equal the marker, so a trailing blank or another letter case makes it
    // an ordinary skipped line.
    while (!AtEnd())
      if (Next() == marker) return true;
    return false;
  }

 private:
  // Held by reference, so the string must outlive this object.
  const std::string& text_;
  size_t pos_ = 0;
};

// A decimal integer at the start of the line (leading blanks allowed, the rest ignored when it
// follows a blank, as the count lines are read).
int ToInt(const std::string& line, bool restIgnored) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  const size_t start = i;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
  const size_t digits = i;
  int64_t value = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
    value = value * 10 + (line[i] - '0');
    // Testing after every digit keeps the value far below the 64-bit limit however long the number
    // is. The sign is applied later, so -2147483648 is refused as well.
    if (value > 0x7FFFFFFF) throw EMeshConvertError("'" + line + "' is not a valid integer value");
    ++i;
  }
  size_t rest = i;
  if (!restIgnored)
    while (rest < line.size() && (line[rest] == ' ' || line[rest] == '\t')) ++rest;
  // With restIgnored "12 cells" reads as 12 but "12cells" is refused; without it only blanks may
  // follow the digits.
  const bool clean = restIgnored ? (i == line.size() || line[i] == ' ' || line[i] == '\t') : rest == line.size();
  // No digits at all covers an empty line, a line of blanks and a lone sign. Past this test the
  // line has a digit, so line[start] below is in range.
  if (i == digits || !clean) throw EMeshConvertError("'" + line + "' is not a valid integer value");
  return int(line[start] == '-' ? -value : value);
}

// Carries a message from any depth of ParseMesh to its own handler, which returns it as text.
// EMeshConvertError is kept apart from it and travels on to the caller.
struct Failure {
  std::string message;
};

}  // namespace

std::string ParseMesh(const std::string& text, MeshData& mesh) {
  mesh = MeshData{};
  Lines lines(text);
  try {
    if (!lines.SkipTo("[Number of Generators]")) throw Failure{kGeneratorsMissing};
    // Reading the count at the end of the file gives nothing to loop over.
    const int n = lines.AtEnd() ? 0 : ToInt(lines.Next(), true);
    if (n > MeshData::kMaxCells) throw Failure{Beyond("cells", MeshData::kMaxCells)};
    if (n < 0) throw Failure{"Error: the mesh declares " + std::to_string(n) + " cells. Mesh could not be loaded"};
    if (!lines.SkipTo("[Number of vertices]")) throw Failure{kVerticesMissing};
    const int vertexCount = lines.AtEnd() ? 0 : ToInt(lines.Next(), true);
    if (vertexCount > MeshData::kMaxVertices) throw Failure{Beyond("vertices", MeshData::kMaxVertices)};
    // Only the upper limit is tested here; the vertex numbers of the cells are later checked
    // against the positions actually read.
    mesh.declaredVertices = vertexCount;
    if (!lines.SkipTo("#")) throw Failure{kHashMissing};
    for (;;) {
      if (lines.AtEnd()) throw Failure{kHashMissing};
      const std::string first = lines.Next();
      // This "#" stands where a generator's x would be, so it closes the whole cell section,
      // unlike the two inside a block that each close one list.
      if (first == "#") break;
      if (int(mesh.cells.size()) == MeshData::kMaxCells) throw Failure{Beyond("cells", MeshData::kMaxCells)};
      MeshCell cell;
      cell.generator.X = ToInt(first, false);
      if (lines.AtEnd()) throw Failure{kHashMissing};
      cell.generator.Y = ToInt(lines.Next(), false);
      for (;;) {
        if (lines.AtEnd()) throw Failure{kHashMissing};
        const std::string line = lines.Next();
        if (line == "#") break;
        if (int(cell.firstList.size()) == MeshData::kMaxFirstList)
          throw Failure{Beyond("entries in a cell's first list", MeshData::kMaxFirstList)};
        cell.firstList.push_back(ToInt(line, false));
      }
      for (;;) {
        if (lines.AtEnd()) throw Failure{kHashMissing};
        const std::string line = lines.Next();
        if (line == "#") break;
        if (int(cell.vertices.size()) == MeshData::kMaxCellVertices)
          throw Failure{Beyond("vertices in a cell", MeshData::kMaxCellVertices)};
        cell.vertices.push_back(ToInt(line, false));
        if (lines.AtEnd()) throw Failure{kHashMissing};
      }
      // Closes the outline: 3, 7, 9 becomes 3, 7, 9, 3, so CellAt can take each neighbouring pair
      // as an edge. The limit above counts entries before this extra one.
      if (!cell.vertices.empty()) cell.vertices.push_back(cell.vertices.front());
      mesh.cells.push_back(std::move(cell));
    }
    // Surplus blocks are accepted: with 5 declared, 4 blocks fail, while 6 load and the sixth
    // stays in the table beyond cellCount.
    if (n > int(mesh.cells.size()))
      throw Failure{"Error: the mesh declares " + std::to_string(n) + " cells but holds " +
                    std::to_string(mesh.cells.size()) + ". Mesh could not be loaded"};
    if (!lines.SkipTo("[Positions Vertices]")) throw Failure{kPositionsMissing};
    for (;;) {
      if (lines.AtEnd()) throw Failure{kHashMissing};
      const std::string line = lines.Next();
      if (line == "#") break;
      if (int(mesh.positions.size()) == MeshData::kMaxVertices)
        throw Failure{Beyond("vertices", MeshData::kMaxVertices)};
      TPoint p;
      p.X = ToInt(line, false);
      if (lines.AtEnd()) throw Failure{kHashMissing};
      p.Y = ToInt(lines.Next(), false);
      mesh.positions.push_back(p);
    }
    // This has to wait until the positions are read, since the cells come first in the text. Only
    // the declared cells are checked, so loops over the cells must stop at cellCount.
    for (int k = 0; k < n; ++k)
      for (int v : mesh.cells[size_t(k)].vertices)
        if (v < 1 || v > int(mesh.positions.size()))
          throw Failure{"Error: cell " + std::to_string(k + 1) + " names vertex " + std::to_string(v) +
                        ", which the mesh does not have. Mesh could not be loaded"};
    mesh.cellCount = n;
    mesh.loaded = true;
    return {};
  } catch (const Failure& f) {
    // Drops the half-filled tables, so a failed parse leaves neither partial data nor the previous
    // mesh.
    mesh = MeshData{};
    return f.message;
  } catch (...) {
    // Conversion and memory errors get the same clean-up before they go on to the caller.
    mesh = MeshData{};
    throw;
  }
}

bool LoadMeshFile(const std::string& fileName, MeshData& mesh) {
  BinaryFile in;
  try {
    in.Open(fileName, BinaryFile::Mode::Read);  // a plain file only: a FIFO would wait for ever
  } catch (const EInOutError&) {
    // ParseMesh is not reached on this path, so the earlier mesh has to be cleared here.
    mesh = MeshData{};
    throw;
  }
  std::string text;
  char buffer[65536];
  for (size_t got; (got = in.ReadSome(buffer, sizeof buffer)) > 0;) {
    text.append(buffer, got);
    // Checked after each chunk, so the text outgrows the limit by at most one buffer before
    // reading stops.
    if (text.size() > MeshData::kMaxFileBytes) {
      mesh = MeshData{};
      Messages().Alert("Mesh", "Error: the mesh file is too large. Mesh could not be loaded");
      return false;
    }
  }
  const std::string failure = ParseMesh(text, mesh);
  if (!failure.empty()) Messages().Alert("Mesh", failure);
  return failure.empty();
}

TPoint MeshPoint(const TPoint& vertex, int width, int height) {
  // Flips y, since mesh coordinates grow upward and picture rows downward. Vertex (250, 250) on an
  // 800 x 600 picture gives x = 200 and y = 600 - 150 = 450; a vertex at y 0 gives 600, just below
  // the last row.
  return {int(Trunc(double(width) * vertex.X / 1000.0)), int(Trunc(height - double(height) * vertex.Y / 1000.0))};
}

namespace {

// Every cell as a polygon with a black pen of width 1 and a solid brush of the cell's colour,
// or white for all of them.
void DrawCellPolygons(const MeshData& mesh, TBitmap32& bitmap, bool cellColors) {
  if (!mesh.loaded || bitmap.Empty()) return;
  TCanvas& canvas = bitmap.Canvas();
  // These settings stay on the bitmap's canvas after the call.
  canvas.Pen.Color = clBlack;
  canvas.Pen.Width = 1;
  canvas.Brush.Color = clWhite;
  canvas.Brush.Style = bsSolid;
  std::vector<TPoint> polygon;
  for (int k = 0; k < mesh.cellCount && k < int(mesh.cells.size()); ++k) {
    if (cellColors) canvas.Brush.Color = mesh.cells[size_t(k)].color;
    polygon.clear();
    for (int v : mesh.cells[size_t(k)].vertices)
      if (v >= 1 && v <= int(mesh.positions.size()))
        polygon.push_back(MeshPoint(mesh.positions[size_t(v - 1)], bitmap.Width(), bitmap.Height()));
    if (polygon.size() >= 2) canvas.Polygon(polygon);
  }
  // One notification after the last cell rather than one per polygon.
  bitmap.NotifyChange();
}

// Which side of the line a -> b the point p lies on: > 0 left, < 0 right, 0 on it.
double Side(double ax, double ay, double bx, double by, double px, double py) {
  // The cross product of b - a and p - a. For a = (0, 0), b = (10, 0), p = (3, 5) it is 10 * 5 - 0
  // = 50, so p is on the left with y pointing up.
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

}  // namespace

void DrawCells(const MeshData& mesh, TBitmap32& bitmap) { DrawCellPolygons(mesh, bitmap, false); }

void DrawColoredCells(const MeshData& mesh, TBitmap32& bitmap) { DrawCellPolygons(mesh, bitmap, true); }

int CellAt(const MeshData& mesh, double x, double y) {
  if (!mesh.loaded) return -1;
  int nearest = -1;
  double best = 0;
  for (int k = 0; k < mesh.cellCount && k < int(mesh.cells.size()); ++k) {
    const TPoint& g = mesh.cells[size_t(k)].generator;
    const double d = (g.X - x) * (g.X - x) + (g.Y - y) * (g.Y - y);
    // Squared distances order the cells just as real ones would, and the strict comparison lets
    // the first of equally near generators win.
    if (nearest < 0 || d < best) {
      nearest = k;
      best = d;
    }
  }
  if (nearest < 0) return -1;
  const MeshCell& cell = mesh.cells[size_t(nearest)];
  const double gx = cell.generator.X, gy = cell.generator.Y;
  // The vertex list repeats its first vertex, so consecutive entries are the cell's edges.
  for (size_t i = 0; i + 1 < cell.vertices.size(); ++i) {
    const int a = cell.vertices[i], b = cell.vertices[i + 1];
    if (a < 1 || b < 1 || a > int(mesh.positions.size()) || b > int(mesh.positions.size())) continue;
    const TPoint& pa = mesh.positions[size_t(a - 1)];
    const TPoint& pb = mesh.positions[size_t(b - 1)];
    const double s1 = Side(x, y, gx, gy, pa.X, pa.Y), s2 = Side(x, y, gx, gy, pb.X, pb.Y);
    const double s3 = Side(pa.X, pa.Y, pb.X, pb.Y, x, y), s4 = Side(pa.X, pa.Y, pb.X, pb.Y, gx, gy);
    // Each segment must have its ends strictly on opposite sides of the other, so a point on an
    // edge still counts as inside. With generator (500, 500), point (900, 500) and edge (800, 300)
    // to (800, 700), s1 and s2 are 80000 and -80000, s3 and s4 are -40000 and 120000, so the
    // result is -1.
    if (((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) && ((s3 > 0 && s4 < 0) || (s3 < 0 && s4 > 0))) return -1;
  }
  return nearest + 1;
}

void SeedFeaturePoints(FeaturePoints& points) {
  ProgramRandom().SetSeed(uint32_t(Random(0x7FFFFFFF)));
  points.assign(64 * 64, TPoint{});
  for (int c = 0; c < 64; ++c)
    for (int r = 0; r < 64; ++r) {
      TPoint& p = points[size_t(r * 64 + c)];
      // Keeps the point within its own grid cell: column 2 with a draw of 0.5 gives 2.5 * 1024 =
      // 2560.
      p.X = int(Round((c + RandomDouble()) * 1024));
      p.Y = int(Round((r + RandomDouble()) * 1024));
    }
}

TBitmap32 BuildPictureStatic(const FeaturePoints& points, int width, int height, int size) {
  TBitmap32 b(std::max(width, 0), std::max(height, 0));
  // A table of the wrong size, or a size of 0 that would divide by zero below, returns the bitmap
  // unpainted.
  if (points.size() != 64 * 64 || size == 0) return b;
  // Grid units covered by each `size` pixels, shrinking as the picture grows: a width of 800
  // rounds to 1 and gives 824, while 6144 gives 1024 - 1200 = -176.
  const int64_t a = 1024 - 200 * Round(width / 1024.0), bv = 1024 - 200 * Round(height / 1024.0);
  // The remainder of a negative number is negative in C++, so 64 is added before the second one:
  // -1 becomes 63.
  auto wrap = [](int64_t v) { return int(((v % 64) + 64) % 64); };
  for (int i = 0; i < b.Height(); ++i) {
    TColor32* row = b.ScanLine(i);
    const int64_t y = Round(double(bv) * (double(i) / size + 3));
    for (int j = 0; j < b.Width(); ++j) {
      const int64_t x = Round(double(a) * (double(j) / size + 3));
      uint32_t f1 = 100000, f2 = 100000;
      for (int rr = 0; rr < 4; ++rr)
        for (int cc = 0; cc < 4; ++cc) {
          const TPoint& p = points[size_t(wrap(y / 1024 - 1 + rr) * 64 + wrap(x / 1024 - 1 + cc))];
          const int64_t dx = x - p.X, dy = y - p.Y;
          const uint32_t d = uint32_t(dx * dx + dy * dy) >> 10;
          // Keeps the two smallest distances; a new nearest pushes the old nearest into second
          // place.
          if (d < f1) {
            f2 = f1;
            f1 = d;
          } else if (d < f2) {
            f2 = d;
          }
        }
      // Equal distances give 0, the black border between two features. With f1 = 200 and f2 = 456
      // the root of 256 / 1024 is 0.5, which becomes grey 128; differences of 1024 or more are
      // capped at white.
      const int v = int(Round(std::min(std::fabs(std::sqrt((double(f2) - double(f1)) / 1024.0)), 1.0) * 255));
      row[j] = MakeColor32(uint8_t(v), uint8_t(v), uint8_t(v));
    }
  }
  return b;
}

void ComposeMesh(TBitmap32& target, const TBitmap32& cells, TColor32 color) {
  if (target.Empty()) return;
  TBitmap32 work(target.Width(), target.Height());
  work.ClearToColor(color | 0xFF000000u);
  for (int y = 0; y < work.Height(); ++y) {
    TColor32* row = work.ScanLine(y);
    for (int x = 0; x < work.Width(); ++x) {
      // Where the cell picture is smaller than the target, 0 stands in for the inverted pixel and
      // the target shows through unchanged.
      const TColor32 m = x < cells.Width() && y < cells.Height() ? ~cells.Pixel(x, y) : 0;
      // The weights add up to 256, so an inverted black line yields exactly 255 and inverted white
      // yields 0.
      const uint32_t intensity = (61u * RedOf(m) + 174u * GreenOf(m) + 21u * BlueOf(m)) / 256u;
      row[x] = (row[x] & 0x00FFFFFFu) | (intensity << 24);
    }
  }
  work.SetDrawMode(dmBlend);
  work.SetMasterAlpha(255);
  work.DrawToAt(target, 0, 0);
}

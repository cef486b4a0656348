#pragma once
// Mesh files (".msh"): a polygon mesh whose cells the mesh overlay draws over a picture. A text
// file of whole-line markers and one decimal integer per line:
//
//   [Number of Generators]   then the cell count
//   [Number of vertices]     then the vertex count
//   #                        then per cell: generator x, generator y, an index list ended by
//                            "#", the cell's vertex numbers in polygon order ended by "#";
//                            a "#" in place of the next x ends the cells
//   [Positions Vertices]     then x and y of vertex 1, 2, ... until "#"
//
// Lines before each marker are comments. Coordinates are thousandths of the picture, y from the
// bottom. The tables have fixed capacities; a file beyond them is refused, as is a vertex
// number that names no vertex.

#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "paint/geometry.h"
#include "platform/errors.h"

// A number line that holds no integer.
class EMeshConvertError : public Exception {
 public:
  using Exception::Exception;
};

struct MeshCell {
  TPoint generator;            // thousandths
  TColor color = 0xFFFFFF;     // white once loaded
  std::vector<int> firstList;  // kept, never read
  std::vector<int> vertices;   // vertex numbers from 1, closed by the first again
};

struct MeshData {
  static constexpr int kMaxCells = 1000;
  static constexpr int kMaxVertices = 2000;
  static constexpr int kMaxFirstList = 149;
  static constexpr int kMaxCellVertices = 147;
  static constexpr size_t kMaxFileBytes = 16u << 20;

  bool loaded = false;
  int cellCount = 0;              // as declared; what the drawing loops over
  int declaredVertices = 0;       // stored, not used
  std::vector<MeshCell> cells;    // the blocks read, at least cellCount of them when loaded
  std::vector<TPoint> positions;  // vertex 1 at index 0, thousandths
};

// Reads mesh text into mesh. Returns an empty string on success, else the message that tells
// why the mesh could not be loaded (mesh is then not loaded, its cell count 0). Throws
// EMeshConvertError for a number line that is no integer.
std::string ParseMesh(const std::string& text, MeshData& mesh);

// Loads a mesh file; a failure's message goes to the message service. A missing or unreadable
// file raises EInOutError, a bad number EMeshConvertError. True when the mesh loaded.
bool LoadMeshFile(const std::string& fileName, MeshData& mesh);

// Where vertex (vx, vy) lands on a width x height picture.
TPoint MeshPoint(const TPoint& vertex, int width, int height);

// Every cell of a loaded mesh as a polygon: black outline of width 1, solid white inside.
// Nothing without a loaded mesh.
void DrawCells(const MeshData& mesh, TBitmap32& bitmap);

// The viewer's tile: every cell of a loaded mesh filled with its own colour and outlined in
// black. Nothing without a loaded mesh.
void DrawColoredCells(const MeshData& mesh, TBitmap32& bitmap);

// The cell under a point given in thousandths (y from the bottom): the cell, numbered from 1,
// whose generator is nearest (the first of equals), or -1 when the mesh is not loaded or the
// segment from the point to that generator properly crosses one of the cell's edges (the point
// lies outside the cell it is nearest to).
int CellAt(const MeshData& mesh, double x, double y);

// "Fuzzy Polygon": one feature point in each 1024 x 1024 cell of a 64 x 64 grid, entry (row r,
// column c) at r x 64 + c.
using FeaturePoints = std::vector<TPoint>;
// Refills the table. The generator is first reseeded with one draw from itself, so a fixed
// program seed repeats the pattern and the next call differs.
void SeedFeaturePoints(FeaturePoints& points);
// The grey picture of the pattern at mesh size `size` (10..50): dark where two feature cells
// meet, light inside them. Grid positions wrap around the 64 x 64 table, also for the negative
// scale of very large pictures.
TBitmap32 BuildPictureStatic(const FeaturePoints& points, int width, int height, int size);

// The mesh colour over target: opaque where `cells` is black (the lines), fading to clear where
// it is white, by the intensity of the inverted cell picture.
void ComposeMesh(TBitmap32& target, const TBitmap32& cells, TColor32 color);

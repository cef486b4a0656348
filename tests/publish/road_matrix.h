#pragma once
// The road matrix: every road that writes or imports a picture, crossed with the choices it
// offers and a shared set of fixtures, each cell checked against an outside reading of what it
// wrote. The fixtures are built once per run; every road's cells write their files first and
// one Pillow process (road_matrix_read.py) reads them all back, with a parse of each icon
// image's own colour table, XOR colours and AND bits. A failure names its cell as
// "road x choice x fixture".

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "paint/bitmap32.h"
#include "tests/support/test_support.h"

namespace road_matrix {

// What a fixture pixel is: an opaque colour, transparent (black under AND 1 in an icon),
// inverting the screen (white under AND 1) or partly transparent (a soft edge).
enum class Px : uint8_t { Opaque, Clear, Invert, Soft };

// The colour a fixture hides under alpha 0 where it can (32-bit pictures): nobody ever saw it,
// so no road may show it.
constexpr uint32_t kHidden = 0xFF00FF;
// The flat colour, which every kernel must keep.
constexpr uint32_t kFlat = 0xC86432;  // (200, 100, 50)
// The soft disc's colour.
constexpr uint32_t kDiscBlue = 0x1E78DC;  // (30, 120, 220)

struct Picture {
  int w = 0, h = 0;
  int bpp = 32;                // what the fixture's icon file stores: 4, 8 or 32
  std::vector<uint32_t> argb;  // 0xAARRGGBB; masked pixels as the icon file reads (RGB 0)
  std::vector<Px> kind;
  uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(w) + size_t(x)]; }
  Px KindAt(int x, int y) const { return kind[size_t(y) * size_t(w) + size_t(x)]; }
  int Colours() const;  // distinct RGB of the opaque pixels
};

struct Fixture {
  std::string name;
  std::vector<Picture> images;
  bool masked = false;  // has transparent or inverting pixels
};

// The fixtures, built once:
//   flat     48 x 48, one opaque colour, 8 bits
//   full16   32 x 32, 4 bits, 16 colours of which none is black or white, 3 transparent columns
//   mask16   16 x 16, 4 bits, the standard 16 colours (black and white among them) around 16
//            transparent and 16 inverting pixels
//   r200     32 x 32, 8 bits, 200 random colours, 16 transparent and 16 inverting pixels
//   r254     the same with 254 colours: with black and white the table is full
//   two      a 16-colour (mask16) and a 256-colour (r200) image in one icon
//   disc     48 x 48, 32 bits, a blue disc with soft edges on alpha 0 hiding kHidden
//   r256     32 x 32, 256 close shades, each on 4 pixels (a picture file only)
//   twodark  32 x 32, 4 bits, dark red and dark blue (neither black nor white) around 128
//            transparent and 128 inverting pixels
//   ring     32 x 32, 32 bits, an opaque disc whose outer ring has alpha 1 (an almost clear
//            edge, as other programs write it), on alpha 0
const Fixture& Flat();
const Fixture& Full16();
const Fixture& Mask16();
const Fixture& Random200();
const Fixture& Random254();
const Fixture& TwoImages();
const Fixture& Disc();
const Fixture& Random256();
const Fixture& TwoDark();
const Fixture& Ring();

// The fixture as an icon file of its own bytes (each image at its bpp, AND mask set under
// transparent and inverting pixels).
std::vector<uint8_t> IconFile(const Fixture& f);
// The fixture's first image as raw RGBA bytes (for Pillow to write as a picture file).
std::vector<uint8_t> RawRgba(const Picture& p);

// One image as read back.
struct ReadImage {
  int w = 0, h = 0;
  std::vector<uint32_t> pil;  // Pillow's RGBA, 0xAARRGGBB
  bool own = false;           // the own parse of an icon image's bitmap is there
  int bpp = 0, table = 0, hotX = 0, hotY = 0, resourceKind = 0;
  bool tableHasBlack = true;
  std::vector<uint32_t> xorRgb;  // 0xRRGGBB
  std::vector<uint8_t> alpha;    // 32-bit images' own alpha
  std::vector<bool> andBit;
  uint32_t Pil(int x, int y) const { return pil[size_t(y) * size_t(w) + size_t(x)]; }
  size_t At(int x, int y) const { return size_t(y) * size_t(w) + size_t(x); }
};

struct ReadFile {
  std::string error;
  std::string format;  // Pillow's name of a picture's format
  std::string mode;
  int table = 0;  // a palette picture's table size
  std::vector<ReadImage> images;
};

// What a cell's target keeps of the document.
struct Keeps {
  bool colours = true;        // every opaque pixel's colour exactly
  bool transparency = true;   // the transparent set (and inverting pixels white under AND 1)
  bool softAlpha = false;     // partial alpha as it is
  uint32_t paper = 0x808080;  // what masked pixels show where transparency is not kept
  // Save's Yes to "transparent GIF / PNG?" makes opaque pixels of the paper colour transparent
  // too.
  bool paperClear = false;
  // A 32-bit image or a picture holds no inverting pixels: they become clear (alpha at most 1).
  bool invertingClear = false;
};

// A cell: its name, the file its road wrote, how to read it and its check, which gives ""
// when the cell holds or what is wrong.
struct Cell {
  std::string name;
  std::string file;
  std::string kind;  // ico, cur, ani, icl, picture, frames (every image of an animation)
  std::function<std::string(const ReadFile&)> check;
};

// The cells of one road. Add them as the road writes; Check reads every file in one Pillow
// run and reports each failing cell by name. FailingCells lists them for a summary.
class Matrix {
 public:
  explicit Matrix(std::string road) : road_(std::move(road)) {}
  void Add(Cell cell) { cells_.push_back(std::move(cell)); }
  // A cell whose road failed before writing anything.
  void Failed(const std::string& name, const std::string& why);
  void Check(const TempDir& dir);
  size_t size() const { return cells_.size() + early_.size(); }

 private:
  std::string road_;
  std::vector<Cell> cells_;
  std::vector<std::pair<std::string, std::string>> early_;
};

// Writes picture files with Pillow: name -> picture, in one run.
void WritePictures(const TempDir& dir, const std::vector<std::pair<std::string, const Picture*>>& pictures);

// Checks, each "" when it holds.
// An image of the same size as `src`, read by Pillow and, for icons, by the own parse.
std::string SameImage(const Picture& src, const ReadImage& out, const Keeps& keeps);
// A file's images against a fixture's (count, sizes, then SameImage on each).
std::string SameFile(const Fixture& src, const ReadFile& out, const Keeps& keeps);
// Fewer colours than the picture holds, no dithering: each source colour becomes one colour.
std::string OneColourPerColour(const Picture& src, const ReadImage& out);
// The flat fixture at any size: every pixel the flat colour, opaque.
std::string StaysFlat(const ReadImage& out);
// The disc at any size: the corners transparent (or under the mask), the middle opaque blue,
// no pixel showing the hidden colour, partial alpha kept when softAlpha.
std::string DiscKept(const ReadImage& out, bool softAlpha, bool masked);
// Every image of a cursor made from an icon has its hot spot at (0, 0).
std::string HotSpotsAtOrigin(const ReadFile& r);
// Every image of an icon file (type 1) has an entry with planes 1 and its bitmap's bit count,
// the words where a cursor keeps its hot spot.
std::string IconEntriesGivePlanesAndBits(const ReadFile& r);
// Problems joined with "; ", the empty ones left out.
std::string Both(const std::string& a, const std::string& b);
// No pixel shows the hidden colour.
std::string NoHiddenColour(const ReadImage& out);

std::string Hex(uint32_t rgb);

}  // namespace road_matrix

#pragma once
// The drawing device both metafile players play onto: the mapping from logical coordinates to
// the picture's pixels, the object table, the saved states, the open path and the drawing
// calls of the records, all onto the raster canvas of the paint engine. The record readers
// check the bytes; this side keeps every figure within the picture and within a budget of
// drawing work, so no file can make the player run for long.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formats/metafile_player.h"
#include "paint/bitmap32.h"
#include "paint/canvas.h"
#include "paint/freetype_text.h"
#include "paint/region.h"
#include "platform/pixels.h"

struct TDPoint {
  double X = 0;
  double Y = 0;
};

// Pen styles, brush styles and modes as the records give them.
enum : int { kPenSolid = 0, kPenNull = 5, kPenInsideFrame = 6 };
enum : int { kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2 };
enum : int { kMapText = 1, kMapIsotropic = 7, kMapAnisotropic = 8 };

struct TMetaPen {
  int Style = kPenSolid;
  double Width = 0;  // logical units; 0 draws one pixel wide
  TColor Color = 0;
};

struct TMetaBrush {
  int Style = kBrushSolid;
  TColor Color = 0xFFFFFF;
  int Hatch = 0;
};

// A logical font as the records describe it.
struct TMetaFont {
  double Height = 0;   // logical units: negative the em, positive the character cell, 0 the default
  int Escapement = 0;  // tenths of a degree, anticlockwise
  int Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  int Quality = 0;
  std::string Face;
};

// A rectangle in logical units (a region record's).
struct TDRect {
  TDPoint A, B;
};

enum class TMetaObjectKind : uint8_t { Free, Pen, Brush, Font, Region, Palette, Other };

struct TMetaObject {
  TMetaObject() = default;
  TMetaObject(TMetaObjectKind kind, const TMetaPen& pen, const TMetaBrush& brush)
      : Kind(kind), Pen(pen), Brush(brush) {}
  TMetaObjectKind Kind = TMetaObjectKind::Free;
  TMetaPen Pen;
  TMetaBrush Brush;
  TMetaFont Font;
  std::vector<TDRect> Rects;     // a region's
  std::vector<TColor32> Colors;  // a palette's, 0xRRGGBB
};

// Text alignment bits of the records.
enum : uint32_t { kAlignUpdateCp = 1, kAlignRight = 2, kAlignCenter = 6, kAlignBottom = 8, kAlignBaseline = 24 };
// Options of the extended text records.
enum : uint32_t { kTextOpaque = 2, kTextClipped = 4 };

struct TMetaState {
  int MapMode = kMapText;
  TDPoint WindowOrg{0, 0}, WindowExt{1, 1}, ViewportOrg{0, 0}, ViewportExt{1, 1};
  TMetaPen Pen;
  TMetaBrush Brush;
  TColor BackColor = 0xFFFFFF;
  bool OpaqueBack = true;
  TColor TextColor = 0;
  uint32_t TextAlign = 0;
  TMetaFont Font;
  bool Winding = false;
  int Rop2 = pmCopy;
  bool Clockwise = false;
  TDPoint Position{0, 0};
  // The clipping region in picture pixels (null: none). Shared and never changed in place, so
  // that thousands of saved states cost no more than their pointers.
  std::shared_ptr<const TRegion> Clip;
  // The EMF world transform (eM11, eM12, eM21, eM22, eDx, eDy), applied before the window.
  std::array<double, 6> World{1, 0, 0, 1, 0, 0};
  // The selected logical palette (null: the default palette), which bitmaps whose colour
  // tables hold palette indices look their colours up in.
  std::shared_ptr<const std::vector<TColor32>> Palette;
};

// A corner of a gradient: a logical point and its colour.
struct TGradientVertex {
  TDPoint Point;
  uint8_t R = 0, G = 0, B = 0;
};

// How logical units reach the picture. Window-to-viewport modes scale by the extents; the fixed
// modes (metric, English, twips) scale by the reference device's pixels per millimetre, with y
// up. A placeable WMF has no reference device: there every mode maps window onto viewport.
struct TMetaMappingSetup {
  bool FixedModes = false;
  double PixelsPerMmX = 96.0 / 25.4, PixelsPerMmY = 96.0 / 25.4;
  // Reference-device pixels to picture pixels: out = device * Scale + Offset.
  double ScaleX = 1, ScaleY = 1, OffsetX = 0, OffsetY = 0;
};

enum class TArcKind { Arc, Chord, Pie };

// The box, in picture coordinates, that a file's figures cover.
struct TDrawnBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty = true;
};

class TMetafileDevice {
 public:
  // A measuring device draws nothing and holds no pixels: it only gathers the box that the
  // figures would cover (their pens included), for a player that needs the drawing's extent
  // before it draws.
  TMetafileDevice(int width, int height, const TMetaMappingSetup& mapping, int64_t workBudget, bool measuring = false);

  TMetaState& State() { return state_; }
  bool Measuring() const { return measuring_; }
  const TDrawnBox& Drawn() const { return drawn_; }
  // Widens the drawn box by a destination rectangle in logical units (a bitmap record's,
  // which a measuring player does not decode).
  void MeasureLogicalBox(TDPoint a, TDPoint b) { Measure({ToPicture(a), ToPicture(b)}, 0); }
  // False once the drawing budget is spent: later figures are dropped.
  bool Spent() const { return work_ > budget_; }
  // The drawing work counted so far, in units of about one pixel filled.
  int64_t Work() const { return work_; }
  // Counts work done outside the figures (decoding a record's bitmap, each pixel far slower
  // than one filled: a file of huge bitmaps gets no more decoding than before); false once
  // spent.
  bool Charge(int64_t pixels) { return Spend(0, pixels * 8); }
  // The end of playing after `records` records: the picture drawn, or, when the file broke
  // before anything was played, the error.
  TMetafilePicture Finish(TMetafilePicture picture, int records, const char* kind);

  // Clipping to rectangles given by logical corners: keep only their pixels, or cut them out;
  // moving the region by a logical offset. Saved and restored with the states.
  void IntersectClipRect(TDPoint a, TDPoint b);
  void ExcludeClipRect(TDPoint a, TDPoint b);
  void OffsetClip(TDPoint logicalOffset);
  // The region modes of the clip records: 1 and, 2 or, 3 xor, 4 difference, 5 copy.
  enum : int { kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5 };
  // Combines the clip with rectangles in reference-device pixels (the unit of region records);
  // copying no rectangles clears the clip.
  void CombineClipRects(const std::vector<TRect>& deviceRects, int mode);
  // The open path's figures, filled by the fill mode, combined with the clip; the path goes.
  void SelectClipPath(int mode);

  // A WMF region object selected as the clip (copy mode); an index that holds no region is
  // ignored.
  void SelectClipRegion(size_t index);

  // The world transform: set, or combined with the current one (1 identity, 2 the new one
  // first, 3 the new one last, 4 set); transforms with values that are not finite are ignored.
  void ModifyWorldTransform(const std::array<double, 6>& m, int mode);

  // Saved states: RestoreState(-1) is the last saved, a positive n the n-th from the first.
  void SaveState();
  void RestoreState(int which);

  // The object table. Add takes the lowest free slot (false when the table is full); Put
  // places at an index (false outside the table).
  void SetTableSize(size_t size) { objects_.assign(size, TMetaObject{}); }
  bool AddObject(const TMetaObject& object);
  bool PutObject(size_t index, const TMetaObject& object);
  // Selecting a free slot or an index outside the table is ignored, as the device does.
  void SelectObject(size_t index);
  void SelectStockObject(uint32_t stock);
  void DeleteObject(size_t index);
  // Palettes: a palette object made the selected one (an index that holds none is ignored), or
  // the default palette again; the colours of the selected one, 0xRRGGBB.
  void SelectPalette(size_t index);
  void SelectDefaultPalette() { state_.Palette.reset(); }
  const std::vector<TColor32>& PaletteColors() const;

  // Logical to picture coordinates.
  TDPoint ToPicture(TDPoint p) const;
  // Logical to reference device (before the picture's own scale), per axis.
  TDPoint LogicalScale() const;

  void MoveTo(TDPoint p);
  void LineTo(TDPoint p);
  // With `fromCurrent` the figure starts at the current position and ends as the new one.
  void Polyline(const std::vector<TDPoint>& points, bool fromCurrent = false);
  void PolyBezier(const std::vector<TDPoint>& points, bool fromCurrent = false);
  void PolyPolyline(const std::vector<std::vector<TDPoint>>& lines);
  void PolyPolygon(const std::vector<std::vector<TDPoint>>& polygons);
  void Rectangle(TDPoint a, TDPoint b);
  void RoundRect(TDPoint a, TDPoint b, TDPoint corner);
  void Ellipse(TDPoint a, TDPoint b);
  void ArcFigure(TArcKind kind, TDPoint a, TDPoint b, TDPoint start, TDPoint end);
  void SetPixel(TDPoint p, TColor color);
  // Fills the rectangle with the brush (or by the raster operation's constant result).
  void PatBlt(TDPoint a, TDPoint b, uint32_t rop);

  // A text at a logical reference point (or the current position when the alignment says so):
  // the characters, optionally the logical distance from each to the next, the options of the
  // extended records and their rectangle (opaque fill and/or clip) in logical units.
  void Text(TDPoint reference, std::u32string_view chars, const std::vector<double>* dx = nullptr, uint32_t options = 0,
            const TDRect* rect = nullptr);

  // Paths: between Begin and End the figures above are collected instead of drawn.
  void BeginPath();
  void EndPath() { pathOpen_ = false; }
  void AbortPath() { pathOpen_ = false, path_.reset(); }
  void CloseFigure();
  void FillPath(bool fill, bool stroke);

  // A device-independent bitmap: pixels top row first; the source rectangle in those rows,
  // the destination in logical units.
  void DrawBitmap(TBitmap32& bitmap, int sx, int sy, int sw, int sh, TDPoint dest, TDPoint destSize, uint32_t rop);
  // The same bitmap blended over the picture: each source pixel weighs constantAlpha / 255,
  // times its own alpha when perPixel (its colour then already multiplied by that alpha).
  void AlphaBlend(const TBitmap32& bitmap, int sx, int sy, int sw, int sh, TDPoint dest, TDPoint destSize,
                  int constantAlpha, bool perPixel);
  // Triangles over logical vertices (indices into them), the colours of each pixel
  // interpolated between the corners' colours.
  void GradientFill(const std::vector<TGradientVertex>& vertices,
                    const std::vector<std::array<uint32_t, 3>>& triangles);
  // A rectangle between two logical corners whose colour runs from the first corner's to the
  // second's across it (left to right, or top to bottom when vertical).
  void GradientRect(const TGradientVertex& a, const TGradientVertex& b, bool vertical);

 private:
  // The finished picture, opaque.
  TBitmap32 TakePicture();
  // The pixels of the rectangle with logical corners a and b.
  TRect PixelBox(TDPoint a, TDPoint b) const;
  void SetClip(TRegion region);
  // The font of the state as the text layer takes it, and its em in picture pixels.
  TFont TextFont() const;
  int TextEm(const TFont& font) const;
  // True when the world transform turns or shears: rectangles and ellipses become polygons.
  bool Turned() const { return state_.World[1] != 0 || state_.World[2] != 0; }
  std::vector<TDPoint> TurnedEllipse(TDPoint a, TDPoint b) const;
  void CombineClip(const TRegion& region, int mode);
  struct TFigure {
    std::vector<TDPoint> Points;  // picture coordinates
    bool Closed = false;
  };

  TPoint Pixel(TDPoint logical) const;
  // Widens the drawn box by picture points grown by `grow` pixels.
  void Measure(const std::vector<TDPoint>& picturePoints, double grow);
  // Half the current pen's width in picture pixels (0 for the null pen).
  double HalfPen() const;
  static TPoint Round(TDPoint picture);
  bool Spend(int64_t rows, int64_t area);
  // A figure over the box of `points` (grown by the pen): its rows, and its pixels on the
  // picture at `perPixel` each (more for hatched brushes).
  bool SpendBox(const std::vector<TPoint>& points, int64_t perPixel = 1);
  bool SpendOutline(const std::vector<TPoint>& points, bool closed);
  bool SpendCrossings(const std::vector<std::vector<TPoint>>& polygons);
  // Rows of [top, bottom) on the picture.
  int64_t RowsOnPicture(int64_t top, int64_t bottom) const;
  void ApplyPen();
  void ApplyBrush();
  // Draws a filled figure, first painting an opaque hatch background when one is due.
  template <typename Draw>
  void Filled(const Draw& draw);
  void Stroke(const std::vector<TDPoint>& picturePoints);
  // Figures reaching far beyond the picture are drawn as polygons cut to its surroundings.
  bool Far(TPoint pixel) const;
  std::vector<TDPoint> ClipToReach(const std::vector<TDPoint>& polygon) const;
  void FillPolygons(const std::vector<std::vector<TDPoint>>& polygons, bool outline);
  std::vector<TDPoint> Flatten(const std::vector<TDPoint>& bezier, TDPoint start) const;
  std::vector<TDPoint> EllipsePoints(TDPoint a, TDPoint b) const;
  std::vector<TDPoint> ArcPoints(TDPoint a, TDPoint b, TDPoint start, TDPoint end) const;
  // The same through a turning world transform: the arc is found in logical units, then each
  // point is carried to the picture.
  std::vector<TDPoint> TurnedArcPoints(TDPoint a, TDPoint b, TDPoint start, TDPoint end) const;
  std::vector<TDPoint> TurnedRoundRect(TDPoint a, TDPoint b, TDPoint corner) const;
  // True when the world transform mirrors: arcs then turn the other way on the picture.
  bool WorldMirrors() const { return state_.World[0] * state_.World[3] - state_.World[1] * state_.World[2] < 0; }
  // A pixel of the picture that a figure may write: on the picture and inside the clip.
  bool Writable(int x, int y) const;
  // Runs `draw`, which draws a figure with the canvas's pen and brush, so that a dashed pen's
  // gaps take the background colour when the background is opaque and stay as they were when
  // it is transparent.
  template <typename Draw>
  void WithDashGaps(const Draw& draw);
  void AddToPath(const std::vector<TDPoint>& picturePoints, bool continueFigure, bool closed);

  TBitmap32 bitmap_;
  TBitmap32Target target_;
  TCanvas canvas_;
  TMetaMappingSetup mapping_;
  TMetaState state_;
  std::vector<TMetaState> saved_;
  std::vector<TMetaObject> objects_;
  bool pathOpen_ = false;
  std::optional<std::vector<TFigure>> path_;
  size_t pathPoints_ = 0;
  int64_t work_ = 0;
  int64_t budget_;
  bool measuring_ = false;
  TDrawnBox drawn_;
};

/*
 * Draws the figures of a metafile onto a 32-bit bitmap or, when measuring, only grows the box they
 * would cover. Coordinates arrive in logical units and pass through ToPicture: world transform,
 * then window and viewport, then the mapping to picture pixels. A figure then joins the open path,
 * is measured, or is charged against the work budget and drawn by the canvas or straight into the
 * bitmap's rows. Pens, brushes, fonts, clipping and the current position live in state_, which
 * SaveState and RestoreState copy whole. Finish comes last, because it moves the bitmap out.
 */
#include "formats/metafile_device.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/default_palettes.h"
#include "platform/imageio/raster_image.h"

namespace {

// Picture coordinates are kept this far around the picture: enough for any figure that still
// shows, small enough that the rasterisers' integer sums cannot overflow.
constexpr double kFar = 1 << 18;
// A file may save many states; beyond this the device keeps the ones it has.
constexpr size_t kMaxSavedStates = 10000;
constexpr int kMaxPenPixels = 1024;
// Text ems past this are drawn at it: bigger glyphs than any picture the player makes.
constexpr int kMaxTextEm = 2048;
// The drawing budget counts work in units of about one pixel filled. Every figure costs this
// much beside its pixels: the setting up of its region.
constexpr int64_t kFigureCost = 256;
// One row of a figure's region, built over the figure's whole box (also beyond the picture),
// cut to the picture and outlined: as much as a few hundred pixels filled.
constexpr int64_t kRowCost = 192;
// One pixel that a wide pen's segment examines, one pixel of a pie tested against its angles,
// one pixel of a hatched brush, one pixel of a block transfer through a raster operation, and
// one edge crossing a row of a filled polygon (sorted and turned into spans). Timed against
// plain fills, so that a unit costs about as long whatever figure spends it: the budget then
// bounds the time of any file, not only of files of cheap figures.
constexpr int64_t kScanCost = 4;
constexpr int64_t kSweepCost = 48;
constexpr int64_t kPatternCost = 8;
constexpr int64_t kBlitCost = 4;
constexpr int64_t kCrossingCost = 96;
// One pixel of a glyph's em square: outlined, rendered as a mask and laid on the picture, each
// far slower than a plain fill (a file of giant glyphs gets no more drawing than before).
constexpr int64_t kGlyphCost = 8;
// Points a path may gather, and the flattened points of one curve record.
constexpr size_t kMaxPathPoints = size_t{1} << 22;
// Flatten shares this number among the segments of one record, so a record with many segments gets
// fewer points for each.
constexpr size_t kMaxCurvePoints = size_t{1} << 20;

// Millimetres per logical unit of the fixed map modes 2..6.
double MillimetresPerUnit(int mode) {
  switch (mode) {
    case 2:
      return 0.1;  // metric
    case 3:
      return 0.01;  // fine metric
    case 4:
      return 0.254;  // English
    case 5:
      return 0.0254;  // fine English
    case 6:
      // There are 1440 twips to an inch of 25.4 mm, so one unit is about 0.0176 mm.
      return 25.4 / 1440.0;  // twips
    default:
      // Zero marks a mode without a fixed size; LogicalScale then takes a scale of 1 for both
      // axes.
      return 0;
  }
}

// Only the low four bits choose the line style; higher bits are ignored, and a style not listed
// here draws solid.
TPenStyle CanvasPenStyle(int style) {
  switch (style & 0xF) {
    case 1:
      return psDash;
    case 2:
      return psDot;
    case 3:
      return psDashDot;
    case 4:
      return psDashDotDot;
    case kPenNull:
      return psClear;
    default:
      return psSolid;
  }
}

// Right and Bottom lie one past the last pixel: points (2,3) and (5,3) give the box 2,3,6,4. An
// empty list would give an inside-out box, so callers check for points first. The + 1 cannot
// overflow because the points have been through Round, which keeps them within kFar.
TRect BoxOf(const std::vector<TPoint>& points) {
  TRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const TPoint& p : points) {
    box.Left = std::min(box.Left, p.X);
    box.Top = std::min(box.Top, p.Y);
    box.Right = std::max(box.Right, p.X + 1);
    box.Bottom = std::max(box.Bottom, p.Y + 1);
  }
  return box;
}

}  // namespace

// The target is built on the bitmap and the canvas on the target, so the three must be initialised
// in that order. A measuring device gets a bitmap of 0 by 0 pixels; its methods must leave through
// Measure before they rely on the picture's size.
TMetafileDevice::TMetafileDevice(int width, int height, const TMetaMappingSetup& mapping, int64_t workBudget,
                                 bool measuring)
    : bitmap_(measuring ? 0 : width, measuring ? 0 : height),
      target_(bitmap_),
      canvas_(target_),
      mapping_(mapping),
      budget_(workBudget),
      measuring_(measuring) {
  if (!measuring) bitmap_.Clear(0xFFFFFFFFu);
}

// A save past the limit is dropped without a sign to the caller, so a later relative restore
// counts back from the states that were kept.
void TMetafileDevice::SaveState() {
  if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
}

// A negative number counts back from the newest state, a positive one counts from the oldest,
// starting at 1. With five saved, -1 gives index 4 and 2 gives index 1. The restored state and all
// saved after it are dropped, so restoring 2 leaves one. Zero or a number out of range changes
// nothing.
void TMetafileDevice::RestoreState(int which) {
  const int64_t count = static_cast<int64_t>(saved_.size());
  const int64_t index = which < 0 ? count + which : int64_t{which} - 1;
  if (which == 0 || index < 0 || index >= count) return;
  state_ = saved_[static_cast<size_t>(index)];
  saved_.resize(static_cast<size_t>(index));
  // The canvas is not part of the saved state, so it must be pointed at the restored clip region,
  // or at none, by hand.
  if (!measuring_) canvas_.SetClipRegion(state_.Clip.get());
}

// The corners may come in any order, and a mirrored mapping may swap them, so they are sorted
// after the mapping and not before.
TRect TMetafileDevice::PixelBox(TDPoint a, TDPoint b) const {
  const TPoint p = Pixel(a), q = Pixel(b);
  return {std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y)};
}

// Regions are shared and const: saved states may hold the same one, so a change of clipping always
// puts a new region in place and never edits the old. The canvas is pointed at the new one in the
// same step, to keep it in line with state_.
void TMetafileDevice::SetClip(TRegion region) {
  state_.Clip = std::make_shared<const TRegion>(std::move(region));
  canvas_.SetClipRegion(state_.Clip.get());
}

void TMetafileDevice::IntersectClipRect(TDPoint a, TDPoint b) {
  // A region's rows are built over the picture: charged as a figure of its height.
  if (measuring_ || !Spend(bitmap_.Height(), 0)) return;
  const TRegion box = TRegion::FromRect(PixelBox(a, b));
  SetClip(state_.Clip ? TRegion::Combine(*state_.Clip, box, TRegionCombine::rcAnd) : box);
}

void TMetafileDevice::ExcludeClipRect(TDPoint a, TDPoint b) {
  if (measuring_ || !Spend(bitmap_.Height(), 0)) return;
  // No clip region means that the whole picture is open, so there must be a region of the
  // picture's size to cut the rectangle from.
  const TRegion all = state_.Clip ? *state_.Clip : TRegion::FromRect({0, 0, bitmap_.Width(), bitmap_.Height()});
  SetClip(TRegion::Combine(all, TRegion::FromRect(PixelBox(a, b)), TRegionCombine::rcDiff));
}

// Expects a mode the callers have already checked: whatever is not copy, and, or or xor is taken
// as the difference. Copy returns first, as it needs no region to combine with.
void TMetafileDevice::CombineClip(const TRegion& region, int mode) {
  if (mode == kRgnCopy) return SetClip(region);
  const TRegion all = state_.Clip ? *state_.Clip : TRegion::FromRect({0, 0, bitmap_.Width(), bitmap_.Height()});
  const TRegionCombine how = mode == kRgnAnd   ? TRegionCombine::rcAnd
                             : mode == kRgnOr  ? TRegionCombine::rcOr
                             : mode == kRgnXor ? TRegionCombine::rcXor
                                               : TRegionCombine::rcDiff;
  SetClip(TRegion::Combine(all, region, how));
}

// Combines a list of rectangles, given in device units, with the clip region. They skip the
// window, viewport and world transform and go through the mapping's scale and offset alone. The
// clip stays as it was if the budget runs out halfway, because the rectangles are gathered in a
// local region first.
void TMetafileDevice::CombineClipRects(const std::vector<TRect>& deviceRects, int mode) {
  if (measuring_ || mode < kRgnAnd || mode > kRgnCopy) return;
  // Copying an empty list lifts the clipping altogether; with the other modes an empty list is
  // combined as an empty region.
  if (deviceRects.empty() && mode == kRgnCopy) {
    state_.Clip.reset();
    canvas_.SetClipRegion(nullptr);
    return;
  }
  // Each rectangle is cut to the picture's surroundings and costs its rows.
  const int w = bitmap_.Width(), h = bitmap_.Height();
  TRegion region;
  for (const TRect& r : deviceRects) {
    // The clamp to one pixel outside the picture comes before the cast, so a huge coordinate
    // cannot overflow the int. On a picture 100 wide, x ends between -1 and 101.
    auto x = [&](int v) { return static_cast<int>(std::clamp(v * mapping_.ScaleX + mapping_.OffsetX, -1.0, w + 1.0)); };
    auto y = [&](int v) { return static_cast<int>(std::clamp(v * mapping_.ScaleY + mapping_.OffsetY, -1.0, h + 1.0)); };
    const TRect box{std::min(x(r.Left), x(r.Right)), std::min(y(r.Top), y(r.Bottom)), std::max(x(r.Left), x(r.Right)),
                    std::max(y(r.Top), y(r.Bottom))};
    // The + 1 makes a rectangle without height cost a row too, so a long list of them still uses
    // up the budget.
    if (!Spend(box.Height() + 1, 0)) return;
    region = TRegion::Combine(region, TRegion::FromRect(box), TRegionCombine::rcOr);
  }
  CombineClip(region, mode);
}

// The path is used up whatever happens next, even while measuring or with a mode out of range.
// Figures are cut to the picture's surroundings, rounded, charged as one polygon set and turned
// into a region by the current fill mode.
void TMetafileDevice::SelectClipPath(int mode) {
  if (!path_) return;
  std::vector<TFigure> figures = std::move(*path_);
  path_.reset();
  pathOpen_ = false;
  if (measuring_ || mode < kRgnAnd || mode > kRgnCopy) return;
  std::vector<std::vector<TPoint>> pixels;
  std::vector<TPoint> all;
  for (const TFigure& figure : figures) {
    const std::vector<TDPoint> clipped = figure.Points.size() < 2 ? figure.Points : ClipToReach(figure.Points);
    if (clipped.size() < 2) continue;
    std::vector<TPoint>& out = pixels.emplace_back();
    for (const TDPoint& p : clipped) out.push_back(Round(p));
    all.insert(all.end(), out.begin(), out.end());
  }
  // A path that left no points costs nothing but still goes on to CombineClip.
  if (!all.empty() && (!SpendBox(all) || !SpendCrossings(pixels))) return;
  CombineClip(TRegion::PolyPolygon(pixels, state_.Winding ? TFillMode::fmWinding : TFillMode::fmAlternate), mode);
}

void TMetafileDevice::OffsetClip(TDPoint logicalOffset) {
  if (measuring_ || !state_.Clip || !Spend(bitmap_.Height(), 0)) return;
  // The difference of two mapped points cancels every origin and offset and leaves the scaled and
  // turned shift. Mapping the offset alone would add the origins to it.
  const TDPoint from = ToPicture({0, 0}), to = ToPicture(logicalOffset);
  // The limit keeps the later casts to int in range.
  const double dx = std::clamp(to.X - from.X, -1e6, 1e6), dy = std::clamp(to.Y - from.Y, -1e6, 1e6);
  TRegion moved = *state_.Clip;
  moved.Offset(static_cast<int>(std::lround(dx)), static_cast<int>(std::lround(dy)));
  SetClip(std::move(moved));
}

// The lowest free slot is taken, since SelectObject and the other methods here refer to objects by
// their index in the table. The table does not grow: false means that it is full.
bool TMetafileDevice::AddObject(const TMetaObject& object) {
  for (TMetaObject& slot : objects_)
    if (slot.Kind == TMetaObjectKind::Free) {
      slot = object;
      return true;
    }
  return false;
}

// For callers that choose the slot themselves: whatever was in it is replaced, and false means an
// index outside the table.
bool TMetafileDevice::PutObject(size_t index, const TMetaObject& object) {
  if (index >= objects_.size()) return false;
  objects_[index] = object;
  return true;
}

// Pens, brushes and fonts are assigned into the state, so deleting the object later leaves the
// selection as it is. Selecting a region changes the clipping. A palette is ignored here and goes
// through SelectPalette.
void TMetafileDevice::SelectObject(size_t index) {
  if (index >= objects_.size()) return;
  const TMetaObject& object = objects_[index];
  if (object.Kind == TMetaObjectKind::Pen) state_.Pen = object.Pen;
  if (object.Kind == TMetaObjectKind::Brush) state_.Brush = object.Brush;
  if (object.Kind == TMetaObjectKind::Font) state_.Font = object.Font;
  if (object.Kind == TMetaObjectKind::Region) SelectClipRegion(index);
}

// Replaces the clip region with the object's rectangles joined together. They are mapped now, so
// later changes of the window or transform do not move the clip.
void TMetafileDevice::SelectClipRegion(size_t index) {
  if (measuring_ || index >= objects_.size() || objects_[index].Kind != TMetaObjectKind::Region) return;
  if (!Spend(bitmap_.Height(), 0)) return;
  const std::vector<TDRect>& rects = objects_[index].Rects;
  // A region object without rectangles lifts the clipping.
  if (rects.empty()) {
    state_.Clip.reset();
    canvas_.SetClipRegion(nullptr);
    return;
  }
  // Each rectangle is cut to the picture and costs the rows of the region it joins.
  TRegion region;
  for (const TDRect& r : rects) {
    TRect box{};
    IntersectRect(box, PixelBox(r.A, r.B), {0, 0, bitmap_.Width(), bitmap_.Height()});
    if (!Spend(region.Bottom() - region.Top() + box.Height() + 1, 0)) return;
    region = TRegion::Combine(region, TRegion::FromRect(box), TRegionCombine::rcOr);
  }
  SetClip(std::move(region));
}

// Brushes are numbers 0 to 5 and 18, pens 6 to 8 and 19, fonts 10 to 14, 16 and 17; other numbers
// leave the state alone. A pen width of 0 comes out as one pixel in ApplyPen at any scale.
void TMetafileDevice::SelectStockObject(uint32_t stock) {
  static const TColor kBrushes[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
  if (stock <= 4) state_.Brush = {kBrushSolid, kBrushes[stock], 0};
  if (stock == 5) state_.Brush = {kBrushNull, 0, 0};
  if (stock == 6) state_.Pen = {kPenSolid, 0, 0xFFFFFF};
  if (stock == 7) state_.Pen = {kPenSolid, 0, 0x000000};
  if (stock == 8) state_.Pen = {kPenNull, 0, 0};
  if (stock == 18) state_.Brush = {kBrushSolid, 0xFFFFFF, 0};
  if (stock == 19) state_.Pen = {kPenSolid, 0, 0x000000};
  // The stock fonts are all drawn with the default font.
  if ((stock >= 10 && stock <= 14) || stock == 16 || stock == 17) state_.Font = TMetaFont{};
}

// The colours are copied into a shared list, so they outlive the object's slot and a saved state
// can hold the same list.
void TMetafileDevice::SelectPalette(size_t index) {
  if (index < objects_.size() && objects_[index].Kind == TMetaObjectKind::Palette)
    state_.Palette = std::make_shared<const std::vector<TColor32>>(objects_[index].Colors);
}

// Gives the selected palette, or the default one when none is selected or the selected one is
// empty, so the result always has entries. The reference to a selected palette lasts only as long
// as some state holds it.
const std::vector<TColor32>& TMetafileDevice::PaletteColors() const {
  if (state_.Palette && !state_.Palette->empty()) return *state_.Palette;
  // The default palette: the twenty colours a palette display keeps for itself.
  static const std::vector<TColor32> kDefault = [] {
    std::vector<TColor32> colors;
    const PaletteEntries& system = StaticSystemPalette();
    // These are the first ten and the last ten entries of the system palette, packed as red,
    // green, blue from the high byte down.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255})
      colors.push_back(TColor32{system[i].red} << 16 | TColor32{system[i].green} << 8 | system[i].blue);
    return colors;
  }();
  return kDefault;
}

// Resets the slot in place, so the other objects keep their indices.
void TMetafileDevice::DeleteObject(size_t index) {
  if (index < objects_.size()) objects_[index] = TMetaObject{};
}

// Device units per logical unit for each axis, without the world transform and without mapping_'s
// own scale. A negative value means that the axis is mirrored. Pen widths, text sizes and arc
// directions depend on it as well as positions.
TDPoint TMetafileDevice::LogicalScale() const {
  const int mode = state_.MapMode;
  // With fixed modes off, every mode goes by the window and viewport extents. In mode 3, at 4
  // pixels per millimetre, the scale is 0.04 for x and -0.04 for y.
  if (mapping_.FixedModes && mode != kMapIsotropic && mode != kMapAnisotropic) {
    const double mm = MillimetresPerUnit(mode);
    // y runs up in the fixed modes
    return mm > 0 ? TDPoint{mm * mapping_.PixelsPerMmX, -mm * mapping_.PixelsPerMmY} : TDPoint{1, 1};
  }
  // A window extent of 0 counts as 1, so there is no division by zero.
  auto ratio = [](double viewport, double window) { return viewport / (window != 0 ? window : 1); };
  TDPoint scale{ratio(state_.ViewportExt.X, state_.WindowExt.X), ratio(state_.ViewportExt.Y, state_.WindowExt.Y)};
  // Both axes take the smaller size but keep their own signs: 2 and -0.5 become 0.5 and -0.5, so a
  // mirrored axis stays mirrored.
  if (mode == kMapIsotropic) {
    const double both = std::min(std::abs(scale.X), std::abs(scale.Y));
    scale = {std::copysign(both, scale.X), std::copysign(both, scale.Y)};
  }
  return scale;
}

void TMetafileDevice::ModifyWorldTransform(const std::array<double, 6>& m, int mode) {
  // One bad or huge number rejects the whole call, in every mode, and the old transform stays.
  for (double v : m)
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return;
  // Row vectors times the matrix: a then b is a x b.
  auto times = [](const std::array<double, 6>& a, const std::array<double, 6>& b) {
    return std::array<double, 6>{a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                                 a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                                 a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
  };
  std::array<double, 6>& world = state_.World;
  // Mode 1 resets to the identity, 2 applies m before the present transform, 3 applies it after,
  // and 4 replaces the transform. Other modes do nothing. The order matters: a shift by 10 put
  // before a doubling moves the figure by 20, put after it by 10.
  if (mode == 1)
    world = {1, 0, 0, 1, 0, 0};
  else if (mode == 2)
    world = times(m, world);
  else if (mode == 3)
    world = times(world, m);
  else if (mode == 4)
    world = m;
}

// The one way from logical units to picture pixels; the result is neither rounded nor limited.
// With window origin 100, scale 2, viewport origin 5 and an identity world and mapping, x = 110
// lands at 10 * 2 + 5 = 25.
TDPoint TMetafileDevice::ToPicture(TDPoint logical) const {
  const std::array<double, 6>& w = state_.World;
  const TDPoint p{logical.X * w[0] + logical.Y * w[2] + w[4], logical.X * w[1] + logical.Y * w[3] + w[5]};
  const TDPoint scale = LogicalScale();
  const double dx = (p.X - state_.WindowOrg.X) * scale.X + state_.ViewportOrg.X;
  const double dy = (p.Y - state_.WindowOrg.Y) * scale.Y + state_.ViewportOrg.Y;
  return {dx * mapping_.ScaleX + mapping_.OffsetX, dy * mapping_.ScaleY + mapping_.OffsetY};
}

// The clamp must come before the conversion to int. A coordinate that is not finite becomes 0, so
// callers that would rather drop such a point have to test it themselves.
TPoint TMetafileDevice::Round(TDPoint p) {
  auto one = [](double v) { return static_cast<int>(std::lround(std::isfinite(v) ? std::clamp(v, -kFar, kFar) : 0)); };
  return {one(p.X), one(p.Y)};
}

TPoint TMetafileDevice::Pixel(TDPoint logical) const { return Round(ToPicture(logical)); }

// Widens drawn_ by each point with grow pixels on every side, usually half the pen. Points that
// are not finite are skipped, and an empty list leaves the box alone.
void TMetafileDevice::Measure(const std::vector<TDPoint>& picturePoints, double grow) {
  for (const TDPoint& p : picturePoints) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
    const double x = std::clamp(p.X, -kFar, kFar), y = std::clamp(p.Y, -kFar, kFar);
    // The first point replaces the box, as an empty box has no edges that min and max could start
    // from.
    if (drawn_.Empty) drawn_ = {x, y, x, y, false};
    drawn_.Left = std::min(drawn_.Left, x - grow), drawn_.Top = std::min(drawn_.Top, y - grow);
    drawn_.Right = std::max(drawn_.Right, x + grow), drawn_.Bottom = std::max(drawn_.Bottom, y + grow);
  }
}

// Half the pen's width in pixels, for measuring: 0 for an invisible pen, otherwise from 0.5 to
// 512. A pen 3 units wide at scale 2 is 6 pixels and adds 3 on each side.
double TMetafileDevice::HalfPen() const {
  if (CanvasPenStyle(state_.Pen.Style) == psClear) return 0;
  const double pixels = state_.Pen.Width * std::abs(LogicalScale().X * mapping_.ScaleX);
  return std::isfinite(pixels) ? std::clamp(pixels, 1.0, double{kMaxPenPixels}) / 2 : 0.5;
}

// Must be called before the drawing it pays for. The cost is added even when the answer is no, so
// the figure that crosses the budget is not drawn and later ones are refused as well. Negative
// rows count as none.
bool TMetafileDevice::Spend(int64_t rows, int64_t area) {
  work_ += kFigureCost + std::max<int64_t>(rows, 0) * kRowCost + area;
  return !Spent();
}

// Counts the rows from top up to but not including bottom that lie on the picture. Rows 5 to 20 on
// a picture 10 high give 5; a range wholly outside gives 0.
int64_t TMetafileDevice::RowsOnPicture(int64_t top, int64_t bottom) const {
  return std::max<int64_t>(0, std::min<int64_t>(bottom, bitmap_.Height()) - std::max<int64_t>(top, 0));
}

// Charges the outline with the width now on the canvas, so ApplyPen must have run. Fewer than two
// points cost nothing.
bool TMetafileDevice::SpendOutline(const std::vector<TPoint>& points, bool closed) {
  if (points.size() < 2) return !Spent();
  const int64_t pen = canvas_.Pen.Width;
  // A closed outline has one more segment, from the last point back to the first, and the modulo
  // below brings that about. An open one never wraps.
  const size_t segments = closed ? points.size() : points.size() - 1;
  if (pen <= 1) {
    // A one-pixel pen steps along each segment.
    int64_t along = 0;
    for (size_t i = 0; i < segments; ++i) {
      const TPoint& a = points[i];
      const TPoint& b = points[(i + 1) % points.size()];
      // From (0,0) to (3,4) this counts 3 + 4 + 1 = 8. The + 1 makes a segment without length cost
      // something too.
      along += std::abs(int64_t{b.X} - a.X) + std::abs(int64_t{b.Y} - a.Y) + 1;
    }
    return Spend(0, along);
  }
  // A wide pen examines every pixel of each segment's box (grown by the pen, within the
  // picture) and merges each segment into the outline row by row.
  const TRect box = BoxOf(points);
  // The rows are those of the whole outline and are charged again for each segment, because each
  // segment is merged into all of it.
  const int64_t rows = RowsOnPicture(int64_t{box.Top} - pen, int64_t{box.Bottom} + pen);
  for (size_t i = 0; i < segments; ++i) {
    const TPoint& a = points[i];
    const TPoint& b = points[(i + 1) % points.size()];
    if (!Spend(rows, canvas_.WideSegmentScan(a.X, a.Y, b.X, b.Y) * kScanCost)) return false;
  }
  return true;
}

// Charges a figure by its box, grown by the canvas pen. False means that there is nothing to draw
// or that the budget is gone; in both cases the caller leaves.
bool TMetafileDevice::SpendBox(const std::vector<TPoint>& points, int64_t perPixel) {
  if (Spent() || points.empty()) return false;
  TRect box = BoxOf(points);
  const int pen = canvas_.Pen.Width;
  box = {box.Left - pen, box.Top - pen, box.Right + pen, box.Bottom + pen};
  // Pixels are counted only where the box meets the picture, while the rows below are charged for
  // the full box. A figure that lies mostly outside is therefore not free.
  const int64_t w = std::max(0, std::min(box.Right, bitmap_.Width()) - std::max(box.Left, 0));
  const int64_t h = std::max(0, std::min(box.Bottom, bitmap_.Height()) - std::max(box.Top, 0));
  // A hatched brush raises the price of a pixel to at least kPatternCost; a dearer perPixel from
  // the caller stands.
  const bool pattern = state_.Brush.Style == kBrushHatched;
  return Spend(int64_t{box.Bottom} - box.Top + int64_t{box.Right} - box.Left,
               w * h * std::max(perPixel, pattern ? kPatternCost : 1));
}

// Adds the cost of a polygon's edges, which its box does not show: many edges in a small box take
// long to sort. The triangle (0,0), (10,0), (0,10), wholly on the picture, has 3 edges over 11
// rows, so 33 visits, and 1 + 11 + 11 = 23 crossings, so 33 + 23 * 96 = 2241 beside the figure
// cost.
bool TMetafileDevice::SpendCrossings(const std::vector<std::vector<TPoint>>& polygons) {
  // The rasteriser visits every edge on every row of the figure, and sorts and spans the
  // edges that cross each row.
  int64_t edges = 0, crossings = 0, top = INT32_MAX, bottom = INT32_MIN;
  for (const auto& polygon : polygons) {
    if (polygon.size() < 3) continue;
    edges += static_cast<int64_t>(polygon.size());
    for (size_t i = 0; i < polygon.size(); ++i) {
      const TPoint& a = polygon[i];
      const TPoint& b = polygon[(i + 1) % polygon.size()];
      // The + 1 counts both end rows, so a level edge still crosses one.
      crossings += RowsOnPicture(std::min(a.Y, b.Y), std::max(a.Y, b.Y) + 1);
      top = std::min<int64_t>(top, a.Y), bottom = std::max<int64_t>(bottom, a.Y);
    }
  }
  if (edges == 0) return !Spent();
  return Spend(0, (bottom - top + 1) * edges + crossings * kCrossingCost);
}

// Copies the state's pen to the canvas, converting its width to at least one and at most
// kMaxPenPixels pixels. It has to run before SpendBox, SpendOutline and ClipToReach, which read
// the width from the canvas.
void TMetafileDevice::ApplyPen() {
  const TMetaPen& pen = state_.Pen;
  const double pixels = pen.Width * std::abs(LogicalScale().X * mapping_.ScaleX);
  const int width =
      std::isfinite(pixels) ? static_cast<int>(std::clamp(std::lround(pixels), 1L, long{kMaxPenPixels})) : 1;
  canvas_.Pen.Color = pen.Color & 0xFFFFFF;
  canvas_.Pen.Width = width;
  // Wide pens draw solid whatever their style.
  const TPenStyle style = CanvasPenStyle(pen.Style);
  canvas_.Pen.Style = width > 1 && style != psClear ? psSolid : style;
  // Modes 1 to 16 pass straight through as TPenMode values, so the two numberings must stay the
  // same. Anything else draws as a plain copy.
  canvas_.Pen.Mode = state_.Rop2 >= 1 && state_.Rop2 <= 16 ? static_cast<TPenMode>(state_.Rop2) : pmCopy;
}

// Starts from a fresh brush, so nothing of the brush used before remains.
void TMetafileDevice::ApplyBrush() {
  const TMetaBrush& brush = state_.Brush;
  canvas_.Brush = TBrush{};
  canvas_.Brush.Color = brush.Color & 0xFFFFFF;
  // A hatch number outside 0 to 5 falls through to a solid brush. The cast relies on the six hatch
  // styles following bsHorizontal in the same order.
  if (brush.Style == kBrushNull)
    canvas_.Brush.Style = bsClear;
  else if (brush.Style == kBrushHatched && brush.Hatch >= 0 && brush.Hatch <= 5)
    canvas_.Brush.Style = static_cast<TBrushStyle>(bsHorizontal + brush.Hatch);
  else
    canvas_.Brush.Style = bsSolid;
}

// Sets pen and brush from the state and calls draw once for each layer. The callable may therefore
// run several times and must draw the same shape each time with whatever pen and brush the canvas
// then has.
template <typename Draw>
void TMetafileDevice::Filled(const Draw& draw) {
  ApplyPen();
  ApplyBrush();
  if (state_.Brush.Style == kBrushHatched && state_.OpaqueBack) {
    // The gaps of a hatch take the background colour when the background is opaque.
    const TPen pen = canvas_.Pen;
    const TBrush brush = canvas_.Brush;
    canvas_.Pen.Style = psClear;
    canvas_.Brush = TBrush{};
    canvas_.Brush.Color = state_.BackColor & 0xFFFFFF;
    draw();
    canvas_.Pen = pen;
    canvas_.Brush = brush;
  }
  WithDashGaps(draw);
}

// Runs draw once for a solid or invisible pen and up to three times for a dashed one. The pen must
// already be on the canvas, because the style is read from there.
template <typename Draw>
void TMetafileDevice::WithDashGaps(const Draw& draw) {
  const TPenStyle style = canvas_.Pen.Style;
  if (style != psDash && style != psDot && style != psDashDot && style != psDashDotDot) return draw();
  // The canvas would paint a dashed pen's gaps with the brush. Here the figure is filled first,
  // then its outline drawn solid in the background colour when the background is opaque, then
  // the dashes over it, with the gaps left alone.
  const TPen pen = canvas_.Pen;
  const TBrush brush = canvas_.Brush;
  canvas_.Pen.Style = psClear;
  // With a clear brush the fill pass would show nothing, since the pen is off too.
  if (brush.Style != bsClear) draw();
  // From here on the passes draw the outline alone; filling again would cover the background
  // colour or apply a raster operation twice.
  canvas_.Brush.Style = bsClear;
  if (state_.OpaqueBack) {
    canvas_.Pen = pen;
    canvas_.Pen.Style = psSolid;
    canvas_.Pen.Color = state_.BackColor & 0xFFFFFF;
    draw();
  }
  canvas_.Pen = pen;
  draw();
  // The pen is already back as it was, and this undoes the clear brush.
  canvas_.Brush = brush;
}

// Draws an open line through points already in picture pixels. ApplyPen comes before the charge,
// because SpendOutline reads the pen's width from the canvas.
void TMetafileDevice::Stroke(const std::vector<TDPoint>& picturePoints) {
  if (picturePoints.size() < 2) return;
  if (measuring_) return Measure(picturePoints, HalfPen());
  ApplyPen();
  std::vector<TPoint> points;
  points.reserve(picturePoints.size());
  for (const TDPoint& p : picturePoints) points.push_back(Round(p));
  // A line builds no region over its box: only what its pen steps along or examines counts.
  if (!Spent() && SpendOutline(points, false)) WithDashGaps([&] { canvas_.Polyline(points); });
}

// Call this only while a path exists, as path_ is used without a test. With continueFigure the
// points extend the last figure and closed is not used; otherwise they form a figure of their own.
void TMetafileDevice::AddToPath(const std::vector<TDPoint>& picturePoints, bool continueFigure, bool closed) {
  std::vector<TFigure>& figures = *path_;
  // A path past its size keeps what it has; the budget of drawing work would end it anyway.
  pathPoints_ += picturePoints.size();
  if (pathPoints_ > kMaxPathPoints) return;
  if (continueFigure) {
    if (figures.empty() || figures.back().Closed) figures.push_back({{ToPicture(state_.Position)}, false});
    figures.back().Points.insert(figures.back().Points.end(), picturePoints.begin(), picturePoints.end());
  } else {
    figures.push_back({picturePoints, closed});
  }
}

// Inside a path each move starts a new open figure at the point, so the lines that follow do not
// join the figure before.
void TMetafileDevice::MoveTo(TDPoint p) {
  state_.Position = p;
  if (pathOpen_) path_->push_back({{ToPicture(p)}, false});
}

// A polyline of one point from the current position.
void TMetafileDevice::LineTo(TDPoint p) { Polyline({p}, true); }

void TMetafileDevice::Polyline(const std::vector<TDPoint>& points, bool fromCurrent) {
  if (points.empty()) return;
  std::vector<TDPoint> picture;
  picture.reserve(points.size() + 1);
  // The start must be read here, before the current position is overwritten below.
  if (fromCurrent && !pathOpen_) picture.push_back(ToPicture(state_.Position));
  for (const TDPoint& p : points) picture.push_back(ToPicture(p));
  if (fromCurrent) state_.Position = points.back();
  if (pathOpen_)
    AddToPath(picture, fromCurrent, false);
  else
    Stroke(picture);
}

// Turns cubic curves, three points for each after the start, into short straight steps. The start
// itself is not in the result, so callers add it where they need it. One or two points left over
// at the end are ignored.
std::vector<TDPoint> TMetafileDevice::Flatten(const std::vector<TDPoint>& bezier, TDPoint start) const {
  std::vector<TDPoint> out;
  TDPoint p0 = start;
  const size_t segments = bezier.size() / 3;
  // The record's allowance divided by its segments, from 2 to 128 steps for each. With 16384
  // segments that is 2^20 / 16384 = 64.
  const double most = segments > 0 ? std::clamp<double>(kMaxCurvePoints / segments, 2.0, 128.0) : 2.0;
  for (size_t i = 0; i + 3 <= bezier.size(); i += 3) {
    const TDPoint p1 = bezier[i], p2 = bezier[i + 1], p3 = bezier[i + 2];
    const double hull = std::hypot(p1.X - p0.X, p1.Y - p0.Y) + std::hypot(p2.X - p1.X, p2.Y - p1.Y) +
                        std::hypot(p3.X - p2.X, p3.Y - p2.Y);
    // The control polygon is never shorter than the curve, so a step covers about 3 pixels or less
    // until the limit is met: a length of 90 gives 30 steps.
    const int steps = std::isfinite(hull) ? static_cast<int>(std::clamp(hull / 3.0, 2.0, most)) : 2;
    for (int s = 1; s <= steps; ++s) {
      const double t = static_cast<double>(s) / steps, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      out.push_back({a * p0.X + b * p1.X + c * p2.X + d * p3.X, a * p0.Y + b * p1.Y + c * p2.Y + d * p3.Y});
    }
    // The end of one segment is the start of the next.
    p0 = p3;
  }
  return out;
}

// Without the current position the first point is the start, so at least four points are needed to
// make one curve.
void TMetafileDevice::PolyBezier(const std::vector<TDPoint>& points, bool fromCurrent) {
  if (points.empty() || (!fromCurrent && points.size() < 4)) return;
  std::vector<TDPoint> picture;
  for (const TDPoint& p : points) picture.push_back(ToPicture(p));
  const TDPoint start = fromCurrent ? ToPicture(state_.Position) : picture.front();
  if (!fromCurrent) picture.erase(picture.begin());
  std::vector<TDPoint> flat = Flatten(picture, start);
  // The position moves to the end of the last whole curve: of 7 points 6 are used and points[5] is
  // the new position. Fewer than 3 leave it where it was.
  const size_t used = picture.size() / 3 * 3;
  if (fromCurrent && used > 0) state_.Position = points[used - 1];
  if (pathOpen_) {
    if (!fromCurrent) flat.insert(flat.begin(), start);
    AddToPath(flat, fromCurrent, false);
    return;
  }
  flat.insert(flat.begin(), start);
  Stroke(flat);
}

void TMetafileDevice::PolyPolyline(const std::vector<std::vector<TDPoint>>& lines) {
  for (const auto& line : lines) Polyline(line);
}

// All the polygons are filled in one call, so that the fill mode sees them together and an inner
// one can leave a hole. In a path each becomes a closed figure.
void TMetafileDevice::PolyPolygon(const std::vector<std::vector<TDPoint>>& polygons) {
  if (pathOpen_) {
    for (const auto& polygon : polygons) {
      std::vector<TDPoint> picture;
      for (const TDPoint& p : polygon) picture.push_back(ToPicture(p));
      AddToPath(picture, false, true);
    }
    return;
  }
  std::vector<std::vector<TDPoint>> picture;
  for (const auto& polygon : polygons) {
    std::vector<TDPoint>& out = picture.emplace_back();
    for (const TDPoint& p : polygon) out.push_back(ToPicture(p));
  }
  FillPolygons(picture, true);
}

// Tells the callers to build the figure from points, which can be cut, instead of handing the
// canvas its whole box. On a picture of 100 by 50 the reach is 456, so x counts as far below -456
// or above 556.
bool TMetafileDevice::Far(TPoint p) const {
  const int reach = 2 * std::max(bitmap_.Width(), bitmap_.Height()) + 256;
  return p.X < -reach || p.Y < -reach || p.X > bitmap_.Width() + reach || p.Y > bitmap_.Height() + reach;
}

std::vector<TDPoint> TMetafileDevice::ClipToReach(const std::vector<TDPoint>& polygon) const {
  // Cut against a box just around the picture: the new edges run outside it, so what shows
  // and how the fill rules count inside the picture stay as they were, and the rasteriser
  // never walks the rows of a figure far larger than the picture.
  const double margin = 64.0 + canvas_.Pen.Width;
  const double lo[2] = {-margin, -margin}, hi[2] = {bitmap_.Width() + margin, bitmap_.Height() + margin};
  std::vector<TDPoint> out = polygon;
  // One pass for each side, in the order left, right, top, bottom, each working on the result of
  // the one before. A polygon wholly outside one side comes out empty and ends the loop.
  for (int edge = 0; edge < 4 && !out.empty(); ++edge) {
    const int axis = edge / 2;
    const bool low = edge % 2 == 0;
    auto inside = [&](const TDPoint& p) {
      const double v = axis == 0 ? p.X : p.Y;
      return low ? v >= lo[axis] : v <= hi[axis];
    };
    std::vector<TDPoint> in = std::move(out);
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
      const TDPoint& a = in[i];
      const TDPoint& b = in[(i + 1) % in.size()];
      if (inside(a)) out.push_back(a);
      // An edge that crosses the limit gets a point on it. From x = -100 to 0 with the limit at
      // -65, t is 35 / 100 = 0.35. The ends lie on different sides, so vb - va is not 0.
      if (inside(a) != inside(b)) {
        const double limit = low ? lo[axis] : hi[axis];
        const double va = axis == 0 ? a.X : a.Y, vb = axis == 0 ? b.X : b.Y;
        const double t = (limit - va) / (vb - va);
        out.push_back({a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t});
      }
    }
  }
  return out;
}

// The common end of filled figures built from points in picture pixels. All polygons are cut,
// rounded, charged and drawn as one set. When the budget runs out during the charging, none of
// them is drawn.
void TMetafileDevice::FillPolygons(const std::vector<std::vector<TDPoint>>& polygons, bool outline) {
  if (measuring_) {
    for (const auto& polygon : polygons) Measure(polygon, outline ? HalfPen() : 0);
    return;
  }
  ApplyPen();
  std::vector<std::vector<TPoint>> pixels;
  std::vector<TPoint> all;
  for (const auto& polygon : polygons) {
    const std::vector<TDPoint> clipped = polygon.size() < 2 ? polygon : ClipToReach(polygon);
    // Polygons with fewer than two points left are dropped, so a lost or empty one does not stop
    // the others.
    if (clipped.size() < 2) continue;
    std::vector<TPoint>& out = pixels.emplace_back();
    for (const TDPoint& p : clipped) out.push_back(Round(p));
    all.insert(all.end(), out.begin(), out.end());
  }
  if (all.empty() || !SpendBox(all) || !SpendCrossings(pixels)) return;
  if (outline && canvas_.Pen.Style != psClear)
    for (const auto& polygon : pixels)
      if (!SpendOutline(polygon, true)) return;
  const TFillMode mode = state_.Winding ? TFillMode::fmWinding : TFillMode::fmAlternate;
  Filled([&] {
    // Cleared inside the callable, because Filled sets the state's pen again before it draws.
    if (!outline) canvas_.Pen.Style = psClear;
    canvas_.PolyPolygon(pixels, mode);
  });
}

// Builds the ellipse in logical units and maps each point, because a turned or slanted ellipse no
// longer fits the upright box that its mapped corners would give.
std::vector<TDPoint> TMetafileDevice::TurnedEllipse(TDPoint a, TDPoint b) const {
  std::vector<TDPoint> points;
  const double cx = (a.X + b.X) / 2, cy = (a.Y + b.Y) / 2, rx = std::fabs(b.X - a.X) / 2, ry = std::fabs(b.Y - a.Y) / 2;
  constexpr int kSteps = 128;
  for (int i = 0; i < kSteps; ++i) {
    const double t = 2 * M_PI * i / kSteps;
    points.push_back(ToPicture({cx + rx * std::cos(t), cy + ry * std::sin(t)}));
  }
  return points;
}

// A turned rectangle is no longer upright, so it goes on as a polygon of its four mapped corners,
// taken in order around the edge. An upright one is left to the canvas.
void TMetafileDevice::Rectangle(TDPoint a, TDPoint b) {
  if (Turned() && !pathOpen_)
    return FillPolygons({{ToPicture(a), ToPicture({b.X, a.Y}), ToPicture(b), ToPicture({a.X, b.Y})}}, true);
  if (pathOpen_) {
    AddToPath({ToPicture(a), ToPicture({b.X, a.Y}), ToPicture(b), ToPicture({a.X, b.Y})}, false, true);
    return;
  }
  if (measuring_) return Measure({ToPicture(a), ToPicture(b)}, HalfPen());
  const TPoint p = Pixel(a), q = Pixel(b);
  ApplyPen();
  if (!SpendBox({p, q})) return;
  Filled([&] { canvas_.Rectangle(std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y)); });
}

std::vector<TDPoint> TMetafileDevice::TurnedRoundRect(TDPoint a, TDPoint b, TDPoint corner) const {
  const double l = std::min(a.X, b.X), r = std::max(a.X, b.X), t = std::min(a.Y, b.Y), btm = std::max(a.Y, b.Y);
  // The corner gives the full width and height of the ellipse, so half of it is the radius. It is
  // held to half a side: a side of 10 with a corner of 30 gets a radius of 5, and the arcs meet
  // without crossing.
  const double rx = std::min(std::abs(corner.X) / 2, (r - l) / 2), ry = std::min(std::abs(corner.Y) / 2, (btm - t) / 2);
  // The quarter ellipses of the corners, anticlockwise from the top right one.
  const TDPoint centres[] = {{r - rx, t + ry}, {l + rx, t + ry}, {l + rx, btm - ry}, {r - rx, btm - ry}};
  constexpr int kSteps = 32;
  std::vector<TDPoint> points;
  // Each quarter includes both of its ends, which makes 4 * 33 = 132 points. The straight sides
  // need none, because they join the end of one quarter to the start of the next.
  for (int q = 0; q < 4; ++q)
    for (int i = 0; i <= kSteps; ++i) {
      const double angle = std::numbers::pi / 2 * (q + double(i) / kSteps);
      points.push_back(ToPicture({centres[q].X + rx * std::cos(angle), centres[q].Y - ry * std::sin(angle)}));
    }
  return points;
}

// Rounding the corners does not change the box, so measuring uses the plain rectangle.
void TMetafileDevice::RoundRect(TDPoint a, TDPoint b, TDPoint corner) {
  if (measuring_) return Rectangle(a, b);
  if (Turned()) {
    if (pathOpen_) return AddToPath(TurnedRoundRect(a, b, corner), false, true);
    return FillPolygons({TurnedRoundRect(a, b, corner)}, true);
  }
  const TPoint p = Pixel(a), q = Pixel(b);
  // In a path, or far from the picture, an upright figure is drawn with square corners.
  if (pathOpen_ || Far(p) || Far(q)) return Rectangle(a, b);
  const TDPoint c = {std::abs(corner.X * LogicalScale().X * mapping_.ScaleX),
                     std::abs(corner.Y * LogicalScale().Y * mapping_.ScaleY)};
  const TPoint cp = Round(c);
  ApplyPen();
  if (!SpendBox({p, q})) return;
  Filled([&] {
    canvas_.RoundRect(std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y), cp.X, cp.Y);
  });
}

std::vector<TDPoint> TMetafileDevice::EllipsePoints(TDPoint a, TDPoint b) const {
  const TDPoint p = ToPicture(a), q = ToPicture(b);
  const double cx = (p.X + q.X) / 2, cy = (p.Y + q.Y) / 2, rx = std::abs(q.X - p.X) / 2, ry = std::abs(q.Y - p.Y) / 2;
  // About one step for each pixel of the larger radius, from 8 to 512: a radius of 100 gives 100
  // points.
  const int steps = static_cast<int>(std::clamp(std::max(rx, ry), 8.0, 512.0));
  std::vector<TDPoint> out;
  for (int i = 0; i < steps; ++i) {
    const double t = 2 * std::numbers::pi * i / steps;
    out.push_back({cx + rx * std::cos(t), cy - ry * std::sin(t)});
  }
  return out;
}

void TMetafileDevice::Ellipse(TDPoint a, TDPoint b) {
  if (Turned()) {
    if (pathOpen_) return AddToPath(TurnedEllipse(a, b), false, true);
    return FillPolygons({TurnedEllipse(a, b)}, true);
  }
  if (pathOpen_) return AddToPath(EllipsePoints(a, b), false, true);
  if (measuring_) return Measure({ToPicture(a), ToPicture(b)}, HalfPen());
  const TPoint p = Pixel(a), q = Pixel(b);
  if (Far(p) || Far(q)) return FillPolygons({EllipsePoints(a, b)}, true);
  ApplyPen();
  if (!SpendBox({p, q})) return;
  Filled([&] { canvas_.Ellipse(std::min(p.X, q.X), std::min(p.Y, q.Y), std::max(p.X, q.X), std::max(p.Y, q.Y)); });
}

// Gives the points of the arc from the start radial anticlockwise to the end radial, both ends
// included, in picture pixels. The result is empty when an angle is not finite; FillPolygons and
// Stroke then draw nothing of it.
std::vector<TDPoint> TMetafileDevice::ArcPoints(TDPoint a, TDPoint b, TDPoint start, TDPoint end) const {
  const TDPoint p = ToPicture(a), q = ToPicture(b), s = ToPicture(start), e = ToPicture(end);
  const double cx = (p.X + q.X) / 2, cy = (p.Y + q.Y) / 2;
  // The tiny lower limit keeps the divisions below defined for a box without width or height.
  const double rx = std::max(std::abs(q.X - p.X) / 2, 1e-9), ry = std::max(std::abs(q.Y - p.Y) / 2, 1e-9);
  // Angles as seen on the picture, anticlockwise; the radial's angle on the unit circle.
  const double t0 = std::atan2(-(s.Y - cy) / ry, (s.X - cx) / rx);
  double t1 = std::atan2(-(e.Y - cy) / ry, (e.X - cx) / rx);
  if (!std::isfinite(t0) || !std::isfinite(t1)) return {};
  // The end must lie after the start. From a quarter turn to angle 0, the end becomes a full turn
  // and the arc covers 270 degrees; equal radials give the whole ellipse.
  if (t1 <= t0) t1 += 2 * std::numbers::pi;
  // About one step for two pixels of arc: half a turn at radius 100 is 3.14 * 100 / 2, so 157
  // steps.
  const int steps = static_cast<int>(std::clamp((t1 - t0) * std::max(rx, ry) / 2, 2.0, 512.0));
  std::vector<TDPoint> out;
  for (int i = 0; i <= steps; ++i) {
    const double t = t0 + (t1 - t0) * i / steps;
    out.push_back({cx + rx * std::cos(t), cy - ry * std::sin(t)});
  }
  return out;
}

// Works like ArcPoints, but takes the angles in logical units and maps each point afterwards, so
// that the transform turns the finished arc.
std::vector<TDPoint> TMetafileDevice::TurnedArcPoints(TDPoint a, TDPoint b, TDPoint start, TDPoint end) const {
  const double cx = (a.X + b.X) / 2, cy = (a.Y + b.Y) / 2;
  const double rx = std::max(std::abs(b.X - a.X) / 2, 1e-9), ry = std::max(std::abs(b.Y - a.Y) / 2, 1e-9);
  const double t0 = std::atan2(-(start.Y - cy) / ry, (start.X - cx) / rx);
  double t1 = std::atan2(-(end.Y - cy) / ry, (end.X - cx) / rx);
  if (!std::isfinite(t0) || !std::isfinite(t1)) return {};
  if (t1 <= t0) t1 += 2 * std::numbers::pi;
  // As many steps as the arc's length on the picture wants.
  const TDPoint p = ToPicture(a), q = ToPicture(b);
  const double reach = std::min(std::hypot(q.X - p.X, q.Y - p.Y), 1e6);
  const int steps = static_cast<int>(std::clamp((t1 - t0) * reach / 4, 2.0, 512.0));
  std::vector<TDPoint> out;
  for (int i = 0; i <= steps; ++i) {
    const double t = t0 + (t1 - t0) * i / steps;
    out.push_back(ToPicture({cx + rx * std::cos(t), cy - ry * std::sin(t)}));
  }
  return out;
}

// Draws an arc, pie or chord by one of several ways: from mapped points when the transform turns,
// when a path is open, when measuring or when the box is far off; otherwise by the canvas. Start
// and end are swapped first where the direction asks for it, so the point methods can always run
// anticlockwise.
void TMetafileDevice::ArcFigure(TArcKind kind, TDPoint a, TDPoint b, TDPoint start, TDPoint end) {
  if (Turned()) {
    // Found in logical units, where the arc runs anticlockwise unless the direction says
    // otherwise; the transform then carries any mirroring to the picture.
    if (state_.Clockwise) std::swap(start, end);
    std::vector<TDPoint> points = TurnedArcPoints(a, b, start, end);
    // The centre goes in front, so that closing the polygon draws both straight sides of the pie.
    if (kind == TArcKind::Pie) points.insert(points.begin(), ToPicture({(a.X + b.X) / 2, (a.Y + b.Y) / 2}));
    if (pathOpen_) return AddToPath(points, false, kind != TArcKind::Arc);
    if (measuring_) return Measure(points, HalfPen());
    if (kind == TArcKind::Arc) return Stroke(points);
    return FillPolygons({points}, true);
  }
  // The device turns anticlockwise on the picture; a mirrored mapping or a clockwise direction
  // turns the other way, which is the same arc from the end radial to the start radial.
  const bool mirrored = (LogicalScale().X * mapping_.ScaleX < 0) != (LogicalScale().Y * mapping_.ScaleY < 0);
  // Two reversals cancel out: with y mirrored and an anticlockwise direction the radials are
  // swapped, with y mirrored and a clockwise direction they are not.
  if (mirrored != state_.Clockwise) std::swap(start, end);
  if (pathOpen_) {
    std::vector<TDPoint> points = ArcPoints(a, b, start, end);
    if (kind == TArcKind::Pie) points.insert(points.begin(), ToPicture({(a.X + b.X) / 2, (a.Y + b.Y) / 2}));
    return AddToPath(points, false, kind != TArcKind::Arc);
  }
  if (measuring_) {
    std::vector<TDPoint> points = ArcPoints(a, b, start, end);
    if (kind == TArcKind::Pie) points.push_back(ToPicture({(a.X + b.X) / 2, (a.Y + b.Y) / 2}));
    return Measure(points, HalfPen());
  }
  const TPoint p = Pixel(a), q = Pixel(b), s = Pixel(start), e = Pixel(end);
  if (Far(p) || Far(q)) {
    std::vector<TDPoint> points = ArcPoints(a, b, start, end);
    if (kind == TArcKind::Arc) return Stroke(points);
    if (kind == TArcKind::Pie) points.insert(points.begin(), ToPicture({(a.X + b.X) / 2, (a.Y + b.Y) / 2}));
    return FillPolygons({points}, true);
  }
  const int x1 = std::min(p.X, q.X), y1 = std::min(p.Y, q.Y), x2 = std::max(p.X, q.X), y2 = std::max(p.Y, q.Y);
  ApplyPen();
  if (!SpendBox({p, q})) return;
  // Every pixel of a pie, and of an arc's outline, is tested against the radials' angles.
  const int64_t columns = std::max<int64_t>(0, std::min<int64_t>(x2 + 1, bitmap_.Width()) - std::max<int64_t>(x1, 0));
  // A pie counts its box on the picture; an arc counts the outline of its box times the pen's
  // width. A box from 0 to 9 both ways with a one-pixel pen gives (9 + 9 + 2) * 2 = 40 pixels
  // tested.
  const int64_t tested = kind == TArcKind::Pie ? columns * RowsOnPicture(y1, int64_t{y2} + 1)
                                               : (int64_t{x2} - x1 + y2 - y1 + 2) * 2 * canvas_.Pen.Width;
  if (kind != TArcKind::Chord && !Spend(0, tested * kSweepCost)) return;
  switch (kind) {
    case TArcKind::Arc:
      WithDashGaps([&] { canvas_.Arc(x1, y1, x2, y2, s.X, s.Y, e.X, e.Y); });
      break;
    case TArcKind::Pie:
      Filled([&] { canvas_.Pie(x1, y1, x2, y2, s.X, s.Y, e.X, e.Y); });
      break;
    case TArcKind::Chord:
      // The polygon's closing edge is the chord, so the arc's points are enough. FillPolygons
      // charges for its edges, which is why the sweep cost above leaves this kind out.
      FillPolygons({ArcPoints(a, b, start, end)}, true);
      break;
  }
}

// A single pixel costs 256 + 192 + 1 = 449 units, so a file of many pixels reaches the budget as
// well.
void TMetafileDevice::SetPixel(TDPoint p, TColor color) {
  if (measuring_) return Measure({ToPicture(p)}, 0.5);
  const TPoint q = Pixel(p);
  if (Spend(1, 1)) canvas_.SetPixels(q.X, q.Y, color & 0xFFFFFF);
}

void TMetafileDevice::PatBlt(TDPoint a, TDPoint b, uint32_t rop) {
  const TPoint p = Pixel(a), q = Pixel(b);
  // The third byte of the operation is its truth table, with the pattern choosing between the
  // upper and the lower half. If the halves are equal the pattern has no say: 0xF0 differs and
  // needs the brush, 0xCC does not.
  const bool usesPattern = (((rop >> 4) ^ rop) & 0x0F0000) != 0;
  if (usesPattern && state_.Brush.Style == kBrushNull) return;
  if (measuring_) return Measure({ToPicture(a), ToPicture(b)}, 0);
  ApplyBrush();
  if (!SpendBox({p, q}, kBlitCost)) return;
  const int x = std::min(p.X, q.X), y = std::min(p.Y, q.Y);
  // The picture is its own source at the same place, so an operation without a source bitmap has
  // something valid to read.
  canvas_.BitBlt(x, y, std::abs(q.X - p.X), std::abs(q.Y - p.Y), canvas_, x, y, rop);
}

// A path begun earlier and not yet used is dropped. Being open (pathOpen_) and being there (path_)
// are separate: FillPath and SelectClipPath ask only whether there is a path.
void TMetafileDevice::BeginPath() {
  pathOpen_ = true;
  path_.emplace();
  pathPoints_ = 0;
}

void TMetafileDevice::CloseFigure() {
  if (pathOpen_ && !path_->empty()) path_->back().Closed = true;
}

// The path is taken out before drawing, so it can be used once, and pathOpen_ is off before the
// figures are drawn. The fill goes first, without an outline, so that the stroke lies on top.
void TMetafileDevice::FillPath(bool fill, bool stroke) {
  if (!path_) return;
  std::vector<TFigure> figures = std::move(*path_);
  path_.reset();
  pathOpen_ = false;
  if (fill) {
    std::vector<std::vector<TDPoint>> polygons;
    for (const TFigure& figure : figures) polygons.push_back(figure.Points);
    FillPolygons(polygons, false);
  }
  if (stroke) {
    for (const TFigure& figure : figures) {
      std::vector<TDPoint> line = figure.Points;
      // Stroke draws open lines, so a closed figure needs its first point again at the end.
      // Filling closes every figure, and the outline follows that.
      if ((figure.Closed || fill) && !line.empty()) line.push_back(line.front());
      Stroke(line);
    }
  }
}

// Copies part of a bitmap through the raster operation, scaled to the destination. Only sizes of 0
// are turned away; negative ones keep their sign down to StretchBlt.
void TMetafileDevice::DrawBitmap(TBitmap32& bitmap, int sx, int sy, int sw, int sh, TDPoint dest, TDPoint destSize,
                                 uint32_t rop) {
  if (bitmap.Empty() || sw == 0 || sh == 0) return;
  if (measuring_) return MeasureLogicalBox(dest, {dest.X + destSize.X, dest.Y + destSize.Y});
  const TPoint p = Pixel(dest), q = Pixel({dest.X + destSize.X, dest.Y + destSize.Y});
  const int dw = q.X - p.X, dh = q.Y - p.Y;
  if (dw == 0 || dh == 0) return;
  // The raster operation may involve the pattern, so the state's brush has to be on the canvas.
  ApplyBrush();
  if (!SpendBox({p, q}, kBlitCost)) return;
  TBitmap32Target source(bitmap);
  TCanvas from(source);
  canvas_.StretchBlt(p.X, p.Y, dw, dh, from, sx, sy, sw, sh, rop);
}

// For code that writes into the bitmap's rows itself: such writes do not pass through the canvas,
// so the picture's edges and the clip region have to be tested here.
bool TMetafileDevice::Writable(int x, int y) const {
  return x >= 0 && y >= 0 && x < bitmap_.Width() && y < bitmap_.Height() &&
         (!state_.Clip || state_.Clip->Contains(x, y));
}

void TMetafileDevice::AlphaBlend(const TBitmap32& bitmap, int sx, int sy, int sw, int sh, TDPoint dest,
                                 TDPoint destSize, int constantAlpha, bool perPixel) {
  // A source rectangle outside the bitmap blends nothing.
  if (bitmap.Empty() || sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sw > bitmap.Width() - sx || sh > bitmap.Height() - sy)
    return;
  // The source is checked before this point, so a blend that would draw nothing adds nothing to
  // the measured box either.
  if (measuring_) return MeasureLogicalBox(dest, {dest.X + destSize.X, dest.Y + destSize.Y});
  const TPoint p = Pixel(dest), q = Pixel({dest.X + destSize.X, dest.Y + destSize.Y});
  const int dw = q.X - p.X, dh = q.Y - p.Y;
  if (dw == 0 || dh == 0 || !SpendBox({p, q}, kBlitCost)) return;
  // Cut to the picture before the loops, so that ScanLine and out[x] stay in range and a huge
  // destination costs no time outside it.
  const int x0 = std::max(std::min(p.X, q.X), 0), x1 = std::min(std::max(p.X, q.X), bitmap_.Width());
  const int y0 = std::max(std::min(p.Y, q.Y), 0), y1 = std::min(std::max(p.Y, q.Y), bitmap_.Height());
  const uint32_t sca = static_cast<uint32_t>(std::clamp(constantAlpha, 0, 255));
  // Multiplies two values of 0 to 255 as fractions of 255, with rounding; 255 leaves the other
  // value unchanged.
  auto scaled = [](uint32_t v, uint32_t by) { return (v * by + 127) / 255; };
  // With 2 source rows over 4 picture rows from p.Y = 0, rows 0 and 1 take source row 0, rows 2
  // and 3 take row 1. With dh = -4 and p.Y = 4, row 0 gives (0.5 - 4) / -4 * 2 = 1.75, so source
  // row 1, and the image is upside down.
  for (int y = y0; y < y1; ++y) {
    // A destination pixel takes the source pixel its centre falls on (mirrored with a negative size).
    const int row = sy + std::clamp(static_cast<int>(std::floor((y + 0.5 - p.Y) / dh * sh)), 0, sh - 1);
    TColor32* out = bitmap_.ScanLine(y);
    for (int x = x0; x < x1; ++x) {
      if (!Writable(x, y)) continue;
      const int column = sx + std::clamp(static_cast<int>(std::floor((x + 0.5 - p.X) / dw * sw)), 0, sw - 1);
      const TColor32 s = bitmap.Pixel(column, row);
      // The source's weight, and what is left of the picture under it.
      const uint32_t alpha = perPixel ? scaled(s >> 24, sca) : sca;
      const TColor32 d = out[x];
      TColor32 mixed = d & 0xFF000000u;
      // With a constant alpha of 128, a source of 200 over 100 gives 100 + 50 = 150.
      for (int shift : {16, 8, 0}) {
        const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        // Per-pixel sources come with their colours multiplied by their alpha already.
        const uint32_t v = (perPixel ? scaled(sc, sca) : scaled(sc, alpha)) + scaled(dc, 255 - alpha);
        // A source colour brighter than its own alpha could push the sum past 255 and spill into
        // the next channel, so it is held there.
        mixed |= std::min<uint32_t>(v, 255) << shift;
      }
      out[x] = mixed;
    }
  }
}

// Fills triangles whose corner colours blend across them. Three indices into vertices make a
// triangle; one with an index out of range is skipped.
void TMetafileDevice::GradientFill(const std::vector<TGradientVertex>& vertices,
                                   const std::vector<std::array<uint32_t, 3>>& triangles) {
  for (const auto& triangle : triangles) {
    if (triangle[0] >= vertices.size() || triangle[1] >= vertices.size() || triangle[2] >= vertices.size()) continue;
    const TGradientVertex* v[3] = {&vertices[triangle[0]], &vertices[triangle[1]], &vertices[triangle[2]]};
    TDPoint p[3];
    for (int i = 0; i < 3; ++i) {
      p[i] = ToPicture(v[i]->Point);
      if (!std::isfinite(p[i].X) || !std::isfinite(p[i].Y)) return;
      p[i] = {std::clamp(p[i].X, -kFar, kFar), std::clamp(p[i].Y, -kFar, kFar)};
    }
    if (measuring_) {
      Measure({p[0], p[1], p[2]}, 0);
      continue;
    }
    // Twice the area, with a sign for the direction of the corners. Dividing by it below makes the
    // weights positive inside for either direction. A triangle without area is skipped, as it
    // would divide by zero.
    const double area = (p[1].X - p[0].X) * (p[2].Y - p[0].Y) - (p[1].Y - p[0].Y) * (p[2].X - p[0].X);
    if (area == 0) continue;
    if (!SpendBox({Round(p[0]), Round(p[1]), Round(p[2])})) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].X, p[1].X, p[2].X}))));
    const int x1 = std::min(bitmap_.Width(), static_cast<int>(std::ceil(std::max({p[0].X, p[1].X, p[2].X}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].Y, p[1].Y, p[2].Y}))));
    const int y1 = std::min(bitmap_.Height(), static_cast<int>(std::ceil(std::max({p[0].Y, p[1].Y, p[2].Y}))));
    for (int y = y0; y < y1; ++y) {
      TColor32* out = bitmap_.ScanLine(y);
      for (int x = x0; x < x1; ++x) {
        // The pixel's centre in the triangle's own coordinates: each corner's weight.
        const double cx = x + 0.5, cy = y + 0.5;
        double w[3];
        for (int i = 0; i < 3; ++i) {
          const TDPoint& a = p[(i + 1) % 3];
          const TDPoint& b = p[(i + 2) % 3];
          // Each weight comes from the side opposite its corner, and the three add up to 1. For
          // (0,0), (4,0), (0,4) the area value is 16, and the first pixel's centre (0.5,0.5) gets
          // 0.75, 0.125 and 0.125.
          w[i] = ((b.X - a.X) * (cy - a.Y) - (b.Y - a.Y) * (cx - a.X)) / area;
        }
        // A negative weight puts the centre outside. A centre exactly on a side counts as inside,
        // so two triangles sharing that side leave no gap.
        if (w[0] < 0 || w[1] < 0 || w[2] < 0 || !Writable(x, y)) continue;
        auto mix = [&](uint8_t TGradientVertex::*channel) {
          const double value = w[0] * (v[0]->*channel) + w[1] * (v[1]->*channel) + w[2] * (v[2]->*channel);
          return static_cast<TColor32>(std::clamp(std::lround(value), 0L, 255L));
        };
        // Written by the device: the alpha byte stays as the picture has it.
        out[x] = (out[x] & 0xFF000000u) | mix(&TGradientVertex::R) << 16 | mix(&TGradientVertex::G) << 8 |
                 mix(&TGradientVertex::B);
      }
    }
  }
}

// Blends from the colour of a to that of b, from side to side or, if vertical, from top to bottom.
void TMetafileDevice::GradientRect(const TGradientVertex& a, const TGradientVertex& b, bool vertical) {
  if (Turned()) {
    // Turned, the rectangle is two triangles whose corners carry the colours of their sides.
    TGradientVertex across = b, down = a;  // the top right and bottom left corners
    across.Point = {b.Point.X, a.Point.Y};
    down.Point = {a.Point.X, b.Point.Y};
    // The colours change places and the points change back: the top right corner then has the
    // colour of a and the bottom left that of b.
    if (vertical) std::swap(across, down), std::swap(across.Point, down.Point);
    return GradientFill({a, across, b, down}, {{0, 1, 2}, {0, 2, 3}});
  }
  if (measuring_) return Measure({ToPicture(a.Point), ToPicture(b.Point)}, 0);
  const TPoint p = Pixel(a.Point), q = Pixel(b.Point);
  if (!SpendBox({p, q})) return;
  // The colours run from the first corner's side to the other's, whichever way the corners lie.
  const int from = vertical ? p.Y : p.X, to = vertical ? q.Y : q.X;
  const int length = to - from;
  // A box without width or height covers no pixels, and a length of 0 would divide by zero below.
  if (length == 0 || (vertical ? p.X == q.X : p.Y == q.Y)) return;
  const int x0 = std::max(std::min(p.X, q.X), 0), x1 = std::min(std::max(p.X, q.X), bitmap_.Width());
  const int y0 = std::max(std::min(p.Y, q.Y), 0), y1 = std::min(std::max(p.Y, q.Y), bitmap_.Height());
  for (int y = y0; y < y1; ++y) {
    TColor32* out = bitmap_.ScanLine(y);
    for (int x = x0; x < x1; ++x) {
      if (!Writable(x, y)) continue;
      // Steps from the first corner's side: 0 there, and one short of the length at the far side.
      const int64_t step = length > 0 ? (vertical ? y : x) - from : from - 1 - (vertical ? y : x);
      const int64_t span = std::abs(length);
      auto mix = [&](uint8_t first, uint8_t second) {
        // Signed arithmetic lets a colour fall as well as rise. From 0 to 255 over 10 pixels the
        // last step is 9, which gives 229, not 255.
        return static_cast<TColor32>(first + (int64_t{second} - first) * step / span);
      };
      out[x] = (out[x] & 0xFF000000u) | mix(a.R, b.R) << 16 | mix(a.G, b.G) << 8 | mix(a.B, b.B);
    }
  }
}

TFont TMetafileDevice::TextFont() const {
  const TMetaFont& m = state_.Font;
  TFont font;
  // A file without a face name gets the desktop's sans face, and fontconfig answers a face the
  // system lacks with its nearest relative.
  font.Name = m.Face.empty() ? "Arial" : m.Face;
  font.Style = static_cast<uint8_t>((m.Weight >= 600 ? fsBold : 0) | (m.Italic ? fsItalic : 0) |
                                    (m.Underline ? fsUnderline : 0) | (m.StrikeOut ? fsStrikeOut : 0));
  // Orientation is in tenths of a degree, so 3600 is a full turn.
  font.Orientation = m.Escapement % 3600;
  font.Quality = m.Quality >= 0 && m.Quality <= fqClearTypeNatural ? static_cast<TFontQuality>(m.Quality) : fqDefault;
  return font;
}

// The em size in pixels for the state's font, or 0 when the text would be under half a pixel, in
// which case Text draws nothing.
int TMetafileDevice::TextEm(const TFont& font) const {
  const std::array<double, 6>& w = state_.World;
  // The second factor is the length of one logical y unit after the world transform, so turned
  // text keeps its size and a stretching transform scales it.
  const double perUnit = std::abs(LogicalScale().Y * mapping_.ScaleY) * std::hypot(w[2], w[3]);
  // A height of 0 asks for the device's default: a cell of 16 pixels.
  const double height = state_.Font.Height;
  const double pixels = height == 0 ? 16 * std::abs(mapping_.ScaleY) : std::abs(height) * perUnit;
  if (!std::isfinite(pixels) || pixels < 0.5) return 0;
  const int rounded = static_cast<int>(std::lround(std::min(pixels, double{kMaxTextEm})));
  // A negative height is the em itself, a positive one the whole cell, which is converted for this
  // font. At 2 pixels per unit, -12 gives an em of 24, while 12 gives the em whose cell is 24
  // high.
  return height < 0 ? rounded : std::min(EmForCellHeight(font, rounded), kMaxTextEm);
}

// Draws one run of text: the opaque rectangle first, then the background behind the run, then the
// glyphs blended in by their mask. While measuring it follows the same steps up to the run's box.
// The current position has to move in both cases, since later text may start from it.
void TMetafileDevice::Text(TDPoint reference, std::u32string_view chars, const std::vector<double>* dx,
                           uint32_t options, const TDRect* rect) {
  const uint32_t align = state_.TextAlign;
  if (align & kAlignUpdateCp) reference = state_.Position;
  const bool opaqueRect = rect && (options & kTextOpaque), clipRect = rect && (options & kTextClipped);
  if (opaqueRect) {
    if (measuring_) {
      MeasureLogicalBox(rect->A, rect->B);
    } else if (SpendBox({Pixel(rect->A), Pixel(rect->B)})) {
      canvas_.Brush = TBrush{};
      canvas_.Brush.Color = state_.BackColor & 0xFFFFFF;
      canvas_.FillRect(PixelBox(rect->A, rect->B));
    }
  }
  // The opaque rectangle has been painted by now: a record without characters can still fill its
  // box.
  if (chars.empty()) return;
  TFont font = TextFont();
  if (Turned()) {
    // A turning world transform turns the text with it: the baseline follows the logical x
    // axis as it lands on the picture.
    const TDPoint o = ToPicture(reference), x = ToPicture({reference.X + 1, reference.Y});
    // In tenths of a degree, anticlockwise on the picture: a unit step in x that lands straight
    // above the origin gives 900.
    const double turn = std::atan2(-(x.Y - o.Y), x.X - o.X) * 1800 / std::numbers::pi;
    if (std::isfinite(turn)) font.Orientation = static_cast<int>(std::lround(font.Orientation + turn)) % 3600;
  }
  const int em = TextEm(font);
  if (em <= 0) return;
  // Every glyph is rendered over about an em square, whether or not it lands on the picture.
  const int64_t glyphs = static_cast<int64_t>(std::min<size_t>(chars.size(), size_t{1} << 20));
  // Ten glyphs at an em of 20 cost 10 * (8 * 400 + 256) = 34560, plus 20 rows and the figure cost.
  // The limits on em and on the count keep the product within 64 bits.
  if (!Spend(em, glyphs * (kGlyphCost * em * em + kFigureCost))) return;
  std::vector<double> advances;
  if (dx) {
    const std::array<double, 6>& w = state_.World;
    // The spacings are lengths along the baseline, so they scale by the length of one logical x
    // unit after the transform, whatever its direction.
    const double perUnit = std::abs(LogicalScale().X * mapping_.ScaleX) * std::hypot(w[0], w[1]);
    advances.reserve(dx->size());
    for (double d : *dx) advances.push_back(std::isfinite(d * perUnit) ? std::clamp(d * perUnit, -kFar, kFar) : 0);
  }
  // Measuring needs only the box: the advances, not the glyphs.
  const TMeasuredRun run = measuring_ ? MeasureTextRun(font, em, chars, dx ? &advances : nullptr)
                                      : RenderTextRun(font, em, chars, dx ? &advances : nullptr);
  const double angle = font.Orientation / 10.0 * std::numbers::pi / 180.0;
  // Unit vectors along the baseline and from the top of the cell to its bottom, with the picture's
  // y running down. At 90 degrees they are (0,-1) and (1,0): the text climbs and its underside
  // faces right.
  const TDPoint along{std::cos(angle), -std::sin(angle)}, down{std::sin(angle), std::cos(angle)};
  const double width = run.Width, cell = run.Ascent + run.Descent;
  // Centre and baseline serve as masks because their bits include those of right and bottom. The
  // results must be compared for equality, as a test of single bits would mix them up.
  const uint32_t horizontal = align & kAlignCenter, vertical = align & kAlignBaseline;
  const double back = horizontal == kAlignCenter ? width / 2 : horizontal == kAlignRight ? width : 0;
  const double up = vertical == kAlignBaseline ? run.Ascent : vertical == kAlignBottom ? cell : 0;
  const TDPoint origin = ToPicture(reference);
  // Steps back from the reference to the corner where the run starts. Centred text 40 wide on its
  // baseline, with an ascent of 10, at (100,100) starts at (80,90).
  const TDPoint topLeft{origin.X - back * along.X - up * down.X, origin.Y - back * along.Y - up * down.Y};
  if (align & kAlignUpdateCp) {
    // The current position moves past the text the way the alignment reads it: after a left
    // aligned text, before a right aligned one, nowhere for a centred one.
    const double move = horizontal == kAlignCenter ? 0 : horizontal == kAlignRight ? -width : width;
    const TDPoint scale = LogicalScale();
    const double sx = scale.X * mapping_.ScaleX, sy = scale.Y * mapping_.ScaleY;
    if (sx != 0 && sy != 0 && std::isfinite(move)) {
      state_.Position.X += move * along.X / sx;
      state_.Position.Y += move * along.Y / sy;
    }
  }
  const std::vector<TDPoint> box{
      topLeft,
      {topLeft.X + width * along.X, topLeft.Y + width * along.Y},
      {topLeft.X + width * along.X + cell * down.X, topLeft.Y + width * along.Y + cell * down.Y},
      {topLeft.X + cell * down.X, topLeft.Y + cell * down.Y}};
  if (measuring_) return Measure(box, 0);
  // Holds the region that the glyph loop tests. With a clipping rectangle it becomes the
  // intersection of the two, for this call alone; state_.Clip is not changed.
  std::shared_ptr<const TRegion> clip = state_.Clip;
  if (clipRect) {
    TRect within{};
    IntersectRect(within, PixelBox(rect->A, rect->B), {0, 0, bitmap_.Width(), bitmap_.Height()});
    const TRegion cut = TRegion::FromRect(within);
    canvas_.SetClipRegion(nullptr);
    clip = std::make_shared<const TRegion>(clip ? TRegion::Combine(*clip, cut, TRegionCombine::rcAnd) : cut);
    canvas_.SetClipRegion(clip.get());
  }
  std::vector<TPoint> corners;
  for (const TDPoint& p : ClipToReach(box)) corners.push_back(Round(p));
  // Skipped when the opaque rectangle has already laid the background. A polygon is used because
  // the box of turned text is not upright.
  if (state_.OpaqueBack && !opaqueRect && corners.size() >= 3 && SpendBox(corners)) {
    canvas_.Pen.Style = psClear;
    canvas_.Brush = TBrush{};
    canvas_.Brush.Color = state_.BackColor & 0xFFFFFF;
    canvas_.Polygon(corners);
  }
  const TGlyphMask& mask = run.Mask;
  const TColor32 ink = WinColorToColor32(state_.TextColor & 0xFFFFFF);
  // Far from the picture the text is kept at the reach of every figure, where it cannot show.
  const TPoint start = Round(topLeft);
  // The mask has its own offset from the start of the run, as glyphs may reach outside the cell.
  const int ox = start.X + mask.Left, oy = start.Y + mask.Top;
  for (int my = 0; my < mask.Height; ++my) {
    const int y = oy + my;
    if (y < 0 || y >= bitmap_.Height()) continue;
    TColor32* row = bitmap_.ScanLine(y);
    for (int mx = 0; mx < mask.Width; ++mx) {
      const uint32_t c = mask.At(mx, my);
      const int x = ox + mx;
      if (c == 0 || x < 0 || x >= bitmap_.Width() || (clip && !clip->Contains(x, y))) continue;
      // The glyphs write into the rows directly, so the clip and the edges are tested above, and
      // the result is always opaque.
      TColor32 mixed = 0xFF000000u;
      for (int sh = 0; sh < 24; sh += 8) {
        const uint32_t a = (ink >> sh) & 0xFF, b = (row[x] >> sh) & 0xFF;
        // Coverage 0 keeps the picture and 255 gives the full ink. Black over white at 128 gives
        // (255 * 127 + 127) / 255 = 127.
        mixed |= ((a * c + b * (255 - c) + 127) / 255) << sh;
      }
      row[x] = mixed;
    }
  }
  // The canvas goes back to the state's own clip before the local region is released.
  if (clipRect) canvas_.SetClipRegion(state_.Clip.get());
}

// Ends the drawing and fills in the result. A file that is damaged before its first record throws;
// damage after that is only reported, together with what was drawn. A spent budget replaces an
// earlier damage text, and figures left out are mentioned only when nothing else is.
TMetafilePicture TMetafileDevice::Finish(TMetafilePicture picture, int records, const char* kind) {
  if (records == 0 && !picture.Damage.empty())
    throw EInvalidImage(std::string("Invalid ") + kind + " file: " + picture.Damage);
  if (Spent())
    picture.Damage = "the picture draws too much; records after the " + std::to_string(records) + "th were not drawn";
  if (picture.Damage.empty() && picture.Undrawn > 0)
    picture.Damage = std::to_string(picture.Undrawn) +
                     (picture.Undrawn == 1 ? " figure of a kind this reader cannot draw is"
                                           : " figures of kinds this reader cannot draw are") +
                     " left out";
  // This moves the bitmap out of the device, so nothing may be drawn afterwards.
  picture.Image = TakePicture();
  picture.Work = work_;
  return picture;
}

// Makes every pixel opaque, whatever the drawing left in the alpha bytes, and then gives the
// bitmap away. The canvas was built on that bitmap, so this is the last use of the device.
TBitmap32 TMetafileDevice::TakePicture() {
  for (int y = 0; y < bitmap_.Height(); ++y) {
    TColor32* row = bitmap_.ScanLine(y);
    for (int x = 0; x < bitmap_.Width(); ++x) row[x] |= 0xFF000000u;
  }
  return std::move(bitmap_);
}

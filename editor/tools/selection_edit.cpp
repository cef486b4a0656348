/*
 * Carries pixels between the canvas and a floating layer, and steps the band or layers that mark
 * the selection. A lift turns the band's rectangle into image pixels, copies that part of the
 * canvas into a layer, masks it to the shape and frees the band; placing blends the layer back.
 * The band's rectangle is in display scale, while its points and the floating layer's rectangle
 * are in image pixels, so the view's magnification links the two. Commands that change the
 * document's canvas also store the image and push one undo step.
 */
#include "editor/tools/selection_edit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "editor/tools/band_tool.h"
#include "editor/tools/floating_layer.h"
#include "paint/bitmap_layer.h"
#include "paint/rubberband_layer.h"
#include "paint/selection_shape.h"
#include "platform/numeric.h"

namespace {

double MagnificationOf(const TToolView& view) { return std::max(1, view.ViewMagnification()); }

std::vector<TPoint> BandPoints(const TRubberbandLayer& band) {
  const int n = std::clamp(band.PointCount, 0, kMaxObjectPoints);
  return {band.Points.begin(), band.Points.begin() + n};
}

std::vector<TPoint> Shifted(std::vector<TPoint> points, int dx, int dy) {
  for (TPoint& p : points) p = {p.X + dx, p.Y + dy};
  return points;
}

// Copies rectangle R of the canvas into the picture's (0, 0); what lies beyond the canvas is
// left as the picture had it.
void CopyCanvasRect(const TBitmap32& canvas, TBitmap32& picture, const TRect& R) {
  // Clips in canvas coordinates, then subtracts R's corner to find the place in the picture. With
  // R.Left = -5 the copy starts at canvas column 0 and picture column 5, so picture columns 0 to 4
  // stay untouched. The picture must be at least as large as R.
  const int x0 = std::max(0, R.Left), y0 = std::max(0, R.Top);
  const int x1 = std::min(canvas.Width(), R.Right), y1 = std::min(canvas.Height(), R.Bottom);
  for (int y = y0; y < y1; ++y) {
    const TColor32* from = canvas.ScanLine(y) + x0;
    std::copy(from, from + std::max(0, x1 - x0), picture.ScanLine(y - R.Top) + (x0 - R.Left));
  }
}

// Fills R of the canvas (cut to the canvas) with `color`, only inside `mask` (image pixels)
// when there is one.
void FillCanvasRect(TBitmap32& canvas, const TRect& R, const std::optional<TRegion>& mask, TColor32 color) {
  const int x0 = std::max(0, R.Left), y0 = std::max(0, R.Top);
  const int x1 = std::min(canvas.Width(), R.Right), y1 = std::min(canvas.Height(), R.Bottom);
  for (int y = y0; y < y1; ++y) {
    TColor32* row = canvas.ScanLine(y);
    if (!mask) {
      std::fill(row + x0, row + std::max(x0, x1), color);
      continue;
    }
    for (const TSpan& s : mask->Row(y)) {
      const int l = std::max(x0, s.Left), r = std::min(x1, s.Right);
      if (l < r) std::fill(row + l, row + r, color);
    }
  }
}

// Makes the layer that both lifts start from. A reversed rectangle gives a size of 0, not a
// negative one. The bitmap is cleared because CopyCanvasRect leaves pixels beyond the canvas
// alone. Points are stored for a region only, in image pixels, and the band must still exist
// because its kind and points are read here.
TBitmapLayer& NewLiftedLayer(TToolView& view, TToolState& state, const TRect& R, const TRubberbandLayer& band) {
  const int w = std::max(0, R.Width()), h = std::max(0, R.Height());
  TBitmapLayer& layer =
      NewFloatLayer(view, state, {float(R.Left), float(R.Top), float(R.Left + w), float(R.Top + h)}, w, h);
  layer.Bitmap->Clear(0);
  layer.SelectionKind = band.Kind;
  if (band.Kind == kShapeRegion) layer.SelectionPoints = BandPoints(band);
  return layer;
}

// The mask of the lifted picture in its own pixels.
std::optional<TRegion> PictureMask(const TBitmapLayer& layer, const TRect& R) {
  return SelectionShapeRegion(layer.SelectionKind, {0, 0, R.Width(), R.Height()},
                              Shifted(layer.SelectionPoints, -R.Left, -R.Top));
}

}  // namespace

TRect SelectionImageRect(const TRubberbandLayer& band, double magnification) {
  const double m = magnification > 0 ? magnification : 1.0;
  const TFloatRect l = band.Location();
  // At magnification 2 an edge at 5 gives 2.5 and lands on 2, while an edge at 7 gives 3.5 and
  // lands on 4, as halves go to the even number.
  auto edge = [m](float v) { return int(Round(double(Round(v)) / m)); };
  return {edge(l.Left), edge(l.Top), edge(l.Right), edge(l.Bottom)};
}

// The picture has to be copied before the hole is filled, or it would lift paper instead of the
// image. The band is freed last because its rectangle, kind and points are the source for the
// layer.
bool LiftSelection(TToolView& view, TToolState& state, Document& doc, TColor32 paper, bool cutHole) {
  TRubberbandLayer* band = view.Band();
  if (!band) return false;
  const TRect R = SelectionImageRect(*band, MagnificationOf(view));
  TBitmapLayer& layer = NewLiftedLayer(view, state, R, *band);
  CopyCanvasRect(doc.Canvas, *layer.Bitmap, R);
  if (const std::optional<TRegion> mask = PictureMask(layer, R)) MaskPictureAlpha(*layer.Bitmap, &*mask, true);
  if (cutHole) {
    const std::optional<TRegion> hole = SelectionShapeRegion(layer.SelectionKind, R, layer.SelectionPoints);
    FillCanvasRect(doc.Canvas, R, hole, paper & 0x00FFFFFFu);
    doc.Canvas.NotifyChange();
    doc.StoreCurrentImage();
    doc.PushUndo();
  }
  view.FreeBand();
  return true;
}

// The order matters on an image with channel tabs: clear canvas pixels are noted before they are
// overwritten, the blend runs over the result, and the noted values are written again after it.
void PlacePicture(const TBitmap32& picture, TBitmap32& canvas, const TRect& R, int opacity, bool channelTabs) {
  if (picture.Empty() || canvas.Empty()) return;
  const int A = std::clamp(opacity, 0, 255);
  // Where the image is clear, a picture placed on an image with its own alpha keeps the alpha
  // it was given: the blend below takes what lies under as opaque and would make it so.
  std::vector<std::pair<TPoint, TColor32>> onClear;
  // The loop below maps picture pixels one to one from R's corner, whereas the blend stretches the
  // picture into R. Both are sure to hit the same canvas pixels only at equal size, so only then
  // are values noted for writing back.
  const bool unstretched = R.Right - R.Left == picture.Width() && R.Bottom - R.Top == picture.Height();
  if (channelTabs) {
    const double k = A / 255.0;
    for (int x = 0; x < picture.Width(); ++x) {
      const int cx = R.Left + x;
      if (cx < 0 || cx >= canvas.Width()) continue;
      for (int y = 0; y < picture.Height(); ++y) {
        const int cy = R.Top + y;
        if (cy < 0 || cy >= canvas.Height()) continue;
        const TColor32 p = picture.Pixel(x, y);
        const uint32_t a = p >> 24;
        if (a == 0) continue;
        // Alpha 200 at opacity 128 gives 200 x 128 / 255 = 100.39, cut to 100; the colour bits
        // pass unchanged.
        const TColor32 placed = (p & 0x00FFFFFFu) | (TColor32(Trunc(a * k)) << 24);
        if (unstretched && AlphaOf(canvas.Pixel(cx, cy)) == 0) onClear.push_back({{cx, cy}, placed});
        canvas.SetPixel(cx, cy, placed);
      }
    }
  }
  // The blend changes only the copy's drawing settings, never the floating picture.
  TBitmap32& source = const_cast<TBitmap32&>(picture);
  // The cast lets this code write to the caller's const picture, so its four drawing settings are
  // saved here and restored after the draw. A return added in between would leave the picture
  // altered.
  const TDrawMode mode = source.DrawMode;
  const uint32_t master = source.MasterAlpha;
  const int direction = source.ShadowDirection, offset = source.ShadowOffset;
  source.SetDrawMode(dmBlend);
  source.SetMasterAlpha(uint32_t(A));
  source.ShadowDirection = canvas.ShadowDirection;
  source.ShadowOffset = canvas.ShadowOffset;
  source.StretchDrawTo(canvas, R, source.BoundsRect());
  source.SetDrawMode(mode);
  source.SetMasterAlpha(master);
  source.ShadowDirection = direction;
  source.ShadowOffset = offset;
  for (const auto& [at, placed] : onClear) canvas.SetPixel(at.X, at.Y, placed);
  if (channelTabs)
    KeepPlacedAlpha(picture, canvas, R, A, true);
  else
    KeepInvertingPixels(picture, canvas, R, A);
  canvas.NotifyChange();
}

bool PlaceFloatLayer(TToolView& view, TToolState& state, Document& doc, int opacity, bool channelTabs, bool keep) {
  TBitmapLayer* layer = state.FloatLayer;
  if (!layer) return false;
  PlacePicture(*layer->Bitmap, doc.Canvas, TruncatedLocation(*layer), opacity, channelTabs);
  doc.StoreCurrentImage();
  doc.PushUndo();
  doc.Modified = true;
  if (!keep) FreeFloatLayer(view, state);
  return true;
}

TRubberbandLayer& SelectWholeImage(TToolView& view, const Document& doc) {
  TRubberbandLayer* band = view.Band();
  if (!band) band = &view.NewBand();
  const double m = MagnificationOf(view);
  band->SetLayerOptions(LOB_MOUSE_EVENTS);
  band->Zoom = band->PrevZoom = float(m);
  band->Editing = true;
  band->Kind = bkRectangle;
  band->MinWidth = band->MinHeight = 1;
  band->ScrollX = view.ViewScrollX();
  band->ScrollY = view.ViewScrollY();
  view.HookLayer(*band);
  const int w = doc.Canvas.Width(), h = doc.Canvas.Height();
  band->SetScaled(false);
  // The rectangle is in display scale but the points below are in image pixels: a 100 by 50 image
  // at magnification 2 gets a rectangle reaching (200, 100) and points reaching (100, 50).
  band->SetLocation({0, 0, float(Trunc(w * m)), float(Trunc(h * m))});
  band->Points[0] = {0, 0};
  band->Points[1] = {w, 0};
  band->Points[2] = {w, h};
  band->Points[3] = {0, h};
  for (size_t i = 0; i < 4; ++i) band->PrecisePoints[i] = {double(band->Points[i].X), double(band->Points[i].Y)};
  band->PointCount = 4;
  band->ApplyZoom();
  band->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  return *band;
}

void DeleteSelectionAndFloat(TToolView& view, TToolState& state, Document& doc) {
  FreeFloatLayer(view, state);
  view.FreeBand();
  doc.Modified = true;
  // What is left being edited: the lowest band or edited object shown on the image it was
  // made on. The clone marker is not an object of the image.
  TLayerCollection& layers = view.ObjectLayers();
  TCustomLayer* last = nullptr;
  // Runs from the top down and overwrites `last` on each match, so the lowest match remains. The
  // deletion waits until the loop is over, so indices do not shift during it and at most one layer
  // goes.
  for (int i = layers.Count() - 1; i >= 0; --i) {
    TCustomLayer* l = layers.Items(i);
    if (dynamic_cast<TRubberbandLayer*>(l)) last = l;
    if (auto* b = dynamic_cast<TBitmapLayer*>(l);
        b && b != state.CloneMarkLayer && b->Editing && b->ViewTag == b->ObjectTag)
      last = l;
  }
  if (last) layers.Delete(last);
}

void NudgeImage(Document& doc, TColor32 paper, int dx, int dy) {
  TBitmap32& canvas = doc.Canvas;
  doc.Modified = true;
  if (dx != 0 || dy != 0) {
    const int w = canvas.Width(), h = canvas.Height();
    // Shifting in place could overwrite pixels still to be read, hence the second buffer. It
    // starts as clear paper, so uncovered pixels need no pass of their own: with dx = 1 and width
    // 4, column 0 stays paper and the old column 3 drops out.
    std::vector<TColor32> moved(size_t(w) * size_t(h), paper & 0x00FFFFFFu);
    for (int y = 0; y < h; ++y) {
      const int ty = y + dy;
      if (ty < 0 || ty >= h) continue;
      for (int x = 0; x < w; ++x) {
        const int tx = x + dx;
        if (tx >= 0 && tx < w) moved[size_t(ty) * size_t(w) + size_t(tx)] = canvas.Pixel(x, y);
      }
    }
    // Relies on Bits() holding the rows back to back, w pixels each, in the order of Pixel's y.
    if (w > 0 && h > 0) std::copy(moved.begin(), moved.end(), canvas.Bits());
    canvas.NotifyChange();
  }
  doc.PushUndo();
  doc.StoreCurrentImage();
}

bool MoveSelectionStep(TToolView& view, int dx, int dy) {
  const double m = MagnificationOf(view);
  if (TRubberbandLayer* band = view.Band()) {
    if (band->Kind == bkCurve || band->Kind == bkRegion || band->Kind == 7) {
      const int n = std::clamp(band->PointCount, 0, kMaxObjectPoints);
      for (int i = 0; i < n; ++i) {
        TPoint& p = band->Points[size_t(i)];
        p = {p.X + dx, p.Y + dy};
        TDoublePoint& d = band->PrecisePoints[size_t(i)];
        // The fraction is dropped on the moved axis only: X 2.7 with dx = 1 becomes 3, while Y
        // keeps its fraction when dy is 0.
        if (dx != 0) d.X = std::trunc(d.X + dx);
        if (dy != 0) d.Y = std::trunc(d.Y + dy);
      }
    }
    // Every kind's rectangle moves by the document's magnification, so the outline's
    // rectangle and its vertices stay together.
    const TFloatRect l = band->Location();
    // At magnification 4 a step of 1 moves the rectangle by 4 while the points above move by 1.
    const float sx = float(dx * m), sy = float(dy * m);
    band->SetLocation({l.Left + sx, l.Top + sy, l.Right + sx, l.Bottom + sy});
    return true;
  }
  bool moved = false;
  TLayerCollection& layers = view.ObjectLayers();
  for (int i = 0; i < layers.Count(); ++i)
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i)); b && b->Editing) {
      const TFloatRect l = b->Location();
      b->SetLocation({l.Left + dx, l.Top + dy, l.Right + dx, l.Bottom + dy});
      moved = true;
    }
  return moved;
}

void ResizeSelectionStep(TToolView& view, int direction) {
  // Works on a copy of the rectangle and moves one edge, so the other three stay where they were.
  // At magnification 4, direction 3 takes a band's right edge from 40 to 36. An unknown direction
  // returns the rectangle unchanged.
  auto step = [direction](TFloatRect l, float s) {
    switch (direction) {
      case 0:
        l.Top -= s;
        break;
      case 2:
        l.Top += s;
        break;
      case 1:
        l.Right += s;
        break;
      case 3:
        l.Right -= s;
        break;
      default:
        break;
    }
    return l;
  };
  if (TRubberbandLayer* band = view.Band()) {
    band->SetLocation(step(band->Location(), float(MagnificationOf(view))));
    return;
  }
  TLayerCollection& layers = view.ObjectLayers();
  for (int i = 0; i < layers.Count(); ++i)
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i)); b && b->Editing) b->SetLocation(step(b->Location(), 1));
}

// `scale` and `angle` belong to the caller and carry the running totals from step to step, so each
// call applies the whole transform, not just the last step. Without a band, or with an unknown
// direction, both stay unchanged.
void StepRegionTransform(TToolView& view, double& scale, double& angle, int direction) {
  TRubberbandLayer* band = view.Band();
  if (!band) return;
  switch (direction) {
    case 0:
      scale += 0.05;
      break;
    case 2:
      scale -= 0.05;
      if (scale <= 0.1) scale = 0.1;
      break;
    case 1:
      angle += 1;
      if (angle > 360) angle = 1;
      break;
    case 3:
      angle -= 1;
      if (angle < 0) angle = 360;
      break;
    default:
      return;
  }
  band->RotAngle = angle;
  TFloatRect rect = band->Location();
  RotateSelectionPoints(band->Points, band->PrecisePoints, band->PointCount, rect, MagnificationOf(view), scale, angle);
  band->SetLocation(rect);
}

std::string PlaceStatusText(double x, double y, double w, double h) {
  auto n = [](double v) { return std::to_string(int(Round(v))); };
  return "X:" + n(x) + " Y:" + n(y) + " W:" + n(w) + " H:" + n(h);
}

std::string MoveStatusText(TToolView& view, const TToolState& state) {
  if (state.FloatLayer) {
    const TFloatRect l = state.FloatLayer->Location();
    return PlaceStatusText(l.Left, l.Top, l.Right - l.Left, l.Bottom - l.Top);
  }
  if (TRubberbandLayer* band = view.Band()) {
    const TFloatRect l = band->Location();
    const double z = band->Zoom > 0 ? band->Zoom : 1.0;
    return PlaceStatusText(l.Left / z, l.Top / z, (l.Right - l.Left) / z, (l.Bottom - l.Top) / z);
  }
  std::string text;
  TLayerCollection& layers = view.ObjectLayers();
  // Later layers overwrite the text, so the edited one with the highest index is reported; layer 0
  // is skipped. The size counts both edges here: Left 10 and Right 19 read as W:10.
  for (int i = 1; i < layers.Count(); ++i)
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i)); b && b->Editing) {
      const TFloatRect l = b->Location();
      text = PlaceStatusText(l.Left, l.Top, l.Right - l.Left + 1, l.Bottom - l.Top + 1);
    }
  return text;
}

// Only the layer's rectangle changes. Its bitmap keeps its size, and the stretch reaches the
// canvas when PlacePicture draws it into the new rectangle. The size comes from the current record
// when there is one, otherwise from the canvas.
bool ScaleFloatToFit(TToolState& state, const Document& doc) {
  if (!state.FloatLayer) return false;
  const tMultiRec* current = doc.Current();
  const int w = current ? current->Width : doc.Canvas.Width();
  const int h = current ? current->Height : doc.Canvas.Height();
  state.FloatLayer->SetLocation({0, 0, float(w), float(h)});
  return true;
}

bool AddSelectionPoint(TToolView& view) {
  TRubberbandLayer* band = view.Band();
  if (!band || band->Kind != bkRegion) return false;
  const int n = std::clamp(band->PointCount, 0, kMaxObjectPoints);
  if (n >= kMaxObjectPoints) return false;
  // Without points the base is (0, 0), so the first point lands on (1, 1); after (10, 20) the next
  // is (11, 21). Both point arrays get the value before PointCount takes it in.
  const TPoint last = n > 0 ? band->Points[size_t(n - 1)] : TPoint{0, 0};
  band->Points[size_t(n)] = {last.X + 1, last.Y + 1};
  band->PrecisePoints[size_t(n)] = {double(last.X + 1), double(last.Y + 1)};
  band->PointCount = n + 1;
  band->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  return true;
}

bool DeleteSelectionPoint(TToolView& view) {
  TRubberbandLayer* band = view.Band();
  if (!band || band->Kind != bkRegion) return false;
  const int n = std::clamp(band->PointCount, 0, kMaxObjectPoints);
  // The hit test found no vertex (or one since removed): nothing to delete.
  if (band->HitPoint < 0 || band->HitPoint >= n) return false;
  RemoveObjectPoint(band->HitPoint, n, band->Points, band->PrecisePoints, nullptr);
  band->PointCount = n - 1;
  band->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  return true;
}

// Counts down so that a deletion moves only layers already visited. The state's pointers are
// cleared before their layer is deleted, so they are not left dangling. Layers that are not bitmap
// layers stay.
void DeleteAllObjectLayers(TToolView& view, TToolState& state) {
  TLayerCollection& layers = view.ObjectLayers();
  for (int i = layers.Count() - 1; i >= 1; --i) {
    auto* b = dynamic_cast<TBitmapLayer*>(layers.Items(i));
    if (!b) continue;
    if (b == state.FloatLayer) state.FloatLayer = nullptr;
    if (b == state.CloneMarkLayer) state.CloneMarkLayer = nullptr;
    layers.Delete(b);
  }
}

bool LiftForClipboard(TToolView& view, TToolState& state, Document& doc, TColor32 paper, bool cut) {
  TRubberbandLayer* band = view.Band();
  if (!band || state.FloatLayer) return false;
  const TRect R = SelectionImageRect(*band, MagnificationOf(view));
  TBitmapLayer& layer = NewLiftedLayer(view, state, R, *band);
  if (cut) layer.SetLayerOptions(LOB_MOUSE_EVENTS);
  TBitmap32& picture = *layer.Bitmap;
  CopyCanvasRect(doc.Canvas, picture, R);
  const std::optional<TRegion> mask = PictureMask(layer, R);
  if (cut) {
    MaskPictureAlpha(picture, mask ? &*mask : nullptr, false);
  } else {
    // Inside the shape and the canvas the pixel keeps its alpha; beyond the canvas it is clear.
    const TRegion canvas =
        TRegion::FromRect({-R.Left, -R.Top, doc.Canvas.Width() - R.Left, doc.Canvas.Height() - R.Top});
    // The canvas region is in picture pixels: with R.Left = -5 it begins at column 5, so the five
    // columns before it come out clear even where the shape covers them.
    const TRegion keep = mask ? TRegion::Combine(*mask, canvas, TRegionCombine::rcAnd) : canvas;
    MaskPictureAlpha(picture, &keep, true);
  }
  if (cut) {
    const std::optional<TRegion> hole = SelectionShapeRegion(layer.SelectionKind, R, layer.SelectionPoints);
    // Paper goes in with its own alpha here, while LiftSelection writes alpha 0.
    FillCanvasRect(doc.Canvas, R, hole, paper);
    doc.Canvas.NotifyChange();
    doc.StoreCurrentImage();
    doc.PushUndo();
    doc.Modified = true;
  }
  view.FreeBand();
  return true;
}

std::string FloatShapeText(const TToolState& state) {
  const TBitmapLayer* layer = state.FloatLayer;
  if (!layer) return {};
  const TFloatRect l = layer->Location();
  // The text counts points from the picture's corner. Point (30, 40) in a layer at (20.6, 10.2)
  // becomes (10, 30), because the location is truncated to (20, 10) first.
  return SelectionShapeText(layer->SelectionKind, layer->Bitmap->Width(), layer->Bitmap->Height(),
                            Shifted(layer->SelectionPoints, -int(Trunc(l.Left)), -int(Trunc(l.Top))));
}

TBitmapLayer& PasteAsFloat(TToolView& view, TToolState& state, const TBitmap32& picture, const std::string& text,
                           std::optional<TColor32> transparentKey, bool keyFromCorner) {
  const int w = picture.Width(), h = picture.Height();
  const double m = MagnificationOf(view);
  const int left = int(Trunc(view.ViewScrollX() / m)), top = int(Trunc(view.ViewScrollY() / m));
  const TFloatRect at{float(left), float(top), float(left + w), float(top + h)};
  TBitmapLayer* layer = state.FloatLayer;
  if (!layer) {
    layer = &NewFloatLayer(view, state, at, w, h);
  } else {
    layer->Bitmap->SetSize(w, h);
    layer->SetScaled(true);
  }
  TBitmap32& out = *layer->Bitmap;
  for (int y = 0; y < h; ++y) std::copy(picture.ScanLine(y), picture.ScanLine(y) + w, out.ScanLine(y));
  const TShapeTextRead shape = ReadSelectionShapeText(text, w, h);
  MaskPictureAlpha(out, shape.Region ? &*shape.Region : nullptr, false);
  // The corner is read after masking, because masking can change alpha and the test below compares
  // all 32 bits. It replaces a key passed by the caller; an empty picture has no corner to read.
  if (keyFromCorner && w > 0 && h > 0) transparentKey = out.Pixel(0, 0);
  if (transparentKey) {
    const TColor32 key = *transparentKey;
    TColor32* p = out.Bits();
    for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i)
      if (p[i] == key) p[i] = 0;
  }
  layer->SetLocation(at);
  // The text's points are relative to the picture; adding the paste position turns them into the
  // image pixels that FloatShapeText expects.
  if (shape.Kind == kShapeRegion && shape.Region) layer->SelectionPoints = Shifted(shape.Points, left, top);
  out.NotifyChange();
  return *layer;
}

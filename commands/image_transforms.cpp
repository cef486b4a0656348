#include "commands/image_transforms.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "paint/bitmap_layer.h"
#include "paint/image_turn.h"
#include "paint/picture_ops.h"
#include "paint/region.h"
#include "platform/errors.h"
#include "platform/numeric.h"

namespace {

TBitmap32* FloatingBitmap(const TransformTarget& t) {
  return t.Floating != nullptr && t.Floating->Bitmap && !t.Floating->Bitmap->Empty() ? t.Floating->Bitmap.get()
                                                                                     : nullptr;
}

void RunToolChange(const TransformTarget& t) {
  if (t.ToolChange) t.ToolChange();
}

// The layer keeps its top-left and takes the size of its new picture.
void FitLocation(TBitmapLayer& layer) {
  TFloatRect at = layer.Location();
  at.Right = at.Left + float(layer.Bitmap->Width());
  at.Bottom = at.Top + float(layer.Bitmap->Height());
  layer.SetLocation(at);
}

// Runs `change` on the target that applies. The floating selection's unrotated copy takes the
// same change so that a later absolute turn keeps it. The canvas is marked modified and the
// pending work committed before it changes, and one undo step recorded after.
// A change that turns the picture gives the layer its new size at its top-left; the others
// leave its rectangle (perhaps stretched) as it is.
// Where a turn or flip takes a point of a w x h picture; the hot spot follows its pixel.
using PointMove = void (*)(int w, int h, int& x, int& y);

template <typename Change>
TransformedWhat ChangeInPlace(TransformTarget& t, Change change, bool resizes = false, PointMove moves = nullptr) {
  if (TBitmap32* floating = FloatingBitmap(t)) {
    change(*floating);
    if (t.Unrotated != nullptr && !t.Unrotated->Empty()) change(*t.Unrotated);
    if (resizes) FitLocation(*t.Floating);
    t.Doc.StoreCurrentImage();
    return TransformedWhat::Floating;
  }
  if (t.Stamp != nullptr && !t.Stamp->Empty()) {
    change(*t.Stamp);
    t.Doc.StoreCurrentImage();
    return TransformedWhat::Stamp;
  }
  t.Doc.Modified = true;
  RunToolChange(t);
  if (t.Doc.Canvas.Empty()) return TransformedWhat::Nothing;
  const int w = t.Doc.Canvas.Width(), h = t.Doc.Canvas.Height();
  change(t.Doc.Canvas);
  if (moves != nullptr)
    t.Doc.MoveHotSpot([&](int& x, int& y) {
      if (x >= 0 && y >= 0 && x < w && y < h) moves(w, h, x, y);
    });
  t.Doc.PushUndo();
  t.Doc.StoreCurrentImage();
  return TransformedWhat::Canvas;
}

void Turn(TBitmap32& picture, int degrees, bool antialias) {
  TBitmap32 turned = TurnPicture(picture, degrees, antialias);
  // The target keeps its own settings (draw mode, change handler); only size and pixels go.
  picture.SetSize(turned.Width(), turned.Height());
  std::copy(turned.Bits(), turned.Bits() + int64_t(turned.Width()) * turned.Height(), picture.Bits());
  picture.NotifyChange();
}

// Copies the w x h area of `from` at (sx, sy) onto `to` at (0, 0), clipped to both; where
// `inside` is given only the pixels it contains (in `to`'s coordinates) are copied.
void CopyArea(TBitmap32& to, const TBitmap32& from, int sx, int sy, const TRegion* inside = nullptr) {
  for (int y = 0; y < to.Height(); ++y) {
    const int fy = sy + y;
    if (fy < 0 || fy >= from.Height()) continue;
    for (int x = 0; x < to.Width(); ++x) {
      const int fx = sx + x;
      if (fx < 0 || fx >= from.Width()) continue;
      if (inside != nullptr && !inside->Contains(x, y)) continue;
      to.SetPixel(x, y, from.Pixel(fx, fy));
    }
  }
  to.NotifyChange();
}

void SetPixelsFrom(TBitmap32& to, const TBitmap32& from) {
  to.SetSize(from.Width(), from.Height());
  std::copy(from.Bits(), from.Bits() + int64_t(from.Width()) * from.Height(), to.Bits());
  to.NotifyChange();
}

void CopyToChannel(TBitmap32* channelCopy, const TBitmap32& canvas) {
  if (channelCopy != nullptr) SetPixelsFrom(*channelCopy, canvas);
}

// One picture cut to the selection: the fresh w x h picture (transparent paper, or the paper
// itself under a shape) takes the area R of `old`, only inside the shape for an ellipse or a
// region.
void CutTo(TBitmap32& picture, const TBitmap32& old, const CropSelection& sel, TColor32 paper) {
  const TRect& r = sel.Rect;
  const int w = r.Right - r.Left, h = r.Bottom - r.Top;
  picture.SetSize(w, h);
  TRegion shape;
  const bool shaped = sel.Kind == 3 || sel.Kind == 6;
  if (sel.Kind == 3) {
    shape = TRegion::Ellipse(TRect{0, 0, w, h});
  } else if (sel.Kind == 6) {
    std::vector<TPoint> moved;
    for (int i = 0; i < sel.PointCount && i < int(sel.Points.size()); ++i)
      moved.push_back({sel.Points[size_t(i)].X - r.Left, sel.Points[size_t(i)].Y - r.Top});
    shape = TRegion::Polygon(moved, TFillMode::fmWinding);
  }
  picture.Clear(shaped ? paper : (paper & 0x00FFFFFFu));
  CopyArea(picture, old, r.Left, r.Top, shaped ? &shape : nullptr);
}

// The pixel of the box RotateWholeDegrees turns a w x h picture into that pixel (x, y) lands
// on: the picture turns anticlockwise about its centre, which becomes the box's centre.
TPoint TurnedPoint(int x, int y, int w, int h, int degrees) {
  const int d = ((degrees % 360) + 360) % 360;
  const TSize box = RotatedSize(w, h, d);
  switch (d) {
    case 0:
      return {x, y};
    case 90:
      return {y, w - 1 - x};
    case 180:
      return {w - 1 - x, h - 1 - y};
    case 270:
      return {h - 1 - y, x};
    default:
      break;
  }
  const double a = d * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  const double u = x + 0.5 - w / 2.0, v = y + 0.5 - h / 2.0;
  const double bx = u * c + v * s + box.cx / 2.0 - 0.5, by = -u * s + v * c + box.cy / 2.0 - 0.5;
  return {int(std::floor(bx + 0.5)), int(std::floor(by + 0.5))};
}

}  // namespace

TransformedWhat ClearImage(TransformTarget& t) {
  TransformedWhat what = TransformedWhat::Canvas;
  if (TBitmap32* floating = FloatingBitmap(t)) {
    floating->Clear(t.Paper);
    what = TransformedWhat::Floating;
  } else {
    t.Doc.Canvas.Clear(t.Paper & 0x00FFFFFFu);
  }
  if (t.ChannelCopy != nullptr) {
    t.ChannelCopy->SetSize(t.Doc.Canvas.Width(), t.Doc.Canvas.Height());
    t.ChannelCopy->Clear(t.Paper & 0x00FFFFFFu);
  }
  t.Doc.PushUndo();
  RunToolChange(t);
  t.Doc.StoreCurrentImage();
  return what;
}

TransformedWhat InvertImage(TransformTarget& t) {
  return ChangeInPlace(t, [](TBitmap32& p) { InvertPictureColors(p); });
}

TransformedWhat FlipImage(TransformTarget& t, int direction) {
  const PointMove moves = direction == fdReverseRowOrder ? PointMove([](int, int h, int&, int& y) { y = h - 1 - y; })
                                                         : PointMove([](int w, int, int& x, int&) { x = w - 1 - x; });
  return ChangeInPlace(
      t, [direction](TBitmap32& p) { FlipPicture(p, direction); }, false, moves);
}

TransformedWhat RotateImage90(TransformTarget& t) {
  TransformTarget noStamp = t;
  noStamp.Stamp = nullptr;
  // The quarter turn brings the top-right corner to the top-left.
  return ChangeInPlace(
      noStamp, [](TBitmap32& p) { Turn(p, 90, false); }, true, [](int w, int, int& x, int& y) {
        const int turnedX = y;
        y = w - 1 - x;
        x = turnedX;
      });
}

int ReducedTurnAngle(int degrees) { return degrees > 360 ? degrees - 360 : degrees; }

bool TurnFloating(TBitmapLayer* floating, const TBitmap32& source, int degrees, bool antialias) {
  if (floating == nullptr || !floating->Bitmap || source.Empty()) return false;
  SetPixelsFrom(*floating->Bitmap, TurnPicture(source, ReducedTurnAngle(degrees), antialias));
  FitLocation(*floating);
  return true;
}

TransformedWhat RotateByDegreeResult(TransformTarget& t, const TBitmap32& turned, int degrees, bool antialias) {
  if (turned.Empty()) return TransformedWhat::Nothing;
  if (TBitmap32* floating = FloatingBitmap(t)) {
    const TBitmap32 alpha = TurnPicture(*floating, degrees, antialias);
    SetPixelsFrom(*floating, turned);
    if (alpha.Width() == turned.Width() && alpha.Height() == turned.Height()) {
      TColor32* d = floating->Bits();
      const TColor32* a = alpha.Bits();
      for (int64_t i = 0, n = int64_t(turned.Width()) * turned.Height(); i < n; ++i)
        d[i] = (d[i] & 0x00FFFFFFu) | (a[i] & 0xFF000000u);
    }
    FitLocation(*t.Floating);
    return TransformedWhat::Floating;
  }
  if (t.Doc.DocKind != dkIcon || t.Doc.Canvas.Empty()) return TransformedWhat::Nothing;
  TBitmap32& canvas = t.Doc.Canvas;
  const int w = canvas.Width(), h = canvas.Height();
  const int dx = turned.Width() / 2 - w / 2, dy = turned.Height() / 2 - h / 2;
  // The canvas's alpha turns with it, so the corners the turn uncovers are transparent rather
  // than the dialog's ground made opaque.
  const TBitmap32 alpha = TurnPicture(canvas, degrees, antialias);
  const bool alphaFits = alpha.Width() == turned.Width() && alpha.Height() == turned.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = x + dx, sy = y + dy;
      if (sx < 0 || sy < 0 || sx >= turned.Width() || sy >= turned.Height()) continue;
      const TColor32 a = alphaFits ? alpha.Pixel(sx, sy) & 0xFF000000u : 0xFF000000u;
      canvas.SetPixel(x, y, (turned.Pixel(sx, sy) & 0x00FFFFFFu) | a);
    }
  canvas.NotifyChange();
  CopyToChannel(t.ChannelCopy, canvas);
  t.Doc.MoveHotSpot([&](int& x, int& y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const TPoint at = TurnedPoint(x, y, w, h, degrees);
    x = std::clamp(at.X - dx, 0, w - 1);
    y = std::clamp(at.Y - dy, 0, h - 1);
  });
  t.Doc.PushUndo();
  t.Doc.Modified = true;
  RunToolChange(t);
  t.Doc.StoreCurrentImage();
  return TransformedWhat::Canvas;
}

TRect CropRectOfView(const TFloatRect& location, float magnification) {
  const double m = magnification > 0 ? magnification : 1.0;
  auto edge = [m](float v) { return int(std::trunc(std::trunc(double(v)) / m)); };
  return TRect{edge(location.Left), edge(location.Top), edge(location.Right), edge(location.Bottom)};
}

CropResult CropImage(Document& doc, const CropSelection* selection, TBitmapLayer* floating, TColor32 paper) {
  if (selection != nullptr) {
    const TRect& r = selection->Rect;
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    if (selection->PointCount <= 0 || w <= 0 || h <= 0) return CropResult::Nothing;
    // The rectangle may reach past the image; it is still one image and is held to the caps of
    // one image.
    if (w > 65535 || h > 65535 || int64_t(w) * h * 4 > (int64_t(256) << 20))
      throw Exception("The crop rectangle of " + std::to_string(w) + " x " + std::to_string(h) +
                      " pixels is larger than an image can be.");
    if (doc.DocKind == dkAnimation) {
      doc.StoreCurrentImage();
      for (int i = 0; i < doc.ImageCount(); ++i) {
        tMultiRec* frame = doc.Images.At(i);
        const TBitmap32 old(frame->Image);
        CutTo(frame->Image, old, *selection, paper);
        frame->Image.OnChange = nullptr;
        frame->Width = w;
        frame->Height = h;
      }
      doc.LoadImageIntoCanvas(doc.CurrentIndex());
      doc.Modified = true;
      doc.ClearUndo();
      return CropResult::Selection;
    }
    const TBitmap32 old(doc.Canvas);
    CutTo(doc.Canvas, old, *selection, paper);
    doc.PushUndo();
    doc.StoreCurrentImage();
    doc.Modified = true;
    return CropResult::Selection;
  }
  if (floating == nullptr || !floating->Bitmap || floating->Bitmap->Empty()) return CropResult::Nothing;
  const TBitmap32& picture = *floating->Bitmap;
  const int w = picture.Width(), h = picture.Height();
  if (doc.DocKind == dkAnimation) {
    const TFloatRect at = floating->Location();
    const int x = int(std::trunc(at.Left)), y = int(std::trunc(at.Top));
    doc.StoreCurrentImage();
    for (int i = 0; i < doc.ImageCount(); ++i) {
      tMultiRec* frame = doc.Images.At(i);
      const TBitmap32 old(frame->Image);
      frame->Image.SetSize(w, h);
      frame->Image.Clear(paper);
      CopyArea(frame->Image, old, x, y);
      frame->Image.OnChange = nullptr;
      frame->Width = w;
      frame->Height = h;
    }
    doc.LoadImageIntoCanvas(doc.CurrentIndex());
    doc.Modified = true;
    doc.ClearUndo();
    return CropResult::Floating;
  }
  doc.Canvas.SetSize(w, h);
  doc.Canvas.Clear(paper);
  doc.StoreCurrentImage();
  // The floating picture goes in as it would be placed: copied, or blended when it was left
  // in blend mode.
  picture.DrawToAt(doc.Canvas, 0, 0);
  doc.PushUndo();
  doc.StoreCurrentImage();
  doc.Modified = true;
  return CropResult::Floating;
}

int PreviewSide(int side) { return side > 200 ? (side - 200) / 4 + 200 : side; }

TBitmap32 PreviewPicture(const TBitmap32& picture) {
  const int w = PreviewSide(picture.Width()), h = PreviewSide(picture.Height());
  if (w == picture.Width() && h == picture.Height()) return picture;
  TBitmap32 out(w, h);
  for (int y = 0; y < h; ++y) {
    const int sy = int(int64_t(y) * picture.Height() / h);
    for (int x = 0; x < w; ++x) out.SetPixel(x, y, picture.Pixel(int(int64_t(x) * picture.Width() / w), sy));
  }
  return out;
}

void TakeSkewResult(Document& doc, const TBitmap32& sheared, TBitmap32* channelCopy) {
  TBitmap32& canvas = doc.Canvas;
  const int dx = sheared.Width() / 2 - canvas.Width() / 2, dy = sheared.Height() / 2 - canvas.Height() / 2;
  CopyArea(canvas, sheared, dx, dy);
  CopyToChannel(channelCopy, canvas);
  doc.PushUndo();
  doc.Modified = true;
  doc.StoreCurrentImage();
}

void TakePerspectiveResult(Document& doc, const TBitmap32& result, TBitmap32* channelCopy) {
  if (result.Empty()) return;
  SetPixelsFrom(doc.Canvas, result);
  CopyToChannel(channelCopy, doc.Canvas);
  doc.PushUndo();
  doc.Modified = true;
  doc.StoreCurrentImage();
}

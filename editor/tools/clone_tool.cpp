/*
 * Paints with pixels from a copy of a canvas while a small cross marks the spot being read. The
 * first press takes the copy and places the cross; a later press either picks the cross up or
 * paints. The host keeps the copy, the cross, its home position and an epoch number for the
 * windows together, and a window's tool state keeps a pointer to the cross that must pass through
 * LiveCloneMarker before use.
 */
#include "editor/tools/clone_tool.h"

#include <QtCore/qnamespace.h>

#include <cmath>

namespace {

TDabRect MarkerRect(const TBitmapLayer& marker) {
  const TFloatRect r = marker.Location();
  return {int(std::lround(r.Left)), int(std::lround(r.Top)), int(std::lround(r.Right)), int(std::lround(r.Bottom))};
}

void Place(TBitmapLayer& marker, int left, int top, int right, int bottom) {
  marker.SetLocation(TFloatRect{float(left), float(top), float(right), float(bottom)});
}

// Raising the epoch outdates the marker pointers held by other tool states without having to visit
// them.
void Forget(EditorHost& host) {
  host.CloneSource = nullptr;
  ++host.CloneEpoch;
}

// The clone step's set-up of every press: the strokes read the source copy through the clone mode.
void CloneFromSource(TToolContext& ctx) {
  ctx.State.Source() = ctx.Host.Image322;
  ctx.State.Source().OnChange = nullptr;
  ctx.State.Context().Mode = bmClone;
  ctx.Canvas().SampleSource = true;
}

}  // namespace

TCloneMarkLayer::TCloneMarkLayer(TLayerCollection* collection) : TBitmapLayer(collection) {}

// A cross that is no longer the host's source goes quietly, so deleting an old one does not end
// cloning from a newer one.
TCloneMarkLayer::~TCloneMarkLayer() {
  EditorHost& host = Host();
  if (host.CloneSource == this) Forget(host);
}

const TBitmap32& CloneMarkPicture() {
  static const TBitmap32 cross = [] {
    TBitmap32 b(5, 5);
    b.Clear(0);
    for (int i = 0; i < 5; ++i) {
      b.SetPixel(2, i, 0xFF000000u);
      b.SetPixel(i, 2, 0xFF000000u);
    }
    b.SetPixel(2, 2, 0xFFFFFFFFu);
    b.OnChange = nullptr;
    return b;
  }();
  return cross;
}

// Compares epochs without touching the layer, which may already be destroyed: a state that stored
// 3 while the host stands at 4 gets null.
TBitmapLayer* LiveCloneMarker(TToolState& state, EditorHost& host) {
  if (state.CloneMarkLayer && state.CloneEpoch != host.CloneEpoch) state.CloneMarkLayer = nullptr;
  return state.CloneMarkLayer;
}

// The cross is hidden, not deleted; its layer stays in its collection, and its destructor later
// finds nothing to forget.
void DropCloneSource(TToolState& state, TBitmap32& canvas, EditorHost& host) {
  canvas.SampleSource = false;
  if (host.CloneSource) {
    host.CloneSource->SetVisible(false);
    Forget(host);
  }
  state.CloneMarkLayer = nullptr;
  state.ClonePicking = false;
}

// There are three cases: without a live marker the press starts cloning or joins the running one,
// on the visible cross it begins a move, and elsewhere it paints the first dab.
void TCloneTool::MouseDown(TToolContext& ctx) {
  TToolState& s = ctx.State;
  EditorHost& host = ctx.Host;
  const int x = ctx.Event.X, y = ctx.Event.Y;
  TBitmapLayer* marker = LiveCloneMarker(s, host);
  if (!marker) {
    host.SetStatus(2, "F7 - Hide/Show +");
    if (!host.CloneSource) {
      // Cloning starts here: the source is this canvas as it is now.
      host.Image322 = ctx.Doc.Canvas;
      host.Image322.OnChange = nullptr;
      auto& layer = ctx.View.ObjectLayers().Add<TCloneMarkLayer>();
      layer.SetScaled(true);
      layer.Editing = false;
      layer.AssignBitmap(CloneMarkPicture());
      ctx.View.HookLayer(layer);
      layer.SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS);
      Place(layer, x - 2, y - 2, x + 2, y + 2);
      host.CloneSource = &layer;
      // The home position is the cross's top-left corner, two pixels from its centre: a press at
      // 20 stores 18.
      host.CloneSourceX = x - 2;
      host.CloneSourceY = y - 2;
    }
    // A window after the first clones from the first window's copy with its marker.
    s.CloneMarkLayer = host.CloneSource;
    s.CloneEpoch = host.CloneEpoch;
    CloneFromSource(ctx);
    // Makes MouseMove ignore the rest of this drag and MouseUp leave the copy alone.
    s.StrokeLaidNothing = true;
    ctx.View.ViewChanged();
    return;
  }
  CloneFromSource(ctx);
  ctx.Doc.Modified = true;
  s.Context().Alpha = ctx.StrokeAlpha();  // a transparent or inverted button, as every press
  const TDabRect r = MarkerRect(*marker);
  // Right and bottom are exclusive: a cross placed from 18 to 23 is hit at 18 to 22. A hidden
  // cross cannot be picked up, so a press there paints.
  if (marker->Visible() && x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
    Place(*marker, host.CloneSourceX, host.CloneSourceY, host.CloneSourceX + 5, host.CloneSourceY + 5);
    s.ClonePicking = true;
    s.StrokeLaidNothing = true;
    return;
  }
  TDabRect rect = r;
  TBrushEngine engine = ctx.Engine();
  engine.ApplyBrushDab(nullptr, x, y, rect, s.PrimaryColor);
}

void TCloneTool::MouseMove(TToolContext& ctx) {
  TToolState& s = ctx.State;
  TBitmapLayer* marker = LiveCloneMarker(s, ctx.Host);
  if (!marker) return;
  const int x = ctx.Event.X, y = ctx.Event.Y;
  if (s.ClonePicking) {
    // From x - 2 to x + 3 is five pixels, the cross's full size, with the pointer on its centre.
    Place(*marker, x - 2, y - 2, x + 3, y + 3);
    return;
  }
  if (s.StrokeLaidNothing) return;  // the press only placed the marker
  // The rectangle goes in as the cross's place, and what the stroke leaves in it becomes the new
  // place. That is done even when the stroke throws, so the cross does not fall behind the paint
  // already laid.
  TDabRect rect = MarkerRect(*marker);
  TBrushEngine engine = ctx.Engine();
  try {
    engine.BrushStrokeLine(nullptr, s.BandEndX, s.BandEndY, x, y, rect, s.PrimaryColor);
  } catch (...) {
    Place(*marker, rect.Left, rect.Top, rect.Right, rect.Bottom);
    throw;
  }
  Place(*marker, rect.Left, rect.Top, rect.Right, rect.Bottom);
}

void TCloneTool::MouseUp(TToolContext& ctx) {
  TToolState& s = ctx.State;
  EditorHost& host = ctx.Host;
  TBitmapLayer* marker = LiveCloneMarker(s, host);
  if (!marker) return;
  const int x = ctx.Event.X, y = ctx.Event.Y;
  if (s.ClonePicking) {
    Place(*marker, x - 2, y - 2, x + 3, y + 3);
    // Dropping the cross sets a new home, to which later fixed-point strokes return.
    host.CloneSourceX = x - 2;
    host.CloneSourceY = y - 2;
    s.ClonePicking = false;
  } else if (ctx.Tools.FixedPoint) {
    // With a fixed point the next stroke reads from the home position again; otherwise it goes on
    // from where the cross ended up.
    Place(*marker, host.CloneSourceX, host.CloneSourceY, host.CloneSourceX + 5, host.CloneSourceY + 5);
  }
  // Only a stroke that painted renews the source: a press that placed or took the marker
  // leaves the copy of the window where cloning started.
  if (ctx.Tools.UpdateAfterEveryOperation && !s.StrokeLaidNothing) {
    host.Image322 = ctx.Doc.Canvas;
    host.Image322.OnChange = nullptr;
  }
}

// False means the key was not used, as when this window has no live marker. Hiding the cross does
// not end cloning: the marker stays live and strokes still paint.
bool TCloneTool::KeyDown(TToolContext& ctx, int key) {
  if (key != Qt::Key_F7) return false;
  TBitmapLayer* marker = LiveCloneMarker(ctx.State, ctx.Host);
  if (!marker) return false;
  marker->SetVisible(!marker->Visible());
  ctx.View.ViewChanged();
  return true;
}

/*
 * Edits happen in a working canvas, while the image list holds the stored pictures; loading copies
 * an image into the canvas and storing copies it back, so switching or moving images stores first.
 * Undo steps are filed by image index, so inserting, moving or removing an image must also hand
 * the undo chain a table from old to new indices. Undo and redo fetch a step for the current image
 * and put its pixels, depth and palette back. A hot spot move waits in members until the next
 * PushUndo attaches it to a step.
 */
#include "editor/document.h"

#include <algorithm>

Document::Document() {
  // A fresh document has an empty 256-entry palette until its first image gives it one.
  DocPalette = LogPalette{};
  DocPalette.count = 256;
  DepthIndex = 3;
}

// An index outside 0 to the image count appends. The new image is not loaded into the canvas: the
// current index steps up when needed so that it still means the same image. Masking the paper
// colour gives the pixels alpha 0.
tMultiRec& Document::AddImage(int width, int height, int colors, int index, TColor32 paper) {
  auto img = std::make_unique<tMultiRec>();
  img->Image.SetSize(width, height, paper & 0x00FFFFFFu);
  img->Width = width;
  img->Height = height;
  img->Colors = colors;
  img->Palette = DocPalette;
  const int n = ImageCount();
  if (index < 0 || index > n) index = n;
  std::vector<int> remap(n);
  // Entry i is the new index of old image i. Inserting at 1 into three images gives 0, 2, 3.
  for (int i = 0; i < n; ++i) remap[i] = i < index ? i : i + 1;
  Undo.RemapImageIndices(remap);
  if (current_ >= index && n > 0) ++current_;
  tMultiRec& ref = *Images.InsertAt(index, std::move(img));
  RenumberImages();
  return ref;
}

// Overwrites the canvas without storing it, so a caller that wants to keep pending edits calls
// StoreCurrentImage first. An index out of range changes nothing.
void Document::LoadImageIntoCanvas(int index) {
  if (index < 0 || index >= ImageCount()) return;
  tMultiRec& img = *Images[static_cast<size_t>(index)];
  Canvas.CopyPixelsFrom(img.Image);
  current_ = index;
  DepthIndex = DepthIndexOf(img.Colors);
  DocPalette = img.Palette;
  // Must follow the assignments above, since PushUndo files the step under current_ with the
  // present depth and palette.
  if (Undo.UndoSteps(index) == 0) PushUndo();
  Canvas.NotifyChange();
  if (OnCanvasReplaced) OnCanvasReplaced();
}

void Document::SelectImage(int index) {
  if (index < 0 || index >= ImageCount()) return;
  StoreCurrentImage();
  LoadImageIntoCanvas(index);
}

// The moved image becomes current even if another one was before. The canvas is stored first
// because the load at the end replaces it.
bool Document::MoveImage(int from, int to) {
  const int n = ImageCount();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return false;
  StoreCurrentImage();
  Modified = true;
  Images.Move(from, to);
  // Images between the two places close up by one. Moving 1 to 3 among five images gives 0, 3, 1,
  // 2, 4.
  std::vector<int> remap(n);
  for (int i = 0; i < n; ++i) {
    if (i == from)
      remap[i] = to;
    else if (from < to && i > from && i <= to)
      remap[i] = i - 1;
    else if (from > to && i >= to && i < from)
      remap[i] = i + 1;
    else
      remap[i] = i;
  }
  Undo.RemapImageIndices(remap);
  RenumberImages();
  current_ = to;
  LoadImageIntoCanvas(to);
  return true;
}

void Document::PushUndo() {
  if (tMultiRec* img = Current()) img->Modified = 1;
  const bool hotSpotMoved = hotSpotMoved_;
  // Cleared even when recording is off; otherwise an old move would be attached to some later,
  // unrelated step.
  hotSpotMoved_ = false;
  if (!UndoOn) return;
  UndoState state;
  state.canvas = &Canvas;
  state.imageIndex = current_;
  state.depthIndex = DepthIndex;
  state.palette = &DocPalette;
  if (hotSpotMoved) {
    state.hotSpotMoved = true;
    state.hotSpotBeforeX = hotSpotBefore_[0];
    state.hotSpotBeforeY = hotSpotBefore_[1];
    state.hotSpotAfterX = hotSpotAfter_[0];
    state.hotSpotAfterY = hotSpotAfter_[1];
  }
  Undo.Push(state, UndoLevels);
}

// Call this before the PushUndo of the same change. The document's own hot spot follows only if it
// matched the image's; one that differed is left alone.
void Document::MoveHotSpot(const std::function<void(int& x, int& y)>& to) {
  tMultiRec* img = Current();
  if (img == nullptr) return;
  const int beforeX = img->HotSpotX, beforeY = img->HotSpotY;
  int x = beforeX, y = beforeY;
  to(x, y);
  img->HotSpotX = x;
  img->HotSpotY = y;
  if (HotSpotX == beforeX && HotSpotY == beforeY) {
    HotSpotX = x;
    HotSpotY = y;
  }
  // A result equal to the old point clears the flag, so no move is recorded.
  hotSpotMoved_ = x != beforeX || y != beforeY;
  hotSpotBefore_[0] = beforeX;
  hotSpotBefore_[1] = beforeY;
  hotSpotAfter_[0] = x;
  hotSpotAfter_[1] = y;
}

// Moves the hot spot only if it still stands where the step left it. For a step from 3 to 12, undo
// takes 12 back to 3, but a spot since set to 5 stays at 5.
void Document::ReplayHotSpot(const tUndoRec& step, bool back) {
  tMultiRec* img = Current();
  if (img == nullptr || !step.HotSpotMoved) return;
  const int fromX = back ? step.HotSpotAfterX : step.HotSpotBeforeX;
  const int fromY = back ? step.HotSpotAfterY : step.HotSpotBeforeY;
  // A hot spot set by hand since the step stays where it was put.
  if (img->HotSpotX != fromX || img->HotSpotY != fromY) return;
  img->HotSpotX = back ? step.HotSpotBeforeX : step.HotSpotAfterX;
  img->HotSpotY = back ? step.HotSpotBeforeY : step.HotSpotAfterY;
  if (HotSpotX == fromX && HotSpotY == fromY) {
    HotSpotX = img->HotSpotX;
    HotSpotY = img->HotSpotY;
  }
}

// The snapshot can differ in size and depth from the present image, so the list record's size,
// colour count and palette are set along with the canvas before the canvas is stored.
void Document::RestoreSnapshot(const tUndoRec& rec) {
  Canvas.CopyPixelsFrom(rec.Bitmap);
  DepthIndex = rec.DepthIndex;
  DocPalette = rec.Palette;
  if (tMultiRec* img = Current()) {
    img->Width = rec.Width;
    img->Height = rec.Height;
    img->Colors = ColorCountOfDepthIndex(rec.DepthIndex);
    img->Palette = rec.Palette;
  }
  Modified = true;
  if (OnApplyToolChange) OnApplyToolChange();
  StoreCurrentImage();
  Canvas.NotifyChange();
  if (OnCanvasReplaced) OnCanvasReplaced();
}

// Two records are involved: `rec` is the state to return to, and `undone` is the step being taken
// back, which holds the hot spot move. The replay comes first because removing the image changes
// what is current.
bool Document::UndoStep() {
  const tUndoRec* undone = nullptr;
  const tUndoRec* rec = Undo.Undo(current_, &undone);
  if (!rec) return false;
  if (undone != nullptr) ReplayHotSpot(*undone, true);
  // The only image left cannot go: it goes back to the blank it was made as.
  if (rec->RemovesImage && ImageCount() > 1)
    RemoveAddedImage(rec->ReturnIndex);
  else
    RestoreSnapshot(*rec);
  return true;
}

void Document::StartAddedImageHistory(int index, int returnIndex) {
  if (index < 0 || index >= ImageCount()) return;
  // Whatever steps the image got while it was being made are not the user's.
  std::vector<int> dropOwn(static_cast<size_t>(ImageCount()));
  for (int i = 0; i < ImageCount(); ++i) dropOwn[static_cast<size_t>(i)] = i == index ? -1 : i;
  Undo.RemapImageIndices(dropOwn);
  const tMultiRec& image = *Images.At(index);
  if (UndoOn) {
    TBitmap32 blank;
    blank.SetSize(image.Image.Width(), image.Image.Height(), TransparentPaper());
    UndoState before;
    // This blank must go in before LoadImageIntoCanvas, which records a base step for an image
    // with no history. The final PushUndo then adds the real picture as the second step.
    before.canvas = &blank;
    before.imageIndex = index;
    before.depthIndex = DepthIndexOf(image.Colors);
    before.palette = &image.Palette;
    before.removesImage = true;
    before.returnIndex = returnIndex;
    Undo.Push(before, UndoLevels);
  }
  LoadImageIntoCanvas(index);
  PushUndo();
}

// Needs at least two images, which UndoStep checks, so that one remains to load. The canvas is not
// stored, as it belongs to the image being dropped.
void Document::RemoveAddedImage(int returnIndex) {
  if (OnApplyToolChange) OnApplyToolChange();
  const int index = current_;
  const int n = ImageCount();
  std::vector<int> remap(static_cast<size_t>(n));
  // -1 drops the removed image's steps. With image 2 of four leaving, the table is 0, 1, -1, 2,
  // and a return index of 3 becomes 2 below.
  for (int i = 0; i < n; ++i) remap[static_cast<size_t>(i)] = i < index ? i : i == index ? -1 : i - 1;
  Undo.RemapImageIndices(remap);
  Images.Remove(Images.At(index));
  RenumberImages();
  if (returnIndex > index) --returnIndex;
  Modified = true;
  LoadImageIntoCanvas(std::clamp(returnIndex, 0, ImageCount() - 1));
  View().StripChanged();
}

// Unlike undo, the record fetched here is itself the step being repeated, so it supplies both the
// hot spot move and the picture.
bool Document::RedoStep() {
  const tUndoRec* rec = Undo.Redo(current_);
  if (!rec) return false;
  ReplayHotSpot(*rec, false);
  RestoreSnapshot(*rec);
  return true;
}

tMultiRec* Document::WorkFrameRecord() const {
  if (!WorkFrame) return nullptr;
  for (const auto& r : Images)
    if (r.get() == WorkFrame) return r.get();
  return nullptr;
}

void Document::ClearUndo() {
  Undo.Clear();
  PushUndo();
}

// Changes the stored images and leaves the canvas alone. The pixel count is 64-bit so that width
// times height cannot overflow an int.
void Document::RecolorTransparentPixels(TColor32 paper) {
  const TColor32 rgb = paper & 0x00FFFFFFu;
  for (const auto& img : Images) {
    TColor32* p = img->Image.Bits();
    for (int64_t i = 0, n = int64_t(img->Image.Width()) * img->Image.Height(); i < n; ++i)
      if (AlphaOf(p[i]) == 0) p[i] = rgb;
  }
}

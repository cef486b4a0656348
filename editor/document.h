#pragma once
// The state of one open document, apart from any window: its images, the current one, the
// working copy of it being edited (the canvas), its kind, palettes, undo chain, hot spot and
// modified flag. The document window owns one and drives it; tests drive it directly.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/undo_chain.h"
#include "formats/image_list.h"
#include "paint/bitmap32.h"
#include "platform/palette.h"

// An open document: the formats library's image document (its image list, the current image
// and the canvas) plus the undo chain and what the window needs to follow undo and redo.
class Document : public TImageDocument {
 public:
  Document();

  // Undo settings of the main window.
  int UndoLevels = 8;
  bool UndoOn = true;
  UndoChain Undo;

  // The library grid's cell size: the largest width and height of any icon.
  int LargestWidth = 0;
  int LargestHeight = 0;

  int ImageWidth() const { return Canvas.Width(); }
  int ImageHeight() const { return Canvas.Height(); }

  // Adds an image of the given size and colour code cleared to transparent paper colour at
  // `index` (end when -1) and returns it; the undo chain follows the moved indices.
  tMultiRec& AddImage(int width, int height, int colors, int index = -1, TColor32 paper = 0x00FFFFFF);

  // Makes image `index` current: the canvas takes its pixels, the depth and palettes follow;
  // an image without an undo step yet records its base state.
  void LoadImageIntoCanvas(int index);
  // The strip's click: store the canvas, then load the chosen image.
  void SelectImage(int index);
  // Moves image `from` to `to` (drag and drop in the strip); the current index becomes `to`.
  bool MoveImage(int from, int to);

  // Records the present state of the current image (marks it modified even when recording
  // is off).
  void PushUndo();
  // A turn or flip of the current image's picture carries its hot spot along: `to` gives a
  // point's place in the changed picture. The image's hot spot (and the document's) moves
  // there, and the next PushUndo records the move so undo and redo take it back and forth.
  void MoveHotSpot(const std::function<void(int& x, int& y)>& to);
  bool UndoStep();
  bool RedoStep();
  bool CanUndo() const { return Undo.CanUndo(current_); }
  bool CanRedo() const { return Undo.CanRedo(current_); }
  // Image `index`, just added by the user in one step and holding its pixels, becomes current
  // with a history of two steps: the step before it existed, then what it holds now. One Undo
  // then takes it away again and makes image `returnIndex` (current before the add) current.
  void StartAddedImageHistory(int index, int returnIndex);
  // Empties the chain and records the present state as its only step.
  void ClearUndo();

  // The frame after which the frame effects insert new frames; null when there is none. The
  // pointer is only compared, never followed, until WorkFrameRecord finds it in the list, so
  // a frame deleted meanwhile reads as none.
  tMultiRec* WorkFrame = nullptr;
  tMultiRec* WorkFrameRecord() const;

  // Set while an animation is built frame by frame: a colour reduction of the animation then
  // takes its current frame alone, the frames before it having been reduced as they came.
  bool ReducesCurrentFrameOnly = false;

  // Gives every fully transparent pixel of every image the paper colour's RGB, alpha 0.
  void RecolorTransparentPixels(TColor32 paper);

  // Notified after undo, redo and image switches so a window can refresh itself.
  std::function<void()> OnCanvasReplaced;
  // Called by undo and redo before they touch the canvas: a window commits its pending
  // layers there.
  std::function<void()> OnApplyToolChange;

 private:
  void RestoreSnapshot(const tUndoRec& rec);
  // Undo (`back`) or redo of a step that moved the hot spot.
  void ReplayHotSpot(const tUndoRec& step, bool back);
  bool hotSpotMoved_ = false;
  int hotSpotBefore_[2] = {0, 0}, hotSpotAfter_[2] = {0, 0};
  void RemoveAddedImage(int returnIndex);
};

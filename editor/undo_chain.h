#pragma once
// One chain of full canvas snapshots per document, shared by all its images: every snapshot
// carries the index of the image it belongs to, so each image has its own sequence of steps
// inside the one chain. An image's undo steps (IsRedo 0) come first in chain order, then its
// redo steps; the newest undo step is the image's present state.

#include <functional>
#include <list>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/palette.h"

struct tUndoRec {
  TBitmap32 Bitmap;
  int Width = 0;
  int Height = 0;
  int ImageIndex = 0;
  int DepthIndex = 0;
  bool IsRedo = false;
  LogPalette Palette;
  // The step before an image the user added in one go existed: undoing back to it takes the
  // image away again and makes image ReturnIndex (current before the add) current.
  bool RemovesImage = false;
  int ReturnIndex = 0;
  // The step turned or flipped the picture and moved the image's hot spot with it, from
  // (BeforeX, BeforeY) to (AfterX, AfterY): undo and redo move it back and forth, unless the
  // hot spot was set elsewhere since.
  bool HotSpotMoved = false;
  int HotSpotBeforeX = 0, HotSpotBeforeY = 0, HotSpotAfterX = 0, HotSpotAfterY = 0;
};

// What a snapshot records and what undo and redo bring back.
struct UndoState {
  const TBitmap32* canvas = nullptr;
  int imageIndex = 0;
  int depthIndex = 0;
  const LogPalette* palette = nullptr;
  bool removesImage = false;
  int returnIndex = 0;
  bool hotSpotMoved = false;
  int hotSpotBeforeX = 0, hotSpotBeforeY = 0, hotSpotAfterX = 0, hotSpotAfterY = 0;
};

class UndoChain {
 public:
  using Iter = std::list<tUndoRec>::iterator;

  // Records the present state of image `state.imageIndex`: the image's first redo step is
  // reused (it keeps its place), its other redo steps are dropped; when the image then holds
  // more than levels + 1 undo steps its oldest one is dropped (one per call).
  void Push(const UndoState& state, int levels);
  // Steps image `index` back: its newest undo step becomes a redo step and the one before it
  // is returned; null when the image has fewer than two undo steps.
  // `undone`, when given, receives the step that became a redo step.
  const tUndoRec* Undo(int index, const tUndoRec** undone = nullptr);
  // Steps image `index` forward: its first redo step becomes an undo step again and is
  // returned; null when there is none.
  const tUndoRec* Redo(int index);

  int UndoSteps(int index) const;
  int RedoSteps(int index) const;
  bool CanUndo(int index) const { return UndoSteps(index) >= 2; }
  bool CanRedo(int index) const { return RedoSteps(index) >= 1; }

  void Clear() { records_.clear(); }
  bool Empty() const { return records_.empty(); }
  size_t Size() const { return records_.size(); }
  // Frees every record newer than the one at position `keep` (0 = oldest); -1 frees all.
  void FreeUndoAfter(int keep);
  void DeleteUndoRec(Iter it) { records_.erase(it); }

  // Images were moved, inserted or deleted: newIndexOf[old] is the image's new index, or -1
  // when the image is gone (its snapshots are dropped so no other image inherits them). The
  // image a removing step returns to follows too (the first image when it is gone).
  void RemapImageIndices(const std::vector<int>& newIndexOf);

  const std::list<tUndoRec>& Records() const { return records_; }
  // Position in the chain (0 = oldest) of each step of an image, for the history lists.
  std::vector<int> Positions(int index, bool redo) const;

 private:
  std::list<tUndoRec> records_;
};

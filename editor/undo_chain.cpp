/*
 * Holds the snapshots in one std::list and steps through them by flipping IsRedo, so undo and redo
 * copy no bitmap. Push, Undo and Redo rely on an image's undo records standing before its redo
 * records, with other images' records free to lie between. Returned pointers stay good until their
 * record is erased.
 */
#include "editor/undo_chain.h"

void UndoChain::Push(const UndoState& state, int levels) {
  const int index = state.imageIndex;
  // With U1 U2 R3 R4, R3 is overwritten in place and R4 erased below, which leaves U1 U2 U3.
  Iter reuse = records_.end();
  for (Iter it = records_.begin(); it != records_.end(); ++it)
    if (it->ImageIndex == index && it->IsRedo) {
      reuse = it;
      break;
    }
  Iter rec = reuse;
  if (rec == records_.end()) {
    records_.emplace_back();
    rec = std::prev(records_.end());
  }
  rec->Bitmap.Assign(*state.canvas);
  rec->Bitmap.OnChange = nullptr;
  rec->ImageIndex = index;
  // Must be cleared before the sweep below, which erases the image's records still marked redo.
  rec->IsRedo = false;
  rec->Width = state.canvas->Width();
  rec->Height = state.canvas->Height();
  rec->DepthIndex = state.depthIndex;
  if (state.palette) rec->Palette = *state.palette;
  rec->RemovesImage = state.removesImage;
  rec->ReturnIndex = state.returnIndex;
  rec->HotSpotMoved = state.hotSpotMoved;
  rec->HotSpotBeforeX = state.hotSpotBeforeX;
  rec->HotSpotBeforeY = state.hotSpotBeforeY;
  rec->HotSpotAfterX = state.hotSpotAfterX;
  rec->HotSpotAfterY = state.hotSpotAfterY;

  int count = 0;
  Iter oldest = records_.end();
  for (Iter it = records_.begin(); it != records_.end();) {
    if (it->ImageIndex == index) {
      if (!it->IsRedo) {
        if (count == 0) oldest = it;
        ++count;
      } else {
        it = records_.erase(it);
        continue;
      }
    }
    ++it;
  }
  if (levels < 0) levels = 0;
  // The newest undo record is the present state, hence the + 1: levels 2 keeps three records, two
  // steps back.
  if (count > levels + 1 && oldest != records_.end()) records_.erase(oldest);
}

const tUndoRec* UndoChain::Undo(int index, const tUndoRec** undone) {
  Iter newest = records_.end(), before = records_.end();
  for (Iter it = records_.begin(); it != records_.end(); ++it)
    if (it->ImageIndex == index && !it->IsRedo) {
      before = newest;
      newest = it;
    }
  // With U1 U2 U3, U3 gets the redo flag and U2 is returned. A lone undo record is the present
  // state, so nothing changes and `undone` is not written.
  if (before == records_.end()) return nullptr;
  newest->IsRedo = true;
  if (undone) *undone = &*newest;
  return &*before;
}

const tUndoRec* UndoChain::Redo(int index) {
  for (Iter it = records_.begin(); it != records_.end(); ++it)
    if (it->ImageIndex == index && it->IsRedo) {
      it->IsRedo = false;
      return &*it;
    }
  return nullptr;
}

int UndoChain::UndoSteps(int index) const {
  int n = 0;
  for (const tUndoRec& r : records_) n += (r.ImageIndex == index && !r.IsRedo);
  return n;
}

int UndoChain::RedoSteps(int index) const {
  int n = 0;
  for (const tUndoRec& r : records_) n += (r.ImageIndex == index && r.IsRedo);
  return n;
}

void UndoChain::FreeUndoAfter(int keep) {
  if (keep < 0) {
    records_.clear();
    return;
  }
  // Also keeps std::next from running past the end. With keep 1 and five records, positions 2 to 4
  // go, whichever image they belong to.
  if (keep + 1 >= int(records_.size())) return;
  records_.erase(std::next(records_.begin(), keep + 1), records_.end());
}

void UndoChain::RemapImageIndices(const std::vector<int>& newIndexOf) {
  for (Iter it = records_.begin(); it != records_.end();) {
    int old = it->ImageIndex;
    // Each record is translated once from its old index, so {1, 0} swaps two images; an index
    // outside the table stays as it is.
    int now = (old >= 0 && old < int(newIndexOf.size())) ? newIndexOf[old] : old;
    if (now < 0) {
      it = records_.erase(it);
      continue;
    }
    it->ImageIndex = now;
    if (it->RemovesImage) {
      const int back = it->ReturnIndex;
      const int moved = back >= 0 && back < int(newIndexOf.size()) ? newIndexOf[back] : back;
      it->ReturnIndex = moved < 0 ? 0 : moved;
    }
    ++it;
  }
}

std::vector<int> UndoChain::Positions(int index, bool redo) const {
  std::vector<int> out;
  int pos = 0;
  for (const tUndoRec& r : records_) {
    if (r.ImageIndex == index && r.IsRedo == redo) out.push_back(pos);
    ++pos;
  }
  return out;
}

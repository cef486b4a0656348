/*
 * Works out the library grid's cells and handles selecting, moving, renaming and copying its
 * icons, directly on the document's image list. Two marks drive it: Selected for an icon picked
 * itself, GroupSelected for one that also goes along because it shares a positive UniqueId with a
 * picked icon. Selection functions set the marks, and MoveGridSelection moves whatever carries
 * either. Cell size comes from the largest image, so UpdateCellSize has to run before the layout
 * when sizes have changed.
 */
#include "editor/document_grid.h"

#include <algorithm>

namespace {

std::vector<const tMultiRec*> RecordsOf(const Document& doc) {
  std::vector<const tMultiRec*> out;
  for (const auto& r : doc.Images) out.push_back(r.get());
  return out;
}

}  // namespace

LibraryGrid DocumentGridLayout(const Document& doc, int areaWidth, int scroll) {
  LibraryGrid grid;
  grid.MaxWidth = doc.LargestWidth;
  grid.MaxHeight = doc.LargestHeight;
  grid.AreaWidth = areaWidth;
  grid.Scroll = scroll;
  return grid;
}

void UpdateCellSize(Document& doc) {
  doc.LargestWidth = doc.LargestHeight = 0;
  for (const auto& r : doc.Images) {
    doc.LargestWidth = std::max(doc.LargestWidth, r->Width);
    doc.LargestHeight = std::max(doc.LargestHeight, r->Height);
  }
}

// The 32-bit code is tested before the general case above 256. A 32 by 32 image of 16 colours
// reads "32x32x16".
std::string GridResolutionText(const tMultiRec& rec) {
  const std::string size = std::to_string(rec.Width) + "x" + std::to_string(rec.Height);
  if (rec.Colors == kColors32Bit) return size + "x16M (32 bit XP)";
  if (rec.Colors > 256) return size + "x16M";
  return size + "x" + std::to_string(rec.Colors);
}

// Two passes, because a group member may stand before the selected icon in the list. Ids of 0 or
// less mean no group, and marks already set are not cleared.
void MarkSelectedGroups(Document& doc) {
  std::vector<int32_t> groups;
  for (const auto& r : doc.Images)
    if (r->Selected && r->UniqueId > 0) groups.push_back(r->UniqueId);
  if (groups.empty()) return;
  for (const auto& r : doc.Images)
    if (r->UniqueId > 0 && std::find(groups.begin(), groups.end(), r->UniqueId) != groups.end()) r->GroupSelected = 1;
}

void ClearGridSelection(Document& doc) {
  for (const auto& r : doc.Images) r->Selected = r->GroupSelected = 0;
}

void SelectGridIcon(Document& doc, int index) {
  if (tMultiRec* r = doc.Images.At(index)) r->Selected = r->GroupSelected = 1;
}

bool MovesWithSelection(const Document& doc, int index) {
  const tMultiRec* r = doc.Images.At(index);
  return r != nullptr && (r->Selected || r->GroupSelected);
}

// Returns the last index in the band, or -1 if it holds none. Without shift the old selection is
// cleared even when the band is empty.
int SelectBand(Document& doc, const LibraryGrid& grid, const QRect& band, bool shift) {
  if (doc.ImageCount() == 0) return -1;
  if (!shift) ClearGridSelection(doc);
  int last = -1;
  for (int i : CellsInBand(grid, band.normalized(), doc.ImageCount())) {
    SelectGridIcon(doc, i);
    last = i;
  }
  return last;
}

// Moves the marked icons as one block, after the target when dragging forward and before it when
// dragging back. With B and C marked in A B C D E, dropping B on D gives A D B C E. Returns false
// if nothing moved.
bool MoveGridSelection(Document& doc, int dragged, int target) {
  const int n = doc.ImageCount();
  // Dropped where it was picked up: no move.
  if (n == 0 || dragged < 0 || dragged >= n || target < 0 || target >= n || dragged == target) return false;
  MarkSelectedGroups(doc);
  const bool forward = dragged < target;
  // A target that is itself moving cannot be the anchor, so the search goes on in the drag
  // direction; running off the list means no move.
  int at = target;
  while (at >= 0 && at < n && MovesWithSelection(doc, at)) at += forward ? 1 : -1;
  if (at < 0 || at >= n) return false;
  tMultiRec* anchor = doc.Images.At(at);
  // A drop inside a group goes past the whole group.
  if (anchor->UniqueId > 0) {
    // Forward, the anchor ends as the group's last member that stays; backward, the search stops
    // at the first.
    for (int i = 0; i < n; ++i) {
      tMultiRec* r = doc.Images.At(i);
      if (r->UniqueId != anchor->UniqueId || MovesWithSelection(doc, i)) continue;
      if (!forward) {
        anchor = r;
        break;
      }
      anchor = r;
    }
  }
  doc.StoreCurrentImage();
  // Records are remembered by pointer, as the move changes their indices but not their addresses.
  // The new indices and the current image are looked up from these afterwards.
  const std::vector<const tMultiRec*> before = RecordsOf(doc);
  const tMultiRec* current = doc.Current();
  auto moving = doc.Images.RemoveUnless([](const tMultiRec& r, int) { return !(r.Selected || r.GroupSelected); });
  if (moving.empty()) return false;
  tMultiRec* after = anchor;
  // Both branches keep the icons' order: forward, the insertion point advances with each icon;
  // backward, each goes directly before the fixed anchor.
  for (auto& r : moving) {
    if (forward)
      after = doc.Images.InsertAfter(after, std::move(r));
    else
      doc.Images.InsertBefore(anchor, std::move(r));
  }
  std::vector<int> remap(before.size());
  for (size_t i = 0; i < before.size(); ++i) remap[i] = doc.Images.IndexOf(before[i]);
  doc.Undo.RemapImageIndices(remap);
  doc.RenumberImages();
  if (current != nullptr) doc.SetCurrentIndex(doc.Images.IndexOf(current));
  doc.Modified = true;
  return true;
}

// Both the starting focus and the target are clamped into the list, so a step past either end
// stays on a valid icon. An empty document gives -1.
int SpinGridFocus(Document& doc, const LibraryGrid& grid, int focus, int stepX, int stepY) {
  const int n = doc.ImageCount();
  if (n == 0) return -1;
  ClearGridSelection(doc);
  const int next = ClampIndex(SpinTarget(grid, std::clamp(focus, 0, n - 1), stepX, stepY, n), n);
  SelectGridIcon(doc, next);
  return next;
}

// The name goes to the whole group, or to the focused icon alone when its id is not positive.
void RenameGridGroup(Document& doc, int focus, const std::string& name) {
  tMultiRec* focused = doc.Images.At(focus);
  if (focused == nullptr) return;
  const int32_t group = focused->UniqueId;
  for (const auto& r : doc.Images)
    if (r.get() == focused || (group > 0 && r->UniqueId == group)) r->Name = name;
}

// Copies the icons marked Selected; GroupSelected alone is not enough, so call MarkSelectedGroups
// does not widen the copy.
int AppendDroppedIcons(Document& doc, const Document& source) {
  int added = 0;
  for (const auto& s : source.Images) {
    if (!s->Selected) continue;
    auto r = std::make_unique<tMultiRec>();
    r->Image.Assign(s->Image);
    r->Image.OnChange = nullptr;
    r->Name = s->Name;
    r->BytesInRes = s->BytesInRes;
    r->GroupIndex = s->GroupIndex;
    r->Colors = s->Colors;
    r->Width = s->Width;
    r->Height = s->Height;
    // The copy keeps what makes it the same icon: its palette, hot spot and delay.
    r->Palette = s->Palette;
    r->HotSpotX = s->HotSpotX;
    r->HotSpotY = s->HotSpotY;
    r->Delay = s->Delay;
    // Not positive, so the copy belongs to no group here, whatever group its source was in.
    r->UniqueId = -1;
    doc.LargestWidth = std::max(doc.LargestWidth, r->Width);
    doc.LargestHeight = std::max(doc.LargestHeight, r->Height);
    // Appending leaves the existing indices unchanged, so the undo chain needs no remap.
    doc.Images.Append(std::move(r));
    ++added;
  }
  doc.RenumberImages();
  doc.Modified = true;
  return added;
}

/*
 * Maps between bit counts, colour codes and depth indices, works out stored image sizes, and keeps
 * a document's ordered image records. The list holds the records in a vector and mirrors that
 * order in each record's slot and Prev/Next; insertions, removals and moves change the vector
 * first and then call Relink over the places that changed. The document builds records, puts them
 * in the list, then renumbers them so that undo snapshots keep pointing at their image. Canvas
 * holds a working copy of the current image, and edits reach the record only through
 * StoreCurrentImage.
 */
#include "formats/image_list.h"

#include <algorithm>

#include "platform/random.h"

// Bit counts above 8 other than 32 share the 24-bit code, so 16 gives 257; 4 gives 1 << 4 = 16. A
// negative count is caught before the shift, which would be undefined for it.
int32_t ColorCountFromBitCount(int bitCount) {
  if (bitCount == 32) return kColors32Bit;
  if (bitCount > 8) return kColors24Bit;
  if (bitCount < 0) return 1;
  return int32_t{1} << bitCount;
}

// The order of the tests matters: 32 is the code for 32-bit with alpha, not a count of colours, so
// it has to be caught before the test for 256 would take it as a palette image.
int DepthIndexOf(int32_t colorCount) {
  if (colorCount == 2) return 0;
  if (colorCount <= 16) return 1;
  if (colorCount <= 32) return 4;
  if (colorCount <= 256) return 2;
  return 3;
}

// Gives back the code for each index DepthIndexOf returns; an index outside 0 to 3 counts as
// 32-bit.
int32_t ColorCountOfDepthIndex(int depthIndex) {
  switch (depthIndex) {
    case 0:
      return 2;
    case 1:
      return 16;
    case 2:
      return 256;
    case 3:
      return kColors24Bit;
    default:
      return kColors32Bit;
  }
}

std::string ColorCaption(int32_t colorCount) {
  if (colorCount == kColors32Bit) return "32 bit xp";
  if (colorCount > 256) return "16M Colors";
  return std::to_string(colorCount) + " Colors";
}

// Goes through the depth index, so a count between two depths is rounded up: 8 colours are written
// with 4 bits per pixel.
int BitsPerPixelOf(int32_t colorCount) {
  switch (DepthIndexOf(colorCount)) {
    case 0:
      return 1;
    case 1:
      return 4;
    case 2:
      return 8;
    case 3:
      return 24;
    default:
      return 32;
  }
}

int PaletteEntriesOf(int32_t colorCount) {
  switch (DepthIndexOf(colorCount)) {
    case 0:
      return 2;
    case 1:
      return 16;
    case 2:
      return 256;
    default:
      return 0;
  }
}

// Rounds up to whole 32-bit units: 33 bits give (33 + 31) / 32 * 4 = 8 bytes, 32 bits give 4.
int64_t RowBytesOf(int64_t bits) { return (bits + 31) / 32 * 4; }

// For 32 x 32 in 16 colours: 40 for the header, 32 * 16 = 512 for the colour rows, 32 * 4 = 128
// for the mask and 4 * 16 = 64 for the palette, 744 in all. The products are taken in 64 bits so
// that large sizes do not overflow.
int64_t ComputeBytesInRes(int32_t width, int32_t height, int32_t colorCount) {
  int64_t andBytes = int64_t{height} * RowBytesOf(width);
  int64_t xorBytes = int64_t{height} * RowBytesOf(int64_t{width} * BitsPerPixelOf(colorCount));
  return 40 + xorBytes + andBytes + 4 * PaletteEntriesOf(colorCount);
}

// ---- TImageList

void TImageList::Relink(size_t first, size_t last) {
  for (size_t i = first; i < last; ++i) {
    tMultiRec* r = records_[i].get();
    r->listSlot_ = static_cast<int32_t>(i);
    r->Prev = i > 0 ? records_[i - 1].get() : nullptr;
    r->Next = i + 1 < records_.size() ? records_[i + 1].get() : nullptr;
  }
  // The records on either side of the range point into it.
  if (first > 0 && first - 1 < records_.size())
    records_[first - 1]->Next = first < records_.size() ? records_[first].get() : nullptr;
  // With an empty range, as after removing the last record, the loop does nothing and these two
  // steps alone mend the neighbours' links.
  if (last < records_.size()) records_[last]->Prev = last > 0 ? records_[last - 1].get() : nullptr;
}

tMultiRec* TImageList::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return records_[static_cast<size_t>(index)].get();
}

int TImageList::IndexOf(const tMultiRec* record) const {
  if (record == nullptr) return -1;
  const int32_t slot = record->listSlot_;
  // The slot is only a hint: it is bounds-checked and must lead back to this very record before it
  // is believed.
  if (slot >= 0 && static_cast<size_t>(slot) < records_.size() && records_[static_cast<size_t>(slot)].get() == record)
    return slot;
  // Every record of the list knows its slot; a record whose slot does not lead back to it (a
  // copy, or one assigned over from another record) is looked for the long way.
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i].get() == record) return static_cast<int>(i);
  return -1;
}

tMultiRec* TImageList::InsertAt(int index, std::unique_ptr<tMultiRec> record) {
  tMultiRec* r = record.get();
  // A negative index inserts at the head and one past the end appends.
  const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), records_.size());
  records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
  // The records after the new one move up a slot; at the end there are none.
  Relink(at, records_.size());
  return r;
}

tMultiRec* TImageList::Append(std::unique_ptr<tMultiRec> record) { return InsertAt(Count(), std::move(record)); }

tMultiRec* TImageList::Prepend(std::unique_ptr<tMultiRec> record) { return InsertAt(0, std::move(record)); }

tMultiRec* TImageList::InsertBefore(tMultiRec* anchor, std::unique_ptr<tMultiRec> record) {
  const int at = IndexOf(anchor);
  // An anchor that is null or not in this list puts the record at the head, here and in
  // InsertAfter.
  return InsertAt(at < 0 ? 0 : at, std::move(record));
}

tMultiRec* TImageList::InsertAfter(tMultiRec* anchor, std::unique_ptr<tMultiRec> record) {
  const int at = IndexOf(anchor);
  return InsertAt(at < 0 ? 0 : at + 1, std::move(record));
}

std::unique_ptr<tMultiRec> TImageList::Remove(tMultiRec* record) {
  const int at = IndexOf(record);
  if (record == nullptr || at < 0) return nullptr;
  // Ownership is taken out before the erase, which would otherwise destroy the record.
  std::unique_ptr<tMultiRec> taken = std::move(records_[static_cast<size_t>(at)]);
  records_.erase(records_.begin() + at);
  taken->Prev = taken->Next = nullptr;
  taken->listSlot_ = -1;
  Relink(static_cast<size_t>(at), records_.size());
  return taken;
}

void TImageList::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
  std::unique_ptr<tMultiRec> moving = std::move(records_[static_cast<size_t>(from)]);
  records_.erase(records_.begin() + from);
  // The target counts places after the erase: moving 1 to 3 in A B C D E gives A C D B E. Only
  // places 1 to 3 change, so Relink gets the range [1, 4).
  records_.insert(records_.begin() + to, std::move(moving));
  Relink(static_cast<size_t>(std::min(from, to)), static_cast<size_t>(std::max(from, to)) + 1);
}

// ---- TImageDocument

namespace {

TFormatServices& SharedServices() {
  static TStandaloneFormatServices services;
  return services;
}

}  // namespace

TImageDocument::TImageDocument(TFormatServices& services, TDocumentView* view)
    : services_(&services), view_(view != nullptr ? view : &defaultView_) {
  DocPalette = services_->SystemPalette();
}

TImageDocument::TImageDocument() : TImageDocument(SharedServices()) {}

void TImageDocument::SetServices(TFormatServices* services) {
  services_ = services != nullptr ? services : &SharedServices();
}

void TImageDocument::SetView(TDocumentView* view) { view_ = view != nullptr ? view : &defaultView_; }

std::unique_ptr<tMultiRec> TImageDocument::MakeRecord(int32_t width, int32_t height, int32_t colorCount) const {
  auto r = std::make_unique<tMultiRec>();
  r->Image.SetSize(width, height, TransparentPaper());
  r->Palette = services_->SystemPalette();
  r->UniqueId = Random(934233) + 1;
  r->Width = width;
  r->Height = height;
  r->Colors = colorCount;
  return r;
}

std::unique_ptr<tMultiRec> TImageDocument::MakeRecord(TBitmap32&& picture, int32_t colorCount) const {
  // Starts from an empty bitmap, since the picture replaces it; the sizes are read before the
  // move, after which the picture need not hold them.
  std::unique_ptr<tMultiRec> r = MakeRecord(0, 0, colorCount);
  r->Width = picture.Width();
  r->Height = picture.Height();
  r->Image = std::move(picture);
  return r;
}

void TImageDocument::ShowImage(const tMultiRec& record) {
  if (KeepsCanvas) Canvas.Assign(record.Image);
  CurrentWidth = record.Image.Width();
  CurrentHeight = record.Image.Height();
  DepthIndex = DepthIndexOf(record.Colors);
  view_->CanvasChanged();
}

tMultiRec* TImageDocument::NewMultiIcon(int32_t width, int32_t height, bool insertBefore, tMultiRec* anchor,
                                        int32_t colorCount) {
  // Animation frames may share size and colours, so only other documents are searched. Only an
  // icon document asks about a match; answering no goes on to add a second image of the same kind.
  if (DocKind != dkAnimation) {
    tMultiRec* duplicate = nullptr;
    for (tMultiRec* r = Images.Head(); r != nullptr; r = r->Next)
      if (r->Colors == colorCount && r->Width == width && r->Height == height) {
        duplicate = r;
        break;
      }
    if (duplicate != nullptr && DocKind == dkIcon) {
      std::string text =
          "The icon resolution that you have selected already exists.\rDo you wish to OverWrite the existing " +
          std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(colorCount) + " icon?";
      if (services_->AskYesNo("Warning", text)) {
        duplicate->Image.Clear(TransparentPaper());
        if (duplicate == anchor) Canvas.Assign(duplicate->Image);
        view_->StripChanged();
        return duplicate;
      }
    }
  }

  Modified = true;
  std::unique_ptr<tMultiRec> made = MakeRecord(width, height, colorCount);
  tMultiRec* record;
  if (anchor == nullptr || Images.IndexOf(anchor) < 0) {
    // Without an anchor (or with one that is not ours) the image becomes the head.
    record = Images.Prepend(std::move(made));
    // Cleared so that the palette and delay below are not taken from a record outside this list.
    anchor = nullptr;
  } else if (insertBefore) {
    record = Images.InsertBefore(anchor, std::move(made));
  } else {
    record = Images.InsertAfter(anchor, std::move(made));
  }

  const LogPalette& source = anchor != nullptr ? anchor->Palette : services_->Default256Palette();
  record->Palette = source;
  record->Palette.count = 256;
  services_->AppPalette() = record->Palette;
  DocPalette = record->Palette;
  if (anchor != nullptr) record->Delay = anchor->Delay;

  Canvas.Assign(record->Image);
  CurrentWidth = width;
  CurrentHeight = height;
  DepthIndex = DepthIndexOf(colorCount);
  record->BytesInRes = static_cast<int32_t>(ComputeBytesInRes(width, height, colorCount));

  // Runs before PushUndo, so existing snapshots already have their new indices when the next one
  // is requested.
  RenumberImages();
  ImageListChanged(0);
  view_->PushUndo();
  view_->CanvasChanged();
  view_->StripChanged();
  return record;
}

tMultiRec* TImageDocument::NewImageOfDepth(int32_t width, int32_t height, int depthIndex) {
  int32_t code = ColorCountOfDepthIndex(depthIndex);
  // Without an anchor a new image becomes the head; in an icon document the result may instead be
  // an existing image the user agreed to overwrite.
  tMultiRec* record = NewMultiIcon(width, height, true, nullptr, code);
  if (code == kColors32Bit) {
    DepthIndex = 4;
    view_->ShowChannelTabs(true);
  }
  return record;
}

void TImageDocument::RenumberImages() {
  // Undo snapshots follow their image to its new place. A moved index is parked at +6000 so
  // that it is not matched again in the same pass.
  constexpr int32_t kParked = 6000;
  int32_t position = 1;
  // The list's storage holds the records in their linked order; walking it rather than the
  // Next pointers lets the loads of records far apart in memory overlap.
  for (auto it = Images.begin(); it != Images.end(); ++it, ++position) {
    tMultiRec* r = it->get();
    const int32_t oldPosition = r->Position;
    // A new record still has position 0 and is skipped, as no snapshot can refer to it yet.
    if (oldPosition > 0) {
      view_->ForEachUndoIndex([&](int32_t& index) {
        // Snapshot indices are 0-based and positions 1-based. After an insertion at the head,
        // index 0 belongs to the record now at position 2 and becomes 6001; stored as plain 1 it
        // would match the next record, whose old position is 2, and be moved twice.
        if (index < kParked && index + 1 == oldPosition) index = position - 1 + kParked;
      });
    }
    r->Position = position;
  }
  view_->ForEachUndoIndex([&](int32_t& index) {
    if (index >= kParked) index -= kParked;
  });
}

void TImageDocument::StoreCurrentImage() {
  tMultiRec* r = Current();
  // Without a working copy the record is the image.
  if (r == nullptr || !KeepsCanvas) return;
  r->Image.Assign(Canvas);
  // The record is not shown anywhere: the canvas's change handler stays with the canvas.
  r->Image.OnChange = nullptr;
  // The canvas may have another size than the record had, so the record's size fields follow it.
  r->Width = Canvas.Width();
  r->Height = Canvas.Height();
}

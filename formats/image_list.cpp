#include "formats/image_list.h"

#include "platform/random.h"

int32_t ColorCountFromBitCount(int bitCount) {
  if (bitCount == 32) return kColors32Bit;
  if (bitCount > 8) return kColors24Bit;
  if (bitCount < 0) return 1;
  return int32_t{1} << bitCount;
}

int DepthIndexOf(int32_t colorCount) {
  if (colorCount == 2) return 0;
  if (colorCount <= 16) return 1;
  if (colorCount <= 32) return 4;
  if (colorCount <= 256) return 2;
  return 3;
}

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

int64_t RowBytesOf(int64_t bits) { return (bits + 31) / 32 * 4; }

int64_t ComputeBytesInRes(int32_t width, int32_t height, int32_t colorCount) {
  int64_t andBytes = int64_t{height} * RowBytesOf(width);
  int64_t xorBytes = int64_t{height} * RowBytesOf(int64_t{width} * BitsPerPixelOf(colorCount));
  return 40 + xorBytes + andBytes + 4 * PaletteEntriesOf(colorCount);
}

// ---- TImageList

tMultiRec* TImageList::At(int index) const {
  if (index < 0) return nullptr;
  tMultiRec* r = head_;
  while (r != nullptr && index-- > 0) r = r->Next;
  return r;
}

int TImageList::IndexOf(const tMultiRec* record) const {
  int i = 0;
  for (tMultiRec* r = head_; r != nullptr; r = r->Next, ++i)
    if (r == record) return i;
  return -1;
}

tMultiRec* TImageList::Append(std::unique_ptr<tMultiRec> record) {
  if (tail_ == nullptr) return Prepend(std::move(record));
  return InsertAfter(tail_, std::move(record));
}

tMultiRec* TImageList::Prepend(std::unique_ptr<tMultiRec> record) {
  tMultiRec* r = record.release();
  r->Prev = nullptr;
  r->Next = head_;
  if (head_ != nullptr) head_->Prev = r;
  head_ = r;
  if (tail_ == nullptr) tail_ = r;
  ++count_;
  return r;
}

tMultiRec* TImageList::InsertBefore(tMultiRec* anchor, std::unique_ptr<tMultiRec> record) {
  if (anchor == nullptr || anchor == head_) return Prepend(std::move(record));
  tMultiRec* r = record.release();
  r->Prev = anchor->Prev;
  r->Next = anchor;
  anchor->Prev->Next = r;
  anchor->Prev = r;
  ++count_;
  return r;
}

tMultiRec* TImageList::InsertAfter(tMultiRec* anchor, std::unique_ptr<tMultiRec> record) {
  if (anchor == nullptr) return Prepend(std::move(record));
  tMultiRec* r = record.release();
  r->Prev = anchor;
  r->Next = anchor->Next;
  if (anchor->Next != nullptr)
    anchor->Next->Prev = r;
  else
    tail_ = r;
  anchor->Next = r;
  ++count_;
  return r;
}

std::unique_ptr<tMultiRec> TImageList::Remove(tMultiRec* record) {
  if (record == nullptr || IndexOf(record) < 0) return nullptr;
  if (record->Prev != nullptr)
    record->Prev->Next = record->Next;
  else
    head_ = record->Next;
  if (record->Next != nullptr)
    record->Next->Prev = record->Prev;
  else
    tail_ = record->Prev;
  record->Prev = record->Next = nullptr;
  --count_;
  return std::unique_ptr<tMultiRec>(record);
}

void TImageList::Clear() {
  tMultiRec* r = head_;
  while (r != nullptr) {
    tMultiRec* next = r->Next;
    delete r;
    r = next;
  }
  head_ = tail_ = nullptr;
  count_ = 0;
}

// ---- TImageDocument

TImageDocument::TImageDocument(TFormatServices& services, TDocumentView* view)
    : services_(services), view_(view != nullptr ? view : &defaultView_) {
  DocPalette = services_.SystemPalette();
}

void TImageDocument::SetView(TDocumentView* view) { view_ = view != nullptr ? view : &defaultView_; }

std::unique_ptr<tMultiRec> TImageDocument::MakeRecord(int32_t width, int32_t height, int32_t colorCount) const {
  auto r = std::make_unique<tMultiRec>();
  r->Image.SetSize(width, height);
  r->Image.Clear(TransparentPaper());
  r->Palette = services_.SystemPalette();
  r->UniqueId = Random(934233) + 1;
  r->Width = width;
  r->Height = height;
  r->Colors = colorCount;
  return r;
}

void TImageDocument::ShowImage(const tMultiRec& record) {
  Canvas.Assign(record.Image);
  CurrentWidth = Canvas.Width();
  CurrentHeight = Canvas.Height();
  DepthIndex = DepthIndexOf(record.Colors);
  view_->CanvasChanged();
}

tMultiRec* TImageDocument::NewMultiIcon(int32_t width, int32_t height, bool insertBefore, tMultiRec* anchor,
                                        int32_t colorCount) {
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
      if (services_.AskYesNo("Warning", text)) {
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
    anchor = nullptr;
  } else if (insertBefore) {
    record = Images.InsertBefore(anchor, std::move(made));
  } else {
    record = Images.InsertAfter(anchor, std::move(made));
  }

  const LogPalette& source = anchor != nullptr ? anchor->Palette : services_.Default256Palette();
  record->Palette = source;
  record->Palette.count = 256;
  services_.AppPalette() = record->Palette;
  DocPalette = record->Palette;
  if (anchor != nullptr) record->Delay = anchor->Delay;

  ++ImageCount;
  Canvas.Assign(record->Image);
  CurrentWidth = width;
  CurrentHeight = height;
  DepthIndex = DepthIndexOf(colorCount);
  record->BytesInRes = static_cast<int32_t>(ComputeBytesInRes(width, height, colorCount));

  RenumberImages();
  ImageListChanged(0);
  view_->PushUndo();
  view_->CanvasChanged();
  view_->StripChanged();
  return record;
}

tMultiRec* TImageDocument::NewImageOfDepth(int32_t width, int32_t height, int depthIndex) {
  int32_t code = ColorCountOfDepthIndex(depthIndex);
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
  for (tMultiRec* r = Images.Head(); r != nullptr; r = r->Next, ++position) {
    const int32_t oldPosition = r->Position;
    if (oldPosition > 0) {
      view_->ForEachUndoIndex([&](int32_t& index) {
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
  tMultiRec* r = Images.At(CurrentIndex);
  if (r != nullptr) r->Image.Assign(Canvas);
}

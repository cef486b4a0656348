#pragma once
// The image list of a document: one tMultiRec per resolution of an icon or cursor, per frame of
// an animation or per icon of a library, in a doubly linked list, with the colour code that
// decides how each image is written. TImageDocument is the part of a document's state that the
// list operations and the icon codecs work on; the document window owns one and shows it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/format_services.h"
#include "formats/stored_encoding.h"
#include "paint/bitmap32.h"
#include "platform/palette.h"

// One image of a document.
struct tMultiRec {
  TBitmap32 Image;           // alpha is the transparency; alpha 1 marks a pixel that inverts the screen
  LogPalette Palette;        // 256 entries; meaningful for 2, 16 and 256 colours
  int32_t BytesInRes = 766;  // size of the image in an icon file
  std::string Name = "Untitled";
  uint8_t Selected = 0;
  uint8_t GroupSelected = 0;  // moves with the selection: a member of a selected icon's group
  uint8_t Modified = 0;
  uint8_t Marked = 0;
  int32_t Position = 0;  // 1-based, kept by RenumberImages
  int32_t HotSpotX = 0;
  int32_t HotSpotY = 0;
  int32_t Delay = 10;      // display time of an animation frame in 1/60 s
  int32_t SeqIndex = 0;    // animation sequence entry, -1 when the file had none
  int32_t GroupIndex = 0;  // 1-based place in the ICO/CUR file read, or group running number
  int32_t Colors = 0;      // colour code: 2, 16, 256, 257 (24-bit) or 32 (32-bit with alpha)
  int32_t Height = 0;
  int32_t Width = 0;
  int32_t GroupSize = 0;
  int32_t UniqueId = 0;
  int32_t GroupEntryPos = 0;
  int32_t ImagePos = 0;
  // Read from a PNG inside an icon file: written back as PNG while it stays 32-bit.
  bool StoredAsPng = false;
  // The bytes the image was read from, written again while the image is unchanged.
  TStoredEncoding Stored;
  tMultiRec* Prev = nullptr;
  tMultiRec* Next = nullptr;

 private:
  friend class TImageList;
  // 0-based place in the list holding the record, kept by that list so that finding a record
  // costs no walk; a copy of a record carries a stale value, which the list notices.
  int32_t listSlot_ = -1;
};

enum TDocKind : int32_t { dkIcon = 0, dkAnimation = 1, dkLibrary = 2 };

// Colour codes and depth indices.
inline constexpr int32_t kColors24Bit = 257;
inline constexpr int32_t kColors32Bit = 32;

// Colour code of a bit count: 32 gives 32, b gives 2^b, above 256 gives 257.
int32_t ColorCountFromBitCount(int bitCount);
// 0 for 2, 1 up to 16, 4 for 17..32, 2 up to 256, 3 above.
int DepthIndexOf(int32_t colorCount);
int32_t ColorCountOfDepthIndex(int depthIndex);
// "2 Colors", ..., "32 bit xp", "16M Colors".
std::string ColorCaption(int32_t colorCount);
// Bits per pixel written for a colour code: 1, 4, 8, 24 or 32.
int BitsPerPixelOf(int32_t colorCount);
// Palette entries written for a colour code: 2, 16, 256 or 0.
int PaletteEntriesOf(int32_t colorCount);
// Bytes of one bitmap row of bits pixels, padded to a multiple of 4.
int64_t RowBytesOf(int64_t bits);
// 40 + palette + XOR + AND bytes of an image as stored in an icon file.
int64_t ComputeBytesInRes(int32_t width, int32_t height, int32_t colorCount);

// The image list. It owns its records in order; every change keeps each record's Prev/Next
// pointing at its neighbours, so a record can be walked from as well as indexed. Appending and
// removing the last record touch only the neighbours, and finding a record's index costs no
// walk, so reading a file of tens of thousands of images stays linear; an insertion or removal
// in the middle renumbers the records after it.
class TImageList {
 public:
  using Storage = std::vector<std::unique_ptr<tMultiRec>>;

  TImageList() = default;
  TImageList(const TImageList&) = delete;
  TImageList& operator=(const TImageList&) = delete;

  tMultiRec* Head() const { return records_.empty() ? nullptr : records_.front().get(); }
  tMultiRec* Tail() const { return records_.empty() ? nullptr : records_.back().get(); }
  int Count() const { return static_cast<int>(records_.size()); }
  size_t size() const { return records_.size(); }
  bool Empty() const { return records_.empty(); }
  // 0-based; nullptr when out of range.
  tMultiRec* At(int index) const;
  tMultiRec* operator[](size_t index) const { return records_[index].get(); }
  // 0-based; -1 when the record is not in the list.
  int IndexOf(const tMultiRec* record) const;
  Storage::const_iterator begin() const { return records_.begin(); }
  Storage::const_iterator end() const { return records_.end(); }

  tMultiRec* Append(std::unique_ptr<tMultiRec> record);
  tMultiRec* Prepend(std::unique_ptr<tMultiRec> record);
  tMultiRec* InsertBefore(tMultiRec* anchor, std::unique_ptr<tMultiRec> record);
  tMultiRec* InsertAfter(tMultiRec* anchor, std::unique_ptr<tMultiRec> record);
  // 0-based; an index past the end appends.
  tMultiRec* InsertAt(int index, std::unique_ptr<tMultiRec> record);
  // Unlinks a record and hands it back to the caller.
  std::unique_ptr<tMultiRec> Remove(tMultiRec* record);
  // Moves the record at `from` so that it ends up at `to`.
  void Move(int from, int to);
  // Unlinks every record for which keep(record, index) is false (index: its 0-based place
  // before the call), in one pass, and hands them back in their order.
  template <typename Keep>
  std::vector<std::unique_ptr<tMultiRec>> RemoveUnless(Keep&& keep);
  void Clear() { records_.clear(); }

  template <typename F>
  void ForEach(F&& f) const {
    for (const auto& r : records_) f(*r);
  }

 private:
  // Sets the slots of records [first, last) and links each to its neighbours.
  void Relink(size_t first, size_t last);
  Storage records_;
};

template <typename Keep>
std::vector<std::unique_ptr<tMultiRec>> TImageList::RemoveUnless(Keep&& keep) {
  std::vector<std::unique_ptr<tMultiRec>> removed;
  Storage kept;
  kept.reserve(records_.size());
  for (size_t i = 0; i < records_.size(); ++i) {
    std::unique_ptr<tMultiRec>& r = records_[i];
    if (keep(static_cast<const tMultiRec&>(*r), static_cast<int>(i))) {
      kept.push_back(std::move(r));
    } else {
      r->Prev = r->Next = nullptr;
      r->listSlot_ = -1;
      removed.push_back(std::move(r));
    }
  }
  records_ = std::move(kept);
  Relink(0, records_.size());
  return removed;
}

// What the document window does when its image list changes; the editor implements it.
class TDocumentView {
 public:
  virtual ~TDocumentView() = default;
  // The canvas now holds the current image (sizes, labels, preview pane and strip follow).
  virtual void CanvasChanged() {}
  virtual void StripChanged() {}
  // Stores an undo snapshot of the canvas (when undo is on).
  virtual void PushUndo() {}
  // Visits the image index of every undo snapshot of the document.
  virtual void ForEachUndoIndex(const std::function<void(int32_t&)>& /*visit*/) {}
  // The colour, alpha and composite channel tabs of 32-bit images.
  virtual void ShowChannelTabs(bool /*show*/) {}
};

// The image state of one document: its list, kind, the current image and its working copy
// (the canvas), and the fields the list rules and codecs read and write. The codecs read into
// it and write from it; the editor's document is one of these plus its undo chain.
class TImageDocument {
 public:
  // Without services the document uses a stand-alone set shared by the process.
  explicit TImageDocument(TFormatServices& services, TDocumentView* view = nullptr);
  TImageDocument();
  virtual ~TImageDocument() = default;
  TImageDocument(const TImageDocument&) = delete;
  TImageDocument& operator=(const TImageDocument&) = delete;

  TFormatServices& Services() const { return *services_; }
  // nullptr returns to the shared stand-alone services.
  void SetServices(TFormatServices* services);
  TDocumentView& View() const { return *view_; }
  void SetView(TDocumentView* view);

  TImageList Images;
  TDocKind DocKind = dkIcon;
  bool Modified = false;
  bool MadeAsCursor = false;  // made by New Cursor: saved as a cursor until given another type
  LogPalette DocPalette;
  int32_t DepthIndex = 0;  // depth index of the current image
  TBitmap32 Canvas;        // the image being edited
  int32_t HotSpotX = 0;
  int32_t HotSpotY = 0;
  int32_t CurrentWidth = 0;
  int32_t CurrentHeight = 0;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  int32_t ReadImageIndex = -1;  // 1-based image of a file read into a given record; -1 any
  std::string AnimTitle;
  std::string AnimAuthor;
  std::string FileName;  // the file the document was read from and saves to (the window caption)

  int ImageCount() const { return Images.Count(); }
  // 0-based index of the image in the canvas.
  int CurrentIndex() const { return current_; }
  void SetCurrentIndex(int index) { current_ = index; }
  tMultiRec* Current() const { return Images.At(current_); }

  // Adds an image of the given size and colour code (or, in an icon document, offers to
  // overwrite an existing image of the same size and code); see the .cpp for the rules.
  tMultiRec* NewMultiIcon(int32_t width, int32_t height, bool insertBefore, tMultiRec* anchor, int32_t colorCount);
  tMultiRec* NewImageOfDepth(int32_t width, int32_t height, int depthIndex);
  void RenumberImages();
  // Copies the canvas back into the current image (a no-op when the index is out of range).
  void StoreCurrentImage();
  void ImageListChanged(int32_t /*unused*/) {}

  // Loads the canvas from a record and sets the current depth index (no list change). With
  // KeepsCanvas false the canvas stays empty and only the sizes and depth follow.
  void ShowImage(const tMultiRec& record);
  // False for a document that is only looked at, never edited (the listing of a file): its
  // canvas, a working copy of the current image, would double what opening a large picture
  // costs.
  bool KeepsCanvas = true;
  // A new record as readers and NewMultiIcon make it: bitmap sized and cleared to the paper
  // colour with alpha 0, palette from the system palette, a random UniqueId.
  std::unique_ptr<tMultiRec> MakeRecord(int32_t width, int32_t height, int32_t colorCount) const;
  // A record holding a decoded picture, taken over without a copy.
  std::unique_ptr<tMultiRec> MakeRecord(TBitmap32&& picture, int32_t colorCount) const;
  TColor32 TransparentPaper() const { return services_->PaperColor() & 0x00FFFFFF; }

 protected:
  int current_ = 0;

 private:
  TFormatServices* services_;
  TDocumentView defaultView_;
  TDocumentView* view_;
};

// Gives a document other services for the life of the scope (a reader run with the editor's
// paper colour), then returns it to the ones it had.
class TServicesScope {
 public:
  TServicesScope(TImageDocument& doc, TFormatServices& services) : doc_(doc), previous_(&doc.Services()) {
    doc.SetServices(&services);
  }
  ~TServicesScope() { doc_.SetServices(previous_); }
  TServicesScope(const TServicesScope&) = delete;
  TServicesScope& operator=(const TServicesScope&) = delete;

 private:
  TImageDocument& doc_;
  TFormatServices* previous_;
};

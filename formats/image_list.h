#pragma once
// The image list of a document: one tMultiRec per resolution of an icon or cursor, per frame of
// an animation or per icon of a library, in a doubly linked list, with the colour code that
// decides how each image is written. TImageDocument is the part of a document's state that the
// list operations and the icon codecs work on; the document window owns one and shows it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "formats/format_services.h"
#include "paint/bitmap32.h"
#include "platform/palette.h"

// One image of a document.
struct tMultiRec {
  TBitmap32 Image;           // alpha is the transparency; alpha 1 marks a pixel that inverts the screen
  LogPalette Palette;        // 256 entries; meaningful for 2, 16 and 256 colours
  int32_t BytesInRes = 766;  // size of the image in an icon file
  std::string Name = "Untitled";
  uint8_t Selected = 0;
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
  tMultiRec* Prev = nullptr;
  tMultiRec* Next = nullptr;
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

// The doubly linked list; it owns its records.
class TImageList {
 public:
  TImageList() = default;
  ~TImageList() { Clear(); }
  TImageList(const TImageList&) = delete;
  TImageList& operator=(const TImageList&) = delete;

  tMultiRec* Head() const { return head_; }
  tMultiRec* Tail() const { return tail_; }
  int Count() const { return count_; }
  bool Empty() const { return head_ == nullptr; }
  // 0-based; nullptr when out of range.
  tMultiRec* At(int index) const;
  // 0-based; -1 when the record is not in the list.
  int IndexOf(const tMultiRec* record) const;

  tMultiRec* Append(std::unique_ptr<tMultiRec> record);
  tMultiRec* Prepend(std::unique_ptr<tMultiRec> record);
  tMultiRec* InsertBefore(tMultiRec* anchor, std::unique_ptr<tMultiRec> record);
  tMultiRec* InsertAfter(tMultiRec* anchor, std::unique_ptr<tMultiRec> record);
  // Unlinks a record and hands it back to the caller.
  std::unique_ptr<tMultiRec> Remove(tMultiRec* record);
  void Clear();

  template <typename F>
  void ForEach(F&& f) const {
    for (tMultiRec* r = head_; r != nullptr; r = r->Next) f(*r);
  }

 private:
  tMultiRec* head_ = nullptr;
  tMultiRec* tail_ = nullptr;
  int count_ = 0;
};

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

// The image state of one document: its list, kind and the window fields the list operations
// and codecs read and write.
class TImageDocument {
 public:
  explicit TImageDocument(TFormatServices& services, TDocumentView* view = nullptr);
  TImageDocument(const TImageDocument&) = delete;
  TImageDocument& operator=(const TImageDocument&) = delete;

  TFormatServices& Services() const { return services_; }
  TDocumentView& View() const { return *view_; }
  void SetView(TDocumentView* view);

  TImageList Images;
  TDocKind DocKind = dkIcon;
  bool Modified = false;
  LogPalette DocPalette;
  int32_t ImageCount = 0;
  int32_t CurrentIndex = 0;  // 0-based index of the image in the canvas
  int32_t DepthIndex = 0;    // depth index of the current image
  TBitmap32 Canvas;          // the image being edited
  int32_t HotSpotX = 0;
  int32_t HotSpotY = 0;
  int32_t CurrentWidth = 0;
  int32_t CurrentHeight = 0;
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  int32_t ReadImageIndex = -1;  // 1-based image of a file read into a given record; -1 any
  std::string AnimTitle;
  std::string AnimAuthor;
  std::string Caption;

  // Adds an image of the given size and colour code (or, in an icon document, offers to
  // overwrite an existing image of the same size and code); see the .cpp for the rules.
  tMultiRec* NewMultiIcon(int32_t width, int32_t height, bool insertBefore, tMultiRec* anchor, int32_t colorCount);
  tMultiRec* NewImageOfDepth(int32_t width, int32_t height, int depthIndex);
  void RenumberImages();
  void StoreCurrentImage();
  void ImageListChanged(int32_t /*unused*/) {}

  // Loads the canvas from a record and sets the current depth index (no list change).
  void ShowImage(const tMultiRec& record);
  // A new record as readers and NewMultiIcon make it: bitmap sized and cleared to the paper
  // colour with alpha 0, palette from the system palette, a random UniqueId.
  std::unique_ptr<tMultiRec> MakeRecord(int32_t width, int32_t height, int32_t colorCount) const;
  TColor32 TransparentPaper() const { return services_.PaperColor() & 0x00FFFFFF; }

 private:
  TFormatServices& services_;
  TDocumentView defaultView_;
  TDocumentView* view_;
};

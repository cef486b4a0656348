/*
 * Changes the pixel size of pictures and of whole documents. The picture functions return a new
 * bitmap and leave their source as it was; ChangeCanvasSize and MagnifyDocument choose among them
 * and write the result back. Both check the size caps before making a picture, and make the new
 * pictures before putting any of them into the document. Pixels, record sizes and the document's
 * current size then change together, and the canvas's change notice goes out last.
 */
#include "commands/canvas_size.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "editor/document_grid.h"
#include "paint/frame_ops.h"
#include "platform/errors.h"
#include "platform/pixels.h"

const char* const kResampleMethodNames[kResampleMethodCount] = {"Spline", "Hermite",  "Box",     "Triangle",
                                                                "Bell",   "Lanczos3", "Mitchell"};

const char* const kMagnifyErrorCaption = "Error";

std::string MagnifyTooLargeText() {
  return "The resulting size of the image is currently too large to fit in available memory.\r"
         "Try making the image smaller before using the \"Magnify Canvas\" option.";
}

namespace {

// The resampler's table lists its filters in an order of its own; the dialog's list names them.
const char* const kFilterOfMethod[kResampleMethodCount] = {"B-Spline", "Hermite",  "Box",     "Triangle",
                                                           "Bell",     "Lanczos3", "Mitchell"};

// The sides are tested before the byte count, at four bytes a pixel, so an oversized request stops
// before the multiplication.
bool FitsCaps(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height * 4 <= kMaxImageBytes;
}

// A plain copy of src's pixels (alpha included) whatever draw mode src was given.
TBitmap32 OpaqueCopy(const TBitmap32& src) {
  TBitmap32 copy(src);
  copy.DrawMode = dmOpaque;
  copy.StretchFilter = sfNearest;
  copy.OnChange = nullptr;
  return copy;
}

constexpr uint8_t kHardMaskGrey = kHardMaskAlpha;

// Alpha 1 marks a pixel that inverts the screen. One such pixel is enough to make ResampledPicture
// do its extra nearest-neighbour pass.
bool HasInvertingPixel(const TBitmap32& picture) {
  const TColor32* p = picture.Bits();
  const int64_t n = int64_t(picture.Width()) * picture.Height();
  return std::any_of(p, p + n, [](TColor32 c) { return AlphaOf(c) == 1; });
}

}  // namespace

TBitmap32 EnlargedPicture(const TBitmap32& src, int width, int height, bool center, TColor32 paper) {
  TBitmap32 out(width, height);
  out.Clear(paper & 0x00FFFFFFu);
  // Centred growth from 32 to 48 gives an offset of 8; shrinking from 32 to 16 gives -8, which
  // cuts 8 pixels from each side. The division truncates toward zero, so 32 to 31 gives 0 and
  // loses only the last column.
  const int x = center ? (width - src.Width()) / 2 : 0;
  const int y = center ? (height - src.Height()) / 2 : 0;
  const TBitmap32 copy = OpaqueCopy(src);
  out.DrawAt(x, y, &copy);
  return out;
}

TBitmap32 ResizedPicture(const TBitmap32& src, int width, int height) {
  TBitmap32 out(width, height);
  const TBitmap32 copy = OpaqueCopy(src);
  out.DrawStretched(out.BoundsRect(), copy.BoundsRect(), &copy);
  return out;
}

const ResampleFilterInfo& ResampleMethodFilter(int item) {
  // A combo box without a selection reports -1, which ends up on item 0, as does 7 or more.
  if (item < 0 || item >= kResampleMethodCount) item = 0;
  // Filters are found by name and not by position, so the order of ResampleFilters may differ from
  // the dialog's. A name the table lacks gives its first entry.
  for (const ResampleFilterInfo& f : ResampleFilters)
    if (std::string(f.name) == kFilterOfMethod[item]) return f;
  return ResampleFilters[0];
}

TBitmap32 ResampledPicture(const TBitmap32& src, int width, int height, int method, bool smoothAlpha) {
  const ResampleFilterInfo& f = ResampleMethodFilter(method);
  TBitmap32 source(src);
  TBitmap32 out(width, height);
  // Colours weighted by alpha, so the paper colour under transparent pixels does not tint the
  // edges; the alpha is the alpha channel resampled as a grey picture.
  ResampleBitmap32WithAlpha(out.View(), width, height, source.View(), source.Width(), source.Height(), f.filter,
                            f.support);
  // Each pixel keeps its colour while its alpha becomes 0 or 255. This has to run before the
  // inverting pixels are carried over: their alpha of 1 lies below the threshold and would be
  // turned into 0.
  if (!smoothAlpha) {
    TColor32* p = out.Bits();
    for (int64_t i = 0, n = int64_t(width) * height; i < n; ++i)
      p[i] = (p[i] & 0x00FFFFFFu) | (AlphaOf(p[i]) <= kHardMaskGrey ? 0u : 0xFF000000u);
  }
  // Filtering blends the marker alpha of 1 with its neighbours, so the test reads src and not out,
  // and the places of these pixels come from an unfiltered stretch to the same size.
  if (HasInvertingPixel(src)) {
    TBitmap32 nearest = ResizedPicture(src, width, height);
    CarryInvertingPixels(out.View(), nearest.View());
  }
  return out;
}

bool MagnifyFits(int width, int height, int factor) {
  if (width < 1 || height < 1 || factor < 1) return false;
  // The extra 1 is room for the closing grid line: 32 x 32 at factor 4 needs 129 x 129. Widening
  // to 64 bits before multiplying keeps a large factor from overflowing int.
  return FitsCaps(int64_t(width) * factor + 1, int64_t(height) * factor + 1);
}

TBitmap32 MagnifiedPicture(const TBitmap32& src, int factor, bool grid, TColor32 gridColor, TColor32 paper) {
  const int w = src.Width(), h = src.Height();
  if (!MagnifyFits(w, h, factor)) throw EOutOfMemory("the magnified picture would be too large");
  const int mw = w * factor, mh = h * factor;
  TBitmap32 out(mw + 1, mh + 1);
  out.Clear(paper | 0xFF000000u);
  const TBitmap32 copy = OpaqueCopy(src);
  if (!grid) {
    out.DrawStretched(out.BoundsRect(), copy.BoundsRect(), &copy);
    return out;
  }
  // The stretch stops one pixel short of the right and bottom edges, so each source pixel fills an
  // exact factor x factor block and the last column and row are left to the closing lines. The
  // other lines cover the first column and row of each block: at factor 4 a 3 x 3 area of colour
  // stays visible, and at factor 1 the lines cover everything.
  out.DrawStretched({0, 0, mw, mh}, copy.BoundsRect(), &copy);
  // The lines are drawn opaque: transparent lines would vanish in the saved icon.
  const TColor32 line = gridColor | 0xFF000000u;
  for (int x = 0; x <= mw; x += factor)
    for (int y = 0; y <= mh; ++y) out.SetPixel(x, y, line);
  for (int y = 0; y <= mh; y += factor)
    for (int x = 0; x <= mw; ++x) out.SetPixel(x, y, line);
  return out;
}

namespace {

TBitmap32 Changed(const TBitmap32& src, CanvasSizeChange change, const CanvasSizeRequest& r, bool smoothAlpha) {
  switch (change) {
    case CanvasSizeChange::Enlarge:
      return EnlargedPicture(src, r.Width, r.Height, r.Center, r.Paper);
    case CanvasSizeChange::Resize:
      return ResizedPicture(src, r.Width, r.Height);
    case CanvasSizeChange::Resample:
      break;
  }
  return ResampledPicture(src, r.Width, r.Height, r.Method, smoothAlpha);
}

// The record holds the picture and its size at once, so the strip, Save and the stored size
// see the change without waiting for the canvas to be stored.
void StoreInto(tMultiRec& record, TBitmap32 picture) {
  record.Image = std::move(picture);
  record.Image.OnChange = nullptr;
  record.Width = record.Image.Width();
  record.Height = record.Image.Height();
  // Reads the width and height stored just above, so it has to follow them.
  record.BytesInRes = int32_t(ComputeBytesInRes(record.Width, record.Height, record.Colors));
}

// A cursor's hot spot keeps pointing at the same place of a resampled picture: each
// coordinate scales with its side, and stays inside the new picture.
void ScaleHotSpot(int32_t& x, int32_t& y, int oldWidth, int oldHeight, int width, int height) {
  // Guards the divisions below; without an old size there is nothing to scale from.
  if (oldWidth < 1 || oldHeight < 1) return;
  // A hot spot at 10 in a picture 32 wide moves to 10 * 48 / 32 = 15 at width 48. One stored as
  // 40, outside the picture, would give 60 and is held at 47.
  x = int32_t(std::clamp<int64_t>(int64_t(x) * width / oldWidth, 0, width - 1));
  y = int32_t(std::clamp<int64_t>(int64_t(y) * height / oldHeight, 0, height - 1));
}

}  // namespace

bool ChangeCanvasSize(Document& doc, CanvasSizeChange change, const CanvasSizeRequest& request) {
  if (request.Width < 1 || request.Height < 1) return false;
  if (!FitsCaps(request.Width, request.Height))
    throw Exception("The new size " + std::to_string(request.Width) + " x " + std::to_string(request.Height) +
                    " is larger than an image can be.");
  // A document without image records also takes this path, which is why Current() is tested for
  // null before a record is updated.
  if (doc.DocKind == dkIcon || doc.ImageCount() == 0) {
    TBitmap32 picture = Changed(doc.Canvas, change, request, doc.DepthIndex == 4);
    if (change == CanvasSizeChange::Resample) {
      // The old size has to be read here, before Assign gives the canvas its new one.
      const int oldWidth = doc.Canvas.Width(), oldHeight = doc.Canvas.Height();
      ScaleHotSpot(doc.HotSpotX, doc.HotSpotY, oldWidth, oldHeight, request.Width, request.Height);
      if (tMultiRec* current = doc.Current())
        ScaleHotSpot(current->HotSpotX, current->HotSpotY, oldWidth, oldHeight, request.Width, request.Height);
    }
    doc.Canvas.Assign(picture);
    doc.PushUndo();
    doc.Modified = true;
    if (tMultiRec* current = doc.Current()) StoreInto(*current, std::move(picture));
    doc.CurrentWidth = request.Width;
    doc.CurrentHeight = request.Height;
    doc.Canvas.NotifyChange();
    return true;
  }
  // Every image is made first, so a failure part of the way leaves the document as it was.
  doc.StoreCurrentImage();
  // The pictures are made from the records, which StoreCurrentImage has just brought up to date.
  // Without that call, edits held only by the canvas would be lost when it is reloaded below.
  std::vector<TBitmap32> pictures;
  pictures.reserve(size_t(doc.ImageCount()));
  for (const auto& record : doc.Images)
    pictures.push_back(Changed(record->Image, change, request, DepthIndexOf(record->Colors) == 4));
  // Scaling needs the old sizes, so it runs before StoreInto replaces the images. Each record is
  // scaled from its own old size, since the images may differ.
  if (change == CanvasSizeChange::Resample) {
    if (const tMultiRec* current = doc.Current())
      ScaleHotSpot(doc.HotSpotX, doc.HotSpotY, current->Image.Width(), current->Image.Height(), request.Width,
                   request.Height);
    for (const auto& record : doc.Images)
      ScaleHotSpot(record->HotSpotX, record->HotSpotY, record->Image.Width(), record->Image.Height(), request.Width,
                   request.Height);
  }
  // Pictures and records are paired by position, so Images must keep its order and count between
  // the loop that made the pictures and this one.
  size_t i = 0;
  for (const auto& record : doc.Images) StoreInto(*record, std::move(pictures[i++]));
  if (const tMultiRec* current = doc.Current()) doc.Canvas.Assign(current->Image);
  doc.CurrentWidth = request.Width;
  doc.CurrentHeight = request.Height;
  if (doc.DocKind == dkLibrary) UpdateCellSize(doc);
  doc.Modified = true;
  doc.ClearUndo();
  doc.Canvas.NotifyChange();
  return true;
}

MagnifyOutcome MagnifyDocument(Document& doc, int factor, bool grid, TColor32 gridColor, TColor32 paper) {
  if (doc.DocKind != dkIcon) return MagnifyOutcome::NotAnIcon;
  if (!MagnifyFits(doc.Canvas.Width(), doc.Canvas.Height(), factor)) return MagnifyOutcome::TooLarge;
  TBitmap32 picture;
  // Passing the caps doesn't promise that the memory is there. A failed allocation gives the same
  // outcome as a size over the caps, with the canvas and records not yet changed.
  try {
    picture = MagnifiedPicture(doc.Canvas, factor, grid, gridColor, paper);
  } catch (const std::bad_alloc&) {
    return MagnifyOutcome::TooLarge;
  } catch (const EOutOfMemory&) {
    return MagnifyOutcome::TooLarge;
  }
  doc.Canvas.Assign(picture);
  doc.PushUndo();
  doc.Modified = true;
  if (tMultiRec* current = doc.Current()) StoreInto(*current, std::move(picture));
  // Taken from the canvas because picture may have been moved into the record by now.
  doc.CurrentWidth = doc.Canvas.Width();
  doc.CurrentHeight = doc.Canvas.Height();
  doc.Canvas.NotifyChange();
  return MagnifyOutcome::Done;
}

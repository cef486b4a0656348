/*
 * Keeps a surface's pixels in one vector, row after row from the top, with width_ and height_
 * describing it, and carries out creation, resizing, copying, filling, blending, file and stream
 * transfer, and text. Size changes that need fresh storage go through Reallocate, which tells
 * listeners once the new state is in place. Assignments hold changes while they work and report
 * them at the end. Region fills and text go through a canvas made on first use, whose brush or
 * clip is put back afterwards. The last functions build and take down the linked brush records a
 * surface can own.
 */
#include "paint/bitmap32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>

#include "paint/blend.h"
#include "paint/canvas.h"
#include "paint/colors.h"
#include "paint/form_bitmap.h"
#include "paint/picture_loader.h"
#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "platform/errors.h"
#include "platform/pixel_memory.h"

namespace {

// Lock counts of all surfaces change under one lock.
std::mutex& LockCountMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

// Built once, at the first call, and kept for the whole run. At the centre (128, 128) the distance
// is 0, so 256 is capped to 255; at (192, 128) it is 0.5, giving 128; at (0, 128) it is 1, giving
// 0. Corners lie beyond the radius and are raised from a negative value to 0.
const uint8_t* SharedFalloffTable() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(65536);
    for (int y = 0; y < 256; ++y) {
      for (int x = 0; x < 256; ++x) {
        double dx = (x - 128) / 128.0, dy = (y - 128) / 128.0;
        double v = 1.0 - std::sqrt(dx * dx + dy * dy);
        if (v < 0) v = 0;
        t[y * 256 + x] = static_cast<uint8_t>(std::min(255, static_cast<int>(std::trunc(v * 256))));
      }
    }
    return t;
  }();
  return table.data();
}

TBitmap32::TBitmap32() = default;

TBitmap32::TBitmap32(int width, int height) { SetSize(width, height); }

TBitmap32::TBitmap32(const TBitmap32& other) { Assign(other); }

TBitmap32& TBitmap32::operator=(const TBitmap32& other) {
  if (this != &other) Assign(other);
  return *this;
}

// The base move takes just the tool fields, so the size and pixels of other can still be read
// after it. The canvas, mutex and lock count do not travel: they belong to the object, not to the
// picture.
TBitmap32::TBitmap32(TBitmap32&& other) noexcept
    : TBitmap32Fields(std::move(other)),
      OnChange(std::move(other.OnChange)),
      OnResize(std::move(other.OnResize)),
      width_(other.width_),
      height_(other.height_),
      changeHold_(other.changeHold_),
      pixels_(std::move(other.pixels_)) {
  // The size must drop to zero along with the vector, or Empty() would say there are pixels where
  // there are none.
  other.width_ = other.height_ = 0;
  other.pixels_.clear();
}

TBitmap32& TBitmap32::operator=(TBitmap32&& other) noexcept {
  if (this == &other) return *this;
  canvas_.reset();  // a canvas draws on one object; the next use makes a new one
  // The cast picks the assignment of the base part; without it this operator would call itself.
  static_cast<TBitmap32Fields&>(*this) = std::move(other);
  OnChange = std::move(other.OnChange);
  OnResize = std::move(other.OnResize);
  width_ = other.width_;
  height_ = other.height_;
  changeHold_ = other.changeHold_;
  pixels_ = std::move(other.pixels_);
  other.width_ = other.height_ = 0;
  other.pixels_.clear();
  return *this;
}

TBitmap32::~TBitmap32() {
  // Held first so that nothing the canvas does while it is torn down can reach OnChange on a dying
  // object.
  HoldChanges();
  canvas_.reset();
}

// An unchanged size returns before any work, so the old pixels stay and nobody is notified.
// Callers that need zeroed pixels must clear them when this gives false.
bool TBitmap32::SetDimensions(int width, int height) {
  if (width < 1 || height < 1) width = height = 0;
  if (width == width_ && height == height_) return false;
  Reallocate(width, height, [&] {
    ReservePixels(pixels_, static_cast<size_t>(width) * height);
    pixels_.assign(static_cast<size_t>(width) * height, 0);
  });
  return true;
}

// Frees the pixels, checks the caps, then lets fill make the new ones (a bad_alloc from it
// leaves the bitmap empty); the change and resize notifications follow either way.
void TBitmap32::Reallocate(int width, int height, const std::function<void()>& fill) {
  // The old pixels go before the new ones are made, so that two full pictures need not be in
  // memory together. A failed resize therefore cannot bring the old picture back.
  pixels_.clear();
  pixels_.shrink_to_fit();
  width_ = height_ = 0;
  // The byte count is worked out in 64 bits: 40000 x 40000 x 4 is 6,400,000,000, which would
  // overflow an int.
  bool tooLarge =
      width > kMaxImageSide || height > kMaxImageSide || static_cast<int64_t>(width) * height * 4 > kMaxImageBytes;
  bool failed = tooLarge;
  if (!tooLarge && width > 0) {
    try {
      fill();
      width_ = width;
      height_ = height;
    } catch (const std::bad_alloc&) {
      pixels_.clear();
      failed = true;
    }
  }
  // Sent after the size and pixels agree, so listeners can read the bitmap, and before the throw,
  // so they also learn that a failed resize emptied it.
  NotifyHandleChange();
  NotifyChange();
  NotifyResize();
  if (failed)
    throw EOutOfMemory("Can't allocate the DIB handle (" + std::to_string(width) + " x " + std::to_string(height) +
                       ")");
}

void TBitmap32::SetSize(int width, int height, TColor32 fill) {
  if (width < 1 || height < 1) width = height = 0;
  // The same size reuses the storage: just the change notification is sent, with no resize or
  // handle notification.
  if (width == width_ && height == height_) {
    Clear(fill);
    return;
  }
  Reallocate(width, height, [&] {
    ReservePixels(pixels_, static_cast<size_t>(width) * height);
    pixels_.assign(static_cast<size_t>(width) * height, fill);
  });
}

void TBitmap32::CopyPixelsFrom(const TBitmap32& other) {
  if (&other == this) return;
  if (other.width_ == width_ && other.height_ == height_) {
    std::copy(other.pixels_.begin(), other.pixels_.end(), pixels_.begin());
    return;
  }
  Reallocate(other.width_, other.height_, [&] {
    ReservePixels(pixels_, other.pixels_.size());
    pixels_.assign(other.pixels_.begin(), other.pixels_.end());
  });
}

std::vector<TColor32> TBitmap32::ReleasePixels() {
  std::vector<TColor32> out = std::move(pixels_);
  pixels_.clear();
  width_ = height_ = 0;
  return out;
}

void TBitmap32::SetSize(int width, int height) { SetDimensions(width, height); }

// A wrong count is refused before anything is touched, while a picture over the caps empties this
// bitmap first. On success the vector's storage is taken as it is, so pointers from an earlier
// Bits() or ScanLine() no longer belong to this surface.
void TBitmap32::AdoptPixels(int width, int height, std::vector<TColor32>&& pixels) {
  if (width < 1 || height < 1 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    throw Exception("The pixels do not fill a picture of " + std::to_string(width) + " x " + std::to_string(height));
  if (width > kMaxImageSide || height > kMaxImageSide || static_cast<int64_t>(width) * height * 4 > kMaxImageBytes) {
    SetDimensions(0, 0);
    throw EOutOfMemory("Can't allocate the DIB handle (" + std::to_string(width) + " x " + std::to_string(height) +
                       ")");
  }
  pixels_ = std::move(pixels);
  width_ = width;
  height_ = height;
  NotifyHandleChange();
  NotifyChange();
  NotifyResize();
}

void TBitmap32::Clear(TColor32 color) {
  std::fill(pixels_.begin(), pixels_.end(), color);
  NotifyChange();
}

void TBitmap32::ResetAlpha() {
  for (TColor32& p : pixels_) p |= 0xFF000000u;
  NotifyChange();
}

// Needs x1 <= x2 and a rectangle inside the surface; a reversed column range is not a valid range
// for the fill.
void TBitmap32::FillRectRaw(int x1, int y1, int x2, int y2, TColor32 color) {
  for (int y = y1; y < y2; ++y) std::fill(ScanLine(y) + x1, ScanLine(y) + x2, color);
  NotifyChange();
}

// Rectangles that miss the surface return without a notification. The rest keep at least one pixel
// after clamping: on a 10 x 10 surface (-5, -5)-(3, 3) becomes (0, 0)-(3, 3).
void TBitmap32::FillRectClipped(int x1, int y1, int x2, int y2, TColor32 color) {
  if (x1 >= x2 || y1 >= y2 || x1 >= width_ || y1 >= height_ || x2 <= 0 || y2 <= 0) return;
  FillRectRaw(std::max(x1, 0), std::max(y1, 0), std::min(x2, width_), std::min(y2, height_), color);
}

void TBitmap32::FillRectInRegion(const TRect& rect, const TRegion* region, TColor32 color) {
  if (Empty()) return;
  TCanvas& c = Canvas();
  std::optional<TRegion> saved;
  // The region is copied by value, because the canvas's own one is replaced a few lines below and
  // a pointer to it could not be relied on for restoring.
  if (c.ClipRegion()) saved = *c.ClipRegion();
  TBrush savedBrush = c.Brush;
  try {
    c.SetClipRegion(region);
    c.Brush.Style = bsSolid;
    c.Brush.Color = Color32ToWinColor(color);
    c.FillRect(rect);
  } catch (...) {
    c.SetClipRegion(saved ? &*saved : nullptr);
    c.Brush = savedBrush;
    throw;
  }
  c.SetClipRegion(saved ? &*saved : nullptr);
  c.Brush = savedBrush;
  NotifyChange();
}

void TBitmap32::SetPixelBlended(int x, int y, TColor32 c) { BlendMem(c, pixels_[static_cast<size_t>(y) * width_ + x]); }

void TBitmap32::SetPixelBlendedClipped(int x, int y, TColor32 c) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) SetPixelBlended(x, y, c);
}

namespace {
// Spreads a colour given in 24.8 fixed point over the four pixels it touches, each with its
// gamma-weighted share of the colour's alpha.
template <typename Put>
void SpreadSubpixel(int x, int y, TColor32 c, Put put) {
  const auto& gamma = GammaTable();
  // The low 8 bits are the fraction and the rest is the pixel. x = 640 is pixel 2 with fraction
  // 128, so columns 2 and 3 get gamma[127] and gamma[128]. It holds for negative values too: x =
  // -1 is pixel -1 with fraction 255, so nearly all the weight goes to column 0.
  int fx = x & 0xFF, fy = y & 0xFF;
  int ix = x >> 8, iy = y >> 8;
  uint32_t a = c >> 24;
  uint32_t wx0 = gamma[255 - fx], wx1 = gamma[fx], wy0 = gamma[255 - fy], wy1 = gamma[fy];
  TColor32 rgb = c & 0x00FFFFFF;
  // The share replaces the colour's alpha and leaves its red, green and blue alone. With weights
  // and alpha at 255 the product is 16,581,375, and the shift by 16 gives 253, which fits the
  // alpha byte.
  auto share = [&](int px, int py, uint32_t w) { put(px, py, rgb | (((w * a) >> 16) << 24)); };
  share(ix, iy, wx0 * wy0);
  share(ix + 1, iy, wx1 * wy0);
  share(ix, iy + 1, wx0 * wy1);
  share(ix + 1, iy + 1, wx1 * wy1);
}
}  // namespace

// All four pixels are written even when a fraction is zero, so x >> 8 must lie in 0..Width - 2 and
// y >> 8 in 0..Height - 2.
void TBitmap32::SetPixelSubpixel(int x, int y, TColor32 c) {
  SpreadSubpixel(x, y, c, [this](int px, int py, TColor32 v) { SetPixelBlended(px, py, v); });
}

void TBitmap32::SetPixelSubpixelClipped(int x, int y, TColor32 c) {
  // Pixel -1 is let through because its right or lower neighbour is row or column 0. Anything
  // below -256 starts at pixel -2 or less and cannot reach the surface.
  if (x < -256 || y < -256) return;
  if ((x >> 8) >= width_ || (y >> 8) >= height_) return;
  SpreadSubpixel(x, y, c, [this](int px, int py, TColor32 v) { SetPixelBlendedClipped(px, py, v); });
}

namespace {

// Runs a whole replacement of the bitmap's pixels as one change: listeners hear of it once,
// also when it fails half-way.
template <class Replace>
void ReplaceAsOneChange(TBitmap32& bitmap, Replace&& replace) {
  // Holds are counted, so if the caller already holds changes the closing NotifyChange stays
  // silent until that hold ends. OnResize and OnHandleChanged are not held and fire during the
  // replacement.
  bitmap.HoldChanges();
  try {
    replace();
  } catch (...) {
    bitmap.ReleaseChanges();
    bitmap.NotifyChange();
    throw;
  }
  bitmap.ReleaseChanges();
  bitmap.NotifyChange();
}

// What an assignment takes over besides the pixels.
void TakeDrawingSettings(TBitmap32& to, const TBitmap32& from) {
  // The fields are written directly, not through the setters, which would each ask for a
  // notification.
  to.DrawMode = from.DrawMode;
  to.MasterAlpha = from.MasterAlpha;
  to.OuterColor = from.OuterColor;
  to.StretchFilter = from.StretchFilter;
}

}  // namespace

void TBitmap32::Assign(const TBitmap32& other) {
  if (&other == this) return;
  ReplaceAsOneChange(*this, [&] {
    CopyPixelsFrom(other);
    // An empty source empties this bitmap but leaves its drawing settings as they were.
    if (!other.Empty()) TakeDrawingSettings(*this, other);
  });
}

void TBitmap32::AssignMoving(TBitmap32& other) {
  if (&other == this) return;
  ReplaceAsOneChange(*this, [&] {
    if (other.Empty()) {
      SetDimensions(0, 0);
    } else {
      // Read beforehand because ReleasePixels zeroes the size and the order in which call
      // arguments are evaluated is not fixed.
      const int width = other.width_, height = other.height_;
      AdoptPixels(width, height, other.ReleasePixels());
      TakeDrawingSettings(*this, other);
    }
  });
}

void TBitmap32::Assign(const TBitmap& picture) {
  ReplaceAsOneChange(*this, [&] {
    // A surface that already has this size keeps its old pixels here, which is harmless since the
    // loop overwrites every one.
    SetSize(picture.Width(), picture.Height());
    for (int y = 0; y < height_; ++y) {
      TColor32* row = ScanLine(y);
      for (int x = 0; x < width_; ++x) row[x] = picture.PixelColor(x, y);
    }
  });
}

void TBitmap32::AssignTo(TBitmap& dest) const { dest.Assign(*this); }

// The file is read into a separate surface, so a load that throws leaves this one untouched.
// Assign then also brings over the loaded surface's draw mode, master alpha, outer colour and
// stretch filter.
void TBitmap32::LoadPictureFile(const std::string& fileName) {
  TBitmap32 loaded;
  LoadPicture(fileName, loaded);
  Assign(loaded);
}

void TBitmap32::SaveBmpFile(const std::string& fileName) const {
  TBitmap temp;
  AssignTo(temp);
  temp.SaveToFile(fileName);
}

void TBitmap32::LoadBmpStream(const std::vector<uint8_t>& bytes) {
  TBitmap temp;
  try {
    temp.LoadFromStream(bytes);
  } catch (...) {
    // Listeners are told even though the pixels have not changed. A successful load notifies
    // twice, once from Assign and once at the end.
    NotifyChange();
    throw;
  }
  Assign(temp);
  NotifyChange();
}

std::vector<uint8_t> TBitmap32::SaveBmpStream() const {
  TBitmap temp;
  AssignTo(temp);
  return temp.SaveToStream();
}

// A null pointer counts as an empty bitmap. Two non-empty ones are compared by their saved
// streams, so each call builds both in full.
bool TBitmap32::EqualsBitmap(const TBitmap32* other) const {
  bool thisEmpty = Empty(), otherEmpty = other == nullptr || other->Empty();
  if (thisEmpty && otherEmpty) return true;
  if (thisEmpty != otherEmpty) return false;
  return SaveBmpStream() == other->SaveBmpStream();
}

// Appends to out without clearing it. A 1 x 1 surface holding 0xFF112233 adds 12 bytes: 1 and 1 as
// 32-bit values, then 33 22 11 FF.
void TBitmap32::WritePixelData(std::vector<uint8_t>& out) const {
  out.reserve(out.size() + 8 + pixels_.size() * 4);
  AppendLE32(out, static_cast<uint32_t>(width_));
  AppendLE32(out, static_cast<uint32_t>(height_));
  for (TColor32 p : pixels_) AppendLE32(out, p);
}

size_t TBitmap32::ReadPixelData(const uint8_t* data, size_t size) {
  if (size < 8) throw EInOutError(ioReadPastEnd, "Stream read error: the picture data is cut short");
  int32_t w = static_cast<int32_t>(GetLE32(data));
  int32_t h = static_cast<int32_t>(GetLE32(data + 4));
  if (w < 1 || h < 1) w = h = 0;
  if (w > kMaxImageSide || h > kMaxImageSide || static_cast<int64_t>(w) * h * 4 > kMaxImageBytes)
    throw EInOutError(ioInvalidFormat, "Stream read error: picture size " + std::to_string(w) + " x " +
                                           std::to_string(h) + " is too large");
  // The caps were checked above, so the product and count * 4 stay in range, and size - 8 cannot
  // wrap because shorter input was refused. A 2 x 3 picture needs 8 + 24 = 32 bytes; extra bytes
  // are left for the caller, who gets 32 back.
  size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (size - 8 < count * 4) throw EInOutError(ioReadPastEnd, "Stream read error: the picture data is cut short");
  // Everything is checked before the bitmap changes, so a bad stream leaves it as it was.
  SetDimensions(w, h);
  const uint8_t* p = data + 8;
  for (size_t i = 0; i < count; ++i, p += 4) pixels_[i] = GetLE32(p);
  // Needed even after a resize: SetDimensions is silent when the size stays, and otherwise its
  // listeners saw zeroed pixels.
  NotifyChange();
  return 8 + count * 4;
}

bool TBitmap32::DataIsStored(const TBitmap32* ancestor) const {
  if (ancestor == nullptr) return !Empty();
  // An empty bitmap is still stored when its ancestor has a picture, so that reading it back
  // clears the inherited one.
  return !EqualsBitmap(ancestor);
}

// The count goes up before the wait, so LockCount includes threads still waiting. The shared count
// mutex is let go first: a thread waiting here with it held would block the lock's owner from
// locking another surface. One thread may lock repeatedly, with one Unlock for each Lock.
void TBitmap32::Lock() {
  {
    std::lock_guard<std::mutex> g(LockCountMutex());
    ++lockCount_;
  }
  lock_.lock();
}

void TBitmap32::Unlock() {
  lock_.unlock();
  std::lock_guard<std::mutex> g(LockCountMutex());
  --lockCount_;
}

TCanvas& TBitmap32::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(std::make_unique<TBitmap32Target>(*this));
  return *canvas_;
}

void TBitmap32::SetDrawMode(TDrawMode mode) {
  // Writing the field directly changes the mode without telling anyone; the setters below follow
  // the same pattern.
  if (DrawMode != mode) {
    DrawMode = mode;
    NotifyChange();
  }
}

void TBitmap32::SetMasterAlpha(uint32_t alpha) {
  if (MasterAlpha != alpha) {
    MasterAlpha = alpha;
    NotifyChange();
  }
}

void TBitmap32::SetStretchFilter(TStretchFilter filter) {
  if (StretchFilter != filter) {
    StretchFilter = filter;
    NotifyChange();
  }
}

void TBitmap32::Settextdir(TTextDir dir) {
  if (textdir != dir) {
    textdir = dir;
    NotifyChange();
  }
}

void TBitmap32::SetTextureFile(const std::string& fileName) {
  if (fileName == TextureFile) return;
  // The name is kept even when the file is missing or fails to load, so asking again for the same
  // name does nothing, even if the file has appeared since.
  TextureFile = fileName;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) return;
  if (!Texture) Texture = std::make_unique<TBitmap32>();
  Texture->LoadPictureFile(fileName);
  // Without tiling the texture is stretched to the surface's present size. The picture is loaded
  // again into temp because Texture is the destination. A later resize of the surface does not
  // stretch it anew.
  if (!TileTexture && !Empty()) {
    TBitmap32 temp;
    temp.LoadPictureFile(fileName);
    Texture->SetSize(width_, height_);
    temp.StretchWholeTo(*Texture, Texture->BoundsRect());
  }
}

void TBitmap32::SetFont(const TFont& font) {
  Font.Assign(font);
  FontChanged();
}

TSize TBitmap32::MeasureText(const std::string& text) {
  TTextRasterizer* r = TextRasterizer();
  // With no rasterizer installed text measures 0 x 0.
  return r ? r->Measure(Font, text) : TSize{};
}

void TBitmap32::TextOut(int x, int y, const std::string& text) {
  TCanvas& c = Canvas();
  // The canvas has its own font, so it is brought up to date before each drawing. The brush is put
  // back afterwards, but the font stays set.
  c.Font.Assign(Font);
  TBrush saved = c.Brush;
  c.Brush.Style = bsClear;
  c.TextOut(x, y, text);
  c.Brush = saved;
  NotifyChange();
}

void TBitmap32::DrawTextInRect(const TRect& rect, uint32_t format, const std::string& text) {
  TCanvas& c = Canvas();
  c.Font.Assign(Font);
  TBrush saved = c.Brush;
  c.Brush.Style = bsClear;
  c.DrawText(rect, text, format);
  c.Brush = saved;
  NotifyChange();
}

std::unique_ptr<TDrawContext> TDrawContext::Create() {
  // Records made through plain construction have null bitmaps; here they exist but are empty, and
  // the code that uses them must give them a size.
  auto c = std::make_unique<TDrawContext>();
  c->Tip = std::make_unique<TBitmap32>();
  c->Stamp = std::make_unique<TBitmap32>();
  c->Work = std::make_unique<TBitmap32>();
  c->Source = std::make_unique<TBitmap32>();
  c->Dab = std::make_unique<TBitmap32>();
  return c;
}

// Each record's Next is moved out before that record is deleted, so the nested destructor call
// finds an empty tail and returns at once.
TDrawContext::~TDrawContext() {
  // Unlinks the rest of the list one record at a time so a long list cannot exhaust the stack.
  std::unique_ptr<TDrawContext> next = std::move(Next);
  while (next) next = std::move(next->Next);
}

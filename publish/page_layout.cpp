/*
 * Keeps the print page in two scales: editable layers at PageScale page pixels an inch, and an
 * output bitmap at LayoutDpiX by LayoutDpiY. A document's record has one layer for its current
 * image and one for a sheet of all its images; SheetMode decides which of them the methods work
 * on. An edit that resizes an object sets the layer's rectangle, redraws its bitmap from the
 * document and then copies the corners into the record. Rendering converts the layer positions to
 * output pixels and copies from the full-size images, so the reduced previews do not reach the
 * output.
 */
#include "publish/page_layout.h"

#include <algorithm>
#include <cmath>

#include "formats/image_list.h"
#include "platform/errors.h"
#include "platform/numeric.h"
#include "platform/pixels.h"
#include "platform/random.h"

namespace {

constexpr double kCmPerInch = 2.54;
constexpr int kLayerMargin = 2;    // page pixels between sheet cells
constexpr int kOutputMargin = 10;  // output pixels between sheet cells
constexpr TColor32 kPaper = 0xFFFFFFFF;

int R(double v) { return static_cast<int>(Round(v)); }

// A page object's bitmap follows its size: never empty, so the stretch below always has room.
void SizeBitmap(TBitmap32& bitmap, const TRect& r) {
  bitmap.SetSize(std::max(1, r.Width()), std::max(1, r.Height()));
  bitmap.Clear(0);
}

void StretchInto(const TBitmap32& src, TBitmap32& dst) {
  if (src.Empty() || dst.Empty()) return;
  src.CopyRectTo(dst, dst.BoundsRect(), true, src.BoundsRect());
}

// Shown layers paint and take the mouse; hidden ones keep taking part in the routing lists
// but neither paint nor answer hit tests.
void Show(TCustomLayer& layer, bool visible) {
  layer.SetLayerOptions(visible ? (LOB_VISIBLE | LOB_MOUSE_EVENTS) : LOB_MOUSE_EVENTS);
}

}  // namespace

// Fills rows from left to right. The step between cells comes from the common cell size, but a
// returned rectangle has its image's own size. With a target 100 wide at the origin, margin 2 and
// cells of 40 by 30, cells start at x = 2 and 44; a third at 86 would end at 126, so it wraps to x
// = 2, y = 34.
std::vector<TRect> SheetCells(const TRect& target, int margin, int cellWidth, int cellHeight,
                              const std::vector<TSize>& sizes, bool dropRowsBelow) {
  std::vector<TRect> cells;
  const int startX = target.Left + margin;
  int x = startX, y = target.Top + margin;
  for (const TSize& s : sizes) {
    // A cell wider than the whole row still gets a row of its own instead of an empty one.
    if (x + cellWidth > target.Right && x > startX) {
      x = startX;
      y += cellHeight + margin;
    }
    // Only the top of a row is tested, so the last row may reach below the target. Stopping here
    // leaves the cells a prefix of sizes: cell i still belongs to sizes[i], which the callers rely
    // on.
    if (dropRowsBelow && y >= target.Bottom) break;
    cells.push_back({x, y, x + s.cx, y + s.cy});
    x += cellWidth + margin;
  }
  return cells;
}

TPageLayout::TPageLayout(TLayerCollection& layers) : layers_(layers) {
  Font.Name = "Arial";
  Font.Size = 12;
  Font.Color = 0;  // black
  // Neither side is over 12 inches, so the scale is 20 and the page starts as 170 by 220 page
  // pixels.
  SetPaper(8.5, 11);
}

TPageLayout::~TPageLayout() = default;

// Paper with a side over 12 inches gets the smaller scale: 11 by 17 inches becomes 165 by 255 page
// pixels, where a scale of 20 would give 220 by 340.
int TPageLayout::ScaleForPaper(double width, double height) { return width > 12 || height > 12 ? 15 : 20; }

void TPageLayout::SetPaper(double width, double height) {
  PaperWidth = std::clamp(width, 1.0, kMaxPaperInches);
  PaperHeight = std::clamp(height, 1.0, kMaxPaperInches);
  width = PaperWidth;
  height = PaperHeight;
  // The scale has to be set before the page is sized, since the pixel size is computed from it.
  // Layers are not touched here and keep their page-pixel rectangles; a caller that wants the
  // objects resized does so afterwards, as PaperFromPrinter does.
  PageScale = ScaleForPaper(width, height);
  Page.SetSize(std::max(1, R(PageScale * width)), std::max(1, R(PageScale * height)));
  Page.Clear(kPaper);
}

double TPageLayout::ShowLength(int pagePixels) const {
  const double inches = double(pagePixels) / PageScale;
  return Units == ruCentimeters ? inches * kCmPerInch : inches;
}

// The inverse of ShowLength, except that the result is a whole page pixel. At scale 20 a typed
// 1.01 inches is 20.2, becomes 20, and is shown as 1 inch again.
int TPageLayout::TypedLength(double value) const {
  return R(Units == ruCentimeters ? value / kCmPerInch * PageScale : value * PageScale);
}

// Takes a fraction so that a layer edge is rounded once, in output pixels. At scale 20 and 300 DPI
// an edge at 10.2 gives 153; rounding it to 10 first would give 150.
int TPageLayout::OutputX(double pagePixels) const { return R(pagePixels / PageScale * LayoutDpiX); }
int TPageLayout::OutputY(double pagePixels) const { return R(pagePixels / PageScale * LayoutDpiY); }
int TPageLayout::OutputWidth() const { return OutputX(PageWidth()); }
int TPageLayout::OutputHeight() const { return OutputY(PageHeight()); }

TRect TPageLayout::RectOf(const TBitmapLayer& layer) { return FloatRectToRect(layer.Location()); }

void TPageLayout::SetRect(TBitmapLayer& layer, const TRect& r) { layer.SetLocation(RectToFloatRect(r)); }

// The layer is created inside the collection and the model keeps just its address, so taking a
// layer out of the collection would leave a dangling pointer in a record, Header or Footer. The
// mouse handlers capture this, so they must not run after the model is destroyed.
TBitmapLayer& TPageLayout::NewLayer(int role, int identifier) {
  auto& layer = layers_.Add<TBitmapLayer>();
  layer.ObjectTag = role;
  layer.ViewTag = role;
  layer.LayoutMark = identifier;
  // Objects on the page are pictures: they keep no proportions of their own on Shift.
  layer.AspectRatio = 0;
  // A 32-pixel icon is 7 page pixels: with the canvas's handles it would be all edges, to be
  // resized but never moved by its body.
  layer.HandleSize = 1;
  layer.SetEditing(false);
  layer.OnMouseDown = [this](TCustomLayer& l, TMouseButton, TShiftState, int, int) { RBMouseDown(l); };
  layer.OnMouseUp = [this](TCustomLayer& l, TMouseButton, TShiftState, int, int) { RBMouseup(l); };
  return layer;
}

// Returns pointers to the document's own bitmaps, good only while the document keeps them. A
// missing stored image is skipped, so a position in this list can differ from the image's index in
// the document; the sheet methods use positions in this list.
std::vector<const TBitmap32*> TPageLayout::ImagesOf(const MultiPrintRec& rec) const {
  std::vector<const TBitmap32*> images;
  if (!rec.Doc) return images;
  for (int i = 0; i < rec.Doc->ImageCount(); ++i) {
    // The image being edited is the canvas, which is newer than its stored copy.
    if (i == rec.Doc->CurrentIndex() && !rec.Doc->Canvas.Empty())
      images.push_back(&rec.Doc->Canvas);
    else if (const tMultiRec* m = rec.Doc->Images.At(i))
      images.push_back(&m->Image);
  }
  if (images.empty() && !rec.Doc->Canvas.Empty()) images.push_back(&rec.Doc->Canvas);
  return images;
}

// Width and height are taken separately and may come from different images: 32 by 16 and 16 by 48
// give a cell of 32 by 48. Without images the result is 0 by 0.
TSize TPageLayout::MaxSizeOf(const MultiPrintRec& rec) const {
  TSize s{0, 0};
  for (const TBitmap32* b : ImagesOf(rec)) {
    s.cx = std::max(s.cx, b->Width());
    s.cy = std::max(s.cy, b->Height());
  }
  return s;
}

MultiPrintRec& TPageLayout::AddDocument(const TLayoutDocument& source) {
  auto rec = std::make_unique<MultiPrintRec>();
  rec->Identifier = Random(65535);
  rec->Doc = source.Doc;
  // The resolution is a divisor in the size calculations below, so an unset or negative one is
  // replaced by 96.
  rec->DocDpiX = source.DpiX > 0 ? source.DpiX : 96;
  rec->DocDpiY = source.DpiY > 0 ? source.DpiY : 96;
  rec->ChildIndex = source.ChildIndex;
  rec->Caption = source.Caption;
  const TBitmap32* current = source.Doc ? &source.Doc->Canvas : nullptr;
  rec->ImageWidth = current ? unsigned(current->Width()) : 0;
  rec->ImageHeight = current ? unsigned(current->Height()) : 0;
  rec->AspectRatio = rec->ImageWidth ? float(rec->ImageHeight) / float(rec->ImageWidth) : 1.0f;
  const TSize max = MaxSizeOf(*rec);
  MaxImageWidth = max.cx;
  MaxImageHeight = max.cy;

  rec->SheetLayer = &NewLayer(kSheetRole, rec->Identifier);
  Show(*rec->SheetLayer, false);
  SetRect(*rec->SheetLayer,
          {0, 0, R(PageWidth() / rec->DocDpiX * PageScale), R(PageHeight() / rec->DocDpiY * PageScale)});
  rec->SheetLayer->SendToBack();
  LayOutSheet(*rec);

  rec->ImageLayer = &NewLayer(kImageRole, rec->Identifier);
  // Pixels over DPI gives inches, and inches times PageScale gives page pixels: an image 192
  // pixels wide at 96 DPI is 2 inches, or 40 page pixels at scale 20.
  SetRect(*rec->ImageLayer,
          {0, 0, R(rec->ImageWidth / rec->DocDpiX * PageScale), R(rec->ImageHeight / rec->DocDpiY * PageScale)});
  DrawImageObject(*rec);
  Show(*rec->ImageLayer, source.Active);
  TakeShownCorners(*rec);
  // The reference is taken before the move because rec is empty afterwards. The record itself
  // stays at the same heap address, so Current and the returned reference survive growth of
  // Records.
  MultiPrintRec& made = *rec;
  Records.push_back(std::move(rec));
  if (source.Active) {
    // Only the active document's object starts selected: centring and stacking must not move
    // objects of other documents that the page does not even show.
    deselect();
    made.ImageLayer->SetEditing(true);
    Current = &made;
    // With the page at the active document's resolution, its unresized image prints pixel for
    // pixel: 192 pixels at 96 DPI are 40 page pixels, and 40 / 20 * 96 is 192 again.
    LayoutDpiX = std::max(1, R(made.DocDpiX));
    LayoutDpiY = std::max(1, R(made.DocDpiY));
  }
  return made;
}

// Chosen by the mode alone. The layer may be hidden, as that of a document which is not the active
// one.
TBitmapLayer* TPageLayout::ShownLayer(const MultiPrintRec& rec) const {
  return SheetMode ? rec.SheetLayer : rec.ImageLayer;
}

MultiPrintRec* TPageLayout::SelectedRecord() const {
  MultiPrintRec* found = nullptr;
  // The search runs to the end, so the last selected record wins. Records are rendered in this
  // order, which makes it the one on top.
  for (const auto& rec : Records)
    if ((rec->ImageLayer && rec->ImageLayer->Editing) || (rec->SheetLayer && rec->SheetLayer->Editing))
      found = rec.get();
  return found;
}

MultiPrintRec* TPageLayout::RecordOf(const TCustomLayer* layer) const {
  for (const auto& rec : Records)
    if (rec->ImageLayer == layer || rec->SheetLayer == layer) return rec.get();
  return nullptr;
}

TBitmapLayer* TPageLayout::SelectedText() const {
  if (Header && Header->Editing) return Header;
  if (Footer && Footer->Editing) return Footer;
  return nullptr;
}

TBitmapLayer* TPageLayout::SelectedObject() const {
  if (TBitmapLayer* t = SelectedText()) return t;
  MultiPrintRec* rec = SelectedRecord();
  return rec ? ShownLayer(*rec) : nullptr;
}

void TPageLayout::TakeShownCorners(MultiPrintRec& rec) {
  const TRect r = RectOf(*ShownLayer(rec));
  rec.ShownLeft = r.Left;
  rec.ShownTop = r.Top;
  rec.ShownRight = r.Right;
  rec.ShownBottom = r.Bottom;
}

// The preview is made anew from the canvas, not from the previous preview, so repeated resizing
// does not wear the picture down.
void TPageLayout::DrawImageObject(MultiPrintRec& rec) {
  TBitmapLayer& layer = *rec.ImageLayer;
  SizeBitmap(*layer.Bitmap, RectOf(layer));
  if (rec.Doc) StretchInto(rec.Doc->Canvas, *layer.Bitmap);
  layer.Changed();
}

void TPageLayout::LayOutSheet(MultiPrintRec& rec) {
  TBitmapLayer& layer = *rec.SheetLayer;
  const TRect r = RectOf(layer);
  TBitmap32& b = *layer.Bitmap;
  SizeBitmap(b, r);
  const TSize max = MaxSizeOf(rec);
  const int m = Magnification;
  // Sizes are rounded to page pixels before they are magnified: a 32-pixel icon at 96 DPI and
  // scale 20 is 6.67, becomes 7, and at magnification 3 takes 21.
  const int mw = R(max.cx / rec.DocDpiX * PageScale), mh = R(max.cy / rec.DocDpiY * PageScale);
  const std::vector<const TBitmap32*> images = ImagesOf(rec);
  std::vector<TSize> sizes;
  for (const TBitmap32* i : images)
    sizes.push_back({R(i->Width() / rec.DocDpiX * PageScale) * m, R(i->Height() / rec.DocDpiY * PageScale) * m});
  const std::vector<TRect> cells = SheetCells(b.BoundsRect(), kLayerMargin, mw * m, mh * m, sizes, false);
  // Without dropping rows there is one cell for each image, so the indexes match. A tiny image can
  // round to nothing, as 2 pixels at 96 DPI do at scale 20 (0.42), and is passed over.
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i].Width() > 0 && cells[i].Height() > 0)
      images[i]->CopyRectTo(b, cells[i], true, images[i]->BoundsRect());
  layer.Changed();
}

// Lays out the images not yet placed, keeps what fits and starts again at the same place for the
// next page. An entry pairs a position in ImagesOf with its output rectangle. With a 100 by 100
// sheet at the origin, paper ending at 100 and five 32-pixel icons at magnification 1, rows hold
// two and start at 10, 52 and 94; the third would end at 126, so the pages hold four icons and
// one.
std::vector<std::vector<std::pair<size_t, TRect>>> TPageLayout::SheetPages(const MultiPrintRec& rec, const TRect& dest,
                                                                           int paperBottom) const {
  const TSize max = MaxSizeOf(rec);
  const int m = Magnification;
  const std::vector<const TBitmap32*> images = ImagesOf(rec);
  std::vector<std::vector<std::pair<size_t, TRect>>> pages;
  size_t next = 0;
  while (next < images.size()) {
    std::vector<TSize> sizes;
    for (size_t i = next; i < images.size(); ++i) sizes.push_back({images[i]->Width() * m, images[i]->Height() * m});
    const std::vector<TRect> cells = SheetCells(dest, kOutputMargin, max.cx * m, max.cy * m, sizes, true);
    // A page takes the rows that start inside the sheet and end on the paper; the rest go on
    // the next page, at the same place. The first row always goes, so every page holds some.
    std::vector<std::pair<size_t, TRect>> page;
    for (size_t i = 0; i < cells.size(); ++i) {
      const bool firstRow = cells[i].Top == cells[0].Top;
      if (!firstRow && cells[i].Bottom > paperBottom) break;
      page.push_back({next + i, cells[i]});
    }
    if (page.empty()) {
      // Not even one row starts inside the sheet: one image a page, at the sheet's corner.
      const TSize first = sizes.front();
      const int x = dest.Left + kOutputMargin, y = dest.Top + kOutputMargin;
      page.push_back({next, {x, y, x + first.cx, y + first.cy}});
    }
    // Each page holds at least one image, which is what makes the loop end. The pages are
    // consecutive runs of the image list, so adding the count gives the next image to place.
    next += page.size();
    pages.push_back(std::move(page));
  }
  return pages;
}

// The page index counts from 0, and an index past the last page draws nothing. The bitmap's height
// serves as the paper's bottom, so the split agrees with the one PagesOf counts for the same page
// size.
void TPageLayout::LayOutSheetOutput(const MultiPrintRec& rec, TBitmap32& out, const TRect& dest, int page) const {
  const std::vector<const TBitmap32*> images = ImagesOf(rec);
  const auto pages = SheetPages(rec, dest, out.Height());
  if (page < 0 || size_t(page) >= pages.size()) return;
  for (const auto& [index, cell] : pages[size_t(page)])
    if (cell.Width() > 0 && cell.Height() > 0) images[index]->CopyRectTo(out, cell, true, images[index]->BoundsRect());
}

// With the grid an image pixel counts as GridSize output pixels: 32 pixels at grid size 10 and 96
// DPI are 320 / 96 * 20 = 67 page pixels, against 7 without it. layoutDpi chooses between the
// page's resolution and the document's own.
TSize TPageLayout::PlainImageSize(const MultiPrintRec& rec, bool withGrid, bool layoutDpi) const {
  const double dx = layoutDpi ? LayoutDpiX : rec.DocDpiX, dy = layoutDpi ? LayoutDpiY : rec.DocDpiY;
  const int g = withGrid ? GridSize : 1;
  return {R(double(rec.ImageWidth) * g / dx * PageScale), R(double(rec.ImageHeight) * g / dy * PageScale)};
}

void TPageLayout::deselect() {
  for (int i = 0; i < layers_.Count(); ++i)
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers_.Items(i))) b->SetEditing(false);
}

// A click on the header or footer selects that text but leaves Current on the last document, which
// the mode changes and RefitStretched go on using.
void TPageLayout::RBMouseDown(TCustomLayer& layer) {
  deselect();
  if (auto* b = dynamic_cast<TBitmapLayer*>(&layer)) b->SetEditing(true);
  if (MultiPrintRec* rec = RecordOf(&layer)) Current = rec;
}

void TPageLayout::RBMouseup(TCustomLayer& layer) {
  auto* b = dynamic_cast<TBitmapLayer*>(&layer);
  if (!b) return;
  if (b == Header || b == Footer) {
    // The drag has already changed the layer's rectangle; the preview is stretched to match it.
    // Just the position reaches the output, because PageTexts passes on the corner and the text is
    // drawn in Font's size.
    SizeBitmap(*b->Bitmap, RectOf(*b));
    StretchInto(b == Header ? Image323 : Image324, *b->Bitmap);
    b->Changed();
    if (OnObjectReleased) OnObjectReleased();
    return;
  }
  MultiPrintRec* rec = RecordOf(b);
  if (!rec) return;
  if (b == rec->SheetLayer) {
    LayOutSheet(*rec);
    const TRect r = RectOf(*b);
    // The sheet's corners are kept as they would be at magnification 1, cut to whole page pixels:
    // an edge at 50 with magnification 3 is stored as 16.
    rec->SheetLeft = r.Left / Magnification;
    rec->SheetTop = r.Top / Magnification;
    rec->SheetRight = r.Right / Magnification;
    rec->SheetBottom = r.Bottom / Magnification;
  } else {
    DrawImageObject(*rec);
  }
  TakeShownCorners(*rec);
  if (OnObjectReleased) OnObjectReleased();
}

// Edits 0 to 3 are left, top, width and height. The result is the length that changed along with
// the typed one, in the units the user typed, or -1 when there is none or no document object is
// selected. Left and top move that edge alone and stop one pixel short of the opposite edge, so
// the object is resized and never turns inside out.
double TPageLayout::SetEdge(int edit, double value) {
  MultiPrintRec* rec = SelectedRecord();
  if (!rec) return -1;
  TBitmapLayer& layer = *ShownLayer(*rec);
  TRect r = RectOf(layer);
  const int v = TypedLength(value);
  double other = -1;
  switch (edit) {
    case 0:
      r.Left = std::min(v, r.Right - 1);
      break;
    case 1:
      r.Top = std::min(v, r.Bottom - 1);
      break;
    case 2:
      r.Right = r.Left + std::max(1, v);
      if (KeepProportions && !guard_) {
        // AspectRatio is height over width, so a width multiplies and a height divides. For a 64
        // by 32 image it is 0.5: typing a width of 2 inches returns 1 and makes the object 20 page
        // pixels high at scale 20.
        other = value * rec->AspectRatio;
        r.Bottom = r.Top + std::max(1, TypedLength(other));
      }
      break;
    case 3:
      r.Bottom = r.Top + std::max(1, v);
      if (KeepProportions && !guard_ && rec->AspectRatio > 0) {
        other = value / rec->AspectRatio;
        r.Right = r.Left + std::max(1, TypedLength(other));
      }
      break;
    default:
      return -1;
  }
  SetRect(layer, r);
  if (SheetMode)
    LayOutSheet(*rec);
  else
    DrawImageObject(*rec);
  TakeShownCorners(*rec);
  return other;
}

void TPageLayout::Center(bool horizontally, bool vertically) {
  for (int i = 0; i < layers_.Count(); ++i) {
    auto* b = dynamic_cast<TBitmapLayer*>(layers_.Items(i));
    if (!b || !b->Editing) continue;
    TRect r = RectOf(*b);
    // The bitmap has the object's size in whole pixels since the last redraw, and the far edges
    // are rebuilt from it, so centring does not resize. An object 40 wide on a page of 170 gets
    // its left edge at 65.
    const int w = b->Bitmap->Width(), h = b->Bitmap->Height();
    if (horizontally) r.Left = R(PageWidth() / 2.0 - w / 2.0);
    if (vertically) r.Top = R(PageHeight() / 2.0 - h / 2.0);
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
    SetRect(*b, r);
    if (MultiPrintRec* rec = RecordOf(b)) TakeShownCorners(*rec);
  }
}

// On a page of 170 by 220, a header ending at 12 and a footer starting at 208 leave the band from
// 14 to 206, across the full width.
TRect TPageLayout::StretchRect() const {
  TRect r = Page.BoundsRect();
  // A shown header or footer keeps its own band of the page: what is stretched lies between
  // them, a margin apart, so neither prints over the icons.
  if (HeaderShown && Header) r.Top = std::max(r.Top, RectOf(*Header).Bottom + kLayerMargin);
  if (FooterShown && Footer) r.Bottom = std::min(r.Bottom, RectOf(*Footer).Top - kLayerMargin);
  // Texts dragged across each other leave no band between them: the whole page then.
  if (r.Bottom - r.Top < 1) return Page.BoundsRect();
  return r;
}

void TPageLayout::SetStretch(bool on) {
  // The grid goes off because OutputRectOf sizes a gridded object from GridSize and would pass
  // over the stretched rectangle.
  GridLines = false;
  Stretch = on;
  MultiPrintRec* rec = SelectedRecord();
  if (!rec) return;
  FitStretched(*rec, on);
}

// Switching stretching off puts an image back at the page's corner in its plain size; a sheet
// keeps the rectangle it has.
void TPageLayout::FitStretched(MultiPrintRec& rec, bool on) {
  if (SheetMode) {
    if (on) {
      SetRect(*rec.SheetLayer, StretchRect());
      LayOutSheet(rec);
    }
  } else {
    const TSize plain = PlainImageSize(rec, false, true);
    SetRect(*rec.ImageLayer, on ? StretchRect() : TRect{0, 0, plain.cx, plain.cy});
    DrawImageObject(rec);
  }
  TakeShownCorners(rec);
}

void TPageLayout::RefitStretched() {
  // Works on Current instead of the selection, because ShowHeader and ShowFooter have just
  // deselected everything and SelectedRecord would find nothing.
  if (Stretch && Current) FitStretched(*Current, true);
}

void TPageLayout::SetGridLines(bool on) {
  if (guard_) return;
  GridLines = on;
  MultiPrintRec* rec = SelectedRecord();
  if (!rec) return;
  const TSize s = PlainImageSize(*rec, on, true);
  SetRect(*rec->ImageLayer, {0, 0, s.cx, s.cy});
  DrawImageObject(*rec);
  TakeShownCorners(*rec);
}

void TPageLayout::SetGridSize(int size) {
  // Setting a size also turns the grid on. The lower limit keeps the step of the line loops in
  // RenderPage above zero, without which they would not end.
  GridSize = std::clamp(size, 3, 65530);
  SetGridLines(true);
}

void TPageLayout::SetSheetMode(bool on) {
  AllWindows = false;
  GridLines = false;
  // Has to be set before ShownLayer is asked below, since that picks the layer by this flag.
  SheetMode = on;
  for (int i = 0; i < layers_.Count(); ++i) {
    TCustomLayer* l = layers_.Items(i);
    if (l != Header && l != Footer) Show(*l, false);
  }
  MultiPrintRec* rec = Current;
  if (!rec) return;
  TBitmapLayer* shown = ShownLayer(*rec);
  TBitmapLayer* hidden = on ? rec->ImageLayer : rec->SheetLayer;
  Show(*shown, true);
  if (on) shown->BringToFront();
  // The selection goes with the object the page now shows.
  if (hidden->Editing) {
    hidden->SetEditing(false);
    shown->SetEditing(true);
  }
  TakeShownCorners(*rec);
}

void TPageLayout::SetAllWindows(bool on) {
  AllWindows = on;
  if (!SheetMode)
    for (const auto& rec : Records) rec->SheetLayer->SendToBack();
  if (on) {
    for (const auto& rec : Records) Show(*ShownLayer(*rec), true);
    return;
  }
  // Everything but the texts is hidden first and Current's object is shown again after, which
  // leaves one document object on the page.
  for (int i = 0; i < layers_.Count(); ++i) {
    TCustomLayer* l = layers_.Items(i);
    if (l != Header && l != Footer) Show(*l, false);
  }
  if (Current) Show(*ShownLayer(*Current), true);
}

// Changes the factor only; a sheet preview already drawn keeps its cells until LayOutSheet runs
// again.
void TPageLayout::SetMagnification(int m) { Magnification = std::clamp(m, 1, 30); }

void TPageLayout::BringToFront() {
  if (Current) {
    // RenderPage paints in the order of Records, so that order has to change together with the
    // layers. Moving B in A B C D gives A C D B. Current must be one of the records, or the
    // rotation would step past the end.
    auto it = std::find_if(Records.begin(), Records.end(), [&](const auto& r) { return r.get() == Current; });
    std::rotate(it, it + 1, Records.end());
  }
  // The layers are gathered first because BringToFront reorders the collection being walked.
  // Raising them from bottom to top keeps their order among themselves.
  std::vector<TCustomLayer*> selected;
  for (int i = 0; i < layers_.Count(); ++i)
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers_.Items(i)); b && b->Editing) selected.push_back(b);
  for (TCustomLayer* l : selected) l->BringToFront();
}

void TPageLayout::SendToBack() {
  if (Current) {
    auto it = std::find_if(Records.begin(), Records.end(), [&](const auto& r) { return r.get() == Current; });
    std::rotate(Records.begin(), it, it + 1);
  }
  std::vector<TCustomLayer*> selected;
  // Walked from the top down: each layer sent back goes below the one before it, so several
  // selected layers keep their order.
  for (int i = layers_.Count() - 1; i >= 0; --i)
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers_.Items(i)); b && b->Editing) selected.push_back(b);
  for (TCustomLayer* l : selected) l->SendToBack();
}

void TPageLayout::NextImage() {
  if (Records.empty()) return;
  MultiPrintRec* sel = SelectedRecord();
  // Starts again at the first record after the last one, and also when no document object is
  // selected, as while a text is.
  size_t next = 0;
  for (size_t i = 0; i < Records.size(); ++i)
    if (Records[i].get() == sel) next = (i + 1) % Records.size();
  deselect();
  ShownLayer(*Records[next])->SetEditing(true);
  Current = Records[next].get();
}

void TPageLayout::BuildText(bool header) {
  TBitmap32& image = header ? Image323 : Image324;
  const std::string& text = header ? HeaderText : FooterText;
  // The font must be set before the text is measured. The added space gives even an empty text one
  // character to measure.
  image.SetFont(Font);
  const TSize extent = image.MeasureText(text + " ");
  image.SetSize(std::max(1, extent.cx), std::max(1, extent.cy));
  // Drawn at the corner, the routine sizes the picture to the text block itself.
  image.DrawStyledText(0, 0, text, WinColorToColor32(Font.Color) | 0xFF000000u, kPaper, false);
  if (image.Empty()) image.SetSize(1, 1);
  TBitmapLayer*& layer = header ? Header : Footer;
  // The layer is made once and reused by later rebuilds, so its place on the page is not lost. Its
  // identifier is 0 because it belongs to no record.
  if (!layer) layer = &NewLayer(header ? kHeaderRole : kFooterRole, 0);
}

void TPageLayout::PlaceText(bool header) {
  TBitmapLayer& layer = *(header ? Header : Footer);
  const TBitmap32& image = header ? Image323 : Image324;
  // The text picture's pixels count as output pixels: 96 of them at 96 DPI are one inch, or 20
  // page pixels at scale 20, and on a page 170 wide they start at 75. BuildText must have made the
  // layer before this runs. A place the user dragged the text to is given up.
  const int w = std::max(1, R(double(image.Width()) / LayoutDpiX * PageScale));
  const int h = std::max(1, R(double(image.Height()) / LayoutDpiY * PageScale));
  const int left = PageWidth() / 2 - w / 2;
  const int top = header ? 2 : PageHeight() - 2 - h;
  SetRect(layer, {left, top, left + w, top + h});
  SizeBitmap(*layer.Bitmap, RectOf(layer));
  StretchInto(image, *layer.Bitmap);
  Show(layer, true);
}

void TPageLayout::ShowHeader(bool on) {
  // StretchRect reads this flag and the header's rectangle, so the flag is set and the text placed
  // before the stretched object is fitted again. The footer follows the same order.
  HeaderShown = on;
  if (!on) {
    if (Header) Show(*Header, false);
    RefitStretched();
    return;
  }
  deselect();
  if (!Header) BuildText(true);
  PlaceText(true);
  RefitStretched();
}

void TPageLayout::ShowFooter(bool on) {
  FooterShown = on;
  if (!on) {
    if (Footer) Show(*Footer, false);
    RefitStretched();
    return;
  }
  deselect();
  if (!Footer) BuildText(false);
  PlaceText(false);
  RefitStretched();
}

namespace {
// The text picture built again, the object resized to it at its own top-left corner.
void Resize(TBitmapLayer& layer, const TBitmap32& image, int w, int h) {
  TRect r = TPageLayout::RectOf(layer);
  r.Right = r.Left + std::max(1, w);
  r.Bottom = r.Top + std::max(1, h);
  TPageLayout::SetRect(layer, r);
  SizeBitmap(*layer.Bitmap, r);
  StretchInto(image, *layer.Bitmap);
  layer.Changed();
}
}  // namespace

void TPageLayout::SetHeaderText(const std::string& text) {
  HeaderText = text;
  // Before the header is first shown the text is just stored; ShowHeader builds the picture from
  // it later. After that the picture is rebuilt at once, even while hidden.
  if (!Header) return;
  BuildText(true);
  Resize(*Header, Image323, R(double(Image323.Width()) / LayoutDpiX * PageScale),
         R(double(Image323.Height()) / LayoutDpiY * PageScale));
  if (HeaderShown) RefitStretched();
}

void TPageLayout::SetFooterText(const std::string& text) {
  FooterText = text;
  if (!Footer) return;
  BuildText(false);
  Resize(*Footer, Image324, R(double(Image324.Width()) / LayoutDpiX * PageScale),
         R(double(Image324.Height()) / LayoutDpiY * PageScale));
  if (FooterShown) RefitStretched();
}

void TPageLayout::SetFont(const TFont& font) {
  Font.Assign(font);
  Font.OnChange = nullptr;
  // Setting the text it already has rebuilds the selected text's picture in the new font.
  if (Header && Header->Editing)
    SetHeaderText(HeaderText);
  else if (Footer && Footer->Editing)
    SetFooterText(FooterText);
}

// Pixel counts stay and lengths change: an image 192 pixels wide takes 40 page pixels at 96 DPI
// and 20 at 192 DPI, with a scale of 20. The image objects return to the page's corner at their
// plain size, and shown texts are centred again.
void TPageLayout::ChangeDpi(int dpiX, int dpiY) {
  LayoutDpiX = std::clamp(dpiX, 2, 999999);
  LayoutDpiY = std::clamp(dpiY, 2, 999999);
  if (Header) {
    BuildText(true);
    if (HeaderShown) PlaceText(true);
  }
  if (Footer) {
    BuildText(false);
    if (FooterShown) PlaceText(false);
  }
  for (const auto& rec : Records) {
    const TSize s = PlainImageSize(*rec, GridLines, true);
    SetRect(*rec->ImageLayer, {0, 0, s.cx, s.cy});
    DrawImageObject(*rec);
    TakeShownCorners(*rec);
  }
}

void TPageLayout::ChangePaper(double width, double height) { SetPaper(width, height); }

// Unlike ChangePaper, this puts the image objects back at the corner and sizes them by their
// documents' own DPI, so they have their natural size on the printer's paper.
void TPageLayout::PaperFromPrinter(double width, double height) {
  SetPaper(width, height);
  for (const auto& rec : Records) {
    const TSize s = PlainImageSize(*rec, false, false);
    SetRect(*rec->ImageLayer, {0, 0, s.cx, s.cy});
    DrawImageObject(*rec);
    TakeShownCorners(*rec);
  }
}

// Returns whether anything changed. Object sizes are held in page pixels, so nothing needs
// converting; ShowLength and TypedLength apply the units.
bool TPageLayout::SetUnits(TRulerUnits units) {
  if (units == Units) return false;
  Units = units;
  return true;
}

// The record must have a document; callers make sure of it through Printed or PagesOf.
TRect TPageLayout::OutputRectOf(const MultiPrintRec& rec) const {
  const TBitmap32& image = rec.Doc->Canvas;
  const TBitmapLayer& shown = *ShownLayer(rec);
  const TSize src =
      SheetMode ? TSize{shown.Bitmap->Width(), shown.Bitmap->Height()} : TSize{image.Width(), image.Height()};
  const TFloatRect l = shown.Location();
  TRect dest{OutputX(l.Left), OutputY(l.Top), OutputX(l.Right), OutputY(l.Bottom)};
  // The gridded size is computed from the image, not from the rounded layer, so the lines fall on
  // pixel borders. For 32 pixels at grid size 10 it is exactly 320, while the layer's 67 page
  // pixels would give 322 at 96 DPI.
  if (GridLines) {
    dest.Right = dest.Left + src.cx * GridSize;
    dest.Bottom = dest.Top + src.cy * GridSize;
  }
  if (SheetMode) {
    dest.Right += MaxImageWidth;
    dest.Bottom += MaxImageHeight;
  }
  return dest;
}

bool TPageLayout::Printed(const MultiPrintRec& rec) const {
  return rec.Doc && (rec.ImageLayer->Visible() || rec.SheetLayer->Visible());
}

TSize TPageLayout::OutputPageSize() const {
  // Worked out in 64 bits so that the byte count cannot overflow before it is compared, and
  // checked before a bitmap of that size is requested. A page of 170 by 220 at 300 DPI is 2550 by
  // 3300, about 33.7 million bytes.
  const int64_t w = std::max<int64_t>(1, Round(double(PageWidth()) / PageScale * LayoutDpiX));
  const int64_t h = std::max<int64_t>(1, Round(double(PageHeight()) / PageScale * LayoutDpiY));
  if (w > kMaxImageSide || h > kMaxImageSide || w * h * 4 > kMaxImageBytes)
    throw Exception("The page would be " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, more than can be rendered: choose a lower DPI or a smaller paper size.");
  return {int(w), int(h)};
}

// 0 marks a record that is not printed; the callers' comparison with the page index then skips it.
// A printed sheet counts as at least one page, even without images.
int TPageLayout::PagesOf(const MultiPrintRec& rec, int paperBottom) const {
  if (!Printed(rec)) return 0;
  if (!SheetMode) return 1;
  return std::max<int>(1, int(SheetPages(rec, OutputRectOf(rec), paperBottom).size()));
}

int TPageLayout::PageCount() const {
  const int bottom = OutputPageSize().cy;
  int pages = 1;
  // Sheets of several documents all start on the first page and run on side by side, so the
  // longest one decides and the counts are not added. An empty page still counts as one.
  for (const auto& rec : Records) pages = std::max(pages, PagesOf(*rec, bottom));
  return pages;
}

int TPageLayout::ImagesAfterFirstPage() const {
  if (!SheetMode) return 0;
  const int bottom = OutputPageSize().cy;
  int later = 0;
  for (const auto& rec : Records) {
    if (!Printed(*rec)) continue;
    const auto pages = SheetPages(*rec, OutputRectOf(*rec), bottom);
    for (size_t i = 1; i < pages.size(); ++i) later += int(pages[i].size());
  }
  return later;
}

std::vector<TRect> TPageLayout::PicturePlaces(const TBitmap32& page, int pageIndex) const {
  std::vector<TRect> places;
  for (const auto& rec : Records) {
    if (PagesOf(*rec, page.Height()) <= pageIndex) continue;
    TRect r = OutputRectOf(*rec);
    // A sheet's last row may reach below the object: its cells belong to the picture too.
    if (SheetMode) {
      const auto pages = SheetPages(*rec, r, page.Height());
      for (const auto& [index, cell] : pages[size_t(pageIndex)]) {
        r.Left = std::min(r.Left, cell.Left);
        r.Top = std::min(r.Top, cell.Top);
        r.Right = std::max(r.Right, cell.Right);
        r.Bottom = std::max(r.Bottom, cell.Bottom);
      }
    }
    // An object dragged over the edge is cut to the page: -50 to 100 becomes 0 to 100. One wholly
    // outside, such as -80 to -10, shrinks to nothing and is left out.
    r.Left = std::clamp(r.Left, 0, page.Width());
    r.Right = std::clamp(r.Right, 0, page.Width());
    r.Top = std::clamp(r.Top, 0, page.Height());
    r.Bottom = std::clamp(r.Bottom, 0, page.Height());
    if (r.Width() > 0 && r.Height() > 0) places.push_back(r);
  }
  return places;
}

std::vector<TPageText> TPageLayout::PageTexts() const {
  std::vector<TPageText> texts;
  auto text = [&](const TBitmapLayer* layer, const std::string& s, bool shown) {
    if (!layer || !shown) return;
    const TFloatRect l = layer->Location();
    int x = OutputX(l.Left), y = OutputY(l.Top);
    // At the very corner the text routine would clear the whole page and take its size.
    if (x == 0 && y == 0) y = 1;
    texts.push_back({s, x, y});
  };
  text(Header, HeaderText, HeaderShown);
  text(Footer, FooterText, FooterShown);
  return texts;
}

void TPageLayout::RenderPage(TBitmap32& out, bool withText, int page) const {
  const TSize size = OutputPageSize();
  out.SetSize(size.cx, size.cy);
  out.Clear(kPaper);
  // Later records paint over earlier ones, in the order BringToFront and SendToBack maintain.
  for (const auto& rec : Records) {
    // The pages after the first carry the rest of the sheets that did not fit on it.
    if (PagesOf(*rec, size.cy) <= page) continue;
    const TBitmap32& image = rec->Doc->Canvas;
    const TRect dest = OutputRectOf(*rec);
    if (SheetMode) {
      LayOutSheetOutput(*rec, out, dest, page);
    } else if (!image.Empty()) {
      image.CopyRectTo(out, dest, true, image.BoundsRect());
    }
    if (GridLines) {
      // Drawn after the picture so that the lines lie on top of it. They start at the left and top
      // edges and follow every GridSize pixels, one for each image column and row.
      const TColor line = Color32ToWinColor(GridColor);
      for (int x = dest.Left; x < dest.Right; x += GridSize) out.DrawGdiLine({x, dest.Top, x, dest.Bottom}, line, 1);
      for (int y = dest.Top; y < dest.Bottom; y += GridSize) out.DrawGdiLine({dest.Left, y, dest.Right, y}, line, 1);
    }
  }
  if (!withText) return;
  // The texts go on last, over the pictures, and on whichever page is asked for. With withText
  // false they are left out, so a caller can take them from PageTexts and print them as text.
  for (const TPageText& t : PageTexts()) {
    out.SetFont(Font);
    out.DrawStyledText(t.x, t.y, t.text, WinColorToColor32(Font.Color) | 0xFF000000u, kPaper, false);
  }
}

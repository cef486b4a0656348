// The printed page's model: records and their objects, the conversions between page pixels,
// the edits' units and output pixels, the window's handlers, and the rendering of the page.

#include "publish/page_layout.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/document.h"
#include "paint/freetype_text.h"
#include "platform/errors.h"
#include "platform/random.h"

namespace {

constexpr TColor32 kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

// A document of the given image sizes, every image filled with one colour, the first current.
std::unique_ptr<Document> MakeDoc(std::vector<TSize> sizes, TColor32 color) {
  auto doc = std::make_unique<Document>();
  for (const TSize& s : sizes) doc->AddImage(s.cx, s.cy, 32).Image.Clear(color);
  doc->LoadImageIntoCanvas(0);
  return doc;
}

struct Page {
  TLayerCollection layers;
  TPageLayout layout{layers};
  std::vector<std::unique_ptr<Document>> docs;
  MultiPrintRec& Add(std::vector<TSize> sizes, TColor32 color, bool active, double dpi = 96) {
    docs.push_back(MakeDoc(std::move(sizes), color));
    TLayoutDocument d;
    d.Doc = docs.back().get();
    d.DpiX = d.DpiY = dpi;
    d.Active = active;
    d.Caption = "Untitled " + std::to_string(docs.size());
    return layout.AddDocument(d);
  }
};

TRect R(const TBitmapLayer* l) { return TPageLayout::RectOf(*l); }

}  // namespace

TEST(PageLayout, OpeningSizesObjectsFromTheDocumentsDpi) {
  struct Case {
    int side;
    double dpi;
    int pagePixels;
  } cases[] = {{32, 96, 7}, {48, 72, 13}, {256, 96, 53}, {16, 300, 1}};
  for (const Case& c : cases) {
    Page p;
    MultiPrintRec& rec = p.Add({{c.side, c.side}}, kRed, true, c.dpi);
    EXPECT_EQ(R(rec.ImageLayer), (TRect{0, 0, c.pagePixels, c.pagePixels})) << c.side << " at " << c.dpi;
    EXPECT_EQ(p.layout.LayoutDpiX, int(c.dpi));
    EXPECT_EQ(rec.ImageLayer->Bitmap->Width(), c.pagePixels);
    // The sheet: the page view's size over the document's DPI, hidden behind.
    EXPECT_EQ(R(rec.SheetLayer).Width(), int(std::lround(170 / c.dpi * 20)));
    EXPECT_FALSE(rec.SheetLayer->Visible());
    EXPECT_EQ(rec.SheetLayer->ObjectTag, kSheetRole);
    EXPECT_EQ(rec.ImageLayer->ObjectTag, kImageRole);
    EXPECT_EQ(rec.SheetLayer->LayoutMark, rec.ImageLayer->LayoutMark);
  }
}

TEST(PageLayout, PaperDecidesThePageScale) {
  struct Case {
    double w, h;
    int scale, pw, ph;
  } cases[] = {{8.5, 11, 20, 170, 220}, {12.5, 8, 15, 188, 120}, {12, 12, 20, 240, 240}, {8, 14, 15, 120, 210}};
  for (const Case& c : cases) {
    Page p;
    p.layout.ChangePaper(c.w, c.h);
    EXPECT_EQ(p.layout.PageScale, c.scale) << c.w << " x " << c.h;
    EXPECT_EQ(p.layout.PageWidth(), c.pw);
    EXPECT_EQ(p.layout.PageHeight(), c.ph);
    EXPECT_EQ(p.layout.Page.Pixel(0, 0), kWhite);
  }
}

TEST(PageLayout, OnlyTheActiveDocumentStartsShownAndSelected) {
  Page p;
  ProgramRandom().SetSeed(5);
  MultiPrintRec& a = p.Add({{32, 32}}, kRed, false);
  MultiPrintRec& b = p.Add({{16, 16}}, kBlue, false);
  MultiPrintRec& active = p.Add({{48, 48}, {64, 32}}, kBlack, true);
  EXPECT_EQ(p.layout.Current, &active);
  EXPECT_EQ(p.layout.SelectedRecord(), &active);
  EXPECT_TRUE(active.ImageLayer->Visible());
  for (MultiPrintRec* r : {&a, &b}) {
    EXPECT_FALSE(r->ImageLayer->Visible());
    EXPECT_FALSE(r->ImageLayer->Editing);
    EXPECT_FALSE(r->SheetLayer->Editing);
  }
  // The largest image of the last document processed (the active one).
  EXPECT_EQ(p.layout.MaxImageWidth, 64);
  EXPECT_EQ(p.layout.MaxImageHeight, 48);
  // Centring moves the selected object only: hidden objects of other documents stay put.
  p.layout.Center(true, true);
  EXPECT_EQ(R(a.ImageLayer).Left, 0);
  EXPECT_EQ(R(b.ImageLayer).Top, 0);
  const int w = R(active.ImageLayer).Width();
  EXPECT_EQ(R(active.ImageLayer).Left, int(std::lround(170 / 2.0 - w / 2.0)));
  EXPECT_EQ(R(active.ImageLayer).Top, 110 - w / 2);
  EXPECT_EQ(active.ShownLeft, R(active.ImageLayer).Left);
}

TEST(PageLayout, EditsConvertInTheirUnit) {
  Page p;
  MultiPrintRec& rec = p.Add({{32, 16}}, kRed, true);
  struct Case {
    TRulerUnits units;
    int edit;
    double value;
    TRect expected;
  } cases[] = {
      {ruInches, 2, 2.0, {0, 0, 40, 3}},           // width: right = left + 2 in x 20
      {ruInches, 0, 0.5, {10, 0, 40, 3}},          // left moves, right stays
      {ruCentimeters, 3, 2.54, {10, 0, 40, 20}},   // height: one inch
      {ruCentimeters, 1, 1.27, {10, 10, 40, 20}},  // top moves, bottom stays
  };
  for (const Case& c : cases) {
    p.layout.SetUnits(c.units);
    p.layout.SetEdge(c.edit, c.value);
    EXPECT_EQ(R(rec.ImageLayer), c.expected) << "edit " << c.edit;
    EXPECT_EQ(rec.ImageLayer->Bitmap->Width(), c.expected.Width());
  }
  EXPECT_DOUBLE_EQ(p.layout.ShowLength(20), 2.54);
  EXPECT_FALSE(p.layout.SetUnits(ruCentimeters));  // the unit in force: nothing to do
}

TEST(PageLayout, ProportionalSizesFollowTheAspectRatio) {
  Page p;
  MultiPrintRec& rec = p.Add({{40, 20}}, kRed, true);  // ratio 0.5
  p.layout.KeepProportions = true;
  EXPECT_DOUBLE_EQ(p.layout.SetEdge(2, 3.0), 1.5);
  EXPECT_EQ(R(rec.ImageLayer), (TRect{0, 0, 60, 30}));
  EXPECT_DOUBLE_EQ(p.layout.SetEdge(3, 2.0), 4.0);
  EXPECT_EQ(R(rec.ImageLayer), (TRect{0, 0, 80, 40}));
  p.layout.KeepProportions = false;
  EXPECT_LT(p.layout.SetEdge(2, 1.0), 0);
  EXPECT_EQ(R(rec.ImageLayer), (TRect{0, 0, 20, 40}));
}

TEST(PageLayout, GridStretchAndSheetModeShareTheObject) {
  Page p;
  MultiPrintRec& rec = p.Add({{32, 32}}, kRed, true);
  p.layout.SetGridSize(4);  // the grid size ticks the grid lines
  EXPECT_TRUE(p.layout.GridLines);
  EXPECT_EQ(R(rec.ImageLayer), (TRect{0, 0, 27, 27}));  // round(32 x 4 / 96 x 20)
  p.layout.SetStretch(true);
  EXPECT_FALSE(p.layout.GridLines);
  EXPECT_EQ(R(rec.ImageLayer), (TRect{0, 0, 170, 220}));
  p.layout.SetStretch(false);
  EXPECT_EQ(R(rec.ImageLayer), (TRect{0, 0, 7, 7}));
  p.layout.SetGridLines(true);
  p.layout.SetSheetMode(true);
  EXPECT_FALSE(p.layout.GridLines);
  EXPECT_TRUE(rec.SheetLayer->Visible());
  EXPECT_FALSE(rec.ImageLayer->Visible());
  EXPECT_TRUE(rec.SheetLayer->Editing);  // the selection went with the shown object
  EXPECT_EQ(rec.ShownRight, R(rec.SheetLayer).Right);
  p.layout.SetStretch(true);
  EXPECT_EQ(R(rec.SheetLayer), (TRect{0, 0, 170, 220}));
  p.layout.SetSheetMode(false);
  EXPECT_TRUE(rec.ImageLayer->Visible());
  EXPECT_FALSE(rec.SheetLayer->Visible());
}

TEST(PageLayout, SheetCellsWrapAndDropRows) {
  const std::vector<TSize> four(4, TSize{10, 10});
  struct Case {
    TRect target;
    bool drop;
    std::vector<TRect> cells;
  } cases[] = {
      // Two cells fit a row of 35: 2 + 10 + 2 + 10 + 2 = 26, a third would end at 38.
      {{0, 0, 35, 100}, false, {{2, 2, 12, 12}, {14, 2, 24, 12}, {2, 14, 12, 24}, {14, 14, 24, 24}}},
      // Output form: rows starting at or below the bottom are left out.
      {{100, 50, 135, 64}, true, {{102, 52, 112, 62}, {114, 52, 124, 62}}},
      // Narrower than a cell: one cell a row, no empty rows.
      {{0, 0, 5, 100}, false, {{2, 2, 12, 12}, {2, 14, 12, 24}, {2, 26, 12, 36}, {2, 38, 12, 48}}},
  };
  for (const Case& c : cases) EXPECT_EQ(SheetCells(c.target, 2, 10, 10, four, c.drop), c.cells);
}

TEST(PageLayout, StackingAndNextImageWalkTheRecords) {
  Page p;
  MultiPrintRec& a = p.Add({{32, 32}}, kRed, false);
  MultiPrintRec& b = p.Add({{32, 32}}, kBlue, true);
  p.layout.SetAllWindows(true);
  EXPECT_TRUE(a.ImageLayer->Visible());
  p.layout.SendToBack();
  EXPECT_EQ(p.layout.Records.front().get(), &b);
  EXPECT_EQ(b.ImageLayer->Index(), 0);
  p.layout.NextImage();
  EXPECT_EQ(p.layout.SelectedRecord(), &a);
  EXPECT_TRUE(a.ImageLayer->Editing);
  EXPECT_FALSE(b.ImageLayer->Editing);
  p.layout.BringToFront();
  EXPECT_EQ(p.layout.Records.back().get(), &a);
  EXPECT_EQ(a.ImageLayer->Index(), p.layers.Count() - 1);
  p.layout.NextImage();  // past the last record: the first
  EXPECT_EQ(p.layout.SelectedRecord(), &b);
  p.layout.SetAllWindows(false);
  EXPECT_FALSE(a.ImageLayer->Visible());
  EXPECT_TRUE(b.ImageLayer->Visible());
}

TEST(PageLayout, HeaderTextEditedBeforeShownWaitsForTheBox) {
  InstallFreeTypeText();
  Page p;
  p.Add({{32, 32}}, kRed, true);
  p.layout.SetHeaderText("Early text");
  EXPECT_EQ(p.layout.Header, nullptr);
  EXPECT_EQ(p.layers.Count(), 2);
  p.layout.ShowHeader(true);
  ASSERT_NE(p.layout.Header, nullptr);
  EXPECT_EQ(p.layout.HeaderText, "Early text");
  const TRect r = R(p.layout.Header);
  EXPECT_EQ(r.Top, 2);
  EXPECT_EQ(r.Left, 170 / 2 - r.Width() / 2);
  EXPECT_EQ(r.Width(), int(std::lround(p.layout.Image323.Width() / 96.0 * 20)));
  p.layout.ShowFooter(true);
  EXPECT_EQ(R(p.layout.Footer).Bottom, 220 - 2);
  p.layout.ShowHeader(false);
  EXPECT_FALSE(p.layout.Header->Visible());
}

TEST(PageLayout, RenderedPageAtTheLayoutResolution) {
  Page p;
  MultiPrintRec& rec = p.Add({{32, 32}}, kRed, true);
  TBitmap32 out;
  p.layout.RenderPage(out);
  ASSERT_EQ(out.Width(), 816);
  ASSERT_EQ(out.Height(), 1056);
  // The 7-pixel object prints as round(7 / 20 x 96) = 34 pixels square.
  EXPECT_EQ(out.Pixel(33, 33) | 0xFF000000u, kRed);
  EXPECT_EQ(out.Pixel(34, 0), kWhite);
  EXPECT_EQ(out.Pixel(0, 34), kWhite);
  // With grid lines of 3: 96 x 96 pixels, a black line every 3 pixels.
  p.layout.SetGridSize(3);
  p.layout.RenderPage(out);
  for (int x = 0; x < 96; ++x) {
    const TColor32 expected = x % 3 == 0 ? kBlack : kRed;
    EXPECT_EQ(out.Pixel(x, 1) | 0xFF000000u, expected) << x;
    EXPECT_EQ(out.Pixel(1, x) | 0xFF000000u, expected) << x;
  }
  EXPECT_EQ(out.Pixel(96, 1), kWhite);
  EXPECT_EQ(out.Pixel(1, 96), kWhite);
  // A hidden record prints nothing.
  rec.ImageLayer->SetVisible(false);
  p.layout.RenderPage(out);
  EXPECT_EQ(out.Pixel(1, 1), kWhite);
}

TEST(PageLayout, SheetPrintsEveryImageWithOutputMargins) {
  Page p;
  p.Add({{20, 20}, {10, 10}, {20, 10}}, kRed, true);
  p.docs.back()->Images.At(1)->Image.Clear(kBlue);
  p.layout.SetMagnification(1);
  p.layout.SetSheetMode(true);
  TBitmap32 out;
  p.layout.RenderPage(out);
  // Cells of 20 + 10 from (10, 10); the second image is blue.
  EXPECT_EQ(out.Pixel(10, 10) | 0xFF000000u, kRed);
  EXPECT_EQ(out.Pixel(29, 29) | 0xFF000000u, kRed);
  EXPECT_EQ(out.Pixel(30, 10), kWhite);
  EXPECT_EQ(out.Pixel(40, 10) | 0xFF000000u, kBlue);
  EXPECT_EQ(out.Pixel(70, 15) | 0xFF000000u, kRed);
}

// A sheet too long for the paper goes on over further pages at the same place: every image is
// printed once, whatever the magnification, a picture of a page covers its images whole, and
// only the first page leaves some out.
TEST(PageLayout, SheetTooLongForThePaperGoesOnOverFurtherPages) {
  for (int magnification : {1, 2, 6}) {
    SCOPED_TRACE(magnification);
    Page p;
    std::vector<TSize> sizes(40, TSize{32, 32});
    p.Add(sizes, kRed, true);
    p.layout.SetMagnification(magnification);
    p.layout.SetSheetMode(true);
    const int pages = p.layout.PageCount();
    long red = 0, covered = 0;
    for (int page = 0; page < pages; ++page) {
      TBitmap32 out;
      p.layout.RenderPage(out, false, page);
      long onPage = 0;
      for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) onPage += (out.Pixel(x, y) | 0xFF000000u) == kRed;
      EXPECT_GT(onPage, 0) << "page " << page << " is empty";
      red += onPage;
      for (const TRect& r : p.layout.PicturePlaces(out, page))
        for (int y = r.Top; y < r.Bottom; ++y)
          for (int x = r.Left; x < r.Right; ++x) covered += (out.Pixel(x, y) | 0xFF000000u) == kRed;
    }
    const long side = 32L * magnification;
    EXPECT_EQ(red, 40 * side * side);
    EXPECT_EQ(covered, red) << "a picture cuts an image";
    EXPECT_EQ(p.layout.ImagesAfterFirstPage() > 0, pages > 1);
    if (magnification == 6) EXPECT_GT(pages, 1);
  }
  // Without the sheet one page holds the current image.
  Page q;
  q.Add(std::vector<TSize>(40, TSize{32, 32}), kRed, true);
  EXPECT_EQ(q.layout.PageCount(), 1);
  EXPECT_EQ(q.layout.ImagesAfterFirstPage(), 0);
}

TEST(PageLayout, HeaderAtTheCornerPrintsOnePixelLower) {
  InstallFreeTypeText();
  Page p;
  p.layout.HeaderText = "Top";
  p.layout.ShowHeader(true);
  TPageLayout::SetRect(*p.layout.Header, {0, 0, 20, 5});
  TBitmap32 out;
  p.layout.RenderPage(out);
  TBitmap32 expected(816, 1056);
  expected.Clear(kWhite);
  expected.SetFont(p.layout.Font);
  expected.DrawStyledText(0, 1, "Top", kBlack, kWhite, false);
  bool inked = false;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) {
      ASSERT_EQ(out.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
      inked = inked || (out.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    }
  EXPECT_TRUE(inked);
  for (int x = 0; x < 816; ++x) EXPECT_EQ(out.Pixel(x, 0) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(PageLayout, OversizedPagesAreRefusedNotAllocated) {
  Page p;
  p.Add({{32, 32}}, kRed, true);
  p.layout.ChangePaper(1000, 0.01);  // kept within 1 .. 100 inches
  EXPECT_DOUBLE_EQ(p.layout.PaperWidth, 100);
  EXPECT_DOUBLE_EQ(p.layout.PaperHeight, 1);
  EXPECT_EQ(p.layout.PageWidth(), 1500);
  TBitmap32 out;
  struct Case {
    int dpi;
    bool fits;
  } cases[] = {{600, true}, {655, true}, {656, false}, {999999, false}};  // 100 inches x 656 > 65535
  for (const Case& c : cases) {
    p.layout.ChangeDpi(c.dpi, 96);
    if (c.fits) {
      EXPECT_NO_THROW(p.layout.RenderPage(out)) << c.dpi;
      EXPECT_EQ(out.Width(), c.dpi * 100);
    } else {
      EXPECT_THROW(p.layout.RenderPage(out), Exception) << c.dpi;
    }
  }
}

TEST(PageLayout, SmallObjectsMoveByTheirBody) {
  Page p;
  MultiPrintRec& rec = p.Add({{32, 32}}, kRed, true);
  ASSERT_EQ(R(rec.ImageLayer), (TRect{0, 0, 7, 7}));
  // The object is selected at opening: a press in its middle drags it whole.
  ASSERT_TRUE(p.layers.MouseDown(mbLeft, ssLeft, 3, 3));
  p.layers.MouseMove(ssLeft, 43, 23);
  p.layers.MouseUp(mbLeft, 0, 43, 23);
  EXPECT_EQ(R(rec.ImageLayer), (TRect{40, 20, 47, 27}));
  EXPECT_EQ(rec.ShownLeft, 40);
  EXPECT_EQ(rec.ImageLayer->Bitmap->Width(), 7);
}

// Stretched over the page, the object keeps out of the header's and the footer's bands in
// whichever order they are shown, in sheet and in image mode, and takes the page back when
// they are hidden.
TEST(PageLayout, StretchedObjectLeavesHeaderAndFooterTheirBands) {
  InstallFreeTypeText();
  for (bool sheet : {true, false}) {
    SCOPED_TRACE(sheet ? "sheet" : "image");
    Page p;
    MultiPrintRec& rec = p.Add({{32, 32}, {32, 32}}, kRed, true);
    if (sheet) p.layout.SetSheetMode(true);
    TBitmapLayer* shown = sheet ? rec.SheetLayer : rec.ImageLayer;
    p.layout.SetStretch(true);
    EXPECT_EQ(R(shown), (TRect{0, 0, 170, 220}));
    p.layout.ShowHeader(true);
    const TRect header = R(p.layout.Header);
    ASSERT_GT(header.Bottom, 0);
    EXPECT_EQ(R(shown), (TRect{0, header.Bottom + 2, 170, 220}));
    p.layout.ShowFooter(true);
    const TRect footer = R(p.layout.Footer);
    ASSERT_LT(footer.Top, 220);
    EXPECT_EQ(R(shown), (TRect{0, header.Bottom + 2, 170, footer.Top - 2}));
    p.layout.ShowHeader(false);
    p.layout.ShowFooter(false);
    EXPECT_EQ(R(shown), (TRect{0, 0, 170, 220}));
    // Shown first, they are left out when the box is ticked.
    p.layout.SetStretch(false);
    p.layout.ShowHeader(true);
    p.layout.ShowFooter(true);
    shown->SetEditing(true);
    p.layout.SetStretch(true);
    EXPECT_EQ(R(shown), (TRect{0, header.Bottom + 2, 170, footer.Top - 2}));
  }
}

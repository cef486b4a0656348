#pragma once
// The page of File > Print without its window: the paper, the page view's scale, one record
// per open document with two movable objects on the page (its current image at its physical
// size, and a sheet of all its images), header and footer texts, and the rendering of the
// page at the layout's resolution for preview, printer and export. The layout window drives
// it from its controls; tests drive it directly.
//
// Lengths on the page are page pixels: PageScale of them make an inch. Output pixels are
// LayoutDpiX (LayoutDpiY) to the inch.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/ruler.h"
#include "paint/bitmap32.h"
#include "paint/bitmap_layer.h"
#include "paint/layers.h"

class TImageDocument;

// Role marks of the page objects, kept in the layer's ObjectTag (and ViewTag, which the layer
// compares it with before painting); the record's identifier goes into LayoutMark.
inline constexpr int kSheetRole = -2;
inline constexpr int kImageRole = 0;
inline constexpr int kHeaderRole = -3;
inline constexpr int kFooterRole = -4;

// One open document on the page.
struct MultiPrintRec {
  int SheetLeft = 0, SheetTop = 0;  // the sheet object's corner divided by the magnification
  int ShownLeft = 0, ShownTop = 0, ShownRight = 0, ShownBottom = 0;
  int SheetRight = 0, SheetBottom = 0;
  unsigned ChildIndex = 0;
  unsigned ImageWidth = 0, ImageHeight = 0;  // the current image at opening
  TBitmapLayer* SheetLayer = nullptr;
  TBitmapLayer* ImageLayer = nullptr;
  std::string Caption;
  uint8_t Flag = 0;
  float AspectRatio = 1;  // height / width of the current image at opening
  int Identifier = 0;
  // The document, read live when the page is rendered, and its DPI at opening.
  const TImageDocument* Doc = nullptr;
  double DocDpiX = 96, DocDpiY = 96;
};

// A line of the header or footer on the output page: its text's top left corner.
struct TPageText {
  std::string text;
  int x = 0, y = 0;
};

// What a record is built from.
struct TLayoutDocument {
  const TImageDocument* Doc = nullptr;
  double DpiX = 96, DpiY = 96;  // the document's rulers
  std::string Caption;
  unsigned ChildIndex = 0;
  bool Active = false;
};

// The plain sheet arrangement: where each image of a sheet goes inside target, cells of
// cellWidth x cellHeight plus margin, rows wrapping at the target's right edge; with
// dropRowsBelow, rows that start at or below the target's bottom are left out. sizes are the
// images' drawn sizes (already magnified).
std::vector<TRect> SheetCells(const TRect& target, int margin, int cellWidth, int cellHeight,
                              const std::vector<TSize>& sizes, bool dropRowsBelow);

class TPageLayout {
 public:
  // layers: the page view's object layers, which hold every page object.
  explicit TPageLayout(TLayerCollection& layers);
  ~TPageLayout();

  // ---- The page.
  double PaperWidth = 8.5, PaperHeight = 11;  // inches
  int PageScale = 20;
  int LayoutDpiX = 96, LayoutDpiY = 96;
  TRulerUnits Units = ruInches;
  int MaxImageWidth = 0, MaxImageHeight = 0;
  TBitmap32 Page;  // the page view's picture: white, PageWidth() x PageHeight()
  int PageWidth() const { return Page.Width(); }
  int PageHeight() const { return Page.Height(); }
  // 20 page pixels to the inch, 15 for paper wider or taller than 12 inches.
  static int ScaleForPaper(double width, double height);
  // Sets the paper and the page scale, and sizes and clears the page (objects stay). Sides are
  // kept within 1 .. kMaxPaperInches.
  void SetPaper(double width, double height);
  static constexpr double kMaxPaperInches = 100;

  // ---- Conversions between page pixels and the edits' unit, and to output pixels.
  double ShowLength(int pagePixels) const;
  int TypedLength(double value) const;
  int OutputX(double pagePixels) const;
  int OutputY(double pagePixels) const;
  int OutputWidth() const;
  int OutputHeight() const;

  // ---- Options of the window.
  bool KeepProportions = false;  // CheckBox4
  bool Stretch = false;          // StretchImg
  bool GridLines = false;        // CheckBox1
  int GridSize = 3;              // SpinEdit1, 3..65530
  TColor32 GridColor = 0xFF000000;
  int Magnification = 2;    // GaugeBar1, 1..30
  bool SheetMode = false;   // SpeedButton10
  bool AllWindows = false;  // SpeedButton9
  TFont Font;               // the header's and footer's font

  // ---- Records.
  std::vector<std::unique_ptr<MultiPrintRec>> Records;  // drawing order, the last on top
  MultiPrintRec* Current = nullptr;
  // Builds a record (opening step 2); the active document's record becomes current and its
  // image object the only one shown and selected.
  MultiPrintRec& AddDocument(const TLayoutDocument& source);
  // The object of a record that the page shows: its sheet in sheet mode, else its image.
  TBitmapLayer* ShownLayer(const MultiPrintRec& rec) const;
  // The last record in drawing order one of whose objects is selected; null when none is.
  MultiPrintRec* SelectedRecord() const;
  MultiPrintRec* RecordOf(const TCustomLayer* layer) const;
  // The object the edits show: the selected record's shown object, or a selected header or
  // footer.
  TBitmapLayer* SelectedObject() const;

  // ---- Handlers (the window's controls call these).
  void deselect();
  void RBMouseDown(TCustomLayer& layer);
  void RBMouseup(TCustomLayer& layer);
  // After an object was let go (the window shows its rectangle).
  std::function<void()> OnObjectReleased;
  // The four edits, in the current unit: 0 Left, 1 Top, 2 Width, 3 Height. With the
  // proportional guard on, a width or height also returns the other size to show, else -1.
  double SetEdge(int edit, double value);
  void Center(bool horizontally, bool vertically);
  void SetStretch(bool on);
  void SetGridLines(bool on);
  void SetGridSize(int size);
  void SetSheetMode(bool on);
  void SetAllWindows(bool on);
  void SetMagnification(int m);
  void BringToFront();
  void SendToBack();
  void NextImage();
  void ShowHeader(bool on);
  void ShowFooter(bool on);
  void SetHeaderText(const std::string& text);
  void SetFooterText(const std::string& text);
  // A new font: the selected header, or else the selected footer, is built again in it.
  void SetFont(const TFont& font);
  void ChangeDpi(int dpiX, int dpiY);
  void ChangePaper(double width, double height);
  // The printer's page became the paper: every image object returns to its document's size.
  void PaperFromPrinter(double width, double height);
  // True when the unit changed.
  bool SetUnits(TRulerUnits units);

  std::string HeaderText = "Place Header Text Here";
  std::string FooterText = "Place Footer Text Here";
  TBitmapLayer* Header = nullptr;
  TBitmapLayer* Footer = nullptr;
  bool HeaderShown = false, FooterShown = false;
  TBitmap32 Image323, Image324;  // the header's and footer's text pictures

  // The object's rectangle in page pixels.
  static TRect RectOf(const TBitmapLayer& layer);
  static void SetRect(TBitmapLayer& layer, const TRect& r);

  // ---- Output.
  // The page at the layout's resolution (preview, printing and export draw the same). A page
  // larger than the program's largest picture is refused with an error naming its size.
  // withText false leaves out the header and footer, which a printer gets as text. A sheet
  // whose images do not all fit on the paper goes on over further pages (page counts from 0),
  // each with the images that follow at the sheet's place, and the header and footer.
  void RenderPage(TBitmap32& out, bool withText = true, int page = 0) const;
  // How many pages RenderPage has: 1, or more for a sheet too long for the paper.
  int PageCount() const;
  // How many images of the sheets print on the pages after the first (0 when one page holds
  // everything): a picture of the first page leaves them out.
  int ImagesAfterFirstPage() const;
  // Where each printed object lies on a page RenderPage made (output pixels, inside the page),
  // in drawing order: a printer gets each as a picture of its own.
  std::vector<TRect> PicturePlaces(const TBitmap32& page, int pageIndex = 0) const;
  // The header's and footer's text where the page shows them (output pixels), in Font.
  std::vector<TPageText> PageTexts() const;

 private:
  TBitmapLayer& NewLayer(int role, int identifier);
  // Draws the record's current image into its image object at the object's size.
  void DrawImageObject(MultiPrintRec& rec);
  // Lays the record's images out into its sheet object at the object's size.
  void LayOutSheet(MultiPrintRec& rec);
  // The output form, into out inside dest: the images of the given page.
  void LayOutSheetOutput(const MultiPrintRec& rec, TBitmap32& out, const TRect& dest, int page) const;
  // Each output page's images of a sheet (index into ImagesOf, cell) for a sheet at dest on
  // paper paperBottom output pixels high.
  std::vector<std::vector<std::pair<size_t, TRect>>> SheetPages(const MultiPrintRec& rec, const TRect& dest,
                                                                int paperBottom) const;
  void TakeShownCorners(MultiPrintRec& rec);
  TSize PlainImageSize(const MultiPrintRec& rec, bool withGrid, bool layoutDpi) const;
  void BuildText(bool header);
  void PlaceText(bool header);
  TBitmapLayer* SelectedText() const;
  // Where "Stretch Image to Fit Page " puts the object: the page less the bands of the shown
  // header and footer.
  TRect StretchRect() const;
  void FitStretched(MultiPrintRec& rec, bool on);
  // A stretched object follows the header and footer as they show, hide or change size.
  void RefitStretched();
  std::vector<const TBitmap32*> ImagesOf(const MultiPrintRec& rec) const;
  // The record's object on the output page, and whether it is printed at all.
  TRect OutputRectOf(const MultiPrintRec& rec) const;
  bool Printed(const MultiPrintRec& rec) const;
  // How many output pages show the record (0 when it is not printed).
  int PagesOf(const MultiPrintRec& rec, int paperBottom) const;
  // The output page's size in pixels; raises the error RenderPage gives for one too large.
  TSize OutputPageSize() const;
  TSize MaxSizeOf(const MultiPrintRec& rec) const;

  TLayerCollection& layers_;
  bool guard_ = false;
};

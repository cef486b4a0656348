#pragma once
// tKELprintdialog: the viewer's print layout. A picture is placed on a page preview drawn
// at a tenth of the page's real size, scaled, centred or stretched, dragged, and printed at
// the matching place on the printed page.

#include <QDialog>
#include <QImage>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QSlider;
class QWidget;

struct PrintItem {
  int Left = 10, Top = 10, Width = 0, Height = 0;  // on the preview, in preview pixels
  int Scale = 0;                                   // scale-bar position, -10..10
  bool Center = false;
  bool Stretch = false;
  int ImageWidth = 0, ImageHeight = 0;
};

// The preview's geometry and the items' placement rules, apart from the widgets.
struct TPrintLayout {
  double PageWidthInches = 8.5;
  double PageHeightInches = 11;
  int ScreenDpi = 96;
  std::vector<PrintItem> Items;

  int PreviewWidth() const { return static_cast<int>(ScreenDpi * PageWidthInches / 10); }
  int PreviewHeight() const { return static_cast<int>(ScreenDpi * PageHeightInches / 10); }
  PrintItem& AddPicture(int width, int height);
  void SetScale(PrintItem& item, int position) const;
  void SetCenter(PrintItem& item, bool on) const;
  void SetStretch(PrintItem& item, bool on) const;
  // The item's rectangle in printer pixels for a printable page of the given size.
  void PrinterRect(const PrintItem& item, int pageWidth, int pageHeight, int& x, int& y, int& w, int& h) const;
};

class tKELprintdialog : public QDialog {
  Q_OBJECT
 public:
  tKELprintdialog(QWidget* parent, const QImage& picture, const QString& documentName, QPrinter& printer);

  QLabel* PrintLabel = nullptr;  // "Print:" name
  QLabel* UsingLabel = nullptr;  // "Using:" printer
  QLineEdit* Edit1 = nullptr;    // "&Copies:"
  QCheckBox* StretchImg = nullptr;
  QCheckBox* CenterImg = nullptr;
  QCheckBox* CheckBox6 = nullptr;  // "Preview Image"
  QWidget* PaintBox1 = nullptr;
  QSlider* TrackBar1 = nullptr;
  TPrintLayout Layout;
  int Current = 0;  // index of the current item

  // Asks for the PDF file a print to a PDF printer without one goes to; empty: cancelled.
  // Default: the platform's save dialog.
  std::function<QString(const QString& suggested)> ChoosePdfFile;

  void BitBtn3Click();  // Print
  void SetupButtonClick();
  void TrackBar1Change();
  void CenterImgClick();
  void StretchImgClick();
  void BringtoFront1Click();
  void SendtoBack1Click();
  // Renders the picture onto a printed page at a rectangle in printer pixels; false when
  // the job could not be started (the reason has been shown).
  // Prints the picture `copies` times onto the rectangle (one job into a file, one per copy to
  // a printer); false, with the failure told, when a job failed.
  bool prtit(const QImage& picture, int x, int y, int w, int h, int copies = 1);
  void PaintPreview(QWidget* target);
  void MouseDown(const QPoint& p);
  void MouseMove(const QPoint& p);
  void MouseUp();

 private:
  void ReadPrinter(bool wholeInches);
  void SizePreview();
  void LoadControls();
  QImage picture_;
  QString name_;
  QPrinter& printer_;
  bool dragging_ = false;
  QPoint dragFrom_;
  bool loading_ = false;
};

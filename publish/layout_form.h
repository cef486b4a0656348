#pragma once
// TLayoutform, "  Print": the page of File > Print on screen. The paper at a reduced scale
// with rulers, one movable object per open document (its current image, or a sheet of all its
// images), header and footer, and the buttons that preview, print and export the page. The
// page itself is the TPageLayout model; this window turns its controls into the model's calls.

#include <QDialog>
#include <QPrinter>
#include <functional>
#include <memory>
#include <string>

#include "commands/print_command.h"
#include "common/print_bitmap.h"
#include "paint/bitmap32.h"
#include "publish/page_layout.h"

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QToolButton;
class TImgView32;
class TMFShape;
class TMainForm;
class TRsRuler;
class TRsRulerCorner;

class TLayoutform : public QDialog, public TPageLayoutWindow {
  Q_OBJECT
 public:
  explicit TLayoutform(TMainForm& main, QWidget* parent = nullptr);
  ~TLayoutform() override;

  // TPageLayoutWindow.
  void SetDocumentName(const QString& name) override;
  int Execute() override;

  TPageLayout& Layout() { return *layout_; }

  // Components.
  TImgView32* Image321 = nullptr;  // the page view
  TBitmap32 Image322;              // the output bitmap of the last rendering
  TRsRuler* RsRuler1 = nullptr;
  TRsRuler* RsRuler2 = nullptr;
  TRsRulerCorner* RsRulerCorner1 = nullptr;
  QDoubleSpinBox* SpinFloatEdit1 = nullptr;  // Left
  QDoubleSpinBox* SpinFloatEdit2 = nullptr;  // Top
  QDoubleSpinBox* SpinFloatEdit3 = nullptr;  // Width
  QDoubleSpinBox* SpinFloatEdit4 = nullptr;  // Height
  QCheckBox* CheckBox4 = nullptr;            // Maintain proportional size
  QCheckBox* StretchImg = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // Print with Grid Lines
  QSpinBox* SpinEdit1 = nullptr;   // Grid Size
  TMFShape* Patterns = nullptr;    // grid colour
  QPushButton* FillPatternButton = nullptr;
  QScrollBar* GaugeBar1 = nullptr;       // magnification
  QToolButton* SpeedButton10 = nullptr;  // sheet mode
  QToolButton* SpeedButton9 = nullptr;   // all open windows
  QToolButton* SpeedButton2 = nullptr;   // centre horizontally
  QToolButton* SpeedButton1 = nullptr;   // centre vertically
  QToolButton* SpeedButton3 = nullptr;   // centre
  QCheckBox* CheckBox2 = nullptr;        // Show Header
  QCheckBox* CheckBox3 = nullptr;        // Show Footer
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QPushButton* FontStyleButton = nullptr;
  QLabel* FontStylePanel = nullptr;
  QSpinBox* SpinEdit2 = nullptr;  // copies
  QLabel* Label13 = nullptr;      // the document's name
  QLabel* Label14 = nullptr;      // the printer's name
  QMenu* PopupMenu1 = nullptr;
  QAction* BringtoFront1 = nullptr;
  QAction* SendtoBack1 = nullptr;
  QAction* NextObject1 = nullptr;
  QAction* ChangeDPI1 = nullptr;
  QAction* ChangePaperDimensions1 = nullptr;
  QAction* Inches1 = nullptr;
  QAction* Centimeters1 = nullptr;
  QPushButton* BitBtn5 = nullptr;  // Setup...
  QPushButton* BitBtn6 = nullptr;  // Preview
  QPushButton* BitBtn3 = nullptr;  // Print
  QPushButton* BitBtn4 = nullptr;  // Export...
  QPushButton* BitBtn2 = nullptr;  // Help
  QPushButton* BitBtn1 = nullptr;  // Cancel

  // The printer the page goes to; the desktop's default printer, or a PDF file without one.
  // Pictures go to the printer at its full resolution; the page's own pixels are kept whole.
  QPrinter Printer{QPrinter::HighResolution};

  // Handlers.
  void FormCreate();
  // An object was let go on the page: the edits show it.
  void ObjectReleased();
  void CheckBox1Click();
  void CheckBox2Click();
  void CheckBox3Click();
  void Edit1Change();
  void Edit2Change();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  void SpeedButton9Click();
  void SpeedButton10Click();
  void SpinFloatEdit3Change(int edit);
  void StretchImgClick();
  void FontStyleButtonClick();
  void FillPatternButtonClick();
  void GaugeBar1Change();
  void BringtoFront1Click();
  void SendtoBack1Click();
  void NextObject1Click();
  void ChangeDPI1Click();
  void ChangePaperDimensions1Click();
  void Inches1Click();
  void Centimeters1Click();
  void RsRulerCorner1MouseDown(const QPoint& at);
  void BitBtn5Click();  // Setup
  void BitBtn2Click();  // Help
  void BitBtn6Click();  // Preview
  void BitBtn3Click();  // Print
  void BitBtn4Click();  // Export
  // Export steps after the file was chosen: false when nothing was written.
  bool ExportTo(const std::string& path);

  // Renders the page into Image322; false (and the reason shown) when the page is too large.
  bool RenderPage();
  // The pages as the printer gets them (more than one for a sheet too long for the paper):
  // their pictures one by one and their text as text.
  std::vector<TPrintPage> PrintedPages() const;
  // Shows the selected object's rectangle in the four edits.
  void ShowObjectRect();

  // Seams for tests and tess-print: how the window's own dialogs (DPI, paper, page setup,
  // preview) run (default exec()), how the grid colour and the font are chosen, and what is
  // done to the printer before each job (the copy it starts at, from 1; into a file all copies
  // are one job).
  std::function<int(QDialog&)> RunDialog;
  std::function<TColor(QWidget* owner, QPoint at, TColor start)> ChooseColor;
  std::function<bool(TFont& font)> ChooseFont;
  std::function<void(QPrinter&, int copy)> BeforeCopy;

  static constexpr int kHelpContext = 470;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildForm();
  int Run(QDialog& dialog);
  void ApplyUnits(TRulerUnits units);
  void SizePage();
  void SetEditValue(QDoubleSpinBox* edit, double value);
  // Where Print to File and Export... open their save dialogs.
  std::string SaveDialogFolder() const;
  std::unique_ptr<TPageLayout> layout_;
  std::string documentFolder_;  // the active document's folder, "" for an untitled one
  TMainForm& main_;
  bool writing_ = false;  // the window writes the edits itself
};

// The window made for File > Print.
std::unique_ptr<TPageLayoutWindow> MakeLayoutForm(TMainForm& main);

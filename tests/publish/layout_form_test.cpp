// File > Print in the main window: the paper made white while the layout window is open, the
// layout window's controls over several documents, printing copies (Qt's PDF printer, failures)
// and exporting the page, each format read back by Pillow.

#include "publish/layout_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browse/skin_picture_dialog.h"
#include "browse/skin_shell_list.h"
#include "commands/file_choosers.h"
#include "commands/main_form_commands.h"
#include "commands/print_command.h"
#include "common/app_palette.h"
#include "common/mf_shape.h"
#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "paint/freetype_text.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "publish/page_export.h"
#include "shell/document_window.h"
#include "shell/main_form.h"
#include "tests/publish/main_with_documents.h"
#include "tests/support/caption_checks.h"
#include "tests/support/full_disk.h"
#include "tests/support/test_support.h"

namespace {

constexpr TColor32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

std::string Checks() { return std::string("/usr/bin/python3 ") + TESS_SOURCE_DIR + "/tests/publish/page_checks.py "; }

std::string Output(const std::string& command) {
  std::string out;
  EXPECT_EQ(RunCommand(command, &out), 0) << command << "\n" << out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class FakeLayout : public TPageLayoutWindow {
 public:
  std::function<int()> onExecute;
  QString name;
  void SetDocumentName(const QString& n) override { name = n; }
  int Execute() override { return onExecute(); }
};

TEST(LayoutForm, AcceleratorCaptionsShowNoAmpersand) {
  MainWithDocuments m({kRed});
  TLayoutform w(*m.form, m.form);
  EXPECT_EQ(LabelsShowingAmpersand(w), std::vector<std::string>{});
  for (QLabel* l : w.findChildren<QLabel*>())
    if (l->text() == "&Copies:") EXPECT_EQ(l->buddy(), w.SpinEdit2);
}

}  // namespace

TEST(PrintCommand, PaperIsWhiteOnlyWhileTheLayoutIsOpen) {
  MainWithDocuments m({kRed});
  m.form->PaperColor = 0xFF808080;
  m.docs[0]->RecolorTransparentPixels();
  for (bool fails : {false, true}) {
    QString name;
    uint32_t paperInside = 0;
    TColor32 pixelInside = 0;
    auto factory = [&](TMainForm&) -> std::unique_ptr<TPageLayoutWindow> {
      auto fake = std::make_unique<FakeLayout>();
      FakeLayout* f = fake.get();
      fake->onExecute = [&, f] {
        name = f->name;
        paperInside = m.form->PaperColor;
        pixelInside = m.docs[0]->doc.Canvas.Pixel(0, 0);
        if (fails) throw std::runtime_error("layout failed");
        return 1;
      };
      return fake;
    };
    if (fails)
      EXPECT_THROW(SelectPrinter1Click(*m.form, factory), std::runtime_error);
    else
      SelectPrinter1Click(*m.form, factory);
    EXPECT_EQ(name, "Untitled 1");
    EXPECT_EQ(paperInside, 0xFFFFFFFFu);
    EXPECT_EQ(pixelInside, 0x00FFFFFFu);
    // Restored afterwards, also when the window failed.
    EXPECT_EQ(m.form->PaperColor, 0xFF808080u);
    EXPECT_EQ(m.docs[0]->doc.Canvas.Pixel(0, 0), 0x00808080u);
  }
  // Installed with the publishing side: the item is enabled with a document open.
  InstallPrintCommand(*m.form, MakeLayoutForm);
  m.form->RefreshCommandStates();
  EXPECT_TRUE(m.form->MenuItem("SelectPrinter1")->isEnabled());
  EXPECT_EQ(m.form->MenuItem("SelectPrinter1")->shortcut(), QKeySequence("Ctrl+P"));
  // The installed command shows the layout window modally, named after the document.
  QString shownName;
  uint32_t paperShown = 0;
  QTimer::singleShot(0, [&] {
    if (auto* layout = dynamic_cast<TLayoutform*>(QApplication::activeModalWidget())) {
      shownName = layout->Label13->text();
      paperShown = m.form->PaperColor;
      layout->BitBtn1->click();  // Cancel
    }
  });
  m.form->TriggerCommand("SelectPrinter1");
  EXPECT_EQ(shownName, "Untitled 1");
  EXPECT_EQ(paperShown, 0xFFFFFFFFu);
  EXPECT_EQ(m.form->PaperColor, 0xFF808080u);
}

TEST(LayoutForm, ThreeDocumentsSheetsWindowsAndStacking) {
  MainWithDocuments m({kRed, kGreen, kBlue});
  TLayoutform w(*m.form, m.form);
  TPageLayout& page = w.Layout();
  ASSERT_EQ(page.Records.size(), 3u);
  MultiPrintRec* active = page.Records.back().get();
  EXPECT_EQ(active->Doc, &m.docs[2]->doc);
  EXPECT_EQ(page.Current, active);
  EXPECT_EQ(w.windowTitle(), "  Print");
  EXPECT_FALSE(w.Label14->text().isEmpty());
  // The edits show the active object: 7 page pixels = 0.35 inch.
  EXPECT_DOUBLE_EQ(w.SpinFloatEdit3->value(), 0.35);

  w.SpeedButton9->click();  // all windows
  int shown = 0;
  for (const auto& r : page.Records) shown += r->ImageLayer->Visible();
  EXPECT_EQ(shown, 3);
  w.SpeedButton10->click();  // sheet mode releases "all windows"
  EXPECT_FALSE(w.SpeedButton9->isChecked());
  EXPECT_FALSE(w.CheckBox1->isEnabled());
  EXPECT_TRUE(active->SheetLayer->Visible());
  EXPECT_EQ(active->SheetLayer->Index(), int(page.Records.size()) * 2 - 1);  // raised
  for (const auto& r : page.Records) EXPECT_FALSE(r->ImageLayer->Visible());
  w.SpeedButton10->click();
  EXPECT_TRUE(w.CheckBox1->isEnabled());
  EXPECT_TRUE(active->ImageLayer->Visible());

  // Stacking through the page's menu: the selected record goes to the back of the drawing order.
  w.SendtoBack1->trigger();
  EXPECT_EQ(page.Records.front().get(), active);
  w.NextObject1->trigger();
  EXPECT_EQ(page.SelectedRecord(), page.Records[1].get());
  w.BringtoFront1->trigger();
  EXPECT_EQ(page.Records.back().get(), page.SelectedRecord());

  // The rendered page draws the shown records, the first at the bottom.
  w.SpeedButton9->click();
  w.RenderPage();
  EXPECT_EQ(w.Image322.Width(), 816);
  EXPECT_EQ(w.Image322.Pixel(20, 20) | 0xFF000000u, page.Records.back()->Doc->Canvas.Pixel(20, 20) | 0xFF000000u);
}

TEST(LayoutForm, HeaderAndFooterDraggedUnitsAndSetup) {
  MainWithDocuments m({kRed});
  TLayoutform w(*m.form, m.form);
  TPageLayout& page = w.Layout();
  // A large font (through the font button), so the texts are tall enough to be taken by the body.
  w.ChooseFont = [](TFont& f) {
    f.Size = 48;
    return true;
  };
  w.FontStyleButtonClick();
  EXPECT_EQ(w.FontStylePanel->text().toStdString(), page.Font.Name);
  w.Edit1->setText("Header line");
  w.CheckBox2->click();
  w.CheckBox3->click();
  ASSERT_NE(page.Header, nullptr);
  ASSERT_NE(page.Footer, nullptr);
  // Drag the header by its body: the layers take the pointer and report where it ends.
  TLayerCollection& layers = w.Image321->ObjectLayers;
  for (TBitmapLayer* l : {page.Header, page.Footer}) {
    const TRect before = TPageLayout::RectOf(*l);
    // Away from the frame's handles: a quarter along, half way down.
    const int x = before.Left + before.Width() / 4, y = (before.Top + before.Bottom) / 2;
    // The first click selects the object; a press on a selected object's body drags it.
    ASSERT_TRUE(layers.MouseDown(mbLeft, ssLeft, x, y));
    layers.MouseUp(mbLeft, 0, x, y);
    EXPECT_TRUE(l->Editing);
    ASSERT_TRUE(layers.MouseDown(mbLeft, ssLeft, x, y));
    layers.MouseMove(ssLeft, x + 10, y + 20);
    layers.MouseUp(mbLeft, 0, x + 10, y + 20);
    const TRect after = TPageLayout::RectOf(*l);
    EXPECT_EQ(after.Left, before.Left + 10);
    EXPECT_EQ(after.Top, before.Top + 20);
    EXPECT_TRUE(l->Editing);
    // The edits show the dragged object.
    EXPECT_DOUBLE_EQ(w.SpinFloatEdit2->value(), after.Top / 20.0);
  }
  // Centimetres and back: once x 2.54, once / 2.54; the unit in force again changes nothing.
  const double top = w.SpinFloatEdit2->value();
  w.Centimeters1->trigger();
  EXPECT_NEAR(w.SpinFloatEdit2->value(), top * 2.54, 0.006);
  EXPECT_EQ(page.Units, ruCentimeters);
  EXPECT_EQ(w.RsRuler1->Units(), ruCentimeters);
  w.Centimeters1->trigger();
  EXPECT_NEAR(w.SpinFloatEdit2->value(), top * 2.54, 0.006);
  w.Inches1->trigger();
  EXPECT_NEAR(w.SpinFloatEdit2->value(), top, 0.006);

  // Setup through a stand-in dialog that chooses a legal page: the paper is the printer's page.
  w.RunDialog = [&](QDialog& d) {
    EXPECT_NE(dynamic_cast<QPageSetupDialog*>(&d), nullptr);
    w.Printer.setPageSize(QPageSize(QPageSize::Legal));
    return int(QDialog::Accepted);
  };
  w.BitBtn5Click();
  EXPECT_DOUBLE_EQ(page.PaperWidth, 8.5);
  EXPECT_DOUBLE_EQ(page.PaperHeight, 14);
  EXPECT_EQ(page.PageScale, 15);
  EXPECT_EQ(page.PageHeight(), 210);
  EXPECT_EQ(TPageLayout::RectOf(*page.Records[0]->ImageLayer), (TRect{0, 0, 5, 5}));  // round(32 / 96 x 15)
}

// Copies into a file are the pages of one job: separate jobs would each replace the one
// before. The job is told once, at copy 1.
TEST(LayoutForm, CopiesIntoAFileArePagesAndAFailedJobKeepsTheWindow) {
  MainWithDocuments m({kRed});
  TempDir dir;
  TLayoutform w(*m.form, m.form);
  w.Printer.setOutputFormat(QPrinter::PdfFormat);
  w.SpinEdit2->setValue(3);
  std::vector<int> copies;
  w.BeforeCopy = [&](QPrinter& p, int copy) {
    copies.push_back(copy);
    p.setOutputFileName(QString::fromStdString(dir.File("copies.pdf")));
  };
  w.BitBtn3Click();
  EXPECT_EQ(copies, (std::vector<int>{1}));
  EXPECT_EQ(w.result(), QDialog::Accepted);
  ASSERT_TRUE(HaveProgram("pdfinfo"));
  const std::string info = Output("pdfinfo " + dir.File("copies.pdf"));
  EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;

  // A job that cannot start: told with the printer and the copy, the rest not tried, the
  // window left open.
  TLayoutform bad(*m.form, m.form);
  bad.Printer.setOutputFormat(QPrinter::PdfFormat);
  bad.SpinEdit2->setValue(3);
  copies.clear();
  bad.BeforeCopy = [&](QPrinter& p, int copy) {
    copies.push_back(copy);
    p.setOutputFileName(QString::fromStdString(dir.File("missing/folder/x.pdf")));
  };
  bad.setResult(0);
  bad.BitBtn3Click();
  EXPECT_EQ(copies, std::vector<int>{1});
  EXPECT_NE(bad.result(), QDialog::Accepted);
  ASSERT_EQ(m.messages.alerts.size(), 1u);
  EXPECT_NE(m.messages.alerts[0].text.find("copy 1 of 3"), std::string::npos) << m.messages.alerts[0].text;
  EXPECT_NE(m.messages.alerts[0].text.find("x.pdf"), std::string::npos);
}

namespace {

// File > Print > Print to File, the name typed into the file selector.
void PrintToFile(TLayoutform& w, const std::string& pdf) {
  SetFileChooserRunner([&](QDialog& d) {
    auto* chooser = qobject_cast<TspOpenPictureDlgForm*>(&d);
    EXPECT_NE(chooser, nullptr);
    if (!chooser) return int(QDialog::Rejected);
    chooser->show();
    chooser->FileList->WaitForListing(kTestPatienceMs);
    chooser->NameEdit->setText(QString::fromStdString(pdf));
    chooser->OpenButton->click();
    return chooser->result();
  });
  w.Printer.setOutputFormat(QPrinter::PdfFormat);
  w.Printer.setOutputFileName(QString());
  w.setResult(0);
  w.BitBtn3Click();
  SetFileChooserRunner(nullptr);
}

}  // namespace

// Print to File and Export... open their save dialogs in the printed document's folder; an
// untitled document's in the user's documents folder (else home), never in the program's own
// folder, which a fresh profile gives as the picture folder.
TEST(LayoutForm, SaveDialogsStartInTheDocumentsFolder) {
  MainWithDocuments m({kRed});
  TempDir dir;
  m.form->SaveImageDir = ProgramFolder();
  m.form->UseMFStyle = false;  // the picture file selector
  struct Case {
    QString caption;
    std::string folder;
  } cases[] = {{QString::fromStdString(dir.File("red.ico")), dir.Path()}, {"Untitled1", DocumentsFolder()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    m.docs[0]->SetCaption(c.caption);
    for (const char* button : {"Print", "Export..."}) {
      SCOPED_TRACE(button);
      TLayoutform w(*m.form, m.form);
      std::string shown = "(no dialog)";
      SetFileChooserRunner([&](QDialog& d) {
        if (auto* chooser = qobject_cast<TspOpenPictureDlgForm*>(&d)) shown = chooser->FileList->Folder();
        return int(QDialog::Rejected);
      });
      w.Printer.setOutputFormat(QPrinter::PdfFormat);
      w.Printer.setOutputFileName(QString());
      (std::string(button) == "Print" ? w.BitBtn3 : w.BitBtn4)->click();
      SetFileChooserRunner(nullptr);
      std::error_code ec;
      EXPECT_TRUE(std::filesystem::equivalent(shown, c.folder, ec)) << shown;
    }
  }
}

// Print to File onto a PDF on a full disk: the job is told as failed with the disk-full message,
// the window stays for another try, and the PDF keeps its pages.
TEST(LayoutForm, PrintToFileOnAFullDiskKeepsTheWindowAndTheFile) {
  REQUIRE_PROGRAM("pdfinfo");
  SmallFilesystem disk;
  SKIP_OR_FAIL_WITHOUT_FULL_DISK(disk);
  MainWithDocuments m({kRed});
  const std::string pdf = disk.File("old.pdf");
  {
    TLayoutform w(*m.form, m.form);
    PrintToFile(w, pdf);
    ASSERT_EQ(w.result(), QDialog::Accepted);
  }
  const std::vector<uint8_t> before = ReadBytes(pdf);
  ASSERT_NE(Output("pdfinfo " + pdf).find("Pages:           1"), std::string::npos);
  ASSERT_TRUE(disk.Fill());
  ASSERT_TRUE(m.messages.alerts.empty());

  TLayoutform w(*m.form, m.form);
  w.StretchImg->click();
  m.messages.Answer(mrYes);  // replace the old PDF
  PrintToFile(w, pdf);
  EXPECT_NE(w.result(), QDialog::Accepted) << "the window closed as after a good print";
  ASSERT_EQ(m.messages.alerts.size(), 1u);
  EXPECT_NE(m.messages.alerts[0].text.find("The disk is full!"), std::string::npos) << m.messages.alerts[0].text;
  EXPECT_EQ(ReadBytes(pdf), before);
}

// Print to File onto a file that is there asks Export's question first: No keeps the old file
// and the window, Yes prints over it.
TEST(LayoutForm, PrintToFileAsksBeforeReplacingAFile) {
  REQUIRE_PROGRAM("pdfinfo");
  MainWithDocuments m({kRed});
  TempDir dir;
  const std::string pdf = dir.File("old.pdf");
  const std::string own = "the user's own file";
  WriteText(pdf, own);
  TLayoutform w(*m.form, m.form);
  m.messages.Answer(mrNo);
  PrintToFile(w, pdf);
  ASSERT_EQ(m.messages.questions.size(), 1u);
  EXPECT_EQ(m.messages.questions[0].caption, "File already exists");
  EXPECT_EQ(m.messages.questions[0].text, pdf + " already exists on the system, Overwrite?");
  EXPECT_EQ(ReadBytes(pdf), std::vector<uint8_t>(own.begin(), own.end()));
  EXPECT_NE(w.result(), QDialog::Accepted) << "the window closed as after a print";
  EXPECT_TRUE(m.messages.alerts.empty());

  // The page's export asks the very same question.
  const std::string page = dir.File("page.png");
  WriteText(page, "old page");
  m.messages.Answer(mrNo);
  EXPECT_FALSE(w.ExportTo(page));
  ASSERT_EQ(m.messages.questions.size(), 2u);
  EXPECT_EQ(m.messages.questions[1].caption, m.messages.questions[0].caption);
  EXPECT_EQ(m.messages.questions[1].text, page + " already exists on the system, Overwrite?");

  m.messages.Answer(mrYes);
  PrintToFile(w, pdf);
  ASSERT_EQ(m.messages.questions.size(), 3u);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_NE(Output("pdfinfo " + pdf).find("Pages:           1"), std::string::npos);
}

TEST(LayoutForm, ExportWritesEveryFormatWithItsDpi) {
  ASSERT_TRUE(HaveProgram("/usr/bin/python3"));
  MainWithDocuments m({kRed});
  TempDir dir;
  TLayoutform w(*m.form, m.form);
  w.Layout().ChangeDpi(150, 150);
  struct Case {
    const char* name;
    const char* format;  // as Pillow names it
    bool dpi;            // the format keeps a resolution that Pillow reads
  } cases[] = {
      {"page.bmp", "BMP", true},  {"page.dib", "BMP", true},  {"page.png", "PNG", true},  {"page.jpg", "JPEG", true},
      {"page.jif", "JPEG", true}, {"page.tif", "TIFF", true}, {"page.tga", "TGA", false}, {"page.pcx", "PCX", true},
      {"page.gif", "GIF", false}, {"page.ppm", "PPM", false}, {"page.pgm", "PPM", false}, {"page.pbm", "PPM", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(w.ExportTo(dir.File(c.name))) << c.name;
    std::istringstream info(Output(Checks() + "info " + dir.File(c.name)));
    std::string format;
    int width = 0, height = 0, dx = 0, dy = 0;
    info >> format >> width >> height >> dx >> dy;
    EXPECT_EQ(format, c.format) << c.name;
    EXPECT_EQ(width, 1275) << c.name;  // 8.5 inches at 150
    EXPECT_EQ(height, 1650) << c.name;
    if (c.dpi) EXPECT_EQ(dx, 150) << c.name;
    EXPECT_EQ(w.windowTitle().toStdString(), dir.File(c.name));
  }
  // A skin is the page's bitmap file, deflated.
  ASSERT_TRUE(w.ExportTo(dir.File("page.skn")));
  const std::vector<uint8_t> bmp = InflateRaw(ReadBytes(dir.File("page.skn")), 64u << 20);
  ASSERT_GT(bmp.size(), 2u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');

  // A bare name is a bitmap; an extension no writer takes is refused and leaves no file.
  ASSERT_TRUE(w.ExportTo(dir.File("bare")));
  EXPECT_TRUE(std::filesystem::exists(dir.File("bare.BMP")));
  EXPECT_FALSE(w.ExportTo(dir.File("page.xyz")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("page.xyz")));
  EXPECT_NE(m.messages.alerts.back().text.find(".XYZ"), std::string::npos);
  // A page that cannot be written leaves the window the name of the last one that was.
  const QString title = w.windowTitle();
  EXPECT_FALSE(w.ExportTo(dir.File("no-such-folder/page.bmp")));
  EXPECT_EQ(w.windowTitle(), title);
  // Overwriting asks; No leaves the old file.
  const auto before = std::filesystem::file_size(dir.File("page.tga"));
  m.messages.Answer(mrNo);
  EXPECT_FALSE(w.ExportTo(dir.File("page.tga")));
  EXPECT_EQ(m.messages.questions.back().caption, "File already exists");
  EXPECT_EQ(std::filesystem::file_size(dir.File("page.tga")), before);
}

// "Optimize Palette when saving icons" unticked (the program's palette for icons) leaves the
// page's own colours alone in every format that can hold them: the export is the same picture,
// pixel for pixel, as with the box ticked, and a PNG stays RGB.
TEST(LayoutForm, PageExportKeepsItsColoursWithTheProgramPalette) {
  ASSERT_TRUE(HaveProgram("/usr/bin/python3"));
  MainWithDocuments m({0xFFC800C8});
  TempDir dir;
  StartAppPalette();
  TLayoutform w(*m.form, m.form);
  m.messages.defaultAnswer = mrNo;  // not a transparent PNG
  for (const char* ext : {".png", ".bmp", ".tif", ".pcx", ".tga"}) {
    SCOPED_TRACE(ext);
    m.form->OptPal = false;
    ASSERT_TRUE(w.ExportTo(dir.File(std::string("own") + ext)));
    m.form->OptPal = true;
    ASSERT_TRUE(w.ExportTo(dir.File(std::string("program") + ext)));
    std::istringstream d(
        Output(Checks() + "diff " + dir.File(std::string("own") + ext) + " " + dir.File(std::string("program") + ext)));
    int width = 0, height = 0, worst = -1;
    double mean = -1;
    d >> width >> height >> mean >> worst;
    EXPECT_GT(width, 0);
    EXPECT_EQ(worst, 0);
  }
  EXPECT_EQ(Output("/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                   "print(im.mode, (200, 0, 200) in [c for n, c in im.convert('RGB').getcolors(1 << 24)])\" " +
                   dir.File("program.png")),
            "RGB True");
}

TEST(LayoutForm, OptimisedPaletteAndTransparentPng) {
  MainWithDocuments m({0xFF123456});
  TempDir dir;
  StartAppPalette();
  TLayoutform w(*m.form, m.form);
  m.form->OptPal = true;
  ASSERT_TRUE(w.ExportTo(dir.File("pal.gif")));
  {
    std::ofstream list(dir.File("palette.txt"));
    const LogPalette& pal = *AppPalette();
    for (int i = 0; i < pal.count; ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%06x", unsigned(pal.Color32(i) & 0xFFFFFF));
      list << hex << "\n";
    }
  }
  EXPECT_EQ(Output(Checks() + "colors " + dir.File("pal.gif") + " " + dir.File("palette.txt")), "");
  m.form->OptPal = false;

  // The transparent PNG: with the paper white (as File > Print makes it), every white pixel of
  // the page becomes transparent, the icon's transparent half with it; No keeps it opaque.
  m.form->PaperColor = 0xFFFFFFFF;
  m.docs[0]->RecolorTransparentPixels();
  m.messages.Answer(mrYes);
  ASSERT_TRUE(w.ExportTo(dir.File("clear.png")));
  EXPECT_EQ(m.messages.questions.back().caption, "PNG Format");
  long inked = 0;
  for (int y = 0; y < w.Image322.Height(); ++y)
    for (int x = 0; x < w.Image322.Width(); ++x) inked += (w.Image322.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(inked, 0);
  EXPECT_LT(inked, 34L * 34);
  std::istringstream clear(Output(Checks() + "alpha " + dir.File("clear.png")));
  long transparent = 0, opaque = 0;
  clear >> transparent >> opaque;
  EXPECT_EQ(opaque, inked);
  EXPECT_EQ(transparent + opaque, 816L * 1056);
  m.messages.Answer(mrNo);
  ASSERT_TRUE(w.ExportTo(dir.File("plain.png")));
  std::istringstream plain(Output(Checks() + "alpha " + dir.File("plain.png")));
  plain >> transparent;
  EXPECT_EQ(transparent, 0);
}

TEST(LayoutForm, GridColourAndSizeFromTheControls) {
  MainWithDocuments m({kBlue});
  TLayoutform w(*m.form, m.form);
  TColor offered = 1;
  w.ChooseColor = [&](QWidget*, QPoint, TColor start) {
    offered = start;
    return TColor(0x0000FF);  // red, in the device colour's byte order
  };
  w.FillPatternButton->click();
  EXPECT_EQ(offered, TColor(0));  // black until chosen
  EXPECT_EQ(w.Patterns->Color(), TColor(0x0000FF));
  w.SpinEdit1->setValue(5);  // ticks the grid lines
  EXPECT_TRUE(w.CheckBox1->isChecked());
  ASSERT_TRUE(w.RenderPage());
  EXPECT_EQ(w.Image322.Pixel(0, 3) | 0xFF000000u, kRed);    // a vertical line
  EXPECT_EQ(w.Image322.Pixel(3, 5) | 0xFF000000u, kRed);    // a horizontal line
  EXPECT_EQ(w.Image322.Pixel(82, 3) | 0xFF000000u, kBlue);  // inside a cell of the blue half
  EXPECT_EQ(w.Image322.Pixel(160, 3), 0xFFFFFFFFu);         // 32 x 5 pixels wide
  w.StretchImg->click();                                    // stretching clears the grid
  EXPECT_FALSE(w.CheckBox1->isChecked());
}

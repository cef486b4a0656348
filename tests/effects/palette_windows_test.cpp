#include "effects/palette_windows.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <map>
#include <sstream>

#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "common/app_palette.h"
#include "common/mf_button.h"
#include "common/palette_files.h"
#include "common/shared_helpers.h"
#include "editor/child_form.h"
#include "effects/color_form.h"
#include "effects/color_palette.h"
#include "effects/palette_colors.h"
#include "formats/format_services.h"
#include "platform/error_text.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "shell/pref_form.h"
#include "tests/support/caption_checks.h"
#include "tests/support/test_support.h"

namespace {

class PaletteWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    Default256Palette() = BuiltInDefault256Palette();
    StartAppPalette();
  }
  void TearDown() override { SetPaletteLink(nullptr); }
  PaletteEntry At(int i) const { return AppPalette()->entries[size_t(i)]; }
};

// Shows `form` with the document commands and the palette windows installed, its settings
// kept out of the user's.
TDocumentCommands& ShowWithPaletteWindows(TMainForm& form) {
  form.DontSaveSettings = true;
  TDocumentCommands& commands = InstallDocumentCommands(form);
  InstallPaletteWindows(form, commands);
  form.resize(1000, 760);
  form.show();
  QApplication::processEvents();
  return commands;
}

TEST_F(PaletteWindows, HsvBarsAgreeWithPythonsColorsys) {
  const int colors[][3] = {{255, 0, 0}, {0, 128, 255}, {10, 200, 30}, {128, 128, 128}, {250, 240, 5}, {90, 0, 60}};
  std::string script = "import colorsys\n";
  for (const auto& c : colors)
    script += "h,s,v = colorsys.rgb_to_hsv(" + std::to_string(c[0]) + "/255," + std::to_string(c[1]) + "/255," +
              std::to_string(c[2]) + "/255)\nprint(round(h*359), round(s*100), round(v*100))\n";
  TempDir dir;
  WriteText(dir.File("hsv.py"), script);
  std::string out;
  ASSERT_EQ(RunCommand("/usr/bin/python3 " + dir.File("hsv.py"), &out), 0);
  std::istringstream lines(out);
  for (const auto& c : colors) {
    int h, s, v;
    lines >> h >> s >> v;
    const HsvBars bars = RgbToHsvBars(c[0], c[1], c[2]);
    EXPECT_EQ(bars.H, h) << c[0] << "," << c[1] << "," << c[2];
    EXPECT_EQ(bars.S, s);
    EXPECT_EQ(bars.V, v);
    // Back through the sectors within the rounding of the percent bars.
    const TColor back = HsvBarsToColor(bars.H, bars.S, bars.V);
    EXPECT_NEAR(int(back & 0xFF), c[0], 4);
    EXPECT_NEAR(int((back >> 8) & 0xFF), c[1], 4);
    EXPECT_NEAR(int((back >> 16) & 0xFF), c[2], 4);
  }
}

TEST_F(PaletteWindows, ColorTextFollowsTheHexSetting) {
  EXPECT_EQ(ColorText(255, true), "RGB: 255  HEX: FF0000");
  EXPECT_EQ(ColorText(255, false), "RGB: 255  HEX: 0000FF");
}

TEST_F(PaletteWindows, SixteenColourGridIsColumnMajor) {
  SetDisplayBitsPerPixel(0);
  TColorPalette p;
  p.SpeedButton7->setChecked(true);
  p.SetColorCount(16);
  EXPECT_EQ(p.CellSize, 40);
  EXPECT_EQ(p.GridColumns, 4);
  EXPECT_EQ(p.GridCellColor(0, 0), AppPalette()->Color32(0));
  EXPECT_EQ(p.GridCellColor(1, 0), AppPalette()->Color32(4));
  EXPECT_EQ(p.GridCellColor(0, 1), AppPalette()->Color32(1));
  // Arrow keys move the frame within the grid.
  p.FormKeyDown(Qt::Key_Right);
  p.FormKeyDown(Qt::Key_Down);
  p.FormKeyDown(Qt::Key_Down);
  EXPECT_EQ(p.CellIndex, 1 * 4 + 2);
  for (int i = 0; i < 9; ++i) p.FormKeyDown(Qt::Key_Right);
  EXPECT_EQ(p.CursorColumn, 3);

  // A two-colour display keeps the layout it had.
  SetDisplayBitsPerPixel(1);
  p.SetColorCount(256);
  EXPECT_EQ(p.CellSize, 40);
  SetDisplayBitsPerPixel(0);
}

TEST_F(PaletteWindows, EditsCorrectTheirTextsAndTheBrightnessBarMovesAllThree) {
  TColorPalette p;
  p.RedEdit->setText("300");
  EXPECT_EQ(p.RedEdit->text(), "255");
  EXPECT_EQ(p.GaugeBar1->value(), 255);
  EXPECT_EQ(p.NeoBtn1->Color() & 0xFF, 255u);
  p.RedEdit->setText("abc");
  EXPECT_EQ(p.RedEdit->text(), "0");
  EXPECT_EQ(p.GaugeBar1->value(), 0);

  p.GaugeBar1->setValue(230);
  p.GaugeBar2->setValue(10);
  p.GaugeBar4->setValue(40);
  EXPECT_EQ(p.GaugeBar1->value(), 255);
  EXPECT_EQ(p.GaugeBar2->value(), 50);
  EXPECT_EQ(p.GaugeBar3->value(), 40);
  EXPECT_EQ(p.BrightEdit->text(), "40");
  // The HSV bars follow the RGB bars, and the other way round.
  EXPECT_EQ(p.Edit3->text(), "100");
  p.GaugeBar5->setValue(120);
  p.GaugeBar6->setValue(100);
  p.GaugeBar7->setValue(100);
  EXPECT_EQ(p.NeoBtn1->Color(), RGB(0, 255, 0));
  EXPECT_EQ(p.RedEdit->text(), "0");
}

TEST_F(PaletteWindows, TheRingShowsRedAtTheTopAndCyanAtTheBottomAndPicksWhatItShows) {
  TColorPalette p;
  p.SetColorCount(257);
  const TBitmap32& wheel = p.Wheel();
  const TColor32 top = wheel.Pixel(79, 10), bottom = wheel.Pixel(79, 150);
  EXPECT_GT(RedOf(top), 200);
  EXPECT_LT(GreenOf(top), 40);
  EXPECT_LT(RedOf(bottom), 40);
  EXPECT_GT(GreenOf(bottom), 200);
  EXPECT_GT(BlueOf(bottom), 200);
  for (QPoint at : {QPoint(10, 79), QPoint(150, 79), QPoint(30, 30), QPoint(125, 125)}) {
    const TColor32 shown = wheel.Pixel(at.x(), at.y());
    float h, s, l;
    RGBtoHSL(shown, h, s, l);
    p.ImageHSMouseDown(Qt::LeftButton, at.x(), at.y());
    p.ImageHSMouseUp();
    EXPECT_EQ(p.WheelDrag, 0);
    EXPECT_NEAR(p.WheelHue, h, 2.0 / 255) << at.x() << "," << at.y();
  }
}

TEST_F(PaletteWindows, PresetsChangeThePaletteOnlyWhileTheDropDownIsOpen) {
  TempDir dir;
  WriteText(dir.File("gray.pal"), "JASC-PAL\r\n0100\r\n2\r\n7 7 7\r\n9 9 9\r\n");
  PresetPaletteFolder() = dir.Path();
  const PaletteEntries before = AppPalette()->entries;
  {
    TColorPalette p;
    p.PresetClick(4);
    EXPECT_EQ(At(1), (PaletteEntry{9, 9, 9, 0}));
    EXPECT_FALSE(p.NeoImage1->isVisible() && !p.NeoImage1->isHidden());
    p.PresetClick(1);  // no brown.pal: nothing happens
    EXPECT_EQ(At(1), (PaletteEntry{9, 9, 9, 0}));
  }
  EXPECT_EQ(AppPalette()->entries, before);
}

// A link that records live picks.
struct FakeLink : ColorPaletteLink {
  TColor left = clBlack, right = clWhite;
  int patterns = 0;
  TBitmap32 image;
  bool HasDocument() override { return true; }
  TColor LeftColor() override { return left; }
  TColor RightColor() override { return right; }
  void SetLeftColor(TColor c) override { left = c; }
  void SetRightColor(TColor c) override { right = c; }
  void SetPatterns(TColor, TColor) override { ++patterns; }
  const TBitmap32* CurrentImage() override { return &image; }
};

TEST_F(PaletteWindows, LivePicksReachTheDocumentAndCountTheirUses) {
  FakeLink link;
  link.image.SetSize(4, 2);
  link.image.Clear(0xFFFF0000u);
  link.image.SetPixel(0, 0, 0xFF00FF00u);
  SetPaletteLink(&link);
  TColorPalette p;
  p.SetColorCount(257);
  // A right-button pick from the true-colour picture's red swatch (second row, second swatch).
  p.PaintBoxMouseDown(Qt::RightButton, 30, 125);
  p.PictureMouseUp(Qt::RightButton, 30, 125);
  EXPECT_EQ(link.right, clRed);
  EXPECT_EQ(p.NeoBtn1->Color2(), clRed);
  EXPECT_GT(link.patterns, 0);
  EXPECT_EQ(p.Label9->text(), "This color used 7 times");
  // Without ApplyToDocument the document keeps its colours.
  TColorPalette q;
  q.ApplyToDocument = false;
  q.SetColorCount(257);
  q.PaintBoxMouseDown(Qt::LeftButton, 50, 105);
  q.PictureMouseUp(Qt::LeftButton, 50, 105);
  EXPECT_EQ(link.left, clBlack);
}

TEST_F(PaletteWindows, EditorOperations) {
  TColorForm form(256);
  form.CurrentIndex = 10;
  const PaletteEntry e11 = At(11);
  form.BitBtn1Click();
  EXPECT_EQ(At(10), At(11));
  EXPECT_EQ(At(12), e11);

  TColorForm four(16);
  EXPECT_EQ(four.GridColumns, 4);
  EXPECT_TRUE(four.BitBtn3->isHidden());
  four.BitBtn2Click();
  EXPECT_EQ(At(7), (PaletteEntry{0xC0, 0xC0, 0xC0, 0}));
  EXPECT_EQ(At(8), (PaletteEntry{0x80, 0x80, 0x80, 0}));
  EXPECT_EQ(At(200), (PaletteEntry{200, 200, 200, 0}));

  // Gradients: the From colour lands on the lower index.
  PaletteEntries entries{};
  PaletteGradientEntries(entries, 100, 16, clRed, clBlue);
  EXPECT_EQ(entries[16], (PaletteEntry{255, 0, 0, 0}));
  EXPECT_EQ(entries[100], (PaletteEntry{0, 0, 255, 0}));
  entries = PaletteEntries{};
  PaletteGradientEntries(entries, 50, 50, clLime, clBlue);
  EXPECT_EQ(entries[50], (PaletteEntry{0, 255, 0, 0}));
  EXPECT_EQ(entries[51], (PaletteEntry{}));

  // Without a document the editor takes the 256-colour layout.
  TColorForm none(0);
  EXPECT_EQ(none.GridColumns, 16);
  EXPECT_EQ(none.CellSize, 10);
}

TEST_F(PaletteWindows, SixteenColourDocumentsGetTheDefaultTableAfterTheirOwn) {
  TColorForm form(16);
  form.SetColorCount(256);
  for (int i = 16; i < 32; ++i) EXPECT_EQ(At(i), Default256Palette()[size_t(i - 16)]) << i;
  EXPECT_EQ(form.GridColumns, 16);
}

TEST_F(PaletteWindows, CancelRestoresEveryEntryAndOkKeepsTheEdits) {
  const PaletteEntries before = AppPalette()->entries;
  {
    TColorForm form(256);
    form.BitBtn2Click();
    form.CurrentIndex = 3;
    form.BitBtn1Click();
    form.CancelBtnClick();
  }
  EXPECT_EQ(AppPalette()->entries, before);
  TColorForm form(256);
  form.BitBtn2Click();
  form.OkBtnClick();
  EXPECT_EQ(form.SavedPalette.entries[200], (PaletteEntry{200, 200, 200, 0}));
}

TEST_F(PaletteWindows, SaveAsksBeforeOverwritingAndLoadGoesByExtension) {
  TempDir dir;
  TColorForm form(256);
  std::string target = dir.File("mine.pal");
  int asked = 0;
  form.ChooseFile = [&](bool) { return std::optional<std::string>(target); };
  form.AskYesNoCancel = [&](const std::string& caption, const std::string& text) {
    ++asked;
    EXPECT_EQ(caption, "Save Palette");
    EXPECT_EQ(text, target + " already exists, Overwrite?");
    return 7;  // No
  };
  form.SavePalClick();
  EXPECT_EQ(asked, 0);
  const std::vector<uint8_t> written = ReadBytes(target);
  form.BitBtn2Click();
  form.SavePalClick();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadBytes(target), written) << "No writes nothing";

  // A .LUT goes to the lookup-table reader.
  target = dir.File("t.LUT");
  WriteText(target, "5 1 2 3\n");
  form.LoadPalClick();
  EXPECT_EQ(At(5), (PaletteEntry{1, 2, 3, 0}));
  EXPECT_EQ(At(6), PaletteEntry{});
}

// Overwrite? Yes replaces a writable file, never a read-only one, whoever runs the program. Image >
// Change Color Depth > 256 User Defined Colors, Save Palette onto a read-only file: the refusal
// is told with the access-denied message, the window stays with the palette the user made, and
// its OK gives the document that palette. A damaged palette file is told the same way on Load.
TEST_F(PaletteWindows, SavingOntoAReadOnlyFileKeepsTheWindowAndItsPalette) {
  ScriptedMessages messages;
  TempDir dir;
  const std::string target = dir.File("ro.pal");
  WriteText(target, "JASC-PAL\r\n0100\r\n2\r\n1 2 3\r\n4 5 6\r\n");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  const std::vector<uint8_t> before = ReadBytes(target);
  const std::string damaged = dir.File("damaged.pal");
  WriteText(damaged, "RIFF");

  TMainForm form({"tessarine"});
  ShowWithPaletteWindows(form);
  auto* child = dynamic_cast<TChildForm*>(form.NewFile("", 32, 32, 4, 1));
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();

  bool shown = false, stayed = false;
  int asked = 0;
  PaletteEntries made{};
  QTimer::singleShot(0, &form, [&] {
    auto* window = qobject_cast<TColorForm*>(QApplication::activeModalWidget());
    if (!window) return;
    shown = true;
    window->BitBtn2Click();  // a palette of the user's own: all greys
    made = AppPalette()->entries;
    // Save Palette's own file dialog, the name typed in; the load is given its file.
    const auto own = window->ChooseFile;
    window->ChooseFile = [&, own](bool save) { return save ? own(true) : std::optional<std::string>(damaged); };
    QTimer::singleShot(0, window, [&] {
      auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!files) return;
      // Any question of the file dialog's own is counted and answered Yes.
      QTimer::singleShot(0, files, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          ++asked;
          box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
        }
      });
      files->selectFile(QString::fromStdString(target));
      static_cast<QDialog*>(files)->accept();  // Save, as the dialog's button does
    });
    window->AskYesNoCancel = [&](const std::string&, const std::string&) { return ++asked, int(mrYes); };
    QTest::mouseClick(window->SavePal, Qt::LeftButton);
    QTest::mouseClick(window->LoadPal, Qt::LeftButton);
    QApplication::processEvents();
    stayed = window->isVisible() && AppPalette()->entries == made;
    QTest::mouseClick(window->OkBtn, Qt::LeftButton);
  });
  form.RunCommand("N256UserDefinedColors1");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(stayed) << "the window went, or its palette changed";
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(messages.alerts.size(), 2u);
  EXPECT_EQ(messages.alerts[0].text.rfind("Access denied! The file is set to Read Only", 0), 0u)
      << messages.alerts[0].text;
  EXPECT_EQ(messages.alerts[1].text.rfind("Disk read error! File may be damaged.", 0), 0u) << messages.alerts[1].text;
  EXPECT_EQ(ReadBytes(target), before);
  EXPECT_EQ(child->doc.DocPalette.entries[200], made[200]);
  EXPECT_EQ(made[200], (PaletteEntry{200, 200, 200, 0}));
  for (DocumentWindow* d : form.DocumentWindows()) d->SetCloseAnswered(true);

  // Made writable again, the same answer saves.
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  TColorForm again(256);
  again.ChooseFile = [&](bool) { return std::optional<std::string>(target); };
  again.AskYesNoCancel = [&](const std::string&, const std::string&) { return int(mrYes); };
  again.SavePalClick();
  EXPECT_NE(ReadBytes(target), before);
}

// Preferences > Set Default Palette where the palette cannot be stored (a folder in the file's
// place): the refusal is told and the Preferences window stays.
TEST_F(PaletteWindows, ADefaultPaletteThatCannotBeStoredKeepsThePreferences) {
  ScriptedMessages messages;
  const std::string file = UserDefaultPaletteFile();
  std::filesystem::create_directories(file);
  TMainForm form({"tessarine"});
  ShowWithPaletteWindows(form);
  bool stayed = false;
  QTimer::singleShot(0, &form, [&] {
    auto* prefs = qobject_cast<TPrefForm*>(QApplication::activeModalWidget());
    if (!prefs) return;
    QTimer::singleShot(0, prefs, [] {
      if (auto* palette = qobject_cast<TColorForm*>(QApplication::activeModalWidget()))
        QTest::mouseClick(palette->OkBtn, Qt::LeftButton);
    });
    QTest::mouseClick(prefs->ResetPal, Qt::LeftButton);
    stayed = prefs->isVisible();
    QTest::mouseClick(prefs->BitBtn5, Qt::LeftButton);
  });
  form.RunCommand("SetPreferences1");
  std::filesystem::remove_all(file);
  EXPECT_TRUE(stayed) << "the Preferences window went";
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_NE(messages.alerts[0].text.find("Default.pal"), std::string::npos) << messages.alerts[0].text;
}

TEST_F(PaletteWindows, AcceleratorCaptionsShowNoAmpersand) {
  for (int colors : {16, 256}) {
    TColorForm form(colors);
    EXPECT_EQ(LabelsShowingAmpersand(form), std::vector<std::string>{}) << colors;
    // Each bar's key moves to that bar.
    std::map<QString, QWidget*> buddies;
    for (QLabel* l : form.findChildren<QLabel*>()) buddies[l->text()] = l->buddy();
    EXPECT_EQ(buddies["&Red:"], form.RedBar);
    EXPECT_EQ(buddies["&Green:"], form.GreenBar);
    EXPECT_EQ(buddies["&Blue:"], form.BlueBar);
    EXPECT_EQ(buddies["Bright&ness:"], form.BrightBar);
  }
}

// Preferences > Interface: the "Trans Color" drop-down opens over the modal dialog and takes
// real clicks (delivered as the window system delivers them, so a window the dialog blocks gets
// none): a swatch, then the close box; OK stores the paper colour.
TEST_F(PaletteWindows, PreferencesColourDropDownTakesClicksOverTheModalDialog) {
  ScriptedMessages messages;
  TMainForm form({"tessarine"});
  ShowWithPaletteWindows(form);
  form.PaperColor = 0xFFFFFFFFu;

  bool dropped = false, closedByClick = false;
  TColor32 shownInDialog = 0;
  QTimer::singleShot(0, &form, [&] {
    auto* prefs = qobject_cast<TPrefForm*>(QApplication::activeModalWidget());
    if (!prefs) return;
    for (int i = 0; i < prefs->PageControl1->count(); ++i)
      if (prefs->PageControl1->tabText(i).startsWith("Interface")) prefs->PageControl1->setCurrentIndex(i);
    QTimer::singleShot(0, prefs, [&] {
      TColorPalette* drop = TColorPalette::Instance();
      if (!drop || !drop->isVisible()) return;
      dropped = true;
      QWindow* window = drop->windowHandle();
      // The red swatch of the true-colour picture, then the close box.
      QTest::mouseClick(window, Qt::LeftButton, {}, drop->NeoImage1->mapTo(drop, QPoint(30, 125)));
      QTest::mouseClick(window, Qt::LeftButton, {}, drop->spSkinSpeedButton1->geometry().center());
      QApplication::processEvents();
      closedByClick = drop->ModalResult() == mrOk;
      // Clicks that went nowhere leave the drop-down up; it goes so the test can end.
      if (!closedByClick) drop->SetModalResult(mrCancel);
    });
    QTest::mouseClick(prefs->FontStyleButton, Qt::LeftButton);
    shownInDialog = prefs->PaperColor();
    QTest::mouseClick(prefs->BitBtn1, Qt::LeftButton);
  });
  form.RunCommand("SetPreferences1");
  ASSERT_TRUE(dropped);
  EXPECT_TRUE(closedByClick);
  EXPECT_EQ(shownInDialog, 0xFFFF0000u);
  EXPECT_EQ(form.PaperColor, 0xFFFF0000u);
}

// The colour bar's recent-colours box shows the colour the user took. AppPaletteSize follows
// the active document (256 or 16 after New or Open, whatever the display), so a box painted
// with the nearest program-palette entry showed another colour than the one typed into the
// drop-down: the default table's (55, 255, 55) or a colour cube's (0, 204, 102) for
// (12, 200, 77).
TEST(RecentColoursBox, ShowsTheExactColourTakenThroughTheDropDown) {
  struct Case {
    const char* what;
    int displayBits;
    int colorIndex;    // of the New dialog's colour list
    bool cubePalette;  // a document opened with a palette holding a 6 x 6 x 6 cube
    QRgb nearest;      // the program-palette entry nearest to the colour taken
  };
  const QRgb taken = qRgb(12, 200, 77);
  struct Restore {
    ~Restore() {
      SetDisplayBitsPerPixel(0);
      StartAppPalette();
    }
  } restore;
  for (const Case& c : {Case{"true-colour display", 24, 3, false, qRgb(55, 255, 55)},
                        Case{"256-colour display, cube palette", 8, 2, true, qRgb(0, 204, 102)},
                        Case{"16-colour document", 24, 1, false, qRgb(0, 128, 128)}}) {
    SCOPED_TRACE(c.what);
    Default256Palette() = BuiltInDefault256Palette();
    SetDisplayBitsPerPixel(c.displayBits);
    StartAppPalette();
    {
      ScriptedMessages messages;
      TMainForm form({"tessarine"});
      TDocumentCommands& commands = ShowWithPaletteWindows(form);
      TChildForm* child = commands.NewFile("swatch", 16, 16, c.colorIndex, nkMultiIcon);
      ASSERT_NE(child, nullptr);
      if (c.cubePalette) {
        child->doc.DocPalette = StandardPalette256();
        SetAppPaletteEntries(child->doc.DocPalette.entries, 256);
      }
      QApplication::processEvents();
      ASSERT_LE(AppPaletteSize(), 256);
      ASSERT_EQ(AppPalette()->Color32(AppPalette()->NearestIndex(0xFF0CC84Du)) | 0xFF000000u, c.nearest);

      // The colour bar's palette button, then the three numbers typed into the drop-down.
      bool typed = false;
      QTimer::singleShot(0, &form, [&] {
        TColorPalette* drop = TColorPalette::Instance();
        if (!drop) return;
        for (auto [edit, text] : {std::pair{drop->RedEdit, "12"}, {drop->GreenEdit, "200"}, {drop->BlueEdit, "77"}}) {
          edit->selectAll();
          QTest::keyClicks(edit, text);
        }
        typed = true;
        drop->spSkinSpeedButton1->click();
      });
      ASSERT_TRUE(form.ColorBar->SpeedButton1->isEnabled());
      form.ColorBar->SpeedButton1->click();
      ASSERT_TRUE(typed);
      ASSERT_EQ(form.RecentColors[0], 0xFF0CC84Du);
      QApplication::processEvents();

      auto count = [](const QImage& shot, QRgb colour) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
          for (int x = 0; x < shot.width(); ++x) n += shot.pixel(x, y) == colour;
        return n;
      };
      const QImage box = form.ComboBox2->grab().toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_GE(count(box, taken), 100) << "closed box";
      EXPECT_EQ(count(box, c.nearest), 0) << "closed box";
      const QImage item = form.ComboBox2->itemIcon(0).pixmap(24, 12).toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_EQ(count(item, taken), 24 * 12) << "list item";
      child->doc.Modified = false;
    }
    QApplication::processEvents();
  }
}

}  // namespace

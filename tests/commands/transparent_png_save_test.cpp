// A transparent PNG saved from one image of a multi-image icon holds that image's colours, with
// only the paper-coloured (transparent) pixels clear: through Save As in both file selectors
// and through Ctrl+S, with each image current, with optimised palettes, read back by Pillow.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "browse/save_option_strip.h"
#include "browse/selector_dialog.h"
#include "commands/file_choosers.h"
#include "commands/formats_bridge.h"
#include "commands/save_dialogs.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/image_strip.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/main_form.h"
#include "tests/commands/save_road.h"
#include "tests/formats/pil_pictures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr TColor32 kBlue = 0xFF0000FFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kWhite = 0xFFFFFFFFu,
                   kPurple = 0xFF800080u, kCyan = 0xFF00FFFFu, kClear = 0x00FFFFFFu;

// The three images: 16 x 16 blue with a red square, 32 x 32 green and white, 48 x 48 purple
// and cyan; each has a clear 2 x 2 corner.
TColor32 FixturePixel(int image, int x, int y) {
  if (x < 2 && y < 2) return kClear;
  switch (image) {
    case 0:
      return x >= 4 && x < 12 && y >= 4 && y < 12 ? kRed : kBlue;
    case 1:
      return x < 16 ? kGreen : kWhite;
    default:
      return (y / 6) % 2 ? kCyan : kPurple;
  }
}

const int kSides[] = {16, 32, 48};

void WriteThreeImageIcon(const std::string& file, int colors) {
  Document made;
  LogPalette palette = StandardPalette16();  // holds every colour above
  if (colors == 256) {
    palette.count = 256;
    for (int i = 16; i < 256; ++i) palette.entries[size_t(i)] = {uint8_t(i), uint8_t(i / 2), uint8_t(255 - i), 0};
  }
  for (int k = 0; k < 3; ++k) {
    tMultiRec& img = made.AddImage(kSides[k], kSides[k], colors);
    img.Palette = palette;
    for (int y = 0; y < kSides[k]; ++y)
      for (int x = 0; x < kSides[k]; ++x) img.Image.SetPixel(x, y, FixturePixel(k, x, y));
  }
  WriteDocumentFile(made, file);
}

// Pillow's reading of the PNG against the picture it should hold: clear where the picture is
// clear, else its colour, opaque. Returns how many pixels differ.
int DifferingPixels(const std::string& png, const std::function<TColor32(int, int)>& expected, int side) {
  const TPilPicture read = DecodeWithPil(png);
  EXPECT_TRUE(read.Error.empty()) << read.Error;
  if (!read.Error.empty()) return -1;
  EXPECT_EQ(read.Rgba.Width(), side);
  EXPECT_EQ(read.Rgba.Height(), side);
  if (read.Rgba.Width() != side || read.Rgba.Height() != side) return -1;
  int differing = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const TColor32 want = expected(x, y), got = read.Rgba.Pixel(x, y);
      const bool same = AlphaOf(want) == 0 ? AlphaOf(got) == 0 : got == want;
      if (!same && differing++ == 0)
        ADD_FAILURE() << png << " at " << x << "," << y << ": " << std::hex << got << " instead of " << want;
    }
  return differing;
}

class TransparentPngSave : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    RegIniFile(kSettingsKey).EraseSection("Browser");
    SetDocumentDialogRunner([this](QDialog& d) {
      // "Save Options": keep "Optimize Palette".
      if (auto* options = qobject_cast<TMediaform*>(&d)) {
        options->spSkinCheckRadioBox2->setChecked(true);
        ++paletteQuestions;
      }
      return int(mrOk);
    });
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    form->UseMFStyle = Enhanced();
    form->OptPal = false;
    form->PalPrompt = true;
    form->SaveImageDir = dir.Path();
    ShowSaveTestWindow(*form);
    messages.defaultAnswer = mrYes;  // "PNG Format", "Save the current image only?", "Replace existing"
  }
  void TearDown() override {
    SetDocumentDialogRunner(nullptr);
    CloseSaveTestWindow(form);
  }
  bool Enhanced() const { return GetParam(); }

  TChildForm* Open(const std::string& file, int current) {
    form->OpenImageFile(file, std::vector<int>(901, -1));
    QApplication::processEvents();
    auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
    if (!child) return nullptr;
    child->PaintBox3->OnClick(current);  // the image strip
    QApplication::processEvents();
    return child;
  }

  // File > Save As, the name typed into the file selector the settings choose; the program's
  // own selector takes "Make Image Transparent" from its option strip, the other is answered
  // by the "PNG Format" question.
  void SaveAs(const std::string& png) {
    if (!Enhanced()) {
      SaveAsInPictureSelector(*form, png);
      return;
    }
    SetFileChooserRunner([png](QDialog& d) {
      auto* save = dynamic_cast<TSaveSelectorDialog*>(&d);
      EXPECT_NE(save, nullptr);
      if (!save || !save->OptionStrip()) return int(QDialog::Rejected);
      save->show();
      save->FName->setText(QString::fromStdString(fs::path(png).filename().string()));
      save->OptionStrip()->spSkinCheckRadioBox1->setChecked(true);  // "Make Image Transparent"
      save->accept();
      return save->result();
    });
    form->RunCommand("SaveAs1");
    QApplication::processEvents();
    SetFileChooserRunner(nullptr);
  }

  // The paint brush's variant menu on its tool-list arrow.
  void ChoosePencil() {
    for (QToolButton* b : form->ToolListButtons)
      if (b->objectName() == "SpeedButton7" && b->menu())
        for (QAction* a : b->menu()->actions())
          if (a->text() == "Pencil") a->trigger();
    form->LineWidth = 1;
    QApplication::processEvents();
  }

  TempDir dir;
  ScriptedMessages messages;
  TMainForm* form = nullptr;
  int paletteQuestions = 0;
};

TEST_P(TransparentPngSave, SaveAsWritesTheCurrentImagesColours) {
  for (int colors : {16, 256}) {
    const std::string icon = dir.File("three" + std::to_string(colors) + ".ico");
    WriteThreeImageIcon(icon, colors);
    for (int current = 0; current < 3; ++current) {
      SCOPED_TRACE(std::to_string(colors) + " colours, image " + std::to_string(current));
      TChildForm* child = Open(icon, current);
      ASSERT_NE(child, nullptr);
      ASSERT_EQ(child->doc.ImageCount(), 3);
      ASSERT_EQ(child->doc.Canvas.Width(), kSides[current]);
      const std::string png = dir.File("saved" + std::to_string(colors) + "_" + std::to_string(current) + ".png");
      const int asked = paletteQuestions;
      SaveAs(png);
      ASSERT_TRUE(fs::exists(png)) << (messages.alerts.empty() ? "" : messages.alerts.back().text);
      EXPECT_EQ(paletteQuestions, asked + 1) << "the palette question was answered";
      EXPECT_EQ(DifferingPixels(
                    png, [current](int x, int y) { return FixturePixel(current, x, y); }, kSides[current]),
                0);
      child->doc.Modified = false;
      form->MDIArea()->closeAllSubWindows();
      QApplication::processEvents();
    }
  }
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
}

// After Save As to a PNG the document still holds every image: Ctrl+S writes the one shown.
TEST_P(TransparentPngSave, CtrlSWritesTheImageShownNow) {
  const std::string icon = dir.File("three.ico");
  WriteThreeImageIcon(icon, 16);
  TChildForm* child = Open(icon, 2);
  ASSERT_NE(child, nullptr);
  const std::string png = dir.File("shown.png");
  SaveAs(png);
  ASSERT_TRUE(fs::exists(png));

  for (int current : {0, 1}) {
    SCOPED_TRACE(current);
    child->PaintBox3->OnClick(current);
    // A black pencil line in row 8 makes something to save.
    ChoosePencil();
    child->SetMagnification(1);
    child->PaintBox1MouseDown(Qt::LeftButton, 0, 3, 8);
    child->PaintBox1MouseMove(Qt::NoModifier, 10, 8);
    child->PaintBox1MouseUp(Qt::LeftButton, 0, 10, 8);
    QApplication::processEvents();
    ASSERT_TRUE(form->MenuItem("Save1")->isEnabled());
    const size_t questions = messages.questions.size();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form, kTestPatienceMs));
    QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(child->DocumentModified());
    bool askedOne = false;
    for (size_t i = questions; i < messages.questions.size(); ++i)
      if (messages.questions[i].text.find("Save the current image only?") != std::string::npos) askedOne = true;
    EXPECT_TRUE(askedOne);
    const TBitmap32& canvas = child->doc.Canvas;
    EXPECT_EQ(
        DifferingPixels(
            png, [&](int x, int y) { return y == 8 ? canvas.Pixel(x, y) | 0xFF000000u : FixturePixel(current, x, y); },
            kSides[current]),
        0);
    EXPECT_EQ(canvas.Pixel(5, 8), 0xFF000000u) << "the line was drawn";
  }
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
}

// A 256-colour image of 256 distinct colours, none the paper colour: the palette beside the
// paper colour has room for 255, so only the nearest two colours may share an entry. Every
// pixel keeps its colour within one level, and at least 255 colours stay distinct.
TEST_P(TransparentPngSave, AFullPaletteLosesAtMostItsNearestPair) {
  const std::string icon = dir.File("ramp.ico");
  fs::copy_file(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_ico/ramp_256.ico", icon);
  TChildForm* child = Open(icon, 0);
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->doc.ImageCount(), 3);
  ASSERT_EQ(child->doc.Canvas.Width(), 16);
  ASSERT_EQ(child->doc.DepthIndex, 2);
  const std::string png = dir.File("ramp.png");
  SaveAs(png);
  ASSERT_TRUE(fs::exists(png)) << (messages.alerts.empty() ? "" : messages.alerts.back().text);
  EXPECT_EQ(paletteQuestions, 1) << "Optimize Palette was kept";
  const TPilPicture read = DecodeWithPil(png);
  ASSERT_TRUE(read.Error.empty()) << read.Error;
  ASSERT_EQ(read.Rgba.Width(), 16);
  std::set<TColor32> colours;
  int worst = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int i = y * 16 + x;  // the ramp's colour (i, 255 - i, 64 + i / 2)
      const TColor32 got = read.Rgba.Pixel(x, y);
      ASSERT_EQ(AlphaOf(got), 255) << x << "," << y;
      worst = std::max(
          {worst, std::abs(RedOf(got) - i), std::abs(GreenOf(got) - (255 - i)), std::abs(BlueOf(got) - (64 + i / 2))});
      colours.insert(got);
    }
  EXPECT_LE(worst, 1);
  EXPECT_GE(colours.size(), 255u);
  EXPECT_TRUE(messages.alerts.empty()) << messages.alerts.front().text;
}

INSTANTIATE_TEST_SUITE_P(BothSelectors, TransparentPngSave, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "SaveSelector" : "PictureDialog");
                         });

}  // namespace

// A picture with alpha made into an icon through the import window: OK, "+" (a new icon and an
// open one) and " Edit", at every colour choice, cut and scaled. The icon is saved as a user
// saves it (File > Save As) and Pillow reads the file: what the user saw transparent stays
// transparent, a 32-bit icon keeps the soft edge, and no pixel shows the colour the picture
// hides under alpha 0. "+" into an open document leaves it changed, so Close asks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "commands/document_commands.h"
#include "common/sr_checkbox.h"
#include "editor/child_form.h"
#include "publish/bitmap_form.h"
#include "publish/publish_commands.h"
#include "tests/commands/save_road.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/formats/pil_pictures.h"
#include "tests/publish/main_with_documents.h"
#include "tests/support/test_support.h"

namespace {

// A 64 x 64 disc of one colour, radius 20 about the picture's middle, whose last 3 pixels fade
// out, on pixels of alpha 0 that hide opaque-looking green.
constexpr int kSide = 64;
constexpr double kRadius = 20.0, kFade = 3.0;
constexpr TColor32 kDisc = 0xFF1E78DCu, kHidden = 0x0000FF00u;

std::vector<uint8_t> DiscPng() {
  std::vector<uint32_t> argb;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const double d = std::hypot(x - 31.5, y - 31.5);
      const double cover = std::clamp((kRadius - d) / kFade, 0.0, 1.0);
      const uint32_t a = uint32_t(std::lround(255 * cover));
      argb.push_back(a == 0 ? kHidden : (a << 24) | (kDisc & 0xFFFFFFu));
    }
  return fixtures::PngBytes(kSide, kSide, argb);
}

// Where the disc lies in the image made: its middle and radius.
struct Placed {
  double cx, cy, radius;
};

// Pillow's reading against the disc: transparent a pixel and a half beyond the disc (where a
// scaled 32-bit image may keep the filter's faint ripple), opaque and the disc's colour two
// pixels and a half inside the fade, every visible pixel the disc's colour (with two colours it may be black,
// what the window's OK makes of a dark blue), alpha only 0 or 255 unless the image keeps alpha,
// and then a soft edge. Empty when all hold, else the first fault.
std::string Judge(const std::string& file, const Placed& p, int side, bool keepsAlpha, bool twoColours) {
  const TPilPicture read = DecodeWithPil(file);
  if (!read.Error.empty()) return read.Error;
  if (read.Rgba.Width() != side || read.Rgba.Height() != side)
    return "read " + std::to_string(read.Rgba.Width()) + " x " + std::to_string(read.Rgba.Height());
  const double scale = p.radius / kRadius;
  int soft = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const TColor32 c = read.Rgba.Pixel(x, y);
      const uint8_t a = AlphaOf(c);
      const double d = std::hypot(x - p.cx, y - p.cy);
      const std::string at = " at " + std::to_string(x) + "," + std::to_string(y);
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08X", c);
      if (d > p.radius + 1.5 && a > (keepsAlpha ? 8 : 0)) return std::string("visible beyond the disc: ") + hex + at;
      if (d < (kRadius - kFade) * scale - 2.5 && a != 255)
        return std::string("not opaque inside the disc: ") + hex + at;
      if (a == 0) continue;
      if (a != 255) ++soft;
      if (!keepsAlpha && a != 255) return std::string("soft alpha in an image with a mask: ") + hex + at;
      const auto far = [c](TColor32 colour) {
        return std::max({std::abs(int(RedOf(c)) - int(RedOf(colour))), std::abs(int(GreenOf(c)) - int(GreenOf(colour))),
                         std::abs(int(BlueOf(c)) - int(BlueOf(colour)))});
      };
      if (far(kDisc) > 2 && !(twoColours && far(0xFF000000u) == 0))
        return std::string("a colour the picture does not show: ") + hex + at;
    }
  if (keepsAlpha && soft < 20) return "only " + std::to_string(soft) + " soft pixels";
  return "";
}

struct ImportTransparency : ::testing::Test {
  TempDir dir;
  MainWithDocuments main{{}};
  TDocumentCommands* commands = nullptr;
  std::string disc;

  void SetUp() override {
    ASSERT_TRUE(HaveProgram("/usr/bin/python3"));
    main.form->PaperColor = 0xFFFFFFFFu;
    main.form->UseMFStyle = false;  // the picture file selector
    main.form->PalPrompt = false;
    main.form->OptPal = false;
    main.form->SaveBackUp = false;
    main.form->SaveImageDir = dir.Path();
    InstallImportWindow(*main.form);
    commands = main.form->findChild<TDocumentCommands*>();
    ASSERT_NE(commands, nullptr);
    disc = dir.File("disc.png");
    WriteBytes(disc, DiscPng());
  }
  void TearDown() override { TBitMapForm::SetRunner(nullptr); }

  // Opens the disc with `script` answering the window; back with the document made or changed.
  TChildForm* Open(std::function<int(TBitMapForm&)> script) {
    TBitMapForm::SetRunner(std::move(script));
    main.form->OpenImageFile(disc, std::vector<int>(901, -1));
    QApplication::processEvents();
    TBitMapForm::SetRunner(nullptr);
    return dynamic_cast<TChildForm*>(main.form->ActiveDocument());
  }
};

// Size 48, the colour choice and the scaling as the user sets them; the cut frame sits on the
// disc, 8 pixels in.
void Choose(TBitMapForm& w, int colours, bool scale) {
  w.ComboBox1->setCurrentIndex(3);  // "48 x 48"
  w.ComboBox1Change();
  w.ComboBox2->setCurrentIndex(colours);
  w.ComboBox2Change();
  w.SRCheckBox2->SetChecked(scale);
  w.SRCheckBox2Click();
  if (!scale) w.SetFramePos(8, 8);
}

TEST_F(ImportTransparency, OkAndPlusKeepWhatTheUserSawTransparentAtEveryColourChoice) {
  const char* choices[] = {"2", "16", "256", "16M", "32bit"};
  for (const bool plus : {false, true})
    for (const bool scale : {false, true})
      for (int colours = 0; colours < 5; ++colours) {
        const std::string name =
            std::string(plus ? "plus" : "ok") + (scale ? "-scaled-" : "-cut-") + choices[colours] + ".ico";
        SCOPED_TRACE(name);
        TChildForm* made = Open([&](TBitMapForm& w) {
          Choose(w, colours, scale);
          if (!plus) return int(irOk);
          w.ComboBox3->setCurrentIndex(0);  // "New Icon Window"
          w.SpeedButton2Click();
          return int(irCancel);
        });
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->doc.Canvas.Width(), 48);
        SaveAsInPictureSelector(*main.form, name);
        // Scaled, the disc shrinks with the picture (63 pixels onto 47); cut, it keeps its size.
        const Placed placed = scale ? Placed{23.5, 23.5, kRadius * 47.0 / 63.0} : Placed{23.5, 23.5, kRadius};
        EXPECT_EQ(Judge(dir.File(name), placed, 48, colours == 4, colours == 0), "");
      }
  EXPECT_TRUE(main.messages.alerts.empty()) << main.messages.alerts.front().text;
}

TEST_F(ImportTransparency, EditKeepsThePicturesAlpha) {
  TChildForm* made = Open([](TBitMapForm&) { return int(irEdit); });
  ASSERT_NE(made, nullptr);
  SaveAsInPictureSelector(*main.form, "edit.ico");
  EXPECT_EQ(Judge(dir.File("edit.ico"), Placed{31.5, 31.5, kRadius}, kSide, true, false), "");
  made->doc.Modified = false;
}

// "+" into an open icon adds an image: the icon is changed, its Save offered, and Close asks
// before anything is lost; the file stays as it was until the user saves.
TEST_F(ImportTransparency, PlusIntoAnOpenIconLeavesItChanged) {
  const std::string icon = dir.File("b.ico");
  fixtures::BmpImage image(16, 16, 32);
  for (int i = 0; i < 256; ++i) image.pixels.push_back(0xFFC08040u), image.andBits.push_back(0);
  WriteBytes(icon, fixtures::IconFile(1, {fixtures::MakeEntry(image)}));
  const std::vector<uint8_t> before = ReadBytes(icon);
  main.form->OpenImageFile(icon, std::vector<int>(901, -1));
  QApplication::processEvents();
  auto* target = dynamic_cast<TChildForm*>(main.form->ActiveDocument());
  ASSERT_NE(target, nullptr);
  ASSERT_FALSE(target->doc.Modified);
  Open([&](TBitMapForm& w) {
    Choose(w, 4, true);
    const int item = w.ComboBox3->findText("b.ico (ICO)");
    EXPECT_GT(item, 0);
    w.ComboBox3->setCurrentIndex(item);
    w.SpeedButton2Click();
    return int(irCancel);
  });
  EXPECT_EQ(target->doc.ImageCount(), 2);
  EXPECT_TRUE(target->doc.Modified);
  target->Activate();
  QApplication::processEvents();
  ASSERT_NE(main.form->ToolButton(3), nullptr);
  EXPECT_TRUE(main.form->ToolButton(3)->isEnabled()) << "Save";
  main.messages.defaultAnswer = mrCancel;
  const size_t asked = main.messages.questions.size();
  EXPECT_FALSE(target->FormCloseQuery());
  ASSERT_EQ(main.messages.questions.size(), asked + 1);
  EXPECT_EQ(main.messages.questions.back().caption, "Save Icon");
  EXPECT_EQ(ReadBytes(icon), before);
  target->doc.Modified = false;
}

// One Undo after "+" into an open icon takes the added image away: the icon is as it was
// before "+", every pixel, and its own history still undoes its own strokes.
TEST_F(ImportTransparency, UndoAfterPlusIntoAnOpenIconRemovesTheAddedImage) {
  const std::string icon = dir.File("u.ico");
  fixtures::BmpImage image(16, 16, 32);
  for (int i = 0; i < 256; ++i) image.pixels.push_back(0xFFC08040u), image.andBits.push_back(0);
  WriteBytes(icon, fixtures::IconFile(1, {fixtures::MakeEntry(image)}));
  main.form->OpenImageFile(icon, std::vector<int>(901, -1));
  QApplication::processEvents();
  auto* target = dynamic_cast<TChildForm*>(main.form->ActiveDocument());
  ASSERT_NE(target, nullptr);
  // A stroke of the user's own, so the icon's image has a history the added one must not take.
  target->doc.Canvas.SetPixel(3, 4, 0xFF0000FFu);
  target->PushUndo();
  target->StoreCurrentImage();
  const TBitmap32 own(target->doc.Images.Head()->Image);
  Open([&](TBitMapForm& w) {
    Choose(w, 4, true);
    w.ComboBox3->setCurrentIndex(w.ComboBox3->findText("u.ico (ICO)"));
    w.SpeedButton2Click();
    return int(irCancel);
  });
  ASSERT_EQ(target->doc.ImageCount(), 2);
  EXPECT_EQ(target->doc.CurrentIndex(), 0) << "the added image is shown";
  EXPECT_EQ(target->doc.Canvas.Width(), 48);

  target->Undo();
  ASSERT_EQ(target->doc.ImageCount(), 1) << "Undo left the added image (or a copy of the other one)";
  EXPECT_EQ(target->doc.Canvas.Width(), 16);
  EXPECT_TRUE(target->doc.Images.Head()->Image.EqualsBitmap(&own));
  EXPECT_TRUE(target->doc.Canvas.EqualsBitmap(&own));
  // The next Undo takes back the user's stroke.
  target->Undo();
  EXPECT_EQ(target->doc.Canvas.Pixel(3, 4), 0xFFC08040u);
  target->doc.Modified = false;
}

}  // namespace

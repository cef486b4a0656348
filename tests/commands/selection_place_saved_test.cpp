// Edit > Extract/Place Selected Area and Replicate Selected Area on icons and cursors with
// pixels under the mask, on a real main window: the rectangle selection tool drags the area,
// the Edit menu's items lift and place it (back where it was, or moved), File > Save As writes
// the file, and the file's bytes are parsed here (TXorAndImage) and compared pixel by pixel
// with what the picture must be.

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <filesystem>

#include "commands/save_dialogs.h"
#include "editor/child_form.h"
#include "editor/tools/scissor_tool.h"
#include "paint/bitmap_layer.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "tests/commands/save_road.h"
#include "tests/commands/tool_button_click.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/formats/icon_xor_and.h"
#include "tests/formats/masked_icon_pictures.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using masked::Px;

class SelectionPlaceSaved : public SavingMainWindowTest {
 protected:
  SelectionPlaceSaved() : SavingMainWindowTest(false) {}
  void AnswerSaveOptions(TMediaform& options) override {
    options.spSkinCheckRadioBox3->setChecked(true);  // the palette that came with the icon
  }

  TChildForm* Open(const std::string& file) {
    form->OpenImageFile(file, std::vector<int>(901, -1));
    QApplication::processEvents();
    auto* child = dynamic_cast<TChildForm*>(form->ActiveDocument());
    if (child) child->SetMagnification(1);
    QApplication::processEvents();
    return child;
  }
  void Choose(const char* tool, int tag) {
    QToolButton* b = form->ToolBoxButtons[tool];
    b->setProperty("Tag", tag);
    ClickToolButton(b);
  }
  // The rectangle selection tool dragged over r (image pixels, right and bottom inclusive).
  void Select(TChildForm& child, TRect r) {
    Choose("SelectorTool", svRectangle);
    child.PaintBox1MouseDown(Qt::LeftButton, 0, r.Left, r.Top);
    child.PaintBox1MouseMove(0, r.Right, r.Bottom);
    child.PaintBox1MouseUp(Qt::LeftButton, 0, r.Right, r.Bottom);
    QApplication::processEvents();
  }
  void Run(const char* command) {
    form->RunCommand(command);
    QApplication::processEvents();
  }
  void Close(TChildForm* child) {
    child->doc.Modified = false;
    child->SetCloseAnswered(true);
    child->close();
    QApplication::processEvents();
  }
};

// The picture after the area `from` (right and bottom exclusive) was lifted (leaving a
// transparent hole unless replicated) and put down moved by (dx, dy): opaque and inverting
// pixels of the area cover what is there; under its transparent pixels the picture stays.
masked::Picture Placed(const masked::Picture& p, TRect from, int dx, int dy, bool hole) {
  masked::Picture out = p;
  if (hole)
    for (int y = from.Top; y < from.Bottom; ++y)
      for (int x = from.Left; x < from.Right; ++x) out.Kind[size_t(y * p.Width + x)] = Px::Clear;
  for (int y = from.Top; y < from.Bottom; ++y)
    for (int x = from.Left; x < from.Right; ++x) {
      const int tx = x + dx, ty = y + dy;
      if (tx < 0 || ty < 0 || tx >= p.Width || ty >= p.Height || p.KindAt(x, y) == Px::Clear) continue;
      out.Kind[size_t(ty * p.Width + tx)] = p.KindAt(x, y);
      out.Index[size_t(ty * p.Width + tx)] = p.Index[size_t(y * p.Width + x)];
    }
  return out;
}

// 4 and 8 bits, an icon and a cursor, each area holding a block that inverts the screen and a
// transparent one; each lifted and placed back unmoved, and moved so that its transparent
// block lands on opaque pixels.
TEST_F(SelectionPlaceSaved, InvertingAndTransparentPixelsSurviveExtractAndReplicate) {
  struct Fixture {
    const char* name;
    masked::Picture picture;
    uint16_t type;
    TRect area;  // inclusive
    TPoint moved;
  };
  const Fixture fixtures[] = {
      {"mixed16.ico", masked::Mixed16(), 1, {3, 3, 8, 14}, {7, 1}},
      {"random200.ico", masked::Random200(), 1, {7, 7, 12, 24}, {14, 3}},
      {"random200.cur", masked::Random200(), 2, {7, 7, 12, 24}, {14, 3}},
  };
  ASSERT_EQ(form->OptionPanels->trackbar5->value(), 255) << "the default intensity";
  int n = 0;
  for (const Fixture& f : fixtures)
    for (const char* command : {"Extract1", "ReplicateSelectedArea1"})
      for (bool move : {false, true}) {
        const bool replicate = std::string(command) == "ReplicateSelectedArea1";
        SCOPED_TRACE(std::string(f.name) + " " + command + (move ? " moved" : " unmoved"));
        const std::string file = dir.File(std::to_string(n) + "-" + f.name);
        const std::string saved = dir.File(std::to_string(n++) + "-saved" + fs::path(f.name).extension().string());
        WriteBytes(file, masked::File(f.picture, f.type));
        TChildForm* child = Open(file);
        ASSERT_NE(child, nullptr);
        Select(*child, f.area);
        // Replicate stamps with the pointer down; a selection tool would place the copy at once.
        if (replicate) Choose("PointerTool", 0);
        Run(command);
        ASSERT_NE(child->FloatLayer, nullptr) << "nothing was lifted";
        if (move) {
          const TFloatRect l = child->FloatLayer->Location();
          const float dx = float(f.moved.X), dy = float(f.moved.Y);
          child->FloatLayer->SetLocation({l.Left + dx, l.Top + dy, l.Right + dx, l.Bottom + dy});
        }
        // Extract/Place puts the area down; Replicate stamps it and leaves it floating, so Save
        // As puts it down once more where it floats.
        Run(command);
        SaveAsInPictureSelector(*form, saved);
        ASSERT_TRUE(fs::exists(saved)) << (messages.alerts.empty() ? "" : messages.alerts.back().text);
        Close(child);
        const std::vector<TXorAndImage> read = ParseXorAnd(ReadBytes(saved));
        ASSERT_EQ(read.size(), 1u);
        const TRect from{f.area.Left, f.area.Top, f.area.Right + 1, f.area.Bottom + 1};
        const masked::Picture want =
            move ? Placed(f.picture, from, f.moved.X, f.moved.Y, !replicate) : f.picture;
        EXPECT_EQ(masked::FirstDifference(want, read[0]), "");
      }
}

// A 32-bit icon: a block of (255, 128, 0) at alpha 128 and a transparent block among opaque
// pixels. With the default intensity 255 a placed pixel keeps its alpha, unmoved or moved;
// under the transparent block the pixels stay as they were.
TEST_F(SelectionPlaceSaved, HalfTransparentPixelsOfA32BitIconKeepTheirAlpha) {
  constexpr int kSide = 24;
  auto inBlock = [](int x, int y, int top) { return x >= 4 && x < 8 && y >= top && y < top + 4; };
  std::vector<uint32_t> argb;
  fixtures::BmpImage image(kSide, kSide, 32);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const uint32_t c = inBlock(x, y, 4)    ? 0x80FF8000u
                         : inBlock(x, y, 12) ? 0x00000000u
                                             : 0xFF000000u | uint32_t(x * 10) << 16 | uint32_t(y * 10) << 8 | 0x33u;
      argb.push_back(c);
      image.pixels.push_back(c);
      image.andBits.push_back(c >> 24 == 0 ? 1 : 0);
    }
  const TRect area{3, 3, 8, 16};  // inclusive
  const TPoint moved{12, 2};
  ASSERT_EQ(form->OptionPanels->trackbar5->value(), 255) << "the default intensity";
  int n = 0;
  for (const char* command : {"Extract1", "ReplicateSelectedArea1"})
    for (bool move : {false, true}) {
      const bool replicate = std::string(command) == "ReplicateSelectedArea1";
      SCOPED_TRACE(std::string(command) + (move ? " moved" : " unmoved"));
      const std::string file = dir.File("soft" + std::to_string(n) + ".ico");
      const std::string saved = dir.File("soft" + std::to_string(n++) + "-saved.ico");
      WriteBytes(file, fixtures::IconFile(1, {fixtures::MakeEntry(image, 1, 32)}));
      TChildForm* child = Open(file);
      ASSERT_NE(child, nullptr);
      ASSERT_EQ(child->doc.DepthIndex, 4) << "a 32-bit document";
      Select(*child, area);
      if (replicate) Choose("PointerTool", 0);
      Run(command);
      ASSERT_NE(child->FloatLayer, nullptr) << "nothing was lifted";
      if (move) {
        const TFloatRect l = child->FloatLayer->Location();
        const float dx = float(moved.X), dy = float(moved.Y);
        child->FloatLayer->SetLocation({l.Left + dx, l.Top + dy, l.Right + dx, l.Bottom + dy});
      }
      Run(command);
      SaveAsInPictureSelector(*form, saved);
      ASSERT_TRUE(fs::exists(saved)) << (messages.alerts.empty() ? "" : messages.alerts.back().text);
      Close(child);
      const std::vector<TXorAndImage> read = ParseXorAnd(ReadBytes(saved));
      ASSERT_EQ(read.size(), 1u);
      ASSERT_EQ(read[0].BitCount, 32);
      // What each pixel must be: the picture, the hole, then the area where it was put.
      std::vector<uint32_t> want = argb;
      if (move) {
        if (!replicate)
          for (int y = area.Top; y <= area.Bottom; ++y)
            for (int x = area.Left; x <= area.Right; ++x) want[size_t(y * kSide + x)] = 0;
        for (int y = area.Top; y <= area.Bottom; ++y)
          for (int x = area.Left; x <= area.Right; ++x)
            if (argb[size_t(y * kSide + x)] >> 24 != 0)
              want[size_t((y + moved.Y) * kSide + x + moved.X)] = argb[size_t(y * kSide + x)];
      }
      int wrong = 0;
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
          const uint32_t w = want[size_t(y * kSide + x)];
          const int alpha = read[0].AlphaAt(x, y);
          const bool same = alpha == int(w >> 24) && (alpha == 0 || read[0].RgbAt(x, y) == (w & 0xFFFFFFu));
          if (!same && wrong++ < 3)
            ADD_FAILURE() << "at " << x << "," << y << ": " << std::hex << read[0].RgbAt(x, y) << " alpha " << std::dec
                          << alpha << ", wanted " << std::hex << w;
        }
      EXPECT_EQ(wrong, 0);
    }
}

}  // namespace

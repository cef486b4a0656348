// New documents from a picture: the hand-over from the import window's answer to the new
// document window, for every caller.

#include "commands/import_handover.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiSubWindow>
#include <QTabBar>
#include <algorithm>
#include <cmath>
#include <set>

#include "common/app_palette.h"
#include "editor/child_form.h"
#include "editor/ruler.h"
#include "paint/resample.h"
#include "tests/commands/command_window.h"

namespace {

// The import window's answer, scripted.
class TScriptedImport : public TImportWindow {
 public:
  explicit TScriptedImport(TImportChoice answer) : answer_(answer) {}
  int ShowModal(const TBitmap32& picture) override {
    shownWidth = picture.Width();
    // The presets have to be read before Choice is overwritten with the scripted answer, or the
    // test would see its own values instead of those the hand-over put in.
    presetColor = Choice.ColorIndex;
    presetSize = SizeIndex;
    const int result = answer_.Result;
    Choice = answer_;
    return result;
  }
  int shownWidth = -1, presetColor = -1, presetSize = -1;

 private:
  TImportChoice answer_;
};

// Records the colour commands instead of running them.
class TRecordedReduction : public TImportReduction {
 public:
  // Installs itself as the program-wide reduction for as long as it lives. The destructor clears
  // the slot instead of restoring an earlier one, so two recorders must not overlap.
  TRecordedReduction() { SetImportReduction(this); }
  ~TRecordedReduction() override { SetImportReduction(nullptr); }
  // The pixels are left untouched, which is why tests can compare the canvas with the source
  // picture even after a reduction to 16 or 256 colours was asked for.
  void Reduce(TChildForm&, TImportReduce step) override { steps.push_back(step); }
  std::vector<TImportReduce> steps;
};

// A picture whose every pixel differs, with the given parameters.
TImportPicture Picture(int w, int h, int samples = 3, int bits = 8) {
  // Red fixes x and green fixes y as long as both sides are at most 256, since multiplying by 5 or
  // 3 modulo 256 gives no repeats. The bit depth is recorded as a parameter only; the pixels are
  // 32-bit whatever it says. Four samples give every pixel alpha 128.
  TImportPicture p;
  p.Bitmap.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.Bitmap.Bits()[y * w + x] =
          MakeColor32(uint8_t(x * 5), uint8_t(y * 3), uint8_t(x + y), samples == 4 ? 128 : 255);
  p.SamplesPerPixel = samples;
  p.BitsPerSample = bits;
  return p;
}

// An OK answer with a 16 x 12 frame whose corner is at (3, 2). The offset differs in x and y so
// that a swapped or dropped coordinate shows up.
TImportChoice Ok(int colorIndex, bool stretch = false) {
  TImportChoice c;
  c.Result = irOk;
  c.ColorIndex = colorIndex;
  c.Stretch = stretch;
  c.FrameLeft = 3;
  c.FrameTop = 2;
  c.FrameWidth = 16;
  c.FrameHeight = 12;
  return c;
}

// A choice left at its defaults is the Edit answer.
TImportChoice Edit() { return TImportChoice{}; }

// What one hand-over left behind. The form stays null when nothing was built, so record() and
// label() may be called only after the form has been checked.
struct HandOverRun {
  TChildForm* form = nullptr;
  std::vector<TImportReduce> steps;
  tMultiRec* record() const { return form->doc.Images.At(0); }
  std::string label() const { return form->ColorLabel->text().toStdString(); }
};

// Runs one hand-over with a scripted answer. The recorder is installed just for this call, and its
// steps are copied out before it is destroyed at the return.
HandOverRun HandOver(CommandWindow& w, const TImportPicture& picture, TImportChoice answer,
                     TImportCaller caller = TImportCaller::PasteAsNewIcon) {
  TRecordedReduction reduction;
  TScriptedImport window(answer);
  HandOverRun run;
  run.form = NewFileFromImport(w.commands, window, picture, caller);
  run.steps = reduction.steps;
  return run;
}

// Makes sure the program palette exists before a hand-over writes to it. It is started once and
// not taken down here, so its entries carry over between tests in the same process.
struct Palettes {
  Palettes() {
    if (!AppPalette()) StartAppPalette();
  }
};

}  // namespace

TEST(ImportHandOver, EditTakesTheWholePictureWithItsOwnParameters) {
  Palettes palettes;
  struct Case {
    const char* name;
    int samples, bits;
    std::vector<uint32_t> map;
    int count, depth;
    const char* label;
    bool tabs;
  };
  std::vector<uint32_t> greys;
  // Equal bytes in all three channels keep the comparison independent of the channel order.
  for (uint32_t i = 0; i < 256; ++i) greys.push_back(i << 16 | i << 8 | i);
  // The record's count follows samples times bits: 1 x 4 gives 16 colours and 1 x 8 gives 256. The
  // two deep formats use marker values instead of real counts, 257 for 24-bit and 32 for pictures
  // with alpha.
  const Case cases[] = {
      {"24-bit", 3, 8, {}, 257, 3, "16M Colors", false},
      {"with alpha", 4, 8, {}, 32, 4, "32 bit xp", true},
      {"grey scan", 1, 8, greys, 256, 2, "256 colors", false},
      {"one-bit", 1, 1, {0, 0xFFFFFF}, 2, 0, "2 colors", false},
      {"sixteen colours", 1, 4, {}, 16, 1, "16 colors", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandWindow w;
    TImportPicture picture = Picture(40, 30, c.samples, c.bits);
    picture.ColorMap = c.map;
    picture.DpiX = 300;
    // A vertical resolution of 20 is too low to be taken over, so the second ruler is expected at
    // 75, while the horizontal 300 passes unchanged.
    picture.DpiY = 20;
    const HandOverRun run = HandOver(w, picture, Edit());
    ASSERT_TRUE(run.form);
    EXPECT_EQ(run.record()->Colors, c.count);
    EXPECT_EQ(run.form->doc.DepthIndex, c.depth);
    EXPECT_EQ(run.label(), c.label);
    EXPECT_EQ(run.form->TabSet1->isVisible(), c.tabs);
    EXPECT_TRUE(run.steps.empty());
    EXPECT_EQ(run.form->SizeLabel->text(), "40 x 30");
    EXPECT_EQ(run.form->RsRuler1->Dpi(), 300);
    EXPECT_EQ(run.form->RsRuler2->Dpi(), 75);
    EXPECT_EQ(run.form->doc.ImageCount(), 1);
    EXPECT_TRUE(run.form->doc.Modified);
    EXPECT_TRUE(run.form->doc.CanUndo() || run.form->doc.Undo.UndoSteps(0) > 0);
    const TBitmap32& canvas = run.form->doc.Canvas;
    ASSERT_EQ(canvas.Width(), 40);
    // Edit must copy the pixels bit for bit, alpha included, with no reduction and no scaling.
    EXPECT_TRUE(std::equal(canvas.Bits(), canvas.Bits() + 40 * 30, picture.Bitmap.Bits()));
    // The colour map goes into the program's palette and the document's.
    for (size_t i = 0; i < c.map.size(); i += 37) {
      // The mask drops the top byte, since the map entries carry colour alone.
      EXPECT_EQ(run.form->doc.DocPalette.Color32(int(i)) & 0xFFFFFF, c.map[i]);
      EXPECT_EQ(AppPalette()->Color32(int(i)) & 0xFFFFFF, c.map[i]);
    }
  }
}

// Without stretch the frame is cut out of the picture; with it the whole picture is scaled to the
// frame's size. Each row is checked in a new window, so no document from an earlier row is around.
TEST(ImportHandOver, OkBuildsTheFramedOrScaledIconAtTheChosenColours) {
  Palettes palettes;
  const TImportPicture picture = Picture(50, 40);
  struct Case {
    const char* name;
    TImportChoice choice;
    int count, depth;
    const char* label;
    std::vector<TImportReduce> steps;
  };
  TImportChoice palette16 = Ok(1);
  palette16.IncludeWindows16 = true;
  TImportChoice palette256 = Ok(2);
  palette256.IncludeWindows16 = true;
  // Including the Windows colours replaces the step at 16 colours but adds a second one at 256,
  // and the order of those two matters to the comparison. A scaled 16-colour icon still gets its
  // reduction step, yet its record is filed as 257 and labelled 16M Colors.
  const Case cases[] = {
      {"2 colours", Ok(0), 2, 0, "2 colors", {TImportReduce::N2Colors}},
      {"16 colours", Ok(1), 16, 1, "16 colors", {TImportReduce::N16Colors}},
      {"16 with the default colours", palette16, 16, 1, "16 colors", {TImportReduce::N16WindowColors}},
      {"256 colours", Ok(2), 256, 2, "256 colors", {TImportReduce::N256Colors}},
      {"256 keeping the default colours",
       palette256,
       256,
       2,
       "256 colors",
       {TImportReduce::N256Colors, TImportReduce::N256WinColorsKeepDefault}},
      {"16 million", Ok(3), 257, 3, "16M Colors", {}},
      {"32-bit", Ok(4), 32, 4, "32 bit xp", {}},
      {"scaled 16 colours", Ok(1, true), 257, 3, "16M Colors", {TImportReduce::N16Colors}},
      {"scaled 32-bit", Ok(4, true), 32, 4, "32 bit xp", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandWindow w;
    const HandOverRun run = HandOver(w, picture, c.choice);
    ASSERT_TRUE(run.form);
    EXPECT_EQ(run.record()->Colors, c.count);
    EXPECT_EQ(run.form->doc.DepthIndex, c.depth);
    EXPECT_EQ(run.label(), c.label);
    EXPECT_EQ(run.steps, c.steps);
    EXPECT_EQ(run.form->TabSet1->isVisible(), c.depth == 4);
    const TBitmap32& canvas = run.form->doc.Canvas;
    ASSERT_EQ(canvas.Width(), 16);
    ASSERT_EQ(canvas.Height(), 12);
    // Every pixel opaque; the record's palette and the program's are the default table.
    for (int i = 0; i < 16 * 12; ++i) ASSERT_EQ(AlphaOf(canvas.Bits()[i]), 255);
    // The picture has no colour map, so both palettes must hold the default table whichever colour
    // count was chosen.
    EXPECT_EQ(run.record()->Palette.entries, Default256Palette());
    EXPECT_EQ(AppPalette()->entries, Default256Palette());
    if (c.choice.Stretch) {
      TBitmap32 expected;
      expected.SetSize(16, 12);
      // Repeats the scaling with the same filter and radius over the full 50 x 40 source; the
      // frame's left and top play no part. The filter's alpha is overridden with 255 in the
      // comparison, as the icon must be opaque.
      ResampleBitmap32(expected.View(), 16, 12, const_cast<TBitmap32&>(picture.Bitmap).View(), 50, 40, Lanczos3Filter,
                       3.0f);
      for (int i = 0; i < 16 * 12; ++i) ASSERT_EQ(canvas.Bits()[i], expected.Bits()[i] | 0xFF000000u) << i;
    } else if (c.count != 2) {
      // Canvas pixel (0, 0) must equal source index 2 * 50 + 3 = 103, the corner of the frame.
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
          ASSERT_EQ(canvas.Bits()[y * 16 + x], picture.Bitmap.Bits()[(y + 2) * 50 + x + 3]) << x << "," << y;
    } else {
      // Two colours take the frame too, in black and white.
      std::set<TColor32> colours(canvas.Bits(), canvas.Bits() + 16 * 12);
      for (TColor32 v : colours) EXPECT_TRUE(v == 0xFF000000u || v == 0xFFFFFFFFu) << std::hex << v;
    }
  }
}

// "Scale image to fit icon size" weights colours by alpha: a blue disc with a soft edge on a
// transparent picture (black hidden under it) scaled into a 32-bit icon keeps blue wherever
// the disc reaches, instead of a dark ring of blue mixed with the hidden black. (Within 3
// levels: the opaque middle keeps the filter's plain sums, whose weights are not normalised.)
TEST(ImportHandOver, ScalingKeepsTheColourOfSoftEdges) {
  Palettes palettes;
  TImportPicture picture;
  picture.Bitmap.SetSize(200, 200);
  int soft = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      // Cover is full up to 77.5 pixels from the centre and falls to zero at 80.5. At a distance
      // of 79 it is 1.5 / 3, which gives alpha 128.
      const double cover = std::clamp(80.5 - std::hypot(x - 99.5, y - 99.5), 0.0, 3.0) / 3.0;
      const uint8_t a = uint8_t(std::lround(255 * cover));
      soft += a > 0 && a < 255;
      picture.Bitmap.Bits()[y * 200 + x] = a ? MakeColor32(30, 120, 220, a) : 0u;
    }
  // Guards the setup: without a real band of half-transparent pixels the colour checks below would
  // prove nothing about edges.
  ASSERT_GT(soft, 1000);
  picture.SamplesPerPixel = 4;
  picture.BitsPerSample = 8;
  CommandWindow w;
  const HandOverRun run = HandOver(w, picture, Ok(4, true));
  ASSERT_TRUE(run.form);
  const TBitmap32& canvas = run.form->doc.Canvas;
  ASSERT_EQ(canvas.Width(), 16);
  TBitmap32 alpha;
  alpha.SetSize(16, 12);
  // Scales the picture once more just to learn how far the disc covers each icon pixel, so the
  // loop can tell edge pixels from empty ones.
  ResampleBitmap32WithAlpha(alpha.View(), 16, 12, const_cast<TBitmap32&>(picture.Bitmap).View(), 200, 200,
                            Lanczos3Filter, 3.0f);
  int edges = 0;
  for (int i = 0; i < 16 * 12; ++i) {
    const TColor32 c = canvas.Bits()[i];
    const int covered = AlphaOf(alpha.Bits()[i]);
    // Nearly transparent pixels are left out of the colour check.
    if (covered < 8) continue;
    edges += covered < 255;
    EXPECT_NEAR(RedOf(c), 30, 3) << i << " alpha " << covered;
    EXPECT_NEAR(GreenOf(c), 120, 3) << i << " alpha " << covered;
    EXPECT_NEAR(BlueOf(c), 220, 3) << i << " alpha " << covered;
  }
  // Makes sure the loop met partly covered pixels and did not pass on the opaque middle alone.
  EXPECT_GT(edges, 8);
}

TEST(ImportHandOver, AColourListEntryOutsideTheListLabelsByTheColourMap) {
  Palettes palettes;
  struct Case {
    std::vector<uint32_t> map;
    int depth;
    const char* label;
  };
  // Index 7 is past the list's last entry, 4, so the map's size picks the depth: 2 entries give 0,
  // 12 give 1, 200 give 2 and an empty map gives 3. Entries are counted, not distinct colours:
  // twelve copies of one colour are still labelled 12 colors. The record's count is -1 in each
  // case.
  const Case cases[] = {
      {{0, 0xFFFFFF}, 0, "2 colors"},
      {std::vector<uint32_t>(12, 0x123456), 1, "12 colors"},
      {std::vector<uint32_t>(200, 0), 2, "200 colors"},
      {{}, 3, "16M Colors"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CommandWindow w;
    TImportPicture picture = Picture(20, 20);
    picture.ColorMap = c.map;
    const HandOverRun run = HandOver(w, picture, Ok(7));
    ASSERT_TRUE(run.form);
    EXPECT_EQ(run.record()->Colors, -1);
    EXPECT_EQ(run.form->doc.DepthIndex, c.depth);
    EXPECT_EQ(run.label(), c.label);
    EXPECT_TRUE(run.steps.empty());
  }
}

TEST(ImportHandOver, EachCallerReducesAndLaysOutAsItsRowSays) {
  Palettes palettes;
  using R = TImportReduce;
  struct Case {
    TImportCaller caller;
    std::vector<R> afterOk16;  // OK, scaled, 16 colours
    std::vector<R> afterEdit;  // Edit with the list at its preset 256 colours
    int okCount32;             // OK at "16.7M (32 bit XP)"
    bool tabsAfter32BitEdit;   // Edit of a picture with alpha
  };
  // The scanner callers stand apart. ScannerEvents issues the 16-colour step twice after OK, and
  // all three rows with a 256-colour step after Edit reduce although the user chose no colours.
  // ScannerPlainDraw and ScannerAltComponent file the 32-bit choice as 257 and leave the tabs
  // hidden.
  const Case cases[] = {
      {TImportCaller::PasteAsNewIcon, {R::N16Colors}, {}, 32, true},
      {TImportCaller::ScreenCapture, {R::N16Colors}, {}, 32, true},
      {TImportCaller::ScannerDialog, {R::N16Colors}, {}, 32, true},
      {TImportCaller::ScannerEvents, {R::N16Colors, R::N16Colors}, {R::N256Colors}, 32, true},
      {TImportCaller::ScannerPlainDraw, {R::N16Colors}, {R::N256Colors}, 257, false},
      {TImportCaller::ScannerAltComponent, {R::N16Colors}, {R::N256Colors}, 257, false},
      {TImportCaller::PictureFile, {R::N16Colors}, {}, 32, true},
  };
  // A caller added to the program's table without a row here stops the test at once.
  ASSERT_EQ(ImportRows().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.caller));
    CommandWindow w;
    const TImportPicture picture = Picture(64, 48);
    HandOverRun run = HandOver(w, picture, Ok(1, true), c.caller);
    ASSERT_TRUE(run.form);
    EXPECT_EQ(run.record()->Colors, 257);
    EXPECT_EQ(run.steps, c.afterOk16);
    if (ImportRowOf(c.caller).PlainStretch) {
      // A plain stretch copies source pixels; the filter would blend them.
      const std::set<TColor32> source(picture.Bitmap.Bits(), picture.Bitmap.Bits() + 64 * 48);
      for (int i = 0; i < 16 * 12; ++i) ASSERT_TRUE(source.count(run.form->doc.Canvas.Bits()[i])) << i;
    }
    // The later runs reuse the same command window, so each opens a further document beside the
    // earlier ones; run always refers to the newest.
    run = HandOver(w, picture, Edit(), c.caller);
    EXPECT_EQ(run.steps, c.afterEdit);
    run = HandOver(w, picture, Ok(4), c.caller);
    EXPECT_EQ(run.record()->Colors, c.okCount32);
    run = HandOver(w, Picture(8, 8, 4), Edit(), c.caller);
    // The count is 32 for every caller after editing a picture with alpha; just the visibility of
    // the tabs differs between them.
    EXPECT_EQ(run.record()->Colors, 32);
    EXPECT_EQ(run.form->TabSet1->isVisible(), c.tabsAfter32BitEdit);
  }
}

TEST(ImportHandOver, CaptionsCountOnAndTheWindowFitsTheIcon) {
  Palettes palettes;
  CommandWindow w;
  // The caption takes the counter's value before it is raised, so starting at 7 names the windows
  // 7 and 8 and leaves 9 for the next.
  w.commands.UntitledCounter = 7;
  const HandOverRun first = HandOver(w, Picture(10, 10), Edit());
  const HandOverRun second = HandOver(w, Picture(10, 10), Edit());
  EXPECT_EQ(first.form->Caption(), "Untitled  7");
  EXPECT_EQ(second.form->Caption(), "Untitled  8");
  EXPECT_EQ(w.commands.UntitledCounter, 9);
  EXPECT_EQ(w.commands.ChildForm, second.form);
  auto* frame = qobject_cast<QMdiSubWindow*>(second.form->parentWidget());
  ASSERT_TRUE(frame);
  // The results fit the second argument plus 32 times the first, capped at the third: 144 + 32 =
  // 176, 100 + 2.5 * 32 = 180, and 176 cut down to 150.
  EXPECT_EQ(ImportedWindowSide(1.0f, 144, 1000), 176);
  EXPECT_EQ(ImportedWindowSide(1.0f, 100, 1000), 132);
  EXPECT_EQ(ImportedWindowSide(2.5f, 100, 1000), 180);
  EXPECT_EQ(ImportedWindowSide(1.0f, 144, 150), 150);
  EXPECT_EQ(frame->size(), QSize(176, 132));
  // A workspace smaller than that cuts the window to what is left of it.
  w.area.resize(150, 110);
  // Lets the resize reach the workspace's viewport before the next window is measured against it.
  QApplication::processEvents();
  const HandOverRun third = HandOver(w, Picture(10, 10), Edit());
  auto* small = qobject_cast<QMdiSubWindow*>(third.form->parentWidget());
  // Position and size are added because a window that fits by width alone could still stick out
  // when it is not placed at the left edge.
  EXPECT_LE(small->x() + small->width(), w.area.viewport()->width());
  EXPECT_LE(small->y() + small->height(), w.area.viewport()->height());
}

TEST(ImportHandOver, CancelAndAnEmptyPictureBuildNothing) {
  Palettes palettes;
  CommandWindow w;
  w.commands.UntitledCounter = 3;
  // Marks one entry with a colour of its own, so that a reset to the default table would be
  // noticed as well as a loaded colour map.
  AppPalette()->entries[5] = {1, 2, 3, 0};
  const PaletteEntries before = AppPalette()->entries;
  TImportChoice cancel;
  cancel.Result = irCancel;
  TImportPicture picture = Picture(10, 10);
  picture.ColorMap = {0xFF0000, 0x00FF00};
  EXPECT_EQ(HandOver(w, picture, cancel).form, nullptr);
  EXPECT_EQ(HandOver(w, TImportPicture{}, Edit()).form, nullptr);
  EXPECT_EQ(HandOver(w, TImportPicture{}, Ok(2)).form, nullptr);
  EXPECT_EQ(w.Windows(), 0);
  // A hand-over that builds nothing must not use up an untitled number.
  EXPECT_EQ(w.commands.UntitledCounter, 3);
  EXPECT_EQ(AppPalette()->entries, before);
}

TEST(ImportHandOver, PresetsTheWindowAndUsesTheInstalledOne) {
  Palettes palettes;
  CommandWindow w;
  TScriptedImport window(Edit());
  // Both values are set away from the expected presets, so finding 2 and 2 at show time proves
  // that the hand-over sets them anew on every use, even on a window that was used before.
  window.Choice.ColorIndex = 4;
  window.SizeIndex = 0;
  ASSERT_TRUE(NewFileFromImport(w.commands, window, Picture(33, 9), TImportCaller::ScreenCapture));
  EXPECT_EQ(window.presetColor, 2);
  EXPECT_EQ(window.presetSize, 2);
  EXPECT_EQ(window.PictureWidth, 33);
  EXPECT_EQ(window.PictureHeight, 9);
  EXPECT_EQ(window.shownWidth, 33);

  // Without an installed window the stand-in answers Edit; an installed one is asked.
  EXPECT_EQ(CreateImportWindow(nullptr)->ShowModal(TBitmap32()), irEdit);
  int made = 0;
  // The lambda counts through a reference to a local variable, so the factory has to be cleared
  // before this test returns.
  SetImportWindowFactory([&](QWidget*) {
    ++made;
    TImportChoice cancel;
    cancel.Result = irCancel;
    return std::make_unique<TScriptedImport>(cancel);
  });
  EXPECT_EQ(CreateImportWindow(nullptr)->ShowModal(TBitmap32()), irCancel);
  EXPECT_EQ(made, 1);
  SetImportWindowFactory(nullptr);
  EXPECT_EQ(CreateImportWindow(nullptr)->ShowModal(TBitmap32()), irEdit);
}

TEST(ImportHandOver, TheOwnQuantiserReducesToTheChosenCount) {
  Palettes palettes;
  CommandWindow w;
  // No recorder is installed here, so the program's built-in reduction really runs and changes the
  // pixels.
  TScriptedImport window(Ok(1));
  TChildForm* form = NewFileFromImport(w.commands, window, Picture(50, 40), TImportCaller::PasteAsNewIcon);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->doc.Images.At(0)->Colors, 16);
  EXPECT_EQ(form->doc.DepthIndex, 1);
  const TBitmap32& canvas = form->doc.Canvas;
  std::set<TColor32> colours(canvas.Bits(), canvas.Bits() + int64_t(canvas.Width()) * canvas.Height());
  EXPECT_LE(colours.size(), 16u);
  // A canvas of one flat colour would satisfy the upper limit too; this rules it out.
  EXPECT_GT(colours.size(), 1u);
}

TEST(ImportHandOver, OpensMaximisedWhenAskedOrWhenOthersAre) {
  Palettes palettes;
  for (bool maxImage : {false, true}) {
    CommandWindow w;
    w.host.Tools().MaxImage = maxImage;
    const HandOverRun first = HandOver(w, Picture(10, 10), Edit());
    auto* frame = qobject_cast<QMdiSubWindow*>(first.form->parentWidget());
    EXPECT_EQ(frame->isMaximized(), maxImage);
    // Maximising the first window by hand covers the case where the setting is off: the second
    // must then open maximised because another window already is.
    frame->showMaximized();
    const HandOverRun second = HandOver(w, Picture(10, 10), Edit());
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(second.form->parentWidget())->isMaximized());
  }
}

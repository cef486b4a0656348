// The frame effects: the shared frame loop, the alpha policies, the effects with their own
// rules (Frame Range, Merge, Scroll Text, Reverse), and the effects button of the document
// window with a scripted dialog, "Wipe" recording the transition's frames.
#include "editor/frame_effects.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QToolButton>
#include <set>

#include "common/pic_show.h"
#include "editor/child_form.h"
#include "paint/colors.h"
#include "paint/effect_routines.h"
#include "paint/frame_ops.h"
#include "paint/freetype_text.h"
#include "platform/random.h"
#include "tests/editor/document_window_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/test_support.h"

namespace {

// A picture that shows what a filter does: a diagonal ramp with a transparent corner.
TBitmap32 Ramp(int w, int h, int seed) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = uint32_t((x * 23 + y * 11 + seed * 50) & 0xFF);
      const uint32_t a = x < 2 && y < 2 ? 0 : 255;
      b.SetPixel(x, y, (a << 24) | (v << 16) | ((255 - v) << 8) | uint32_t(seed * 40));
    }
  return b;
}

// An animation of `n` 12 x 10 frames, frame i (0-based) a ramp of seed i and delay 10 + i.
void Fill(Document& doc, int n = 5) {
  doc.DocKind = dkAnimation;
  for (int i = 0; i < n; ++i) {
    tMultiRec& f = doc.AddImage(12, 10, 32);
    f.Image.Assign(Ramp(12, 10, i));
    f.Delay = 10 + i;
  }
  doc.LoadImageIntoCanvas(0);
}

TFrameEffectsSettings Settings(const std::string& effect, int from, int n, bool existing = false) {
  TFrameEffectsSettings s;
  s.Effect = effect;
  s.From = s.To = from;
  s.Generate = n;
  s.ExistingOnly = existing;
  return s;
}

const TBitmap32& Frame(const Document& doc, int i) { return doc.Images[size_t(i)]->Image; }

bool Same(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

TBitmap32 Blurred(const TBitmap32& b) {
  TBitmap32 out(b), src(b);
  out.Blur(src, 1, 0, 1);
  return out;
}

}  // namespace

TEST(FrameEffects, GeneratedFramesAccumulateAndExistingFramesTakeOneStep) {
  // Blur with N = 3 on frame 2 of 5: three frames after it, blurred once, twice, three times.
  {
    Document doc;
    Fill(doc);
    RunFrameEffect(doc, Settings("Blur", 2, 3), {});
    ASSERT_EQ(doc.ImageCount(), 8);
    TBitmap32 expect = Frame(doc, 1);
    EXPECT_TRUE(Same(expect, Ramp(12, 10, 1))) << "the From frame stays";
    for (int k = 1; k <= 3; ++k) {
      expect = Blurred(expect);
      EXPECT_TRUE(Same(Frame(doc, 1 + k), expect)) << k;
      EXPECT_EQ(doc.Images[size_t(1 + k)]->Delay, 11) << "new frames take the work frame's delay";
      EXPECT_EQ(doc.Images[size_t(1 + k)]->Position, 2 + k);
    }
    EXPECT_TRUE(Same(Frame(doc, 5), Ramp(12, 10, 2)));
    EXPECT_EQ(doc.WorkFrameRecord(), doc.Images[4]);
    EXPECT_TRUE(doc.Modified);
  }
  // The same on existing frames: frames 2, 3, 4 blurred once each, none added.
  {
    Document doc;
    Fill(doc);
    RunFrameEffect(doc, Settings("Blur", 2, 3, true), {});
    ASSERT_EQ(doc.ImageCount(), 5);
    for (int i = 0; i < 5; ++i)
      EXPECT_TRUE(Same(Frame(doc, i), i >= 1 && i <= 3 ? Blurred(Ramp(12, 10, i)) : Ramp(12, 10, i))) << i;
  }
  // Existing with N past the end: N becomes the frames left (4 and 5 here), nothing wraps.
  {
    Document doc;
    Fill(doc);
    RunFrameEffect(doc, Settings("Flash", 4, 9, true), {});
    ASSERT_EQ(doc.ImageCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Same(Frame(doc, i), Ramp(12, 10, i)), i < 3) << i;
    TBitmap32 once = Ramp(12, 10, 4);
    EXPECT_EQ(Frame(doc, 4).Pixel(5, 5), (~once.Pixel(5, 5) & 0x00FFFFFFu) | 0xFF000000u) << "inverted once only";
  }
}

TEST(FrameEffects, AlphaPolicies) {
  const TColor32 paper = 0xFFC0C0C0;
  TFrameEffectEnvironment env;
  env.PaperColor = paper;
  struct Case {
    const char* effect;
    // The expected pixel of a result from the source pixel and the effect's own result.
    std::function<void(TColor32 src, TColor32 got, int x, int y)> check;
  } cases[] = {
      // Alpha kept: the inverted colours keep the frame's alpha.
      {"Flash",
       [](TColor32 src, TColor32 got, int, int) {
         EXPECT_EQ(AlphaOf(got), AlphaOf(src));
         if (AlphaOf(src)) {
           EXPECT_EQ(got & 0x00FFFFFFu, ~src & 0x00FFFFFFu);
         }
       }},
      // Alpha kept with paper fill: transparent pixels take the paper's colour.
      {"Tint",
       [paper](TColor32 src, TColor32 got, int, int) {
         EXPECT_EQ(AlphaOf(got), AlphaOf(src));
         if (AlphaOf(src) == 0) {
           EXPECT_EQ(got, paper & 0x00FFFFFFu);
         }
       }},
      // Opaque.
      {"Spotlight", [](TColor32, TColor32 got, int, int) { EXPECT_EQ(AlphaOf(got), 255u); }},
      {"Wave", [](TColor32, TColor32 got, int, int) { EXPECT_EQ(AlphaOf(got), 255u); }},
      // Paper alpha: (61 x 192 + 174 x 192 + 21 x 192) div 256 = 192.
      {"Ripple", [](TColor32, TColor32 got, int, int) { EXPECT_EQ(AlphaOf(got), 192u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    Document doc;
    Fill(doc, 2);
    TFrameEffectsSettings s = Settings(c.effect, 1, 1);
    s.TintColor = 0xFF2040A0;
    RunFrameEffect(doc, s, env);
    ASSERT_EQ(doc.ImageCount(), 3);
    const TBitmap32 src = Ramp(12, 10, 0);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) c.check(src.Pixel(x, y), Frame(doc, 1).Pixel(x, y), x, y);
  }
}

TEST(FrameEffects, PerFrameOperationsFollowTheirFormulas) {
  // Rotate's flips mirror all four channels; the turned alpha follows the picture.
  {
    Document doc;
    Fill(doc, 1);
    TFrameEffectsSettings s = Settings("Rotate", 1, 2);
    s.RotateMode = 0;
    RunFrameEffect(doc, s, {});
    const TBitmap32 src = Ramp(12, 10, 0);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) {
        EXPECT_EQ(Frame(doc, 1).Pixel(x, y), src.Pixel(11 - x, y));
        EXPECT_EQ(Frame(doc, 2).Pixel(x, y), src.Pixel(x, y)) << "mirrored twice";
      }
  }
  // Pixelize with N = 3 uses cells of 2, 3 and 4 on successive frames.
  {
    Document doc;
    Fill(doc, 1);
    RunFrameEffect(doc, Settings("Pixelize", 1, 3), {});
    TBitmap32 expect(Frame(doc, 0));
    for (int n = 2; n <= 4; ++n) {
      Pixelize(n, expect);
      EXPECT_TRUE(Same(Frame(doc, n - 1), expect)) << n;
    }
    // Squares: a full cell of 4 is its centre pixel (2, 2) from the frame before.
    TBitmap32 before(Frame(doc, 2));
    EXPECT_EQ(Frame(doc, 3).Pixel(0, 0), before.Pixel(2, 2));
  }
  // Dissolve into transparent paper: c = trunc(running sum), 356 pixels with N = 1, drawn as
  // column then row from the program's generator (after the draw of each new frame's
  // identity number).
  {
    Document doc;
    Fill(doc, 1);
    TFrameEffectEnvironment env;
    env.PaperColor = 0xFF102030;
    doc.Images[0]->Image.SetSize(40, 30);
    doc.Images[0]->Image.Clear(0xFFFFFFFFu);
    doc.LoadImageIntoCanvas(0);
    ProgramRandom().SetSeed(77);
    RunFrameEffect(doc, Settings("Dissolve", 1, 1), env);
    RandomGenerator r(77);
    r.Next(934233);  // the new frame's identity number comes first
    TBitmap32 expect(40, 30);
    expect.Clear(0xFFFFFFFFu);
    for (int i = 0; i < 356; ++i) {
      const int x = r.Next(40);
      const int y = r.Next(30);
      expect.SetPixel(x, y, 0x00102030u);
    }
    EXPECT_TRUE(Same(Frame(doc, 1), expect));
    // N = 3: 178, 267, 356 pixels more (running single-precision sum of 89 from 178).
    Document doc3;
    Fill(doc3, 1);
    ProgramRandom().SetSeed(5);
    RunFrameEffect(doc3, Settings("Dissolve", 1, 3), env);
    RandomGenerator r3(5);
    TBitmap32 e3(Frame(doc3, 0));
    for (int k = 1; k <= 3; ++k) {
      r3.Next(934233);
      for (int i = 0, c = int(89.0f * float(k + 1)); i < c; ++i) {
        const int x = r3.Next(12);
        const int y = r3.Next(10);
        e3.SetPixel(x, y, 0x00102030u);
      }
      EXPECT_TRUE(Same(Frame(doc3, k), e3)) << k;
    }
  }
  // Filters: an unreadable preset skips the frames; a readable one convolves.
  {
    ConvolutionKernel k{};
    int divisor = 0, bias = 0;
    EXPECT_FALSE(ParseFilterPreset("Sharpen,1,2,3", k, divisor, bias));
    EXPECT_FALSE(ParseFilterPreset("", k, divisor, bias));
    std::string line = "Identity";
    for (int i = 0; i < 25; ++i) line += i == 12 ? ",1" : ",0";
    line += ",1,7";
    ASSERT_TRUE(ParseFilterPreset(line, k, divisor, bias));
    EXPECT_EQ(k[12], 1);
    EXPECT_EQ(bias, 7);
    Document doc;
    Fill(doc, 1);
    TFrameEffectsSettings s = Settings("Filters", 1, 2);
    s.FilterLine = "broken";
    RunFrameEffect(doc, s, {});
    EXPECT_EQ(doc.ImageCount(), 3);
    EXPECT_TRUE(Same(Frame(doc, 2), Frame(doc, 0)));
  }
}

TEST(FrameEffects, ReverseAndFrameRange) {
  auto order = [](const Document& doc) {
    std::vector<int> delays;
    for (const auto& r : doc.Images) delays.push_back(r->Delay - 9);
    return delays;
  };
  struct Case {
    int from, to;
    std::vector<int> expect;
  } reverses[] = {{2, 4, {1, 4, 3, 2, 5}}, {1, 5, {5, 4, 3, 2, 1}}, {3, 3, {1, 2, 3, 4, 5}}, {4, 2, {1, 2, 3, 4, 5}}};
  for (const Case& c : reverses) {
    Document doc;
    Fill(doc);
    TFrameEffectsSettings s = Settings("Reverse", c.from, 1);
    s.To = c.to;
    RunFrameEffect(doc, s, {});
    EXPECT_EQ(order(doc), c.expect) << c.from << ".." << c.to;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(doc.Images[size_t(i)]->Position, i + 1);
  }

  // Delay of frames 3 and 4.
  {
    Document doc;
    Fill(doc);
    TFrameEffectsSettings s = Settings("Frame Range", 3, 2);
    s.FrameRangeAction = 3;
    s.FrameRangeDelay = 10;
    RunFrameEffect(doc, s, {});
    EXPECT_EQ(order(doc), (std::vector<int>{1, 2, 1, 1, 5}));
  }
  // Delete rounds: each removes From..To as the list stands; a round that would leave no frame
  // or finds no frame does nothing.
  struct Delete {
    int from, to, rounds;
    std::vector<int> expect;
  } deletes[] = {
      {2, 3, 1, {1, 4, 5}}, {2, 3, 2, {1}}, {2, 3, 3, {1}}, {1, 5, 1, {1, 2, 3, 4, 5}}, {4, 5, 2, {1, 2, 3}}};
  for (const Delete& d : deletes) {
    Document doc;
    Fill(doc);
    TFrameEffectsSettings s = Settings("Frame Range", d.from, d.rounds);
    s.To = d.to;
    s.FrameRangeAction = 0;
    RunFrameEffect(doc, s, {});
    EXPECT_EQ(order(doc), d.expect) << d.from << ".." << d.to << " x" << d.rounds;
    EXPECT_GE(doc.ImageCount(), 1);
    if (doc.ImageCount() < 5) {
      EXPECT_EQ(doc.WorkFrameRecord(), nullptr) << "the work frame went with its range";
    }
  }
  // Blank frames are transparent paper; duplicates copy the From frame; the corner colour
  // turns transparent on each frame in turn.
  {
    Document doc;
    Fill(doc, 2);
    TFrameEffectEnvironment env;
    env.PaperColor = 0xFF336699;
    TFrameEffectsSettings s = Settings("Frame Range", 1, 2);
    s.FrameRangeAction = 1;
    RunFrameEffect(doc, s, env);
    ASSERT_EQ(doc.ImageCount(), 4);
    EXPECT_EQ(Frame(doc, 1).Pixel(4, 4), 0x00336699u);
    EXPECT_EQ(Frame(doc, 2).Pixel(4, 4), 0x00336699u);
    s.FrameRangeAction = 2;
    RunFrameEffect(doc, s, env);
    ASSERT_EQ(doc.ImageCount(), 6);
    EXPECT_TRUE(Same(Frame(doc, 1), Frame(doc, 0)));
    EXPECT_TRUE(Same(Frame(doc, 2), Frame(doc, 0)));
    Document keyed;
    Fill(keyed, 3);
    for (int i = 0; i < 3; ++i) {
      keyed.Images[size_t(i)]->Image.Clear(0xFF00FF00u);
      keyed.Images[size_t(i)]->Image.SetPixel(3, 3, 0xFF0000FFu);
    }
    s = Settings("Frame Range", 2, 2);
    s.FrameRangeAction = 4;
    RunFrameEffect(keyed, s, env);
    EXPECT_EQ(Frame(keyed, 0).Pixel(0, 0), 0xFF00FF00u);
    for (int i = 1; i < 3; ++i) {
      EXPECT_EQ(Frame(keyed, i).Pixel(0, 0), 0x00336699u);
      EXPECT_EQ(Frame(keyed, i).Pixel(3, 3), 0xFF0000FFu);
    }
  }
}

TEST(FrameEffects, ScrollTextPositions) {
  // A text 40 wide over four frames enters from the left and stops flush with the left edge.
  std::vector<TPoint> at = ScrollTextPositions(0, 4, 40, 12, 64, 48, 5);
  EXPECT_EQ(at, (std::vector<TPoint>{{-30, 5}, {-20, 5}, {-10, 5}, {0, 5}}));
  at = ScrollTextPositions(1, 4, 40, 12, 64, 48, 5);
  EXPECT_EQ(at, (std::vector<TPoint>{{54, 5}, {44, 5}, {34, 5}, {24, 5}}));
  at = ScrollTextPositions(2, 4, 40, 12, 64, 48, 3);
  EXPECT_EQ(at, (std::vector<TPoint>{{3, 0}, {3, 12}, {3, 24}, {3, 36}}));
  at = ScrollTextPositions(3, 3, 40, 12, 64, 48, 3);
  EXPECT_EQ(at, (std::vector<TPoint>{{3, 32}, {3, 16}, {3, 0}}));
  // Steps that are not whole pixels are truncated from the running sum.
  at = ScrollTextPositions(0, 3, 10, 5, 20, 20, 0);
  EXPECT_EQ(at, (std::vector<TPoint>{{-7, 0}, {-4, 0}, {0, 0}}));
}

TEST(FrameEffects, MergeScrollsAnIconMadeElsewhereBehindTheFrames) {
  TempDir dir;
  const std::string icon = dir.File("back.ico");
  // A 12 x 10 background of column colours: red = 20 x column.
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c \"from PIL import Image\n"
                       "im = Image.new('RGBA', (12, 10))\n"
                       "for x in range(12):\n"
                       "    for y in range(10): im.putpixel((x, y), (20 * x, 7, 9, 255))\n"
                       "im.save('" +
                       icon + "', sizes=[(12, 10)])\""),
            0);
  Document doc;
  Fill(doc, 1);
  // The frame: transparent but for one opaque blue pixel at (6, 4).
  doc.Images[0]->Image.Clear(0);
  doc.Images[0]->Image.SetPixel(6, 4, 0xFF0000FFu);
  doc.LoadImageIntoCanvas(0);
  TFrameEffectsSettings s = Settings("Merge", 1, 4);
  s.MergeFile = icon;
  s.MergeDirection = 0;  // left to right
  RunFrameEffect(doc, s, {});
  ASSERT_EQ(doc.ImageCount(), 5);
  // Frame k shows the background shifted right by trunc((k - 1) x 12 / 4), wrapping round.
  for (int k = 1; k <= 4; ++k) {
    const int ox = (k - 1) * 3;
    for (int x = 0; x < 12; ++x) {
      const int column = ((x - ox) % 12 + 12) % 12;
      EXPECT_EQ(Frame(doc, k).Pixel(x, 0), 0xFF000709u | (uint32_t(20 * column) << 16)) << k << "," << x;
    }
    EXPECT_EQ(Frame(doc, k).Pixel(6, 4), 0xFF0000FFu) << "the frame's picture over the background";
  }
  // A file that is not there changes nothing; nor does a background of another size.
  Document other;
  Fill(other, 1);
  s.MergeFile = dir.File("missing.ico");
  RunFrameEffect(other, s, {});
  EXPECT_EQ(other.ImageCount(), 1);
  Document bigger;
  bigger.DocKind = dkAnimation;
  bigger.AddImage(16, 16, 32);
  bigger.LoadImageIntoCanvas(0);
  s.MergeFile = icon;
  RunFrameEffect(bigger, s, {});
  EXPECT_EQ(bigger.ImageCount(), 1);
}

namespace {

// A dialog that answers with given settings (or Cancel) and keeps the request.
struct ScriptedDialog : TFrameEffectsDialog {
  std::optional<TFrameEffectsSettings> answer;
  TFrameEffectsRequest seen;
  int runs = 0;
  ScriptedDialog() { SetFrameEffectsDialog(this); }
  ~ScriptedDialog() override { SetFrameEffectsDialog(nullptr); }
  std::optional<TFrameEffectsSettings> Run(const TFrameEffectsRequest& request) override {
    ++runs;
    seen = request;
    return answer;
  }
};

struct AnimationWindow : DocumentWindowFixture<> {
  AnimationWindow() : DocumentWindowFixture(bvPencil) {
    Fill(form->doc);
    form->ShowDocument(2);
  }
};

}  // namespace

TEST(FrameEffectsButton, DialogRequestCancelAndRun) {
  {
    AnimationWindow w;
    EXPECT_FALSE(w.form->smEffectsBtn->isEnabled()) << "no dialog installed";
  }
  ScriptedDialog dialog;
  AnimationWindow w;
  TChildForm& f = *w.form;
  f.UpdateLabels();
  EXPECT_TRUE(f.smEffectsBtn->isEnabled());
  f.doc.Canvas.SetPixel(0, 0, 0xFF123456u);  // stored into frame 3 before the dialog shows
  f.smEffectsBtnClick();
  EXPECT_EQ(dialog.runs, 1);
  EXPECT_EQ(dialog.seen.FrameCount, 5);
  EXPECT_EQ(dialog.seen.CurrentFrame, 3);
  EXPECT_EQ(dialog.seen.CanvasWidth, 12);
  EXPECT_EQ(dialog.seen.Images, f.doc.Images[0]);
  EXPECT_EQ(f.doc.Images[2]->Image.Pixel(0, 0), 0xFF123456u);
  EXPECT_EQ(f.doc.ImageCount(), 5) << "Cancel changes nothing";
  EXPECT_FALSE(f.doc.Modified);

  dialog.answer = Settings("Blur", 1, 2);
  f.smEffectsBtnClick();
  EXPECT_EQ(f.doc.ImageCount(), 7);
  EXPECT_TRUE(f.doc.Modified);
  EXPECT_EQ(f.doc.CurrentIndex(), 2);
  EXPECT_TRUE(Same(f.doc.Canvas, Frame(f.doc, 2))) << "the canvas shows the current position again";
  EXPECT_FALSE(f.doc.CanUndo());
  EXPECT_EQ(f.GaugeBar1->maximum(), 6);
}

TEST(FrameEffectsButton, WipeRecordsEachTransitionStep) {
  ScriptedDialog dialog;
  AnimationWindow w;
  TChildForm& f = *w.form;
  f.FrameTransitionControl().Threaded = false;
  f.FrameTransitionControl().Delay = 0;
  TFrameEffectsSettings s = Settings("Wipe", 3, 4);
  s.To = 5;
  s.WipeStyle = 2;
  dialog.answer = s;
  const TWipeSetup setup = [&] {
    Document doc;
    Fill(doc);
    doc.LoadImageIntoCanvas(2);
    doc.WorkFrame = doc.Images[2];
    return WipeSetupOf(doc, s, 0xFFC0C0C0);
  }();
  EXPECT_EQ(setup.Step, (12 / 4) * 90 / 12);
  EXPECT_EQ(setup.Style, 2);
  EXPECT_FALSE(setup.Background.Empty()) << "the To frame is the background";
  EXPECT_EQ(AlphaOf(setup.Picture.Pixel(0, 0)), 255u);

  // The transition hands each frame to the window, which adds it after the last one added.
  std::vector<TBitmap32> screens;
  f.MyPicShow1->OnAfterNewFrame = nullptr;
  f.smEffectsBtnClick();
  ASSERT_TRUE(WaitForEvents([&] { return !f.MyPicShow1->Busy; }));
  const int added = f.doc.ImageCount() - 5;
  EXPECT_GT(added, 1);
  EXPECT_TRUE(f.MyPicShow1->isHidden());
  for (int i = 0; i < added; ++i) EXPECT_EQ(f.doc.Images[size_t(3 + i)]->Delay, 12) << "the From frame's delay";
  EXPECT_TRUE(Same(Frame(f.doc, 3 + added), Ramp(12, 10, 3))) << "frames go between From and the next";
  EXPECT_TRUE(Same(f.doc.Canvas, Frame(f.doc, 2))) << "the canvas is the current frame again";

  // Each step leaves the canvas on the current frame: a frame step taken while the transition
  // still runs stores that frame, not a transition frame, back.
  Document doc;
  Fill(doc, 3);
  doc.LoadImageIntoCanvas(2);
  doc.WorkFrame = doc.Images[0];
  TBitmap32 screen(12, 10);
  screen.Clear(0xFF445566u);
  AddTransitionFrame(doc, screen, 32);
  AddTransitionFrame(doc, screen, 32);
  ASSERT_EQ(doc.ImageCount(), 5);
  EXPECT_TRUE(Same(doc.Canvas, Ramp(12, 10, 2)));
  EXPECT_TRUE(Same(Frame(doc, 1), screen));
  EXPECT_EQ(doc.WorkFrameRecord(), doc.Images[2]);
}

// The transition starts from what the control shows once it is cleared: the To frame
// stretched over it when From and To differ, else the paper colour; never the last frame of
// an earlier run or an unpainted black. Each run's first frame shows only the From picture
// (red) growing over that start; the second run starts again from progress 0.
TEST(FrameEffectsButton, AWipeStartsFromTheToFrameOrThePaper) {
  ScriptedDialog dialog;
  AnimationWindow w;
  TChildForm& f = *w.form;
  f.FrameTransitionControl().Threaded = false;
  f.FrameTransitionControl().Delay = 0;
  w.host.Tools().PaperColor = 0xFF00C000u;
  const TColor32 red = 0xFFFF0000u, blue = 0xFF0000FFu;
  f.doc.Images[2]->Image.Clear(red);
  f.doc.Images[3]->Image.Clear(blue);
  const tMultiRec* blueFrame = f.doc.Images[3];
  f.ShowDocument(2);
  int grow = 0;
  while (std::string(TransitionCaption(grow + 1)) != "Grow") ++grow;
  struct Case {
    const char* what;
    int to;
    TColor32 start;
  } cases[] = {{"From 3 To the blue frame", 0, blue}, {"From 3 To 3", 3, 0xFF00C000u}};
  for (const Case& c : cases) {
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(run));
      TFrameEffectsSettings s = Settings("Wipe", 3, 8);
      s.To = c.to;
      // Each run puts its frames before the blue frame.
      for (int i = 0; c.to == 0 && i < f.doc.ImageCount(); ++i)
        if (f.doc.Images[size_t(i)] == blueFrame) s.To = i + 1;
      s.WipeStyle = grow + 1;
      dialog.answer = s;
      const int before = f.doc.ImageCount();
      f.smEffectsBtnClick();
      ASSERT_TRUE(WaitForEvents([&] { return !f.MyPicShow1->Busy; }));
      ASSERT_GT(f.doc.ImageCount(), before);
      // The frames of this run go right after From, the first of them first.
      const TBitmap32& first = Frame(f.doc, 3);
      int startPixels = 0;
      for (int y = 0; y < first.Height(); ++y)
        for (int x = 0; x < first.Width(); ++x) {
          const TColor32 p = first.Pixel(x, y) | 0xFF000000u;
          ASSERT_TRUE(p == red || p == c.start) << std::hex << p << " at " << x << "," << y;
          startPixels += p == c.start;
        }
      EXPECT_GT(startPixels, first.Width() * first.Height() / 2);
      f.ShowDocument(2);
    }
  }
}

TEST(FrameEffectsButton, ClosingOrAnotherEffectStopsARunningWipe) {
  ScriptedDialog dialog;
  {
    AnimationWindow w;
    TChildForm& f = *w.form;
    f.FrameTransitionControl().Delay = 40;  // a threaded run that lasts
    TFrameEffectsSettings s = Settings("Wipe", 1, 20);
    dialog.answer = s;
    f.smEffectsBtnClick();
    ASSERT_TRUE(f.MyPicShow1->Busy);
    // Another effect: the transition stops and no frame of it arrives afterwards.
    dialog.answer = std::nullopt;
    f.smEffectsBtnClick();
    const int count = f.doc.ImageCount();
    // The run winds down through its worker; once it has ended, with every step it queued
    // handled, not one more frame has come.
    ASSERT_TRUE(WaitForEvents([&] { return !f.MyPicShow1->Busy; }));
    QApplication::processEvents();
    EXPECT_EQ(f.doc.ImageCount(), count);
    // Closing the window while a run goes.
    dialog.answer = s;
    f.smEffectsBtnClick();
    ASSERT_TRUE(f.MyPicShow1->Busy);
  }
  // The window waited for its worker: whatever the run had queued is handled now, and dies with
  // the window.
  QApplication::processEvents();
}

TEST(FrameEffects, EveryLoopEffectRunsOnTinyAndPlainFrames) {
  InstallFreeTypeText();
  for (const std::string& name : FrameEffectNames()) {
    if (name == "Wipe" || name == "Reverse" || name == "Frame Range" || name == "Merge") continue;
    for (int side : {1, 12}) {
      SCOPED_TRACE(name + " on " + std::to_string(side));
      Document doc;
      doc.DocKind = dkAnimation;
      doc.AddImage(side, side, 32).Image.Clear(0xFF406080u);
      doc.LoadImageIntoCanvas(0);
      TFrameEffectsSettings s = Settings(name, 1, 2);
      s.LightX = s.LightY = s.WhirlX = s.WhirlY = side / 2;
      s.FilterLine = "Blur,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,25,0";
      EXPECT_TRUE(RunFrameEffect(doc, s, {}));
      EXPECT_EQ(doc.ImageCount(), 3);
      for (const auto& r : doc.Images) EXPECT_EQ(r->Image.Width(), side);
    }
  }
}

TEST(FrameEffects, ScrollTextDrawsTheTextPictureWhereThePositionsSay) {
  InstallFreeTypeText();
  Document doc;
  doc.DocKind = dkAnimation;
  doc.AddImage(80, 30, 32).Image.Clear(0xFF0000FFu);
  doc.LoadImageIntoCanvas(0);
  TFrameEffectsSettings s = Settings("Scroll Text", 1, 2);
  s.ScrollText = "Hi";
  s.ScrollFont.Name = "DejaVu Sans";
  s.ScrollFont.Size = 10;
  s.ScrollTextColor = 0xFFFFFFFFu;
  s.ScrollBackColor = 0xFF000000u;
  s.ScrollStart = 4;
  RunFrameEffect(doc, s, {});
  ASSERT_EQ(doc.ImageCount(), 3);
  // The last frame has the text's opaque black box flush with the left edge from row 4; above
  // it the frame is as it was. The first frame shows only the box's right half.
  const TBitmap32& last = Frame(doc, 2);
  EXPECT_EQ(last.Pixel(0, 4), 0xFF000000u);
  EXPECT_EQ(last.Pixel(0, 3), 0xFF0000FFu);
  EXPECT_EQ(last.Pixel(79, 4), 0xFF0000FFu);
  int boxWidth = 0;
  while (boxWidth < 80 && last.Pixel(boxWidth, 4) != 0xFF0000FFu) ++boxWidth;
  ASSERT_GT(boxWidth, 2);
  // Drawn at trunc(w / 2) - w, the box covers columns up to trunc(w / 2) - 1.
  const TBitmap32& first = Frame(doc, 1);
  EXPECT_NE(first.Pixel(boxWidth / 2 - 1, 4), 0xFF0000FFu);
  EXPECT_EQ(first.Pixel(boxWidth / 2, 4), 0xFF0000FFu) << "nothing of the box past its right edge";
  EXPECT_TRUE(Same(Frame(doc, 0),
                   [] {
                     TBitmap32 b(80, 30);
                     b.Clear(0xFF0000FFu);
                     return b;
                   }()))
      << "the From frame stays as it was";
}

// The clip-art stamp: the canvas's stamp event (which picture comes next, the bitmap it is laid
// from) and the tool's stroke with the main window's flow settings.

#include "editor/tools/stamp_tool.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/random.h"
#include "tests/editor/tool_sheet.h"

namespace {

// A main window stand-in that keeps the timer settings and the request a tick leaves.
struct StampHost : EditorHost {
  std::vector<std::pair<int, bool>> timer;
  std::vector<std::pair<int, int>> points;
  bool request = false;
  void SetStampTimer(int interval, bool enabled) override { timer.push_back({interval, enabled}); }
  void SetStampPoint(int x, int y) override { points.push_back({x, y}); }
  // Returns the flag and clears it in one go, so one tick's request can be used up by one stamp.
  // The "rate 1" case below depends on this: the move to 6 takes the request and the move to 10
  // finds none.
  bool TakeStampRequest() override { return std::exchange(request, false); }
};

TBitmap32 Solid(int w, int h, TColor32 c) {
  TBitmap32 b(w, h);
  b.Clear(c);
  return b;
}

// Three pictures told apart by size and colour.
TClipartList ThreePictures() {
  return {{Solid(1, 1, 0xFFFF0000u), 0}, {Solid(2, 2, 0xFF00FF00u), 1}, {Solid(3, 3, 0xFF0000FFu), 2}};
}

}  // namespace

TEST(StampEvent, ChoosesTheNextPictureInOrderOrAtRandom) {
  const TClipartList list = ThreePictures();
  ToolSheet s;
  ToolBoxState& t = s.host.Tools();
  t.ClipartList = &list;
  t.StampSelectMode = 1;
  s.view.StampPicture() = list[0].Bitmap;
  t.StampImageIndex = 0;
  std::vector<int> order;
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(StampEvent(s.state, s.view, s.host), nullptr);
    order.push_back(t.StampImageIndex);
  }
  // Index 0 is the starting point, so the first event moves to 1, and after the last picture the
  // index wraps: 1, 2, 0, 1.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));
  // What is laid is the picture previewed before, the preview moving on to the next.
  EXPECT_EQ(s.state.Stamp().Width(), 1);
  // The fourth event began with picture 0 in the preview (width 1), laid that, and then put
  // picture 1 (width 2) in its place.
  EXPECT_EQ(s.view.StampPicture().Width(), 2);
  // At random: the program's generator, so a seed repeats the choice.
  t.StampSelectMode = 0;
  std::vector<int> random[2];
  for (auto& run : random) {
    // Reseeding before both runs puts the generator in the same state, which is what makes the two
    // sequences comparable.
    ProgramRandom().SetSeed(7);
    for (int i = 0; i < 12; ++i) {
      StampEvent(s.state, s.view, s.host);
      run.push_back(t.StampImageIndex);
    }
  }
  EXPECT_EQ(random[0], random[1]);
  // Twelve draws must reach all three pictures. With the seed fixed, the outcome is the same on
  // each run of the test and not a matter of luck.
  EXPECT_EQ(std::set<int>(random[0].begin(), random[0].end()).size(), 3u);
  ProgramRandom().SetSeed(7);
  // One Next(3) after the same seed gives the first index again, so the event may not take another
  // number from the generator before it chooses.
  EXPECT_EQ(random[0][0], ProgramRandom().Next(3));
}

TEST(StampEvent, LaysThePictureCentredOnPaperDoubledAndRecolouredAsSet) {
  TBitmap32 picture = Solid(2, 2, 0xFFFFFFFFu);  // white, the secondary colour
  // The odd pixel marks the corner. It shows where the picture landed, that its half alpha is
  // kept, and that recolouring leaves colours other than the secondary one alone.
  picture.SetPixel(0, 0, 0x80102030u);
  // The list has to hold something or the event gives null. Its picture is 1 x 1 and black, so
  // laying it in place of the 2 x 2 preview would fail the size checks.
  const TClipartList list = {{Solid(1, 1, 0xFF000000u), 0}};
  struct Case {
    bool doubled, replace;
  } cases[] = {{false, false}, {true, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.doubled) + std::to_string(c.replace));
    ToolSheet s;
    ToolBoxState& t = s.host.Tools();
    t.ClipartList = &list;
    t.PaperColor = 0xFFC0C0C0u;
    t.Intensity = 77;
    t.StampReplaceRightColor = c.replace;
    s.state.StampDoubleSize = c.doubled;
    s.state.PrimaryColor = 0xFFAA0000u;
    s.state.SecondaryColor = 0xFFFFFFFFu;
    s.view.StampPicture() = picture;
    TDrawContext* ctx = StampEvent(s.state, s.view, s.host);
    ASSERT_EQ(ctx, &s.state.Context());
    EXPECT_EQ(ctx->Alpha, 77);
    const TBitmap32& work = *ctx->Stamp;
    // Doubling enlarges the bitmap, not the picture: 2 x 2 becomes 4 x 4 with the picture at
    // offset (4 - 2) / 2 = 1.
    const int side = c.doubled ? 4 : 2, at = c.doubled ? 1 : 0;
    ASSERT_EQ(work.Width(), side);
    ASSERT_EQ(work.Height(), side);
    const TColor32 white = c.replace ? 0xFFAA0000u : 0xFFFFFFFFu;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const bool inside = x >= at && y >= at && x < at + 2 && y < at + 2;
        // Around the picture lies the paper colour with its alpha taken to zero: 0xFFC0C0C0
        // becomes 0x00C0C0C0.
        const TColor32 want = !inside ? 0x00C0C0C0u : (x == at && y == at) ? 0x80102030u : white;
        EXPECT_EQ(work.Pixel(x, y), want) << x << "," << y;
      }
  }
}

TEST(StampEvent, GivesNothingWithoutPictures) {
  ToolSheet s;
  // A preview is present, so the null results come from the list: first not set, then set but
  // empty.
  s.view.StampPicture() = Solid(2, 2, 0xFFFFFFFFu);
  EXPECT_EQ(StampEvent(s.state, s.view, s.host), nullptr);
  const TClipartList empty;
  s.host.Tools().ClipartList = &empty;
  EXPECT_EQ(StampEvent(s.state, s.view, s.host), nullptr);
}

namespace {

// The red pixels a stroke of one-pixel red stamps left on white.
std::set<std::pair<int, int>> Stamped(const ToolSheet& s) {
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < s.doc.Canvas.Height(); ++y)
    for (int x = 0; x < s.doc.Canvas.Width(); ++x)
      if (s.Px(x, y) == 0xFFFF0000u) out.insert({x, y});
  return out;
}

}  // namespace

TEST(StampTool, TheFlowSettingsDecideWhereAStrokeStamps) {
  const TClipartList list = {{Solid(1, 1, 0xFFFF0000u), 0}};
  struct Case {
    const char* name;
    int rate;
    bool idle, continuous, request;
    // The interval expected is 10 * rate - 9: rate 0 gives -9, 1 gives 1, 5 gives 41 and 40 gives
    // 391. The flag is false just for rate 0 without idle stamping.
    std::pair<int, bool> timer;
    std::set<std::pair<int, int>> stamped;
  } cases[] = {
      {"rate 0 stamps every move, the timer off", 0, false, false, false, {-9, false}, {{2, 2}, {6, 2}, {10, 2}}},
      {"rate 1 stamps where a tick asked", 1, false, false, true, {1, true}, {{2, 2}, {6, 2}}},
      {"rate 40, no tick yet", 40, false, false, false, {391, true}, {{2, 2}}},
      {"idle keeps the timer on at rate 0", 0, true, false, false, {-9, true}, {{2, 2}, {6, 2}, {10, 2}}},
      {"continuous flow",
       5,
       false,
       true,
       false,
       {41, true},
       {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}, {10, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StampHost host;
    ToolSheet s;
    // Must follow the sheet, whose constructor installs its own host; the other way round the
    // timer calls would not reach StampHost.
    SetEditorHost(&host);
    ToolBoxState& t = host.Tools();
    t.Tool = StampTool;
    t.ClipartList = &list;
    t.StampFlowRate = c.rate;
    t.StampWhileIdle = c.idle;
    // With continuous flow the expected set holds each x from 2 to 10 although events come at 2, 6
    // and 10 alone: the path between events is stamped too.
    t.StampContinuousFlow = c.continuous;
    s.view.StampPicture() = list[0].Bitmap;
    s.doc.Canvas.Clear(0xFFFFFFFFu);
    TToolEvent e;
    e.Button = Qt::LeftButton;
    e.X = e.Y = 2;
    s.strokes.Press(e);
    // Set between the press and the moves, so that it stands for a tick arriving while the button
    // is down and the press cannot use it up.
    host.request = c.request;
    for (int x : {6, 10}) {
      e.X = x;
      s.strokes.Move(e);
    }
    EXPECT_TRUE(s.strokes.Release(e));
    ASSERT_EQ(host.timer.size(), 1u);
    EXPECT_EQ(host.timer[0], c.timer);
    // The host hears of the point on the press and on both moves, even in the cases where a move
    // stamps nothing.
    EXPECT_EQ(host.points, (std::vector<std::pair<int, int>>{{2, 2}, {6, 2}, {10, 2}}));
    EXPECT_EQ(Stamped(s), c.stamped);
    EXPECT_FALSE(host.request);
    SetEditorHost(nullptr);
  }
}

/*
 * Checks how a layer collection hands the mouse to its layers, holds back repaints, maps locations
 * through the view and picks a cursor. Probe layers write the mouse calls they receive into a log
 * owned by the test, so one comparison shows both which layer was reached and in what order. A
 * layer added later lies in front of an earlier one, and a press makes the layer it hits the
 * listener until no button is held. The cursor test uses a bitmap layer instead, because the
 * cursor there depends on which edge or corner is under the pointer.
 */
#include "paint/layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/bitmap_layer.h"

namespace {

// A plain positioned layer that records what reached it.
struct Probe : TPositionedLayer {
  Probe(TLayerCollection* c, TFloatRect r, std::vector<std::string>* log, std::string name)
      : TPositionedLayer(c), log_(log), name_(std::move(name)) {
    SetLocation(r);
    SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS);
  }
  void MouseDown(TMouseButton, TShiftState, int x, int y) override { Note("down", x, y); }
  void MouseMove(TShiftState, int x, int y) override { Note("move", x, y); }
  void MouseUp(TMouseButton, TShiftState, int x, int y) override { Note("up", x, y); }
  void Note(const char* what, int x, int y) {
    log_->push_back(name_ + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
  }
  // Borrowed from the test. The vector is declared after the collection and is destroyed before
  // it, so a probe must not write to it from a destructor.
  std::vector<std::string>* log_;
  std::string name_;
};

TEST(LayerCollection, RoutesToTopmostHitAndCapturesWhileAButtonIsHeld) {
  TLayerCollection c;
  std::vector<std::string> log;
  c.Add<Probe>(TFloatRect{0, 0, 50, 50}, &log, "low");
  auto& top = c.Add<Probe>(TFloatRect{20, 20, 40, 40}, &log, "top");
  EXPECT_TRUE(c.MouseDown(mbLeft, ssLeft, 25, 25));
  EXPECT_EQ(c.MouseListener(), &top);
  // Far outside every layer: the captured layer still gets the pointer.
  EXPECT_TRUE(c.MouseMove(ssLeft, 400, 400));
  // A release with the right button still held keeps the capture.
  EXPECT_TRUE(c.MouseUp(mbLeft, ssRight, 401, 401));
  EXPECT_EQ(c.MouseListener(), &top);
  // Shift state 0 means no button is left: this release still goes to top, and only then does the
  // capture end.
  EXPECT_TRUE(c.MouseUp(mbRight, 0, 402, 402));
  EXPECT_EQ(c.MouseListener(), nullptr);
  EXPECT_TRUE(c.MouseMove(0, 5, 5));
  EXPECT_FALSE(c.MouseMove(0, 60, 60));
  EXPECT_FALSE(c.MouseDown(mbLeft, ssLeft, 60, 60));
  EXPECT_EQ(log, (std::vector<std::string>{"top down 25,25", "top move 400,400", "top up 401,401", "top up 402,402",
                                           "low move 5,5"}));
}

TEST(LayerCollection, SkipsHiddenLayersAndLayersWithoutMouseEvents) {
  TLayerCollection c;
  std::vector<std::string> log;
  auto& low = c.Add<Probe>(TFloatRect{0, 0, 50, 50}, &log, "low");
  auto& hidden = c.Add<Probe>(TFloatRect{0, 0, 50, 50}, &log, "hidden");
  auto& deaf = c.Add<Probe>(TFloatRect{0, 0, 50, 50}, &log, "deaf");
  hidden.SetVisible(false);
  // Still visible and in front of low, but without LOB_MOUSE_EVENTS, so a search for that flag has
  // to pass it by.
  deaf.SetLayerOptions(LOB_VISIBLE);
  EXPECT_EQ(c.FindLayerAtPos(10, 10, LOB_MOUSE_EVENTS), &low);
  deaf.BringToFront();
  low.BringToFront();
  EXPECT_EQ(c.Items(c.Count() - 1), &low);
  low.SendToBack();
  EXPECT_EQ(low.Index(), 0);
}

TEST(LayerCollection, UpdatesAreHeldUntilTheLastEndAndFreedLayersAreForgotten) {
  TLayerCollection c;
  int repaints = 0;
  c.OnChange = [&] { ++repaints; };
  std::vector<std::string> log;
  c.BeginUpdate();
  c.BeginUpdate();
  auto& a = c.Add<Probe>(TFloatRect{0, 0, 10, 10}, &log, "a");
  a.SetLocation({1, 1, 11, 11});
  c.EndUpdate();
  EXPECT_EQ(repaints, 0);
  c.EndUpdate();
  EXPECT_EQ(repaints, 1);
  // Makes the layer the listener first; otherwise a null listener after Delete would prove
  // nothing.
  c.MouseDown(mbLeft, ssLeft, 5, 5);
  c.Delete(&a);
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.MouseListener(), nullptr);
  EXPECT_FALSE(c.MouseMove(ssLeft, 5, 5));
}

TEST(LayerCollection, ScaledLayersMapThroughTheViewTransformation) {
  TLayerCollection c;
  std::vector<std::string> log;
  auto& p = c.Add<Probe>(TFloatRect{10, 10, 20, 20}, &log, "p");
  c.ScaleX = c.ScaleY = 2;
  c.ShiftX = 5;
  EXPECT_FALSE(p.HitTest(25, 25));
  p.SetScaled(true);
  // x is doubled, then shifted by 5 (10 to 25, 20 to 45); y is only doubled (10 to 20, 20 to 40).
  EXPECT_EQ(p.GetAdjustedLocation(), (TFloatRect{25, 20, 45, 40}));
  EXPECT_TRUE(p.HitTest(25, 20));
  // The right edge itself is outside: 45 misses although row 30 lies between 20 and 40.
  EXPECT_FALSE(p.HitTest(45, 30));
}

TEST(LayerCollection, TheCursorFollowsTheHandleUnderThePointer) {
  TLayerCollection c;
  std::vector<int> cursors;
  c.OnCursorChange = [&](int id) { cursors.push_back(id); };
  auto& l = c.Add<TBitmapLayer>();
  l.SetVisible(true);
  l.Kind = 5;
  l.SetLocation({10, 10, 50, 40});
  struct Case {
    int x, y, cursor;
  } cases[] = {{30, 25, crMoveObject}, {10, 25, crSizeWE},   {49, 25, crSizeWE},
               {30, 10, crSizeNS},     {30, 39, crSizeNS},   {10, 10, crSizeNWSE},
               {49, 39, crSizeNWSE},   {49, 10, crSizeNESW}, {10, 39, crSizeNESW}};
  // 49 and 39 lie one pixel inside the right and bottom edges at 50 and 40.
  for (const Case& k : cases) {
    c.MouseMove(0, k.x, k.y);
    EXPECT_EQ(c.ScreenCursor(), k.cursor) << k.x << "," << k.y;
  }
  c.MouseMove(0, 200, 200);
  EXPECT_EQ(c.ScreenCursor(), crDefault);
  EXPECT_FALSE(cursors.empty());
}

}  // namespace

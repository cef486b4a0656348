// The 3D Object tool's polygon shapes: the document's one 3D drawing layer, its size and place
// for the dragged rectangle, and the colours and mode it takes from the drawing state.

#include "editor/tools/object3d_shapes.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "paint/bitmap_layer.h"
#include "paint/soft3d_layer.h"
#include "paint/soft3d_shapes.h"
#include "tests/editor/tool_sheet.h"

namespace {

// Counts the calls instead of passing them to the base class, so a test can tell a layer that was
// hooked once from one hooked at every render.
class CountingView : public TPlainToolView {
 public:
  using TPlainToolView::TPlainToolView;
  void HookLayer(TCustomLayer&) override { ++hooked; }
  int hooked = 0;
};

// Drives the shape code without a window. The flip handler captures `this`, so a sheet must stay
// where it was constructed.
struct ShapeSheet : ToolSheet {
  CountingView countingView{doc};
  TGMP renderer;
  ShapeSheet() : ToolSheet(120, 90) {
    SetUpMainRenderer(renderer);
    renderer.BeforeFlip = [this](TCanvas& back) {
      // Looks the layer up at each flip because none exists before the first render; with no layer
      // the picture is dropped.
      if (TBitmapLayer* l = Find3DLayer(countingView.ObjectLayers())) TakeRenderedPicture(back, *l->Bitmap);
    };
  }
  // With `mode` left empty, the canvas's Hollow flag decides between wireframe and solid shading.
  TBitmapLayer& Render(int variant, TRect band, std::optional<TRenderMode> mode = {}) {
    T3DShapeRequest r;
    r.Variant = variant;
    r.Band = band;
    r.Mode = mode;
    return Render3DShape(doc, state, countingView, renderer, r);
  }
};

TEST(Object3DShapes, OneLayerCentredOnTheRectangleAtTwiceItsLargerSideLimitedTo14To199) {
  struct Case {
    TRect band;
    int side;
    float cx, cy;
  };
  ShapeSheet s;
  TBitmapLayer* first = nullptr;
  // The limits apply before the doubling: 60 x 40 gives 2 * 60 = 120, 5 x 3 is raised to 14 and
  // gives 28, and a width of 1000 is cut to 199 and gives 398. The second band is the first with
  // its corners swapped, as when dragging up and to the left.
  for (const Case& c : {Case{{10, 20, 70, 60}, 120, 40, 40}, Case{{70, 60, 10, 20}, 120, 40, 40},
                        Case{{0, 0, 5, 3}, 28, 2.5f, 1.5f}, Case{{-400, 5, 600, 6}, 398, 100, 5.5f}}) {
    TBitmapLayer& l = s.Render(svSphere, c.band);
    if (!first) first = &l;
    EXPECT_EQ(&l, first) << "the document keeps one 3D layer";
    EXPECT_EQ(l.Kind, k3DLayerKind);
    EXPECT_EQ(l.RenderWidth, c.side);
    EXPECT_EQ(l.RenderHeight, c.side);
    EXPECT_EQ(s.renderer.Width(), c.side);
    EXPECT_EQ(s.renderer.Height(), c.side);
    const TFloatRect at = l.Location();
    EXPECT_FLOAT_EQ(at.Left, c.cx - c.side / 2.0f);
    EXPECT_FLOAT_EQ(at.Top, c.cy - c.side / 2.0f);
    EXPECT_FLOAT_EQ(at.Right - at.Left, float(c.side));
    EXPECT_FLOAT_EQ(at.Bottom - at.Top, float(c.side));
    // The flip handed the picture to the layer.
    EXPECT_EQ(l.Bitmap->Width(), c.side);
    EXPECT_EQ(l.Object3D.Object->FaceCount, 96);
  }
  EXPECT_EQ(s.countingView.ObjectLayers().Count(), 1);
  // Four renders, one hook: reusing the layer must not hook it again.
  EXPECT_EQ(s.countingView.hooked, 1);
  EXPECT_TRUE(first->Visible());
  // Another variant fills the same record.
  EXPECT_EQ(s.Render(svPyramid, {0, 0, 50, 50}).Object3D.Object->FaceCount, 5);
  // An unknown variant throws, and the count below shows that it leaves no extra layer behind.
  EXPECT_THROW(s.Render(4, {0, 0, 50, 50}), std::invalid_argument);
  EXPECT_THROW(s.Render(-1, {0, 0, 50, 50}), std::invalid_argument);
  EXPECT_EQ(s.countingView.ObjectLayers().Count(), 1);
}

TEST(Object3DShapes, SolidDrawsLitInTheSecondColourAndHollowAWireframeInTheFirst) {
  for (bool hollow : {false, true}) {
    ShapeSheet s;
    s.state.PrimaryColor = 0xFFFF0000u;
    s.state.SecondaryColor = 0xFF0000FFu;
    s.doc.Canvas.Hollow = hollow;
    TBitmapLayer& l = s.Render(svCube, {0, 0, 60, 60});
    EXPECT_EQ(l.LineColor, 0xFFFF0000u);
    EXPECT_EQ(l.FillColor, 0xFF0000FFu);
    EXPECT_EQ(s.renderer.RenderMode, hollow ? rmWireframe : rmSolidShade);
    const tGMPObject& o = *l.Object3D.Object;
    EXPECT_EQ(o.Color, hollow ? TColor(clRed) : TColor(clBlue));
    // The 60-pixel band gives a 120-pixel picture, so (60, 60) is its centre. A wireframe leaves
    // that pixel transparent.
    const TColor32 middle = l.Bitmap->Pixel(60, 60);  // the cube's front
    EXPECT_EQ(AlphaOf(middle), hollow ? 0 : 255);
    if (!hollow) {
      EXPECT_EQ(BlueOf(middle), 255);
    }
  }
  // A mode asked for explicitly wins over the hollow choice.
  ShapeSheet s;
  s.doc.Canvas.Hollow = true;
  s.Render(svCube, {0, 0, 60, 60}, rmSolid);
  EXPECT_EQ(s.renderer.RenderMode, rmSolid);
}

}  // namespace

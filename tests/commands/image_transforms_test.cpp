// The Image menu's transforms on the document model: which target each command takes, what it
// records for undo, the floating selection's unturned copy kept in step, absolute turns,
// Rotate by Degree's result, Crop of every shape and document kind, the preview sizes, and the
// results of Skew and Perspective.

#include "commands/image_transforms.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/tools/floating_layer.h"
#include "editor/tools/tool_state.h"
#include "paint/bitmap_layer.h"
#include "paint/image_turn.h"
#include "paint/picture_warp.h"
#include "platform/errors.h"
#include "tests/tools/plain_tool_view.h"

namespace {

// Every pixel different; alpha falls along each row, the first column transparent.
TBitmap32 Sample(int w, int h) {
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, MakeColor32(uint8_t(x * 7), uint8_t(y * 11), 90, uint8_t(x == 0 ? 0 : 255 - x)));
  return b;
}

bool Same(const TBitmap32& a, const TBitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

struct Sheet {
  Document doc;
  TToolState state{doc.Canvas};
  TPlainToolView view{doc};
  TBitmap32 unrotated, stamp, channel;
  int toolChanges = 0;

  explicit Sheet(int w = 16, int h = 16, TDocKind kind = dkIcon, int frames = 1) {
    doc.DocKind = kind;
    for (int i = 0; i < frames; ++i) {
      tMultiRec& r = doc.AddImage(w, h, 32);
      r.Image.Assign(Sample(w, h));
      r.Image.OnChange = nullptr;
      r.Image.SetPixel(0, 0, MakeColor32(uint8_t(i), 0, 0, 255));  // frames differ
    }
    doc.LoadImageIntoCanvas(0);
    doc.ClearUndo();
    doc.Modified = false;
  }
  TBitmapLayer& Float(int left, int top, int w, int h) {
    TBitmapLayer& layer = NewFloatLayer(view, state, {float(left), float(top), float(left + w), float(top + h)}, w, h);
    layer.Bitmap->Assign(Sample(w, h));
    unrotated.Assign(*layer.Bitmap);
    return layer;
  }
  TransformTarget Target() {
    TransformTarget t(doc);
    t.Floating = state.FloatLayer;
    t.Unrotated = &unrotated;
    t.Stamp = stamp.Empty() ? nullptr : &stamp;
    t.ChannelCopy = &channel;
    t.ToolChange = [this] { ++toolChanges; };
    return t;
  }
  int UndoSteps() const { return doc.Undo.UndoSteps(doc.CurrentIndex()); }
};

// The target order and what each command records, for every command that has all three
// targets: the floating selection wins over the stamp, the stamp over the canvas; only the
// canvas is marked modified and records an undo step.
TEST(ImageTransforms, TargetOrderAndUndoTable) {
  struct Command {
    const char* name;
    std::function<TransformedWhat(TransformTarget&)> run;
    std::function<void(TBitmap32&)> expect;
    bool hasStamp;
  };
  const Command commands[] = {
      {"invert", InvertImage, InvertPictureColors, true},
      {"flip 1", [](TransformTarget& t) { return FlipImage(t, 1); }, [](TBitmap32& b) { FlipPicture(b, 1); }, true},
      {"flip 0", [](TransformTarget& t) { return FlipImage(t, 0); }, [](TBitmap32& b) { FlipPicture(b, 0); }, true},
      {"rotate 90", RotateImage90, [](TBitmap32& b) { b = TurnPicture(b, 90, false); }, false},
  };
  enum Setup { kFloating, kStamp, kCanvas };
  for (const Command& c : commands)
    for (Setup setup : {kFloating, kStamp, kCanvas}) {
      SCOPED_TRACE(std::string(c.name) + " setup " + std::to_string(setup));
      Sheet s(12, 8);
      s.stamp = Sample(5, 3);
      if (setup == kFloating) s.Float(2, 3, 6, 4);
      if (setup == kCanvas) s.stamp = TBitmap32();
      const TBitmap32 canvas(s.doc.Canvas), stamp(s.stamp);
      TransformTarget t = s.Target();
      const TransformedWhat what = c.run(t);
      if (setup == kFloating) {
        EXPECT_EQ(what, TransformedWhat::Floating);
        TBitmap32 want = Sample(6, 4);
        c.expect(want);
        EXPECT_TRUE(Same(*s.state.FloatLayer->Bitmap, want));
        // The unturned copy follows, so a later turn by the slider keeps the change.
        EXPECT_TRUE(Same(s.unrotated, want));
        // The top-left stays; the size follows the picture.
        const TFloatRect at = s.state.FloatLayer->Location();
        EXPECT_EQ(at.Left, 2);
        EXPECT_EQ(at.Top, 3);
        EXPECT_EQ(at.Right - at.Left, want.Width());
        EXPECT_EQ(at.Bottom - at.Top, want.Height());
      } else if (setup == kStamp && c.hasStamp) {
        EXPECT_EQ(what, TransformedWhat::Stamp);
        TBitmap32 want(stamp);
        c.expect(want);
        EXPECT_TRUE(Same(s.stamp, want));
      } else {
        EXPECT_EQ(what, TransformedWhat::Canvas);
        TBitmap32 want(canvas);
        c.expect(want);
        EXPECT_TRUE(Same(s.doc.Canvas, want));
        EXPECT_TRUE(Same(s.doc.Current()->Image, want));
        EXPECT_EQ(s.doc.Current()->Width, want.Width());
      }
      const bool canvasChanged = what == TransformedWhat::Canvas;
      if (!canvasChanged) EXPECT_TRUE(Same(s.doc.Canvas, canvas));
      EXPECT_EQ(s.doc.Modified, canvasChanged);
      EXPECT_EQ(s.UndoSteps(), canvasChanged ? 2 : 1);
      EXPECT_EQ(s.toolChanges, canvasChanged ? 1 : 0);
    }
}

// A floating selection stretched on the canvas keeps its rectangle through a flip or invert;
// the quarter turn gives it the turned picture's size at the same top-left.
TEST(ImageTransforms, StretchedFloatingSelectionKeepsItsRectangleUntilTurned) {
  Sheet s(30, 30);
  TBitmapLayer& layer = s.Float(2, 3, 6, 4);
  layer.SetLocation({2, 3, 14, 11});
  TransformTarget t = s.Target();
  FlipImage(t, 0);
  InvertImage(t);
  EXPECT_EQ(layer.Location(), (TFloatRect{2, 3, 14, 11}));
  RotateImage90(t);
  EXPECT_EQ(layer.Location(), (TFloatRect{2, 3, 6, 9}));
}

TEST(ImageTransforms, ClearFillsTheFloatingSelectionWithPaperAndAlwaysRecords) {
  {
    Sheet s;
    s.Float(1, 1, 4, 4);
    const TBitmap32 canvas(s.doc.Canvas);
    TransformTarget t = s.Target();
    EXPECT_EQ(ClearImage(t), TransformedWhat::Floating);
    EXPECT_EQ(s.state.FloatLayer->Bitmap->Pixel(2, 2), 0xFF808080u);
    EXPECT_TRUE(Same(s.doc.Canvas, canvas));
    EXPECT_EQ(s.UndoSteps(), 2);
    EXPECT_EQ(s.channel.Pixel(3, 3), 0x00808080u);
  }
  {
    // The canvas takes the paper's colour at alpha 0; Clear has no stamp case.
    Sheet s;
    s.stamp = Sample(3, 3);
    TransformTarget t = s.Target();
    t.Paper = 0xFF123456u;
    EXPECT_EQ(ClearImage(t), TransformedWhat::Canvas);
    EXPECT_EQ(s.doc.Canvas.Pixel(5, 5), 0x00123456u);
    EXPECT_EQ(s.doc.Current()->Image.Pixel(0, 0), 0x00123456u);
    EXPECT_TRUE(Same(s.stamp, Sample(3, 3)));
    EXPECT_EQ(s.UndoSteps(), 2);
    EXPECT_FALSE(s.doc.Modified);
  }
}

TEST(ImageTransforms, FloatingTurnsAreAbsoluteFromTheUnturnedCopy) {
  Sheet s(40, 40);
  TBitmapLayer& layer = s.Float(5, 6, 20, 10);
  ASSERT_TRUE(TurnFloating(&layer, s.unrotated, 30, false));
  const TBitmap32 at30(*layer.Bitmap);
  EXPECT_EQ(at30.Width(), 23);               // 20 cos 30 + 10 sin 30 = 22.3
  EXPECT_EQ(at30.Pixel(0, 0), 0x00000000u);  // a transparent black corner
  EXPECT_EQ(layer.Location().Left, 5);
  EXPECT_EQ(layer.Location().Top, 6);
  EXPECT_EQ(layer.Location().Right, 5 + 23);
  // 60 turns the copy by 60, not the 30-degree result by 30 more.
  ASSERT_TRUE(TurnFloating(&layer, s.unrotated, 60, false));
  EXPECT_TRUE(Same(*layer.Bitmap, TurnPicture(s.unrotated, 60, false)));
  EXPECT_FALSE(Same(*layer.Bitmap, TurnPicture(at30, 30, false)));
  // Above 360 loses 360 once.
  ASSERT_TRUE(TurnFloating(&layer, s.unrotated, 365, false));
  EXPECT_TRUE(Same(*layer.Bitmap, TurnPicture(s.unrotated, 5, false)));
  ASSERT_TRUE(TurnFloating(&layer, s.unrotated, 360, false));
  EXPECT_TRUE(Same(*layer.Bitmap, s.unrotated));
  EXPECT_EQ(ReducedTurnAngle(361), 1);
  EXPECT_EQ(ReducedTurnAngle(360), 360);
  EXPECT_EQ(ReducedTurnAngle(450), 90);
  // Nothing records or modifies.
  EXPECT_EQ(s.UndoSteps(), 1);
  EXPECT_FALSE(s.doc.Modified);
  EXPECT_FALSE(TurnFloating(nullptr, s.unrotated, 30, false));
}

// The dialog's answer: the colours turned over its ground, every pixel opaque.
TBitmap32 DialogTurn(const TBitmap32& picture, int degrees, TColor32 ground) {
  TBitmap32 opaque(picture);
  for (int y = 0; y < opaque.Height(); ++y)
    for (int x = 0; x < opaque.Width(); ++x) opaque.SetPixel(x, y, opaque.Pixel(x, y) | 0xFF000000u);
  TBitmap32 turned = TurnPicture(opaque, degrees, false);
  for (int y = 0; y < turned.Height(); ++y)
    for (int x = 0; x < turned.Width(); ++x)
      if (AlphaOf(turned.Pixel(x, y)) == 0) turned.SetPixel(x, y, ground);
  return turned;
}

TEST(ImageTransforms, RotateByDegreeKeepsTheIconSizeAndItsTransparency) {
  Sheet s(20, 20);
  s.doc.Canvas.Clear(0xFF00FF00u);
  s.doc.StoreCurrentImage();
  const TBitmap32 turned = DialogTurn(s.doc.Canvas, 45, 0xFFF0F0F0u);
  TransformTarget t = s.Target();
  EXPECT_EQ(RotateByDegreeResult(t, turned, 45, false), TransformedWhat::Canvas);
  EXPECT_EQ(s.doc.Canvas.Width(), 20);
  EXPECT_EQ(s.doc.Canvas.Height(), 20);
  // The middle of the turned picture: green in the centre, the corners the turn uncovered
  // transparent in the dialog's ground rather than opaque.
  EXPECT_EQ(s.doc.Canvas.Pixel(10, 10), 0xFF00FF00u);
  EXPECT_EQ(s.doc.Canvas.Pixel(0, 0), 0x00F0F0F0u);
  EXPECT_EQ(s.doc.Canvas.Pixel(19, 19), 0x00F0F0F0u);
  EXPECT_TRUE(Same(s.channel, s.doc.Canvas));
  EXPECT_TRUE(s.doc.Modified);
  EXPECT_EQ(s.UndoSteps(), 2);

  // A floating selection takes the whole turned picture, its alpha turned alike.
  Sheet f(30, 30);
  TBitmapLayer& layer = f.Float(4, 4, 10, 6);
  const TBitmap32 lifted(*layer.Bitmap);
  TransformTarget ft = f.Target();
  EXPECT_EQ(RotateByDegreeResult(ft, DialogTurn(lifted, 90, 0xFFF0F0F0u), 90, false), TransformedWhat::Floating);
  EXPECT_TRUE(Same(*layer.Bitmap, TurnPicture(lifted, 90, false)));
  EXPECT_EQ(layer.Location().Right, 4 + 6);
  EXPECT_FALSE(f.doc.Modified);
  EXPECT_EQ(f.UndoSteps(), 1);

  // Animations and libraries without a floating selection stay as they are.
  for (TDocKind kind : {dkAnimation, dkLibrary}) {
    Sheet a(20, 20, kind, 2);
    const TBitmap32 before(a.doc.Canvas);
    TransformTarget at = a.Target();
    EXPECT_EQ(RotateByDegreeResult(at, DialogTurn(before, 45, 0xFFF0F0F0u), 45, false), TransformedWhat::Nothing);
    EXPECT_TRUE(Same(a.doc.Canvas, before));
    EXPECT_FALSE(a.doc.Modified);
  }
}

TEST(ImageTransforms, CropToTheSelectionsShapes) {
  const TColor32 paper = 0xC0112233u;
  {
    Sheet s;
    CropSelection sel;
    sel.Rect = {2, 3, 10, 12};
    EXPECT_EQ(CropImage(s.doc, &sel, nullptr, paper), CropResult::Selection);
    ASSERT_EQ(s.doc.Canvas.Width(), 8);
    ASSERT_EQ(s.doc.Canvas.Height(), 9);
    EXPECT_EQ(s.doc.Current()->Width, 8);
    EXPECT_EQ(s.doc.Current()->Height, 9);
    EXPECT_EQ(s.doc.Canvas.Pixel(0, 0), Sample(16, 16).Pixel(2, 3));
    EXPECT_EQ(s.doc.Canvas.Pixel(7, 8), Sample(16, 16).Pixel(9, 11));
    EXPECT_TRUE(s.doc.Modified);
    EXPECT_EQ(s.UndoSteps(), 2);
  }
  {
    // An ellipse: the corners outside hold the paper with its own alpha, the inside the image.
    Sheet s;
    CropSelection sel;
    sel.Rect = {0, 0, 16, 12};
    sel.Kind = 3;
    CropImage(s.doc, &sel, nullptr, paper);
    EXPECT_EQ(s.doc.Canvas.Pixel(0, 0), paper);
    EXPECT_EQ(s.doc.Canvas.Pixel(15, 11), paper);
    EXPECT_EQ(s.doc.Canvas.Pixel(8, 6), Sample(16, 16).Pixel(8, 6));
  }
  {
    // A region: a triangle whose vertices are image pixels.
    Sheet s;
    CropSelection sel;
    sel.Rect = {4, 4, 12, 12};
    sel.Kind = 6;
    sel.Points = {{4, 4}, {11, 4}, {4, 11}};
    sel.PointCount = 3;
    CropImage(s.doc, &sel, nullptr, paper);
    EXPECT_EQ(s.doc.Canvas.Pixel(1, 1), Sample(16, 16).Pixel(5, 5));
    EXPECT_EQ(s.doc.Canvas.Pixel(7, 7), paper);
    // An empty point list crops nothing.
    Sheet e;
    sel.PointCount = 0;
    EXPECT_EQ(CropImage(e.doc, &sel, nullptr, paper), CropResult::Nothing);
    EXPECT_EQ(e.doc.Canvas.Width(), 16);
    EXPECT_FALSE(e.doc.Modified);
  }
  {
    // A rectangle past the caps of one image is refused before anything is allocated.
    Sheet s;
    CropSelection sel;
    sel.Rect = {0, 0, 65535, 65535};
    EXPECT_THROW(CropImage(s.doc, &sel, nullptr, paper), Exception);
    EXPECT_EQ(s.doc.Canvas.Width(), 16);
  }
  // The rectangle at display scale, truncated and divided by the magnification.
  const TRect r = CropRectOfView({8.9f, 12.5f, 40.2f, 48.0f}, 4);
  EXPECT_EQ(r, (TRect{2, 3, 10, 12}));
}

TEST(ImageTransforms, CropOfAnAnimationCutsEveryFrameAndStartsUndoAgain) {
  Sheet s(16, 16, dkAnimation, 10);
  s.doc.SelectImage(3);
  s.doc.PushUndo();
  CropSelection sel;
  sel.Rect = {2, 3, 10, 12};
  EXPECT_EQ(CropImage(s.doc, &sel, nullptr, 0xFF808080u), CropResult::Selection);
  for (int i = 0; i < 10; ++i) {
    const tMultiRec* frame = s.doc.Images.At(i);
    EXPECT_EQ(frame->Image.Width(), 8) << i;
    EXPECT_EQ(frame->Height, 9) << i;
  }
  EXPECT_EQ(s.doc.CurrentIndex(), 3);
  EXPECT_EQ(s.doc.Canvas.Width(), 8);
  EXPECT_FALSE(s.doc.CanUndo());
  EXPECT_TRUE(s.doc.Modified);
}

TEST(ImageTransforms, CropToTheFloatingSelection) {
  const TColor32 paper = 0xFF808080u;
  {
    // An animation: every frame cut to the place under the layer; beyond the old frame the
    // paper shows; the floating pixels themselves are dropped.
    Sheet s(16, 16, dkAnimation, 3);
    TBitmapLayer& layer = s.Float(12, 10, 8, 8);
    EXPECT_EQ(CropImage(s.doc, nullptr, &layer, paper), CropResult::Floating);
    for (int i = 0; i < 3; ++i) {
      const TBitmap32& f = s.doc.Images.At(i)->Image;
      ASSERT_EQ(f.Width(), 8);
      EXPECT_EQ(f.Pixel(0, 0), Sample(16, 16).Pixel(12, 10));
      EXPECT_EQ(f.Pixel(5, 5), paper);
    }
    EXPECT_FALSE(s.doc.CanUndo());
  }
  {
    // An icon takes the floating selection's size and pixels.
    Sheet s;
    TBitmapLayer& layer = s.Float(3, 3, 6, 5);
    EXPECT_EQ(CropImage(s.doc, nullptr, &layer, paper), CropResult::Floating);
    EXPECT_TRUE(Same(s.doc.Canvas, Sample(6, 5)));
    EXPECT_TRUE(Same(s.doc.Current()->Image, Sample(6, 5)));
    EXPECT_EQ(s.doc.Current()->Width, 6);
    EXPECT_EQ(s.UndoSteps(), 2);
  }
  Sheet none;
  EXPECT_EQ(CropImage(none.doc, nullptr, nullptr, paper), CropResult::Nothing);
}

TEST(ImageTransforms, PreviewSizes) {
  const std::pair<int, int> sides[] = {{100, 100}, {200, 200}, {201, 200}, {256, 214}, {300, 225}, {1000, 400}};
  for (auto [side, want] : sides) EXPECT_EQ(PreviewSide(side), want) << side;
  TBitmap32 wide = Sample(300, 100);
  const TBitmap32 p = PreviewPicture(wide);
  EXPECT_EQ(p.Width(), 225);
  EXPECT_EQ(p.Height(), 100);
  EXPECT_EQ(p.Pixel(224, 99), wide.Pixel(298, 99));  // nearest, not mixed
  EXPECT_TRUE(Same(PreviewPicture(Sample(50, 60)), Sample(50, 60)));
}

TEST(ImageTransforms, SkewAndPerspectiveResultsGoIntoTheCanvas) {
  Sheet s(32, 32);
  const TBitmap32 before(s.doc.Canvas);
  const TBitmap32 sheared = ShearPicture(before, 50, false, 0x00F0F0F0u);
  ASSERT_GT(sheared.Width(), 32);
  TakeSkewResult(s.doc, sheared, &s.channel);
  EXPECT_EQ(s.doc.Canvas.Width(), 32);
  const int dx = sheared.Width() / 2 - 16;
  EXPECT_EQ(s.doc.Canvas.Pixel(0, 5), sheared.Pixel(dx, 5));
  // The channel copy is the canvas, not the whole sheared picture.
  EXPECT_TRUE(Same(s.channel, s.doc.Canvas));
  EXPECT_TRUE(s.doc.Modified);
  EXPECT_EQ(s.UndoSteps(), 2);

  // A shear of 0 leaves the picture as it was.
  Sheet z(32, 32);
  const TBitmap32 unsheared(z.doc.Canvas);
  TakeSkewResult(z.doc, ShearPicture(z.doc.Canvas, 0, true, 0), &z.channel);
  EXPECT_TRUE(Same(z.doc.Canvas, unsheared));

  Sheet p(24, 24);
  PerspectiveSettings settings;
  settings.FocalPoint = 50;
  const TBitmap32 result = PerspectivePicture(p.doc.Canvas, settings, 0x00F0F0F0u);
  TakePerspectiveResult(p.doc, result, &p.channel);
  EXPECT_TRUE(Same(p.doc.Canvas, result));
  EXPECT_TRUE(Same(p.channel, result));
  EXPECT_EQ(p.UndoSteps(), 2);
}

}  // namespace

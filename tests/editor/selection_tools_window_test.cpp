// The selection, text, 3D object and pointer tools through a document window: who takes the
// pointer, one undo step per commit, the keys of the window and the layers' menus.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "editor/child_form.h"
#include "editor/img_view32.h"
#include "editor/tools/object3d_creator.h"
#include "editor/tools/scissor_tool.h"
#include "editor/tools/selection_commands.h"
#include "paint/bitmap_layer.h"
#include "paint/freetype_text.h"
#include "paint/rubberband_layer.h"
#include "tests/editor/document_window_fixture.h"

namespace {

// Typed as int because the PaintBox1 handlers take the button as a plain number, while Send uses
// Qt's own enum.
constexpr int L = Qt::LeftButton;

// Records two callbacks: the numbers of tools reported as not available, which a test can require
// to be empty, and how often a shape setting was stepped.
struct Host : EditorHost {
  std::vector<int> unbuilt;
  int stepped = 0;
  void ToolNotAvailable(int tool) override { unbuilt.push_back(tool); }
  void ShapeSettingsStepped() override { ++stepped; }
};

// Registers itself as the selection commands for its lifetime and takes the pointer back on
// destruction, so nothing is left pointing at a dead object.
struct FakeCommands : TSelectionCommands {
  int extracts = 0, deletes = 0, floatMenus = 0;
  std::vector<bool> selectionMenus;
  std::function<void()> onExtract;
  FakeCommands() { SetSelectionCommands(this); }
  ~FakeCommands() override { SetSelectionCommands(nullptr); }
  void ExtractPlace() override {
    // Counted before the hook runs, so a nested call made from inside onExtract would show up as a
    // second extract.
    ++extracts;
    if (onExtract) onExtract();
  }
  void DeleteSelection() override { ++deletes; }
  void PopupFloatMenu(int, int) override { ++floatMenus; }
  void PopupSelectionMenu(int, int, bool region) override { selectionMenus.push_back(region); }
};

struct FakeCreator : T3dObjectCreator {
  FakeCreator() { SetObject3dCreator(this); }
  ~FakeCreator() override { SetObject3dCreator(nullptr); }
  bool CreateObject(const TBitmap32& canvas, TColor32, TBitmap32& picture) override {
    picture.SetSize(canvas.Width(), canvas.Height());
    // Opaque green differs from the white canvas, so one pixel far from the stroke tells whether
    // the rendering was merged.
    picture.Clear(0xFF00FF00);
    return true;
  }
};

// The base fixture builds the form first and the commands register after it; on the way out they
// unregister before the form is destroyed.
struct Window : DocumentWindowFixture<Host> {
  FakeCommands commands;
  Window() : DocumentWindowFixture(bvPencil) {
    InstallFreeTypeText();
    host.Tools().TextFont.Name = "DejaVu Sans";
    form->doc.AddImage(48, 40, 32);
    form->ShowDocument(0);
    form->resize(500, 400);
    form->doc.Canvas.Clear(0xFFFFFFFF);
    // Comes after the white fill, which goes straight to the canvas, so that the stored image is
    // the white one.
    form->StoreCurrentImage();
  }
  // Chooses a tool as the tool box does.
  void Choose(int tool, int variant = 0) {
    // Tool and variant must be in the shared state before ApplyToolChange, which takes no
    // arguments. That call also ends a selection or merges a floating layer left by the previous
    // tool.
    host.Tools().Tool = tool;
    host.Tools().Variant = variant;
    form->ApplyToolChange();
  }
  // Calls the canvas handlers directly, bypassing the viewport's choice between layers and canvas.
  // The first point is the press, the others are moves, and the release repeats the last point.
  // One point makes a click without a move; an empty list is not allowed, as the first point is
  // read unchecked.
  void Stroke(std::initializer_list<std::pair<int, int>> points, int button = L) {
    auto it = points.begin();
    form->PaintBox1MouseDown(button, 0, it->first, it->second);
    for (++it; it != points.end(); ++it) form->PaintBox1MouseMove(0, it->first, it->second);
    auto last = *(points.end() - 1);
    form->PaintBox1MouseUp(button, 0, last.first, last.second);
  }
  QWidget* Viewport() const { return form->ImgView321->viewport(); }
  // Goes through Qt's event delivery, so the view itself decides who gets the mouse. For a move,
  // button is NoButton and held carries the pressed one; for a release, held is already empty.
  void Send(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(x, y), Viewport()->mapToGlobal(QPointF(x, y)), button, held, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &e);
  }
  // Sent straight to the form, so keyboard focus does not matter. Escape and Return are sent
  // without text, so the form has to act on the key code.
  void Key(int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(form, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(form, &release);
  }
  size_t Steps() const { return form->doc.Undo.Size(); }
  TColor32 Px(int x, int y) const { return form->doc.Canvas.Pixel(x, y); }
};

}  // namespace

TEST(SelectionToolsWindow, EachToolRunsOnTheCanvasAndEachCommitIsOneUndoStep) {
  Window w;
  FakeCreator creator;
  // Scissor: a band for the pointer, no step.
  size_t steps = w.Steps();
  w.Choose(SelectorTool, svRectangle);
  w.Stroke({{2, 2}, {10, 10}});
  ASSERT_NE(w.form->Selection, nullptr);
  EXPECT_EQ(w.host.Tools().Tool, PointerTool);
  EXPECT_EQ(w.Steps(), steps);
  // Text: typed, committed by the next tool change as one step.
  w.Choose(TextTool);
  EXPECT_EQ(w.form->Selection, nullptr) << "the tool change ended the selection";
  w.Stroke({{4, 4}});
  ASSERT_NE(w.form->FloatLayer, nullptr);
  w.Key(Qt::Key_H, "H");
  w.Key(Qt::Key_I, "i");
  EXPECT_EQ(w.form->TypedText, "Hi");
  EXPECT_EQ(w.Steps(), steps);
  // Merges the typed "Hi" as one step and ends typing. Variant 5 is the one that asks the creator
  // for a picture.
  w.Choose(rect3dtool, 5);
  EXPECT_EQ(w.form->FloatLayer, nullptr);
  EXPECT_EQ(w.Steps(), steps + 1);
  EXPECT_FALSE(w.form->Typing);
  // 3D object: the rendering floats over the whole image; the next tool change commits it.
  w.Stroke({{3, 3}, {6, 6}});
  ASSERT_NE(w.form->FloatLayer, nullptr);
  EXPECT_EQ(w.Steps(), steps + 1);
  w.Choose(SelectorTool, svByFilling);
  EXPECT_EQ(w.Px(40, 30), 0xFF00FF00u);
  EXPECT_EQ(w.Steps(), steps + 2);
  // Select by Filling lifts the green area; moved with the pointer, committed once.
  w.Stroke({{5, 5}});
  ASSERT_NE(w.form->FloatLayer, nullptr);
  EXPECT_EQ(w.Steps(), steps + 2);
  w.Choose(DrawingTool, bvPencil);
  EXPECT_EQ(w.Steps(), steps + 3);
  // Takes back only the lifted area's commit. The pixel stays green from the step before; undoing
  // two steps would show white.
  w.form->Undo();
  EXPECT_EQ(w.Px(40, 30), 0xFF00FF00u);
  EXPECT_TRUE(w.host.unbuilt.empty());
}

TEST(SelectionToolsWindow, ThePointerGivesTheMouseToTheLayersAndAnyOtherToolToTheCanvas) {
  Window w;
  // One uniform colour makes the fill selection cover the whole image, so the later press at (20,
  // 20) lands on the layer.
  w.form->doc.Canvas.Clear(0xFFFF0000);
  w.Choose(SelectorTool, svByFilling);
  w.Stroke({{5, 5}});
  ASSERT_NE(w.form->FloatLayer, nullptr);
  const TFloatRect at = w.form->FloatLayer->Location();
  // The pointer: a drag on the layer moves it.
  w.Send(QEvent::MouseButtonPress, 20, 20, Qt::LeftButton, Qt::LeftButton);
  w.Send(QEvent::MouseMove, 25, 23, Qt::NoButton, Qt::LeftButton);
  w.Send(QEvent::MouseButtonRelease, 25, 23, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(w.form->FloatLayer->Location(), (TFloatRect{at.Left + 5, at.Top + 3, at.Right + 5, at.Bottom + 3}));
  // Any other tool: the canvas takes the press even over the layer (the pencil paints).
  w.host.Tools().Tool = DrawingTool;
  w.host.Tools().Variant = bvPencil;
  w.form->ImgView321->Route = TImgView32::TPointerRoute::Canvas;
  const TFloatRect moved = w.form->FloatLayer->Location();
  w.Send(QEvent::MouseButtonPress, 20, 20, Qt::LeftButton, Qt::LeftButton);
  w.Send(QEvent::MouseMove, 30, 30, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(w.form->FloatLayer->Location(), moved);
  EXPECT_TRUE(w.form->MouseIsDown) << "the pencil has the stroke";
  // Its release is a tool change: the layer goes into the image where it was moved.
  w.Send(QEvent::MouseButtonRelease, 30, 30, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(w.form->FloatLayer, nullptr);
}

TEST(SelectionToolsWindow, EscapeAndEnterReachTheSelectionCommandsUnlessTyping) {
  Window w;
  w.Key(Qt::Key_Escape);
  w.Key(Qt::Key_Return);
  // One call each, although Key sends a press and a release.
  EXPECT_EQ(w.commands.deletes, 1);
  EXPECT_EQ(w.commands.extracts, 1);
  w.Choose(TextTool);
  w.Stroke({{4, 4}});
  w.Key(Qt::Key_A, "a");
  w.Key(Qt::Key_B, "b");
  w.Key(Qt::Key_Escape);
  EXPECT_EQ(w.form->TypedText, "a") << "Escape takes back a character";
  w.Key(Qt::Key_Return);
  EXPECT_EQ(w.form->TypedText, "a\r");
  EXPECT_EQ(w.commands.deletes, 1);
  EXPECT_EQ(w.commands.extracts, 1);
}

TEST(SelectionToolsWindow, FunctionKeysStepTheShapeSettingsWithinTheirBounds) {
  Window w;
  ToolBoxState& t = w.host.Tools();
  struct Case {
    int key;
    int polycount, roundRect, shadow, shade;  // before
    int polycountAfter, roundRectAfter, shadowAfter, shadeAfter;
  } cases[] = {
      {Qt::Key_F7, 40, 50, 96, 80, 40, 55, 96, 80}, {Qt::Key_F7, 6, 98, 96, 80, 7, 100, 96, 80},
      {Qt::Key_F8, 3, 7, 96, 80, 3, 5, 96, 80},     {Qt::Key_F8, 6, 50, 96, 80, 5, 45, 96, 80},
      {Qt::Key_F9, 6, 50, 248, 80, 6, 50, 250, 80}, {Qt::Key_F10, 6, 50, 12, 80, 6, 50, 10, 80},
      {Qt::Key_F5, 6, 50, 96, 198, 6, 50, 96, 200}, {Qt::Key_F6, 6, 50, 96, 8, 6, 50, 96, 5},
  };
  for (const Case& c : cases) {
    // All four values are reset for each case, so a key that touches a setting it should leave
    // alone is noticed. Steps stop at the bound: F7 takes a RoundRect of 50 to 55, but 98 to 100
    // and not 103.
    t.PolyCount = c.polycount;
    t.RoundRect = c.roundRect;
    t.ShadowPercent = c.shadow;
    t.ShadeValue = c.shade;
    w.Key(c.key);
    EXPECT_EQ(t.PolyCount, c.polycountAfter) << c.key;
    EXPECT_EQ(t.RoundRect, c.roundRectAfter) << c.key;
    EXPECT_EQ(t.ShadowPercent, c.shadowAfter) << c.key;
    EXPECT_EQ(t.ShadeValue, c.shadeAfter) << c.key;
  }
  // Eight cases, one report each, even where one of the two settings was already at its bound, as
  // with a PolyCount of 40.
  EXPECT_EQ(w.host.stepped, 8);
}

TEST(SelectionToolsWindow, RightReleasesPopTheFloatingLayersAndTheSelectionsMenus) {
  Window w;
  w.Choose(SelectorTool, svRegion);
  w.Stroke({{4, 4}, {20, 4}, {20, 20}});
  w.form->SelectionMouseUp(*w.form->Selection, mbRight, 0, 0, 0);
  // A left release must add no entry: three releases on bands leave two menus, true for the region
  // and false for the rectangle.
  w.form->SelectionMouseUp(*w.form->Selection, mbLeft, 0, 0, 0);
  w.Choose(SelectorTool, svRectangle);
  w.Stroke({{4, 4}, {20, 20}});
  w.form->SelectionMouseUp(*w.form->Selection, mbRight, 0, 0, 0);
  EXPECT_EQ(w.commands.selectionMenus, (std::vector<bool>{true, false}));
  w.Choose(SelectorTool, svByFilling);
  w.Stroke({{5, 5}});
  w.form->LayerMouseUp(*w.form->FloatLayer, mbRight, 0, 0, 0);
  EXPECT_EQ(w.commands.floatMenus, 1);
  EXPECT_TRUE(w.form->FloatLayer->Editing);
}

TEST(SelectionToolsWindow, AutoCutLiftsTheSelectionOnceEvenWhenTheCommandChangesToolsAgain) {
  Window w;
  w.Choose(SelectorTool, svRectangle);
  w.Stroke({{2, 2}, {10, 10}});
  // Switched on after the band is made, so the lift counted below comes from the Choose that
  // follows.
  w.host.Tools().AutoCut = true;
  // The lift itself runs a tool change; it must not run the lift again.
  w.commands.onExtract = [&w] { w.form->ApplyToolChange(); };
  w.Choose(PointerTool, PointerTool);
  EXPECT_EQ(w.commands.extracts, 1);
  w.host.Tools().AutoCut = false;
  w.Choose(PointerTool, PointerTool);
  EXPECT_EQ(w.commands.extracts, 1);
}

TEST(SelectionToolsWindow, TheStatusShowsTheBandsPlaceAndSizeWhileItIsDragged) {
  struct StatusHost : Host {
    std::vector<std::string> texts;
    void SetStatus(int panel, const std::string& text) override {
      if (panel == 1) texts.push_back(text);
    }
  };
  // Uses the fixture directly because Window is tied to the plain Host; the setup that Window and
  // Choose do is therefore repeated here.
  DocumentWindowFixture<StatusHost> w(bvPencil);
  w.form->doc.AddImage(48, 40, 32);
  w.form->ShowDocument(0);
  w.form->SetMagnification(2);
  w.host.Tools().Tool = SelectorTool;
  w.host.Tools().Variant = svRectangle;
  w.form->ApplyToolChange();
  w.form->PaintBox1MouseDown(L, 0, 8, 10);  // image (4, 4): 3.5 and 4.5 round to even
  w.form->PaintBox1MouseMove(0, 30, 24);    // image (14, 12), the band spans to 15 and 13
  ASSERT_FALSE(w.host.texts.empty());
  // The size runs from the anchor to the far edge: 15 - 4 = 11 wide and 13 - 4 = 9 high.
  EXPECT_EQ(w.host.texts.back(), "X:4 Y:4 W:11 H:9");
  // Released only after the check, so the last text read is one written during the drag.
  w.form->PaintBox1MouseUp(L, 0, 30, 24);
}

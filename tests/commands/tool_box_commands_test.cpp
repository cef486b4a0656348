// The tool box handing tools to the documents of the real main window: every document gets
// the tool and variant with the tool's own set-up, the active one hands its tool back when it
// is activated again, and the click prepares the active document.

#include "commands/tool_box_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "commands/document_commands.h"
#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "editor/tools/object3d_creator.h"
#include "editor/tools/tool_state.h"
#include "paint/brush_tips.h"
#include "platform/messages.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/tool_box.h"
#include "shell/tool_box_glyphs.h"
#include "shell/tool_box_table.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

class ToolHandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TMainForm({"tessarine"});
    form->DontSaveSettings = true;
    form->BrushTipFile = dir.File("brush.bmp");
    commands = &InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
    box = form->ToolBox;
    box->RunMenu = [this](QMenu& menu, QPoint) {
      ++menusShown;
      for (QAction* a : menu.actions())
        if (a->objectName() == pick) a->trigger();
    };
  }
  void TearDown() override {
    for (QMdiSubWindow* sub : form->MDIArea()->subWindowList())
      if (auto* f = qobject_cast<TChildForm*>(sub->widget())) f->doc.Modified = false;
    form->MDIArea()->closeAllSubWindows();
    QApplication::processEvents();
    delete form;
    QApplication::processEvents();
  }
  // Three documents a, b, c; c is active.
  void OpenThree() {
    for (const char* name : {"a", "b", "c"}) {
      docs.push_back(commands->NewFile(name, 16, 16, 4, 0));
      QApplication::processEvents();
    }
  }
  void Activate(TChildForm* d) {
    form->MDIArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(d->parentWidget()));
    QApplication::processEvents();
  }
  static void Click(QToolButton* b, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), button, button, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &press);
    QApplication::sendEvent(b, &release);
  }
  QToolButton* B(const char* name) { return box->Button(name); }

  TempDir dir;
  ScriptedMessages messages;
  TMainForm* form = nullptr;
  TDocumentCommands* commands = nullptr;
  TToolBox* box = nullptr;
  std::vector<TChildForm*> docs;
  QString pick;
  int menusShown = 0;
};

// The tip a document gets for a drawn brush at the tool box's line width.
TBitmap32 ExpectedTip(int variant) {
  TBitmap32 canvas;
  TToolState state(canvas);
  state.BrushShape = 7;
  state.MakeBrushTip(*DrawnBrushTip(variant), Host().Tools());
  return state.Tip();
}

}  // namespace

TEST_F(ToolHandOver, CrayonReachesEveryDocument) {
  OpenThree();
  form->Edit7->setText("10");
  B("RectangleTool")->setChecked(true);
  pick = "Crayon1";
  Click(box->Arrow("SpeedButton7"));
  EXPECT_EQ(menusShown, 1);
  EXPECT_EQ(B("DrawingTool")->property("Tag").toInt(), 8);
  const TBitmap32 tip = ExpectedTip(bvCrayon);
  for (TChildForm* d : docs) {
    EXPECT_EQ(d->CurrentTool, 0);
    EXPECT_EQ(d->ToolVariant, 8);
    EXPECT_EQ(d->BrushShape, 7);
    EXPECT_TRUE(d->Tip().EqualsBitmap(&tip)) << d->Caption().toStdString();
    EXPECT_FALSE(d->SkipFocusSync);
  }
  // The current brush went to the exchange file for the brush drop-down.
  EXPECT_TRUE(std::filesystem::exists(form->BrushTipFile));
}

TEST_F(ToolHandOver, ToolsVisitDocumentsFromTheLongestUnvisitedToTheActive) {
  OpenThree();
  Activate(docs[0]);
  Activate(docs[2]);
  Activate(docs[1]);
  EXPECT_EQ(DocumentsLastToFirst(*form), (std::vector<TChildForm*>{docs[0], docs[2], docs[1]}));
  Click(B("filltool"));
  for (TChildForm* d : docs) EXPECT_EQ(d->CurrentTool, 9) << d->Caption().toStdString();
}

TEST_F(ToolHandOver, EachToolRecordsItsCodeAndVariant) {
  OpenThree();
  const struct {
    const char* tool;
    int code, variant;
  } kCases[] = {
      {"NeedleTool", 1, 0},  {"RectangleTool", 2, 0}, {"CircleTool", 3, 0},   {"LineTool", 4, 0},
      {"SpecialTool", 5, 1}, {"PointerTool", 6, 6},   {"SelectorTool", 7, 0}, {"MagnifyTool", 8, 0},
      {"filltool", 9, 0},    {"EraseTool", 10, 0},    {"CloneTool", 12, 12},  {"StampTool", 13, 0},
      {"EffectTool", 14, 0}, {"rect3dtool", 15, 5},   {"puttytool", 17, 0},   {"DrawingTool", 0, 0},
  };
  for (const auto& c : kCases) {
    Click(B(c.tool));
    EXPECT_TRUE(B(c.tool)->isChecked()) << c.tool;
    for (TChildForm* d : docs) {
      EXPECT_EQ(d->CurrentTool, c.code) << c.tool;
      EXPECT_EQ(d->ToolVariant, c.variant) << c.tool;
    }
  }
  EXPECT_EQ(menusShown, 0);
}

TEST_F(ToolHandOver, ActivationHandsTheDocumentsToolBack) {
  OpenThree();
  Click(B("CircleTool"));
  // The 3D object tool is recorded as itself, so going back to a document does not start typing.
  Click(B("rect3dtool"));
  docs[0]->CurrentTool = 3;
  docs[0]->ToolVariant = 2;
  docs[1]->CurrentTool = 6;
  docs[1]->ToolVariant = 6;
  Activate(docs[0]);
  EXPECT_TRUE(B("CircleTool")->isChecked());
  EXPECT_EQ(B("CircleTool")->property("Tag").toInt(), 2);
  Activate(docs[1]);
  EXPECT_TRUE(B("PointerTool")->isChecked());
  EXPECT_EQ(B("PointerTool")->property("Tag").toInt(), 0);
  Activate(docs[2]);
  EXPECT_TRUE(B("rect3dtool")->isChecked());
  EXPECT_FALSE(B("TextTool")->isChecked());
  // While a menu is up the active document leaves the tool box alone.
  docs[0]->SkipFocusSync = true;
  Activate(docs[0]);
  EXPECT_TRUE(B("rect3dtool")->isChecked());
}

TEST_F(ToolHandOver, EraserTipIsWhitenedAndChannelEraseGetsItsSource) {
  OpenThree();
  form->Edit7->setText("8");
  docs[2]->doc.Canvas.Clear(0xFF204060);
  pick = "ChannelErase1";
  Click(B("EraseTool"));
  Click(B("EraseTool"));
  for (TChildForm* d : docs) {
    EXPECT_EQ(d->ToolVariant, 2);
    const TBitmap32& tip = d->Tip();
    ASSERT_FALSE(tip.Empty());
    for (int y = 0; y < tip.Height(); ++y)
      for (int x = 0; x < tip.Width(); ++x) {
        const TColor32 c = tip.Pixel(x, y);
        EXPECT_TRUE(c == 0x00FFFFFFu || (c & 0x00FFFFFFu) == 0) << std::hex << c;
      }
    EXPECT_EQ(d->Source().Width(), 16);
  }
  const TColor32 grey = TColor32(TipIntensity(0xFF204060));
  EXPECT_EQ(docs[2]->Source().Pixel(3, 3), 0xFF000000u | grey << 16 | grey << 8 | grey);
}

TEST_F(ToolHandOver, EffectToolsCopyTheCanvas) {
  OpenThree();
  for (const char* tool : {"SpecialTool", "EffectTool", "puttytool"}) {
    docs[1]->doc.Canvas.Clear(0xFF112233);
    Click(B(tool));
    EXPECT_EQ(docs[1]->Source().Pixel(0, 0), 0xFF112233u) << tool;
    docs[1]->doc.Canvas.Clear(0xFF445566);
    EXPECT_EQ(docs[1]->Source().Pixel(0, 0), 0xFF112233u) << tool;  // a copy, not the canvas
  }
}

TEST_F(ToolHandOver, SetCursorHotSpotFlashesInEveryDocumentOfThatVariant) {
  OpenThree();
  for (TChildForm* d : docs) {
    d->doc.Current()->HotSpotX = 3;
    d->doc.Current()->HotSpotY = 5;
  }
  Click(B("NeedleTool"));
  for (TChildForm* d : docs) EXPECT_FALSE(d->FlashingPixel());
  pick = "SetCursorHotSpot2";
  Click(B("NeedleTool"));
  for (TChildForm* d : docs) {
    ASSERT_TRUE(d->FlashingPixel());
    EXPECT_EQ(*d->FlashingPixel(), QPoint(3, 5));
  }
}

TEST_F(ToolHandOver, TextToolStartsTypingWithThePointerDown) {
  OpenThree();
  Click(B("TextTool"));
  EXPECT_TRUE(docs[2]->Typing);
  EXPECT_FALSE(docs[0]->Typing);
  EXPECT_TRUE(B("PointerTool")->isChecked());
  EXPECT_EQ(B("TextTool")->property("Tag").toInt(), 0);
  EXPECT_EQ(docs[2]->CurrentTool, 11);
}

TEST_F(ToolHandOver, ExchangeFileBrushAndAFailureThatTouchesNoDocument) {
  // A brush left by the brush drop-down is read and stretched to the current brush's size.
  TBitmap32 small(10, 10);
  small.Clear(0xFFFFFFFF);
  small.SaveBmpFile(form->BrushTipFile);
  TBitmap32 brush;
  SyncBrushExchangeFile(brush, form->BrushTipFile);
  EXPECT_EQ(brush.Width(), 100);
  EXPECT_EQ(brush.Height(), 100);
  EXPECT_EQ(brush.Pixel(50, 50) & 0x00FFFFFFu, 0x00FFFFFFu);

  OpenThree();
  Click(B("LineTool"));
  {
    std::ofstream broken(form->BrushTipFile, std::ios::binary | std::ios::trunc);
    broken << "not a picture";
  }
  Click(B("DrawingTool"));
  EXPECT_TRUE(B("DrawingTool")->isChecked());
  EXPECT_FALSE(messages.alerts.empty());
  // The click already prepared the active document; the others never heard of the brush.
  EXPECT_EQ(docs[0]->CurrentTool, 4);
  EXPECT_EQ(docs[1]->CurrentTool, 4);
}

TEST_F(ToolHandOver, WithoutDocumentsOnlyTheButtonsChange) {
  Click(B("CircleTool"));
  Click(B("CircleTool"));
  EXPECT_TRUE(B("CircleTool")->isChecked());
  EXPECT_EQ(menusShown, 0);
}

TEST_F(ToolHandOver, CanvasRunsTheToolsWithAnEngineAndReportsTheRest) {
  OpenThree();
  TChildForm* d = docs[2];
  d->SetMagnification(1);
  form->Edit7->setText("1");
  d->doc.Canvas.Clear(0xFFFFFFFF);
  d->PrimaryColor = 0xFF0000FF;
  Click(B("rect3dtool"));
  d->PaintBox1MouseDown(Qt::LeftButton, 0, 4, 4);
  d->PaintBox1MouseUp(Qt::LeftButton, 0, 8, 8);
  EXPECT_EQ(d->doc.Canvas.Pixel(4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(form->spSkinStatusBar1->currentMessage(), kNo3dSceneDialog);
  EXPECT_EQ(d->FloatLayer, nullptr);
  // The brush, whose engine is there, paints.
  Click(B("DrawingTool"));
  d->PaintBox1MouseDown(Qt::LeftButton, 0, 2, 2);
  d->PaintBox1MouseUp(Qt::LeftButton, 0, 2, 2);
  EXPECT_EQ(d->doc.Canvas.Pixel(2, 2), 0xFF0000FFu);
}

// The clip-art tool's arrow runs the library window through the main window; OK and Edit start
// the stamp again from the first chosen icon, and every document takes the clip-art tool.
TEST_F(ToolHandOver, ClipArtArrowRunsTheLibraryWindowAndHandsTheToolOver) {
  OpenThree();
  struct LibraryWindow : FakeMainWindow {
    std::vector<int> results;
    bool skipDuringWindow = false;
    TChildForm* active = nullptr;
    int ShowClipartLibrary(QWidget*) override {
      skipDuringWindow = active && active->SkipFocusSync;
      const int r = results.front();
      results.erase(results.begin());
      return r;
    }
  } library;
  library.active = docs[2];
  library.results = {2, 1};
  form->StampImageIndex = 4;
  box->Arrow("SpeedButton14")->setEnabled(true);
  Click(box->Arrow("SpeedButton14"));
  EXPECT_TRUE(library.skipDuringWindow);
  EXPECT_FALSE(docs[2]->SkipFocusSync);
  EXPECT_EQ(form->StampImageIndex, 4);  // cancelled: the stamp stays where it was
  Click(box->Arrow("SpeedButton14"));
  EXPECT_EQ(form->StampImageIndex, 0);
  for (TChildForm* d : docs) EXPECT_EQ(d->CurrentTool, 13);
}

// A new document window starts with the paint brush as the tool box holds it, whatever other
// tool is down when it opens: its option row, its strokes and the brush button's picture
// agree with the brush's own variant, never with the Tag of the tool that was down.
TEST_F(ToolHandOver, NewDocumentStartsWithThePaintBrushsOwnVariant) {
  constexpr TColor32 kGreen = 0xFF00FF00u;
  TBitmap32 green(16, 16);
  green.Clear(kGreen);
  const std::string picture = dir.File("green.bmp");
  green.SaveBmpFile(picture);
  const struct {
    const char* brushItem;  // chosen from the paint brush's menu
    const char* tool;       // then this tool, or the item of its menu
    const char* toolItem;
    int variant;
    const char* image;  // the brush button's picture: this item's
    TColor32 painted;   // at the stroke's start; 0: a drawn tip, whose grain is not checked
  } kCases[] = {
      {"PaintwithImage1", "CloneTool", nullptr, bvPaintWithImage, "PaintwithImage1", kGreen},
      {"Normal1", "rect3dtool", nullptr, bvNormal, "Normal1", 0xFF000000u},
      {"Normal1", "RectangleTool", "GradientRectangle1", bvNormal, "Normal1", 0xFF000000u},
      {"Normal1", "CircleTool", "BorderPolygon1", bvNormal, "Normal1", 0xFF000000u},
      {"Chalk1", "filltool", "ReplaceColor1", bvChalk, "Chalk1", 0},
  };
  docs.push_back(commands->NewFile("first", 16, 16, 4, 0));
  QApplication::processEvents();
  form->Edit7->setText("5");
  form->edit2->setEditText(QString::fromStdString(picture));
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.brushItem) + " then " + c.tool);
    pick = c.brushItem;
    QTest::mouseClick(box->Arrow("SpeedButton7"), Qt::LeftButton);
    ASSERT_EQ(B("DrawingTool")->property("Tag").toInt(), c.variant);
    if (c.toolItem) {
      pick = c.toolItem;
      QTest::mouseClick(box->Arrow(ToolNamed(c.tool)->arrow), Qt::LeftButton);
    } else {
      QTest::mouseClick(B(c.tool), Qt::LeftButton);
    }
    ASSERT_TRUE(B(c.tool)->isChecked());
    TChildForm* d = commands->NewFile("new", 16, 16, 4, 0);
    QApplication::processEvents();
    ASSERT_EQ(commands->ActiveChild(), d);
    EXPECT_EQ(d->CurrentTool, DrawingTool);
    EXPECT_EQ(d->ToolVariant, c.variant);
    // The tool box shows the brush the document paints with.
    EXPECT_TRUE(B("DrawingTool")->isChecked());
    EXPECT_EQ(B("DrawingTool")->property("Tag").toInt(), c.variant);
    const ToolVariantItem* item = nullptr;
    for (const ToolVariantItem& v : ToolVariantItems())
      if (v.name == std::string_view(c.image)) item = &v;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(B("DrawingTool")->icon().pixmap(18, 18).toImage().convertToFormat(QImage::Format_ARGB32),
              VariantPicture(item->image).toImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(form->OptionPanels->ImagePanel->isVisible(), c.variant == bvPaintWithImage);
    EXPECT_FALSE(form->OptionPanels->srcheckbox2->isVisible());
    // A stroke through the canvas paints with that brush.
    d->SetMagnification(8);
    d->doc.Canvas.Clear(0xFFFFFFFF);
    QWidget* canvas = d->ImgView321->viewport();
    const QPoint at(8 * 8 + 4, 8 * 8 + 4);
    QTest::mousePress(canvas, Qt::LeftButton, {}, at);
    QTest::mouseMove(canvas, at + QPoint(8, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, at + QPoint(8, 0));
    QApplication::processEvents();
    const TColor32 centre = d->doc.Canvas.Pixel(8, 8);
    if (c.painted) EXPECT_EQ(centre, c.painted) << std::hex << centre;
    d->doc.Modified = false;
    d->parentWidget()->close();
    QApplication::processEvents();
  }
}

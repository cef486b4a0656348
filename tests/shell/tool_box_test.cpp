// The tool box of the main window: its buttons and menus as built, the press, click and
// release order of the buttons, when a variant menu opens and where, and the main timer's
// jobs on the active document.

#include "shell/tool_box.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include "platform/registry.h"
#include "shell/document_window.h"
#include "shell/main_form.h"
#include "shell/tool_box_glyphs.h"
#include "tests/support/test_support.h"

namespace {

class TimedDocument : public QWidget, public DocumentWindow {
 public:
  bool DocumentModified() const override { return false; }
  int DocumentDepthIndex() const override { return 4; }
  int DocumentKind() const override { return kind; }
  QString DocumentCaption() const override { return "doc"; }
  void RepaintView() override {}
  void SetSkipFocusSync(bool skip) override { skipFocusSync = skip; }
  bool AnimationPlaying() const override { return playing; }
  void ShowNextFrame() override { ++frames; }
  bool SelectionScroll(AutoScrollState& s) const override {
    if (!selection) return false;
    s = scroll;
    return true;
  }
  void SetSelectionScroll(const AutoScrollState& s) override { scrolled.push_back(s); }
  bool CanvasButtonDown() const override { return buttonDown; }
  void PlaceStampAgain(int x, int y) override { stamps.push_back({x, y}); }

  int kind = 0;
  bool skipFocusSync = false, playing = false, selection = false, buttonDown = false;
  int frames = 0;
  AutoScrollState scroll;
  std::vector<AutoScrollState> scrolled;
  std::vector<QPoint> stamps;
};

class ToolBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry::SetUserFile(dir.File("registry.conf"));
    form = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
    form->DontSaveSettings = true;
    box = form->ToolBox;
    box->RunMenu = [this](QMenu& menu, QPoint at) {
      menus.push_back({menu.objectName(), at});
      if (!pick.isEmpty())
        for (QAction* a : menu.actions())
          if (a->objectName() == pick) a->trigger();
    };
    box->OnClick = [this](const ToolBoxTool& t) { events.push_back(std::string("click ") + t.name); };
    box->OnRelease = [this](const ToolBoxTool& t) { events.push_back(std::string("release ") + t.name); };
  }
  void TearDown() override {
    form->MDIArea()->closeAllSubWindows();
    form.reset();
    Registry::SetUserFile(dir.File("unused.conf"));
  }
  TimedDocument* AddDocument() {
    auto* doc = new TimedDocument;
    QMdiSubWindow* sub = form->MDIArea()->addSubWindow(doc);
    sub->show();
    form->MDIArea()->setActiveSubWindow(sub);
    return doc;
  }
  QToolButton* B(const char* name) { return box->Button(name); }
  QToolButton* Arrow(const char* name) { return box->Arrow(name); }
  // A whole click of a mouse button on a button, through its events.
  static void Click(QToolButton* b, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), button, button, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(b, &press);
    QApplication::sendEvent(b, &release);
  }

  TempDir dir;
  std::unique_ptr<TMainForm> form;
  TToolBox* box = nullptr;
  std::vector<std::pair<QString, QPoint>> menus;
  std::vector<std::string> events;
  QString pick;
};

}  // namespace

TEST_F(ToolBoxTest, ButtonsArrowsAndMenusAsBuilt) {
  EXPECT_EQ(form->ToolBoxButtons.size(), 17u);
  EXPECT_EQ(form->ToolListButtons.size(), 13u);
  EXPECT_TRUE(B("DrawingTool")->isChecked());
  for (const ToolBoxTool& t : ToolBoxTools()) {
    QToolButton* b = B(t.name);
    ASSERT_NE(b, nullptr) << t.name;
    EXPECT_EQ(b->toolTip(), t.hint);
    EXPECT_EQ(b->property("Tag").toInt(), t.initialTag) << t.name;
    EXPECT_EQ(b->y(), t.y) << t.name;
    EXPECT_EQ(b->size(), QSize(25, 25));
    EXPECT_FALSE(b->icon().isNull()) << t.name;
  }
  EXPECT_EQ(B("NeedleTool")->x(), 42);
  EXPECT_EQ(Arrow("SpeedButton7")->geometry(), QRect(27, 0, 13, 25));
  // The menus list their items in the table's order with the exact captions.
  std::map<QString, QStringList> captions;
  for (const ToolVariantItem& v : ToolVariantItems()) captions[v.tool] << v.caption;
  EXPECT_EQ(captions.size(), 11u);
  for (const auto& [tool, list] : captions) {
    QMenu* menu = box->VariantMenu(tool);
    ASSERT_NE(menu, nullptr) << tool.toStdString();
    QStringList shown;
    for (QAction* a : menu->actions()) {
      shown << a->text();
      EXPECT_FALSE(a->icon().isNull());
    }
    EXPECT_EQ(shown, list) << tool.toStdString();
  }
  EXPECT_EQ(box->VariantMenu("DrawingTool")->actions()[2]->objectName(), "Crayon1");
  // Every menu picture is drawn.
  for (const ToolVariantItem& v : ToolVariantItems()) {
    const QImage picture = VariantPicture(v.image).toImage();
    bool painted = false;
    for (int y = 0; y < picture.height() && !painted; ++y)
      for (int x = 0; x < picture.width() && !painted; ++x) painted = qAlpha(picture.pixel(x, y)) != 0;
    EXPECT_TRUE(painted) << v.name;
    // The menu item shows that picture, enabled and greyed.
    QAction* item = box->VariantMenu(v.tool)->findChild<QAction*>(v.name);
    ASSERT_NE(item, nullptr) << v.name;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
      EXPECT_EQ(item->icon().pixmap(QSize(18, 18), mode).toImage(),
                QIcon(VariantPicture(v.image)).pixmap(QSize(18, 18), mode).toImage())
          << v.name << " mode " << mode;
  }
}

TEST_F(ToolBoxTest, PressClickAndReleaseOrderDecidesTheMenu) {
  TimedDocument* doc = AddDocument();
  // A left click on a tool not yet down: chosen and clicked, no menu.
  Click(B("RectangleTool"));
  EXPECT_TRUE(B("RectangleTool")->isChecked());
  EXPECT_EQ(events, (std::vector<std::string>{"click RectangleTool", "release RectangleTool"}));
  EXPECT_TRUE(menus.empty());
  // Left again on the current tool: its menu under the button, no click.
  events.clear();
  Click(B("RectangleTool"));
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].first, "recttoolpopupmenu");
  EXPECT_EQ(menus[0].second, B("RectangleTool")->mapToGlobal(QPoint(0, 25)));
  EXPECT_TRUE(doc->skipFocusSync);
  EXPECT_EQ(events, (std::vector<std::string>{"release RectangleTool"}));
  // A right press on the current tool opens nothing; on another tool it chooses it without a
  // click and opens its menu.
  menus.clear();
  Click(B("RectangleTool"), Qt::RightButton);
  EXPECT_TRUE(menus.empty());
  events.clear();
  Click(B("LineTool"), Qt::RightButton);
  EXPECT_TRUE(B("LineTool")->isChecked());
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].first, "LineToolPopupmenu");
  EXPECT_EQ(events, (std::vector<std::string>{"release LineTool"}));
  // An arrow opens its tool's menu and chooses the tool, whatever is current.
  menus.clear();
  Click(Arrow("SpeedButton18"));
  EXPECT_TRUE(B("EraseTool")->isChecked());
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].first, "EraserToolPopupMenu");
  EXPECT_EQ(menus[0].second, Arrow("SpeedButton18")->mapToGlobal(QPoint(0, 25)));
  // The tools without a release of their own are only clicked.
  events.clear();
  Click(B("TextTool"));
  EXPECT_EQ(events, (std::vector<std::string>{"click TextTool"}));
}

TEST_F(ToolBoxTest, ChoosingAVariantChangesTheGlyphAndTag) {
  AddDocument();
  std::vector<std::string> variants;
  box->OnVariant = [&](const ToolBoxTool& t) { variants.push_back(t.name); };
  const qint64 before = B("DrawingTool")->icon().cacheKey();
  pick = "Crayon1";
  Click(B("DrawingTool"));
  EXPECT_EQ(B("DrawingTool")->property("Tag").toInt(), 8);
  EXPECT_NE(B("DrawingTool")->icon().cacheKey(), before);
  EXPECT_EQ(variants, std::vector<std::string>{"DrawingTool"});
  // The variant is chosen inside the menu; the hand-over to the documents follows it.
  EXPECT_EQ(events.back(), "release DrawingTool");
  pick = "Deform1";
  Click(Arrow("SpeedButton20"));
  EXPECT_EQ(B("puttytool")->property("Tag").toInt(), 6);
  EXPECT_TRUE(B("puttytool")->isChecked());
}

TEST_F(ToolBoxTest, WithoutADocumentNoMenuOpens) {
  Click(B("DrawingTool"));
  Click(Arrow("SpeedButton8"));
  EXPECT_TRUE(menus.empty());
  EXPECT_TRUE(B("RectangleTool")->isChecked());
  EXPECT_EQ(events.back(), "release RectangleTool");
}

TEST_F(ToolBoxTest, TheMenuIsUpWhileTheSkinMenuFlagIsSet) {
  AddDocument();
  box->RunMenu = [](QMenu& menu, QPoint at) { menu.exec(at); };
  bool openWhileShown = false, visible = false;
  QTimer::singleShot(50, [&] {
    QMenu* menu = box->VariantMenu("EraseTool");
    visible = menu->isVisible();
    openWhileShown = form->SkinMenuOpen;
    menu->actions()[2]->trigger();
    menu->close();
  });
  Click(Arrow("SpeedButton18"));
  EXPECT_TRUE(visible);
  EXPECT_TRUE(openWhileShown);
  EXPECT_FALSE(form->SkinMenuOpen);
  EXPECT_EQ(B("EraseTool")->property("Tag").toInt(), 2);
}

TEST_F(ToolBoxTest, ClipArtArrowOpensTheLibraryWindow) {
  AddDocument();
  int opened = 0;
  box->OpenClipartLibrary = [&] { ++opened; };
  Click(Arrow("SpeedButton14"));
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(B("StampTool")->isChecked());
  EXPECT_TRUE(menus.empty());
}

TEST_F(ToolBoxTest, HandBackPressesTheDocumentsTool) {
  box->HandBack(3, 2);
  EXPECT_TRUE(B("CircleTool")->isChecked());
  EXPECT_EQ(B("CircleTool")->property("Tag").toInt(), 2);
  box->HandBack(6, 6);  // the pointer keeps no variant of its own
  EXPECT_TRUE(B("PointerTool")->isChecked());
  EXPECT_EQ(B("PointerTool")->property("Tag").toInt(), 0);
  box->HandBack(15, 5);
  EXPECT_TRUE(B("rect3dtool")->isChecked());
  box->HandBack(16, 0);  // reserved: nothing changes
  EXPECT_TRUE(B("rect3dtool")->isChecked());
  EXPECT_TRUE(events.empty());
}

TEST_F(ToolBoxTest, TimerJobsOnTheActiveDocument) {
  // No document: the tick changes nothing and the timer runs on.
  form->Timer1->setInterval(40);
  form->Timer1Timer();
  EXPECT_TRUE(form->Timer1->isActive());
  EXPECT_EQ(form->Timer1->interval(), 40);

  TimedDocument* doc = AddDocument();
  // A playing animation steps, even with a selection.
  doc->kind = 1;
  doc->playing = true;
  doc->selection = true;
  form->Timer1Timer();
  EXPECT_EQ(doc->frames, 1);
  EXPECT_TRUE(doc->scrolled.empty());
  // An icon with a selection: the auto-scroll step at 300 ms.
  doc->kind = 0;
  doc->scroll.dragState = 1;
  form->Timer1Timer();
  EXPECT_EQ(doc->frames, 1);
  ASSERT_EQ(doc->scrolled.size(), 1u);
  EXPECT_EQ(form->Timer1->interval(), 300);
  EXPECT_TRUE(form->Timer1->isActive());
  // The clip-art flow: only with the tool down and the button held.
  doc->selection = false;
  doc->buttonDown = true;
  form->StampPoint = QPoint(7, 9);
  form->StampWhileIdle = true;
  form->Timer1Timer();
  EXPECT_TRUE(doc->stamps.empty());
  B("StampTool")->setChecked(true);
  form->Timer1Timer();
  ASSERT_EQ(doc->stamps.size(), 1u);
  EXPECT_EQ(doc->stamps[0], QPoint(7, 9));
  form->StampWhileIdle = false;
  form->Timer1Timer();
  EXPECT_EQ(doc->stamps.size(), 1u);
  EXPECT_TRUE(form->PlaceStampRequest);
  form->PlaceStampRequest = false;
  doc->buttonDown = false;
  form->Timer1Timer();
  EXPECT_FALSE(form->PlaceStampRequest);
  EXPECT_TRUE(form->Timer1->isActive());
}

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "browse/program_artwork.h"
#include "common/main_window_services.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/cool_bar.h"
#include "shell/document_window.h"
#include "shell/instance.h"
#include "shell/main_form.h"
#include "shell/mru_file_list.h"
#include "shell/screen_cursors.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kSection = "Software\\Marrowfine\\Tessarine7";

class FakeDocument : public QWidget, public DocumentWindow {
 public:
  explicit FakeDocument(QString caption, int depth = 2) : caption_(std::move(caption)), depth_(depth) {
    setWindowTitle(caption_);
  }
  bool DocumentModified() const override { return modified; }
  int DocumentDepthIndex() const override { return depth_; }
  int DocumentKind() const override { return 0; }
  QString DocumentCaption() const override { return caption_; }
  void RepaintView() override { ++repaints; }
  void NewImageOfDepth(int w, int h, int depth) override { added.push_back({w, h, depth}); }
  void FinishAssistantDocument(int depth, const std::string&) override { finishedDepth = depth; }
  bool modified = false;
  int repaints = 0;
  std::vector<std::array<int, 3>> added;
  int finishedDepth = -1;

 private:
  QString caption_;
  int depth_;
};

// Each test gets its own settings file, so what one start writes the next one reads.
class MainFormTest : public ::testing::Test {
 protected:
  void SetUp() override { Registry::SetUserFile(dir.File("registry.conf")); }
  void TearDown() override { Registry::SetUserFile(dir.File("unused.conf")); }
  Registry& Store() { return Registry::User(); }
  std::string Value(const std::string& name) { return Store().ReadString(kSection, name).value_or("<missing>"); }
  void Close(TMainForm& form) {
    form.close();
    Store().Reload();
  }
  static FakeDocument* AddDocument(TMainForm& form, const QString& caption, int depth = 2) {
    auto* doc = new FakeDocument(caption, depth);
    QMdiSubWindow* sub = form.MDIArea()->addSubWindow(doc);
    sub->show();
    form.MDIArea()->setActiveSubWindow(sub);
    return doc;
  }
  TempDir dir;
  ScriptedMessages messages;
};

TEST_F(MainFormTest, StartAndCloseWritesTheSettings) {
  {
    TMainForm form({"tessarine"});
    form.show();
    QApplication::processEvents();
    EXPECT_FALSE(form.FirstActivation);
    Close(form);
  }
  EXPECT_EQ(Value("PaperColor"), "-8355712");
  EXPECT_EQ(Value("UndoLevels"), "8");
  EXPECT_EQ(Value("ButtonBar"), "1");
  EXPECT_EQ(Value("Dithermethod"), "1");
  EXPECT_EQ(Value("Panel1Index"), "1");
  EXPECT_EQ(Value("MRUCount"), "0");
  EXPECT_NE(Value("Window"), "<missing>");
  EXPECT_EQ(Value("AlwaysCenter"), "<missing>");  // read only
  EXPECT_TRUE(messages.alerts.empty());
}

// A settings file full of noise used to be replaced at exit without a word; one that could
// not be read was silent at start and blamed a read-only file at exit.
TEST_F(MainFormTest, ASettingsFileThatCannotBeUsedIsNamedAtStart) {
  const std::string file = dir.File("registry.conf");
  {
    SCOPED_TRACE("damaged");
    std::string noise;
    for (int i = 0; i < 400; ++i) noise += "\x7f\x01garbage " + std::to_string(i * 7919) + "\n";
    WriteText(file, noise);
    Registry::SetUserFile(file);
    {
      TMainForm form({"tessarine"});
      ASSERT_EQ(messages.alerts.size(), 1u);
      const std::string& text = messages.alerts[0].text;
      EXPECT_NE(text.find(file + "\r"), std::string::npos) << text;
      EXPECT_NE(text.find("default settings"), std::string::npos) << text;
      EXPECT_NE(text.find(file + ".damaged"), std::string::npos) << text;
      EXPECT_EQ(ReadBytes(file + ".damaged"), std::vector<uint8_t>(noise.begin(), noise.end()));
      form.show();
      QApplication::processEvents();
      Close(form);
    }
    EXPECT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(Value("UndoLevels"), "8");  // a fresh file with the defaults
    EXPECT_EQ(ReadBytes(file + ".damaged").size(), noise.size());
  }
  messages.alerts.clear();
  fs::remove(file);
  fs::remove(file + ".damaged");
  {
    SCOPED_TRACE("a folder in its place");
    fs::create_directories(file + "/sub");
    Registry::SetUserFile(file);
    {
      TMainForm form({"tessarine"});
      ASSERT_EQ(messages.alerts.size(), 1u);
      const std::string& text = messages.alerts[0].text;
      EXPECT_NE(text.find(file + "\r"), std::string::npos) << text;
      EXPECT_NE(text.find("cannot be read (it is a folder)"), std::string::npos) << text;
      form.show();
      QApplication::processEvents();
      form.close();
    }
    EXPECT_EQ(messages.alerts.size(), 1u);  // nothing more at exit
    EXPECT_TRUE(fs::is_directory(file + "/sub"));
  }
}

TEST_F(MainFormTest, StoredValuesAreClampedAppliedAndWrittenBack) {
  for (auto [name, text] : {std::pair{"UndoLevels", "1"}, {"LineWidth", "500"}, {"Magnify", "0"}, {"FontSize", "4"},
                            {"Window", "10 20"}, {"Dithermethod", "9"}, {"ButtonBar", "2"}, {"Panel1Index", "7"},
                            {"MRUCount", "2"}, {"MRU1", "/p/one.bmp"}, {"MRU2", "/p/two.bmp"}, {"AntiAlias", "1"},
                            {"DisplayToolList", "0"}, {"maxmru", "3"}})
    Store().WriteString(kSection, name, text);
  Store().Flush();
  {
    TMainForm form({"tessarine"});
    EXPECT_EQ(form.UndoLevels, 2);
    EXPECT_EQ(form.LineWidth, 300);
    EXPECT_EQ(form.Edit7->text(), "300");
    EXPECT_EQ(form.Magnify, 1);
    EXPECT_EQ(form.FontSize, 6);
    EXPECT_EQ(form.x(), 10);
    EXPECT_EQ(form.y(), 20);
    EXPECT_EQ(form.width(), 800);  // fields that are missing keep the window's own
    for (const char* item : {"None1", "Burkes1", "Bayer1", "Floyd1", "Median1"})
      EXPECT_FALSE(form.MenuItem(item)->isChecked()) << item;
    EXPECT_FALSE(form.MenuItem("Small1")->isChecked());
    EXPECT_FALSE(form.MenuItem("Large1")->isChecked());
    for (int band = 0; band < 3; ++band) EXPECT_FALSE(form.CoolBar1->Bands(band).Visible) << band;
    ASSERT_EQ(form.edit2->count(), 3);
    EXPECT_EQ(form.edit2->itemText(0), "Use current image");
    EXPECT_EQ(form.edit2->itemText(2), "/p/two.bmp");
    EXPECT_TRUE(form.MenuItem("AntiAliasRotation1")->isChecked());
    EXPECT_EQ(form.EPanel2->width(), 60);
    form.show();
    QApplication::processEvents();
    Close(form);
  }
  EXPECT_EQ(Value("UndoLevels"), "2");
  EXPECT_EQ(Value("Dithermethod"), "0");
  EXPECT_EQ(Value("ButtonBar"), "0");
  EXPECT_EQ(Value("Panel1Index"), "7");
  EXPECT_EQ(Value("MRUCount"), "2");
  EXPECT_EQ(Value("MRU2"), "/p/two.bmp");
  EXPECT_EQ(Value("maxmru"), "3");
  EXPECT_EQ(Value("Window").substr(0, 6), "10,20,");
}

TEST_F(MainFormTest, SettingsRoundTripThroughTheWindow) {
  std::string first;
  {
    TMainForm form({"tessarine"});
    form.MenuItem("Floyd1")->setChecked(true);
    form.MenuItem("ShowGrid1")->trigger();  // off
    form.MenuItem("EnhancedStyle1")->trigger();
    form.MenuItem("Left1")->trigger();
    form.SetButtonBar(0);
    form.PaperColor = 0xFF00FF00u;
    form.move(30, 40);
    form.resize(700, 500);
    form.show();
    QApplication::processEvents();
    Close(form);
    first = Store().File();
  }
  std::string written = Value("Window");
  {
    TMainForm form({"tessarine"});
    EXPECT_TRUE(form.MenuItem("Floyd1")->isChecked());
    EXPECT_FALSE(form.MenuItem("ShowGrid1")->isChecked());
    EXPECT_TRUE(form.UseMFStyle);
    EXPECT_TRUE(form.AlignBarLeft);
    EXPECT_TRUE(form.MenuItem("Small1")->isChecked());
    EXPECT_EQ(form.PaperColor, 0xFF00FF00u);
    form.show();
    QApplication::processEvents();
    Close(form);
  }
  EXPECT_EQ(Value("Window"), written);  // a second round changes nothing
  EXPECT_EQ(Value("Dithermethod"), "3");
  EXPECT_EQ(Value("AlignBarLeft"), "1");
}

// How many of the button's pixels stand out from the button's own face (its corner pixel):
// a button that shows a picture or a caption has many, a blank one none.
int MarkedPixels(QToolButton* button, int rows) {
  const QImage shot = button->grab().toImage();
  const QRgb face = shot.pixel(0, 0);
  int marked = 0;
  for (int y = 0; y < std::min(rows, shot.height()); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y);
      if (std::abs(qRed(p) - qRed(face)) + std::abs(qGreen(p) - qGreen(face)) + std::abs(qBlue(p) - qBlue(face)) > 60)
        ++marked;
    }
  return marked;
}

TEST_F(MainFormTest, UpperButtonsShowTheirPicturesSmallAndLarge) {
  // Small chosen from the menu, then Small as the next start reads it back, then Large.
  for (const char* step : {"menu Small", "restart", "menu Large"}) {
    SCOPED_TRACE(step);
    TMainForm form({"tessarine"});
    form.show();
    AddDocument(form, "doc");  // some buttons are enabled, some not: both show their picture
    QApplication::processEvents();
    const bool large = std::string(step) == "menu Large";
    if (std::string(step) != "restart") form.MenuItem(large ? "Large1" : "Small1")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(form.MenuItem(large ? "Large1" : "Small1")->isChecked());
    std::set<QByteArray> pictures;
    for (int n = 1; n <= 12; ++n) {
      QToolButton* b = form.ToolButton(n);
      ASSERT_TRUE(b->isVisible()) << n;
      EXPECT_EQ(b->height(), large ? 41 : 26) << n;
      if (!large) {
        EXPECT_EQ(b->width(), 26) << n;
      }
      // Large buttons have their caption below the picture: the picture is in the top half.
      EXPECT_GE(MarkedPixels(b, large ? 22 : 26), 25) << "button " << n << " shows no picture";
      EXPECT_FALSE(b->icon().isNull()) << n;
      const QImage picture = b->icon().pixmap(18, 18).toImage();
      pictures.insert(QByteArray(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), 12u) << "each button has a picture of its own";
    if (const char* shots = std::getenv("TESS_SCREENSHOT_DIR")) {
      form.EPanel7->grab().save(QString("%1/upper-buttons-%2.png").arg(shots).arg(large ? "large" : "small"));
    }
    Close(form);
    EXPECT_EQ(Value("ButtonBar"), large ? "1" : "0");
  }
}

TEST_F(MainFormTest, UserToolsFollowTheFirstItemInReverseOrder) {
  Store().WriteString(kSection + "\\Tools", "A", "/nonexistent/a");
  Store().WriteString(kSection + "\\Tools", "B", "/nonexistent/b");
  TMainForm form({"tessarine"});
  QList<QAction*> actions = form.Menu("Tools1")->actions();
  ASSERT_GE(actions.size(), 3);
  EXPECT_EQ(actions[0]->objectName(), "CreateExecutableLibrary1");
  EXPECT_EQ(actions[1]->text(), "B");
  EXPECT_EQ(actions[2]->text(), "A");
  actions[2]->trigger();
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Error in running");
  EXPECT_EQ(messages.alerts[0].text,
            "Unable to run A!\r\rThe program file /nonexistent/a may be missing or corrupted.");
}

TEST_F(MainFormTest, RepairStopsTheSavingButKeepsTheRecentFiles) {
  Store().WriteString(kSection, "UndoLevels", "5");
  Store().Flush();
  {
    TMainForm form({"tessarine"});
    messages.Answer(mrNo);
    form.MenuItem("Restore1")->trigger();
    EXPECT_FALSE(form.DontSaveSettings);
    EXPECT_EQ(Value("UndoLevels"), "5");
    messages.Answer(mrYes);
    form.MenuItem("Restore1")->trigger();
    EXPECT_TRUE(form.DontSaveSettings);
    EXPECT_EQ(messages.alerts.back().text,
              "Note: Tessarine must be closed and restarted in order\rfor the changes to take effect.");
    form.MRUFileList1->AddItem("/pictures/recent.ico");
    form.show();
    QApplication::processEvents();
    Close(form);
  }
  EXPECT_FALSE(Store().KeyExists(kSection));
  EXPECT_EQ(Store().ReadString("Software\\Marrowfine\\Pictorvale\\MRU TS Items", "F0").value_or(""),
            "/pictures/recent.ico");
}

TEST_F(MainFormTest, CommandLineFilesReachTheOpenRoutineWithTheirIconNumbers) {
  WriteText(dir.File("odd,name.ico"), "x");
  std::vector<std::pair<std::string, int>> opened;
  TMainForm form({"tessarine", "/t", "a.icl,3", "b.icl", "x.ico,abc", "c.exe,2\"", dir.File("odd,name.ico")});
  form.SetOpenImageFileHook([&](TMainForm&, const std::string& name, const std::vector<int>& indices) {
    ASSERT_EQ(indices.size(), 101u);
    opened.push_back({name, indices[0]});
  });
  form.show();
  QApplication::processEvents();
  // Relative names are taken from the folder the program started in.
  const std::string here = std::filesystem::current_path().string() + "/";
  std::vector<std::pair<std::string, int>> expected{{"/t", -1},
                                                    {here + "a.icl", 3},
                                                    {here + "b.icl", -1},
                                                    {here + "x.ico,abc", -1},
                                                    {here + "c.exe", 2},
                                                    {dir.File("odd,name.ico"), -1}};
  EXPECT_EQ(opened, expected);
  // The trace switch showed the start-up steps.
  ASSERT_GE(messages.alerts.size(), 7u);
  EXPECT_EQ(messages.alerts[0].text, "Creating Main Window");
  EXPECT_EQ(messages.alerts[6].text, "loading Defaults");
}

TEST_F(MainFormTest, WithoutDocumentCommandsAFileGetsAClearMessage) {
  WriteText(dir.File("a.ico"), "x");
  TMainForm form({"tessarine"});
  form.OpenImageFile(dir.File("a.ico"), std::vector<int>(101, 0));
  form.OpenImageFile(dir.File("missing.ico"), std::vector<int>(101, 0));
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_NE(messages.alerts[0].text.find(dir.File("a.ico")), std::string::npos);
}

TEST_F(MainFormTest, WithoutTheEnhancedStyleOpenFileQuestionsGoToTheQtDialog) {
  TMainForm form({"tessarine"});
  form.UseMFStyle = false;
  ASSERT_NE(MainWindow(), nullptr);
  EXPECT_EQ(MainWindow()->ChooseOpenFile("Select an Executable", "Executables|*.EXE", dir.Path()), std::nullopt);
}

TEST_F(MainFormTest, MenuStateOnTheWindow) {
  TMainForm form({"tessarine"});
  bool clip = true;
  form.ClipboardHasBitmap = [&] { return clip; };
  for (const char* name : {"Paste1", "PasteasnewImage1", "Cut1", "Copy1", "SelectAll1", "Save1", "SetPalette1",
                           "N16MillionColors1", "Undo2"})
    form.SetCommand(name, [] {});
  form.MenuBarMainMenuItemClick();
  EXPECT_TRUE(form.MenuItem("Paste1")->isEnabled());
  EXPECT_TRUE(form.MenuItem("PasteasnewImage1")->isEnabled());
  EXPECT_FALSE(form.MenuItem("Cut1")->isEnabled());
  EXPECT_FALSE(form.MenuItem("SelectAll1")->isEnabled());
  EXPECT_FALSE(form.MenuItem("Save1")->isEnabled());
  // An item whose command is not installed stays disabled whatever the rules say.
  EXPECT_FALSE(form.MenuItem("SaveAs1")->isEnabled());
  EXPECT_TRUE(form.MenuItem("SaveAs1")->isVisible());

  FakeDocument* doc = AddDocument(form, "Untitled 1", 3);
  doc->modified = true;
  form.MenuBarMainMenuItemClick();
  EXPECT_TRUE(form.MenuItem("Save1")->isEnabled());
  EXPECT_TRUE(form.MenuItem("SelectAll1")->isEnabled());
  EXPECT_FALSE(form.MenuItem("SetPalette1")->isEnabled());
  EXPECT_FALSE(form.MenuItem("N16MillionColors1")->isEnabled());
  EXPECT_FALSE(form.MenuItem("Cut1")->isEnabled());
  form.ToolBoxButtons["PointerTool"]->setChecked(true);
  form.MenuBarMainMenuItemClick();
  EXPECT_TRUE(form.MenuItem("Cut1")->isEnabled());
  EXPECT_TRUE(form.MenuItem("Tile1")->isEnabled());
  EXPECT_EQ(form.GetNewName("Untitled "), "Untitled 2");
  form.MDIArea()->closeAllSubWindows();
}

// Asking the clipboard is a round trip to the display server: installing the ~110 commands at
// start used to ask once per command.
TEST_F(MainFormTest, TheClipboardIsAskedOncePerRefreshAndOnlyWhileAPasteCommandIsInstalled) {
  TMainForm form({"tessarine"});
  int asked = 0;
  form.ClipboardHasBitmap = [&] {
    ++asked;
    return true;
  };
  for (const char* name : {"Save1", "SaveAs1", "Undo2", "Cut1", "Copy1", "SelectAll1", "Rotate1"})
    form.SetCommand(name, [] {});
  form.RefreshCommandStates();
  EXPECT_EQ(asked, 0) << "no installed command reads the clipboard";
  EXPECT_FALSE(form.MenuItem("Paste1")->isEnabled());

  for (const char* name : {"Paste1", "PasteasnewImage1", "Pastetrans", "Invert1", "Clear1"})
    form.SetCommand(name, [] {});
  EXPECT_EQ(asked, 0) << "the upper buttons' rules do not read it";
  form.RefreshCommandStates();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(form.MenuItem("Paste1")->isEnabled());
  EXPECT_TRUE(form.MenuItem("PasteasnewImage1")->isEnabled());
  form.MenuBarMainMenuItemClick();
  EXPECT_EQ(asked, 2);
}

// Document windows' title bars take glyphs as they come (the title is measured at every step of
// a window's geometry); the windows' contents keep the usual font, with full shaping.
TEST_F(MainFormTest, TitleBarsAloneMeasureTheirTextWithoutShaping) {
  TMainForm form({"tessarine"});
  const QFont title = QApplication::font("QMdiSubWindowTitleBar");
  EXPECT_TRUE(title.styleStrategy() & QFont::PreferNoShaping);
  FakeDocument* doc = AddDocument(form, "/a/folder/AV Wave.ico");
  EXPECT_FALSE(doc->font().styleStrategy() & QFont::PreferNoShaping);
  EXPECT_FALSE(form.font().styleStrategy() & QFont::PreferNoShaping);
  EXPECT_EQ(form.MDIArea()->activeSubWindow()->windowTitle(), "/a/folder/AV Wave.ico");
  form.MDIArea()->closeAllSubWindows();
}

// Opening a document refreshes the menus at every step of building its window; they are
// brought in step once, with the window as built, and holds nest.
TEST_F(MainFormTest, RefreshesWhileAWindowIsBuiltAreMadeOnceItIsBuilt) {
  TMainForm form({"tessarine"});
  int asked = 0;
  bool bitmap = false;
  form.ClipboardHasBitmap = [&] {
    ++asked;
    return bitmap;
  };
  form.SetCommand("Paste1", [] {});
  form.RefreshCommandStates();
  ASSERT_EQ(asked, 1);
  ASSERT_FALSE(form.MenuItem("Paste1")->isEnabled());

  int refreshesAsked = 0;
  form.SetOpenImageFileHook([&](TMainForm& f, const std::string&, const std::vector<int>&) {
    bitmap = true;
    for (int i = 0; i < 5; ++i, ++refreshesAsked) f.RefreshCommandStates();
    {
      TMainForm::CommandStatesHold inner(f);
      f.RefreshCommandStates();
    }
    EXPECT_EQ(asked, 1) << "nothing is refreshed while the window is being built";
    EXPECT_FALSE(f.MenuItem("Paste1")->isEnabled());
  });
  form.OpenImageFile("any.ico", {});
  EXPECT_EQ(refreshesAsked, 5);
  EXPECT_EQ(asked, 2) << "one refresh once it is built";
  EXPECT_TRUE(form.MenuItem("Paste1")->isEnabled());

  // A hold nobody refreshed under leaves the menus alone.
  { TMainForm::CommandStatesHold idle(form); }
  EXPECT_EQ(asked, 2);
}

// Installing a command enables every item that runs it, under its own name or another, as the
// items are when it goes in; an item whose name was given again to a newer one is left alone.
TEST_F(MainFormTest, InstallingACommandEnablesEveryItemThatRunsIt) {
  TMainForm form({"tessarine"});
  QMenu* menu = form.menuBar()->addMenu("Test");
  QAction* own = form.AddItem(menu, "TestCommand1", "Own");
  QAction* other = form.AddItem(menu, "TestOther1", "Other", {}, false, "TestCommand1");
  QAction* replaced = form.AddItem(menu, "TestAgain1", "Old", {}, false, "TestCommand1");
  QAction* again = form.AddItem(menu, "TestAgain1", "New", {}, false, "TestCommand1");
  QAction* unrelated = form.AddItem(menu, "TestUnrelated1", "Unrelated");
  for (QAction* a : {own, other, replaced, again, unrelated}) ASSERT_FALSE(a->isEnabled());

  form.SetCommand("TestOther1", [] {});
  EXPECT_TRUE(own->isEnabled());
  EXPECT_TRUE(other->isEnabled());
  EXPECT_TRUE(again->isEnabled());
  EXPECT_FALSE(replaced->isEnabled());
  EXPECT_FALSE(unrelated->isEnabled());
  EXPECT_EQ(form.MenuItem("TestAgain1"), again);

  // The upper buttons follow their own commands at once, and every rule once the events run.
  AddDocument(form, "Untitled 1");
  form.SetCommand("Rotate1", [] {});
  EXPECT_TRUE(form.ToolButton(7)->isEnabled());
  form.SetCommand("FlipHorizontal1", [] {});
  QApplication::processEvents();
  EXPECT_TRUE(form.ToolButton(7)->isEnabled());
  form.MDIArea()->closeAllSubWindows();
  QApplication::processEvents();
  EXPECT_FALSE(form.ToolButton(7)->isEnabled());
}

TEST_F(MainFormTest, ButtonsAndToolListsFollowTheirMenuItems) {
  TMainForm form({"tessarine"});
  form.SetButtonBar(1);
  QToolButton* flip = form.ToolButton(10);
  int expected = std::max(49, QFontMetrics(form.font()).horizontalAdvance("Flip Horz") + 10);
  EXPECT_EQ(flip->width(), expected);
  EXPECT_EQ(flip->height(), 41);
  EXPECT_EQ(form.EPanel7->height(), 43);
  EXPECT_TRUE(form.MenuItem("Large1")->isChecked());
  EXPECT_EQ(form.ToolButton(5)->x(), form.Bevel1->x() + 2 * form.Bevel1->width());
  form.SetButtonBar(0);
  EXPECT_EQ(flip->size(), QSize(26, 26));
  EXPECT_EQ(form.EPanel7->height(), 28);

  EXPECT_EQ(form.EPanel2->width(), 86);
  form.MenuItem("DisplayToolLists1")->trigger();
  EXPECT_EQ(form.EPanel2->width(), 60);
  EXPECT_EQ(form.ToolBoxButtons["PointerTool"]->x(), 18);
  EXPECT_EQ(form.ToolBoxButtons["CloneTool"]->x(), 30);
  EXPECT_TRUE(form.ToolListButtons[0]->isHidden());

  // The image buttons need an open document and an installed command.
  form.SetCommand("Rotate1", [] {});
  EXPECT_FALSE(form.ToolButton(7)->isEnabled());
  AddDocument(form, "Untitled 1");
  form.UpdateToolButtons();
  EXPECT_TRUE(form.ToolButton(7)->isEnabled());
  EXPECT_FALSE(form.ToolButton(8)->isEnabled());
  form.MDIArea()->closeAllSubWindows();
  EXPECT_EQ(form.minimumSize(), QSize(640, 480));
}

TEST_F(MainFormTest, SubmenusWithNothingToChooseAreDisabled) {
  TMainForm form({"tessarine"});
  const char* const submenus[] = {"Color1",   "Frame1",      "Frame11",        "Special1", "UserDefined1",
                                  "Plugins1", "ColorDepth1", "DitherOptions1", "Acquire2"};
  auto expectAllDisabled = [&](const char* when) {
    form.MenuBarMainMenuItemClick();
    for (const char* name : submenus) EXPECT_FALSE(form.MenuItem(name)->isEnabled()) << name << " " << when;
  };
  expectAllDisabled("without a document");
  AddDocument(form, "Untitled 1");
  expectAllDisabled("with a document");

  // One enabled item is enough: an effect that arrives with its runner, a depth command.
  form.AddItem(form.Menu("Color1"), "SomeEffect1", "Some Effect");
  form.MenuBarMainMenuItemClick();
  EXPECT_FALSE(form.MenuItem("Color1")->isEnabled()) << "an effect without a runner";
  form.SetCommand("SomeEffect1", [] {});
  form.SetCommand("N2Colors2", [] {});
  form.SetCommand("Acquire1", [] {});
  form.MenuBarMainMenuItemClick();
  EXPECT_TRUE(form.MenuItem("Color1")->isEnabled());
  EXPECT_TRUE(form.MenuItem("ColorDepth1")->isEnabled());
  EXPECT_TRUE(form.MenuItem("Acquire2")->isEnabled());
  EXPECT_FALSE(form.MenuItem("Frame1")->isEnabled());
  // The rules still have their say: the effects need a document.
  form.MDIArea()->closeAllSubWindows();
  QApplication::processEvents();
  form.MenuBarMainMenuItemClick();
  EXPECT_FALSE(form.MenuItem("Color1")->isEnabled());
  EXPECT_TRUE(form.MenuItem("Acquire2")->isEnabled());
}

TEST_F(MainFormTest, SaveButtonFollowsFileSave) {
  TMainForm form({"tessarine"});
  form.SetCommand("Save1", [] {});
  auto expectSave = [&](bool enabled, const char* when) {
    form.UpdateToolButtons();
    form.MenuBarMainMenuItemClick();
    EXPECT_EQ(form.MenuItem("Save1")->isEnabled(), enabled) << when;
    EXPECT_EQ(form.ToolButton(3)->isEnabled(), enabled) << when;
  };
  expectSave(false, "no document");
  FakeDocument* doc = AddDocument(form, "Untitled 1");
  expectSave(false, "unmodified");
  doc->modified = true;
  expectSave(true, "modified");
  form.MDIArea()->closeAllSubWindows();
  QApplication::processEvents();
  EXPECT_FALSE(form.ToolButton(3)->isEnabled()) << "after the last document closed";
  expectSave(false, "closed");
}

// A menu's items as "caption [shortcut]" lines, separators as "-".
std::vector<std::string> Items(const QMenu* menu) {
  std::vector<std::string> lines;
  for (const QAction* a : menu->actions()) {
    QString line = a->isSeparator() ? "-" : a->text();
    if (!a->shortcut().isEmpty()) line += " [" + a->shortcut().toString() + "]";
    lines.push_back(line.toStdString());
  }
  return lines;
}

TEST_F(MainFormTest, TheNewButtonRepeatsFileNewAndRunsItsCommands) {
  TMainForm form({"tessarine"});
  EXPECT_EQ(Items(form.Menu("New1")),
            (std::vector<std::string>{"New &Icon [Ctrl+N]", "New &Cursor", "New &Multi-Resolution Icon",
                                      "New Animated Icon", "New Animated Cursor", "New Icon &Library (ICL)",
                                      "New Windows CE Icon", "-", "New 1 Image Favicon", "New 2 Image Favicon",
                                      "New 4 Image Favicon", "-", "Create Icon using Assistant"}));
  EXPECT_EQ(
      Items(form.Menu("PopupMenu5")),
      (std::vector<std::string>{"New Icon...", "New Cursor...", "New &Multi-Resolution Icon", "New Animated Icon",
                                "New Animated Cursor", "New Icon &Library (ICL)", "-", "New 1 Image Favicon",
                                "New 2 Image Favicon", "New 4 Image Favicon", "-", "Create Icon using Assistant"}));
  EXPECT_EQ(form.ToolButton(1)->menu(), form.Menu("PopupMenu5"));
  for (QMenu* menu : {form.Menu("New1"), form.Menu("PopupMenu5")})
    for (QAction* a : menu->actions())
      EXPECT_TRUE(a->isSeparator() || !a->isEnabled()) << a->text().toStdString();

  // Installing either item of a pair installs the command of both; each runs it.
  struct Pair {
    const char* fileItem;
    const char* buttonItem;
    const char* installedAs;
  };
  for (const Pair& p :
       {Pair{"NewIcon1", "NewIcon2", "NewIcon1"}, Pair{"NewIconLibraryICL1", "NewIconLibrary2", "NewIconLibrary2"},
        Pair{"New1ImageFavicon1", "NewFavicon1", "New1ImageFavicon1"},
        Pair{"CreateIconWizard1", "CreateIconAssistant1", "CreateIconAssistant1"}}) {
    SCOPED_TRACE(p.installedAs);
    int runs = 0;
    form.SetCommand(p.installedAs, [&runs] { ++runs; });
    for (const char* item : {p.fileItem, p.buttonItem}) {
      EXPECT_TRUE(form.MenuItem(item)->isEnabled()) << item;
      EXPECT_TRUE(form.CommandAvailable(item)) << item;
      form.MenuItem(item)->trigger();
    }
    EXPECT_EQ(runs, 2);
  }
  EXPECT_FALSE(form.MenuItem("NewCursor2")->isEnabled());

  // The hidden clipboard twins carry second shortcuts for the visible items' commands (cutting
  // needs a document and the Selector tool).
  int cuts = 0;
  AddDocument(form, "Untitled 1");
  form.ToolBoxButtons["PointerTool"]->setChecked(true);
  form.SetCommand("Cut1", [&cuts] { ++cuts; });
  EXPECT_TRUE(form.CommandAvailable("CutHide1"));
  EXPECT_EQ(form.MenuItem("CutHide1")->shortcut(), QKeySequence("Shift+Del"));
  form.MenuItem("CutHide1")->trigger();
  EXPECT_EQ(cuts, 1);
  EXPECT_FALSE(form.CommandAvailable("CopyHide1"));
  form.MDIArea()->closeAllSubWindows();
}

TEST_F(MainFormTest, AnItemRunsOnlyWhatTheRulesAllowAtThatMoment) {
  TMainForm form({"tessarine"});
  int saves = 0;
  form.SetCommand("Save1", [&saves] { ++saves; });
  // Just installed, the item stays enabled until the rules run; without a document nothing
  // is saved all the same.
  ASSERT_TRUE(form.MenuItem("Save1")->isEnabled());
  form.MenuItem("Save1")->trigger();
  EXPECT_EQ(saves, 0);
  QApplication::processEvents();
  EXPECT_FALSE(form.MenuItem("Save1")->isEnabled());

  FakeDocument* doc = AddDocument(form, "Untitled 1");
  doc->modified = true;
  form.RefreshCommandStates();
  form.MenuItem("Save1")->trigger();
  EXPECT_EQ(saves, 1);
  // Saved behind the item's back: its stale state runs nothing.
  doc->modified = false;
  form.MenuItem("Save1")->trigger();
  EXPECT_EQ(saves, 1);
  form.MDIArea()->closeAllSubWindows();
}

TEST_F(MainFormTest, AutoHideToolBox) {
  TMainForm form({"tessarine"});
  form.show();
  QApplication::processEvents();
  form.MenuItem("AutoHideToolBar1")->setChecked(true);
  form.AutoHideToolBar1Click();
  EXPECT_FALSE(form.CoolBar2->isVisible());
  EXPECT_FALSE(form.MFPanel1->isVisible());  // no document: the strip stays hidden
  form.MenuItem("AutoHideToolBar1")->setChecked(false);
  form.AutoHideToolBar1Click();
  AddDocument(form, "Untitled 1");
  form.MenuItem("AutoHideToolBar1")->setChecked(true);
  form.AutoHideToolBar1Click();
  EXPECT_TRUE(form.MFPanel1->isVisible());
  form.MFPanel1MouseEnter();
  EXPECT_TRUE(form.CoolBar2->isVisible());
  // Moving over the tool box keeps it; moving over the documents puts it away.
  QMouseEvent overBox(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(form.EPanel2, &overBox);
  EXPECT_TRUE(form.CoolBar2->isVisible());
  QMouseEvent overCanvas(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
  QApplication::sendEvent(form.MDIArea()->viewport(), &overCanvas);
  EXPECT_FALSE(form.CoolBar2->isVisible());
  form.MDIArea()->closeAllSubWindows();
}

TEST_F(MainFormTest, StartUpAndShutDownClearTheProgramsTemporaryFiles) {
  TempDir temp;
  Store().WriteString(kSection, "TempDir", temp.Path());
  Store().Flush();
  WriteText(temp.File("00000007.bmp"), "x");
  WriteText(temp.File("12345678.bmp"), "x");
  {
    TMainForm form({"tessarine"});
    EXPECT_FALSE(fs::exists(temp.File("00000007.bmp")));
    EXPECT_TRUE(fs::exists(temp.File("12345678.bmp")));
    EXPECT_EQ(fs::path(form.BrushTipFile).filename(), "00099991.bmp");
    WriteText(temp.File("00000099.avi"), "x");
  }
  EXPECT_FALSE(fs::exists(temp.File("00000099.avi")));
}

// The cursors chosen from the interface library replace the drawn ones at start, each with the
// hot spot its library entry keeps, and nothing is left in the temporary folder.
TEST_F(MainFormTest, StartInstallsTheChosenLibraryCursors) {
  std::vector<ArtworkPicture> pictures = InterfaceCursorPictures();
  ASSERT_GT(pictures.size(), size_t(kDefaultInterfaceCursors));
  // Hot spots no drawn cursor has, so a cursor that kept its drawn picture shows.
  for (size_t i = 0; i < pictures.size(); ++i) {
    pictures[i].HotX = 20 + int(i % 10);
    pictures[i].HotY = 30 - int(i % 10);
  }
  WriteBytes(dir.File("mine.cul"), BuildArtworkLibrary(pictures, true));
  TempDir temp;
  Store().WriteString(kSection, "InterfaceCursors", dir.File("mine.cul"));
  Store().WriteString(kSection, "TempDir", temp.Path());
  Store().WriteString(kSection, "Cursor0", "11");  // an alternative from past the defaults
  Store().Flush();
  RegisterInterfaceCursors();
  TMainForm form({"tessarine"});
  EXPECT_EQ(ScreenCursor(InterfaceCursorId(0)).hotSpot(), QPoint(21, 29));
  for (int n = 1; n < 10; ++n) {
    EXPECT_EQ(ScreenCursor(InterfaceCursorId(n)).shape(), Qt::BitmapCursor) << n;
    EXPECT_EQ(ScreenCursor(InterfaceCursorId(n)).hotSpot(), QPoint(20 + n, 30 - n)) << n;
  }
  for (const auto& e : fs::directory_iterator(temp.Path())) ADD_FAILURE() << "left behind: " << e.path();
}

TEST(AssistantMask, BitsWalkSizesAndDepths) {
  EXPECT_TRUE(AssistantImagesOfMask(0).empty());  // OK with no size chosen makes no document
  // 32 x 32 at 256 colours and 16 x 16 at 16 colours, the larger first.
  auto images = AssistantImagesOfMask((1u << 12) | (1u << 23));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].size, 32);
  EXPECT_EQ(images[0].depthIndex, 2);
  EXPECT_EQ(images[1].size, 16);
  EXPECT_EQ(images[1].depthIndex, 1);
  auto all = AssistantImagesOfMask(0xFFFFFFFFu);
  ASSERT_EQ(all.size(), 30u);  // six sizes of five depths; no size below 8
  EXPECT_EQ(all[0].size, 64);
  EXPECT_EQ(all[0].depthIndex, 4);
  EXPECT_EQ(all[5].size, 48);
  EXPECT_EQ(all[10].size, 32);
  EXPECT_EQ(all[15].size, 24);
  EXPECT_EQ(all[20].size, 16);
  EXPECT_EQ(all[25].size, 8);
}

// The editor built beside this test program.
std::string EditorProgram() {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin/tessarine").string();
}

// The environment of an editor started with its own settings ("config") and run folder ("run",
// private, as the hand-over channel wants it) inside home, off screen.
QProcessEnvironment PrivateStartEnvironment(const TempDir& home) {
  fs::create_directories(home.File("config/Marrowfine"));
  fs::create_directories(home.File("run"));
  fs::permissions(home.File("run"), fs::perms::owner_all, fs::perm_options::replace);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.File("config")));
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.File("run")));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  return env;
}

// The "/r" switch of a real start erases the section with its subkeys and nothing else.
TEST(StartSwitches, ResetErasesTheSettings) {
  const std::string program = EditorProgram();
  if (!fs::exists(program)) GTEST_SKIP() << "editor not built";
  TempDir home;
  const QProcessEnvironment env = PrivateStartEnvironment(home);
  {
    Registry store(home.File("config/Marrowfine/registry.conf"));
    store.WriteString(kSection, "UndoLevels", "5");
    store.WriteString(kSection + "\\Browser", "DirCount", "1");
    store.WriteString(kSection + "\\Tools", "Notes", "/usr/bin/true");
    store.WriteString("Software\\Marrowfine\\Pictorvale\\MRU TS Items", "F0", "/a.ico");
    store.Flush();
  }
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QString::fromStdString(program), {"/r"});
  ASSERT_TRUE(p.waitForFinished(kTestPatienceMs));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_NE(p.readAllStandardError().toStdString().find("The Registry Defaults for Tessarine have been restored."),
            std::string::npos);
  Registry after(home.File("config/Marrowfine/registry.conf"));
  EXPECT_FALSE(after.KeyExists(kSection));
  EXPECT_FALSE(after.KeyExists(kSection + "\\Browser"));
  EXPECT_EQ(after.ReadString("Software\\Marrowfine\\Pictorvale\\MRU TS Items", "F0").value_or(""), "/a.ico");
  // "/b" ends at once and touches nothing.
  p.start(QString::fromStdString(program), {"/b"});
  ASSERT_TRUE(p.waitForFinished(kTestPatienceMs));
  EXPECT_EQ(p.exitCode(), 0);
}

// A first start shows its window (menus, interface cursors from the cursor library) without
// mapping any of Qt's image-format plugins: they and what they link are loaded only when a
// picture needs them.
TEST(EditorStart, ShowsItsWindowWithoutImageFormatPlugins) {
  const std::string program = EditorProgram();
  if (!fs::exists(program)) GTEST_SKIP() << "editor not built";
  TempDir home;
  QProcess p;
  p.setProcessEnvironment(PrivateStartEnvironment(home));
  p.start(QString::fromStdString(program), {});
  ASSERT_TRUE(p.waitForStarted(kTestPatienceMs));
  // The running copy answers a hand-over from its event loop, once its window is shown. Its
  // socket is the only one in its private run folder.
  auto socket = [&]() -> std::string {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(home.File("run") + "/tessarine7", ec))
      if (e.path().filename().string().rfind("handover-", 0) == 0) return e.path().string();
    return {};
  };
  const bool answered = PollUntil([&] {
    if (p.state() == QProcess::NotRunning) return true;
    const std::string path = socket();
    return !path.empty() && HandOverToRunningCopy({}, path, kTestPatienceMs) == HandOverResult::HandedOver;
  }) && p.state() != QProcess::NotRunning;
  std::string maps;
  if (answered) {
    std::ifstream in("/proc/" + std::to_string(p.processId()) + "/maps");
    maps.assign(std::istreambuf_iterator<char>(in), {});
  }
  p.terminate();
  p.waitForFinished(kTestPatienceMs);
  ASSERT_TRUE(answered) << p.readAllStandardError().toStdString();
  EXPECT_NE(maps.find("libQt6Widgets"), std::string::npos);
  EXPECT_EQ(maps.find("/imageformats/"), std::string::npos) << maps;
  EXPECT_EQ(maps.find("/iconengines/"), std::string::npos) << maps;
}

}  // namespace

namespace {

TEST_F(MainFormTest, TipsAndAssistantBoxesAreKeptForTheNextStart) {
  {
    TMainForm form({"tessarine"});
    int tipsShown = 0, newFiles = 0;
    form.TipsWindowHook = [&](TMainForm&, bool showTips) {
      ++tipsShown;
      EXPECT_TRUE(showTips);
      return false;  // the user unticked "Show Tips at Startup"
    };
    form.CreateIconAssistantHook = [&](TMainForm&, bool& show, TMainForm::AssistantChoice& choice) {
      show = false;
      choice.sizeMask = 0;  // OK with no size chosen
      return true;
    };
    form.SetNewFileHook([&](TMainForm&, const std::string&, int, int, int, int) -> QWidget* {
      ++newFiles;
      return nullptr;
    });
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(tipsShown, 1);
    EXPECT_EQ(newFiles, 0);  // no document, and nothing after the walk runs without one
    EXPECT_EQ(form.MDIChildCount(), 0);
    Close(form);
  }
  EXPECT_EQ(Value("ShowTips"), "0");
  EXPECT_EQ(Value("ShowCreateIcon"), "0");
}

TEST_F(MainFormTest, AssistantDocumentHoldsEveryChosenSizeLargestFirst) {
  TMainForm form({"tessarine"});
  struct Made {
    std::string name;
    int w, depth;
  };
  std::vector<Made> made;
  FakeDocument* doc = nullptr;
  form.SetNewFileHook([&](TMainForm& f, const std::string& name, int w, int, int depth, int kind) -> QWidget* {
    EXPECT_EQ(kind, 2);
    made.push_back({name, w, depth});
    doc = AddDocument(f, QString::fromStdString(name));
    return doc;
  });
  TMainForm::AssistantChoice choice;
  choice.sizeMask = (1u << 12) | (1u << 23);
  QWidget* window = form.BuildAssistantDocument(choice);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].name, "Favicon 1");
  EXPECT_EQ(made[0].w, 32);
  EXPECT_EQ(made[0].depth, 2);
  ASSERT_EQ(doc->added.size(), 1u);
  EXPECT_EQ(doc->added[0], (std::array<int, 3>{16, 16, 1}));
  EXPECT_EQ(doc->finishedDepth, 1);  // the depth of the last chosen size
  form.MDIArea()->closeAllSubWindows();
}

}  // namespace

TEST_F(MainFormTest, RecentFilesOpenWithNoImageChosen) {
  TMainForm form({"tessarine"});
  form.DontSaveSettings = true;
  std::vector<std::pair<std::string, std::vector<int>>> opened;
  form.SetOpenImageFileHook([&](TMainForm&, const std::string& f, const std::vector<int>& indices) {
    opened.push_back({f, indices});
  });
  emit form.MRUFileList1->MRUItemClick("/p/picture.bmp");
  emit form.MRUFileList2->MRUItemClick("/p/icons.icl");
  ASSERT_EQ(opened.size(), 2u);
  for (const auto& [file, indices] : opened) {
    EXPECT_EQ(indices.size(), 101u) << file;
    EXPECT_TRUE(std::all_of(indices.begin(), indices.end(), [](int i) { return i == -1; })) << file;
  }
}

// A 210-character path ran the Window menu off an 800 x 600 screen; it is shortened in the
// middle, so the start of the path and the file's name both stay readable.
TEST_F(MainFormTest, TheWindowMenuShortensLongPathsInTheMiddle) {
  TMainForm form({"tessarine"});
  form.DontSaveSettings = true;
  form.show();
  std::string folder = "/home/user/Pictures";
  while (folder.size() < 190) folder += "/a folder with a long name";
  const QString longPath = QString::fromStdString(folder + "/last-icon.ico");
  AddDocument(form, longPath);
  AddDocument(form, "/short/name.ico");
  QMenu* window = form.Menu("Window1");
  emit window->aboutToShow();
  QStringList titles;
  for (QAction* a : window->actions())
    if (a->property("windowEntry").toBool()) titles << a->text();
  ASSERT_EQ(titles.size(), 2);
  EXPECT_EQ(titles[1], "&2 /short/name.ico");  // a short path is left whole
  EXPECT_TRUE(titles[0].startsWith("&1 /home/user/Pictures/")) << titles[0].toStdString();
  EXPECT_TRUE(titles[0].endsWith("/last-icon.ico")) << titles[0].toStdString();
  EXPECT_TRUE(titles[0].contains(QChar(0x2026))) << titles[0].toStdString();
  EXPECT_LE(window->sizeHint().width(), 800);
  for (QMdiSubWindow* sub : form.MDIArea()->subWindowList()) sub->close();
}

// "Clipart library" driven offscreen: selection by mouse, keys and spinner, reorder by drag,
// drag and drop between two windows, delete, add, load, save, the close query, the results,
// the settings and the stamp settings dialog behind "Advanced".

#include "browse/library_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "common/main_window_services.h"
#include "common/stampref_form.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "tests/browse/library_test_fixtures.h"
#include "tests/formats/module_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using libfix::Names;
using libfix::SelectedPositions;

class FakeMain : public MainWindowServices {
 public:
  FakeMain() { SetMainWindowServices(this); }
  ~FakeMain() override { SetMainWindowServices(nullptr); }
  std::string AppTitle() const override { return "Tessarine "; }
  int DialogBackPictureIndex() const override { return 21; }
  QImage SkinPicture(int) const override { return {}; }
  TEBackImage* EBackImage1() const override { return nullptr; }
  void ShowHelpContext(int context) override { help.push_back(context); }
  TClipartList* ClipartList() override { return &clipart; }
  StampSettings Stamp() const override { return stamp; }
  void SetStamp(const StampSettings& v) override { stamp = v; }
  bool TabletPresent() const override { return tablet; }
  void ClearBrushSelection() override { ++brushCleared; }

  TClipartList clipart;
  StampSettings stamp;
  bool tablet = false;
  int brushCleared = 0;
  std::vector<int> help;
};

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
  QApplication::sendEvent(w, &e);
}

// The centre of the cell of a list position in the first rows of a 32 x 32 grid.
QPoint Cell(int i, int columns = 13) { return {42 * (i % columns) + 20, 42 * (i / columns) + 20}; }

struct Window {
  FakeMain main;
  ScriptedMessages messages;
  TempDir dir;
  std::unique_ptr<TLibraryForm> form;

  explicit Window(const LibraryList& list = libfix::NumberedList(5), const std::string& name = "lib.icl") {
    SaveLibraryFile(dir.File(name), list);
    form = std::make_unique<TLibraryForm>();
    form->resize(714, 423);
    form->FormResize();
    form->LibraryFile = dir.File(name);
    form->LoadLibraryFile();
    messages.alerts.clear();
    messages.questions.clear();
  }
  TLibraryForm& F() { return *form; }
  void Click(int i, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(form->PaintBox1, QEvent::MouseButtonPress, Cell(i), mods);
    Mouse(form->PaintBox1, QEvent::MouseButtonRelease, Cell(i), mods);
  }
  void Drag(int from, QPoint to) {
    Mouse(form->PaintBox1, QEvent::MouseButtonPress, Cell(from));
    Mouse(form->PaintBox1, QEvent::MouseMove, to);
    Mouse(form->PaintBox1, QEvent::MouseButtonRelease, to);
  }
};

// Runs action on the next modal dialog once it is on screen, for up to kTestPatienceMs.
void WhenModal(std::function<void(QWidget*)> action, QDeadlineTimer giveUp = QDeadlineTimer(kTestPatienceMs)) {
  QTimer::singleShot(5, [action, giveUp] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible())
      action(w);
    else if (!giveUp.hasExpired())
      WhenModal(action, giveUp);
  });
}

}  // namespace

TEST(LibraryForm, ShowsItsLibraryAndControls) {
  Window w;
  TLibraryForm& f = w.F();
  EXPECT_EQ(f.windowTitle(), "Clipart library");
  EXPECT_EQ(f.minimumSize(), QSize(475, 380));
  EXPECT_EQ(f.IconCount(), 5);
  EXPECT_EQ(f.MaxWidth(), 32);
  EXPECT_EQ(f.Pictures().size(), 5u);
  EXPECT_EQ(f.CurrentIndex, -1);
  EXPECT_EQ(f.Grid().Columns(), f.PaintBox1->width() / 42);
  EXPECT_EQ(f.EditBtn->toolTip(), "Edit the selected icon");
  EXPECT_EQ(f.AddBtn->toolTip(), "Add a new Icon to the icon library");
  EXPECT_EQ(f.DelBtn->toolTip(), "Delete the selected icon");
  EXPECT_EQ(f.Label1->text(), "Resolution :");
  // The resize rules: OK, Cancel and Help keep their distance from the bottom.
  f.resize(800, 500);
  f.FormResize();  // a window not shown gets no resize event
  EXPECT_EQ(f.NeoBitBtn1->y(), 500 - 102);
  EXPECT_EQ(f.BitBtn5->y(), 500 - 72);
  EXPECT_EQ(f.BitBtn6->y(), 500 - 42);
  EXPECT_EQ(f.Panel1->height(), 500 - 130);
}

TEST(LibraryForm, ClicksShiftClicksAndRubberBandSelect) {
  Window w;
  TLibraryForm& f = w.F();
  ASSERT_GE(f.Grid().Columns(), 5);
  w.Click(1);
  EXPECT_EQ(SelectedPositions(f.List), std::vector<int>{1});
  EXPECT_EQ(f.CurrentIndex, 1);
  w.Click(3, Qt::ShiftModifier);
  EXPECT_EQ(SelectedPositions(f.List), (std::vector<int>{1, 3}));
  // A shift click on a selected icon takes it out again.
  w.Click(3, Qt::ShiftModifier);
  EXPECT_EQ(SelectedPositions(f.List), std::vector<int>{1});
  w.Click(3);
  EXPECT_EQ(SelectedPositions(f.List), std::vector<int>{3});
  // A plain click on the current icon among others selects just it.
  w.Click(0, Qt::ShiftModifier);
  w.Click(0);
  EXPECT_EQ(SelectedPositions(f.List), std::vector<int>{0});

  // A band from cell 1 to cell 3 selects 1, 2 and 3; shift adds to what was selected.
  Mouse(f.PaintBox1, QEvent::MouseButtonPress, Cell(1) + QPoint(5, 0));
  Mouse(f.PaintBox1, QEvent::MouseMove, Cell(2));
  EXPECT_TRUE(f.RubberBand);
  Mouse(f.PaintBox1, QEvent::MouseButtonRelease, Cell(3), Qt::ShiftModifier);
  EXPECT_FALSE(f.RubberBand);
  EXPECT_EQ(SelectedPositions(f.List), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(f.CurrentIndex, 3);
  EXPECT_FALSE(f.Modified);
}

TEST(LibraryForm, DraggingTheSelectionReordersTheList) {
  Window w;
  TLibraryForm& f = w.F();
  w.Click(1);
  w.Click(2, Qt::ShiftModifier);
  Mouse(f.PaintBox1, QEvent::MouseButtonPress, Cell(1));
  EXPECT_TRUE(f.MoveMode);
  EXPECT_EQ(f.PaintBox1->cursor().shape(), Qt::OpenHandCursor);
  // Over its own cell there is no indicator; over another the pressed icon shows there.
  Mouse(f.PaintBox1, QEvent::MouseMove, Cell(1) + QPoint(3, 3));
  EXPECT_FALSE(f.DropShown);
  Mouse(f.PaintBox1, QEvent::MouseMove, Cell(4));
  EXPECT_TRUE(f.DropShown);
  EXPECT_FALSE(f.PaintBox2->isHidden());
  EXPECT_EQ(f.PaintBox2->geometry(), QRect(4 * 42 + 10, 10, 32, 32));
  Mouse(f.PaintBox1, QEvent::MouseButtonRelease, Cell(4));
  EXPECT_EQ(Names(f.List), (std::vector<std::string>{"0", "3", "4", "1", "2"}));
  EXPECT_TRUE(f.Modified);
  EXPECT_FALSE(f.MoveMode);
  EXPECT_FALSE(f.DropShown);
  EXPECT_TRUE(f.PaintBox2->isHidden());
  EXPECT_NE(f.PaintBox1->cursor().shape(), Qt::OpenHandCursor);
  // The pictures follow their records.
  EXPECT_EQ(f.Pictures().size(), 5u);

  // Dragged back over its own cell, the pressed icon only toggles.
  f.Modified = false;
  w.Drag(3, Cell(3));
  EXPECT_EQ(Names(f.List), (std::vector<std::string>{"0", "3", "4", "1", "2"}));
  EXPECT_FALSE(f.Modified);
}

TEST(LibraryForm, DragAndDropBetweenTwoWindows) {
  Window a;
  Window b(libfix::NumberedList(2, 16), "other.icl");
  a.Click(0);
  a.Click(2, Qt::ShiftModifier);
  int drags = 0;
  a.F().StartDrag = [&](QMimeData* payload) {
    std::unique_ptr<QMimeData> owned(payload);
    ++drags;
    // What the target's grid does with the drop (Qt delivers drops only inside a real drag).
    EXPECT_TRUE(b.F().PaintBox1DragOver(payload, a.F().PaintBox1));
    b.F().PaintBox1DragDrop(payload);
  };
  // Pressing a selected icon and leaving the grid starts the drag at once.
  Mouse(a.F().PaintBox1, QEvent::MouseButtonPress, Cell(0));
  Mouse(a.F().PaintBox1, QEvent::MouseMove, QPoint(-5, 20));
  Mouse(a.F().PaintBox1, QEvent::MouseMove, QPoint(-9, 20));
  Mouse(a.F().PaintBox1, QEvent::MouseButtonRelease, QPoint(-9, 20));
  EXPECT_EQ(drags, 1);
  EXPECT_FALSE(a.F().MoveMode);
  // The source keeps its list; the target gains copies at its end, not selected.
  EXPECT_EQ(Names(a.F().List), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_FALSE(a.F().Modified);
  EXPECT_EQ(Names(b.F().List), (std::vector<std::string>{"0", "1", "0", "2"}));
  EXPECT_EQ(b.F().IconCount(), 4);
  EXPECT_EQ(b.F().MaxWidth(), 32);
  EXPECT_TRUE(b.F().Modified);
  EXPECT_TRUE(SelectedPositions(b.F().List).empty());
  EXPECT_EQ(b.F().List.Items[2].Icon, a.F().List.Items[0].Icon);
  EXPECT_EQ(b.F().List.Items[3].DroppedSize, a.F().List.Items[2].DataSize);

  // A window does not take its own drag, nor data that are not library icons.
  EXPECT_FALSE(a.F().PaintBox1DragOver(a.F().DragPayload(), a.F().PaintBox1));
  QMimeData text;
  text.setText("icons");
  EXPECT_FALSE(b.F().PaintBox1DragOver(&text, nullptr));
  std::unique_ptr<QMimeData> payload(a.F().DragPayload());
  EXPECT_TRUE(b.F().PaintBox1DragOver(payload.get(), a.F().PaintBox1));
}

TEST(LibraryForm, ArrowKeysEnterAndDelete) {
  Window w(libfix::NumberedList(30));
  TLibraryForm& f = w.F();
  const int c = f.Grid().Columns();
  ASSERT_LT(c, 30);
  auto press = [&](int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(f.ScrollBar1, &e);
  };
  press(Qt::Key_Left);
  EXPECT_EQ(f.CurrentIndex, 0);
  press(Qt::Key_Up);
  EXPECT_EQ(f.CurrentIndex, 0);
  press(Qt::Key_Right);
  press(Qt::Key_Right);
  EXPECT_EQ(f.CurrentIndex, 2);
  press(Qt::Key_Down);
  EXPECT_EQ(f.CurrentIndex, 2 + c);
  EXPECT_EQ(SelectedPositions(f.List), std::vector<int>{2 + c});
  for (int i = 0; i < 5; ++i) press(Qt::Key_Down);
  EXPECT_EQ(f.CurrentIndex, 29);
  press(Qt::Key_Right);
  EXPECT_EQ(f.CurrentIndex, 29);
  press(Qt::Key_Return);
  EXPECT_EQ(f.result(), 3);
}

TEST(LibraryForm, SpinnerMovesOneStepAfterGatheringClicks) {
  Window w(libfix::NumberedList(30));
  TLibraryForm& f = w.F();
  const int c = f.Grid().Columns();
  f.SelectOnly(c + 1);
  f.OvcFourWaySpinner1Click(SpinDirection::Right);
  f.OvcFourWaySpinner1Click(SpinDirection::Right);
  f.OvcFourWaySpinner1Click(SpinDirection::Up);
  EXPECT_TRUE(SelectedPositions(f.List).empty());
  EXPECT_EQ(f.SpinX, 2);
  EXPECT_EQ(f.SpinY, -1);
  f.SpinSteps->Flush();
  // Up wins and moves one row.
  EXPECT_EQ(f.CurrentIndex, 1);
  EXPECT_EQ(SelectedPositions(f.List), std::vector<int>{1});
  EXPECT_EQ(f.SpinX, 0);
  EXPECT_EQ(f.SpinY, 0);
  f.OvcFourWaySpinner1Click(SpinDirection::Left);
  f.OvcFourWaySpinner1Click(SpinDirection::Left);
  f.SpinSteps->Flush();
  EXPECT_EQ(f.CurrentIndex, 0);

  // An empty list ignores the spinner.
  Window empty(LibraryList{});
  empty.F().OvcFourWaySpinner1Click(SpinDirection::Down);
  EXPECT_FALSE(empty.F().SpinSteps->Pending());
}

TEST(LibraryForm, NameBoxRenamesTheCurrentIcon) {
  Window w;
  TLibraryForm& f = w.F();
  w.Click(2);
  f.PaintBox1->grab();  // drawing fills the name box and the resolution
  EXPECT_EQ(f.Edit1->text(), "2");
  EXPECT_EQ(f.Label2->text(), "32x32x256");
  EXPECT_TRUE(f.Edit1->isEnabled());
  f.Edit1Change("Star");
  EXPECT_EQ(f.List.Items[2].Name, "Star");
  EXPECT_TRUE(f.Modified);
  // With two selected icons drawn the box is off and renames nothing.
  w.Click(3, Qt::ShiftModifier);
  f.PaintBox1->grab();
  EXPECT_FALSE(f.Edit1->isEnabled());
  f.Edit1Change("Moon");
  EXPECT_EQ(Names(f.List), (std::vector<std::string>{"0", "1", "Star", "3", "4"}));
}

TEST(LibraryForm, DeleteAsksForEachSelectedIcon) {
  Window w;
  TLibraryForm& f = w.F();
  w.Click(1);
  w.Click(3, Qt::ShiftModifier);
  w.messages.Answer(mrYes);
  w.messages.Answer(mrNo);
  f.DelBtnClick();
  ASSERT_EQ(w.messages.questions.size(), 2u);
  EXPECT_EQ(w.messages.questions[0].caption, "Delete Image");
  EXPECT_EQ(w.messages.questions[0].text, "Delete \"1\"\r from collection");
  EXPECT_EQ(w.messages.questions[1].text, "Delete \"3\"\r from collection");
  EXPECT_EQ(Names(f.List), (std::vector<std::string>{"0", "2", "3", "4"}));
  EXPECT_EQ(SelectedPositions(f.List), std::vector<int>{0});
  EXPECT_EQ(f.CurrentIndex, 0);
  EXPECT_TRUE(f.Modified);

  // The Delete key does the same; an emptied list has no current icon.
  for (int i = 0; i < 4; ++i) f.List.Items[i].Selected = 1;
  w.messages.defaultAnswer = mrYes;
  f.FormKeyUp(Qt::Key_Delete);
  EXPECT_EQ(f.IconCount(), 0);
  EXPECT_EQ(f.CurrentIndex, -1);
  EXPECT_TRUE(f.Edit1->text().isEmpty());
  f.PaintBox1->grab();
  EXPECT_FALSE(f.DelBtn->isEnabled());
  EXPECT_FALSE(f.EditBtn->isEnabled());
}

TEST(LibraryForm, AddIconFilesWarnsOfBitmapsAndSkipsOthers) {
  Window w;
  TLibraryForm& f = w.F();
  WriteBytes(w.dir.File("three.ico"), libfix::IconFileOf(1, {{16, 16, 4}, {24, 24, 8}, {48, 48, 32}}));
  WriteBytes(w.dir.File("fake.ico"), {'B', 'M', 0, 0, 0, 0, 0, 0});
  WriteBytes(w.dir.File("notes.txt"), {'h', 'i'});
  WriteBytes(w.dir.File("arrow.cur"), libfix::IconFileOf(2, {{32, 32, 1}}));
  f.ChooseAddFiles = [&] {
    return std::vector<std::string>{w.dir.File("three.ico"), w.dir.File("fake.ico"), w.dir.File("notes.txt"),
                                    w.dir.File("arrow.cur")};
  };
  f.AddBtnClick();
  ASSERT_EQ(w.messages.alerts.size(), 1u);
  EXPECT_EQ(w.messages.alerts[0].caption, "Warning");
  EXPECT_EQ(w.messages.alerts[0].text, w.dir.File("fake.ico") +
                                           "\r\rThis ICO file is actually a BMP file.\rTo use this file you must "
                                           "first change the file into a true .ICO icon.");
  ASSERT_EQ(f.IconCount(), 9);
  EXPECT_EQ(f.List.Items[0].Width, 32);  // the cursor, added last
  const int widths[] = {48, 24, 16};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.List.Items[1 + i].Width, widths[i]);
  EXPECT_EQ(f.List.Items[1].GroupId, f.List.Items[3].GroupId);
  EXPECT_NE(f.List.Items[0].GroupId, f.List.Items[1].GroupId);
  EXPECT_EQ(f.ImageDir, w.dir.Path());
  EXPECT_EQ(f.MaxWidth(), 48);
  EXPECT_TRUE(f.Modified);

  // A damaged file is reported and the icons of the files before it stay.
  WriteBytes(w.dir.File("cut.ico"), std::vector<uint8_t>{0, 0, 1, 0, 5, 0});
  f.ChooseAddFiles = [&] { return std::vector<std::string>{w.dir.File("cut.ico")}; };
  f.AddBtnClick();
  EXPECT_EQ(w.messages.alerts.size(), 2u);
  EXPECT_EQ(f.IconCount(), 9);
}

TEST(LibraryForm, AddModuleTakesEveryGroup) {
  REQUIRE_MODULE_TOOLS();
  const PickerModule& module = BuiltPickerModule();
  ASSERT_TRUE(module.error.empty()) << module.error;
  Window w;
  TLibraryForm& f = w.F();
  f.ChooseAddFiles = [&] { return std::vector<std::string>{module.dll}; };
  f.AddBtnClick();
  EXPECT_TRUE(w.messages.alerts.empty());
  ASSERT_EQ(f.IconCount(), 11);
  // Groups in reverse, entries of a group in reverse: the last image read comes first.
  const int order[] = {5, 4, 3, 2, 1, 0};
  for (int i = 0; i < 6; ++i) {
    const auto& want = module.images[size_t(order[i])];
    EXPECT_EQ(StoredSize(f.List.Items[i].Width), want.width) << i;
    EXPECT_EQ(StoredSize(f.List.Items[i].Height), want.height) << i;
    EXPECT_EQ(f.List.Items[i].Colors, want.colors) << i;
    EXPECT_EQ(f.List.Items[i].GroupId, 3 - i / 2) << i;
  }
  // The list with the module's icons saves and reads back with its groups apart.
  w.messages.Answer(mrYes);
  f.BitBtn4Click();
  EXPECT_TRUE(w.messages.alerts.empty());
  LibraryList back;
  EXPECT_EQ(ReadLibraryList(f.LibraryFile, back).read, 11);
  EXPECT_EQ(back.Items[0].GroupId, back.Items[1].GroupId);
  EXPECT_NE(back.Items[1].GroupId, back.Items[2].GroupId);
}

TEST(LibraryForm, SaveAsksBeforeOverwriting) {
  Window w;
  TLibraryForm& f = w.F();
  const std::vector<uint8_t> before = ReadBytes(f.LibraryFile);
  w.Drag(0, Cell(0));
  f.List.Items[0].Name = "Renamed";
  f.Modified = true;
  w.messages.Answer(mrNo);
  f.BitBtn4Click();
  ASSERT_EQ(w.messages.questions.size(), 1u);
  EXPECT_EQ(w.messages.questions[0].caption, "File already exists");
  EXPECT_EQ(w.messages.questions[0].text, f.LibraryFile + "\ralready exists on the system, Overwrite?");
  EXPECT_EQ(ReadBytes(f.LibraryFile), before);
  EXPECT_TRUE(f.Modified);
  w.messages.Answer(mrYes);
  f.BitBtn4Click();
  EXPECT_FALSE(f.Modified);
  LibraryList back;
  ReadLibraryList(f.LibraryFile, back);
  EXPECT_EQ(back.Items[0].Name, "Renamed");

  // A new file is written without a question.
  f.LibraryFile = w.dir.File("new.icl");
  f.BitBtn4Click();
  EXPECT_EQ(w.messages.questions.size(), 2u);
  EXPECT_EQ(ReadBytes(f.LibraryFile), ReadBytes(w.dir.File("lib.icl")));

  // A read-only file is replaced only when the user agrees to that too (the mode bits decide:
  // the super-user may write any file).
  ::chmod(f.LibraryFile.c_str(), 0444);
  const std::vector<uint8_t> kept = ReadBytes(f.LibraryFile);
  f.List.Items[0].Name = "Again";
  f.Modified = true;
  w.messages.Answer(mrYes);
  w.messages.Answer(mrNo);
  f.BitBtn4Click();
  ASSERT_EQ(w.messages.questions.size(), 4u);
  EXPECT_NE(w.messages.questions[3].text.find("set to Read Only"), std::string::npos);
  EXPECT_EQ(ReadBytes(f.LibraryFile), kept);
  EXPECT_TRUE(f.Modified);
  w.messages.Answer(mrYes);
  w.messages.Answer(mrYes);
  f.BitBtn4Click();
  EXPECT_FALSE(f.Modified);
  LibraryList replaced;
  ReadLibraryList(f.LibraryFile, replaced);
  EXPECT_EQ(replaced.Items[0].Name, "Again");
}

TEST(LibraryForm, LoadOffersToSaveAModifiedList) {
  Window w;
  TLibraryForm& f = w.F();
  SaveLibraryFile(w.dir.File("other.icl"), libfix::NumberedList(3, 16));
  f.ChooseLibraryFile = [&] { return w.dir.File("other.icl"); };
  const std::string first = f.LibraryFile;
  f.List.Items[0].Name = "Kept";
  f.Modified = true;
  w.messages.Answer(mrYes);
  f.BitBtn3Click();
  ASSERT_EQ(w.messages.questions.size(), 1u);
  EXPECT_EQ(w.messages.questions[0].caption, "Save Library File");
  EXPECT_EQ(w.messages.questions[0].text, first + "\r has been modified, Save?");
  LibraryList saved;
  ReadLibraryList(first, saved);
  EXPECT_EQ(saved.Items[0].Name, "Kept");
  EXPECT_EQ(f.LibraryFile, w.dir.File("other.icl"));
  EXPECT_EQ(f.IconCount(), 3);
  EXPECT_EQ(f.MaxWidth(), 16);
  EXPECT_EQ(f.CurrentIndex, -1);
  EXPECT_FALSE(f.Modified);

  // Declined, the changes are dropped; a cancelled choice keeps the list.
  f.List.Items[0].Name = "Dropped";
  f.Modified = true;
  w.messages.Answer(mrNo);
  f.ChooseLibraryFile = [&] { return first; };
  f.BitBtn3Click();
  LibraryList other;
  ReadLibraryList(w.dir.File("other.icl"), other);
  EXPECT_EQ(other.Items[0].Name, "0");
  EXPECT_EQ(f.IconCount(), 5);
  f.ChooseLibraryFile = [] { return std::string(); };
  f.BitBtn3Click();
  EXPECT_EQ(f.LibraryFile, first);
  EXPECT_EQ(f.IconCount(), 5);
}

TEST(LibraryForm, DamagedIconIsLeftOutAndReportedOnce) {
  Window w;
  TLibraryForm& f = w.F();
  f.List.Items[1].DataSize += 100;    // claims more bytes than it holds
  f.List.Items[3].Icon[22 + 14] = 7;  // a bit count no bitmap has
  f.RefreshList();
  EXPECT_EQ(Names(f.List), (std::vector<std::string>{"0", "2", "4"}));
  EXPECT_EQ(f.Pictures().size(), 3u);
  EXPECT_TRUE(f.LoadFailed);
  ASSERT_EQ(w.messages.alerts.size(), 1u);
  EXPECT_EQ(w.messages.alerts[0].caption, "Error in loading");
  EXPECT_EQ(w.messages.alerts[0].text.rfind("An error has occured in loading the image library.", 0), 0u);
  // What is left saves as a sound library.
  f.LibraryFile = w.dir.File("kept.icl");
  f.BitBtn4Click();
  LibraryList back;
  EXPECT_EQ(ReadLibraryList(f.LibraryFile, back).read, 3);
}

TEST(LibraryForm, OkHandsTheSelectionToTheClipartList) {
  Window w;
  TLibraryForm& f = w.F();
  w.main.clipart.emplace_back();
  // Nothing selected: Cancel's result and an empty list.
  f.NeoBitBtn1Click();
  EXPECT_EQ(f.result(), 2);
  EXPECT_TRUE(w.main.clipart.empty());
  EXPECT_EQ(w.main.brushCleared, 1);

  w.Click(0);
  w.Click(3, Qt::ShiftModifier);
  f.NeoBitBtn1Click();
  EXPECT_EQ(f.result(), 1);
  ASSERT_EQ(w.main.clipart.size(), 2u);
  EXPECT_EQ(w.main.clipart[0].Tag, 0);
  EXPECT_EQ(w.main.clipart[1].Tag, 3);
  EXPECT_EQ(w.main.clipart[1].Bitmap.Width(), 32);

  // The next window over this library starts with those icons selected; a tag past the end
  // marks the last icon.
  w.main.clipart[0].Tag = 1;
  w.main.clipart[1].Tag = 40;
  f.LoadLibraryFile();
  EXPECT_EQ(SelectedPositions(f.List), (std::vector<int>{1, 4}));

  // A double click on the grid is OK.
  f.setResult(0);
  Mouse(f.PaintBox1, QEvent::MouseButtonDblClick, Cell(1));
  EXPECT_EQ(f.result(), 1);
  ASSERT_EQ(w.main.clipart.size(), 2u);
  EXPECT_EQ(w.main.clipart[0].Tag, 1);

  f.EditBtnClick();
  EXPECT_EQ(f.result(), 3);
  f.BitBtn6Click();
  EXPECT_EQ(w.main.help, std::vector<int>{840});
}

TEST(LibraryForm, ClosingAsksToSaveAndKeepsTheSettings) {
  TempDir other;
  {
    Window w;
    TLibraryForm& f = w.F();
    f.move(100, 120);
    f.resize(800, 500);
    f.List.Items[0].Name = "Saved on close";
    f.Modified = true;
    w.messages.Answer(mrYes);
    f.done(0);
    EXPECT_EQ(f.result(), 2);
    ASSERT_EQ(w.messages.questions.size(), 1u);
    EXPECT_EQ(w.messages.questions[0].caption, "Save Library File");
    LibraryList back;
    ReadLibraryList(f.LibraryFile, back);
    EXPECT_EQ(back.Items[0].Name, "Saved on close");
    RegIniFile ini(kCompanyKey);
    EXPECT_EQ(ini.ReadString("Tessarine7", "LibWindow", ""), "100,120,800,500");
    EXPECT_EQ(ini.ReadString("Tessarine7", "LibraryFile", ""), f.LibraryFile);

    // The next window opens on the same library and rectangle.
    ini.WriteString("Tessarine", "RegDir", "/opt/tessarine");
    TLibraryForm again;
    EXPECT_EQ(again.LibraryFile, f.LibraryFile);
    EXPECT_EQ(again.IconCount(), 5);
    EXPECT_EQ(again.pos(), QPoint(100, 120));
    EXPECT_EQ(again.size(), QSize(800, 500));
    EXPECT_EQ(again.InstallFolder, "/opt/tessarine");
  }
  {
    // Saved off screen, the window comes back at 0; a missing library leaves the list empty.
    RegIniFile ini(kCompanyKey);
    ini.WriteString("Tessarine7", "LibWindow", "100000,50,700,400");
    ini.WriteString("Tessarine7", "LibraryFile", other.File("gone.icl"));
    ini.Flush();
    ScriptedMessages messages;
    TLibraryForm f;
    EXPECT_EQ(f.x(), 0);
    EXPECT_EQ(f.y(), 50);
    EXPECT_EQ(f.IconCount(), 0);
    EXPECT_TRUE(messages.alerts.empty());
  }
}

TEST(LibraryForm, AdvancedEditsTheStampSettings) {
  Window w;
  w.main.stamp = {7, 0, true, false, true, true};
  // Cancel leaves all six values alone.
  WhenModal([](QWidget* d) {
    auto* form = qobject_cast<TStamprefForm*>(d);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Advanced settings");
    EXPECT_EQ(form->size(), QSize(490, 380));
    EXPECT_EQ(form->Trackbar1->value(), 7);
    EXPECT_TRUE(form->RadioRandom->isChecked());
    // Without a tablet its option shows its value but cannot be changed.
    EXPECT_FALSE(form->CheckBox4->isEnabled());
    EXPECT_TRUE(form->CheckBox4->isChecked());
    form->CheckBox2->setChecked(true);
    form->BitBtn5->click();
  });
  w.F().BitBtn1Click();
  EXPECT_EQ(w.main.stamp.WhileIdle, false);
  EXPECT_EQ(w.main.stamp.FlowRate, 7);

  w.main.tablet = true;
  WhenModal([](QWidget* d) {
    auto* form = qobject_cast<TStamprefForm*>(d);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->CheckBox4->isEnabled());
    form->Trackbar1->setValue(40);
    form->RadioInOrder->setChecked(true);
    form->CheckBox1->setChecked(false);
    form->CheckBox2->setChecked(true);
    form->CheckBox4->setChecked(false);
    form->BitBtn6->click();
    form->BitBtn1->click();
  });
  w.F().BitBtn1Click();
  const MainWindowServices::StampSettings& s = w.main.stamp;
  EXPECT_EQ(s.FlowRate, 40);
  EXPECT_EQ(s.SelectMode, 1);
  EXPECT_FALSE(s.ReplaceRightColor);
  EXPECT_TRUE(s.WhileIdle);
  EXPECT_TRUE(s.ContinuousFlow);
  EXPECT_FALSE(s.UseTablet);
  EXPECT_EQ(w.main.help, std::vector<int>{1410});
}

TEST(LibraryForm, Screenshot) {
  const char* out = std::getenv("TESS_SCREENSHOT_DIR");
  if (out == nullptr) GTEST_SKIP() << "TESS_SCREENSHOT_DIR not set";
  LibraryList list;
  const int bits[] = {4, 8, 24, 32, 1};
  for (int i = 0; i < 23; ++i)
    list.Items.push_back(
        libfix::Record(i % 3 == 0 ? 48 : 32, i % 3 == 0 ? 48 : 32, bits[i % 5], "Icon " + std::to_string(i)));
  list.IconCount = 23;
  Window w(list);
  TLibraryForm& f = w.F();
  f.show();
  const int columns = f.Grid().Columns();
  auto cell = [&](int i) { return QPoint(58 * (i % columns) + 25, 58 * (i / columns) + 25); };
  Mouse(f.PaintBox1, QEvent::MouseButtonPress, cell(1));
  Mouse(f.PaintBox1, QEvent::MouseButtonRelease, cell(1));
  Mouse(f.PaintBox1, QEvent::MouseButtonPress, cell(4), Qt::ShiftModifier);
  Mouse(f.PaintBox1, QEvent::MouseButtonRelease, cell(4), Qt::ShiftModifier);
  // A rubber band being dragged over the second row.
  Mouse(f.PaintBox1, QEvent::MouseButtonPress, cell(columns + 2) + QPoint(-20, -20));
  Mouse(f.PaintBox1, QEvent::MouseMove, cell(columns + 5));
  f.grab().save(QString(out) + "/library.png");
  Mouse(f.PaintBox1, QEvent::MouseButtonRelease, cell(columns + 5));
  // The drop indicator while the band's selection is dragged by one of its icons.
  Mouse(f.PaintBox1, QEvent::MouseButtonPress, cell(columns + 3));
  Mouse(f.PaintBox1, QEvent::MouseMove, cell(2 * columns + 3));
  f.grab().save(QString(out) + "/library_drop.png");
  Mouse(f.PaintBox1, QEvent::MouseButtonRelease, cell(columns + 3));
}

TEST(LibraryForm, LoadStartsInTheLibrarysFolderUnlessItIsTheProgramsOwn) {
  TempDir dir;
  TLibraryForm f;
  const struct {
    std::string library;
    std::string expected;
  } cases[] = {
      {ProgramFolder() + "/ClipArt.icl", DocumentsFolder()},  // the default library
      {"", DocumentsFolder()},
      {dir.File("mine.icl"), dir.Path()},
      {dir.File("gone/mine.icl"), DocumentsFolder()},
  };
  for (const auto& c : cases) {
    f.LibraryFile = c.library;
    EXPECT_EQ(f.LoadStartFolder(), c.expected) << c.library;
  }
}

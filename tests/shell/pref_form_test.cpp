// The preferences dialog: every control to its setting and back, OK's effects on the open
// documents, the skin and Cancel, and the buttons that act at once.
#include "shell/pref_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "browse/program_artwork.h"
#include "common/balloon.h"
#include "common/jpg_form.h"
#include "common/mf_shape.h"
#include "common/shared_helpers.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "shell/document_window.h"
#include "shell/file_associations.h"
#include "shell/main_form.h"
#include "shell/mru_file_list.h"
#include "shell/screen_cursors.h"
#include "shell/settings.h"
#include "shell/temp_files.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A document window that notes what the preferences asked of it, and the paper colour the
// main window had at that moment.
class NotingDocument : public QWidget, public DocumentWindow {
 public:
  explicit NotingDocument(TMainForm& main) : main_(main) { setWindowTitle("Untitled 1"); }
  bool DocumentModified() const override { return false; }
  int DocumentDepthIndex() const override { return 4; }
  int DocumentKind() const override { return 0; }
  QString DocumentCaption() const override { return windowTitle(); }
  void RepaintView() override { calls.push_back("repaint"); }
  QImage CanvasImage() const override { return canvas; }
  void RecolorTransparentPixels() override {
    // Reads the main window's colour at the time of the call, without its alpha, as hex without
    // leading zeros: 0xFF00FF00 is noted as "recolor ff00".
    calls.push_back("recolor " + QString::number(main_.PaperColor & 0xFFFFFF, 16).toStdString());
  }
  // The first argument is not noted, so no test here depends on it.
  void PreferencesApplied(bool, bool showShadow) override {
    calls.push_back(std::string("applied shadow=") + (showShadow ? "1" : "0"));
  }
  std::vector<std::string> calls;
  // A null image until a test fills it; the JPEG preview test does.
  QImage canvas;

 private:
  TMainForm& main_;
};

// A cursor library of count 16x16 cursors; cursor i has its hot spot at (i, i + 1).
class CursorLib : public CursorLibrary {
 public:
  explicit CursorLib(int count) : count_(count) {}
  int GroupCount() const override { return 1; }
  std::vector<LibraryGroupEntry> GroupEntries(int) const override {
    std::vector<LibraryGroupEntry> entries;
    for (int i = 0; i < count_; ++i) {
      LibraryGroupEntry e;
      e.bytes[0] = e.bytes[1] = 16;
      e.bytes[4] = static_cast<uint8_t>(i);
      e.bytes[6] = static_cast<uint8_t>(i + 1);
      // A 40 byte header, 16 * 16 pixels of 4 bytes and 16 mask rows padded to 4 bytes make 1128,
      // or 0x468. It is stored low byte first, as 0x68 and 0x04, and must equal the length
      // ImageData returns.
      const uint32_t size = 40 + 16 * 16 * 4 + 16 * 4;
      e.bytes[8] = size & 0xFF;
      e.bytes[9] = static_cast<uint8_t>(size >> 8);
      // Ids start at 1: cursor i has id i + 1, which is what ImageData is then asked for.
      e.bytes[12] = static_cast<uint8_t>(i + 1);
      entries.push_back(e);
    }
    return entries;
  }
  std::vector<uint8_t> ImageData(uint16_t id) const override {
    std::vector<uint8_t> dib(40 + 16 * 16 * 4 + 16 * 4, 0);
    dib[0] = 40;
    dib[4] = 16;
    dib[8] = 32;  // twice the height: colours and mask
    dib[12] = 1;
    dib[14] = 32;
    // Fills the blue byte with ten times the id and makes the pixel opaque, so the cursors differ
    // in colour. The mask after the pixels stays zero. The largest id used is 12, and 120 still
    // fits a byte.
    for (int p = 0; p < 256; ++p) {
      dib[40 + p * 4] = static_cast<uint8_t>(id * 10);
      dib[40 + p * 4 + 3] = 0xFF;
    }
    return dib;
  }

 private:
  int count_;
};

// Gives each test a main window with a private registry file and temporary folder. The folder and
// the scripted messages are declared before the main window and therefore outlive it.
class PrefFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry::SetUserFile(dir.File("registry.conf"));
    main = std::make_unique<TMainForm>(std::vector<std::string>{"tessarine"});
    // Set after construction, as the form takes its own folder from the settings. Tests look into
    // this one for files left behind, so nothing else may write there.
    main->TempDir = dir.File("temp");
    fs::create_directories(main->TempDir);
  }
  void TearDown() override {
    // The main window goes first, while the registry still points to its file. The cursor opener
    // and the style sheet belong to the whole process and would otherwise leak into the next test.
    main.reset();
    SetCursorLibraryOpener(nullptr);
    qApp->setStyleSheet(QString());
    Registry::SetUserFile(dir.File("unused.conf"));
  }
  // A dialog over private association stores, with choosers that answer from the test.
  std::unique_ptr<TPrefForm> Open() {
    auto form = std::make_unique<TPrefForm>(*main);
    AssociationFolders folders;
    folders.dataHome = dir.File("data");
    folders.configHome = dir.File("config");
    // The stores and the choosers are replaced before FormCreate, so the dialog works with these
    // from the start and touches neither the user's associations nor a real chooser window.
    form->Associations = std::make_unique<FileAssociations>(folders, dir.File("tessarine"));
    form->Choosers.ChooseFile = [this](const std::string& title, const std::string&, const std::string&,
                                       const std::string&, bool) -> std::optional<std::string> {
      // File and folder choosers share one answer, and an empty one means Cancel. The title is
      // noted before answering, so a cancelled chooser is recorded too.
      asked.push_back(title);
      return chosenFile;
    };
    form->Choosers.ChooseFolder = [this](const std::string& title, const std::string&) -> std::optional<std::string> {
      asked.push_back(title);
      return chosenFile;
    };
    // Accepts every time with the same font, which differs from nothing the test sets itself.
    form->Choosers.ChooseFont = [](std::string& name, int& size) {
      name = "Courier";
      size = 12;
      return true;
    };
    form->FormCreate();
    return form;
  }
  NotingDocument* AddDocument() {
    auto* doc = new NotingDocument(*main);
    // The MDI area takes the window over, so the returned pointer is good as long as the main
    // window lives and must not be deleted by the test.
    QMdiSubWindow* sub = main->MDIArea()->addSubWindow(doc);
    sub->show();
    main->MDIArea()->setActiveSubWindow(sub);
    return doc;
  }

  TempDir dir;
  ScriptedMessages messages;
  std::unique_ptr<TMainForm> main;
  std::optional<std::string> chosenFile;
  std::vector<std::string> asked;
};

}  // namespace

TEST_F(PrefFormTest, EveryFlagShowsAndStoresItsSetting) {
  std::unique_ptr<TPrefForm> probe = Open();
  const size_t rows = probe->FlagBindings().size();
  // Guards the loop below, which takes its length from the dialog: with no rows it would check
  // nothing and still pass.
  ASSERT_EQ(rows, 13u);
  probe.reset();
  for (size_t row = 0; row < rows; ++row) {
    for (bool stored : {false, true}) {
      MainSettings& settings = *main;
      // This dialog exists just to look up which field the row is bound to, and it goes without
      // OK. The value has to be stored before the next Open, since a dialog reads the settings as
      // it is created.
      settings.*(Open()->FlagBindings()[row].field) = stored;
      std::unique_ptr<TPrefForm> form = Open();
      const PrefFlagBinding& b = form->FlagBindings()[row];
      SCOPED_TRACE(b.box->objectName().toStdString() + (stored ? " stored on" : " stored off"));
      // An "inverse" box shows the opposite of its flag.
      EXPECT_EQ(b.box->isChecked(), stored != b.inverse);
      b.box->setEnabled(true);
      b.box->setChecked(!b.box->isChecked());
      form->Apply();
      // Flipping the box must flip the field for both kinds. For an inverse box with true stored,
      // the box starts off, is switched on, and OK writes false.
      EXPECT_EQ(main.get()->*b.field, !stored);
    }
  }
}

TEST_F(PrefFormTest, ValuesShowAndStoreTheirSettings) {
  // A row runs in a fixed order: store writes the setting, a dialog is opened, shown checks the
  // control and changes it, OK is applied, and applied checks the new value.
  struct Row {
    const char* what;
    std::function<void(MainSettings&)> store;
    std::function<void(TPrefForm&)> shown;  // checks the control, then changes it
    std::function<void(const MainSettings&)> applied;
  };
  const std::vector<Row> table = {
      {"Deffileext", [](MainSettings& s) { s.Deffileext = 3; },
       [](TPrefForm& f) {
         EXPECT_EQ(f.ComboBox2->currentText(), "TIF");
         f.ComboBox2->setCurrentIndex(4);
       },
       [](const MainSettings& s) { EXPECT_EQ(s.Deffileext, 4); }},
      {"JPegQuality and JPegSmoothing", [](MainSettings& s) { s.JPegQuality = 70, s.JPegSmoothing = 20; },
       [](TPrefForm& f) {
         EXPECT_EQ(f.TrackBar4->value(), 70);
         EXPECT_EQ(f.TrackBar5->value(), 20);
         f.TrackBar4->setValue(55);
         f.TrackBar5->setValue(5);
       },
       [](const MainSettings& s) {
         EXPECT_EQ(s.JPegQuality, 55);
         EXPECT_EQ(s.JPegSmoothing, 5);
       }},
      {"Loop", [](MainSettings& s) { s.Loop = 3; },
       [](TPrefForm& f) {
         EXPECT_EQ(f.SpinEdit2->value(), 3);
         f.SpinEdit2->setValue(0);
       },
       [](const MainSettings& s) { EXPECT_EQ(s.Loop, 0); }},
      {"TifCompression 6 is the style added at opening", [](MainSettings& s) { s.TifCompression = 6; },
       [](TPrefForm& f) {
         // A stored 6 is the seventh entry, so it can be shown only if the list has seven.
         EXPECT_EQ(f.ComboBox1->count(), 7);
         EXPECT_EQ(f.ComboBox1->currentText(), "LZW compression");
         f.ComboBox1->setCurrentIndex(1);
       },
       [](const MainSettings& s) { EXPECT_EQ(s.TifCompression, 1); }},
      {"HexisRGB follows the BGR button inversely", [](MainSettings& s) { s.HexisRGB = false; },
       [](TPrefForm& f) {
         // False shows as the BGR button being on. Switching the other radio button on turns this
         // one off, and OK then stores true.
         EXPECT_TRUE(f.RadioButton5->isChecked());
         f.RadioButton4->setChecked(true);
       },
       [](const MainSettings& s) { EXPECT_TRUE(s.HexisRGB); }},
      {"UseAltTwain", [](MainSettings& s) { s.UseAltTwain = 1; },
       [](TPrefForm& f) {
         // The setting is a number and the control a check box, so on and off travel as 1 and 0.
         EXPECT_TRUE(f.CheckBox10->isChecked());
         f.CheckBox10->setChecked(false);
       },
       [](const MainSettings& s) { EXPECT_EQ(s.UseAltTwain, 0); }},
      {"UndoLevels", [](MainSettings& s) { s.UndoLevels = 12; },
       [](TPrefForm& f) {
         EXPECT_EQ(f.Edit1->text(), "12");
         f.TrackBar1->setValue(40);
         // The slider and the box beside it follow each other: a move is written into the box at
         // once, before OK.
         EXPECT_EQ(f.Edit1->text(), "40");
       },
       [](const MainSettings& s) { EXPECT_EQ(s.UndoLevels, 40); }},
      // The boxes beside the two sliders ignored typing.
      {"UndoLevels typed", [](MainSettings& s) { s.UndoLevels = 12; },
       [](TPrefForm& f) {
         // Selecting the text lets the typed digits replace the 12 and not add to it. The keys
         // arrive one by one, so the slider follows the text as it grows.
         f.Edit1->selectAll();
         QTest::keyClicks(f.Edit1, "25");
         EXPECT_EQ(f.TrackBar1->value(), 25);
       },
       [](const MainSettings& s) { EXPECT_EQ(s.UndoLevels, 25); }},
      {"MaxMru typed, then a half typed number given up", [](MainSettings& s) { s.MaxMru = 7, s.UndoLevels = 8; },
       [](TPrefForm& f) {
         f.Edit2->selectAll();
         QTest::keyClicks(f.Edit2, "15");
         EXPECT_EQ(f.trackbar2->value(), 15);
         f.Edit1->selectAll();
         QTest::keyClick(f.Edit1, Qt::Key_Backspace);  // empty: no number the slider takes
         EXPECT_EQ(f.TrackBar1->value(), 8);
         // Sent by hand because the box does not lose the focus here. It ends the edit, and the
         // empty box goes back to the 8 the slider kept.
         emit f.Edit1->editingFinished();
         EXPECT_EQ(f.Edit1->text(), "8");
       },
       [](const MainSettings& s) {
         EXPECT_EQ(s.MaxMru, 15);
         EXPECT_EQ(s.UndoLevels, 8);
       }},
      {"MaxMru", [](MainSettings& s) { s.MaxMru = 7; },
       [](TPrefForm& f) {
         EXPECT_EQ(f.Edit2->text(), "7");
         f.trackbar2->setValue(9);
       },
       [](const MainSettings& s) { EXPECT_EQ(s.MaxMru, 9); }},
      {"TempDir", [](MainSettings& s) { s.TempDir = "/tmp/a"; },
       [](TPrefForm& f) {
         EXPECT_EQ(f.Command->text(), "/tmp/a");
         f.Command->setText("/tmp/b");
       },
       [](const MainSettings& s) { EXPECT_EQ(s.TempDir, "/tmp/b"); }},
      {"HtmlEditor", [](MainSettings& s) { s.HtmlEditor = "ed"; },
       [](TPrefForm& f) {
         EXPECT_EQ(f.Edit4->text(), "ed");
         f.Edit4->setText("/usr/bin/vi");
       },
       [](const MainSettings& s) { EXPECT_EQ(s.HtmlEditor, "/usr/bin/vi"); }},
      {"Colours", [](MainSettings& s) { s.PaperColor = 0xFF102030, s.GridColor = 0x0000FF; },
       [](TPrefForm& f) {
         // The two colours are stored in different orders: the paper colour has alpha on top and
         // blue lowest, while the grid colour is a device colour with red lowest, so 0x0000FF is
         // red.
         EXPECT_EQ(f.PaperColor(), 0xFF102030u);
         EXPECT_EQ(f.GridColor(), 0x0000FF);
         f.SetPaperColor(0xFFA0B0C0);
         f.SetGridColor(0x00FF00);
       },
       [](const MainSettings& s) {
         EXPECT_EQ(s.PaperColor, 0xFFA0B0C0u);
         EXPECT_EQ(s.GridColor, 0x00FF00);
       }},
  };
  for (const Row& r : table) {
    SCOPED_TRACE(r.what);
    // All rows share one main window, so what a row applies is still there when the next one opens
    // its dialog.
    r.store(*main);
    std::unique_ptr<TPrefForm> form = Open();
    r.shown(*form);
    // The TempDir row must not move the test's own temporary folder for the rows after it.
    const std::string temp = main->TempDir;
    form->Apply();
    r.applied(*main);
    // Put back after the row's own check, which needs to see the folder it applied.
    main->TempDir = temp;
  }
  // The later of the two MaxMru rows leaves 9, and OK has to pass the limit on to both file lists.
  EXPECT_EQ(main->MRUFileList1->Maximum(), 9);
  EXPECT_EQ(main->MRUFileList2->Maximum(), 9);
}

TEST_F(PrefFormTest, OkRecoloursTheDocumentsOnlyWhenThePaperChanged) {
  NotingDocument* doc = AddDocument();
  // Both settings start at values other than those the dialog sets, so the notes below can come
  // only from this OK.
  main->PaperColor = 0xFF808080;
  main->ShowShadow = false;
  {
    std::unique_ptr<TPrefForm> form = Open();
    form->SetPaperColor(0xFF00FF00);
    form->CheckBox5->setChecked(true);
    form->Apply();
  }
  // The new colour is the main window's before the documents take it, and the documents are
  // brought in step after that.
  EXPECT_EQ(doc->calls, (std::vector<std::string>{"recolor ff00", "applied shadow=1"}));
  // The notes of the first OK go, so that those of the second stand alone. Its paper colour is
  // unchanged and no recolouring may follow, yet the documents are still told that the preferences
  // were applied.
  doc->calls.clear();
  {
    std::unique_ptr<TPrefForm> form = Open();
    form->Apply();
  }
  EXPECT_EQ(doc->calls, (std::vector<std::string>{"applied shadow=1"}));
}

TEST_F(PrefFormTest, TransColourChangesWithoutDocuments) {
  std::unique_ptr<TPrefForm> form = Open();
  // No document is open here, so the change has to reach the main window without any window to
  // recolour.
  form->SetPaperColor(0xFF123456);
  form->Apply();
  EXPECT_EQ(main->PaperColor, 0xFF123456u);
}

TEST_F(PrefFormTest, ColourAndPaletteButtonsWorkOnceThePaletteWindowsAreInstalled) {
  // Opened before anything is installed, so the three buttons have nothing to call and stay
  // disabled.
  std::unique_ptr<TPrefForm> plain = Open();
  EXPECT_FALSE(plain->FontStyleButton->isEnabled());
  EXPECT_FALSE(plain->SpeedButton1->isEnabled());
  EXPECT_FALSE(plain->ResetPal->isEnabled());

  std::vector<TColor32> starts;
  int edits = 0;
  // Answers green to the first call and blue to later ones, which shows which button each colour
  // went to. The starting colours are kept for comparison.
  InstalledPaletteChoosers().ChooseColor = [&](QWidget*, QPoint, TColor32 start) {
    starts.push_back(start);
    return starts.size() == 1 ? 0xFF00FF00u : 0xFF0000FFu;
  };
  InstalledPaletteChoosers().EditDefaultPalette = [&] { return ++edits > 0; };
  std::unique_ptr<TPrefForm> form = Open();
  // The dialog has taken its choosers over by now. The installed ones hold references to this
  // test's variables and must not stay behind for another test.
  InstalledPaletteChoosers() = TPrefChoosers{};
  ASSERT_TRUE(form->FontStyleButton->isEnabled());
  form->SetPaperColor(0xFF123456);
  form->SetGridColor(0x0000FF);  // red as a device colour
  form->FontStyleButton->click();
  form->SpeedButton1->click();
  form->ResetPal->click();
  // The grid colour is turned round on its way to the chooser and back: device red 0x0000FF goes
  // out as 0xFFFF0000, and the blue answer 0xFF0000FF returns as 0xFF0000. The paper colour passes
  // unchanged.
  EXPECT_EQ(starts, (std::vector<TColor32>{0xFF123456u, 0xFFFF0000u}));
  EXPECT_EQ(form->PaperColor(), 0xFF00FF00u);
  EXPECT_EQ(form->GridColor(), 0xFF0000);  // blue as a device colour
  EXPECT_EQ(form->MFShape2->Color(), 0xFF0000u);
  EXPECT_EQ(edits, 1);
}

TEST_F(PrefFormTest, SkinLoadsAtOnceAndCancelPutsTheOldOneBack) {
  WriteText(dir.File("Blue.qss"), "QWidget { color: blue; }");
  // The starting point is the built-in look, which is what Cancel has to bring back.
  main->interfaceskin = "";
  std::unique_ptr<TPrefForm> form = Open();
  chosenFile = dir.File("Blue.qss");
  form->SpeedButton3->click();
  EXPECT_EQ(asked.back(), "Select an Interface Skin");
  EXPECT_EQ(form->Edit5->text().toStdString(), dir.File("Blue.qss"));
  EXPECT_EQ(qApp->styleSheet(), "QWidget { color: blue; }");
  // Undoes a skin that is already in use: the style sheet, the box and the setting must all return
  // to what they were when the dialog opened.
  form->CancelChanges();
  EXPECT_EQ(qApp->styleSheet(), "");
  EXPECT_EQ(form->Edit5->text(), "");
  EXPECT_EQ(main->interfaceskin, "");

  // Clearing the box loads the built-in look at once; OK keeps it.
  main->interfaceskin = dir.File("Blue.qss");
  // The skin is really loaded before the dialog opens, so the empty style sheet further down is
  // the work of the clear button.
  ASSERT_TRUE(main->LoadInterfaceSkin(main->interfaceskin));
  form = Open();
  // Set to another value after the dialog has opened, so that the 26 below can only come from
  // loading the built-in look.
  main->ToolBarBackPictureIndex = 3;
  form->SpeedButton39->click();
  EXPECT_EQ(qApp->styleSheet(), "");
  EXPECT_EQ(main->ToolBarBackPictureIndex, 26);
  EXPECT_EQ(main->DialogBackPictureIndex, 21);
  form->Apply();
  EXPECT_EQ(main->interfaceskin, "");
}

TEST_F(PrefFormTest, FontIsWrittenAtOnce) {
  std::unique_ptr<TPrefForm> form = Open();
  form->TextTool->click();
  // Read without Apply: the font button writes to the main window as soon as the chooser accepts,
  // unlike the controls that wait for OK.
  EXPECT_EQ(main->FontName, "Courier");
  EXPECT_EQ(main->FontSize, 12);
  EXPECT_EQ(form->Label29->text(), "Courier");
}

TEST_F(PrefFormTest, TempButtonAsksAndDeletesOnlyNumberedFiles) {
  // Names made of eight digits count as the program's own temporary files, whatever the extension.
  // The third name has no number and has to survive.
  const std::string own = JoinPath(main->TempDir, "00000012.bmp");
  const std::string own2 = JoinPath(main->TempDir, "00000013.$$$");
  const std::string users = JoinPath(main->TempDir, "holiday.bmp");
  for (const std::string& f : {own, own2, users}) WriteText(f, "x");
  std::unique_ptr<TPrefForm> form = Open();
  form->Command->setText(QString::fromStdString(main->TempDir));
  // The answer is queued before the click, because the question is asked and answered while the
  // click is being handled.
  messages.Answer(mrNo);
  form->SpeedButton4->click();
  // Must hold before the files are checked: a button that did nothing would also leave them in
  // place.
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_TRUE(fs::exists(own));
  messages.Answer(mrYes);
  form->SpeedButton4->click();
  EXPECT_FALSE(fs::exists(own));
  EXPECT_FALSE(fs::exists(own2));
  EXPECT_TRUE(fs::exists(users));
}

TEST_F(PrefFormTest, ChoosersFillTheirBoxes) {
  std::unique_ptr<TPrefForm> form = Open();
  chosenFile = "/opt/editor";
  form->SpeedButton2->click();
  EXPECT_EQ(form->Edit4->text(), "/opt/editor");
  chosenFile = dir.File("temp2");
  form->TempBrowseButton->click();
  EXPECT_EQ(form->Command->text().toStdString(), dir.File("temp2"));
  // Cancelled: the box keeps its text.
  chosenFile.reset();
  form->SpeedButton2->click();
  EXPECT_EQ(form->Edit4->text(), "/opt/editor");
  // Three entries, since the cancelled chooser was asked as well; its empty answer merely left the
  // box alone.
  EXPECT_EQ(asked, (std::vector<std::string>{"Select an Html Editor", "Select a directory", "Select an Html Editor"}));
}

TEST_F(PrefFormTest, CursorSpinnersStayInsideTheLibraryAndOkInstallsTheCursors) {
  // The opener ignores the file name and hands out twelve cursors, so the file written below need
  // only exist, and its contents are never parsed.
  SetCursorLibraryOpener([](const std::string&) { return std::make_unique<CursorLib>(12); });
  WriteText(dir.File("mine.cul"), "stand-in");
  main->InterfaceCursors = dir.File("mine.cul");
  main->CursorLibraryFile.clear();
  main->Cursor = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::unique_ptr<TPrefForm> form = Open();
  EXPECT_EQ(form->CursorCount, 12);
  EXPECT_FALSE(form->CursorImages[0]->pixmap().isNull());
  // SpinDown goes forward through the library. From 9 it takes two steps to 11, the last of the
  // twelve, and the other eighteen clicks must change nothing.
  for (int i = 0; i < 20; ++i) form->SpinDown[9]->click();
  EXPECT_EQ(form->CursorTags[9], 11);
  // The same at the other end: SpinUp goes back, and the tag is already 0.
  for (int i = 0; i < 20; ++i) form->SpinUp[0]->click();
  EXPECT_EQ(form->CursorTags[0], 0);
  // Two steps forward from 0 pick library cursor 2, a choice that differs from the one stored
  // before.
  form->SpinDown[0]->click();
  form->SpinDown[0]->click();
  form->Apply();
  EXPECT_EQ(main->Cursor[0], 2);
  EXPECT_EQ(main->Cursor[9], 11);
  // Library cursor 2 keeps its hot spot at (2, 3), 11 at (11, 12).
  EXPECT_EQ(ScreenCursor(InterfaceCursorId(0)).hotSpot(), QPoint(2, 3));
  EXPECT_EQ(ScreenCursor(InterfaceCursorId(9)).hotSpot(), QPoint(11, 12));
  // The copies went through numbered files, none left behind.
  for (const auto& e : fs::directory_iterator(main->TempDir)) ADD_FAILURE() << e.path();

  // Restore Defaults: indices 0..9 and the program's own library.
  form = Open();
  form->BitBtn3->click();
  EXPECT_EQ(form->CursorTags, (std::array<int, 10>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(form->Edit6->text().toStdString(), JoinPath(main->ProgramDir, "Interface.cul"));

  // A library with fewer cursors keeps every spinner inside it.
  SetCursorLibraryOpener([](const std::string&) { return std::make_unique<CursorLib>(1); });
  form->Edit6->setText(QString::fromStdString(dir.File("mine.cul")));
  EXPECT_EQ(form->CursorCount, 1);
  // The tag was 3, which a library of one cursor does not have, so loading pulls it back to 0, and
  // the click below cannot move it on.
  EXPECT_EQ(form->CursorTags[3], 0);
  form->SpinDown[3]->click();
  EXPECT_EQ(form->CursorTags[3], 0);
}

TEST_F(PrefFormTest, JpegPreviewShowsTheEncodedSize) {
  NotingDocument* doc = AddDocument();
  doc->canvas = QImage(64, 48, QImage::Format_ARGB32);
  doc->canvas.fill(QColor(200, 30, 90));
  std::unique_ptr<TPrefForm> form = Open();
  QString shownSize;
  QSize shownPicture;
  // Takes the place of showing the window. The size and the picture are copied here, while the
  // preview form still exists.
  form->Choosers.ShowPreview = [&](Tjpgform& preview) {
    shownSize = preview.Label1->text();
    shownPicture = preview.Picture().size();
  };
  form->TrackBar4->setValue(90);
  form->BitBtn2->click();
  // The exact size depends on the JPEG encoder, so just the form of the text is checked: digits in
  // groups of three, such as 1,234.
  EXPECT_TRUE(QRegularExpression("^File size: [0-9]{1,3}(,[0-9]{3})* bytes$").match(shownSize).hasMatch())
      << shownSize.toStdString();
  EXPECT_EQ(shownPicture, QSize(64, 48));
  // The preview may use temporary files while it encodes, but it must have removed them by the
  // time the click returns.
  for (const auto& e : fs::directory_iterator(main->TempDir)) ADD_FAILURE() << "left behind: " << e.path();
}

TEST_F(PrefFormTest, HelpContextPerPage) {
  std::unique_ptr<TPrefForm> form = Open();
  ASSERT_EQ(form->PageControl1->count(), 6);
  // The numbers do not follow the page order: the fifth page has 1561, below the first page's
  // 1562, so they cannot be worked out from the index. The blank after "Interface" belongs to the
  // caption.
  const std::pair<const char*, int> pages[] = {{"Interface ", 1562}, {"Saving", 1563},           {"Palette", 1564},
                                               {"Misc", 1565},       {"File Association", 1561}, {"Cursors", 1567}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(form->PageControl1->tabText(i), pages[i].first);
    EXPECT_EQ(TPrefForm::HelpContextOfPage(i), pages[i].second);
  }
}

TEST_F(PrefFormTest, AssociationButtonsReportAndNeverWriteOtherTypes) {
  WriteText(dir.File("tessarine"), "#!/bin/sh\n");
  fs::permissions(dir.File("tessarine"), fs::perms::owner_all);
  std::unique_ptr<TPrefForm> form = Open();
  ASSERT_EQ(form->Applist->count(), 5);
  EXPECT_EQ(form->Applist->currentRow(), 0);
  // The rest of the test works on this row, so the messages and the written entry must concern
  // .ICO alone.
  form->Applist->setCurrentRow(4);  // .ICO
  // Restore before anything was recorded: said so, nothing written.
  form->SpeedButton6->click();
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_NE(messages.alerts[0].text.find("No previous application was recorded for .ICO"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.File("config/mimeapps.list")));

  // With "Use DDE" and Yes, the program becomes the opener and no other type is touched.
  form->CheckBox12->setChecked(true);
  messages.Answer(mrYes);
  form->SpeedButton5->click();
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].caption, "Warning");
  // The list shows the new command after the click, and the selection must still be on the same
  // type.
  EXPECT_EQ(form->Applist->currentRow(), 4);
  const std::vector<uint8_t> list = ReadBytes(dir.File("config/mimeapps.list"));
  const std::string text(list.begin(), list.end());
  // The whole file is compared, so an entry for another type would fail the test.
  EXPECT_EQ(text, "[Default Applications]\nimage/vnd.microsoft.icon=tessarine.desktop;\n");
  EXPECT_EQ(SplitAssociationItem(form->Applist->item(4)->text().toStdString()).command, dir.File("tessarine") + " %f");

  // A store that cannot be written is shown.
  fs::remove(dir.File("config/mimeapps.list"));
  // A folder in the file's place makes writing fail whatever rights the user running the test has.
  fs::create_directories(dir.File("config/mimeapps.list"));
  form->Applist->setCurrentRow(2);
  form->SpeedButton5->click();
  // The first alert came from the restore button, so this one is from the failed write.
  ASSERT_EQ(messages.alerts.size(), 2u);
  EXPECT_EQ(messages.alerts[1].caption, "File Association");
}

TEST_F(PrefFormTest, ApplistShowsTheCommandsEndWhenNarrow) {
  // The measure lets 11 characters through, and the program name with its slash and closing quote
  // is exactly 11. The folders before it are cut and the argument after it is left out.
  EXPECT_EQ(ApplistDrawText("\"/usr/local/bin/tessarine\" \"%1\"", [](const std::string& t) { return t.size() <= 11; }),
            "/tessarine\"");
}

TEST_F(PrefFormTest, MenuItemOpensTheDialog) { EXPECT_TRUE(main->CommandAvailable("SetPreferences1")); }

// The pages' explanations stand in balloons of the user's colour beside the skin's dialog
// picture; "Palette" keeps its memo and "Cursors" has no text.
TEST_F(PrefFormTest, PagesShowTheSkinPictureAndBalloonsInTheSettingsColour) {
  // Written before the dialog opens, since the pages take the balloon colour as they are built.
  RegIniFile("Software").WriteInteger("Marrowfine", "BalloonBknd", 0x00FFFF);  // yellow, red low
  auto pictureOf = [](QWidget* page) {
    QLabel* picture = page->findChild<QLabel*>("PagePicture");
    // A page without a picture gives a null image, so the comparison fails cleanly and no null
    // pointer is used.
    return picture ? picture->pixmap().toImage() : QImage();
  };
  // The program's own look: its drawn dialog picture.
  main->LoadInterfaceSkin("");
  std::unique_ptr<TPrefForm> form = Open();
  form->show();
  for (int page = 0; page < form->PageControl1->count(); ++page) {
    form->PageControl1->setCurrentIndex(page);
    // Lets the page just chosen be laid out before its balloon is grabbed.
    QApplication::processEvents();
    QWidget* w = form->PageControl1->widget(page);
    const bool hasText = page != 2 && page != 5;
    TBalloon* balloon = w->findChild<TBalloon*>("PageText");
    // Stops the test when the balloon is missing, because the lines below use the pointer.
    ASSERT_EQ(balloon != nullptr, hasText) << page;
    if (!hasText) continue;
    EXPECT_EQ(balloon->BackgroundColor(), 0x00FFFFu) << page;
    EXPECT_FALSE(balloon->Caption().isEmpty()) << page;
    const QImage shown = balloon->grab().toImage();
    int yellow = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) yellow += shown.pixel(x, y) == qRgb(255, 255, 0);
    // More than a third of the pixels must be pure yellow. The text and the space around the
    // balloon take up part of the rest, so a full count cannot be asked for.
    EXPECT_GT(yellow, shown.width() * shown.height() / 3) << page;
    EXPECT_EQ(pictureOf(w).size(), QSize(65, 82)) << page;
    EXPECT_EQ(pictureOf(w), main->spSkinData1.Picture(21).toImage()) << page;
  }
  EXPECT_NE(form->PageControl1->widget(2)->findChild<QLabel*>("Memo1"), nullptr);

  // A skin's own picture at DialogBackPictureIndex takes its place.
  WriteText(dir.File("Green.qss"), "");
  // A skin's pictures lie in a folder beside the style sheet with the same base name. The style
  // sheet may be empty; the picture alone makes the difference here.
  fs::create_directories(dir.File("Green"));
  QImage mascot(40, 50, QImage::Format_RGB32);
  mascot.fill(qRgb(0, 160, 0));
  ASSERT_TRUE(mascot.save(QString::fromStdString(dir.File("Green/MASCOT.BMP"))));
  ASSERT_TRUE(main->LoadInterfaceSkin(dir.File("Green.qss")));
  form = Open();
  const QImage shown = pictureOf(form->PageControl1->widget(0));
  ASSERT_EQ(shown.size(), QSize(40, 50));
  // The middle of the picture, compared exactly, which works because BMP stores colours without
  // loss.
  EXPECT_EQ(shown.pixel(20, 25), qRgb(0, 160, 0));
  Registry::User().DeleteValue(kCompanyKey, "BalloonBknd");
}

// The library the program ships: "Restore Defaults" finds it however its name is spelled, and
// OK installs its cursors with the hot spots the library keeps.
TEST_F(PrefFormTest, ShippedCursorLibraryIsFoundAndInstalled) {
  const std::vector<ArtworkPicture> cursors = InterfaceCursorPictures();
  main->ProgramDir = dir.File("program");
  fs::create_directories(main->ProgramDir);
  // Written in lower case while the setting says "Interface.cul", so on a file system that tells
  // case apart the name has to be looked up without regard to it.
  WriteBytes(JoinPath(main->ProgramDir, "interface.cul"), BuildArtworkLibrary(cursors, true));
  std::unique_ptr<TPrefForm> form = Open();
  form->BitBtn3->click();
  EXPECT_EQ(form->Edit6->text().toStdString(), JoinPath(main->ProgramDir, "interface.cul"));
  // All pictures must be found again after going through the library format, or the spinners would
  // stop too early.
  EXPECT_EQ(form->CursorCount, int(cursors.size()));
  for (int n = 0; n < 10; ++n) EXPECT_FALSE(form->CursorImages[size_t(n)]->pixmap().isNull()) << n;
  form->SpinDown[0]->click();  // the drawing cursor takes the library's second picture
  form->Apply();
  EXPECT_EQ(main->Cursor[0], 1);
  EXPECT_EQ(ScreenCursor(InterfaceCursorId(0)).hotSpot(), QPoint(cursors[1].HotX, cursors[1].HotY));
  // The other nine spinners were not touched, so cursor n still takes picture n of the library.
  for (int n = 1; n < 10; ++n)
    EXPECT_EQ(ScreenCursor(InterfaceCursorId(n)).hotSpot(), QPoint(cursors[size_t(n)].HotX, cursors[size_t(n)].HotY))
        << n;
  // The setting's spelling finds the same file at the next start.
  EXPECT_EQ(ResolveCursorLibrary("Interface.cul", main->ProgramDir), JoinPath(main->ProgramDir, "interface.cul"));
}

// Without any library the resource cursors are the program's own pictures, not desktop shapes.
TEST_F(PrefFormTest, StartWithoutALibraryUsesTheDrawnCursors) {
  // Run again by hand, with no library chosen, so that the cursors fall back to the program's
  // drawn pictures.
  RegisterInterfaceCursors();
  for (int id : {5462, 5464, 5469, 5466, 5472, 5468, 5470, 5471, 5467}) {
    const QCursor cursor = ScreenCursor(id);
    // Qt reports this shape for a cursor made from a picture; a desktop cursor would report its
    // own shape.
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor) << id;
    const std::optional<ArtworkPicture> drawn = InterfaceCursorPictureFor(id);
    // Has to hold before the hot spot is read, since an empty result has none.
    ASSERT_TRUE(drawn) << id;
    EXPECT_EQ(cursor.hotSpot(), QPoint(drawn->HotX, drawn->HotY)) << id;
  }
  EXPECT_EQ(ScreenCursor(5461).shape(), Qt::OpenHandCursor) << "cursors without a picture keep the desktop's";
}

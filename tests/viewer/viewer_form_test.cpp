/*
 * Drives the viewer window end to end: small collections are written into temporary folders, a
 * TForm1 is opened on them, and its button and timer handlers are called directly. Modal steps are
 * answered through hooks (SelectDirectory, RunDialog, ChoosePdfFile), which must be set before the
 * click that needs them, while ScriptedMessages records the alerts, questions and progress
 * windows. Results are read from the form's own state, from exported files compared byte for byte,
 * and from PDFs that external tools turn back into pixels or text. Layout arithmetic and the
 * picture view are also tested on their own, without a window.
 */
#include "viewer/viewer_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "browse/dir_selector_dialog.h"
#include "browse/tree_file_entry.h"
#include "browse/tree_file_list.h"
#include "formats/collection_file.h"
#include "platform/imageio/image_file_types.h"
#include "platform/messages.h"
#include "tests/support/full_disk.h"
#include "tests/support/private_print_scheduler.h"
#include "tests/support/test_support.h"
#include "tests/viewer/icon_fixtures.h"
#include "viewer/export_dialogs.h"
#include "viewer/print_layout_dialog.h"

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

const TColor32 kRed = MakeColor32(255, 0, 0);
const TColor32 kBlue = MakeColor32(0, 0, 255);

// A collection behind a stand-in program (the window reads any file it is given).
std::string MakeCollection(const TempDir& dir, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
                           CollectionTrailer trailer = {}) {
  // The file name is fixed, so two calls with the same TempDir give the same path. A test that
  // needs two collections at once needs two folders.
  const std::string path = dir.File("viewer");
  WriteText(path, "PROGRAM");
  BinaryFile file(path, BinaryFile::Mode::ReadWrite);
  CollectionWriter writer(file);
  for (const auto& [name, bytes] : entries) writer.AddEntry(name, bytes);
  // The trailer goes in last, after the entries. It carries the flags and the export folder that
  // the window reads back.
  writer.Finish(trailer);
  return path;
}

// The fill colour (10, 20, 30) is far from the red and blue used in the icons, so a sampled pixel
// that shows the skin cannot pass for a drawn icon.
ViewerSkin TestSkin() {
  ViewerSkin skin;
  QImage colour(40, 40, QImage::Format_RGB32);
  colour.fill(QColor(10, 20, 30));
  skin.Pictures[0] = colour;
  return skin;
}

// ClearAndSelect drops whatever was selected before, so just this row is selected afterwards. The
// list can hold several selected rows, as selectAll in the export test shows.
void Select(TForm1& form, int row) { form.ListBox1->setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

TEST(ViewerForm, ShowsEachEntryByItsExtension) {
  ScriptedMessages messages;
  TempDir dir;
  auto path =
      MakeCollection(dir, {{"First.txt", Text("line one\nline two\0hidden")},
                           {"Deep.ico", MakeIco(16, 16, 24, Solid(kRed))},
                           {"Spin.ANI", MakeAni({MakeIco(8, 8, 4, Solid(kRed)), MakeIco(8, 8, 4, Solid(kBlue))})},
                           {"readme", Text("x")},
                           {"Shape.gif", Text("GIF89a")},
                           {"Lib.cul", MakeIconLibrary({MakeIco(16, 16, 4, Solid(kBlue))})},
                           {"Broken.png", Text("not a png")}});
  // The constructor opens the collection and shows row 0, so no Select call is needed before the
  // checks on the text view.
  TForm1 form(path, TestSkin());
  EXPECT_TRUE(messages.alerts.empty());
  // The first entry is shown at start.
  EXPECT_EQ(form.ShownView(), "text");
  EXPECT_EQ(form.Memo1->toPlainText(), "line one\nline two");

  Select(form, 1);
  EXPECT_EQ(form.ShownView(), "icon");
  // The label joins width, height and colour count, where 24 bits are written as 16M, with the
  // size of the whole .ico entry rather than of its pixels.
  EXPECT_EQ(form.spSkinStdLabel1->text().toStdString(),
            "  16x16x16M " + std::to_string(MakeIco(16, 16, 24, Solid(kRed)).size()) + " bytes");
  Select(form, 2);
  EXPECT_EQ(form.ShownView(), "animation");
  EXPECT_FALSE(form.PlayBtn->isHidden());
  // A name without an extension and a .gif have no view of their own. They hide the previous one
  // instead of leaving it on screen.
  for (int row : {3, 4}) {
    Select(form, row);
    EXPECT_EQ(form.ShownView(), "none") << row;
  }
  Select(form, 5);
  EXPECT_EQ(form.ShownView(), "library");
  EXPECT_EQ(form.ShownPicture().pixelColor(12, 12), QColor(0, 0, 255));
  // An unreadable picture differs from a damaged icon: the picture view stays up, empty and
  // without an alert, while a damaged icon gives an alert and no view at all.
  Select(form, 6);
  EXPECT_EQ(form.ShownView(), "image");  // the view is shown even when it cannot read the picture
  EXPECT_TRUE(form.ShownPicture().isNull());
  EXPECT_TRUE(messages.alerts.empty());

  // Unselecting the current entry hides every view.
  Select(form, 1);
  // Select cannot be used here because it leaves a row selected. Clearing the item's selected
  // state tests the path where nothing is selected.
  form.ListBox1->item(1)->setSelected(false);
  EXPECT_EQ(form.ShownView(), "none");
}

TEST(ViewerForm, PicturesOfThePlatformFormatsAreShown) {
  ScriptedMessages messages;
  TempDir dir;
  RasterImage picture;
  // The three channels differ, so swapped red and blue would show. At 6 x 4 the pixel sampled
  // below, (5, 3), is the bottom right one, which also proves the full size was decoded.
  picture.frames.emplace_back(6, 4, MakeColor32(20, 200, 90));
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  for (const char* name : {"Pic.PCX", "Pic.tif", "Pic.bmp", "Pic.png"})
    entries.emplace_back(name, EncodeImage(picture, name));
  auto path = MakeCollection(dir, entries);
  TForm1 form(path, TestSkin());
  for (int row = 0; row < 4; ++row) {
    Select(form, row);
    ASSERT_EQ(form.ShownView(), "image") << entries[row].first;
    EXPECT_FALSE(form.StretchBtn->isHidden());
    EXPECT_EQ(form.ShownPicture().pixelColor(5, 3), QColor(20, 200, 90)) << entries[row].first;
  }
  // The last picture is still shown, and one click turns fitting on for the view.
  form.StretchBtnClick();
  EXPECT_TRUE(form.ImageEn1->Fit());
}

TEST(ViewerForm, PicturesAreReadOnlyAsTheFormatTheirNameGives) {
  RasterImage picture;
  picture.frames.emplace_back(3, 2, MakeColor32(20, 200, 90));
  const std::vector<uint8_t> png = EncodeImage(picture, "x.png");
  const std::vector<uint8_t> ppm = EncodeImage(picture, "x.ppm");
  // A complete two-pixel XPM with one colour. Like the PNG and PPM data it can be recognised from
  // its content, which is what the view must not do when the name says otherwise.
  const std::string xpmText = "/* XPM */\nstatic char *x[] = {\"2 1 1 1\", \"a c #ff0000\", \"aa\"};\n";
  const std::vector<uint8_t> xpm(xpmText.begin(), xpmText.end());
  // The bytes are held by reference, so the vectors must be named locals that outlive the table. A
  // temporary put into a row would be gone before the loop reads it.
  struct Case {
    const char* what;
    const std::vector<uint8_t>& bytes;
    const char* format;
    bool shown;
  } cases[] = {
      {"a PNG named .PNG", png, "PNG", true},
      {"a PNG named .JPG", png, "JPG", false},
      {"a portable pixmap named .BMP", ppm, "BMP", false},
      {"a portable pixmap named .PNG", ppm, "PNG", false},
      {"an X pixmap named .TIF", xpm, "TIF", false},
      {"a PNG named .WMF", png, "WMF", false},
  };
  // One view serves all the cases in order. The first load succeeds and the second must fail, so
  // the null check there also proves that a failed load drops the picture shown before.
  TViewerImageView view(nullptr);
  for (const Case& c : cases) {
    EXPECT_EQ(view.LoadFromBytes(c.bytes, c.format), c.shown) << c.what;
    EXPECT_EQ(view.Picture().isNull(), !c.shown) << c.what;
  }
}

TEST(ViewerForm, AnimationPlaysItsStepsWithTheirTimes) {
  ScriptedMessages messages;
  TempDir dir;
  // The second list gives the step times in jiffies of 1/60 second: 12 * 1000 / 60 = 200 ms, and 0
  // is raised to 1 ms.
  auto path = MakeCollection(
      dir, {{"a.ani", MakeAni({MakeIco(8, 8, 4, Solid(kRed)), MakeIco(8, 8, 4, Solid(kBlue))}, {0, 12})}});
  TForm1 form(path, TestSkin());
  ASSERT_EQ(form.ShownView(), "animation");
  // The frames are 8 x 8, yet (12, 12) has their colour, so ShownPicture is not the bare frame but
  // the frame as drawn for display.
  EXPECT_EQ(form.ShownPicture().pixelColor(12, 12), QColor(255, 0, 0));
  form.PlayBtnClick();
  EXPECT_TRUE(form.Timer1->isActive());
  EXPECT_FALSE(form.StopBtn->isHidden());
  // The handler is called by hand and no event loop runs in between, so the active timer cannot
  // add steps of its own. A call draws the current step, sets the interval to that step's time and
  // then advances.
  form.Timer1Timer();  // draws step 0 (0 jiffies: 1 ms) and moves on
  EXPECT_EQ(form.Timer1->interval(), 1);
  form.Timer1Timer();  // draws step 1 (12 jiffies: 200 ms)
  EXPECT_EQ(form.Timer1->interval(), 200);
  EXPECT_EQ(form.ShownPicture().pixelColor(12, 12), QColor(0, 0, 255));
  form.StopBtnClick();
  EXPECT_FALSE(form.Timer1->isActive());
  EXPECT_FALSE(form.PlayBtn->isHidden());
}

TEST(ViewerForm, DamagedCollectionsAndEntriesFailCleanly) {
  ScriptedMessages messages;
  TempDir dir;
  // A file of 1000 plain characters has no collection in it. The window still opens, with one
  // alert, an empty list and its normal title.
  WriteText(dir.File("bare"), std::string(1000, 'x'));
  TForm1 bare(dir.File("bare"), TestSkin());
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Error");
  EXPECT_EQ(messages.alerts[0].text, kNoCollectionMessage);
  EXPECT_EQ(bare.ListBox1->count(), 0);
  EXPECT_EQ(bare.windowTitle(), "DivevAziduze");

  // Damaged entries are reported by their decoders and leave the view empty.
  messages.alerts.clear();
  auto ico = MakeIco(16, 16, 8, Solid(kRed));
  // A 16 x 16 icon with 8 bits has 256 bytes of pixels followed by a 64-byte mask. Cutting 100
  // bytes removes the whole mask and the last 36 bytes of pixels.
  ico.resize(ico.size() - 100);
  // The RIFF size field reads 0x7FFFFFFF while the entry is 16 bytes long, and the anih chunk has
  // no size or data. The literal is split after \x7f because the A and C that follow are hex
  // digits and would be taken into the escape.
  auto path = MakeCollection(dir, {{"../../evil.ico", ico},
                                   {"bad.ani", Text("RIFF\xff\xff\xff\x7f"
                                                    "ACONanih")}});
  TForm1 form(path, TestSkin());
  EXPECT_EQ(form.ListBox1->item(0)->text(), "../../evil.ico");
  EXPECT_EQ(form.ShownView(), "none");
  // Entry 0 was decoded by the constructor, hence one alert already. Selecting the second entry
  // adds its own, and the count is not reset in between.
  EXPECT_EQ(messages.alerts.size(), 1u);
  Select(form, 1);
  EXPECT_EQ(messages.alerts.size(), 2u);
  EXPECT_EQ(form.ShownPicture().isNull(), true);
}

TEST(ViewerForm, ExportWritesBaseNamesAndConvertsIconsToCursors) {
  ScriptedMessages messages;
  TempDir dir, out;
  auto ico = MakeIco(16, 16, 4, Solid(kRed));
  auto cur = MakeIco(16, 16, 4, Solid(kBlue), true);
  CollectionTrailer trailer;
  // The flag makes the export button visible. It governs the button, not the handler: other tests
  // call SpeedButton1Click on collections without it.
  trailer.Flags = cfExport;
  auto path = MakeCollection(
      dir, {{"Arrow.ico", ico}, {"../../Escape.txt", Text("no")}, {"Hand.cur", cur}, {"..", Text("dots")}}, trailer);
  TForm1 form(path, TestSkin());
  EXPECT_FALSE(form.SpeedButton1->isHidden());
  // The folder is passed in and out by reference, and the return value says whether the user
  // accepted. Nothing in the test creates "dest", so the export has to.
  form.SelectDirectory = [&](const QString& caption, QString& folder) {
    EXPECT_EQ(caption, "Select a Destination Directory");
    folder = QString::fromStdString(out.File("dest"));
    return true;
  };
  // Dialogs the form would run modally come here first. The cast picks out the export options; a
  // dialog of another type is simply accepted. With CheckBox1 ticked the export covers the four
  // entries although no more than the first has been shown.
  form.RunDialog = [](QDialog& d) {
    if (auto* options = dynamic_cast<TForm2*>(&d)) {
      options->SetMethod(1);
      options->CheckBox1->setChecked(true);
    }
    return int(QDialog::Accepted);
  };
  form.SpeedButton1Click();
  // Retyped as a cursor, with the hot spot at the corner: the icon's planes and bit count
  // would point at (1,4).
  std::vector<uint8_t> expected = ico;
  // The file header takes 6 bytes, with the type word at byte 2: 1 for an icon, 2 for a cursor.
  // The single directory entry starts at byte 6, and bytes 10 to 13 hold planes and bit count in
  // an icon but the hot spot's x and y in a cursor.
  expected[2] = 2;
  std::fill(expected.begin() + 10, expected.begin() + 14, uint8_t{0});
  EXPECT_EQ(ReadBytes(out.File("dest/Arrow.CUR")), expected);
  // A second opinion from an independent reader of the format. The byte comparison above holds
  // without it, so a machine that lacks the tool just omits this part.
  if (HaveProgram("icotool")) {
    std::string listed;
    ASSERT_EQ(RunCommand("icotool --list '" + out.File("dest/Arrow.CUR") + "'", &listed), 0);
    EXPECT_NE(listed.find("--cursor"), std::string::npos) << listed;
    EXPECT_NE(listed.find("--hotspot-x=0 --hotspot-y=0"), std::string::npos) << listed;
  }
  EXPECT_EQ(ReadBytes(out.File("dest/Hand.cur")), cur) << "cursors stay cursors with method 1";
  EXPECT_EQ(ReadBytes(out.File("dest/Escape.txt")), Text("no")) << "only the base name is used";
  // One level above "dest", where a single "../" would lead.
  EXPECT_FALSE(fs::exists(out.File("Escape.txt")));
  // Two levels above "dest", which is exactly where "../../Escape.txt" would land if the stored
  // path were followed.
  EXPECT_FALSE(fs::exists(fs::path(out.Path()).parent_path() / "Escape.txt"));
  // Four entries less "..", whose base name cannot be a file: Arrow.CUR, Escape.txt and Hand.cur.
  EXPECT_EQ(std::distance(fs::directory_iterator(out.File("dest")), fs::directory_iterator()), 3);
  ASSERT_EQ(messages.progress.size(), 1u);
  // The maximum counts the entries to export, including the one that is then refused.
  EXPECT_EQ(messages.progress[0]->maximum, 4);
  EXPECT_EQ(messages.alerts.size(), 1u) << "the entry named \"..\" is reported";

  // Again with method 2 over the existing files: "Yes to All" once answers every question.
  form.RunDialog = [](QDialog& d) {
    if (auto* options = dynamic_cast<TForm2*>(&d)) {
      options->SetMethod(2);
      options->CheckBox1->setChecked(true);
    }
    return int(QDialog::Accepted);
  };
  // Two targets now exist, Escape.txt from the first export and this one, because Hand.cur becomes
  // Hand.ICO under method 2. Without "Yes to All" there would be two questions, so the count of
  // one below proves that the answer was carried over.
  WriteText(out.File("dest/Hand.ICO"), "old");
  messages.Answer(mrCancel);  // the third button: Yes to All
  form.SpeedButton1Click();
  EXPECT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].cancelCaption, "Yes to All");
  // Retyped as an icon: the cursor's hot spot (3,5) gives way to planes 1 and the image's
  // 4 bits, which readers take as the image's depth.
  std::vector<uint8_t> asIcon = cur;
  asIcon[2] = 1;
  asIcon[10] = 1, asIcon[11] = 0, asIcon[12] = 4, asIcon[13] = 0;
  EXPECT_EQ(ReadBytes(out.File("dest/Hand.ICO")), asIcon) << "the new extension is written as \".ICO\"";
  if (HaveProgram("icotool")) {
    std::string listed;
    ASSERT_EQ(RunCommand("icotool --list '" + out.File("dest/Hand.ICO") + "'", &listed), 0);
    EXPECT_NE(listed.find("--icon"), std::string::npos) << listed;
    EXPECT_NE(listed.find("--bit-depth=4"), std::string::npos) << listed;
  }

  // "&No" skips only that file.
  messages.questions.clear();
  // "Yes to All" lasts for the export in which it was given. If it carried over to this click, the
  // content would be replaced without a question.
  WriteText(out.File("dest/Hand.ICO"), "keep");
  messages.Answer(mrNo);
  messages.Answer(mrNo);
  form.SpeedButton1Click();
  EXPECT_EQ(ReadBytes(out.File("dest/Hand.ICO")), Text("keep"));
}

// The collection's export folder is made before the folder choice, even when the user then
// cancels, so that the selector opens in it; the selector shows names as they are.
// A folder or FIFO where an exported file would go was "Access denied! The file is set to
// Read Only...": the message now says what stands there, and names it on a line of its own.
TEST(ViewerForm, ExportNamesAFolderOrFifoInTheWay) {
  TempDir dir, out;
  CollectionTrailer trailer;
  trailer.Flags = cfExport;
  auto path = MakeCollection(dir, {{"Arrow.ico", MakeIco(16, 16, 4, Solid(kRed))}}, trailer);
  TForm1 form(path, TestSkin());
  form.SelectDirectory = [&](const QString&, QString& folder) {
    folder = QString::fromStdString(out.Path());
    return true;
  };
  form.RunDialog = [](QDialog& d) {
    if (auto* options = dynamic_cast<TForm2*>(&d)) {
      // Method 0 converts nothing, so the entry keeps the name Arrow.ico and meets the obstacle
      // placed at that path.
      options->SetMethod(0);
      options->CheckBox1->setChecked(true);
    }
    return int(QDialog::Accepted);
  };
  const std::string target = out.File("Arrow.ico");
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "folder" : "FIFO");
    // Clears the folder left by the first pass, without which mkfifo would fail because the name
    // is taken. On the first pass there is nothing to remove, and that is no error.
    fs::remove_all(target);
    if (folder)
      fs::create_directory(target);
    else
      ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
    // Made anew for each pass, so the alert count starts at zero.
    ScriptedMessages messages;
    messages.defaultAnswer = mrYes;  // overwrite
    // A plain open of a FIFO for writing waits until a reader appears. The export must therefore
    // find out what stands at the name before opening it, or this call would not return in the
    // FIFO pass.
    form.SpeedButton1Click();
    ASSERT_EQ(messages.alerts.size(), 1u);
    const std::string expected = folder ? "The name is that of a folder, not a file!"
                                        : "The name is that of a device, FIFO or socket, not a regular file!";
    EXPECT_EQ(messages.alerts[0].text, expected + "\r\r" + target);
  }
}

TEST(ViewerForm, ExportFolderIsMadeAndTheSelectorOpensInIt) {
  ScriptedMessages messages;
  TempDir dir;
  CollectionTrailer trailer;
  // Neither "not" nor "yet" exists, so the missing parent has to be made as well.
  trailer.ExportFolder = dir.File("not/yet");
  auto path = MakeCollection(dir, {{"a.ico", MakeIco(8, 8, 4, Solid(kRed))}}, trailer);
  TForm1 form(path, TestSkin());
  QString offered;
  form.SelectDirectory = [&](const QString&, QString& folder) {
    // On entry the reference holds the folder the window proposes. Returning false then plays the
    // user who cancels.
    offered = folder;
    return false;
  };
  form.SpeedButton1Click();
  EXPECT_EQ(offered.toStdString(), dir.File("not/yet"));
  EXPECT_TRUE(fs::is_directory(dir.File("not/yet")));
  EXPECT_TRUE(messages.alerts.empty());

  // The program's own selector: it opens in the folder just made, and shows what is there as
  // it is named.
  form.SelectDirectory = nullptr;
  struct Shown {
    bool seen = false;
    std::string folder;
    std::vector<std::string> names;
  };
  // Runs the real selector and reports what it showed. The click blocks in the dialog's own event
  // loop, so the inspection is queued beforehand as a timer callback and runs inside that loop.
  auto runSelector = [&] {
    Shown shown;
    // Tries again every 5 ms until the selector is the active modal window and visible, as its
    // list may not be ready earlier. It refers to locals of this call, so it has to finish while
    // the click is still blocked; reject() ends that wait.
    std::function<void()> look = [&] {
      auto* selector = dynamic_cast<TDirSelectorDialog*>(QApplication::activeModalWidget());
      if (!selector || !selector->isVisible()) {
        QTimer::singleShot(5, look);
        return;
      }
      tspskintreefilelist& list = *selector->TreeFileList1;
      shown.seen = true;
      shown.folder = fs::path(list.Directory()).lexically_normal().string();
      // Applies the list's own text case to the stored name, which gives the name as the user sees
      // it. Comparing the raw name would miss a list that displays it in another case.
      for (int i = 0; i < list.ItemCount(); ++i)
        shown.names.push_back(ApplyTextCase(list.GetItemName(i), list.TextCase()));
      selector->reject();
    };
    QTimer::singleShot(5, look);
    form.SpeedButton1Click();
    return shown;
  };
  const std::string wanted = fs::path(dir.File("not/yet")).lexically_normal().string();
  // The first click already made the folder. Removing it makes sure that this click creates it
  // again before the selector opens there.
  fs::remove_all(dir.File("not"));
  Shown shown = runSelector();
  ASSERT_TRUE(shown.seen);
  EXPECT_EQ(shown.folder, wanted);
  fs::create_directories(dir.File("not/yet/MixedCase"));
  shown = runSelector();
  ASSERT_TRUE(shown.seen);
  EXPECT_NE(std::find(shown.names.begin(), shown.names.end(), "MixedCase"), shown.names.end())
      << testing::PrintToString(shown.names);

  // Accepts without touching the folder argument, so the export goes to the proposed folder.
  form.SelectDirectory = [](const QString&, QString&) { return true; };
  form.RunDialog = [](QDialog&) { return int(QDialog::Accepted); };
  // The options dialog is accepted untouched, with CheckBox1 not ticked by the test, so the
  // entries to export are given by the selection.
  form.ListBox1->selectAll();
  form.SpeedButton1Click();
  EXPECT_TRUE(fs::exists(dir.File("not/yet/a.ico")));
}

TEST(ViewerPrintLayout, ScaleCentreAndStretchRules) {
  TPrintLayout layout;
  // The layout counts in tenths of an inch: the page is 80 x 100 units, and a picture of 120 x 60
  // pixels at 100 dpi is 1.2 x 0.6 inches, or 12 x 6 units.
  layout.ScreenDpi = 100;
  layout.PageWidthInches = 8;
  layout.PageHeightInches = 10;
  PrintItem& item = layout.AddPicture(120, 60);
  EXPECT_EQ(item.Width, 12);
  EXPECT_EQ(item.Height, 6);
  // The sizes follow a factor of 1 + |position| / 2, multiplied for positive and divided for
  // negative positions. Position 10 gives 12 * 6 = 72, 1 gives 12 * 1.5 = 18, -10 gives 12 / 6 = 2
  // and -1 gives 12 / 1.5 = 8.
  struct Case {
    int position, width, height;
  } cases[] = {{10, 72, 36}, {1, 18, 9}, {-10, 2, 1}, {0, 12, 6}, {-1, 8, 4}};
  for (const auto& c : cases) {
    // The same item is rescaled throughout, so the expected sizes hold only if the scale starts
    // from the original 12 x 6 and not from the previous result.
    layout.SetScale(item, c.position);
    EXPECT_EQ(item.Width, c.width) << c.position;
    EXPECT_EQ(item.Height, c.height) << c.position;
  }
  // The last case left the item at 8 x 4, so its corner goes to 40 - 4 = 36 and 50 - 2 = 48.
  layout.SetCenter(item, true);
  EXPECT_EQ(item.Left, 80 / 2 - 8 / 2);
  EXPECT_EQ(item.Top, 100 / 2 - 4 / 2);
  // Stretching and centring exclude each other: turning on the stretch clears Center and takes the
  // full page width of 80 units.
  layout.SetStretch(item, true);
  EXPECT_FALSE(item.Center);
  EXPECT_EQ(item.Width, 80);
  int x, y, w, h;
  // The printable area of 4800 x 6000 dots over 8 x 10 inches is 600 dpi, or 60 dots per unit: 80
  // units become 4800 dots and 100 become 6000.
  layout.PrinterRect(item, 4800, 6000, x, y, w, h);
  EXPECT_EQ(w, 4800);
  EXPECT_EQ(h, 6000);
  // Ending the stretch returns to the unscaled width of 12, not to the 8 that was set before it.
  layout.SetStretch(item, false);
  EXPECT_EQ(item.Width, 12);
}

namespace {

// PDF rendering may move a colour by a step or two.
bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
}

// Prints through the window with the print dialogs answered, into a PDF; gives the page as PNG.
QImage PrintToPng(TForm1& form, const TempDir& dir, bool stretch, std::string* text = nullptr) {
  const std::string pdf = dir.File("out.pdf");
  form.Printer().setOutputFormat(QPrinter::PdfFormat);
  form.Printer().setOutputFileName(QString::fromStdString(pdf));
  // The stretch has to be chosen before BitBtn3Click, which does the printing. A stretched picture
  // covers the middle of the page, where the callers sample it.
  form.RunDialog = [stretch](QDialog& d) {
    if (auto* print = dynamic_cast<tKELprintdialog*>(&d)) {
      if (stretch) print->StretchImg->click();
      print->BitBtn3Click();
    }
    return int(QDialog::Accepted);
  };
  // The hook runs within this call, and the PDF is complete when it returns, so the tools below
  // can read it at once.
  form.SpeedButton2Click();
  if (text) RunCommand("pdftotext '" + pdf + "' -", text);
  // With -singlefile the output is page.png without a page number. Errors are silenced because
  // some callers expect that no PDF was made.
  RunCommand("pdftoppm -png -r 20 -singlefile '" + pdf + "' '" + dir.File("page") + "' 2>/dev/null");
  // A missing file loads as a null image, which is how callers learn that nothing was printed.
  // Both file names are fixed, so each call needs a fresh folder or it could pick up the page of
  // an earlier print.
  return QImage(QString::fromStdString(dir.File("page.png")));
}

}  // namespace

TEST(ViewerPrint, IconsLibrariesAndTextPrintToPdf) {
  REQUIRE_PROGRAM("pdftoppm");
  REQUIRE_PROGRAM("pdftotext");
  ScriptedMessages messages;
  TempDir dir;
  CollectionTrailer trailer;
  trailer.Flags = cfPrint;
  auto path = MakeCollection(dir,
                             {{"Red.ico", MakeIco(32, 32, 4, Solid(kRed))},
                              {"Lib.icl", MakeIconLibrary({MakeIco(16, 16, 4, Solid(kBlue))})},
                              {"Notes.txt", Text("first printed line\nsecond printed line")},
                              {"Photo.png", Text("png")}},
                             trailer);
  TForm1 form(path, TestSkin());
  EXPECT_FALSE(form.SpeedButton2->isHidden());

  QImage page = PrintToPng(form, dir, true);
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(Near(page.pixelColor(page.width() / 2, page.height() / 2), QColor(255, 0, 0)))
      << "the icon fills the page";

  TempDir dir2;
  Select(form, 1);
  page = PrintToPng(form, dir2, true);
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(Near(page.pixelColor(page.width() / 2, page.height() / 2), QColor(0, 0, 255)));
  EXPECT_EQ(form.ShownView(), "library") << "the display is rebuilt after printing";

  TempDir dir3;
  Select(form, 2);
  std::string text;
  PrintToPng(form, dir3, false, &text);
  // The entry's name is printed along with its content. That pdftotext finds both shows that they
  // are in the PDF as text and not as a picture of it.
  EXPECT_NE(text.find("Notes.txt"), std::string::npos);
  EXPECT_NE(text.find("second printed line"), std::string::npos);

  EXPECT_TRUE(messages.alerts.empty());

  // A picture that cannot be read prints nothing and says why.
  TempDir dir4;
  Select(form, 3);
  EXPECT_TRUE(PrintToPng(form, dir4, false).isNull());
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Print");
  EXPECT_NE(messages.alerts[0].text.find("\"Photo.png\" cannot be printed: its picture could not be read"),
            std::string::npos)
      << messages.alerts[0].text;
}

// Pictures print as the picture view reads them, through the same print window as icons; an
// entry of a kind that has nothing to print says so instead of doing nothing.
TEST(ViewerPrint, PicturesPrintAndOtherKindsSayWhyNot) {
  REQUIRE_PROGRAM("pdftoppm");
  TempDir dir;
  CollectionTrailer trailer;
  trailer.Flags = cfPrint;
  RasterImage picture;
  picture.frames.emplace_back(6, 4, MakeColor32(20, 200, 90));
  // The order matters: the loop uses the index both as the list row and as the trace name, and the
  // .gif added afterwards becomes row 3.
  const char* pictures[] = {"Green.png", "Green.PCX", "Green.tif"};
  std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
  for (const char* name : pictures) entries.emplace_back(name, EncodeImage(picture, name));
  entries.emplace_back("Shape.gif", Text("GIF89a"));
  auto path = MakeCollection(dir, entries, trailer);
  TForm1 form(path, TestSkin());
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(pictures[row]);
    ScriptedMessages messages;
    TempDir out;
    Select(form, row);
    const QImage page = PrintToPng(form, out, true);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(Near(page.pixelColor(page.width() / 2, page.height() / 2), QColor(20, 200, 90)));
    EXPECT_TRUE(messages.alerts.empty()) << messages.alerts[0].text;
  }
  ScriptedMessages messages;
  TempDir out;
  Select(form, 3);
  EXPECT_TRUE(PrintToPng(form, out, false).isNull());
  ASSERT_EQ(messages.alerts.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
  // message is left open.
  EXPECT_EQ(messages.alerts[0].text.rfind("\"Shape.gif\" cannot be printed", 0), 0u) << messages.alerts[0].text;
}

// An icon prints as its own pixels: the PDF holds the 16 x 16 picture losslessly (pdfimages
// gives back every pixel, a soft one and red beside white included), and Copies 2 into a file
// gives two pages of one file.
TEST(ViewerPrint, IconPrintsLosslesslyAndCopiesArePages) {
  REQUIRE_PROGRAM("pdfimages");
  REQUIRE_PROGRAM("pdfinfo");
  REQUIRE_PROGRAM("/usr/bin/python3");
  ScriptedMessages messages;
  TempDir dir;
  CollectionTrailer trailer;
  trailer.Flags = cfPrint;
  // Red, white and a dark soft blue in stripes and a chequer.
  const PixelFn pattern = [](int x, int y) -> TColor32 {
    // The same rule is written out again in the Python check below, and the two must change
    // together. 0xFF203080 is (32, 48, 128) there and 0xFFC800C8 is (200, 0, 200). The hard edges
    // are where lossy compression would alter pixels first.
    if (x < 4) return kRed;
    if (x < 8) return 0xFFFFFFFFu;
    return (x + y) % 2 ? 0xFF203080u : 0xFFC800C8u;
  };
  auto path = MakeCollection(dir, {{"Stripes.ico", MakeIco(16, 16, 32, pattern)}}, trailer);
  TForm1 form(path, TestSkin());
  const std::string pdf = dir.File("stripes.pdf");
  form.RunDialog = [&](QDialog& d) {
    if (auto* print = dynamic_cast<tKELprintdialog*>(&d)) {
      print->ChoosePdfFile = [&](const QString&) { return QString::fromStdString(pdf); };
      // The number of copies must be in the field before BitBtn3Click prints.
      print->Edit1->setText("2");
      print->BitBtn3Click();
    }
    return int(QDialog::Accepted);
  };
  form.Printer().setOutputFormat(QPrinter::PdfFormat);
  // With no file name set, the print window asks for one through ChoosePdfFile.
  form.Printer().setOutputFileName(QString());
  form.SpeedButton2Click();
  ASSERT_TRUE(messages.alerts.empty()) << messages.alerts[0].text;
  std::string info;
  ASSERT_EQ(RunCommand("pdfinfo " + pdf, &info), 0);
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  std::string list;
  ASSERT_EQ(RunCommand("pdfimages -list " + pdf, &list), 0);
  // The listing names the encoding of every image in the PDF, so the word jpeg would mean that
  // pixels were stored with loss.
  EXPECT_EQ(list.find("jpeg"), std::string::npos) << list;
  // Limited to page 1, so that the extraction starts with that page's picture as img-000.png.
  ASSERT_EQ(RunCommand("pdfimages -png -f 1 -l 1 " + pdf + " " + dir.File("img")), 0);
  std::string wrong;
  // Prints the picture's size and the number of pixels that differ from the pattern. "(16, 16) 0"
  // therefore means that the icon was neither enlarged before being stored nor changed in any
  // pixel.
  ASSERT_EQ(RunCommand(
                "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\n"
                "im = Image.open(sys.argv[1]).convert('RGB')\n"
                "def want(x, y):\n"
                "  if x < 4: return (255, 0, 0)\n"
                "  if x < 8: return (255, 255, 255)\n"
                "  return (32, 48, 128) if (x + y) % 2 else (200, 0, 200)\n"
                "print(im.size, sum(1 for y in range(16) for x in range(16) if im.getpixel((x, y)) != want(x, y)))\" " +
                    dir.File("img-000.png"),
                &wrong),
            0);
  EXPECT_EQ(wrong, "(16, 16) 0\n");
}

TEST(ViewerPrint, PrintFailuresAreReported) {
  ScriptedMessages messages;
  TempDir dir;
  auto path = MakeCollection(dir, {{"Red.ico", MakeIco(16, 16, 4, Solid(kRed))}});
  TForm1 form(path, TestSkin());
  form.Printer().setOutputFormat(QPrinter::PdfFormat);
  // The parent folders do not exist, so the printer cannot create its output. That must end in a
  // single alert.
  form.Printer().setOutputFileName(QString::fromStdString(dir.File("no/such/folder/out.pdf")));
  form.RunDialog = [](QDialog& d) {
    if (auto* print = dynamic_cast<tKELprintdialog*>(&d)) print->BitBtn3Click();
    return int(QDialog::Accepted);
  };
  form.SpeedButton2Click();
  ASSERT_EQ(messages.alerts.size(), 1u);
  EXPECT_EQ(messages.alerts[0].caption, "Print");
}

// Printing into a read-only file is refused before the job starts, as a save refuses it, for a
// picture and for a text entry: the access-denied message, and the file as it was.
TEST(ViewerPrint, AReadOnlyFileIsNotPrintedOver) {
  TempDir dir;
  CollectionTrailer trailer;
  trailer.Flags = cfPrint;
  auto path =
      MakeCollection(dir, {{"Red.ico", MakeIco(16, 16, 4, Solid(kRed))}, {"Notes.txt", Text("a line")}}, trailer);
  TForm1 form(path, TestSkin());
  const std::string pdf = dir.File("ro.pdf");
  WriteText(pdf, "old\n");
  ASSERT_EQ(::chmod(pdf.c_str(), 0444), 0);
  form.RunDialog = [](QDialog& d) {
    if (auto* print = dynamic_cast<tKELprintdialog*>(&d)) print->BitBtn3Click();
    return int(QDialog::Accepted);
  };
  // Row 0 takes the picture path and row 1 the text path; both have to refuse.
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    ScriptedMessages messages;
    Select(form, row);
    // Format and file name are set again before each print, so both passes start from the same
    // printer state whatever the previous print left there.
    form.Printer().setOutputFormat(QPrinter::PdfFormat);
    form.Printer().setOutputFileName(QString::fromStdString(pdf));
    form.SpeedButton2Click();
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_EQ(messages.alerts[0].text.rfind("Access denied! The file is set to Read Only", 0), 0u)
        << messages.alerts[0].text;
    EXPECT_EQ(ReadBytes(pdf), (std::vector<uint8_t>{'o', 'l', 'd', '\n'}));
  }
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 2u);  // the collection and the PDF, no temporary file
}

// A PDF on a full disk keeps its pages when a picture or a text is printed over it: the disk-full
// message, and the print window stays for another try.
TEST(ViewerPrint, AFullDiskKeepsThePdfAndThePrintWindow) {
  REQUIRE_PROGRAM("pdfinfo");
  SmallFilesystem disk;
  SKIP_OR_FAIL_WITHOUT_FULL_DISK(disk);
  TempDir dir;
  CollectionTrailer trailer;
  trailer.Flags = cfPrint;
  auto path =
      MakeCollection(dir, {{"Red.ico", MakeIco(32, 32, 4, Solid(kRed))}, {"Notes.txt", Text("a line")}}, trailer);
  TForm1 form(path, TestSkin());
  const std::string pdf = disk.File("old.pdf");
  // -1 means that the print window was never reached, which keeps that case apart from both dialog
  // results.
  int printResult = -1;
  form.RunDialog = [&](QDialog& d) {
    if (auto* print = dynamic_cast<tKELprintdialog*>(&d)) {
      print->ChoosePdfFile = [&](const QString&) { return QString::fromStdString(pdf); };
      print->StretchImg->click();
      // The hook does not run the window, so its outcome can be read only from result(). Starting
      // from 0, which is Rejected, makes sure that Accepted was set by the print itself.
      print->setResult(0);
      print->BitBtn3Click();
      printResult = print->result();
    }
    return int(QDialog::Accepted);
  };
  form.Printer().setOutputFormat(QPrinter::PdfFormat);
  form.Printer().setOutputFileName(QString());
  // With space still free, this print creates the one-page PDF that the later ones must leave
  // alone.
  form.SpeedButton2Click();
  ASSERT_EQ(printResult, int(QDialog::Accepted));
  std::string info;
  ASSERT_EQ(RunCommand("pdfinfo " + pdf, &info), 0);
  ASSERT_NE(info.find("Pages:           1"), std::string::npos) << info;
  const std::vector<uint8_t> before = ReadBytes(pdf);
  // From here on a new file on this disk has no room, so a print that emptied the old PDF first
  // would lose it.
  ASSERT_TRUE(disk.Fill());

  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    ScriptedMessages messages;
    Select(form, row);
    printResult = -1;
    form.Printer().setOutputFormat(QPrinter::PdfFormat);
    // The picture goes to the file chosen in the print window, the text to the file already set on
    // the printer. Both lead to the same old PDF.
    form.Printer().setOutputFileName(row == 0 ? QString() : QString::fromStdString(pdf));
    form.SpeedButton2Click();
    if (row == 0) {
      EXPECT_NE(printResult, int(QDialog::Accepted)) << "the print window closed as after a good print";
    }
    ASSERT_EQ(messages.alerts.size(), 1u);
    EXPECT_NE(messages.alerts[0].text.find("The disk is full!"), std::string::npos) << messages.alerts[0].text;
    EXPECT_EQ(ReadBytes(pdf), before);
  }
}

TEST(ViewerForm, SlideShowSkipsTextAndCloseStopsIt) {
  ScriptedMessages messages;
  TempDir dir;
  auto path = MakeCollection(
      dir, {{"a.ico", MakeIco(8, 8, 4, Solid(kRed))}, {"b.txt", Text("t")}, {"c.ico", MakeIco(8, 8, 4, Solid(kBlue))}});
  TForm1 form(path, TestSkin());
  // A slide of 20 ms against a sampler of 5 ms gives several looks at each one, so a text view
  // that appeared for a full slide would be noticed.
  form.SlideDelayMs = 20;
  std::vector<QString> shown;
  bool reachedLast = false;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    shown.push_back(form.ShownView());
    // Index 2 lies behind the text entry at index 1, so reaching it proves that the show got past
    // the text.
    if (form.CurrentIndex() == 2) reachedLast = true;
  });
  sampler.start(5);
  // Closed once the show has come past the text to the last icon (or when patience runs out).
  bool closed = true;
  // Bounds the wait: if the show hangs on a slide, the window is closed anyway and the reachedLast
  // check fails instead of the test running on.
  const QDeadlineTimer giveUp(kTestPatienceMs);
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (!reachedLast && !giveUp.hasExpired()) return;
    // Stopped before closing, because a second tick would ask again and a second close really
    // closes the window.
    closer.stop();
    closed = form.close();
  });
  closer.start(5);
  form.SpeedButton3Click();  // returns when the close request stops the show
  EXPECT_TRUE(reachedLast);
  EXPECT_FALSE(closed) << "the first close only stops the show";
  EXPECT_TRUE(form.SlideStopped);
  EXPECT_EQ(form.SpeedButton3->text(), "Start");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), QString("text")), 0);
  EXPECT_GT(std::count(shown.begin(), shown.end(), QString("icon")), 0);
  // With the show stopped, the same request is now accepted.
  EXPECT_TRUE(form.close());

  // A show of text alone has nothing to show and ends at once.
  auto texts = MakeCollection(dir, {{"a.txt", Text("t")}});
  // This collection has the same path as the first one, whose window has just been closed.
  TForm1 textOnly(texts, TestSkin());
  // No timer is set up to close this window, so the call returns only because the show finds
  // nothing to display.
  textOnly.SpeedButton3Click();
  EXPECT_TRUE(textOnly.SlideStopped);
}

// Printing pictures through a print scheduler of the test's own (the printing library keeps
// the first scheduler it reaches for the whole process, so one serves every case). A queue
// without a driver description prints what it is given: the viewer asks for colour. Without a
// default printer a picture goes into a PDF file the user names, as text does; each print asks
// for its own file, and declining leaves the print window open.
TEST(ViewerPrint, RawQueueInColourAndWithoutAPrinterAPdfFile) {
  for (const char* tool : {"/usr/sbin/cupsd", "lpadmin", "lpstat", "pdftoppm"}) ASSERT_TRUE(HaveProgram(tool)) << tool;
  // Both variables can name a default destination to the printing system. Left set, they could
  // spoil the case below that needs no default printer.
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  PrivateScheduler cups;
  // Start gives back an empty string on success, so a failure prints its text in the test output.
  ASSERT_EQ(cups.Start(), "");
  ScriptedMessages messages;
  TempDir dir;
  auto path = MakeCollection(dir, {{"Red.ico", MakeIco(16, 16, 4, Solid(kRed))}});
  auto centreOf = [&](const std::string& pdf) {
    RunCommand("pdftoppm -png -r 20 -singlefile '" + pdf + "' '" + dir.File("page") + "' 2>/dev/null");
    const QImage page(QString::fromStdString(dir.File("page.png")));
    // The page name is shared by the calls. Removing it means that a later rendering that fails
    // gives no page rather than the previous one.
    fs::remove(dir.File("page.png"));
    // An invalid colour has zero in its channels and so reads as black, which fails the comparison
    // with red.
    return page.isNull() ? QColor() : page.pixelColor(page.width() / 2, page.height() / 2);
  };
  {
    SCOPED_TRACE("the raw queue");
    TForm1 form(path, TestSkin());
    form.Printer().setPrinterName("tessq");
    form.RunDialog = [](QDialog& d) {
      if (auto* print = dynamic_cast<tKELprintdialog*>(&d)) {
        print->StretchImg->click();
        print->BitBtn3Click();
      }
      return int(QDialog::Accepted);
    };
    form.SpeedButton2Click();
    EXPECT_TRUE(messages.alerts.empty()) << messages.alerts[0].text;
    std::string completed;
    // The scheduler works in its own process and may still be busy when the click returns, so the
    // job is polled for until it is listed as completed.
    ASSERT_TRUE(PollUntil([&] {
      RunCommand("lpstat -W completed -o tessq", &completed);
      return completed.find("tessq-1") != std::string::npos;
    }));
    const QColor centre = centreOf(cups.jobs + "/job-1.pdf");
    EXPECT_TRUE(Near(centre, QColor(255, 0, 0))) << centre.name().toStdString();
  }
  {
    SCOPED_TRACE("no default printer");
    // The premise of this block: if a default printer were found, no PDF file would be asked for
    // and the checks below would mean nothing.
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull());
    TForm1 form(path, TestSkin());
    std::vector<QString> offered;
    // The hook captures this by reference, so changing it later changes the reply without
    // installing a new hook.
    QString answer = QString::fromStdString(dir.File("chosen.pdf"));
    int printResult = -1;
    form.RunDialog = [&](QDialog& d) {
      if (auto* print = dynamic_cast<tKELprintdialog*>(&d)) {
        print->ChoosePdfFile = [&](const QString& suggested) {
          offered.push_back(suggested);
          return answer;
        };
        print->StretchImg->click();
        print->BitBtn3Click();
        printResult = print->result();
      }
      return int(QDialog::Accepted);
    };
    form.SpeedButton2Click();
    EXPECT_TRUE(messages.alerts.empty()) << messages.alerts[0].text;
    ASSERT_EQ(offered.size(), 1u);
    // The suggested name is the entry's name with its extension replaced: Red.ico becomes Red.pdf.
    EXPECT_EQ(QFileInfo(offered[0]).fileName(), "Red.pdf");
    EXPECT_EQ(printResult, int(QDialog::Accepted));
    const QColor centre = centreOf(dir.File("chosen.pdf"));
    EXPECT_TRUE(Near(centre, QColor(255, 0, 0))) << centre.name().toStdString();

    // An empty name is how the file choice reports that the user declined.
    answer.clear();
    form.SpeedButton2Click();
    EXPECT_EQ(offered.size(), 2u) << "a second print asks again";
    EXPECT_NE(printResult, int(QDialog::Accepted)) << "declining keeps the window";
    EXPECT_TRUE(messages.alerts.empty());
  }
}

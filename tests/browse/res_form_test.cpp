// "Extract Resource List from Executable File" over modules built with the resource compiler:
// the tree of bitmaps, cursors and icons, the preview, what Extract writes, and the cancels.

#include "browse/res_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "browse/res_form_images.h"
#include "platform/messages.h"
#include "tests/common/dialog_test_helpers.h"
#include "tests/formats/module_fixtures.h"
#include "tests/formats/picker_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Two icon groups, a cursor, a bitmap and a string table, built once.
struct ResourceModule {
  // dll holds every kind of resource, stringsOnly nothing but text. The second path stays empty
  // when building the first module failed.
  std::string dll, stringsOnly, folder;
  std::vector<uint8_t> iconImage;    // the image data of group 10's first icon
  std::vector<uint8_t> cursorImage;  // the cursor's image data
  // What BuildDll reported; empty when both modules were built.
  std::string error;
};

// The lambda runs on the first call only, and every later caller gets the same modules. Tests
// therefore read them and write their own output to other folders.
const ResourceModule& BuiltResourceModule() {
  static const ResourceModule module = [] {
    ResourceModule m;
    // Static, because the paths kept in the module point into this folder long after the lambda
    // has returned.
    static TempDir dir;
    m.folder = dir.Path();
    auto icon = fixtures::MakeEntry(PatternBmp(16, 16, 4), 1, 4);
    icon.width = icon.height = 16;
    icon.colorCount = 16;
    // This image goes into both icon groups, so group 10 has two images, group 20 has one, and the
    // same pixels occur twice in the module.
    auto big = fixtures::MakeEntry(PatternBmp(32, 32, 8), 1, 8);
    big.width = big.height = 32;
    m.iconImage = icon.data;
    WriteBytes(m.folder + "/a.ico", fixtures::IconFile(1, {icon, big}));
    WriteBytes(m.folder + "/b.ico", fixtures::IconFile(1, {big}));
    // In a cursor file these two words are the hot spot, here (5, 7). In the module they become 4
    // bytes in front of the image data.
    auto cursor = fixtures::MakeEntry(PatternBmp(32, 32, 1), 5, 7);
    cursor.width = cursor.height = 32;
    m.cursorImage = cursor.data;
    WriteBytes(m.folder + "/c.cur", fixtures::IconFile(2, {cursor}));
    QImage bitmap(20, 12, QImage::Format_RGB32);
    bitmap.fill(Qt::darkGreen);
    bitmap.save(QString::fromStdString(m.folder + "/p.bmp"), "BMP");
    m.dll = m.folder + "/Res.dll";
    m.error = BuildDll(m.folder,
                       "10 ICON \"a.ico\"\n20 ICON \"b.ico\"\n30 CURSOR \"c.cur\"\n40 BITMAP \"p.bmp\"\n"
                       "STRINGTABLE { 1, \"hello\" }\n",
                       m.dll, false);
    // The second build runs only after a good first one, so it cannot overwrite the first error.
    if (m.error.empty()) {
      m.stringsOnly = m.folder + "/Strings.dll";
      m.error = BuildDll(m.folder, "STRINGTABLE { 1, \"only text\" }\n", m.stringsOnly, false);
    }
    return m;
  }();
  return module;
}

// Declares the name module in the calling test, so it is used once in a scope. The ASSERT returns
// from the function, which must therefore return void.
#define REQUIRE_RESOURCE_MODULE()                       \
  REQUIRE_MODULE_TOOLS();                               \
  const ResourceModule& module = BuiltResourceModule(); \
  ASSERT_TRUE(module.error.empty()) << module.error

// A form whose file choices come from a script ("" cancels).
struct ScriptedForm {
  // Declared before the form, which is given its address: members are destroyed in reverse order,
  // so the messages outlive the form.
  ScriptedMessages messages;
  TResForm form;
  std::vector<std::string> choices;
  ScriptedForm() {
    form.Messages = &messages;
    // Takes the choices from front to back. A list that has run out also answers "", so a form
    // without choices cancels its first one. The lambda holds this, so the struct must stay where
    // it was built.
    form.ChooseExecutable = [this] {
      if (choices.empty()) return std::string();
      std::string next = choices.front();
      choices.erase(choices.begin());
      return next;
    };
  }
};

// Searches depth first and returns the first node without children that has the index, or null.
// Several leaves can share an index, as the three icon images do, so a caller that needs a certain
// one must look further.
QTreeWidgetItem* Find(QTreeWidgetItem* node, int imageIndex) {
  for (int i = 0; i < node->childCount(); ++i) {
    QTreeWidgetItem* child = node->child(i);
    if (child->data(0, Qt::UserRole + 1).toInt() == imageIndex && child->childCount() == 0) return child;
    if (QTreeWidgetItem* found = Find(child, imageIndex)) return found;
  }
  return nullptr;
}
// Starting at the invisible root makes the top-level nodes children like any others, so they are
// searched too.
QTreeWidgetItem* FindLeaf(QTreeWidget* tree, int imageIndex) { return Find(tree->invisibleRootItem(), imageIndex); }

TEST(ResForm, StartsEmpty) {
  TResForm form;
  EXPECT_EQ(form.windowTitle(), "Extract Resource List from Executable File");
  EXPECT_EQ(form.size(), QSize(603, 374));
  EXPECT_EQ(form.ImageViewer->size(), QSize(157, 177));
  EXPECT_FALSE(form.ExtractButton->isEnabled());
  EXPECT_FALSE(form.CancelledAtStart);
  EXPECT_EQ(form.ImageIndices, std::vector<int>(101, 0));
}

TEST(ResForm, TreeShowsBitmapsCursorsAndIconsOnly) {
  REQUIRE_RESOURCE_MODULE();
  ScriptedForm s;
  s.choices = {module.dll};
  // False stands for the choice made as the window opens, true for a later click on the button.
  // The difference shows on a cancel: only the first kind sets CancelledAtStart.
  s.form.BitBtn1Click(false);
  // The text after << is evaluated only on failure, that is, when there is an alert to index.
  ASSERT_TRUE(s.messages.alerts.empty()) << s.messages.alerts[0].text;
  EXPECT_EQ(s.form.ChosenFile, module.dll);
  EXPECT_EQ(s.form.ImageDir, module.folder);
  // Bitmaps, group cursors, group icons: the string table is left out.
  QTreeWidget* tree = s.form.TreeView;
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  // Counts the third level only: type, group, image. The bitmap hangs directly below its type and
  // adds nothing, so the sum is 2 + 1 + 1 = 4 although the tree has five leaves.
  int leaves = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < tree->topLevelItem(i)->childCount(); ++k)
      leaves += tree->topLevelItem(i)->child(k)->childCount();
  EXPECT_EQ(leaves, 4);  // two icon groups of 2 and 1 images, a cursor group of one
  // Image index 3 marks an icon, 4 a cursor and 5 a bitmap.
  EXPECT_NE(FindLeaf(tree, 3), nullptr);
  EXPECT_NE(FindLeaf(tree, 4), nullptr);
  EXPECT_NE(FindLeaf(tree, 5), nullptr);
  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
}

TEST(ResForm, ExtractWritesTheSelectedImage) {
  REQUIRE_RESOURCE_MODULE();
  ScriptedForm s;
  s.choices = {module.dll};
  s.form.BitBtn1Click(false);
  TempDir out;
  struct Case {
    const char* name;
    int imageIndex;
    // The expected PreviewKind: 0 for an icon, 1 for a cursor; the bitmap further down gives 2.
    int kind;
    uint16_t fileType;
    const std::vector<uint8_t>* image;
    size_t hotSpotBytes;  // a cursor resource starts with its hot spot
  } cases[] = {{"icon", 3, 0, 1, &module.iconImage, 0}, {"cursor", 4, 1, 2, &module.cursorImage, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTreeWidgetItem* leaf = nullptr;
    // The first icon leaf may be the 32 x 32 image; take the one whose data is ours.
    for (QTreeWidgetItemIterator it(s.form.TreeView); *it; ++it) {
      if ((*it)->childCount() != 0 || (*it)->data(0, Qt::UserRole + 1).toInt() != c.imageIndex) continue;
      // SelectedItem goes by the tree's current node, so each candidate has to be selected before
      // its size can be read.
      s.form.TreeView->setCurrentItem(*it);
      // The size tells the 16 x 16 image from the 32 x 32 ones. For the cursor the resource is 4
      // bytes longer than the image, because of the hot spot.
      if (s.form.SelectedItem()->RawSize() == c.image->size() + c.hotSpotBytes) leaf = *it;
    }
    ASSERT_NE(leaf, nullptr);
    // The search went on to the end of the tree and may have left another leaf selected.
    s.form.TreeView->setCurrentItem(leaf);
    EXPECT_TRUE(s.form.ExtractButton->isEnabled());
    EXPECT_EQ(s.form.PreviewKind, c.kind);
    EXPECT_FALSE(s.form.Picture().isNull());
    const std::string file = out.Path() + "/x." + c.name;
    ASSERT_TRUE(s.form.SaveSelectedIcon(file));
    // This is the size of the resource in the module, so a cursor's hot spot counts here although
    // the image data compared below is without it.
    EXPECT_EQ(s.form.ResourceSize, c.image->size() + c.hotSpotBytes);
    EXPECT_NE(s.form.ResourceAddress, 0u);
    std::vector<uint8_t> written = ReadBytes(file);
    // An icon file with one image has a 6-byte header and a 16-byte directory entry, 22 bytes in
    // all, before the image data.
    ASSERT_GE(written.size(), 22 + c.image->size());
    // Bytes 2 and 4 are the low bytes of the file type and of the image count, both stored low
    // byte first.
    EXPECT_EQ(written[2], c.fileType);
    EXPECT_EQ(written[4], 1);  // one image
    // Compared from the end of the file, so the header and the directory entry stay out of it.
    EXPECT_EQ(std::vector<uint8_t>(written.end() - long(c.image->size()), written.end()), *c.image);
  }
  QTreeWidgetItem* bitmap = FindLeaf(s.form.TreeView, 5);
  ASSERT_NE(bitmap, nullptr);
  s.form.TreeView->setCurrentItem(bitmap);
  EXPECT_EQ(s.form.PreviewKind, 2);
  EXPECT_EQ(s.form.Picture().size(), QSize(20, 12));
  EXPECT_EQ(s.form.Picture().pixel(3, 3), QColor(Qt::darkGreen).rgb());
  // Not an icon or cursor: nothing is written.
  EXPECT_FALSE(s.form.SaveSelectedIcon(out.Path() + "/bitmap.ico"));
}

TEST(ResForm, GroupNodeDisablesExtractAndKeepsThePreview) {
  REQUIRE_RESOURCE_MODULE();
  ScriptedForm s;
  s.choices = {module.dll};
  s.form.BitBtn1Click(false);
  // The bitmap is selected first so that there is a preview to keep and an enabled button to turn
  // off.
  s.form.TreeView->setCurrentItem(FindLeaf(s.form.TreeView, 5));
  ASSERT_TRUE(s.form.ExtractButton->isEnabled());
  const QImage before = s.form.Picture();
  // The types stand in the order bitmaps, cursors, icons, so the icons are at 2.
  QTreeWidgetItem* icons = s.form.TreeView->topLevelItem(2);
  ASSERT_GT(icons->child(0)->childCount(), 0);  // a group
  s.form.TreeView->setCurrentItem(icons->child(0));
  EXPECT_FALSE(s.form.ExtractButton->isEnabled());
  EXPECT_EQ(s.form.Picture(), before);
  EXPECT_FALSE(s.form.SaveSelectedIcon("/nonexistent/never.ico"));
}

// A readable module without pictures is no error: no alert comes up, and the tree is just empty.
TEST(ResForm, StringsOnlyGiveAnEmptyTree) {
  REQUIRE_RESOURCE_MODULE();
  ScriptedForm s;
  s.choices = {module.stringsOnly};
  s.form.BitBtn1Click(false);
  EXPECT_TRUE(s.messages.alerts.empty());
  EXPECT_EQ(s.form.TreeView->topLevelItemCount(), 0);
  EXPECT_FALSE(s.form.ExtractButton->isEnabled());
}

TEST(ResForm, CancelledFirstChoiceClosesWithCancel) {
  ScriptedForm s;
  // exec blocks, so FormShow is queued to run inside its event loop. The script has no choices,
  // which cancels the first one, and the form must then close by itself or exec would not return.
  QTimer::singleShot(0, &s.form, [&] { s.form.FormShow(); });
  const int result = s.form.exec();
  // The cancel result is 2, not QDialog::Rejected, which is 0.
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(s.form.CancelledAtStart);
  EXPECT_TRUE(s.form.ChosenFile.empty());
}

TEST(ResForm, LaterCancelsAndBadFilesKeepTheTree) {
  REQUIRE_RESOURCE_MODULE();
  ScriptedForm s;
  TempDir dir;
  const std::string junk = dir.Path() + "/junk.exe";
  // Starts like an executable but ends after 5 bytes, far short of the 64-byte DOS header, so
  // checking the first two letters alone would let it through.
  WriteBytes(junk, std::vector<uint8_t>{'M', 'Z', 1, 2, 3});
  s.choices = {module.dll, "", junk};
  s.form.BitBtn1Click(false);
  ASSERT_EQ(s.form.TreeView->topLevelItemCount(), 3);
  s.form.BitBtn1Click(true);  // cancelled
  EXPECT_FALSE(s.form.CancelledAtStart);
  EXPECT_EQ(s.form.TreeView->topLevelItemCount(), 3);
  s.form.BitBtn1Click(true);  // not an executable
  // Exactly one alert also shows that the cancel before it raised none.
  ASSERT_EQ(s.messages.alerts.size(), 1u);
  EXPECT_EQ(s.messages.alerts[0].caption, "Error");
  EXPECT_NE(s.messages.alerts[0].text.find("junk.exe"), std::string::npos);
  EXPECT_EQ(s.form.TreeView->topLevelItemCount(), 3);
  // The loaded module may be replaced only once the new file has been read; a failed load leaves
  // the old one in place along with its tree.
  EXPECT_EQ(s.form.ExeImage->FileName(), module.dll);
}

// QIcon has no comparison of its own, so icons are drawn at one size and their pixels compared.
QImage IconImage(const QIcon& icon, QIcon::Mode mode) { return icon.pixmap(QSize(16, 16), mode).toImage(); }

TEST(ResForm, TreeNodesCarryThePicturesOfTheirKind) {
  for (int a = 0; a < kResTreeImages; ++a) {
    ASSERT_FALSE(ResTreeImage(a).isNull()) << a;
    for (int b = a + 1; b < kResTreeImages; ++b)
      EXPECT_NE(IconImage(ResTreeImage(a), QIcon::Normal), IconImage(ResTreeImage(b), QIcon::Normal)) << a << " " << b;
  }
  // An index just past the last picture gives a null icon.
  EXPECT_TRUE(ResTreeImage(kResTreeImages).isNull());

  // Placed after the picture checks, so those run even where the module cannot be built.
  REQUIRE_RESOURCE_MODULE();
  ScriptedForm s;
  s.choices = {module.dll};
  s.form.BitBtn1Click(false);
  int lists = 0, leaves = 0;
  for (QTreeWidgetItemIterator it(s.form.TreeView); *it; ++it) {
    const QIcon icon = (*it)->icon(0);
    ASSERT_FALSE(icon.isNull()) << (*it)->text(0).toStdString();
    if ((*it)->childCount() > 0) {
      // A list shows image 0, and image 1 while selected.
      EXPECT_EQ(IconImage(icon, QIcon::Normal), IconImage(ResTreeImage(0), QIcon::Normal));
      // The selected look is compared with image 1 drawn normally, since Qt may tint an icon that
      // brings no selected picture of its own.
      EXPECT_EQ(IconImage(icon, QIcon::Selected), IconImage(ResTreeImage(1), QIcon::Normal));
      ++lists;
    } else {
      const int image = (*it)->data(0, Qt::UserRole + 1).toInt();
      EXPECT_EQ(IconImage(icon, QIcon::Normal), IconImage(ResTreeImage(image), QIcon::Normal)) << image;
      // A leaf must not change when selected, so its icon needs the same picture for both modes;
      // left to itself, Qt could tint it.
      EXPECT_EQ(IconImage(icon, QIcon::Selected), IconImage(icon, QIcon::Normal)) << "selected or not";
      ++leaves;
    }
  }
  EXPECT_EQ(lists, 3 + 3);  // three types; two icon groups and a cursor group
  // Three icon images, one cursor image and the bitmap.
  EXPECT_EQ(leaves, 5);
}

TEST(ResForm, TimerClosesOnlyAfterTheFirstChoiceWasCancelled) {
  ScriptedForm s;
  // The timer runs from construction on, before the window is shown or a file chosen.
  EXPECT_TRUE(s.form.Timer1->isActive());
  EXPECT_EQ(s.form.Timer1->interval(), 10);
  // A Reload click stops the timer: its cancel keeps the window open.
  int result = -1;
  QTimer::singleShot(0, &s.form, [&] {
    s.form.BitBtn1->click();
    EXPECT_FALSE(s.form.Timer1->isActive());
    EXPECT_FALSE(s.form.CancelledAtStart);
    // 60 ms leaves room for about six ticks of 10 ms, so a timer still running would have had time
    // to close the window.
    QTimer::singleShot(60, &s.form, [&] {
      EXPECT_TRUE(s.form.isVisible()) << "still open after several ticks";
      // 7 differs from the cancel result 2 and from the initial -1, so getting it back proves that
      // this call ended exec.
      s.form.done(7);
    });
  });
  // Set after the callback is queued but still in time, because the callback first runs inside
  // exec.
  s.form.ChooseExecutable = [] { return std::string(); };
  result = s.form.exec();
  EXPECT_EQ(result, 7);
}

// The main window's own Open selector, when it offers one.
class SelectorMainWindow : public FakeMainWindow {
 public:
  std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& filter,
                                            const std::string& initialDir) override {
    // Every request is kept, so the tests can check how often the selector was asked and with
    // what.
    asked.push_back({title, filter, initialDir});
    return answer;
  }
  struct Request {
    std::string title, filter, initialDir;
  };
  std::vector<Request> asked;
  // Has no value until a test sets one; an empty string is a cancelled choice.
  std::optional<std::string> answer;
};

TEST(ResForm, ReloadGoesThroughTheMainWindowsSelector) {
  REQUIRE_RESOURCE_MODULE();
  SelectorMainWindow main;
  ScriptedMessages messages;
  // A plain form whose ChooseExecutable is left alone, so that the choice goes to the main
  // window's selector.
  TResForm form;
  form.Messages = &messages;
  form.ImageDir = "/start/here";
  main.answer = module.dll;
  form.BitBtn1Click(false);
  ASSERT_EQ(main.asked.size(), 1u);
  EXPECT_EQ(main.asked[0].title, "Select an Executable");
  EXPECT_EQ(main.asked[0].initialDir, "/start/here");
  // rfind from position 0 can match only at the very start, so this checks how the filter begins.
  // A bar parts a name from its patterns, and a semicolon ends each entry.
  EXPECT_EQ(main.asked[0].filter.rfind("Resource files|*.EXE *.DLL *.CPL *.VBX *.OCX *.DRV;Tessarine files|", 0), 0u);
  EXPECT_NE(main.asked[0].filter.find(";All files (*.*)|*.*;"), std::string::npos);
  EXPECT_EQ(form.ChosenFile, module.dll);
  EXPECT_EQ(form.ImageDir, module.folder) << "the next choice starts where this one was made";
  EXPECT_EQ(form.TreeView->topLevelItemCount(), 3);

  // A cancel in the selector after a click keeps the tree.
  main.answer = std::string();
  form.BitBtn1Click(true);
  EXPECT_EQ(main.asked.size(), 2u);
  EXPECT_EQ(main.asked[1].initialDir, module.folder);
  EXPECT_FALSE(form.CancelledAtStart);
  EXPECT_EQ(form.TreeView->topLevelItemCount(), 3);
  EXPECT_TRUE(messages.alerts.empty());

  // A first choice cancelled in the selector closes the window like the plain dialog's.
  TResForm second;
  // The selector still answers with an empty string, so this form's very first choice is a cancel.
  second.Messages = &messages;
  second.BitBtn1Click(false);
  EXPECT_TRUE(second.CancelledAtStart);
}

// What Extract writes, and the bitmap the window previews, against the resources icoutils'
// wrestool takes out of the same module, both decoded by python3-pil.
TEST(ResForm, ExtractionsMatchWrestool) {
  REQUIRE_RESOURCE_MODULE();
  REQUIRE_PROGRAM("wrestool");
  TempDir out;
  // The folder name is used again below to tell these files from ours.
  const std::string theirs = out.Path() + "/wrestool";
  std::filesystem::create_directories(theirs);
  ASSERT_EQ(RunCommand("wrestool -x -o '" + theirs + "' '" + module.dll + "' 2>&1"), 0);

  ScriptedForm s;
  s.choices = {module.dll};
  s.form.BitBtn1Click(false);
  std::vector<std::string> ours;
  int number = 0;
  for (QTreeWidgetItemIterator it(s.form.TreeView); *it; ++it) {
    if ((*it)->childCount() != 0) continue;
    s.form.TreeView->setCurrentItem(*it);
    // Read after the selection, which sets it. The kind picks the extension, and the comparison at
    // the end relies on that.
    const int kind = s.form.PreviewKind;
    const std::string file = out.Path() + "/ours" + std::to_string(number++) +
                             (kind == 2   ? ".png"
                              : kind == 1 ? ".cur"
                                          : ".ico");
    // SaveSelectedIcon refuses bitmaps, so the preview picture is saved instead.
    if (kind == 2)
      ASSERT_TRUE(s.form.Picture().save(QString::fromStdString(file), "PNG"));
    else
      ASSERT_TRUE(s.form.SaveSelectedIcon(file));
    ours.push_back(file);
  }
  ASSERT_EQ(ours.size(), 5u);

  std::string command = std::string(kPython) + " " TESS_SOURCE_DIR "/tests/browse/pil_image_digests.py";
  for (const auto& entry : std::filesystem::directory_iterator(theirs)) command += " '" + entry.path().string() + "'";
  for (const std::string& file : ours) command += " '" + file + "'";
  std::string listing;
  ASSERT_EQ(RunCommand(command + " 2>&1", &listing), 0) << listing;

  // Every image wrestool gives (size and pixels, by extension) is one that Extract gave.
  std::multiset<std::string> wrestoolImages, ourImages;
  // Each line is split at blanks into path, size and digest. The results go into multisets because
  // the 32 x 32 icon is in two groups, and a set would keep it only once.
  std::istringstream lines(listing);
  std::string file, size, digest;
  while (lines >> file >> size >> digest) {
    // The extension stays part of the compared text, so a cursor written as an icon would not
    // match.
    std::string ext = std::filesystem::path(file).extension().string();
    if (ext == ".bmp") ext = ".png";  // the bitmap: wrestool's file, our preview
    (file.find("/wrestool/") != std::string::npos ? wrestoolImages : ourImages).insert(ext + " " + size + " " + digest);
  }
  // Counted by image, not by file: the two images of group 10 make two lines.
  EXPECT_EQ(wrestoolImages.size(), 5u) << listing;
  EXPECT_EQ(ourImages, wrestoolImages) << listing;
}

// The window over the resource module with every list opened and the first icon image
// previewed, as a user sees it. The picture is written where TESS_SCREENSHOT_DIR names
// (tests/formats/screenshot_library_windows.sh).
TEST(ResForm, Screenshot) {
  REQUIRE_RESOURCE_MODULE();
  ScriptedForm s;
  s.choices = {module.dll};
  s.form.BitBtn1Click(false);
  // Stopped so that no tick falls into the event processing below.
  s.form.Timer1->stop();
  s.form.TreeView->expandAll();
  QTreeWidgetItem* icon = FindLeaf(s.form.TreeView, 3);
  ASSERT_NE(icon, nullptr);
  s.form.TreeView->setCurrentItem(icon);
  s.form.show();
  // Lets the pending show and paint events run before the window is grabbed.
  QApplication::processEvents();
  const QImage shot = s.form.grab().toImage();
  // Holds at a device pixel ratio of 1; a scaled display would give a larger picture.
  ASSERT_EQ(shot.size(), QSize(603, 374));
  // The preview shows the icon: its middle differs from the window's background.
  const QPoint middle = s.form.ImageViewer->geometry().center();
  EXPECT_NE(shot.pixel(middle), shot.pixel(QPoint(shot.width() - 3, shot.height() - 3)));
  // Without the variable the checks above still run and no file is written.
  if (const char* dir = std::getenv("TESS_SCREENSHOT_DIR")) {
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(dir) + "/resource_window.png")));
  }
}

}  // namespace

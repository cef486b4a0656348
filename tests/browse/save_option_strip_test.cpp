/*
 * Checks how TSaveOptionStrip packs its controls into a 32-bit option word for a file name, and
 * how its tabs, pages and a bound name box follow one another. The tests set the child widgets
 * directly and then call SaveOptions: the extension of the name passed in picks the format, not
 * the tab that is up. Changing a tab works the other way, switching the page and rewriting the
 * extension in the name box. The JPEG tests hand over a bitmap through the ActiveImage callback
 * and compare the prepared preview windows.
 */
#include "browse/save_option_strip.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>

#include "common/bitmap32_qt.h"
#include "common/jpg_form.h"
#include "paint/bitmap32.h"

namespace {

// The option word read from the real controls, set as a user would.
TEST(SaveOptionStripTest, PacksTheChosenExtensionsPageFromTheControls) {
  struct Case {
    const char* name;
    std::function<void(TSaveOptionStrip&)> set;
    uint32_t word;
  };
  // The top byte differs by format and the low bits carry the settings. For the first row, 75 is
  // 0x4B in the second byte, and 0x15 is 10 * 2 + 1, the spin value above the check box bit.
  // "X.PCX" shows that the extension's case does not matter and that the BMP page's ComboBox3 has
  // no effect on a PCX word.
  const std::vector<Case> cases = {
      {"x.jpg",
       [](TSaveOptionStrip& s) {
         s.SpinEdit2->setValue(75);
         s.SpinEdit1->setValue(10);
         s.CheckBox3->setChecked(true);
       },
       0x04004B15},
      {"x.png",
       [](TSaveOptionStrip& s) {
         s.spSkinCheckRadioBox1->setChecked(true);
         s.ComboBox5->setCurrentIndex(0);
         s.CheckBox4->setChecked(true);
       },
       0x10000041},
      {"x.gif", [](TSaveOptionStrip& s) { s.CheckBox2->setChecked(true); }, 0x20000010},
      {"x.gif", [](TSaveOptionStrip& s) { s.CheckBox5->setChecked(true); }, 0x20000001},
      {"x.bmp", [](TSaveOptionStrip& s) { s.ComboBox3->setCurrentText("IBM OS/2 version 2.x bitmap"); }, 0x01000003},
      {"x.tif", [](TSaveOptionStrip& s) { s.ComboBox4->setCurrentIndex(0); }, 0x08000000},
      {"X.PCX", [](TSaveOptionStrip& s) { s.ComboBox3->setCurrentIndex(3); }, 0x02000000},
      // The other pages' settings never leak into a word.
      {"x.png",
       [](TSaveOptionStrip& s) {
         s.CheckBox3->setChecked(true);
         s.CheckBox2->setChecked(true);
       },
       0x10000004},
  };
  for (const Case& c : cases) {
    // A fresh strip for each case keeps one case's settings from showing up in the next.
    TSaveOptionStrip strip;
    c.set(strip);
    EXPECT_EQ(strip.SaveOptions(c.name), c.word) << c.name;
  }
}

TEST(SaveOptionStripTest, NamesWithoutAStripFormatGiveZeroWhateverThePagesShow) {
  TSaveOptionStrip strip;
  strip.CheckBox3->setChecked(true);
  strip.spSkinCheckRadioBox1->setChecked(true);
  strip.TabSet1->setCurrentIndex(3);  // the JPG page is up
  // Only the exact extensions count, so "jpeg" and "tiff" give 0 although "jpg" and "tif" are
  // known. In "dir.jpg/x" the dot belongs to the folder, so the name has no extension.
  for (const char* name : {"x.ico", "x.tga", "x.jpeg", "x.tiff", "x", "dir.jpg/x"})
    EXPECT_EQ(strip.SaveOptions(name), 0u) << name;
}

// The strip is packed from its presets even when the preview pane (and the strip) was never
// shown.
TEST(SaveOptionStripTest, HiddenStripPacksThePresets) {
  QWidget pane;
  // The pane is the strip's parent and deletes it when it goes out of scope, so the test must not
  // delete it.
  auto* strip = new TSaveOptionStrip(&pane);
  pane.hide();
  const std::vector<std::pair<const char*, uint32_t>> presets = {{"a.JPG", 0x04006400},
                                                                 {"a.png", 0x10000004},
                                                                 {"a.bmp", 0x01000001},
                                                                 {"a.tif", 0x08000005},
                                                                 {"a.gif", 0x20000000}};
  for (auto [name, word] : presets) EXPECT_EQ(strip->SaveOptions(name), word) << name;
  TSaveStripChoice choice = strip->Choice("/tmp/a.jpg");
  EXPECT_EQ(choice.FileName, "/tmp/a.jpg");
  EXPECT_EQ(choice.SaveOptions, 0x04006400u);
}

TEST(SaveOptionStripTest, EachTabShowsItsPageAndRenamesTheNameBox) {
  TSaveOptionStrip strip;
  QLineEdit nameBox;
  strip.BindNameBox(&nameBox);
  ASSERT_EQ(strip.TabSet1->count(), 8);
  EXPECT_EQ(strip.TabSet1->currentIndex(), 0);
  EXPECT_EQ(strip.ActivePage(), "None");
  EXPECT_EQ(nameBox.text(), "") << "creation renames nothing";

  std::vector<QString> renamed;
  QObject::connect(&strip, &TSaveOptionStrip::FileNameRenamed, [&](const QString& name) { renamed.push_back(name); });
  struct Case {
    int tab;
    const char* page;
    const char* name;
  };
  // The order starts at 1 and ends at 0 because tab 0 is current from the start: a tab bar signals
  // only a real change of index, so a first case of 0 would rename nothing.
  const Case cases[] = {{1, "BMP", "logo.BMP"}, {2, "None", "logo.PCX"}, {3, "JPG", "logo.JPG"},
                        {4, "TIF", "logo.TIF"}, {5, "PNG", "logo.PNG"},  {6, "None", "logo.TGA"},
                        {7, "GIF", "logo.GIF"}, {0, "None", "logo.ICO"}};
  for (const Case& c : cases) {
    // The starting name is put back so that each expected name comes from one rename. Tab 1
    // changes only the case, "logo.bmp" to "logo.BMP", and that still counts among the 8 signals.
    nameBox.setText("logo.bmp");
    strip.TabSet1->setCurrentIndex(c.tab);
    EXPECT_EQ(strip.ActivePage(), c.page) << c.tab;
    EXPECT_EQ(nameBox.text().toStdString(), c.name) << c.tab;
  }
  ASSERT_EQ(renamed.size(), 8u);
  EXPECT_EQ(renamed.back(), "logo.ICO");

  // An empty name box stays empty; the page still follows the tab.
  nameBox.clear();
  // Called directly, the handler returns the resulting name, so the empty result can be checked
  // without the tab bar.
  EXPECT_EQ(strip.TabSet1Change(5), "");
  EXPECT_EQ(nameBox.text(), "");
  EXPECT_EQ(strip.ActivePage(), "PNG");
}

TEST(SaveOptionStripTest, PcxTabRenamesLogoBmpAndPacksForTheNewName) {
  TSaveOptionStrip strip;
  QLineEdit nameBox("logo.bmp");
  strip.BindNameBox(&nameBox);
  strip.TabSet1->setCurrentIndex(2);
  EXPECT_EQ(nameBox.text(), "logo.PCX");
  EXPECT_EQ(strip.ActivePage(), "None");
  // PCX has no page of its own, yet it has a word: the format byte alone, with no setting bits.
  EXPECT_EQ(strip.SaveOptions(nameBox.text().toStdString()), 0x02000000u);
}

TEST(SaveOptionStripTest, ClickedFileSelectsItsTab) {
  TSaveOptionStrip strip;
  QLineEdit nameBox;
  strip.BindNameBox(&nameBox);
  nameBox.setText("photo.png");
  EXPECT_TRUE(strip.SelectTabForFile("/pics/photo.png"));
  EXPECT_EQ(strip.TabSet1->tabText(strip.TabSet1->currentIndex()), "PNG");
  EXPECT_EQ(strip.ActivePage(), "PNG");
  EXPECT_EQ(nameBox.text(), "photo.PNG");
  // A file without a matching tab returns false and leaves the page as the last match set it, here
  // PNG.
  for (const char* other : {"a.jpeg", "a.tiff", "a", "a.exe"}) {
    EXPECT_FALSE(strip.SelectTabForFile(other)) << other;
    EXPECT_EQ(strip.ActivePage(), "PNG") << other;
  }
}

TEST(SaveOptionStripTest, ExtensionReplacement) {
  // The extension is given without its dot. Only what follows the last dot of the last path part
  // is replaced, a name without a dot gets one added, and a leading dot counts as the start of an
  // extension, so ".hidden" becomes ".ICO".
  const std::vector<std::array<const char*, 3>> cases = {{"logo.bmp", "PCX", "logo.PCX"},
                                                         {"logo", "PNG", "logo.PNG"},
                                                         {"a.b.c", "GIF", "a.b.GIF"},
                                                         {"dir.v1/name", "TIF", "dir.v1/name.TIF"},
                                                         {"/x/.hidden", "ICO", "/x/.ICO"}};
  for (const auto& c : cases) EXPECT_EQ(ReplaceFileExtension(c[0], c[1]), c[2]) << c[0];
}

// A picture with detail, so the JPEG's quality shows in its size.
const TBitmap32& Photo() {
  // Built once and kept for the whole run, so the address handed out through ActiveImage stays
  // valid while preview windows are in use.
  static TBitmap32 photo = [] {
    TBitmap32 b(96, 80);
    // Red runs from 0 to 255 across x and green from 0 to 255 down y. Blue stays within 28 to 228,
    // so no channel spills into its neighbour when shifted and joined.
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        b.SetPixel(x, y,
                   0xFF000000u | uint32_t(x * 255 / 95) << 16 | uint32_t(y * 255 / 79) << 8 |
                       uint32_t(128 + 100 * std::sin(x / 3.0) * std::cos(y / 4.0)));
    return b;
  }();
  return photo;
}

TEST(SaveOptionStripTest, JpegPreviewShowsTheEncodedPictureAndItsSize) {
  TSaveOptionStrip strip;
  strip.ActiveImage = [] { return &Photo(); };
  strip.SpinEdit2->setValue(100);
  std::unique_ptr<Tjpgform> best = strip.PrepareJpegPreview();
  strip.SpinEdit2->setValue(1);
  std::unique_ptr<Tjpgform> worst = strip.PrepareJpegPreview();

  // The prefix is 11 characters and the suffix 6, hence the 17. "File size: 1,234 bytes" has 22
  // characters, so 5 are kept, "1,234", and the number is 1234 once the comma is removed.
  auto shownSize = [](Tjpgform& form) {
    QString text = form.Label1->text();
    EXPECT_TRUE(text.startsWith("File size: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" bytes")) << text.toStdString();
    return text.mid(11, text.size() - 17).remove(',').toLongLong();
  };
  // The window was never shown, so isVisible would be false in any case; isVisibleTo tells whether
  // the label would appear along with its window.
  EXPECT_TRUE(best->Label1->isVisibleTo(best.get()));
  const qint64 bestSize = shownSize(*best);
  const qint64 worstSize = shownSize(*worst);
  EXPECT_GT(worstSize, 100);
  EXPECT_LT(worstSize * 2, bestSize) << "quality 1 gives a much smaller file";

  // The window shows the decoded JPEG: at quality 1 it is far from the original.
  auto difference = [](const QImage& a, const QImage& b) {
    int64_t sum = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) sum += std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y)));
    return sum / (a.width() * a.height());
  };
  ASSERT_EQ(worst->Picture().size(), QSize(96, 80));
  const QImage original = ConstImageOf(Photo());
  EXPECT_GT(difference(worst->Picture(), original), 3 * difference(best->Picture(), original));
}

TEST(SaveOptionStripTest, JpegPreviewWithoutDocumentIsEmpty) {
  TSaveOptionStrip strip;
  // With ActiveImage unset the result must match that of a callback returning null: a window with
  // no picture, not a null window.
  std::unique_ptr<Tjpgform> form = strip.PrepareJpegPreview();
  EXPECT_TRUE(form->Picture().isNull());
  EXPECT_FALSE(form->Label1->isVisibleTo(form.get()));
  strip.ActiveImage = [] { return static_cast<const TBitmap32*>(nullptr); };
  EXPECT_TRUE(strip.PrepareJpegPreview()->Picture().isNull());
}

}  // namespace

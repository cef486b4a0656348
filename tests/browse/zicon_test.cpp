/*
 * Draws the list's icons into images and checks them pixel by pixel. One helper renders a group
 * number to a fixed pixel format, another counts its clearly visible pixels, and a third collects
 * the numbers the list can ask for. The tests use these to check that the artwork is present,
 * distinct and scalable, and that numbers outside the range give a null icon. A last test paints a
 * contact sheet when an environment variable names a folder.
 */
#include "browse/zicon.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <set>

#include "browse/tree_file_entry.h"

namespace {

QImage Rendered(int group, int side = 16) {
  return ZIcon(group).pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A comparison adds 0 or 1, so faint edge pixels with alpha 64 or less are not counted.
int OpaquePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 64;
  return count;
}

// Every group the list hands out: drives, root and parent, folders, new and unknown files,
// the hidden variants, the plain icon, the desktop, and every extension group.
std::set<int> GroupsTheListUses() {
  // The set absorbs repeats. These 16 numbers leave 29 for the file names below to supply.
  std::set<int> groups = {1, 2, 3, 4, 5, 6, 7, 8, 9, 20, 27, 28, 29, 30, 44, 45};
  for (const char* name :
       {"a.exe", "a.bmp", "a.wmf", "a.zip", "a.cht", "a.xls", "a.pub", "a.dbf",     "a.bak",  "a.txt", "a.wav",
        "a.hlp", "a.dll", "a.fon", "a.avi", "a.c",   "a.ani", "a.icl", "a.ico",     "a.html", "a.bat", "a.msg",
        "a.pif", "a.reg", "a.mov", "a.gif", "a.grp", "a.pcx", "a.ini", "a.unknown", "noext"})
    groups.insert(ExtensionIconGroup(name));
  return groups;
}

TEST(ZIconTest, EveryGroupTheListUsesHasItsOwnArtwork) {
  const std::set<int> used = GroupsTheListUses();
  EXPECT_EQ(used.size(), 45u) << "the list reaches every group from 1 to 45";
  for (int group : used) {
    ASSERT_GE(group, kFirstZIcon);
    ASSERT_LE(group, kLastZIcon);
    QIcon icon = ZIcon(group);
    ASSERT_FALSE(icon.isNull()) << group;
    QImage image = Rendered(group);
    ASSERT_EQ(image.size(), QSize(16, 16)) << group;
    EXPECT_GT(OpaquePixels(image), 20) << "group " << group << " draws a visible glyph";
  }
}

TEST(ZIconTest, NoTwoGroupsLookTheSame) {
  std::map<QByteArray, int> seen;
  for (int group = kFirstZIcon; group <= kLastZIcon; ++group) {
    QImage image = Rendered(group);
    QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    // emplace keeps the entry already there, so on a clash it->second is the earlier group.
    auto [it, added] = seen.emplace(bytes, group);
    EXPECT_TRUE(added) << "group " << group << " looks like group " << it->second;
  }
}

TEST(ZIconTest, ScalesForHighDensityScreensAndRefusesOtherNumbers) {
  QImage large = Rendered(8, 32);
  EXPECT_EQ(large.size(), QSize(32, 32));
  // Twice the side gives about four times the area; asking for three leaves room for edges.
  EXPECT_GT(OpaquePixels(large), 3 * OpaquePixels(Rendered(8)));
  for (int group : {-1, 0, 46, 1000}) EXPECT_TRUE(ZIcon(group).isNull()) << group;
}

// All the artwork on one sheet, 16 and 32 pixels, for review: written where
// TESS_SCREENSHOT_DIR names.
TEST(ZIconTest, Screenshot) {
  const char* dir = std::getenv("TESS_SCREENSHOT_DIR");
  if (dir == nullptr) GTEST_SKIP() << "TESS_SCREENSHOT_DIR not set";
  QImage sheet(15 * 56, 3 * 44, QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  for (int group = kFirstZIcon; group <= kLastZIcon; ++group) {
    // Fifteen cells to a row: group 17 is column 1, row 1, so x is 60 and y is 50.
    const int x = ((group - 1) % 15) * 56 + 4, y = ((group - 1) / 15) * 44 + 6;
    ZIcon(group).paint(&painter, QRect(x, y + 8, 16, 16));
    ZIcon(group).paint(&painter, QRect(x + 20, y, 32, 32));
  }
  painter.end();
  EXPECT_TRUE(sheet.save(QString::fromStdString(std::string(dir) + "/zicons.png")));
}

}  // namespace

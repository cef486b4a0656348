/*
 * Checks the text file that stores a distribution layout by saving a filled sample, reading it
 * back and comparing the fields. Further cases count the file's lines, force the extension on file
 * names, and feed the loader foreign, shortened and malformed files. Files go into a temporary
 * folder made anew by each test that needs one.
 */
#include "publish/distribution_layout.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/support/test_support.h"

namespace {

TDistributionLayout Sample() {
  TDistributionLayout layout;
  layout.TreeView = true;
  layout.Items = {"GARROW.CUR      /tmp/a/Arrow.cur|766|13/12/2026", "HVIEWER.EXE     /tmp/Viewer.Exe|9|x"};
  for (size_t i = 0; i < layout.Edits.size(); ++i) layout.Edits[i] = "text " + std::to_string(i + 1);
  // The literal is split because a hex escape takes every hex digit after it: unsplit, \xA9 would
  // swallow the 2004.
  layout.Edits[10] =
      "copyright \xC2\xA9"
      "2004 all rights reserved";
  // An empty field must still take up a line, or the values after it would move up by one.
  layout.Edits[5] = "";
  layout.BackgroundColor = 3;
  layout.LogoColor = 15;
  layout.Checks = {true, false, true, true, false, false, true, false, true};
  return layout;
}

}  // namespace

TEST(DistributionLayout, RoundTripsEveryField) {
  TempDir dir;
  const TDistributionLayout layout = Sample();
  SaveDistributionLayout(dir.File("a.TSS"), layout);
  TDistributionLayout read;
  ASSERT_TRUE(LoadDistributionLayout(dir.File("a.TSS"), read));
  EXPECT_EQ(read.TreeView, layout.TreeView);
  EXPECT_EQ(read.Items, layout.Items);
  EXPECT_EQ(read.Edits, layout.Edits);
  EXPECT_EQ(read.BackgroundColor, 3);
  EXPECT_EQ(read.LogoColor, 15);
  EXPECT_EQ(read.Checks, layout.Checks);
}

TEST(DistributionLayout, LinesEndInCrLfAndCountTwentyEightPlusItems) {
  TempDir dir;
  TDistributionLayout empty;
  SaveDistributionLayout(dir.File("e.TSS"), empty);
  auto bytes = ReadBytes(dir.File("e.TSS"));
  std::string text(bytes.begin(), bytes.end());
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  // With no items the file has 28 lines, the first three being the signature, the tree flag and
  // the item count. Each item adds one, so the sample's two give 30.
  EXPECT_EQ(lines, 28u);
  EXPECT_EQ(text.rfind("Tessarine 7\r\n0\r\n0\r\n", 0), 0u);
  // As many bare line feeds as CR LF pairs means no line ends in LF alone.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 28);

  SaveDistributionLayout(dir.File("s.TSS"), Sample());
  bytes = ReadBytes(dir.File("s.TSS"));
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 30);
}

TEST(DistributionLayout, ExtensionIsForced) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"Icons", "Icons.TSS"}, {"Icons.txt", "Icons.TSS"}, {"/a.b/Icons", "/a.b/Icons.TSS"}, {"x.tss", "x.TSS"}};
  // In /a.b/Icons the dot belongs to the folder, so the extension is appended and nothing is cut.
  for (const auto& c : cases) EXPECT_EQ(ForceLayoutExtension(c.in), c.out);
}

TEST(DistributionLayout, ForeignDamagedAndMultiLineInput) {
  TempDir dir;
  WriteText(dir.File("other.TSS"), "Something else\r\n1\r\n");
  TDistributionLayout untouched = Sample();
  // A wrong first line returns false; damage after a correct one throws.
  EXPECT_FALSE(LoadDistributionLayout(dir.File("other.TSS"), untouched));

  // A file that ends early, or claims more items than it has, changes nothing.
  SaveDistributionLayout(dir.File("full.TSS"), Sample());
  auto bytes = ReadBytes(dir.File("full.TSS"));
  WriteBytes(dir.File("short.TSS"), std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.size() / 2));
  TDistributionLayout layout;
  EXPECT_THROW(LoadDistributionLayout(dir.File("short.TSS"), layout), EInOutError);
  EXPECT_TRUE(layout.Items.empty());
  WriteText(dir.File("huge.TSS"), "Tessarine 7\r\n0\r\n99999999\r\n");
  EXPECT_THROW(LoadDistributionLayout(dir.File("huge.TSS"), layout), EInOutError);
  WriteText(dir.File("nan.TSS"), "Tessarine 7\r\nx\r\n0\r\n");
  EXPECT_THROW(LoadDistributionLayout(dir.File("nan.TSS"), layout), EInOutError);

  // A line break typed into a field cannot shift the lines after it.
  TDistributionLayout typed = Sample();
  typed.Edits[3] = "two\r\nlines";
  SaveDistributionLayout(dir.File("t.TSS"), typed);
  ASSERT_TRUE(LoadDistributionLayout(dir.File("t.TSS"), layout));
  // CR and LF each become a space, hence two.
  EXPECT_EQ(layout.Edits[3], "two  lines");
  EXPECT_EQ(layout.Edits[4], typed.Edits[4]);
  EXPECT_EQ(layout.Checks, typed.Checks);
}

// The filter presets file and list: parsing (with its ranges and failures), storing into the
// edited preset, new and delete, and the file written with CR LF, replaced whole.

#include "effects/filter_presets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/binary_file.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A filter with known values, the base for most expectations below. Read as a 5 by 5 grid, the
// centre (index 12) is 5 and its four direct neighbours (7, 11, 13, 17) are -1; the sum, 1, equals
// the divisor.
FilterValues Sharpen() {
  FilterValues v;
  v.weights = {0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, -1, 5, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0};
  v.bias = 0;
  v.divisor = 1;
  return v;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(FilterPresets, LinesParseIntoTheirRangesOrStopAtTheFirstBadField) {
  // Every case starts from sevens, a value no line below contains as a field, so a 7 left
  // afterwards marks a field the parser never wrote.
  FilterValues seven;
  seven.weights.fill(7);
  seven.bias = 7;
  seven.divisor = 7;
  struct Case {
    const char* line;
    bool ok;
    const char* name;
    FilterValues want;
  };
  // Expected from the "Wide" line: 500 becomes 200, -999 becomes -200, the bias 999 becomes 255
  // and the divisor -301 becomes -300. Out of range values are limited, not refused.
  FilterValues clamped = Sharpen();
  clamped.weights[0] = 200;
  clamped.weights[1] = -200;
  clamped.bias = 255;
  clamped.divisor = -300;
  FilterValues noDivisor = Sharpen();
  noDivisor.divisor = 7;
  // The twenty-digit number exceeds 64 bits, yet it must end at the upper limit of 200 like any
  // other large value.
  FilterValues big = Sharpen();
  big.weights[0] = 200;
  // A line is the name, 25 weights, the bias and the divisor, split at commas. The name ends at
  // the first comma, so "Soft, strong" leaves " strong" as the first weight, and parsing stops
  // before anything is written.
  const Case cases[] = {
      {"Sharpen,0,0,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0,0,1", true, "Sharpen", Sharpen()},
      // The rest of the line is the divisor: two numbers are not one.
      {"Sharpen,0,0,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0,0,1,1", false, "Sharpen", noDivisor},
      {"Wide,500,-999,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0,999,-301", true, "Wide", clamped},
      {"Huge,99999999999999999999,0,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0,0,1", true, "Huge", big},
      {"Soft, strong,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1", false, "Soft", seven},
      {"Short,1,2", false, "Short",
       [] {
         FilterValues v;
         v.weights.fill(7);
         v.weights[0] = 1;  // the 2 has no comma after it, so it is no field of its own
         v.bias = v.divisor = 7;
         return v;
       }()},
      {"no comma at all", false, "no comma at all", seven},
      {"", false, "", seven},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FilterValues v = seven;
    EXPECT_EQ(ParsePresetLine(c.line, v), c.ok);
    // The name does not depend on the parse: it is the text before the first comma, or the whole
    // line if there is none.
    EXPECT_EQ(PresetName(c.line), c.name);
    EXPECT_EQ(v, c.want);
  }
}

TEST(FilterPresets, FileLinesEndWithCrLfOrLf) {
  EXPECT_EQ(SplitPresetLines(Bytes("a,1\r\nb,2\nc,3")), (std::vector<std::string>{"a,1", "b,2", "c,3"}));
  // An empty line in the middle is kept, but the line end that closes the data starts no further
  // line.
  EXPECT_EQ(SplitPresetLines(Bytes("a\r\n\r\nb\r\n")), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitPresetLines({}).empty());
  // One byte above 16 MiB is refused with an exception instead of being split.
  EXPECT_THROW(SplitPresetLines(std::vector<uint8_t>((16u << 20) + 1, 'x')), EInOutError);
}

TEST(FilterPresets, RoundTripThroughTheFileWithCrLfAndTheEditedWeightStored) {
  TempDir dir;
  // The "sub" folder does not exist yet, so saving has to create it.
  const std::string file = dir.File("sub/" + std::string(kPresetsFileName));
  TFilterPresets presets;
  presets.LoadFilters(file);  // no file yet: empty list
  EXPECT_TRUE(presets.Entries.empty());
  std::string name;
  FilterValues v;
  ASSERT_TRUE(presets.Add("Edge", name, v));
  EXPECT_EQ(name, "Edge");
  EXPECT_EQ(v, IdentityFilter());
  // The identity filter as text: the centre weight, the thirteenth, is 1, the bias 0 and the
  // divisor 1.
  EXPECT_EQ(presets.Entries[0], "Edge,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1");
  ASSERT_TRUE(presets.Add("Sharp", name, v));
  v = Sharpen();  // the user edits the page, then closes the dialog
  // Saving first stores the page's name and values into the edited preset, here the one added
  // last. "Sharp" is therefore written as "Sharper", while "Edge" stays as it was.
  presets.SaveFilters(file, "Sharper", v);
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Edge,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1\r\n" +
                                                         PresetLine("Sharper", Sharpen()) + "\r\n");

  // A fresh object, so what it loads can only come from the file.
  TFilterPresets again;
  again.LoadFilters(file);
  ASSERT_EQ(again.Entries.size(), 2u);
  ASSERT_TRUE(again.Load(1, name, v));
  EXPECT_EQ(name, "Sharper");
  EXPECT_EQ(v, Sharpen());
}

TEST(FilterPresets, LoadStoresThePageIntoThePresetItCameFromOnly) {
  TFilterPresets presets;
  presets.Entries = {PresetLine("A", IdentityFilter()), "Broken,1,2,x", PresetLine("C", Sharpen())};
  std::string name;
  FilterValues v;
  ASSERT_TRUE(presets.Load(0, name, v));
  v.weights[0] = 9;  // an edit, then another preset
  EXPECT_FALSE(presets.Load(1, name, v));
  EXPECT_EQ(presets.EditedFilter, -1);
  FilterValues a = IdentityFilter();
  a.weights[0] = 9;
  EXPECT_EQ(presets.Entries[0], PresetLine("A", a));
  // The mix the broken line left on the page goes nowhere.
  ASSERT_TRUE(presets.Load(2, name, v));
  // With EditedFilter at -1 the second Load had nothing to store into, so weight 0 of "A" is still
  // 9, not the 1 from the broken line.
  EXPECT_EQ(presets.Entries[0], PresetLine("A", a));
  EXPECT_EQ(presets.Entries[1], "Broken,1,2,x");
}

TEST(FilterPresets, DeleteSelectsThePresetBeforeAndNamesRefuseCommas) {
  TFilterPresets presets;
  presets.Entries = {PresetLine("A", IdentityFilter()), PresetLine("B", Sharpen()), PresetLine("C", Sharpen())};
  std::string name;
  FilterValues v;
  presets.Load(1, name, v);
  presets.Delete(name, v);
  // "A" keeps its identity values: the page of the deleted "B" must not be stored into the preset
  // selected next.
  EXPECT_EQ(presets.Entries, (std::vector<std::string>{PresetLine("A", IdentityFilter()), PresetLine("C", Sharpen())}));
  EXPECT_EQ(presets.Selected, 0);
  EXPECT_EQ(name, "A");
  presets.Load(0, name, v);
  presets.Delete(name, v);
  // The first preset has none before it, so nothing is selected, even though "C" remains.
  EXPECT_EQ(presets.Selected, -1);
  EXPECT_EQ(presets.EditedFilter, -1);
  // A comma would end the name early when the line is parsed, and a line feed would split the
  // entry in two when the file is read.
  for (const char* bad : {"", "Soft, strong", "two\nlines"}) EXPECT_FALSE(presets.Add(bad, name, v)) << bad;
  EXPECT_EQ(presets.Entries.size(), 1u);
}

TEST(FilterPresets, AFailedSaveIsReported) {
  TempDir dir;
  // A plain file takes the folder's name, so the save below cannot create its target there.
  WriteFileAtomically(dir.File("blocker"), Bytes("a file where the folder should be"));
  TFilterPresets presets;
  presets.Entries = {"New"};
  EXPECT_THROW(presets.SaveFilters(dir.File("blocker/") + kPresetsFileName, "", {}), Exception);
  // A good save leaves no temporary file beside the list.
  presets.SaveFilters(dir.File(kPresetsFileName), "", {});
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.Path())) files += e.is_regular_file();
  // The blocker and the presets file; a leftover temporary file would make it three.
  EXPECT_EQ(files, 2);
}

TEST(FilterPresets, UserFileIsUnderTheDataFolder) {
  // Only the end is compared, because the leading folder depends on the user and the system.
  EXPECT_TRUE(UserPresetsFile().ends_with("/Marrowfine/Tessarine/TS7Filters.kel"));
}

}  // namespace

// Icon library files: the byte layouts of both writers, round trips through our reader, and
// wrestool and PIL reading what we write.

#include "formats/icon_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "formats/byte_source.h"
#include "formats/image_list.h"
#include "formats/resource_file.h"
#include "tests/formats/module_fixtures.h"
#include "tests/support/test_support.h"

namespace {

struct IcoImage {
  GroupIconEntry entry;
  std::vector<uint8_t> data;
};

// The images of an icon file, each with its directory entry (test files are well formed).
std::vector<IcoImage> SplitIcoFile(const std::vector<uint8_t>& ico) {
  std::vector<IcoImage> images;
  const uint16_t count = GetLE16(&ico[4]);
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* e = &ico[6 + 16 * i];
    IcoImage im;
    im.entry = GroupIconEntry::Parse(e);
    im.entry.id = 0;
    const uint32_t size = GetLE32(e + 8), offset = GetLE32(e + 12);
    im.data.assign(ico.begin() + offset, ico.begin() + offset + size);
    images.push_back(im);
  }
  return images;
}

tLibRec RecordOf(const IcoImage& im, const std::string& name, int32_t group) {
  tLibRec r;
  r.Icon = SingleImageIconFile(im.entry, im.data);
  r.Name = name;
  r.GroupId = group;
  r.DataSize = static_cast<int32_t>(im.data.size());
  r.Width = im.entry.width;
  r.Height = im.entry.height;
  r.Planes = im.entry.planes;
  r.BitCount = im.entry.bitCount;
  r.Colors = StoredImageColorCode(im.data, im.entry.colorCount);
  return r;
}

tLibRec NewRecord(int w, int h, int colors, const std::string& name, int32_t group) {
  tLibRec r;
  r.DataSize = LibraryIconDataSize(w, h, colors);
  GroupIconEntry e;
  e.width = static_cast<uint8_t>(w);
  e.height = static_cast<uint8_t>(h);
  e.planes = 1;
  e.bitCount = 4;
  std::vector<uint8_t> data(r.DataSize, 0x11);
  PutLE32(&data[0], 40);
  PutLE16(&data[14], 4);
  r.Icon = SingleImageIconFile(e, data);
  r.Name = name;
  r.GroupId = group;
  r.Width = w;
  r.Height = h;
  r.Colors = colors;
  r.Planes = 1;
  r.BitCount = 4;
  return r;
}

TEST(IconLibrary, DataSizeRule) {
  struct {
    int w, h, c, size;
  } cases[] = {{32, 32, 16, 744},          {32, 32, 2, 40 + 8 + 128 + 128}, {16, 16, 32, 40 + 1024 + 64},
               {16, 16, 257, 40 + 768 + 64}, {32, 32, 256, 40 + 1024 + 1024 + 128}, {48, 48, 257, 40 + 48 * 144 + 48 * 8},
               {256, 256, 32, 40 + 262144 + 8192}};
  for (const auto& c : cases) EXPECT_EQ(LibraryIconDataSize(c.w, c.h, c.c), c.size) << c.w << "x" << c.h << "x" << c.c;
}

TEST(IconLibrary, WindowLayoutOfOneIcon) {
  LibraryList list;
  list.Items.push_back(NewRecord(32, 32, 16, "Apple", 7));
  const auto f = BuildLibraryFile(list);
  ASSERT_EQ(f.size(), 1088u);
  EXPECT_EQ(f[0], 'M');
  EXPECT_EQ(GetLE32(&f[60]), 128u);
  EXPECT_EQ(f[126], 'I');
  EXPECT_EQ(f[128], 'N');
  EXPECT_EQ(GetLE16(&f[128 + 36]), 64);
  EXPECT_EQ(GetLE16(&f[128 + 38]), 84 + 24);
  EXPECT_EQ(f[128 + 54], 2);
  EXPECT_EQ(f[128 + 63], 3);
  EXPECT_EQ(GetLE16(&f[192]), 6);
  EXPECT_EQ(GetLE16(&f[194]), 0x8003);
  EXPECT_EQ(GetLE16(&f[202]), 5);   // icon at unit 5
  EXPECT_EQ(GetLE16(&f[204]), 12);  // 744 / 64 + 1
  EXPECT_EQ(GetLE16(&f[206]), 0x1C30);
  EXPECT_EQ(GetLE16(&f[208]), 0x8001);
  EXPECT_EQ(GetLE16(&f[214]), 0x800E);
  EXPECT_EQ(GetLE16(&f[222]), 4);  // group at unit 4, one unit long
  EXPECT_EQ(GetLE16(&f[224]), 1);
  EXPECT_EQ(GetLE16(&f[228]), 0x8001);
  EXPECT_EQ(GetLE16(&f[234]), 0);
  const uint8_t names[] = {3, 'I', 'C', 'L', 5, 'A', 'p', 'p', 'l', 'e', 0};
  EXPECT_TRUE(std::equal(std::begin(names), std::end(names), f.begin() + 236));
  for (size_t i = 247; i < 256; ++i) EXPECT_EQ(f[i], 0);
  EXPECT_EQ(GetLE16(&f[256 + 4]), 1);                  // one entry
  EXPECT_EQ(GetLE32(&f[256 + 6 + 8]), 744u);           // byte count
  EXPECT_EQ(GetLE16(&f[256 + 6 + 12]), 1);             // icon id
  EXPECT_EQ(f[320], 40);
  EXPECT_EQ(f[1063], 0x11);
  EXPECT_EQ(f[1064], 0);
}

TEST(IconLibrary, WindowLayoutPadding) {
  // A header ending exactly on a unit gets a whole unit of zeros; so does an icon whose size
  // is a multiple of 64.
  LibraryList list;
  // T = 217 + 24 + S; S = 40 gives 281; S = 87 (name of 86) gives 328... choose 256 + 64.
  list.Items.push_back(NewRecord(32, 32, 16, std::string(102, 'n'), 1));  // T = 241 + 103 = 344? pick below
  const size_t t = 217 + 24 + 103;
  ASSERT_NE(t % 64, 0u);
  list.Items[0].Name = std::string(64 - (241 % 64) - 1 + 64, 'n');  // makes T a multiple of 64
  const size_t t2 = 241 + list.Items[0].Name.size() + 1;
  ASSERT_EQ(t2 % 64, 0u);
  list.Items[0].DataSize = 768;  // a multiple of 64
  list.Items[0].Icon.resize(22 + 768, 0x22);
  const auto f = BuildLibraryFile(list);
  const size_t b = t2 + 64;
  EXPECT_EQ(GetLE16(&f[222]), b / 64);
  EXPECT_EQ(GetLE16(&f[204]), 13);
  EXPECT_EQ(f.size(), b + 64 + 13 * 64);
  for (size_t i = f.size() - 64; i < f.size(); ++i) ASSERT_EQ(f[i], 0);
}

TEST(IconLibrary, WindowGroupsAndIds) {
  LibraryList list;
  // Seven icons: groups 1 | 2 | 3,3,3 at places 4..6 is tested as a group of three.
  int32_t ids[] = {1, 2, 2, 3, 9, 9, 9, 1};
  for (int i = 0; i < 8; ++i) list.Items.push_back(NewRecord(16, 16, 16, "g" + std::to_string(ids[i]), ids[i]));
  const auto f = BuildLibraryFile(list);
  const size_t groups = 192 + 2 + 8 + 12 * 8;
  EXPECT_EQ(GetLE16(&f[groups]), 0x800E);
  EXPECT_EQ(GetLE16(&f[groups + 2]), 5);  // the two 1s are not adjacent: two groups
  const uint8_t* g4 = &f[groups + 8 + 12 * 3];  // the group of three at places 4..6
  const size_t b = GetLE16(&f[groups + 8]) * 64;  // first group lies at B
  EXPECT_EQ(GetLE16(g4 + 6), 0x8005);
  EXPECT_EQ(GetLE16(g4) * 64u, b + 4 * 64);
  EXPECT_EQ(GetLE16(g4 + 2), 3);
  const uint8_t* dir = &f[b + 4 * 64];
  EXPECT_EQ(GetLE16(dir + 4), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(GetLE16(dir + 6 + 14 * k + 12), 5 + k);
}

TEST(IconLibrary, DocumentLayoutOfThreeIcons) {
  std::vector<LibraryImage> images;
  for (const char* name : {"Sun", "Moon", "Star"}) {
    LibraryImage im;
    im.data.assign(744, 0x33);
    im.width = im.height = 32;
    im.colors = 16;
    im.bitCount = 4;
    im.groupKey = static_cast<int32_t>(images.size() + 10);
    im.name = name;
    images.push_back(im);
  }
  const auto f = BuildDocumentLibrary(images);
  EXPECT_EQ(GetLE16(&f[162]), 64);
  EXPECT_EQ(GetLE16(&f[166]), 84 + 72);
  EXPECT_EQ(GetLE16(&f[192]), 1);  // shift 1
  EXPECT_EQ(GetLE16(&f[194]), 0x800E);
  EXPECT_EQ(GetLE16(&f[196]), 3);
  for (int i = 0; i < 3; ++i) {
    const uint8_t* g = &f[202 + 12 * i];
    EXPECT_EQ(GetLE16(g + 2), 10);  // 20 bytes
    EXPECT_EQ(g[6], i + 1);
    EXPECT_EQ(g[7], 0x80);
    const uint8_t* im = &f[202 + 36 + 8 + 12 * i];
    EXPECT_EQ(GetLE16(im + 2), 372);  // 744 bytes
    EXPECT_EQ(GetLE16(im + 6), 0x8001 + i);
  }
  const uint8_t names[] = {3, 'I', 'C', 'L', 3, 'S', 'u', 'n', 4, 'M', 'o', 'o', 'n', 4, 'S', 't', 'a', 'r', 0};
  EXPECT_TRUE(std::equal(std::begin(names), std::end(names), f.begin() + 284));
  // The first group resource follows the names on an even offset.
  const size_t firstGroup = GetLE16(&f[202]) * 2u;
  EXPECT_EQ(firstGroup, 304u);
  EXPECT_EQ(GetLE16(&f[firstGroup + 4]), 1);
  EXPECT_EQ(GetLE16(&f[firstGroup + 6 + 2]), 16);   // colour count word
  EXPECT_EQ(GetLE32(&f[firstGroup + 6 + 8]), 744u);  // size
  EXPECT_EQ(f.size(), 304u + 3 * 20 + 3 * 744);
}

TEST(IconLibrary, DocumentShift) {
  EXPECT_EQ(DocumentLibraryShift(15, 32), 1);
  EXPECT_EQ(DocumentLibraryShift(16, 16), 2);
  EXPECT_EQ(DocumentLibraryShift(16, 48), 3);
  EXPECT_EQ(DocumentLibraryShift(128, 16), 5);
  EXPECT_EQ(DocumentLibraryShift(255, 16), 5);
  EXPECT_EQ(DocumentLibraryShift(600, 16), 7);
}

TEST(IconLibrary, DocumentRefusesMoreThan255Images) {
  std::vector<LibraryImage> images(256);
  for (auto& im : images) {
    im.data.assign(304, 0);
    im.width = im.height = 32;
    im.colors = 2;
  }
  try {
    BuildDocumentLibrary(images);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("255"), std::string::npos);
  }
  images.resize(255);
  EXPECT_NO_THROW(BuildDocumentLibrary(images));
}

// A group is a run of equal ids, so an id coming back after another group starts a new group.
TEST(IconLibrary, GroupSizesSitOnEachRunsLastRecord) {
  struct Case {
    std::vector<int32_t> ids;
    std::vector<int32_t> sizes;
  };
  const Case cases[] = {
      {{}, {}}, {{7}, {1}}, {{1, 2, 3}, {1, 1, 1}}, {{5, 5, 5, 9}, {0, 0, 3, 1}}, {{4, 4, 8, 4, 4}, {0, 2, 1, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.ids));
    TImageList list;
    for (int32_t id : c.ids) {
      auto r = std::make_unique<tMultiRec>();
      r->UniqueId = id;
      r->GroupSize = 99;  // whatever an earlier save left
      list.Append(std::move(r));
    }
    SetDocumentLibraryGroupSizes(list);
    std::vector<int32_t> sizes;
    for (const auto& r : list) sizes.push_back(r->GroupSize);
    EXPECT_EQ(sizes, c.sizes);
  }
}

// Images far larger than 16 bits of units at the starting shift: the shift grows and the
// full 32-bit sizes are kept.
TEST(IconLibrary, LargeImagesRoundTrip) {
  std::vector<LibraryImage> images;
  for (int i = 0; i < 3; ++i) {
    LibraryImage im;
    im.data.assign(static_cast<size_t>(LibraryIconDataSize(256, 256, 32)), static_cast<uint8_t>(i + 1));
    PutLE32(&im.data[0], 40);
    PutLE16(&im.data[14], 32);
    im.width = im.height = 256;
    im.colors = 32;
    im.bitCount = 32;
    im.groupKey = 5;
    im.name = "Big";
    images.push_back(im);
  }
  const auto f = BuildDocumentLibrary(images);
  MemoryByteSource src(f);
  LibraryList list;
  const auto result = ReadLibraryList(src, list);
  EXPECT_TRUE(result.problem.empty()) << result.problem;
  ASSERT_EQ(list.Items.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.Items[i].DataSize, 270376);
    EXPECT_EQ(list.Items[i].Colors, 32);
    EXPECT_EQ(list.Items[i].Name, "Big");
    EXPECT_EQ(list.Items[i].Icon[22 + 100], i + 1);
  }
  EXPECT_EQ(list.MaxWidth, 256);
}

std::vector<IcoImage> TestImages(const std::string& folder) {
  std::vector<IcoImage> all;
  for (const char* f : {"multi.ico", "main.ico", "large.ico", "small.ico"}) {
    auto images = SplitIcoFile(ReadBytes(folder + "/" + f));
    all.insert(all.end(), images.begin(), images.end());
  }
  return all;  // 16x16x4, 32x32x8, 32x32x1, 48x48x24, 32x32x32, 256 PNG, 32x32x32, 16x16x8
}

TEST(IconLibrary, WindowLibraryRoundTripAndWrestool) {
  REQUIRE_MODULE_TOOLS();
  REQUIRE_PROGRAM("wrestool");
  const auto images = TestImages(BuiltTestModules().folder);
  LibraryList list;
  const char* names[] = {"Multi", "Multi", "Multi", "Multi", "Main", "Large", "Large", "@"};
  const int32_t groups[] = {1, 1, 1, 1, 2, 3, 3, 4};
  for (size_t i = 0; i < images.size(); ++i) list.Items.push_back(RecordOf(images[i], names[i], groups[i]));
  TempDir dir;
  const std::string path = dir.File("test.icl");
  SaveLibraryFile(path, list);

  LibraryList back;
  const auto result = ReadLibraryList(path, back);
  EXPECT_TRUE(result.isLibrary);
  EXPECT_TRUE(result.problem.empty()) << result.problem;
  ASSERT_EQ(back.Items.size(), images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(back.Items[i].Icon, list.Items[i].Icon);
    EXPECT_EQ(back.Items[i].Name, std::string(names[i]) == "@" ? "" : names[i]);
    EXPECT_EQ(back.Items[i].Colors, list.Items[i].Colors);
    if (i > 0) {
      EXPECT_EQ(back.Items[i].GroupId == back.Items[i - 1].GroupId, groups[i] == groups[i - 1]);
    }
  }
  EXPECT_EQ(back.Items[5].Width, 0);  // 256 is stored as 0
  EXPECT_EQ(back.MaxWidth, 256);

  // The resource reader finds the same icons by group entry.
  TResourceFile res(path);
  EXPECT_FALSE(res.IsPE());
  EXPECT_EQ(res.CountGroupIcons(), 4);

  std::string out;
  ASSERT_EQ(RunCommand("wrestool -l '" + path + "'", &out), 0);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 12) << out;  // 8 icons, 4 groups
  EXPECT_NE(out.find("--type=14"), std::string::npos);
}

// Every group wrestool extracts as an icon file decodes in PIL to the pixels of the icon file
// it came from.
TEST(IconLibrary, DocumentLibraryExtractsWithWrestoolIntoPil) {
  REQUIRE_MODULE_TOOLS();
  REQUIRE_PROGRAM("wrestool");
  const std::string folder = BuiltTestModules().folder;
  std::vector<LibraryImage> images;
  const struct {
    const char* file;
    const char* name;
  } sources[] = {{"multi.ico", "Multi"}, {"large.ico", "Large"}, {"small.ico", "Small"}};
  for (size_t s = 0; s < 3; ++s) {
    for (const auto& im : SplitIcoFile(ReadBytes(folder + "/" + sources[s].file))) {
      LibraryImage li;
      li.data = im.data;
      li.width = im.entry.Width();
      li.height = im.entry.Height();
      li.colors = StoredImageColorCode(im.data, im.entry.colorCount);
      li.bitCount = im.entry.bitCount;
      li.groupKey = static_cast<int32_t>(s + 1);
      li.name = sources[s].name;
      images.push_back(li);
    }
  }
  TempDir dir;
  const std::string path = dir.File("doc.icl");
  WriteBytes(path, BuildDocumentLibrary(images));
  ASSERT_EQ(RunCommand("cd '" + dir.Path() + "' && wrestool -x --type=14 -o . doc.icl"), 0);
  // wrestool names the groups by number: 1, 2, 3.
  const std::string script = R"(
import sys
from PIL import Image
pairs = [("doc.icl_14_1.ico", "multi.ico"), ("doc.icl_14_2.ico", "large.ico"), ("doc.icl_14_3.ico", "small.ico")]
for ours, ref in pairs:
    a = Image.open(sys.argv[1] + "/" + ours)
    b = Image.open(sys.argv[2] + "/" + ref)
    assert sorted(a.ico.sizes()) == sorted(b.ico.sizes()), (ours, a.ico.sizes(), b.ico.sizes())
    for entry in b.ico.entry:
        x = a.ico.frame(b.ico.entry.index(entry)).convert("RGBA")
        y = b.ico.frame(b.ico.entry.index(entry)).convert("RGBA")
        assert x.size == y.size and list(x.getdata()) == list(y.getdata()), (ours, entry)
print("ok")
)";
  WriteText(dir.File("check.py"), script);
  std::string out;
  EXPECT_EQ(RunCommand(std::string(kPython) + " '" + dir.File("check.py") + "' '" + dir.Path() + "' '" + folder + "' 2>&1",
                       &out),
            0)
      << out;
  EXPECT_EQ(out, "ok\n");
}

// An icon file of three images written as a library is one icon of three images: wrestool
// lists one group and three images, and the group it extracts is the icon file again for PIL.
TEST(IconLibrary, AnIconFileWrittenAsALibraryIsOneGroup) {
  REQUIRE_PROGRAM("wrestool");
  REQUIRE_PROGRAM(kPython);
  TempDir dir;
  const std::string make = R"(
import sys
from PIL import Image
im = Image.new("RGBA", (48, 48), (30, 90, 200, 255))
im.paste((220, 40, 40, 255), (8, 8, 40, 40))
im.save(sys.argv[1], sizes=[(16, 16), (32, 32), (48, 48)])
)";
  WriteText(dir.File("make.py"), make);
  const std::string ico = dir.File("three.ico"), icl = dir.File("three.icl");
  ASSERT_EQ(RunCommand(std::string(kPython) + " '" + dir.File("make.py") + "' '" + ico + "'"), 0);
  std::string out;
  ASSERT_EQ(RunCommand("'" + std::string(TESS_ROUNDTRIP) + "' '" + ico + "' '" + icl + "' 2>&1", &out), 0) << out;
  ASSERT_EQ(RunCommand("wrestool -l '" + icl + "'", &out), 0);
  auto count = [&](const std::string& what) {
    int n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("--type=14"), 1) << out;
  EXPECT_EQ(count("--type=3 "), 3) << out;
  ASSERT_EQ(RunCommand("cd '" + dir.Path() + "' && wrestool -x --type=14 -o . three.icl"), 0);
  const std::string check = R"(
import glob, sys
from PIL import Image
groups = sorted(glob.glob(sys.argv[1] + "/three.icl_14_*.ico"))
a = Image.open(groups[0])
b = Image.open(sys.argv[1] + "/three.ico")
print(len(groups), sorted(a.ico.sizes()) == sorted(b.ico.sizes()),
      all(a.ico.getimage(s).convert("RGBA").tobytes() == b.ico.getimage(s).convert("RGBA").tobytes()
          for s in b.ico.sizes()))
)";
  WriteText(dir.File("check.py"), check);
  EXPECT_EQ(RunCommand(std::string(kPython) + " '" + dir.File("check.py") + "' '" + dir.Path() + "' 2>&1", &out), 0)
      << out;
  EXPECT_EQ(out, "1 True True\n");
}

// A library written as a cursor: its icons have no hot spot, so each image's is the corner,
// not the planes and bit count of the library's group entries. Read from the cursor's own
// directory bytes and by icotool.
TEST(IconLibrary, ALibraryWrittenAsACursorPointsAtEachImagesCorner) {
  REQUIRE_PROGRAM(kPython);
  TempDir dir;
  const std::string make = R"(
import sys
from PIL import Image
im = Image.new("RGBA", (32, 32), (30, 90, 200, 255))
im.save(sys.argv[1], sizes=[(16, 16), (32, 32)])
)";
  WriteText(dir.File("make.py"), make);
  const std::string ico = dir.File("two.ico"), icl = dir.File("two.icl"), cur = dir.File("two.cur");
  ASSERT_EQ(RunCommand(std::string(kPython) + " '" + dir.File("make.py") + "' '" + ico + "'"), 0);
  std::string out;
  for (const auto& [in, to] : {std::pair{ico, icl}, std::pair{icl, cur}})
    ASSERT_EQ(RunCommand("'" + std::string(TESS_ROUNDTRIP) + "' '" + in + "' '" + to + "' 2>&1", &out), 0) << out;
  const std::vector<uint8_t> bytes = ReadBytes(cur);
  ASSERT_GE(bytes.size(), 6u + 2 * 16);
  EXPECT_EQ(bytes[2] | bytes[3] << 8, 2) << "a cursor";
  ASSERT_EQ(bytes[4] | bytes[5] << 8, 2);
  for (size_t i = 0; i < 2; ++i) {
    const uint8_t* e = bytes.data() + 6 + 16 * i;
    EXPECT_EQ(e[4] | e[5] << 8, 0) << "hot spot x of image " << i;
    EXPECT_EQ(e[6] | e[7] << 8, 0) << "hot spot y of image " << i;
  }
  if (HaveProgram("icotool")) {
    ASSERT_EQ(RunCommand("icotool --list '" + cur + "'", &out), 0);
    int zero = 0;
    for (size_t at = out.find("--hotspot-x=0 --hotspot-y=0"); at != std::string::npos;
         at = out.find("--hotspot-x=0 --hotspot-y=0", at + 1))
      ++zero;
    EXPECT_EQ(zero, 2) << out;
  }
}

TEST(IconLibrary, DamagedLibrariesGivePartialReads) {
  LibraryList list;
  for (int i = 0; i < 4; ++i) list.Items.push_back(NewRecord(32, 32, 16, "N" + std::to_string(i), i));
  const auto good = BuildLibraryFile(list);
  {
    // A group claiming more entries than there are icons.
    auto f = good;
    const size_t b = GetLE16(&f[192 + 2 + 8 + 12 * 4 + 8]) * 64u;
    PutLE16(&f[b + 3 * 64 + 4], 3);
    PutLE16(&f[192 + 2 + 8 + 12 * 4 + 8 + 36 + 2], 1);
    MemoryByteSource src(f);
    LibraryList back;
    const auto r = ReadLibraryList(src, back);
    EXPECT_FALSE(r.problem.empty());
  }
  {
    // An entry whose size exceeds its resource: the earlier icons stay.
    auto f = good;
    const size_t b = GetLE16(&f[192 + 2 + 8 + 12 * 4 + 8]) * 64u;
    PutLE32(&f[b + 2 * 64 + 6 + 8], 100000);
    MemoryByteSource src(f);
    LibraryList back;
    const auto r = ReadLibraryList(src, back);
    EXPECT_EQ(r.read, 2);
    EXPECT_EQ(back.Items.size(), 2u);
    EXPECT_NE(r.problem.find("damaged"), std::string::npos) << r.problem;
  }
  // Every cut of the file reads without crashing and never makes more records than icons.
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    std::vector<uint8_t> f(good.begin(), good.begin() + cut);
    MemoryByteSource src(f);
    LibraryList back;
    const auto r = ReadLibraryList(src, back);
    EXPECT_LE(back.Items.size(), 4u);
    if (cut < good.size() - 64) {
      EXPECT_LT(r.read, 4) << cut;
    }
  }
  // A PE file is not a library.
  std::vector<uint8_t> notNe(300, 0);
  notNe[0] = 'M';
  notNe[1] = 'Z';
  MemoryByteSource src(notNe);
  LibraryList back;
  EXPECT_FALSE(ReadLibraryList(src, back).isLibrary);
}

}  // namespace

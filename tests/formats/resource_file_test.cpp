// The resource reader against executables built by the mingw-w64 tools, checked with
// pefile and wrestool, and against damaged and hand-made files.

#include "formats/resource_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <sstream>

#include "formats/byte_source.h"
#include "tests/formats/module_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Entries keep the order the script prints them in, since entry k is compared with the k-th record
// of the group.
struct GroupInfo {
  uint64_t offset = 0, size = 0;
  std::vector<std::array<uint32_t, 5>> entries;  // width, height, bits, bytes, id
};
struct PeIconDump {
  std::vector<GroupInfo> groups;
  std::map<uint32_t, std::pair<uint64_t, uint64_t>> icons;  // id -> offset, size
};

PeIconDump DumpWithPefile(const std::string& path) {
  std::string out;
  EXPECT_EQ(
      RunCommand(std::string(kPython) + " " TESS_SOURCE_DIR "/tests/formats/dump_pe_icons.py '" + path + "'", &out), 0);
  PeIconDump dump;
  std::istringstream in(out);
  std::string tag;
  while (in >> tag) {
    if (tag == "G") {
      GroupInfo g;
      in >> g.offset >> g.size;
      dump.groups.push_back(g);
    } else if (tag == "E") {
      std::array<uint32_t, 5> e{};
      for (auto& v : e) in >> v;
      dump.groups.back().entries.push_back(e);
    } else if (tag == "I") {
      uint32_t id;
      uint64_t off, size;
      in >> id >> off >> size;
      dump.icons[id] = {off, size};
    }
  }
  return dump;
}

// Raw resource data as wrestool extracts it: file name -> bytes.
std::map<std::string, std::vector<uint8_t>> ExtractRawWithWrestool(const std::string& path, const TempDir& dir) {
  // With --raw the stored bytes are kept, where wrestool would otherwise build an .ico file from a
  // group. Whatever lies in the directory ends up in the map, so the caller passes an empty one.
  EXPECT_EQ(RunCommand("wrestool -x --raw -o '" + dir.Path() + "' '" + path + "'"), 0);
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    files[e.path().filename().string()] = ReadBytes(e.path().string());
  return files;
}

// The check is an EXPECT because the ASSERT macros cannot be used in a function that returns a
// value.
std::vector<uint8_t> BytesAt(const ByteSource& src, const ResourceLocation& at) {
  std::vector<uint8_t> bytes(at.size);
  EXPECT_TRUE(src.ReadAt(at.position, bytes.data(), bytes.size()));
  return bytes;
}

// The parameter chooses the DLL: true for the 64-bit build, false for the 32-bit one.
class ResourceFileModules : public ::testing::TestWithParam<bool> {};

TEST_P(ResourceFileModules, GroupsAndIconsAgreeWithPefile) {
  REQUIRE_MODULE_TOOLS();
  const std::string dll = GetParam() ? BuiltTestModules().dll64 : BuiltTestModules().dll32;
  TResourceFile res(dll);
  EXPECT_TRUE(res.IsPE());
  EXPECT_EQ(res.Is64(), GetParam());
  const PeIconDump dump = DumpWithPefile(dll);
  ASSERT_EQ(dump.groups.size(), 4u);  // MAINICON, ZED, 1, 7
  ASSERT_EQ(res.CountGroupIcons(), 4);
  const ByteSource& src = res.Source();
  for (size_t g = 0; g < dump.groups.size(); ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    const ResourceLocation at = res.GroupIconAt(static_cast<int32_t>(g));
    EXPECT_EQ(at.position, dump.groups[g].offset);
    EXPECT_EQ(at.size, dump.groups[g].size);
    // Follow each entry of the group as the loaders do: read the id there, look it up.
    for (size_t k = 0; k < dump.groups[g].entries.size(); ++k) {
      uint16_t id = 0;
      // A group is a 6-byte header followed by 14-byte entries, with the id in the last two bytes
      // of an entry. For k = 1 it is read 6 + 14 + 12 = 32 bytes into the group.
      ASSERT_TRUE(src.U16At(at.position + 6 + 14 * k + 12, id));
      EXPECT_EQ(id, dump.groups[g].entries[k][4]);
      // IconAt counts from zero and the ids here from one, so id 1 is asked for as 0.
      const ResourceLocation icon = res.IconAt(static_cast<uint16_t>(id - 1));
      EXPECT_EQ(icon.position, dump.icons.at(id).first);
      EXPECT_EQ(icon.size, dump.icons.at(id).second);
      EXPECT_EQ(icon.size, dump.groups[g].entries[k][3]);
    }
  }
  // Four groups have the numbers 0 to 3, so 4 is the first one past the end. A lookup that finds
  // nothing gives 0 and does not throw.
  EXPECT_EQ(res.FindGroupIcon(4), 0u);
  EXPECT_EQ(res.FindGroupIcon(-1), 0u);
  EXPECT_EQ(res.FindIcon(99), 0u);
}

TEST_P(ResourceFileModules, DataAgreesWithWrestool) {
  REQUIRE_MODULE_TOOLS();
  REQUIRE_PROGRAM("wrestool");
  const std::string dll = GetParam() ? BuiltTestModules().dll64 : BuiltTestModules().dll32;
  TempDir out;
  const auto files = ExtractRawWithWrestool(dll, out);
  const std::string base = std::filesystem::path(dll).filename().string();
  TResourceFile res(dll);
  int icons = 0;
  // wrestool puts the resource type and id into the file name, so icon 2 ends in _3_2. The range
  // goes beyond the eight images so that ids without an icon are tried as well.
  for (uint16_t id = 1; id < 20; ++id) {
    auto it = files.find(base + "_3_" + std::to_string(id));
    const ResourceLocation at = res.IconAt(static_cast<uint16_t>(id - 1));
    ASSERT_EQ(it != files.end(), at.Found()) << id;
    if (it == files.end()) continue;
    ++icons;
    EXPECT_EQ(BytesAt(res.Source(), at), it->second) << id;
  }
  // Without this count the loop would also pass if neither side had found an icon.
  EXPECT_EQ(icons, 8);  // 4 + 1 + 2 + 1 images
  // Groups in stored order: the two named ones, then 1 and 7.
  const char* names[] = {"MAINICON", "ZED", "1", "7"};
  for (int g = 0; g < 4; ++g) {
    auto it = files.find(base + "_14_" + names[g] + ".ico");
    ASSERT_NE(it, files.end()) << names[g];
    EXPECT_EQ(BytesAt(res.Source(), res.GroupIconAt(g)), it->second) << names[g];
  }
}

INSTANTIATE_TEST_SUITE_P(Bits, ResourceFileModules, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("Pe64") : std::string("Pe32"); });

TEST(ResourceFile, ModuleWithoutResourcesFindsNothing) {
  REQUIRE_MODULE_TOOLS();
  TempDir dir;
  const std::string c = dir.File("e.c"), dll = dir.File("bare.dll");
  WriteText(c, "int __stdcall DllMainCRTStartup(void* a, unsigned b, void* c) { return 1; }\n");
  ASSERT_EQ(RunCommand(std::string(kMingwGcc) + " -shared -nostdlib -e DllMainCRTStartup -o '" + dll + "' '" + c + "'"),
            0);
  TResourceFile res(dll);
  EXPECT_TRUE(res.IsPE());
  EXPECT_EQ(res.FindGroupIcon(0), 0u);
  EXPECT_EQ(res.FindIcon(0), 0u);
  EXPECT_EQ(res.CountGroupIcons(), 0);
}

TEST(ResourceFile, ConstructionErrors) {
  TempDir dir;
  std::vector<uint8_t> dosOnly(128, 0);
  dosOnly[0] = 'M';
  dosOnly[1] = 'Z';
  std::vector<uint8_t> other = dosOnly;
  other[60] = 64;
  other[64] = 'L';
  other[65] = 'E';
  std::vector<uint8_t> shortHeader = dosOnly;
  shortHeader[60] = 100;  // only 28 bytes follow
  // A PE file header at 64 with `sections` sections and an optional header of `optionalSize`
  // bytes starting with `magic`, of which `present` are in the file (then the section table).
  auto pe = [&](uint16_t sections, uint16_t optionalSize, uint16_t magic, size_t present, size_t tableBytes) {
    const size_t optional = std::min<size_t>(present, optionalSize);
    // The signature takes 4 bytes and the file header 20, so the optional header starts at 64 + 24
    // = 88, the offset named in the messages.
    std::vector<uint8_t> f(64 + 24 + optional + tableBytes, 0);
    f[0] = 'M';
    f[1] = 'Z';
    f[60] = 64;
    f[64] = 'P';
    f[65] = 'E';
    f[64 + 6] = uint8_t(sections);
    f[64 + 7] = uint8_t(sections >> 8);
    f[64 + 20] = uint8_t(optionalSize);
    f[64 + 21] = uint8_t(optionalSize >> 8);
    // With fewer than two bytes present the magic would land in the section table or past the end
    // of the vector.
    if (optional >= 2) {
      f[88] = uint8_t(magic);
      f[89] = uint8_t(magic >> 8);
    }
    return f;
  };
  // Messages are compared whole, so their numbers have to follow from the bytes. In the section
  // table case the table starts at 88 + 224 = 312, and three 40-byte sections need 120 bytes, of
  // which 100 are there.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;
  } cases[] = {
      {"empty", {}, "Invalid image: the file is too short for an MZ header (0 bytes)"},
      {"text", std::vector<uint8_t>(100, 'x'), "Invalid image: no MZ signature at the start of the file"},
      {"dos", dosOnly, "Invalid image: the MZ header gives no new header"},
      {"short", shortHeader, "Invalid image: the new header at offset 100 is cut short"},
      {"le", other, "Invalid image, must be a PE or NE."},
      {"no optional header", pe(0, 0, 0, 0, 64),
       "Invalid image: the optional header is 0 bytes long, too short for its kind"},
      {"optional header cut", pe(1, 224, 0x10B, 100, 0),
       "Invalid image: the optional header (224 bytes at offset 88) is cut short"},
      {"unknown kind", pe(0, 224, 0x107, 224, 0),
       "Invalid image: the optional header's kind 0x0107 is neither PE32 (0x010B) nor PE32+ (0x020B)"},
      {"section table cut", pe(3, 224, 0x20B, 224, 100),
       "Invalid image: the section table (3 sections at offset 312) is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.File(c.name), c.bytes);
    try {
      TResourceFile res(dir.File(c.name));
      ADD_FAILURE() << "accepted";
    } catch (const EResourceError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  try {
    TResourceFile res(dir.File("missing.dll"));
    ADD_FAILURE();
  } catch (const EResourceError& e) {
    EXPECT_STREQ(e.what(), "Unable to open file");
  }
  try {
    TResourceFile res(static_cast<const char*>(nullptr));
    ADD_FAILURE();
  } catch (const EResourceError& e) {
    EXPECT_STREQ(e.what(), "File name is NIL");
  }
}

// A hand-made NE file: MZ stub, NE header at 64, resource table with icons whose ids are not
// in table order, and a group.
std::vector<uint8_t> SmallNe(uint16_t shift, const std::vector<uint16_t>& iconIds) {
  std::vector<uint8_t> f(64 + 64, 0);
  f[0] = 'M';
  f[1] = 'Z';
  f[60] = 64;
  f[64] = 'N';
  f[65] = 'E';
  // The offset counts from the NE header, so 64 means file position 128, where the appended words
  // start.
  PutLE16(&f[64 + 36], 64);  // resource table right after the header
  AppendLE16(f, shift);
  // The high bit marks a numeric type: 0x800E is type 14, a group, and 0x8003 below is type 3, an
  // icon. A type has a count, a reserved field and then 12-byte records that begin with offset and
  // length.
  AppendLE16(f, 0x800E);
  AppendLE16(f, 1);
  AppendLE32(f, 0);
  AppendLE16(f, 40);  // group at 40 << shift
  AppendLE16(f, 1);
  AppendLE16(f, 0x1C30);
  AppendLE16(f, 0x8001);
  AppendLE32(f, 0);
  AppendLE16(f, 0x8003);
  AppendLE16(f, static_cast<uint16_t>(iconIds.size()));
  AppendLE32(f, 0);
  for (size_t i = 0; i < iconIds.size(); ++i) {
    AppendLE16(f, static_cast<uint16_t>(41 + i));
    AppendLE16(f, 1);
    AppendLE16(f, 0x1C30);
    AppendLE16(f, static_cast<uint16_t>(0x8000 | iconIds[i]));
    AppendLE32(f, 0);
  }
  AppendLE16(f, 0);
  // Makes room for the last icon: three icons with shift 4 need (41 + 3) << 4 = 704 bytes. The max
  // keeps a small shift from cutting off the table.
  f.resize(std::max<size_t>(f.size(), (uint64_t{41 + iconIds.size()}) << shift), 0);
  PutLE16(&f[64 + 38], static_cast<uint16_t>(f.size() - 64 - 1));  // resident names: a zero byte
  return f;
}

// For NE the number is the place in the table and not the id: with ids 5, 9 and 2, number 1 gives
// the second record at 42 << 4 = 672, although its id is 9.
TEST(ResourceFile, NeIconsAreFoundByTablePlace) {
  const auto bytes = SmallNe(4, {5, 9, 2});
  TResourceFile res(std::make_unique<MemoryByteSource>(bytes));
  EXPECT_FALSE(res.IsPE());
  EXPECT_EQ(res.FindGroupIcon(0), 40u << 4);
  EXPECT_EQ(res.FindGroupIcon(1), 0u);
  EXPECT_EQ(res.FindIcon(0), 41u << 4);
  EXPECT_EQ(res.FindIcon(1), 42u << 4);
  EXPECT_EQ(res.FindIcon(2), 43u << 4);
  EXPECT_EQ(res.FindIcon(3), 0u);
  EXPECT_EQ(res.CountGroupIcons(), 1);
}

TEST(ResourceFile, NeTableRunningPastTheEndIsAReadError) {
  auto bytes = SmallNe(4, {1, 2});
  bytes.resize(64 + 64 + 20);  // cut inside the icon records
  bytes.resize(64 + 64 + 20 + 0);
  // Construction is outside the try block, so the error has to come from the lookup; one thrown
  // here would fail the test.
  TResourceFile res(std::make_unique<MemoryByteSource>(bytes));
  try {
    res.FindGroupIcon(0);
    ADD_FAILURE();
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, ioReadPastEnd);
  }
}

// Every cut of a real DLL and damage in its resource section end in an error or in
// lookups inside the file; none crashes (the sanitizer build checks the reads).
TEST(ResourceFile, DamagedModulesAreReadSafely) {
  REQUIRE_MODULE_TOOLS();
  const auto original = ReadBytes(BuiltTestModules().dll64);
  // Runs the lookups on one set of bytes. An Exception is an accepted outcome, while a type not
  // derived from it escapes and fails the test.
  auto lookAll = [](const std::vector<uint8_t>& bytes) {
    try {
      TResourceFile res(std::make_unique<MemoryByteSource>(bytes));
      for (int g = 0; g < 6; ++g) {
        const auto at = res.GroupIconAt(g);
        if (at.Found()) {
          EXPECT_LE(at.position + at.size, bytes.size());
        }
      }
      for (uint16_t i = 0; i < 10; ++i) {
        const auto at = res.IconAt(i);
        if (at.Found()) {
          EXPECT_LE(at.position + at.size, bytes.size());
        }
      }
    } catch (const Exception&) {
    }
  };
  // The first cut is the empty file, and the odd step puts the cuts at changing alignments: 0, 61,
  // 122, 183.
  for (size_t cut = 0; cut < original.size(); cut += 61) lookAll({original.begin(), original.begin() + cut});
  TResourceFile good(std::make_unique<MemoryByteSource>(original));
  // Clears the low 12 bits, so 0x2A48 would become 0x2000; the damage goes into the bytes from
  // there on.
  const uint64_t rsrc = good.FindGroupIcon(0) & ~uint64_t{0xFFF};
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    auto bytes = original;
    for (int k = 0; k < 8; ++k) {
      // Unsigned arithmetic wraps, and the fixed seed gives the same damage in every run, so a
      // failure can be repeated.
      seed = seed * 1103515245 + 12345;
      // The remainder keeps the place inside the window, and the min keeps the window inside the
      // file when fewer than 0x200 bytes are left.
      const size_t at = rsrc + (seed >> 8) % std::min<uint64_t>(0x200, bytes.size() - rsrc);
      bytes[at] = static_cast<uint8_t>(seed >> 24);
    }
    lookAll(bytes);
  }
}

}  // namespace

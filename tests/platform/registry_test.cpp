/*
 * Puts the settings store and its ini-style wrapper through real files in a temporary folder.
 * Tests that check what reaches the disk write in an inner block, flush, and open a second store
 * on the same path, so the values come from the file and not from memory. Others place a
 * hand-written or broken file first and check what the store makes of it. A value is addressed by
 * a backslash-separated key path plus a value name, the empty path being the root.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

TEST(Registry, KeepsTypedValuesAcrossReloadsAndIgnoresCase) {
  TempDir dir;
  std::string file = dir.File("reg/registry.conf");
  {
    Registry reg(file);
    // Quotes, a line break and a backslash mean something in the line-based file, so this value
    // comes back whole only if writing escapes them.
    reg.WriteString("Software\\Marrowfine\\Tessarine7", "LastDir", "/home/a \"quoted\"\nline\\x");
    reg.WriteInteger("Software\\Marrowfine\\Tessarine7\\Browser", "Width", -42);
    // Byte 10 is a line feed and 0 ends a C string; written raw, either could break the text file.
    reg.WriteBinary("Software\\Marrowfine\\Tessarine7", "Blob", {0, 255, 10});
    reg.CreateKey("Software\\Marrowfine\\Tessarine7\\Tools");
    reg.Flush();
  }
  Registry reg(file);
  EXPECT_EQ(*reg.ReadString("software\\MARROWFINE\\tessarine7", "lastdir"), "/home/a \"quoted\"\nline\\x");
  EXPECT_EQ(*reg.ReadInteger("Software\\Marrowfine\\Tessarine7\\Browser", "Width"), -42);
  EXPECT_EQ(*reg.ReadBinary("Software\\Marrowfine\\Tessarine7", "Blob"), (std::vector<uint8_t>{0, 255, 10}));
  EXPECT_TRUE(reg.KeyExists("Software\\Marrowfine\\Tessarine7\\Tools"));
  // Browser and Tools are counted; the values LastDir and Blob beside them are not keys.
  EXPECT_EQ(reg.GetKeyNames("Software\\Marrowfine\\Tessarine7").size(), 2u);
  EXPECT_FALSE(reg.ReadString("Software\\Marrowfine\\Tessarine7", "Missing"));
}

TEST(Registry, DeleteKeyRemovesTheWholeSubtree) {
  TempDir dir;
  Registry reg(dir.File("r.conf"));
  reg.WriteString("A\\B\\C", "x", "1");
  reg.WriteString("A", "y", "2");
  // Writing to A\B\C created A and A\B on the way, so deleting the middle key must take C along
  // and leave A's own value.
  EXPECT_TRUE(reg.DeleteKey("a\\b"));
  EXPECT_FALSE(reg.KeyExists("A\\B\\C"));
  EXPECT_EQ(*reg.ReadString("A", "y"), "2");
  EXPECT_FALSE(reg.DeleteKey("A\\B"));
}

TEST(Registry, DamagedLinesAreSkipped) {
  TempDir dir;
  // Three of the seven lines are sound: the header, "good" and "n". A number with a trailing
  // letter and a non-hex digit drop their own line, and reading goes on to "n" after them.
  WriteText(dir.File("r.conf"),
            "[K]\n\"good\"=s:\"yes\"\n\"bad\"=i:12x\ngarbage\n\"blob\"=b:0g\n\"n\"=i:7\n[unterminated\n");
  Registry reg(dir.File("r.conf"));
  EXPECT_EQ(*reg.ReadString("K", "good"), "yes");
  EXPECT_EQ(*reg.ReadInteger("K", "n"), 7);
  EXPECT_FALSE(reg.ValueExists("K", "bad"));
  EXPECT_FALSE(reg.ValueExists("K", "blob"));
}

// A file that is mostly noise or holds binary bytes is no settings file: the store starts
// empty, and the first write moves the old file aside instead of replacing it.
TEST(Registry, DamagedFileIsKeptAsideBeforeTheFirstWrite) {
  std::string noise;
  // A fixed seed gives the same noise on every run. Bits 16 to 23 are taken because the lowest
  // bits of such a generator repeat after few steps.
  uint32_t seed = 7;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245u + 12345u;
    noise += static_cast<char>((seed >> 16) & 0xFF);
  }
  std::string text_noise;
  for (int i = 0; i < 50; ++i) text_noise += "lorem ipsum = dolor " + std::to_string(i) + "\n";
  // The explicit length of 3 in the last row keeps the two zero bytes, where a plain C string
  // would end at the first.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"random bytes", noise},
      {"text that is no settings", text_noise},
      {"a good line among binary bytes", "[K]\n\"good\"=s:\"yes\"\n" + std::string("\0\0\x01", 3) + "\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string file = dir.File("registry.conf");
    WriteText(file, c.bytes);
    {
      Registry reg(file);
      EXPECT_EQ(reg.State(), Registry::FileState::Damaged) << c.what;
      EXPECT_EQ(reg.DamagedCopy(), file + ".damaged") << c.what;
      // The last case does hold a readable [K] section, yet nothing of a damaged file may be
      // loaded.
      EXPECT_FALSE(reg.KeyExists("K")) << c.what;
      reg.WriteString("K", "v", "new");
      reg.Flush();
    }
    EXPECT_EQ(ReadBytes(file + ".damaged"), std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())) << c.what;
    Registry again(file);
    EXPECT_EQ(again.State(), Registry::FileState::Fine) << c.what;
    EXPECT_EQ(again.ReadString("K", "v"), "new") << c.what;
  }
}

// A second damaged file does not replace the copy of the first.
TEST(Registry, AnEarlierDamagedCopyIsNotReplaced) {
  TempDir dir;
  const std::string file = dir.File("registry.conf");
  WriteText(file + ".damaged", "first");
  WriteText(file, "noise\nnoise\n");
  {
    Registry reg(file);
    // Moves the file without waiting for a write; since the first copy's name is taken, the new
    // one gets a number.
    reg.KeepDamagedFileAside();
    EXPECT_EQ(reg.DamagedCopy(), file + ".damaged.2");
  }
  EXPECT_EQ(ReadBytes(file + ".damaged"), (std::vector<uint8_t>{'f', 'i', 'r', 's', 't'}));
  EXPECT_EQ(ReadBytes(file + ".damaged.2").size(), 12u);
}

// A folder where the file should be is named as unreadable, and nothing is written over it
// at the end (which used to fail with an access-denied error nobody could place).
TEST(Registry, UnreadableFileIsNeverWrittenOver) {
  TempDir dir;
  const std::string file = dir.File("registry.conf");
  std::filesystem::create_directories(file + "/inside");
  {
    Registry reg(file);
    EXPECT_EQ(reg.State(), Registry::FileState::Unreadable);
    EXPECT_EQ(reg.UnreadableReason(), "it is a folder");
    reg.WriteString("K", "v", "x");
    EXPECT_NO_THROW(reg.Flush());
  }
  EXPECT_TRUE(std::filesystem::is_directory(file + "/inside"));
}

// A section naming no key ("[]", or separators only) holds values of the root itself: they
// were listed after reading and dropped by the next write.
TEST(Registry, RootValuesSurviveARewrite) {
  for (const char* header : {"[]", "[\\]", "[/]"}) {
    TempDir dir;
    WriteText(dir.File("r.conf"), std::string(header) + "\n\"a\"=i:1\n[K]\n\"k\"=s:\"v\"\n");
    {
      Registry reg(dir.File("r.conf"));
      EXPECT_EQ(reg.GetValueNames(""), std::vector<std::string>{"a"}) << header;
      // The write makes Flush produce a new file, which must carry "a" along with "b".
      reg.WriteString("", "b", "2");
      reg.Flush();
    }
    Registry again(dir.File("r.conf"));
    EXPECT_EQ(again.ReadInteger("", "a"), 1) << header;
    EXPECT_EQ(again.ReadString("", "b"), "2") << header;
    EXPECT_EQ(again.ReadString("K", "k"), "v") << header;
  }
}

// The store walks and frees its tree recursively; a damaged file nesting a key 300,000 deep
// overflowed the stack at start-up.
TEST(Registry, KeysNestedBeyondAnyUseAreSkipped) {
  TempDir dir;
  std::string deep;
  for (int i = 0; i < 300000; ++i) deep += "a\\";
  std::string middling;
  // Sixty levels must still load, so the depth limit lies somewhere between 60 and 300,000.
  for (int i = 0; i < 60; ++i) middling += "b\\";
  WriteText(dir.File("r.conf"),
            "[" + deep + "]\n\"v\"=s:\"deep\"\n[" + middling + "]\n\"v\"=s:\"kept\"\n[Software]\n\"v\"=i:7\n");
  {
    Registry reg(dir.File("r.conf"));
    // Not even the outermost key appears: a section that is too deep is dropped whole, not cut off
    // at the limit.
    EXPECT_FALSE(reg.KeyExists("a"));
    EXPECT_EQ(reg.ReadString(middling, "v"), "kept");
    EXPECT_EQ(reg.ReadInteger("Software", "v"), 7);
    reg.WriteInteger("Software", "w", 8);
    reg.Flush();
  }
  Registry again(dir.File("r.conf"));
  EXPECT_EQ(again.ReadString(middling, "v"), "kept");
  EXPECT_EQ(again.ReadInteger("Software", "w"), 8);
}

TEST(RegIniFile, TextValuesWithDefaults) {
  TempDir dir;
  Registry reg(dir.File("r.conf"));
  // Section names are taken relative to the company key, which is why "Tessarine7" is found under
  // Software\Marrowfine further down.
  RegIniFile ini(kCompanyKey, reg);
  EXPECT_EQ(ini.ReadInteger("Tessarine7", "NewSize", 2), 2);
  ini.WriteInteger("Tessarine7", "NewSize", 5);
  ini.WriteBool("Tessarine7", "Grid", true);
  // Text that starts with digits is still no number: reading it back gives the default 9, not 12.
  ini.WriteString("Tessarine7", "Junk", "12a");
  EXPECT_EQ(ini.ReadInteger("Tessarine7", "NewSize", 2), 5);
  EXPECT_TRUE(ini.ReadBool("Tessarine7", "Grid", false));
  EXPECT_EQ(ini.ReadInteger("Tessarine7", "Junk", 9), 9);
  EXPECT_EQ(*reg.ReadString("Software\\Marrowfine\\Tessarine7", "Grid"), "1");
  ini.EraseSection("Tessarine7");
  EXPECT_FALSE(reg.KeyExists(kSettingsKey));
}

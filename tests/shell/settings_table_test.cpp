#include "shell/settings_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "platform/registry.h"
#include "shell/settings.h"
#include "tests/support/test_support.h"

namespace {

const std::string kSection = "Software\\Marrowfine\\Tessarine7";

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The row's field in s, as a value comparable with the row's default.
SettingField::Value ValueOf(const SettingField& f, MainSettings& s) {
  return std::visit([&](auto access) { return SettingField::Value(access(s)); }, f.field);
}

// A value of the row's kind that is not its default, inside its limits and, for texts and
// numbers, different for every row, so two rows sharing one field show.
SettingField::Value Changed(const SettingField& f, int row) {
  switch (f.kind()) {
    case SettingField::kText:
      return std::get<std::string>(f.def) + "/changed " + std::to_string(row);
    case SettingField::kFlag:
      return !std::get<bool>(f.def);
    case SettingField::kNumber: {
      int def = std::get<int>(f.def);
      int up = def + 1 + row;
      return up <= f.most ? up : def - 1 - row;
    }
    case SettingField::kColor:
      return std::get<uint32_t>(f.def) ^ (0x01A5A5A5u + static_cast<uint32_t>(row));
  }
  return {};
}

void Set(const SettingField& f, MainSettings& s, const SettingField::Value& v) {
  std::visit(
      [&](auto access) {
        using T = std::remove_reference_t<decltype(access(s))>;
        access(s) = std::get<T>(v);
      },
      f.field);
}

class SettingsTableTest : public ::testing::Test {
 protected:
  TempDir dir;
  Registry store{dir.File("registry.conf")};
  RegIniFile ini{kCompanyKey, store};
};

TEST(SettingsTable, RowsAreWellFormed) {
  std::set<std::string> names;
  for (const SettingField& f : MainSettingFields()) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.def.index(), f.field.index()) << "default of another kind than its field";
    EXPECT_TRUE(names.insert(Lower(f.name)).second) << "named twice";
    // The store finds a value without regard to case, so the writer's spelling must name the
    // value the reader asks for.
    if (f.written()) {
      EXPECT_EQ(Lower(f.writeName()), Lower(f.name));
    }
    if (f.kind() == SettingField::kNumber) {
      EXPECT_LE(f.least, std::get<int>(f.def));
      EXPECT_GE(f.most, std::get<int>(f.def));
    }
  }
}

TEST_F(SettingsTableTest, AFreshStoreReadsEveryDefault) {
  MainSettings fresh;
  ReadMainSettings(ini, fresh);
  for (const SettingField& f : MainSettingFields()) EXPECT_EQ(ValueOf(f, fresh), f.def) << f.name;
  EXPECT_TRUE(fresh.MRU.empty());
}

TEST_F(SettingsTableTest, ChangedValuesOfEveryKindComeBack) {
  MainSettings written;
  std::set<int> kinds;
  int row = 0;
  for (const SettingField& f : MainSettingFields()) {
    Set(f, written, Changed(f, row++));
    kinds.insert(f.kind());
  }
  EXPECT_EQ(kinds.size(), 4u) << "every kind has a row";
  WriteMainSettings(ini, written);
  ini.Flush();

  Registry reopened(dir.File("registry.conf"));
  RegIniFile again(kCompanyKey, reopened);
  MainSettings read;
  ReadMainSettings(again, read);
  for (const SettingField& f : MainSettingFields()) {
    SCOPED_TRACE(f.name);
    if (f.written()) {
      EXPECT_EQ(ValueOf(f, read), ValueOf(f, written));
      EXPECT_TRUE(reopened.ValueExists(kSection, f.writeName()));
    } else {
      EXPECT_EQ(ValueOf(f, read), f.def);
      EXPECT_FALSE(reopened.ValueExists(kSection, f.name));
    }
  }
}

}  // namespace

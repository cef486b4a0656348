#pragma once
// The main window's settings as one table: each row names a value of the settings section,
// the field of MainSettings that holds it, its default and its limits. Reading, writing and
// the defaults of a fresh MainSettings all walk this table, so a setting is declared once.

#include <climits>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct MainSettings;

// The field a row stands for, in one settings object.
template <class T>
using SettingAccess = T& (*)(MainSettings&);

struct SettingField {
  // The kinds of value, numbered as the alternatives of Access and Value.
  enum Kind { kText, kFlag, kNumber, kColor };
  using Access =
      std::variant<SettingAccess<std::string>, SettingAccess<bool>, SettingAccess<int>, SettingAccess<uint32_t>>;
  using Value = std::variant<std::string, bool, int, uint32_t>;

  const char* name;  // as the reader spells it; the store compares names without regard to case
  Access field;
  Value def;
  // The writer's spelling where it differs from name (the older spellings stay in the
  // file); nullptr for a value that is read but never written.
  const char* writtenAs = "";
  // Numbers read from outside move to the nearest limit.
  int least = INT_MIN;
  int most = INT_MAX;

  Kind kind() const { return static_cast<Kind>(field.index()); }
  bool written() const { return writtenAs != nullptr; }
  const char* writeName() const { return writtenAs && *writtenAs ? writtenAs : name; }
};

// Every row, in the order the values are read and written.
const std::vector<SettingField>& MainSettingFields();

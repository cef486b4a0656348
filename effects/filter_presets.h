#pragma once
// The user's 5 x 5 filter presets: one text file of lines "name,25 weights,bias,divisor",
// read with CR LF or LF line ends and written with CR LF. The list is edited in place: loading
// a preset first stores the page's values into the preset they came from.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* kPresetsFileName = "TS7Filters.kel";

// The values of the "User Defined" page.
struct FilterValues {
  std::array<int, 25> weights{};
  int bias = 0;
  int divisor = 1;
  bool operator==(const FilterValues&) const = default;
};

// The identity filter a new preset starts with.
FilterValues IdentityFilter();

// The lines of a presets file: CR LF or LF ends a line; a last line without an end counts.
// Throws EInOutError for a file larger than the reader takes.
std::vector<std::string> SplitPresetLines(const std::vector<uint8_t>& bytes);
// "name,w1,...,w25,bias,divisor".
std::string PresetLine(const std::string& name, const FilterValues& values);
// The name: the text before the first comma (all of a line without one).
std::string PresetName(const std::string& line);
// Reads the fields of a line into `values` in order, each brought into its range; stops at
// the first field that is not a whole decimal number (the divisor is the rest of the line)
// and answers false then, with the fields before it loaded.
bool ParsePresetLine(const std::string& line, FilterValues& values);
// Whether a name can be stored so that it loads back whole: not empty and without a comma.
bool IsValidPresetName(const std::string& name);

// Where the presets are read from: the user's file when there is one, else the one installed
// beside the program; where they are written: always the user's file.
std::string UserPresetsFile();
std::string PresetsFileToRead();

class TFilterPresets {
 public:
  std::vector<std::string> Entries;
  int EditedFilter = -1;
  int Selected = -1;

  // Reads the file; a missing file leaves the list empty. Throws EInOutError for a file that
  // cannot be read.
  void LoadFilters(const std::string& file);
  // Stores the edited preset, then writes every entry as a CR LF line, replacing the file
  // atomically. Throws EInOutError on failure; the old file then stays whole.
  void SaveFilters(const std::string& file, const std::string& name, const FilterValues& values);

  // Load: stores the page into the edited preset, then reads entry `index` into name and
  // values. A line that does not parse leaves no preset edited, so no later store writes the
  // mix of values over a preset. False for a failed parse or an index outside the list.
  bool Load(int index, std::string& name, FilterValues& values);
  void Store(const std::string& name, const FilterValues& values);
  // Adds a preset of identity values and loads it; false for a name that cannot be stored.
  bool Add(const std::string& newName, std::string& name, FilterValues& values);
  // Removes the selected entry and loads the one before it, if any.
  void Delete(std::string& name, FilterValues& values);
};

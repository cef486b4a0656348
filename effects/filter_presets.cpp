/*
 * Keeps the presets as text lines and turns a line into numbers only when it is loaded. Callers
 * pass the page's name and values by reference: Load first writes them back into the line at
 * EditedFilter, then overwrites them from the requested line. Selected is the chosen list
 * position, while EditedFilter is the line the page's values belong to; after a failed parse
 * Selected stays and EditedFilter is -1. Edits reach the disk only through SaveFilters.
 */
#include "effects/filter_presets.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/folders.h"

namespace {

// Far beyond any list a user keeps; the reader refuses more than this.
constexpr size_t kMaxPresetsFile = 16u << 20;

// Each limit holds on both sides of zero: a weight of 500 loads as 200, one of -500 as -200.
constexpr int kWeightMost = 200, kBiasMost = 255, kDivisorMost = 300;

// The whole text must be a number. Empty text, a leading plus or space, or a tail as in "5x" gives
// false and leaves out unchanged.
bool ParseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  long long v = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec == std::errc::result_out_of_range) {
    // A number of many digits is still a number: it goes to the end of its range.
    v = text.front() == '-' ? -1000000 : 1000000;
    end = last;
    // Only digits may follow the sign, so an overlong number with a stray character is still
    // refused.
    for (const char* p = first + (text.front() == '-'); p < last; ++p)
      if (*p < '0' || *p > '9') return false;
  } else if (ec != std::errc() || end != last) {
    return false;
  }
  // Narrowing to int comes after the clamp, so 5000000000 becomes 1000000 and does not wrap.
  out = int(std::clamp<long long>(v, -1000000, 1000000));
  return true;
}

}  // namespace

FilterValues IdentityFilter() {
  FilterValues v;
  // Index 12 is row 2, column 2 counted from zero (2 * 5 + 2), the centre of the grid.
  v.weights[12] = 1;
  return v;
}

std::vector<std::string> SplitPresetLines(const std::vector<uint8_t>& bytes) {
  if (bytes.size() > kMaxPresetsFile) throw EInOutError(100, "The filter presets file is too large.");
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = char(bytes[i]);
    // A CR with no LF after it stays in the line as text. Empty lines are kept as entries, so "a",
    // an empty line and "b" give three.
    if (c == '\n' || (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
      if (c == '\r') ++i;
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::string PresetLine(const std::string& name, const FilterValues& values) {
  std::string line = name;
  for (int w : values.weights) line += "," + std::to_string(w);
  line += "," + std::to_string(values.bias) + "," + std::to_string(values.divisor);
  return line;
}

std::string PresetName(const std::string& line) { return line.substr(0, line.find(',')); }

bool ParsePresetLine(const std::string& line, FilterValues& values) {
  size_t at = line.find(',');
  if (at == std::string::npos) return false;
  ++at;
  for (int field = 0; field < 27; ++field) {
    const bool last = field == 26;
    // The divisor takes everything that is left, so an extra field leaves a comma in its text and
    // the parse fails.
    size_t end = last ? line.size() : line.find(',', at);
    if (end == std::string::npos) return false;
    int v = 0;
    if (!ParseInt(std::string_view(line).substr(at, end - at), v)) return false;
    if (field < 25)
      values.weights[size_t(field)] = std::clamp(v, -kWeightMost, kWeightMost);
    else if (field == 25)
      values.bias = std::clamp(v, -kBiasMost, kBiasMost);
    else
      values.divisor = std::clamp(v, -kDivisorMost, kDivisorMost);
    at = end + 1;
  }
  return true;
}

bool IsValidPresetName(const std::string& name) {
  return !name.empty() && name.find(',') == std::string::npos && name.find('\n') == std::string::npos &&
         name.find('\r') == std::string::npos;
}

std::string UserPresetsFile() {
  return (std::filesystem::path(DataFolder()) / "Marrowfine" / "Tessarine" / kPresetsFileName).string();
}

std::string PresetsFileToRead() {
  std::error_code ec;
  const std::string user = UserPresetsFile();
  // An error while checking counts as no user file. Once SaveFilters has created that file, it is
  // the one read.
  if (std::filesystem::exists(user, ec)) return user;
  return (std::filesystem::path(ProgramFolder()) / kPresetsFileName).string();
}

void TFilterPresets::LoadFilters(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  Entries = SplitPresetLines(ReadFileBytes(file));
}

void TFilterPresets::Store(const std::string& name, const FilterValues& values) {
  if (EditedFilter >= 0 && size_t(EditedFilter) < Entries.size())
    Entries[size_t(EditedFilter)] = PresetLine(name, values);
}

void TFilterPresets::SaveFilters(const std::string& file, const std::string& name, const FilterValues& values) {
  // Must precede the loop below, or the page's latest edits would be left out of the written text.
  Store(name, values);
  std::string text;
  for (const std::string& e : Entries) text += e + "\r\n";
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  WriteFileAtomically(file, text.data(), text.size());
}

bool TFilterPresets::Load(int index, std::string& name, FilterValues& values) {
  // Runs before the index check, so the page is stored even when the index is then refused.
  Store(name, values);
  if (index < 0 || size_t(index) >= Entries.size()) return false;
  Selected = index;
  const std::string& line = Entries[size_t(index)];
  name = PresetName(line);
  if (!ParsePresetLine(line, values)) {
    // The page now holds a mix; it belongs to no preset.
    EditedFilter = -1;
    return false;
  }
  EditedFilter = index;
  return true;
}

bool TFilterPresets::Add(const std::string& newName, std::string& name, FilterValues& values) {
  if (!IsValidPresetName(newName)) return false;
  // Appending moves no other entry, so EditedFilter still points at the old preset when Load
  // stores the page into it.
  Entries.push_back(PresetLine(newName, IdentityFilter()));
  Load(int(Entries.size()) - 1, name, values);
  return true;
}

void TFilterPresets::Delete(std::string& name, FilterValues& values) {
  if (Selected < 0 || size_t(Selected) >= Entries.size()) return;
  // Load stores before it reads. With entry 2 edited and removed, the old entry 3 moves into place
  // 2, and a kept EditedFilter would overwrite it with the removed preset's values.
  EditedFilter = -1;
  const int removed = Selected;
  Entries.erase(Entries.begin() + removed);
  // Removing entry 0 gives -1: nothing is loaded, and name and values stay as they were.
  Selected = removed - 1;
  if (Selected >= 0) Load(Selected, name, values);
}

// The two scanner formats whose headers are text: Interfile (keys and values separated by
// ":=", the pixels in the file the header names) and Philips PAR (the pixels in the ".rec"
// file beside it).

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/medical_scanners.h"
#include "platform/numeric.h"

namespace fs = std::filesystem;

namespace {

// Header texts are a few kilobytes; a file beyond this is not read further than it.
constexpr int64_t kMaxHeaderText = int64_t{4} * 1024 * 1024;

const char* const kShortReadMessage = "Disk error: Unable to read full input file.";

// The whole header text; false after telling the user when the file could not be read whole.
bool ReadHeaderText(MedicalSource& source, MessageService& messages, std::string& text) {
  const size_t size = static_cast<size_t>(std::min(source.Size(), kMaxHeaderText));
  // A file that shrinks while it is read gives nothing half-read to parse.
  const bool whole = source.Bytes(0, size, text);
  if (!whole) ShowMedicalMessage(messages, kShortReadMessage);
  return whole;
}

// A fresh record and the whole header text; false (the header invalid) after telling the user
// when the file could not be read whole: half a header would describe the wrong pixels.
bool StartTextHeader(MedicalSource& source, MessageService& messages, MedicalHeaderRead& read, std::string& text) {
  read.Header = MedicalHeader{};
  read.MedicalImageFound = false;
  read.MedicalHeaderValid = ReadHeaderText(source, messages, text);
  return read.MedicalHeaderValid;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += c;
    }
  }
  lines.push_back(std::move(line));
  return lines;
}

bool KeptInKey(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::string("()+-/[]").find(c) != std::string::npos;
}

// The key of a line: its characters up to the first of `terminators`, the kept ones upper-cased;
// `value` is where the text after the terminator starts (the line's end without one).
std::string LineKey(const std::string& line, const char* terminators, size_t& value) {
  std::string key;
  size_t i = 0;
  for (; i < line.size() && std::strchr(terminators, line[i]) == nullptr; ++i)
    if (KeptInKey(line[i])) key += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
  value = std::min(i + 1, line.size());
  return key;
}

bool NumberChar(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0 || std::strchr("+-.Ee", c) != nullptr;
}

// A number's characters as Interfile writes them: up to ";" or the end of the line.
std::string InterfileNumberText(const std::string& line, size_t from) {
  std::string text;
  for (size_t i = from; i < line.size() && line[i] != ';'; ++i)
    if (NumberChar(line[i])) text += line[i];
  return text;
}

// The next number of a PAR line from `pos`: up to the first blank after its characters.
std::string ParNumberText(const std::string& line, size_t& pos) {
  std::string text;
  for (; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (NumberChar(c))
      text += c;
    else if ((c == ' ' || c == '\t') && !text.empty())
      break;
  }
  return text;
}

// Numbers are read in the C locale whatever the user's; a text that is no number counts as 1.
double ToNumber(const std::string& text, MessageService& messages) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  if (first == last || error != std::errc() || end != last || !std::isfinite(value)) {
    ShowMedicalMessage(messages, "Unable to convert the string " + text + " to a number");
    return 1;
  }
  return value;
}

int64_t WholeNumber(double value) { return Round(std::clamp(value, -9.0e15, 9.0e15)); }

std::string ValueWord(const std::string& line, size_t from) {
  std::string word;
  for (size_t i = from; i < line.size() && line[i] != ';'; ++i)
    if (line[i] != ' ' && line[i] != '\t') word += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
  return word;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The file of this name in the folder, found without regard to case as the scanners' own
// systems did; the name as given when no file there matches.
std::string FileBeside(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::is_regular_file(folder / name, ec)) return (folder / name).string();
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, name) && it->is_regular_file(ec)) return (folder / entry).string();
  }
  return (folder / name).string();
}

// A data file name is taken only when it names a file in the header's own folder: a header
// that came with a download must not make the program read files elsewhere on the disk.
bool NamesFileBeside(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

}  // namespace

void ReadInterfileHeader(MedicalSource& source, const std::string& path, MedicalHeaderRead& read,
                         MessageService& messages) {
  std::string text;
  if (!StartTextHeader(source, messages, read, text)) return;
  bool isUnsigned = false, isReal = false, ended = false;
  MedicalHeader& h = read.Header;
  for (const std::string& line : SplitLines(text)) {
    size_t value = 0;
    const std::string key = LineKey(line, ";=", value);
    if (key.empty()) continue;
    if (key == "INTERFILE") {
      read.MedicalImageFound = true;
      h.LittleEndian = false;
      continue;
    }
    if (!read.MedicalImageFound) break;
    auto number = [&] { return ToNumber(InterfileNumberText(line, value), messages); };
    if (key == "DATASTARTINGBLOCK") {
      h.ImageStart = WholeNumber(number() * 2048);
    } else if (key == "DATAOFFSETINBYTES") {
      h.ImageStart = WholeNumber(number());
    } else if (key == "MATRIXSIZE[1]" || key == "MATRIXSIZE[X]") {
      h.Columns = MedicalField(WholeNumber(number()));
    } else if (key == "MATRIXSIZE[2]" || key == "MATRIXSIZE[Y]") {
      h.Rows = MedicalField(WholeNumber(number()));
    } else if (key == "IMAGEDATABYTEORDER") {
      if (ValueWord(line, value) == "LITTLEENDIAN") h.LittleEndian = true;
    } else if (key == "NUMBERFORMAT") {
      const std::string format = ValueWord(line, value);
      if (format == "ASCII" || format == "BIT") {
        read.MedicalImageFound = false;
        ShowMedicalMessage(messages, "This software can not convert " + format + " data type.");
        return;
      }
      if (format == "UNSIGNEDINTEGER") isUnsigned = true;
      if (format == "FLOAT" || format == "SHORTFLOAT" || format == "LONGFLOAT") isReal = true;
    } else if (key == "NAMEOFDATAFILE") {
      const std::string name = Trimmed(line.substr(value));
      if (!NamesFileBeside(name)) {
        read.MedicalImageFound = false;
        read.Problem = "the data file it names (" + name + ") is not a file in the header's folder";
        return;
      }
      read.PixelFile = FileBeside(fs::path(path).parent_path(), name);
    } else if (key == "NUMBEROFBYTESPERPIXEL") {
      h.BitsAllocated = MedicalField(WholeNumber(number() * 8));
    } else if (key == "ENDOFINTERFILE") {
      ended = true;
      break;
    }
  }
  // Every Interfile header closes with its end key. Without it the header was cut short, and
  // the sizes and data file it names (or the defaults standing in for them) describe no
  // picture: the pixels read would be the header's own text.
  if (read.MedicalImageFound && !ended) {
    read.Problem = source.Size() > kMaxHeaderText
                       ? "the Interfile header has no \"END OF INTERFILE\" line in its first " +
                             std::to_string(kMaxHeaderText / (1024 * 1024)) + " MB"
                       : "the file is cut short: the Interfile header ends before its \"END OF INTERFILE\" line";
    return;
  }
  h.BitsStored = h.BitsAllocated;
  read.MedicalHeaderValid = true;
  if (isReal) {
    read.Coding = MedicalCoding::RealNumbers;
    return;
  }
  if (isUnsigned && h.BitsAllocated == 16) {
    ShowMedicalMessage(messages,
                       "Warning: this Interfile image uses UNSIGNED 16-bit data [values 0..65535]. Analyze "
                       "specifies SIGNED 16-bit data [-32768..32767]. Some images may not transfer well. [Future "
                       "versions of Tarvelon should fix this].");
    read.MedicalHeaderValid = false;
  } else if (h.BitsAllocated > 16) {
    const std::string bits = std::to_string(h.BitsAllocated);
    ShowMedicalMessage(messages, "WARNING: The image " + read.PixelFile + " is a " + bits +
                                     "-bit integer data type. This software may display this as SIGNED data. "
                                     "Bits per voxel: " +
                                     bits);
    read.MedicalHeaderValid = false;
  }
}

void ReadParRecHeader(MedicalSource& source, const std::string& path, MedicalHeaderRead& read,
                      MessageService& messages) {
  std::string text;
  if (!StartTextHeader(source, messages, read, text)) return;
  MedicalHeader& h = read.Header;
  bool recognised = false, haveSlope = false, haveResolution = false;
  double slope = 0;
  for (const std::string& line : SplitLines(text)) {
    if (line.empty()) continue;
    if (!recognised || line[0] == '.') {
      size_t value = 0;
      const std::string key = LineKey(line, recognised ? ":#" : ":", value);
      if (key == "DATADESCRIPTIONFILE") {
        recognised = true;
        read.MedicalImageFound = true;
        h.LittleEndian = true;
        read.PixelFile = FileBeside(fs::path(path).parent_path(), fs::path(path).stem().string() + ".rec");
      } else if (!recognised) {
        return;
      } else if (key == "RECONRESOLUTION(XY)") {
        haveResolution = true;
        h.Columns = MedicalField(WholeNumber(ToNumber(ParNumberText(line, value), messages)));
        h.Rows = MedicalField(WholeNumber(ToNumber(ParNumberText(line, value), messages)));
      } else if (key == "IMAGEPIXELSIZE[8OR16BITS]") {
        h.BitsAllocated = MedicalField(WholeNumber(ToNumber(ParNumberText(line, value), messages)));
      }
      continue;
    }
    if (line[0] == '#') continue;
    size_t pos = 0;
    std::string ninth;
    int found = 0;
    while (found < 9 && !(ninth = ParNumberText(line, pos)).empty()) ++found;
    if (found < 9) continue;
    const double lineSlope = ToNumber(ninth, messages);
    if (haveSlope && lineSlope != slope) {
      ShowMedicalMessage(messages,
                         "Warning: PAR file conversion is being aborted: scaling slope varies between slices.");
      read.Problem = "the scaling slope varies between slices";
      return;
    }
    slope = lineSlope;
    haveSlope = true;
  }
  // Without the general line the slices have no size (version 4 keeps it on every image line,
  // which this reader does not follow); a picture of one pixel would only mislead.
  if (!haveResolution) {
    read.Problem = "the PAR file gives no reconstruction resolution (version 4 files are not read)";
    return;
  }
  h.BitsStored = h.BitsAllocated;
  read.MedicalHeaderValid = true;
}

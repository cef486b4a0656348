#include "common/palette_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>

#include "platform/binary_file.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/imageio/image_file_types.h"

namespace {

std::vector<uint8_t> ReadPaletteBytes(const std::string& fileName) {
  BinaryFile f(fileName, BinaryFile::Mode::Read);
  int64_t size = f.Size();
  if (size > kMaxPaletteFileBytes) throw EInOutError(ioInvalidFormat, fileName + ": too large for a palette file");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (size > 0) f.Read(bytes.data(), bytes.size());
  return bytes;
}

[[noreturn]] void InvalidFormat() { throw EInOutError(ioInvalidFormat, "Invalid file format!"); }

// Text read the way the palette files were written: lines end at CR, LF or CR LF; numbers
// are whitespace-separated decimal integers and a number missing at the end reads as 0.
class PaletteText {
 public:
  explicit PaletteText(const std::vector<uint8_t>& bytes) : b_(bytes) {}

  bool AtEnd() const { return pos_ >= b_.size(); }

  std::string ReadLine() {
    std::string line;
    while (pos_ < b_.size() && b_[pos_] != '\r' && b_[pos_] != '\n') line += static_cast<char>(b_[pos_++]);
    SkipLineEnd();
    return line;
  }

  void SkipLine() {
    while (pos_ < b_.size() && b_[pos_] != '\r' && b_[pos_] != '\n') ++pos_;
    SkipLineEnd();
  }

  // Skips blanks, tabs and line ends, then reads one token; an empty token at the end is 0
  // and makes RanOut true.
  int64_t ReadInteger() {
    while (pos_ < b_.size() && IsBlank(b_[pos_])) ++pos_;
    size_t start = pos_;
    while (pos_ < b_.size() && !IsBlank(b_[pos_])) ++pos_;
    if (start == pos_) {
      ranOut_ = true;
      return 0;
    }
    return ToInteger(start, pos_);
  }
  // Whether a number was asked for after the end of the file.
  bool RanOut() const { return ranOut_; }

 private:
  static bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x1A; }

  void SkipLineEnd() {
    if (pos_ < b_.size() && b_[pos_] == '\r') ++pos_;
    if (pos_ < b_.size() && b_[pos_] == '\n') ++pos_;
  }

  int64_t ToInteger(size_t start, size_t end) const {
    size_t i = start;
    bool negative = false;
    if (b_[i] == '+' || b_[i] == '-') negative = b_[i++] == '-';
    if (i == end) InvalidFormat();
    int64_t value = 0;
    for (; i < end; ++i) {
      if (!std::isdigit(b_[i])) InvalidFormat();
      value = value * 10 + (b_[i] - '0');
      if (value > int64_t{INT32_MAX} + 1) InvalidFormat();
    }
    value = negative ? -value : value;
    if (value > INT32_MAX) InvalidFormat();
    return value;
  }

  const std::vector<uint8_t>& b_;
  size_t pos_ = 0;
  bool ranOut_ = false;
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

uint8_t LowByte(int64_t v) { return static_cast<uint8_t>(static_cast<uint64_t>(v) & 0xFF); }

std::string CutShort(int64_t read, int64_t named) {
  return "the file is cut short (" + std::to_string(read) + " of " + std::to_string(named) + " entries read)";
}

// "RIFF", its size, "PAL ", "data", the chunk's size, the version and the entry count.
constexpr size_t kRiffPaletteHeader = 24;

void ParseRiff(const std::vector<uint8_t>& b, PaletteFileContents& out) {
  // A file that ends inside the header was cut short: nothing of it is a palette.
  if (b.size() < kRiffPaletteHeader) throw EInOutError(ioReadPastEnd, "Read beyond end of file");
  const int64_t size = static_cast<int64_t>(b.size());
  int64_t count = (int64_t{b[16]} | (int64_t{b[17]} << 8)) - 4;
  count = count < 0 ? 0 : count / 4;
  // The entries are the last bytes of the file. A file too short to hold them after the
  // header ends inside them: those it holds follow the header, and the header's own bytes
  // are no colours.
  int64_t first = size - count * 4;
  int64_t held = count;
  if (first < static_cast<int64_t>(kRiffPaletteHeader)) {
    first = kRiffPaletteHeader;
    held = (size - first) / 4;
  }
  for (int64_t i = 0; i < held && i < 256; ++i) {
    const uint8_t* e = &b[static_cast<size_t>(first + i * 4)];
    out.palette.entries[i] = PaletteEntry{e[0], e[1], e[2], 0};
  }
  // Entries past 255 are read by nobody: only the loss of one of the first 256 is damage.
  const int64_t named = std::min<int64_t>(count, 256);
  if (held < named) out.damage = CutShort(held, named);
}

void ParseJasc(const std::vector<uint8_t>& b, PaletteFileContents& out) {
  PaletteText text(b);
  if (Upper(text.ReadLine()) != "JASC-PAL") return;
  text.SkipLine();
  int64_t count = text.ReadInteger();
  if (text.RanOut()) {
    out.damage = "the file is cut short before its entry count";
    return;
  }
  text.SkipLine();
  // Numbers missing at the end read as 0, so a file that ends early leaves the remaining
  // named entries black; entries past 255 are read by nobody.
  int64_t whole = 0;
  for (int64_t i = 0; i < count && i < 256; ++i) {
    int64_t r = text.ReadInteger(), g = text.ReadInteger(), bl = text.ReadInteger();
    text.SkipLine();
    out.palette.entries[i] = PaletteEntry{LowByte(r), LowByte(g), LowByte(bl), 0};
    if (!text.RanOut()) ++whole;
  }
  const int64_t named = std::clamp<int64_t>(count, 0, 256);
  if (whole < named) out.damage = CutShort(whole, named);
}

// A raw colour table (an .ACT file) shorter than its 256 entries: the whole entries it holds.
void ParseShortColorTable(const std::vector<uint8_t>& b, PaletteFileContents& out) {
  const size_t held = b.size() / 3;
  for (size_t i = 0; i < held; ++i) out.palette.entries[i] = PaletteEntry{b[i * 3], b[i * 3 + 1], b[i * 3 + 2], 0};
  out.damage = CutShort(static_cast<int64_t>(held), 256);
}

bool IsJascText(const std::vector<uint8_t>& b) {
  PaletteText text(b);
  return Upper(text.ReadLine()) == "JASC-PAL";
}

bool HasColorTableName(const std::string& fileName) { return UpperExtension(fileName) == ".ACT"; }

}  // namespace

PaletteFileContents ParsePaletteFileContents(const std::vector<uint8_t>& bytes, const LogPalette& base,
                                             bool colorTableName) {
  if (bytes.empty()) throw EInOutError(ioReadPastEnd, "Read beyond end of file");
  PaletteFileContents out;
  out.palette = base;
  out.palette.count = 256;
  if (bytes.size() == 768) {
    for (int i = 0; i < 256; ++i)
      out.palette.entries[i] = PaletteEntry{bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 0};
  } else if (bytes[0] == 'R') {
    ParseRiff(bytes, out);
  } else if (colorTableName && bytes.size() < 768 && !IsJascText(bytes)) {
    ParseShortColorTable(bytes, out);
  } else {
    ParseJasc(bytes, out);
  }
  return out;
}

std::string LoadPaletteFile(const std::string& fileName) {
  std::vector<uint8_t> bytes = ReadPaletteBytes(fileName);
  PaletteHandle fresh;
  CreateSystemPalette(fresh);
  LogPalette base = fresh ? *fresh : LogPalette{};
  // A display without a palette supplies no entries, and a new palette would be all black:
  // the entries the file does not list keep the colours they had, so that a 16-entry file or
  // a file that is no palette at all does not blank the user's palette.
  if (ScreenColorCount() > 256 && AppPalette()) {
    base.entries = AppPalette()->entries;
    for (PaletteEntry& e : base.entries) e.flags = 0;
  }
  PaletteFileContents parsed = ParsePaletteFileContents(bytes, base, HasColorTableName(fileName));
  if (!fresh) fresh = std::make_shared<LogPalette>();
  *fresh = parsed.palette;
  AppPalette() = std::move(fresh);
  if (!parsed.Damaged()) return {};
  return std::filesystem::path(fileName).filename().string() + ": " + parsed.damage;
}

PaletteEntries ParseLutPaletteFile(const std::vector<uint8_t>& bytes) {
  PaletteEntries out{};
  size_t size = bytes.size();
  // An empty file holds no table: read, it would turn every colour black.
  if (size == 0) throw EInOutError(ioReadPastEnd, "Read beyond end of file");
  if (size == 768 || size == 800 || size == 970) {
    const uint8_t* planes = bytes.data() + (size - 768);
    for (int i = 0; i < 256; ++i) out[i] = PaletteEntry{planes[i], planes[256 + i], planes[512 + i], 0};
    return out;
  }
  uint8_t red[256] = {}, green[256] = {}, blue[256] = {};
  bool wide = false, inNumber = false, inComment = false;
  uint32_t number = 0;  // wraps like the 32-bit counter it stands for
  int field = 0;
  uint8_t index = 0;
  auto take = [&](uint32_t value) {
    uint8_t v = static_cast<uint8_t>(wide ? value / 256 : value);
    switch (field) {
      case 0:
        index = static_cast<uint8_t>(value);
        break;
      case 1:
        red[index] = v;
        break;
      case 2:
        green[index] = v;
        break;
      case 3:
        blue[index] = v;
        break;
    }
    field = (field + 1) % 4;
  };
  for (uint8_t c : bytes) {
    if (inComment) {
      if (c == '\r' || c == '\n') inComment = false;
      continue;
    }
    if (c >= '0' && c <= '9') {
      number = inNumber ? number * 10u + static_cast<uint32_t>(c - '0') : static_cast<uint32_t>(c - '0');
      inNumber = true;
      continue;
    }
    if (inNumber) {
      take(number);
      inNumber = false;
    }
    if (c == '*')
      inComment = true;
    else if (c == 'L' || c == 'l')
      wide = true;
    else if (c == 'S' || c == 's')
      wide = false;
  }
  // A file that ends right after a digit still completes its number: the last group of a
  // table written without a final line end is not lost.
  if (inNumber) take(number);
  for (int i = 0; i < 256; ++i) out[i] = PaletteEntry{red[i], green[i], blue[i], 0};
  return out;
}

void LoadLutPaletteFile(const std::string& fileName) {
  struct stat st {};
  if (::stat(fileName.c_str(), &st) != 0) return;
  PaletteEntries entries = ParseLutPaletteFile(ReadPaletteBytes(fileName));
  PaletteHandle& palette = AppPalette();
  if (!palette) return;
  palette->count = 256;
  palette->entries = entries;
}

std::string JascPaletteText(const PaletteEntries& entries) {
  std::string text = "JASC-PAL\r\n0100\r\n256\r\n";
  for (const PaletteEntry& e : entries)
    text += std::to_string(e.red) + ' ' + std::to_string(e.green) + ' ' + std::to_string(e.blue) + "\r\n";
  return text;
}

void SavePaletteFile(const std::string& fileName, const PaletteEntries& entries) {
  const std::string text = JascPaletteText(entries);
  WriteFileAtomically(fileName, text.data(), text.size());
}

std::string UserDefaultPaletteFile() {
  return JoinFsPath(JoinFsPath(DataFolder(), "Marrowfine/Tessarine"), "Default.pal");
}

std::string DefaultPaletteFileToLoad(const std::string& programFolder) {
  struct stat st {};
  for (const std::string& name : {UserDefaultPaletteFile(), JoinFsPath(programFolder, "Default.pal")})
    if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return name;
  return {};
}

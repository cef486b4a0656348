/*
 * Builds icon pictures with known pixels, writes them as ICO bytes or through a Pillow script, and
 * judges what a conversion made of them. Fixtures are built once on first use and shared as
 * constants. Matrix gathers cells, has one Python run read their files, and hands the parsed
 * result to the check stored in the cell. The checks return an empty string for success and
 * otherwise a message, which lets Join and Both chain them. Pixels are compared as ARGB values
 * together with a kind that says how a mask treats them.
 */
#include "tests/publish/road_matrix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "tests/formats/icon_fixtures.h"
#include "tests/formats/masked_icon_pictures.h"
#include "tests/support/json_value.h"

namespace road_matrix {

namespace {

// Colours are 0xRRGGBB. Black and white are among them, so a 4-bit table made from this list
// already holds both colours that masked pixels need.
constexpr uint32_t kStandard16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                      0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// n distinct colours, none black, white, grey paper, the hidden or the flat colour.
std::vector<uint32_t> RandomColours(int n, uint32_t seed) {
  std::vector<uint32_t> out;
  std::set<uint32_t> seen = {0x000000, 0xFFFFFF, 0x808080, kHidden, kFlat};
  uint32_t s = seed;
  while (int(out.size()) < n) {
    s = s * 1664525u + 1013904223u;
    // The low bits of a generator modulo 2^32 repeat after short periods, so the colour is taken
    // from bits 8 to 31.
    const uint32_t rgb = (s >> 8) & 0xFFFFFF;
    if (seen.insert(rgb).second) out.push_back(rgb);
  }
  return out;
}

// Pixels start as Opaque with an argb of 0, which has no alpha; a fixture has to write them all
// before its picture is consistent.
Picture Blank(int w, int h, int bpp) {
  Picture p;
  p.w = w, p.h = h, p.bpp = bpp;
  p.argb.assign(size_t(w) * size_t(h), 0);
  p.kind.assign(size_t(w) * size_t(h), Px::Opaque);
  return p;
}

// Keeps kind and argb in step. Opaque forces alpha to 255, Clear and Invert ignore `rgb` and store
// black or white with alpha 0, and Soft expects `rgb` to carry its alpha in the top byte.
void Set(Picture& p, int x, int y, Px kind, uint32_t rgb = 0) {
  const size_t i = size_t(y) * size_t(p.w) + size_t(x);
  p.kind[i] = kind;
  switch (kind) {
    case Px::Opaque:
      p.argb[i] = 0xFF000000u | rgb;
      break;
    case Px::Clear:
      p.argb[i] = 0;
      break;
    case Px::Invert:
      p.argb[i] = 0x00FFFFFFu;
      break;
    case Px::Soft:
      p.argb[i] = rgb;
      break;
  }
}

// A picture of `colours` used in turn, with 4 x 4 inverting pixels at (4, 4) and transparent
// ones at (4, 10): next to every kind of pixel, so a fault at a mask's edge shows.
Picture MaskedPicture(int size, int bpp, const std::vector<uint32_t>& colours) {
  Picture p = Blank(size, size, bpp);
  size_t next = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      if (x >= 4 && x < 8 && y >= 4 && y < 8)
        Set(p, x, y, Px::Invert);
      else if (x >= 4 && x < 8 && y >= 10 && y < 14)
        Set(p, x, y, Px::Clear);
      else
        Set(p, x, y, Px::Opaque, colours[next++ % colours.size()]);
    }
  return p;
}

Fixture Make(std::string name, std::vector<Picture> images) {
  Fixture f;
  f.name = std::move(name);
  f.images = std::move(images);
  // Soft pixels do not count as masked; a picture with partial alpha sets the flag through its
  // Clear or Invert pixels.
  for (const Picture& p : f.images)
    for (Px k : p.kind) f.masked = f.masked || k == Px::Clear || k == Px::Invert;
  return f;
}

using fixtures::PutU16;
using fixtures::PutU32;

// One image's bitmap: header, table, XOR rows bottom up, AND rows.
std::vector<uint8_t> IconBitmap(const Picture& p) {
  std::vector<uint32_t> table;
  const int bpp = p.bpp;
  if (bpp <= 8) {
    // Entries follow the order in which colours first appear. With 200 colours, black and white
    // bring the table to 202 and zeros pad it to 256; 254 colours plus these two fill it exactly;
    // 16 colours in a 4-bit table leave no room for either.
    for (size_t i = 0; i < p.argb.size(); ++i)
      if (p.kind[i] == Px::Opaque && std::find(table.begin(), table.end(), p.argb[i] & 0xFFFFFF) == table.end())
        table.push_back(p.argb[i] & 0xFFFFFF);
    // Masked pixels take black and white where the table has room; a full table gives them
    // its first entry, as a table of the picture's own colours does.
    for (uint32_t mask : {0x000000u, 0xFFFFFFu})
      if (int(table.size()) < (1 << bpp) && std::find(table.begin(), table.end(), mask) == table.end())
        table.push_back(mask);
    table.resize(size_t(1) << bpp, 0);
  }
  // The search returns the first match, so padding zeros at the end do not displace an earlier
  // black. In a full table without black or white, masked pixels fall back to entry 0 and the AND
  // mask alone marks them.
  auto index = [&](size_t i) -> int {
    uint32_t rgb = p.argb[i] & 0xFFFFFF;
    if (p.kind[i] == Px::Clear) rgb = 0;
    if (p.kind[i] == Px::Invert) rgb = 0xFFFFFF;
    const auto at = std::find(table.begin(), table.end(), rgb);
    return at == table.end() ? 0 : int(at - table.begin());
  };
  // Rows are padded to 4 bytes. A 48-pixel row needs 6 bytes of AND bits and gets (48 + 31) / 32 *
  // 4 = 8; a 16-pixel row at 4 bits takes 8 bytes of XOR data.
  const int xorRow = (p.w * bpp + 31) / 32 * 4, andRow = (p.w + 31) / 32 * 4;
  std::vector<uint8_t> out;
  // The height field is doubled because an icon's bitmap counts the XOR and AND rows together.
  for (uint32_t v : {40u, uint32_t(p.w), uint32_t(2 * p.h)}) PutU32(out, v);
  PutU16(out, 1);
  PutU16(out, uint32_t(bpp));
  for (uint32_t v : {0u, uint32_t(p.h * (xorRow + andRow)), 0u, 0u, 0u, 0u}) PutU32(out, v);
  // Table entries are stored blue, green, red and a zero byte, while the colours in memory are
  // 0xRRGGBB.
  for (uint32_t rgb : table) out.insert(out.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0});
  for (int y = p.h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(size_t(xorRow), 0);
    for (int x = 0; x < p.w; ++x) {
      const size_t i = size_t(y) * size_t(p.w) + size_t(x);
      if (bpp == 32) {
        const uint32_t c = p.argb[i];
        // A Clear pixel keeps its colour bytes under alpha 0. That is how a hidden colour gets
        // into the file, where a converter that ignores alpha would bring it to light.
        const uint32_t rgb = p.kind[i] == Px::Invert ? 0xFFFFFF : c & 0xFFFFFF;
        const uint8_t a = p.kind[i] == Px::Clear || p.kind[i] == Px::Invert ? 0 : uint8_t(c >> 24);
        row[size_t(4 * x)] = uint8_t(rgb), row[size_t(4 * x + 1)] = uint8_t(rgb >> 8);
        row[size_t(4 * x + 2)] = uint8_t(rgb >> 16), row[size_t(4 * x + 3)] = a;
      } else if (bpp == 8) {
        row[size_t(x)] = uint8_t(index(i));
      } else {
        // Two pixels share a byte, the even x in the high half, so the row has to start zeroed for
        // the OR to work.
        row[size_t(x / 2)] |= uint8_t(x % 2 ? index(i) : index(i) << 4);
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  for (int y = p.h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(size_t(andRow), 0);
    // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1. Soft pixels
    // leave their bit at 0, since their alpha describes them.
    for (int x = 0; x < p.w; ++x)
      if (p.KindAt(x, y) == Px::Clear || p.KindAt(x, y) == Px::Invert) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::string At(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// Writes colour, then alpha in decimal: 0x80FF0000 becomes "FF0000/128". The longest text is 10
// characters, which fits the buffer with its terminator.
std::string Argb(uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06X/%u", c & 0xFFFFFF, c >> 24);
  return text;
}

// Counts the pixels a rule finds wrong; the message names how many and the first.
struct Tally {
  std::string what;
  int count = 0;
  std::string first;
  // Keeps the place and detail of the first fault and just counts later ones, so a wholly wrong
  // picture still gives a one-line message.
  void Wrong(int x, int y, const std::string& detail) {
    if (count++ == 0) first = At(x, y) + " " + detail;
  }
  std::string Text() const { return count == 0 ? "" : what + ": " + std::to_string(count) + " pixels, first " + first; }
};

// Empty parts are dropped without leaving a separator, so the result is empty exactly when all
// parts are; callers rely on this to mean success.
std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts)
    if (!p.empty()) out += (out.empty() ? "" : "; ") + p;
  return out;
}

// `bytesPer` is 1, 3 or 4, with two digits to a byte. Digits left over at the end are ignored, and
// text that is not hexadecimal makes std::stoul throw.
std::vector<uint32_t> HexPixels(const std::string& hex, int bytesPer) {
  std::vector<uint32_t> out;
  const size_t step = size_t(bytesPer) * 2;
  out.reserve(hex.size() / step);
  for (size_t i = 0; i + step <= hex.size(); i += step) {
    const uint32_t v = uint32_t(std::stoul(hex.substr(i, step), nullptr, 16));
    // RGBA -> ARGB; RGB stays.
    out.push_back(bytesPer == 4 ? (v >> 8) | (v & 0xFF) << 24 : v);
  }
  return out;
}

// Pillow's view is filled for all images. The file's own bitmap fields are filled only when the
// reader gives an `own` part that is not PNG; readers of xorRgb, alpha and andBit must therefore
// look at `own` or test for an empty vector first.
ReadImage ParseImage(const JsonValue& j) {
  ReadImage r;
  r.w = j["w"].toInt(), r.h = j["h"].toInt();
  r.pil = HexPixels(j["rgba"].toString(), 4);
  const JsonValue& own = j["own"];
  if (!own.isNull() && !own["png"].toBool()) {
    r.own = true;
    r.bpp = own["bpp"].toInt();
    r.table = own["table"].toInt();
    // Above 8 bits there is no table to lack black, so the flag is set and black is then demanded
    // under transparent pixels.
    r.tableHasBlack = r.bpp > 8 || own["black"].toBool();
    // An icon's directory entry holds planes and bit count in the two fields where a cursor's
    // holds the hot spot, so this pair serves both HotSpotsAtOrigin and
    // IconEntriesGivePlanesAndBits.
    r.hotX = own["hot"][0].toInt(), r.hotY = own["hot"][1].toInt();
    r.resourceKind = own["kind"].toInt();
    r.xorRgb = HexPixels(own["xor"].toString(), 3);
    for (uint32_t a : HexPixels(own["alpha"].toString(), 1)) r.alpha.push_back(uint8_t(a));
    for (char c : own["and"].toString()) r.andBit.push_back(c == '1');
  } else if (!own.isNull()) {
    r.resourceKind = own["kind"].toInt();
  }
  return r;
}

}  // namespace

// Counts distinct colours of Opaque pixels, leaving out masked and Soft ones.
int Picture::Colours() const {
  std::set<uint32_t> seen;
  for (size_t i = 0; i < argb.size(); ++i)
    if (kind[i] == Px::Opaque) seen.insert(argb[i] & 0xFFFFFF);
  return int(seen.size());
}

const Fixture& Flat() {
  static const Fixture f = [] {
    Picture p = Blank(48, 48, 8);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) Set(p, x, y, Px::Opaque, kFlat);
    return Make("flat", {p});
  }();
  return f;
}

// All 16 table entries go to picture colours, so the transparent columns at x < 3 have no black of
// their own to point to.
const Fixture& Full16() {
  static const Fixture f = [] {
    const std::vector<uint32_t> colours = RandomColours(16, 16);
    Picture p = Blank(32, 32, 4);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Uneven use, so one colour is the least used.
        const int i = (x * 7 + y * 3) % 31 % 16;
        Set(p, x, y, x < 3 ? Px::Clear : Px::Opaque, colours[size_t(i)]);
      }
    return Make("full16", {p});
  }();
  return f;
}

const Fixture& Mask16() {
  static const Fixture f = [] {
    std::vector<uint32_t> colours(std::begin(kStandard16), std::end(kStandard16));
    return Make("mask16", {MaskedPicture(16, 4, colours)});
  }();
  return f;
}

const Fixture& Random200() {
  static const Fixture f = Make("r200", {MaskedPicture(32, 8, RandomColours(200, 200))});
  return f;
}

// The largest count that still leaves room for black and white in a table of 256.
const Fixture& Random254() {
  static const Fixture f = Make("r254", {MaskedPicture(32, 8, RandomColours(254, 254))});
  return f;
}

// Takes its pictures through the other fixtures' functions, which build them on demand, so the
// order of first use does not matter. The images differ in both size and depth.
const Fixture& TwoImages() {
  static const Fixture f = Make("two", {Mask16().images[0], Random200().images[0]});
  return f;
}

const Fixture& Disc() {
  static const Fixture f = [] {
    Picture p = Blank(48, 48, 32);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        // The centre lies between pixels 23 and 24. Coverage falls from 1 to 0 as the distance
        // goes from 17.5 to 18.5; at a distance of 18 it is 0.5, and the alpha rounds to 128.
        const double cover = std::clamp(18.5 - std::hypot(x - 23.5, y - 23.5), 0.0, 1.0);
        const int a = int(std::lround(255 * cover));
        const size_t i = size_t(y) * 48 + size_t(x);
        // Kind and argb are written directly because Set would store 0 for a Clear pixel and lose
        // the hidden colour.
        p.kind[i] = a == 0 ? Px::Clear : a == 255 ? Px::Opaque : Px::Soft;
        p.argb[i] = a == 0 ? kHidden : uint32_t(a) << 24 | kDiscBlue;
      }
    return Make("disc", {p});
  }();
  return f;
}

const Fixture& Random256() {
  static const Fixture f = [] {
    // Shades close enough for a quantiser to merge: each of 256 on 4 pixels.
    const std::vector<uint32_t> colours = masked::Shades(256);
    Picture p = Blank(32, 32, 32);
    // 5 and 256 share no factor, so any 256 pixels in a row use all the shades once, and
    // neighbours get shades five places apart.
    for (int i = 0; i < 32 * 32; ++i) Set(p, i % 32, i / 32, Px::Opaque, colours[size_t((i * 5) % 256)]);
    return Make("r256", {p});
  }();
  return f;
}

// Two dark colours in a checkerboard between a transparent band on top and an inverting one below.
// The table has room for black and white, so both bands get their proper XOR colours.
const Fixture& TwoDark() {
  static const Fixture f = [] {
    Picture p = Blank(32, 32, 4);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        if (y < 4)
          Set(p, x, y, Px::Clear);
        else if (y >= 28)
          Set(p, x, y, Px::Invert);
        else
          Set(p, x, y, Px::Opaque, (x + y) % 2 ? 0x800000u : 0x000080u);
      }
    return Make("twodark", {p});
  }();
  return f;
}

const Fixture& Ring() {
  static const Fixture f = [] {
    Picture p = Blank(32, 32, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const double d = std::hypot(x - 15.5, y - 15.5);
        const size_t i = size_t(y) * 32 + size_t(x);
        // The ring is Soft in the fixture's terms: partial alpha, here the faintest there is.
        p.kind[i] = d < 12 ? Px::Opaque : d < 14 ? Px::Soft : Px::Clear;
        // Alpha 1 separates a test for zero alpha from one with a threshold: the ring must count
        // as partly visible although it is almost clear.
        p.argb[i] = d < 12 ? 0xFF000000u | kDiscBlue : d < 14 ? 0x01000000u | kDiscBlue : kHidden;
      }
    return Make("ring", {p});
  }();
  return f;
}

// Bitmaps are built first because the directory, which comes before them, needs their sizes and
// offsets.
std::vector<uint8_t> IconFile(const Fixture& f) {
  std::vector<std::vector<uint8_t>> bitmaps;
  for (const Picture& p : f.images) bitmaps.push_back(IconBitmap(p));
  std::vector<uint8_t> out;
  PutU16(out, 0);
  PutU16(out, 1);
  PutU16(out, uint32_t(f.images.size()));
  // Data starts after the 6-byte header and 16 bytes per entry, so at 38 for two images. The
  // bitmaps must be appended in the same order as the entries for the offsets to hold.
  uint32_t offset = 6 + 16 * uint32_t(f.images.size());
  for (size_t i = 0; i < f.images.size(); ++i) {
    const Picture& p = f.images[i];
    // Sizes are single bytes, so 256 is stored as 0, which the format reads as 256.
    out.insert(out.end(), {uint8_t(p.w & 0xFF), uint8_t(p.h & 0xFF), uint8_t(p.bpp == 4 ? 16 : 0), 0});
    PutU16(out, 1);
    PutU16(out, uint32_t(p.bpp));
    PutU32(out, uint32_t(bitmaps[i].size()));
    PutU32(out, offset);
    offset += uint32_t(bitmaps[i].size());
  }
  for (const auto& b : bitmaps) out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Bytes go out as red, green, blue, alpha, row by row from the top, unlike the bottom-up rows of
// IconBitmap.
std::vector<uint8_t> RawRgba(const Picture& p) {
  std::vector<uint8_t> raw;
  raw.reserve(p.argb.size() * 4);
  for (uint32_t c : p.argb) raw.insert(raw.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)});
  return raw;
}

std::string Hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFF);
  return text;
}

namespace {

const std::string kReader = std::string(TESS_SOURCE_DIR) + "/tests/publish/road_matrix_read.py";

// Escapes quotes and backslashes but not control characters, so paths and names passed here must
// not contain line breaks.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// One Pillow run over the request; the answer's text.
std::string RunReader(const TempDir& dir, const std::string& request, std::string* failure) {
  // The counter gives each run its own request and answer files, so an earlier answer in the same
  // folder cannot be taken for the new one.
  static int runs = 0;
  const std::string stem = dir.File("matrix" + std::to_string(++runs));
  WriteText(stem + ".request.json", request);
  const auto [code, text] =
      RunCommandJoined(QuotedCommand("/usr/bin/python3", {kReader, stem + ".request.json", stem + ".answer.json"}));
  if (code != 0) {
    *failure = "the Pillow reader failed: " + text;
    return "";
  }
  const std::vector<uint8_t> bytes = ReadBytes(stem + ".answer.json");
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Puts the raw pixels beside the target as `file`.rgba and asks for all pictures in a single
// Python run.
void WritePictures(const TempDir& dir, const std::vector<std::pair<std::string, const Picture*>>& pictures) {
  std::string request = "{\"write\": [";
  for (size_t i = 0; i < pictures.size(); ++i) {
    const auto& [file, p] = pictures[i];
    WriteBytes(file + ".rgba", RawRgba(*p));
    request += std::string(i ? ", " : "") + "{\"file\": " + Quoted(file) + ", \"w\": " + std::to_string(p->w) +
               ", \"h\": " + std::to_string(p->h) + ", \"rgba\": " + Quoted(file + ".rgba") + "}";
  }
  request += "]}";
  std::string failure;
  RunReader(dir, request, &failure);
  // ASSERT_EQ leaves this function but not the calling test, so the caller goes on even when no
  // picture was written.
  ASSERT_EQ(failure, "");
}

// Records a cell that has no file to read; Check reports it with the others and adds it to the
// failing count.
void Matrix::Failed(const std::string& name, const std::string& why) { early_.emplace_back(name, why); }

// Early failures are reported before anything can return. The files named in the cells must exist
// by now, since they are all read together here.
void Matrix::Check(const TempDir& dir) {
  for (const auto& [name, why] : early_) ADD_FAILURE() << road_ << " x " << name << ": " << why;
  if (cells_.empty()) return;
  std::string request = "{\"read\": [";
  for (size_t i = 0; i < cells_.size(); ++i)
    request += std::string(i ? ", " : "") + "{\"file\": " + Quoted(cells_[i].file) +
               ", \"kind\": " + Quoted(cells_[i].kind) + "}";
  request += "]}";
  std::string failure;
  const std::string answer = RunReader(dir, request, &failure);
  ASSERT_EQ(failure, "");
  const JsonValue all = JsonValue::Parse(answer);
  int failing = 0;
  for (const Cell& cell : cells_) {
    // Answers are looked up by file name, so cells need different files unless they are meant to
    // judge the same one.
    const JsonValue& j = all[cell.file];
    ReadFile read;
    read.error = j.isNull() ? "not read" : j["error"].toString();
    read.format = j["format"].toString();
    read.mode = j["mode"].toString();
    read.table = j["table"].toInt();
    for (size_t i = 0; i < j["images"].size(); ++i) read.images.push_back(ParseImage(j["images"][i]));
    // The cell's check runs only on a file that was read, so it need not look at `error` itself.
    const std::string problem = read.error.empty() ? cell.check(read) : "unreadable: " + read.error;
    if (!problem.empty()) {
      ++failing;
      ADD_FAILURE() << road_ << " x " << cell.name << ": " << problem;
    }
  }
  std::printf("[ matrix   ] %s: %zu cells, %d failing\n", road_.c_str(), size(), failing + int(early_.size()));
}

// Compares two views of the output: `got` is what Pillow shows, while xorRgb and andBit are what
// the bitmap itself stores. `keeps` says which losses the conversion is allowed. The size test
// comes first because the loops index the output by the source's coordinates.
std::string SameImage(const Picture& src, const ReadImage& out, const Keeps& keeps) {
  if (out.w != src.w || out.h != src.h)
    return "size " + std::to_string(out.w) + "x" + std::to_string(out.h) + ", not " + std::to_string(src.w) + "x" +
           std::to_string(src.h);
  // The hidden colour is looked for only where the fixture hides it.
  bool hides = false;
  for (size_t i = 0; i < src.argb.size(); ++i)
    hides = hides || (src.kind[i] == Px::Clear && (src.argb[i] & 0xFFFFFF) == kHidden);
  Tally colour{"opaque pixels recoloured"}, opaque{"opaque pixels made see-through"},
      clear{"transparent pixels not kept"}, invert{"inverting pixels not white under AND 1"},
      soft{"soft alpha not kept"}, paper{"masked pixels not in the paper colour"}, hidden{"hidden colour shows"},
      own{"the bitmap's own colours differ from what Pillow shows"};
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      const uint32_t want = src.At(x, y), got = out.Pil(x, y);
      const size_t i = out.At(x, y);
      const bool andBit = out.own && out.andBit[i];
      const uint32_t xorRgb = out.own ? out.xorRgb[i] : 0;
      if (hides && (got >> 24) != 0 && (got & 0xFFFFFF) == kHidden) hidden.Wrong(x, y, Argb(got));
      switch (src.KindAt(x, y)) {
        case Px::Opaque:
          // When the paper colour becomes transparent, an opaque source pixel of that colour is
          // expected to vanish, so alpha 0 is the right result and the usual opaque rules are
          // skipped.
          if (keeps.paperClear && (want & 0xFFFFFF) == keeps.paper) {
            if ((got >> 24) != 0) clear.Wrong(x, y, "an opaque pixel of the paper colour: " + Argb(got));
            break;
          }
          if ((got >> 24) != 255) opaque.Wrong(x, y, Argb(got));
          if (keeps.colours && (got & 0xFFFFFF) != (want & 0xFFFFFF))
            colour.Wrong(x, y, "want " + Hex(want) + " got " + Hex(got));
          // Below 32 bits an opaque pixel needs AND 0 and an XOR colour equal to Pillow's, which
          // catches a mask or table that Pillow's rendering would not reveal.
          if (out.own && out.bpp < 32 && (andBit || xorRgb != (got & 0xFFFFFF)))
            own.Wrong(x, y, "AND " + std::to_string(andBit) + " XOR " + Hex(xorRgb));
          break;
        case Px::Clear:
        case Px::Invert: {
          const bool inverting = src.KindAt(x, y) == Px::Invert;
          // Without transparency, masked pixels must be filled with opaque paper colour; leftover
          // alpha is as wrong as a different colour.
          if (!keeps.transparency) {
            if (got != (0xFF000000u | keeps.paper)) paper.Wrong(x, y, Argb(got));
            break;
          }
          Tally& t = inverting ? invert : clear;
          // Output without a mask of its own below 32 bits cannot be held to inversion here, so
          // clear is enough. Alpha 0 and 1 both pass.
          if (inverting && keeps.invertingClear && (!out.own || out.bpp == 32)) {
            if ((got >> 24) > 1) t.Wrong(x, y, Argb(got));
            break;
          }
          if ((got >> 24) != 0) t.Wrong(x, y, Argb(got));
          // A table without black (a full table of the picture's own colours, as the fixture's
          // is) marks its transparent pixels by the mask alone.
          const bool xorKept = inverting ? xorRgb == 0xFFFFFF : xorRgb == 0 || !out.tableHasBlack;
          if (out.own && out.bpp < 32 && (!andBit || !xorKept))
            t.Wrong(x, y, "AND " + std::to_string(andBit) + " XOR " + Hex(xorRgb));
          // Reached by 32-bit output only when invertingClear is off; the inversion must then
          // survive as AND 1 over white, besides the zero alpha tested above.
          if (out.own && out.bpp == 32 && inverting && (!andBit || xorRgb != 0xFFFFFF))
            t.Wrong(x, y, "AND " + std::to_string(andBit) + " XOR " + Hex(xorRgb));
          break;
        }
        case Px::Soft:
          // Compares all four channels, so a changed colour under the right alpha fails too.
          if (keeps.softAlpha && got != want) soft.Wrong(x, y, "want " + Argb(want) + " got " + Argb(got));
          break;
      }
    }
  return Join({colour.Text(), opaque.Text(), clear.Text(), invert.Text(), soft.Text(), paper.Text(), hidden.Text(),
               own.Text()});
}

// Images are paired by position, so a changed order shows up as size or colour faults. The counts
// must agree before the loop may index both lists.
std::string SameFile(const Fixture& src, const ReadFile& out, const Keeps& keeps) {
  if (out.images.size() != src.images.size())
    return std::to_string(out.images.size()) + " images, not " + std::to_string(src.images.size());
  std::vector<std::string> problems;
  for (size_t i = 0; i < src.images.size(); ++i) {
    const std::string p = SameImage(src.images[i], out.images[i], keeps);
    if (!p.empty()) problems.push_back("image " + std::to_string(i) + ": " + p);
  }
  return Join(problems);
}

// The first output seen for a source colour becomes its expected one. If red turns to dark red
// everywhere the check passes, and so do two colours merged into one; red written as two shades
// fails.
std::string OneColourPerColour(const Picture& src, const ReadImage& out) {
  if (out.w != src.w || out.h != src.h) return "size changed";
  std::map<uint32_t, uint32_t> became;
  Tally split{"one colour written as several (dithered)"};
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      if (src.KindAt(x, y) != Px::Opaque) continue;
      const uint32_t from = src.At(x, y) & 0xFFFFFF, to = out.Pil(x, y) & 0xFFFFFF;
      const auto [at, inserted] = became.emplace(from, to);
      if (!inserted && at->second != to) split.Wrong(x, y, Hex(from) + " as " + Hex(at->second) + " and " + Hex(to));
    }
  return split.Text();
}

// Needs no source picture, so it also works after a resize: any exact kFlat pixel must still be
// opaque.
std::string StaysFlat(const ReadImage& out) {
  Tally t{"the flat colour changed"};
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x)
      if (out.Pil(x, y) != (0xFF000000u | kFlat)) t.Wrong(x, y, Argb(out.Pil(x, y)));
  return t.Text();
}

std::string HotSpotsAtOrigin(const ReadFile& r) {
  std::string out;
  for (size_t i = 0; i < r.images.size(); ++i) {
    const ReadImage& image = r.images[i];
    if (image.hotX != 0 || image.hotY != 0)
      out = Both(out, "image " + std::to_string(i) + "'s hot spot is " + std::to_string(image.hotX) + "," +
                          std::to_string(image.hotY) + ", not 0,0");
  }
  return out;
}

// Type 1 marks an icon file. PNG images are held to that type alone, because their bit count is
// not parsed.
std::string IconEntriesGivePlanesAndBits(const ReadFile& r) {
  std::string out;
  for (size_t i = 0; i < r.images.size(); ++i) {
    const ReadImage& image = r.images[i];
    const std::string which = "image " + std::to_string(i);
    if (image.resourceKind != 1) out = Both(out, which + " is in a file of type " + std::to_string(image.resourceKind));
    if (image.own && (image.hotX != 1 || image.hotY != image.bpp))
      out = Both(out, which + "'s entry gives planes " + std::to_string(image.hotX) + " and bit count " +
                          std::to_string(image.hotY) + ", not 1 and " + std::to_string(image.bpp));
  }
  return out;
}

std::string Both(const std::string& a, const std::string& b) { return Join({a, b}); }

// Ignores pixels with alpha 0, where the hidden colour may remain; the slightest alpha above that
// makes it a fault.
std::string NoHiddenColour(const ReadImage& out) {
  Tally t{"hidden colour shows"};
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x)
      if ((out.Pil(x, y) >> 24) != 0 && (out.Pil(x, y) & 0xFFFFFF) == kHidden) t.Wrong(x, y, Argb(out.Pil(x, y)));
  return t.Text();
}

std::string DiscKept(const ReadImage& out, bool softAlpha, bool masked) {
  // The disc's radius is 18/48 of the side; sampled places well inside and well outside it,
  // beyond the reach of a kernel's lobes (two source pixels) and the soft edge.
  const double cx = out.w / 2.0, cy = out.h / 2.0, r = 18.0 / 48.0 * out.w;
  // Scales with enlargement but not below 4 pixels. A side of 48 gives radius 18 and margin 4, so
  // pixels nearer than 14 must be blue and those beyond 22 clear; a side of 96 gives radius 36 and
  // margin 7.
  const double margin = 3.0 * std::max(1.0, out.w / 48.0) + 1.0;
  Tally outside{"pixels outside the disc not transparent"}, inside{"pixels inside the disc not opaque blue"},
      edge{"no soft edge kept"}, dark{"edge pixels off the disc's colour"};
  int softs = 0;
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) {
      const uint32_t c = out.Pil(x, y);
      // Measures from the pixel's middle, hence the 0.5, to match a centre at half the width.
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      if (d > r + margin) {
        if ((c >> 24) != 0) outside.Wrong(x, y, Argb(c));
        // The andBit test for emptiness guards images without a bitmap of their own, which have no
        // mask to index.
        if (masked && !out.andBit.empty() && !out.andBit[out.At(x, y)]) outside.Wrong(x, y, "AND 0");
      } else if (d < r - margin) {
        if (c != (0xFF000000u | kDiscBlue)) inside.Wrong(x, y, Argb(c));
      } else {
        const uint32_t a = c >> 24;
        if (a > 0 && a < 255) ++softs;
        // A soft pixel keeps the disc's colour (weighted by alpha), not one darkened or tinted
        // by what the clear pixels hide.
        const int diff = std::max({std::abs(int(c >> 16 & 0xFF) - 0x1E), std::abs(int(c >> 8 & 0xFF) - 0x78),
                                   std::abs(int(c & 0xFF) - 0xDC)});
        if (a > 0 && diff > 40) dark.Wrong(x, y, Argb(c));
      }
    }
  // No single pixel is to blame for a missing soft edge, so (0,0) merely fills the place in the
  // message.
  if (softAlpha && softs == 0) edge.Wrong(0, 0, "every edge pixel is opaque or clear");
  return Join({outside.Text(), inside.Text(), edge.Text(), dark.Text(), NoHiddenColour(out)});
}

}  // namespace road_matrix

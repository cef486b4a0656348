/*
 * Computes icon and animated-cursor files in memory, and gives a second reading of picture files
 * by running PIL on them. The icon builders fill a BmpImage with pixels and turn it into an entry
 * or a file through the fixtures helpers. The animated file is put together from the inside out,
 * since a chunk's size stands before its body and must be known first. The PIL readers write a
 * small script beside the picture, run it and parse the numbers it prints, so that folder must be
 * writable.
 */
#include "tests/browse/preview_fixtures.h"

#include <sstream>

#include "tests/support/test_support.h"

namespace previews {

using fixtures::BmpImage;
using fixtures::Entry;
using fixtures::PutU32;

namespace {

// Up to 8 bits a pixel value is a palette index: at 4 bits, x = 5 and y = 3 give (5 + 6) % 16 =
// 11. At 24 and 32 bits it is the colour itself, with alpha in the top byte at 32.
BmpImage Patterned(int size, int bits) {
  BmpImage b(size, size, bits);
  if (bits == 1) b.palette = {{0, 0, 0}, {255, 255, 255}};
  // The components wrap at 256, so entry 7 starts with 259 - 256 = 3. As 37 is odd, no two of the
  // 256 entries share a first component.
  if (bits == 4 || bits == 8)
    for (int i = 0; i < (1 << bits); ++i)
      b.palette.push_back({uint8_t(i * 37), uint8_t(i * 91 + 7), uint8_t(255 - i * 53)});
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint32_t v = 0;
      if (bits <= 8)
        v = uint32_t(x + 2 * y) % (1u << bits);
      else if (bits == 24)
        v = uint32_t((x * 9) % 256) << 16 | uint32_t((y * 9) % 256) << 8 | uint32_t((x + y) % 256);
      else
        v = uint32_t((x * 16 + y * 3) % 256) << 24 | uint32_t((x * 8) % 256) << 16 | uint32_t(y * 7 % 256) << 8 | 99;
      b.pixels.push_back(v);
      b.andBits.push_back((x + y) % 5 == 0 ? 1 : 0);
    }
  return b;
}

// Copies exactly four bytes, so a shorter name needs its padding written out, as in "seq ".
void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// The size counts the body without the padding byte: a 5-byte body is stored with size 5 and takes
// 4 + 4 + 5 + 1 = 14 bytes.
void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
  PutId(out, id);
  PutU32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
}

std::vector<uint8_t> Dwords(const std::vector<uint32_t>& v) {
  std::vector<uint8_t> out;
  for (uint32_t x : v) PutU32(out, x);
  return out;
}

}  // namespace

std::vector<Entry> EveryDepthEntries() {
  std::vector<Entry> entries;
  const std::pair<int, int> kinds[] = {{16, 1}, {20, 4}, {24, 8}, {28, 24}, {32, 32}};
  for (const auto& [size, bits] : kinds) entries.push_back(fixtures::MakeEntry(Patterned(size, bits)));
  // Colours stay below 256 (47 * 5 = 235), but alpha wraps: the last pixel has 235 + 47 = 282,
  // stored as 26.
  std::vector<uint32_t> argb;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x)
      argb.push_back(uint32_t((x * 5 + y) % 256) << 24 | uint32_t(x * 5) << 16 | uint32_t(y * 5) << 8 | 200);
  Entry png;
  png.data = fixtures::PngBytes(48, 48, argb);
  png.width = png.height = 48;
  png.word1 = 1;
  png.word2 = 32;
  entries.push_back(png);
  return entries;
}

std::vector<uint8_t> SolidIcon(int size, uint32_t colour, uint16_t type) {
  BmpImage b(size, size, 24);
  b.pixels.assign(size_t(size) * size, colour);
  return fixtures::IconFile(type, {fixtures::MakeEntry(b)});
}

std::vector<uint8_t> AniFile(const AniSpec& spec) {
  std::vector<uint8_t> body;
  PutId(body, "ACON");
  if (!spec.info.empty()) {
    std::vector<uint8_t> list;
    PutId(list, "INFO");
    for (const std::string& id : spec.info) PutChunk(list, id.c_str(), {'a', 'b', 'c', 0});
    PutChunk(body, "LIST", list);
  }
  std::vector<uint8_t> header;
  // Nine dwords make up the 36 bytes that the first one states. The step count comes straight from
  // the spec, unchecked against the frames or the seq list.
  for (uint32_t v : {36u, uint32_t(spec.frames.size()), spec.steps, 0u, 0u, 0u, 0u, 10u, 1u}) PutU32(header, v);
  PutChunk(body, "anih", header);
  if (!spec.rate.empty()) PutChunk(body, "rate", Dwords(spec.rate));
  if (!spec.seq.empty()) PutChunk(body, "seq ", Dwords(spec.seq));
  std::vector<uint8_t> fram;
  PutId(fram, "fram");
  for (const auto& f : spec.frames) PutChunk(fram, "icon", f);
  PutChunk(body, "LIST", fram);
  std::vector<uint8_t> out;
  PutId(out, "RIFF");
  // The size covers "ACON" and all that follows, but not these first 8 bytes. The body is even
  // already, because PutChunk pads each part.
  PutU32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

namespace {

std::vector<PilImage> ParsePil(const std::string& text) {
  std::vector<PilImage> images;
  std::istringstream in(text);
  PilImage image;
  while (in >> image.width >> image.height) {
    image.rgba.resize(size_t(image.width) * image.height);
    // The stream keeps its number base, so it goes back to decimal after each pixel; otherwise a
    // next width of 16 would be read as 22.
    for (uint32_t& p : image.rgba) in >> std::hex >> p >> std::dec;
    images.push_back(image);
  }
  return images;
}

const char* kDump =
    "def dump(im):\n"
    "  im = im.convert('RGBA')\n"
    "  print(im.width, im.height)\n"
    "  print(' '.join('%x' % (a << 24 | r << 16 | g << 8 | b) for r, g, b, a in im.getdata()))\n";

}  // namespace

std::vector<PilImage> PilIconImages(const std::string& path) {
  std::string out;
  const std::string script = std::string("from PIL import Image\nimport sys\n") + kDump +
                             "im = Image.open(sys.argv[1])\n"
                             "for i in range(len(im.ico.entry)):\n"
                             "  dump(im.ico.frame(i))\n";
  WriteText(path + ".py", script);
  // A script that fails for whatever reason, an undecodable picture included, gives an empty
  // result just as a missing PIL does.
  if (RunCommand("/usr/bin/python3 '" + path + ".py' '" + path + "'", &out) != 0) return {};
  return ParsePil(out);
}

PilImage PilPicture(const std::string& path) {
  std::string out;
  const std::string script =
      std::string("from PIL import Image\nimport sys\n") + kDump + "dump(Image.open(sys.argv[1]))\n";
  WriteText(path + ".py", script);
  if (RunCommand("/usr/bin/python3 '" + path + ".py' '" + path + "'", &out) != 0) return {};
  auto images = ParsePil(out);
  return images.empty() ? PilImage{} : images.front();
}

}  // namespace previews

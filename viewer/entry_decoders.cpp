#include "viewer/entry_decoders.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/errors.h"

namespace {

// Bounded little-endian reads over one entry.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t Size() const { return size_; }
  bool Has(uint64_t at, uint64_t count) const { return at <= size_ && count <= size_ - at; }
  void Need(uint64_t at, uint64_t count) const {
    if (!Has(at, count)) throw EInOutError(ioReadPastEnd, "Stream read error");
  }
  uint8_t U8(uint64_t at) const {
    Need(at, 1);
    return data_[at];
  }
  uint16_t U16(uint64_t at) const {
    Need(at, 2);
    return static_cast<uint16_t>(data_[at] | (data_[at + 1] << 8));
  }
  uint32_t U32(uint64_t at) const {
    Need(at, 4);
    return uint32_t{data_[at]} | (uint32_t{data_[at + 1]} << 8) | (uint32_t{data_[at + 2]} << 16) |
           (uint32_t{data_[at + 3]} << 24);
  }
  bool Tag(uint64_t at, const char* tag) const {
    size_t n = std::strlen(tag);
    return Has(at, n) && std::memcmp(data_ + at, tag, n) == 0;
  }
  const uint8_t* At(uint64_t at) const { return data_ + at; }

 private:
  const uint8_t* data_;
  size_t size_;
};

int ColorCodeForBits(int bits) {
  if (bits == 32) return 32;
  if (bits >= 9) return 257;
  return 1 << bits;
}

int64_t RowBytes(int width, int bits) { return ((int64_t{width} * bits + 31) / 32) * 4; }

// Decodes a DIB icon image (header, palette, colour rows, AND mask) of the given size.
// paletteEntries is how many palette entries the image carries after its 40-byte header.
ViewerIcon DecodeDibImage(const Bytes& b, uint64_t at, int width, int height, int paletteEntries) {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
    throw Exception("The icon has an invalid size.");
  if (b.Has(at, 8) && b.Tag(at, "\x89PNG")) throw Exception("Compressed (PNG) icon images cannot be shown.");
  const int bits = b.U16(at + 14);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    throw Exception("The icon has an unsupported colour depth (" + std::to_string(bits) + " bits).");
  ViewerIcon icon;
  icon.Width = width;
  icon.Height = height;
  icon.Colors = ColorCodeForBits(bits);
  icon.AlphaChannel = bits == 32;

  const uint64_t paletteAt = at + 40;
  const uint64_t colourAt = paletteAt + uint64_t(paletteEntries) * 4;
  const int64_t colourRow = RowBytes(width, bits);
  const int64_t maskRow = RowBytes(width, 1);
  const uint64_t maskAt = colourAt + uint64_t(colourRow) * height;
  b.Need(colourAt, uint64_t(colourRow) * height + (bits == 32 ? 0 : uint64_t(maskRow) * height));

  std::vector<TColor32> palette(256, MakeColor32(0, 0, 0));
  for (int i = 0; i < paletteEntries && i < 256; ++i) {
    const uint8_t* e = b.At(paletteAt + uint64_t(i) * 4);
    palette[i] = MakeColor32(e[2], e[1], e[0]);
  }

  icon.Image.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = b.At(colourAt + uint64_t(height - 1 - y) * colourRow);
    TColor32* out = icon.Image.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      switch (bits) {
        case 1:  // monochrome images show black and white whatever their palette says
          out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? MakeColor32(255, 255, 255) : MakeColor32(0, 0, 0);
          break;
        case 4:
          out[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
          break;
        case 8:
          out[x] = palette[row[x]];
          break;
        case 24:
          out[x] = MakeColor32(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
          break;
        default:
          out[x] = MakeColor32(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]);
          break;
      }
    }
  }
  if (bits != 32) {
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = b.At(maskAt + uint64_t(height - 1 - y) * maskRow);
      TColor32* out = icon.Image.ScanLine(y);
      for (int x = 0; x < width; ++x)
        if ((row[x >> 3] >> (7 - (x & 7))) & 1) out[x] &= 0x00FFFFFF;
    }
  }
  return icon;
}

ViewerIcon DecodeIconAt(const Bytes& b) {
  if (b.U16(4) < 1) throw Exception("The icon file holds no image.");
  int width = b.U8(6);
  int height = b.U8(7);
  // A size byte of 0 stands for 256 pixels.
  if (width == 0) width = 256;
  if (height == 0) height = 256;
  const uint32_t imageAt = b.U32(18);
  const int bits = b.U16(uint64_t{imageAt} + 14);
  const int code = ColorCodeForBits(bits);
  const int paletteEntries = (code == 2 || code == 16 || code == 256) ? code : 0;
  return DecodeDibImage(b, imageAt, width, height, paletteEntries);
}

}  // namespace

ViewerIcon DecodeIconFile(const uint8_t* data, size_t size) { return DecodeIconAt(Bytes(data, size)); }

TBitmap32 ComposeIcon(const ViewerIcon& icon, TColor32 background, bool whiteBackground) {
  TBitmap32 out(icon.Image.Width(), icon.Image.Height());
  const TColor32 hole = (whiteBackground && !icon.AlphaChannel) ? MakeColor32(255, 255, 255) : background;
  const int br = RedOf(background), bg = GreenOf(background), bb = BlueOf(background);
  for (int y = 0; y < out.Height(); ++y) {
    const TColor32* in = icon.Image.ScanLine(y);
    TColor32* o = out.ScanLine(y);
    for (int x = 0; x < out.Width(); ++x) {
      const TColor32 c = in[x];
      const int a = AlphaOf(c);
      if (a == 0) {
        o[x] = hole | 0xFF000000u;
      } else if (a == 255) {
        o[x] = c;
      } else {
        auto mix = [a](int fg, int back) { return static_cast<uint8_t>((fg * a + back * (255 - a) + 127) / 255); };
        o[x] = MakeColor32(mix(RedOf(c), br), mix(GreenOf(c), bg), mix(BlueOf(c), bb));
      }
    }
  }
  return out;
}

ViewerAnimation DecodeAnimatedCursor(const uint8_t* data, size_t size) {
  Bytes b(data, size);
  ViewerAnimation ani;
  if (!b.Tag(0, "RIFF")) return ani;
  const uint64_t end = std::min<uint64_t>(size, uint64_t{b.U32(4)} + 8);

  uint32_t frameCount = 0, stepCount = 0;
  bool haveHeader = false;
  std::vector<uint32_t> rates, sequence;
  std::vector<std::pair<uint64_t, uint32_t>> icons;  // position and size of each "icon" chunk

  auto walk = [&](uint64_t from, uint64_t to, bool inFrames, auto& self) -> void {
    uint64_t at = from;
    while (at + 8 <= to) {
      const uint32_t chunkSize = b.U32(at + 4);
      const uint64_t body = at + 8;
      if (uint64_t{chunkSize} > to - body) throw EInOutError(ioReadPastEnd, "Stream read error");
      if (inFrames) {
        if (b.Tag(at, "icon")) icons.emplace_back(body, chunkSize);
      } else if (b.Tag(at, "anih")) {
        if (chunkSize < 12) throw Exception("The animation header is damaged.");
        frameCount = b.U32(body + 4);
        stepCount = b.U32(body + 8);
        haveHeader = true;
      } else if (b.Tag(at, "rate") || b.Tag(at, "seq ")) {
        auto& list = b.Tag(at, "rate") ? rates : sequence;
        list.clear();
        for (uint32_t i = 0; i < chunkSize / 4; ++i) list.push_back(b.U32(body + uint64_t(i) * 4));
      } else if (b.Tag(at, "LIST") && chunkSize >= 4 && b.Tag(body, "fram")) {
        self(body + 4, body + chunkSize, true, self);
      }
      at = body + chunkSize + (chunkSize & 1);
    }
  };
  walk(12, end, false, walk);
  if (!haveHeader) throw Exception("The animation has no header.");

  // Without a sequence every frame is shown once, in order.
  if (stepCount == 0) stepCount = frameCount;
  const uint64_t frames = icons.size();
  if (sequence.empty() && stepCount > frames) throw EInOutError(ioReadPastEnd, "Stream read error");
  if (!sequence.empty() && stepCount > sequence.size()) throw EInOutError(ioReadPastEnd, "Stream read error");
  if (!rates.empty() && stepCount > rates.size()) throw EInOutError(ioReadPastEnd, "Stream read error");

  for (const auto& [at, chunkSize] : icons) ani.Frames.push_back(DecodeIconAt(Bytes(b.At(at), chunkSize)));
  for (uint32_t i = 0; i < stepCount; ++i) {
    AnimationStep step;
    step.Frame = sequence.empty() ? static_cast<int>(i) : static_cast<int>(sequence[i]);
    if (!sequence.empty() && sequence[i] >= frames)
      throw Exception("The animation refers to a frame it does not hold.");
    step.Jiffies = rates.empty() ? 10 : static_cast<int>(std::min<uint32_t>(rates[i], 1u << 20));
    ani.Steps.push_back(step);
  }
  return ani;
}

std::vector<ViewerIcon> DecodeIconLibrary(const uint8_t* data, size_t size) {
  Bytes b(data, size);
  std::vector<ViewerIcon> icons;
  if (!b.Tag(0, "MZ") || !b.Has(60, 4)) return icons;
  const uint64_t ne = b.U32(60);
  if (!b.Tag(ne, "NE")) return icons;
  const uint64_t table = ne + b.U16(ne + 36);
  const int shift = b.U16(table);
  if (shift > 24) throw Exception("The icon library's resource table is damaged.");

  struct Resource {
    uint64_t at;
    uint64_t length;
  };
  std::map<uint16_t, Resource> images;  // icon image resources by id
  std::vector<Resource> groups;
  uint64_t at = table + 2;
  for (int blocks = 0;; ++blocks) {
    const uint16_t type = b.U16(at);
    if (type == 0) break;
    if (blocks > 4096) throw Exception("The icon library's resource table is damaged.");
    const uint16_t count = b.U16(at + 2);
    b.Need(at + 8, uint64_t{count} * 12);
    for (uint16_t i = 0; i < count; ++i) {
      const uint64_t e = at + 8 + uint64_t{i} * 12;
      Resource r{uint64_t{b.U16(e)} << shift, uint64_t{b.U16(e + 2)} << shift};
      const uint16_t id = b.U16(e + 6) & 0x7FFF;
      if ((type & 0xFF) == 3) images.emplace(id, r);
      if ((type & 0xFF) == 14) groups.push_back(r);
    }
    at += 8 + uint64_t{count} * 12;
  }

  for (const Resource& g : groups) {
    b.Need(g.at, 6);
    const uint16_t count = b.U16(g.at + 4);
    b.Need(g.at + 6, uint64_t{count} * 14);
    for (uint16_t i = 0; i < count; ++i) {
      const uint64_t e = g.at + 6 + uint64_t{i} * 14;
      const uint16_t id = b.U16(e + 12) & 0x7FFF;
      auto found = images.find(id);
      if (found == images.end()) throw Exception("The icon library names an icon it does not hold.");
      const Resource& r = found->second;
      b.Need(r.at, 40);
      Bytes image(b.At(r.at), static_cast<size_t>(std::min<uint64_t>(r.length, size - r.at)));
      // The library's icons take their size from the image header (its height covers the mask).
      const int32_t width = static_cast<int32_t>(image.U32(4));
      const int32_t height = static_cast<int32_t>(image.U32(8)) / 2;
      const int bits = image.U16(14);
      int code = bits == 32 ? 32 : b.U8(e + 2);
      if (code == 0 && bits != 32) code = bits >= 9 ? 257 : 1 << bits;
      if (code > 256 && code != 257) code = 257;
      const int paletteEntries = bits <= 8 ? (1 << bits) : 0;
      ViewerIcon icon = DecodeDibImage(image, 0, width, height, paletteEntries);
      if (icon.Colors != 32) icon.Colors = code;
      icons.push_back(std::move(icon));
    }
  }
  return icons;
}

// Paint Shop Pro pictures (".PSP", ".PSPIMAGE"), little-endian: a 32-byte signature, the
// file's major and minor version, then blocks, each "~BK\0", a 16-bit kind and the 32-bit
// length of its body. Bodies begin with information chunks that give their own size first, so
// later versions' extra fields are stepped over. Version 3 files (major version 3) differ: the
// block header gives the size of the body's information chunk before the body's length, the
// chunks have no size of their own, and a layer's name takes a fixed 256 bytes. Read here:
// - the image attributes (size, compression, bit depth) and the colour table;
// - the layer bank: each raster layer's rectangle, opacity, blend mode and visibility, and its
//   channels (red, green, blue, or one channel of indices or grey, and a transparency mask);
// - the composite image bank: the whole picture as the program last drew it.
// The composite, when the file has one, is the picture (it already holds every blend mode);
// otherwise the visible raster layers are laid over each other by their opacity (Normal mode).
// Channels are stored raw, in the format's own run-length code or deflated, rows padded to
// whole 32-bit words; a JPEG composite is a JPEG stream in its own block, and in a file whose
// layers are JPEG-compressed each channel's data is a JPEG picture of the channel's rectangle.
// Both go through the JPEG reader. Only read.

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/imageio/byte_reader.h"
#include "platform/imageio/image_codecs.h"

namespace {

constexpr char kSignature[] = "Paint Shop Pro Image File\n\x1a";
constexpr size_t kSignatureSize = 32;
enum : uint16_t {
  kImageBlock = 0,
  kColorBlock = 2,
  kLayerBank = 3,
  kLayerBlock = 4,
  kChannelBlock = 5,
  kCompositeBank = 16,
  kCompositeAttributes = 17,
  kJpegBlock = 18
};
enum : uint16_t { kBitmapImage = 0, kBitmapTransparency = 1 };
enum : uint16_t { kChannelComposite = 0, kChannelRed = 1, kChannelGreen = 2, kChannelBlue = 3 };
// Channel data decoded from one file: past this the file is refused, so that many layers or
// composites cannot keep the reader busy however small their compressed bytes.
constexpr uint64_t kMaxDecodedBytes = uint64_t{1} << 28;
// Pixels laid over the canvas by all layers together, for the same reason.
constexpr int64_t kMaxLayerWork = int64_t{1} << 28;
// A layer holds at most its colour channels, a transparency mask and a user mask.
constexpr int kMaxChannels = 16;

struct TBlock {
  uint16_t Kind = 0;
  size_t Body = 0;     // offset of the body
  size_t Length = 0;   // bytes of the body
  size_t Initial = 0;  // version 3: bytes of the body's information chunk
};

constexpr int kJpegCompression = 3;

struct TRect32 {
  int64_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int64_t Width() const { return Right - Left; }
  int64_t Height() const { return Bottom - Top; }
};

// One decoded channel: `rows` complete rows of `stride` bytes.
struct TChannel {
  uint16_t Bitmap = 0, Type = 0;
  std::vector<uint8_t> Bytes;
  int64_t Stride = 0;
  int Rows = 0;
};

// The size a JPEG stream's frame header gives, found by walking its marker segments; false
// when no frame header comes before the data ends. Read before decoding, so that a stream
// claiming another size than its place costs nothing.
bool JpegFrameSize(const uint8_t* p, size_t n, int64_t* width, int64_t* height) {
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
  size_t at = 2;
  while (at + 4 <= n) {
    if (p[at] != 0xFF) return false;
    const uint8_t marker = p[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    const size_t length = size_t{p[at + 2]} << 8 | p[at + 3];
    // Start-of-frame markers, all but the Huffman table, arithmetic conditioning and JPG ones.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (length < 7 || at + 9 > n) return false;
      *height = int64_t{p[at + 5]} << 8 | p[at + 6];
      *width = int64_t{p[at + 7]} << 8 | p[at + 8];
      return true;
    }
    if (length < 2) return false;
    at += 2 + length;
  }
  return false;
}

class TPspReader {
 public:
  TPspReader(const uint8_t* data, size_t size) : data_(data), size_(size), in_(data, size, "Paint Shop Pro") {}

  RasterImage Read() {
    if (size_ < kSignatureSize + 4 || std::memcmp(data_, kSignature, sizeof kSignature - 1) != 0)
      in_.Fail("not a Paint Shop Pro picture");
    const int major = GetLE16(data_ + kSignatureSize);
    if (major < 3) in_.Fail("version " + std::to_string(major) + " files are not supported");
    v3_ = major == 3;
    size_t at = kSignatureSize + 4;
    bool attributes = false;
    while (at < size_) {
      const std::optional<TBlock> block = NextBlock(at, size_);
      if (!block) break;
      if (block->Kind == kImageBlock) {
        // The size, depth and compression say how every later block is read, and the canvas
        // is made from them: a file that gives them twice cannot be read one way.
        if (attributes) in_.Fail("the image attributes are given twice");
        ReadAttributes(*block);
        attributes = true;
      } else if (!attributes) {
        in_.Fail("the image attributes do not come first");
      } else if (block->Kind == kColorBlock) {
        palette_ = ReadPalette(*block);
      } else if (block->Kind == kLayerBank) {
        ReadLayers(*block);
      } else if (block->Kind == kCompositeBank) {
        ReadComposites(*block);
      }
      at = block->Body + block->Length;
    }
    if (!attributes) in_.Fail("the image attributes are missing");
    RasterImage image;
    image.bitsPerPixel = depth_ <= 8 ? depth_ : 24;
    image.grayscale = grey_;
    image.compression = compression_ == 0 ? "none" : compression_ == 1 ? "rle" : compression_ == 2 ? "lz77" : "jpeg";
    image.dpiX = image.dpiY = dpi_;
    if (composite_) {
      image.frames.push_back(std::move(*composite_));
    } else if (layers_ > 0) {
      EnsureCanvas();
      image.frames.push_back(std::move(canvas_));
      for (const TColor32 c : image.First().pixels)
        if ((c >> 24) != 255) {
          image.bitsPerPixel = 32;
          break;
        }
    } else {
      in_.Fail(trouble_.empty() ? "it holds no raster layer or composite picture"
                                : trouble_ + " (0 of " + std::to_string(height_) + " rows read)");
    }
    if (!trouble_.empty()) image.damage = {trouble_, std::min(rowsRead_, height_), height_};
    return image;
  }

 private:
  // The block at `at`, whose body must end by `end`; nullopt at a clean end, and a cut or
  // broken header marks the file damaged.
  std::optional<TBlock> NextBlock(size_t at, size_t end) {
    if (at >= end) return std::nullopt;
    const size_t header = v3_ ? 14 : 10;
    if (end - at < header || std::memcmp(data_ + at, "~BK\0", 4) != 0) {
      Damage(end - at < header ? "the file is cut short" : "a block header is broken");
      return std::nullopt;
    }
    TBlock block{GetLE16(data_ + at + 4), at + header, GetLE32(data_ + at + header - 4),
                 v3_ ? GetLE32(data_ + at + 6) : 0};
    // A block running past its container is read as far as it goes: a cut file still shows
    // the rows it holds.
    if (block.Length > end - block.Body) {
      Damage("the file is cut short");
      block.Length = end - block.Body;
    }
    return block;
  }

  void Damage(const std::string& what) {
    if (trouble_.empty()) trouble_ = what;
  }

  // The information chunk at the start of a body: its size, checked against the body. `least`
  // counts the size field of later versions, which version 3 chunks lack.
  size_t Chunk(const TBlock& block, size_t least) const {
    if (v3_) {
      if (block.Initial + 4 < least || block.Initial > block.Length) in_.Fail("an information chunk has a bad size");
      return block.Initial;
    }
    if (block.Length < 4) in_.Fail("a block is too short for its information");
    const size_t chunk = GetLE32(data_ + block.Body);
    if (chunk < least || chunk > block.Length) in_.Fail("an information chunk has a bad size");
    return chunk;
  }

  // Where a chunk's fields are counted from: its size field, or in version 3, which has none,
  // four bytes before the chunk, so that each field has the same offset in both.
  const uint8_t* Fields(const TBlock& block) const { return data_ + block.Body - (v3_ ? 4 : 0); }

  void ReadAttributes(const TBlock& block) {
    Chunk(block, 42);
    const uint8_t* p = Fields(block);
    const int32_t width = static_cast<int32_t>(GetLE32(p + 4)), height = static_cast<int32_t>(GetLE32(p + 8));
    double resolution = 0;
    std::memcpy(&resolution, p + 12, 8);
    const int metric = p[20];
    compression_ = GetLE16(p + 21);
    depth_ = GetLE16(p + 23);
    grey_ = p[31] != 0;
    CheckImageSize(width, height, "Paint Shop Pro");
    if (compression_ > kJpegCompression) in_.Fail("compression " + std::to_string(compression_) + " is unknown");
    if (depth_ != 1 && depth_ != 4 && depth_ != 8 && depth_ != 24)
      in_.Fail(std::to_string(depth_) + "-bit pictures are not supported");
    width_ = width, height_ = height;
    // Metric 1 is pixels per inch, 2 pixels per centimetre.
    if (resolution > 0 && resolution < 1e6) dpi_ = metric == 2 ? resolution * 2.54 : metric == 1 ? resolution : 0;
  }

  // The transparent canvas the layers are laid on, made when first needed, once the file's
  // bytes could plausibly fill it (deflated data of a plain picture shrinks a thousandfold).
  void EnsureCanvas() {
    if (!canvas_.pixels.empty()) return;
    CheckDataCanFill(static_cast<int64_t>(size_) * 8800, int64_t{width_} * height_, "Paint Shop Pro");
    canvas_ = ImageFrame(width_, height_);
    std::fill(canvas_.pixels.begin(), canvas_.pixels.end(), TColor32{0});
  }

  std::vector<TColor32> ReadPalette(const TBlock& block) {
    const size_t chunk = Chunk(block, 8);
    const uint32_t count = GetLE32(Fields(block) + 4);
    if (count > 256 || uint64_t{count} * 4 > block.Length - chunk) in_.Fail("the colour table is cut short");
    std::vector<TColor32> palette;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = data_ + block.Body + chunk + 4 * i;
      palette.push_back(MakeColor32(e[2], e[1], e[0]));
    }
    return palette;
  }

  // The channels that follow an information part of a body, until the body ends. The channel
  // rectangle is width x height pixels of `bits` each.
  std::vector<TChannel> ReadChannels(size_t at, size_t end, int64_t width, int64_t height, int bits, int compression) {
    std::vector<TChannel> channels;
    int seen = 0;
    while (at < end) {
      const std::optional<TBlock> block = NextBlock(at, end);
      if (!block) break;
      at = block->Body + block->Length;
      if (block->Kind != kChannelBlock) continue;
      if (++seen > kMaxChannels) in_.Fail("a layer has too many channels");
      const size_t chunk = Chunk(*block, 16);
      const uint8_t* p = Fields(*block);
      const uint64_t packed = GetLE32(p + 4), unpacked = GetLE32(p + 8);
      TChannel channel;
      channel.Bitmap = GetLE16(p + 12);
      channel.Type = GetLE16(p + 14);
      if (channel.Bitmap != kBitmapImage && channel.Bitmap != kBitmapTransparency) continue;
      const int64_t rowBytes = (width * ChannelBits(channel, bits) + 7) / 8;
      if (height <= 0 || unpacked % height != 0 || static_cast<int64_t>(unpacked / height) < rowBytes)
        in_.Fail("a channel's size does not fit its rectangle");
      channel.Stride = static_cast<int64_t>(unpacked / height);
      decoded_ += unpacked;
      if (decoded_ > kMaxDecodedBytes) in_.Fail("its layers hold too many pixels");
      const uint64_t available = block->Length - chunk;
      const bool cut = packed > available;
      const uint8_t* source = data_ + block->Body + chunk;
      const size_t sourceSize = static_cast<size_t>(std::min(packed, available));
      // Neither code makes more than a few hundred bytes of one: a larger claim is a lie.
      if ((compression == 1 || compression == 2) && unpacked / 1100 > packed + 1)
        in_.Fail("a channel claims more than its data can hold");
      if (compression == 0 && unpacked > packed) in_.Fail("a channel is shorter than its rectangle");
      channel.Bytes.assign(static_cast<size_t>(unpacked), 0);
      const size_t made = compression == kJpegCompression ? UnpackJpeg(source, sourceSize, width, height, channel.Type,
                                                                       channel.Stride, channel.Bytes)
                                                          : Unpack(source, sourceSize, compression, channel.Bytes);
      channel.Rows = static_cast<int>(std::min<uint64_t>(made / channel.Stride, height));
      if (cut || channel.Rows < height) Damage(cut ? "the file is cut short" : "a channel's data ends early");
      channels.push_back(std::move(channel));
    }
    return channels;
  }

  // Bytes made from the channel's data into `out` (at most its size).
  static size_t Unpack(const uint8_t* p, size_t n, int compression, std::vector<uint8_t>& out) {
    if (compression == 0) {
      const size_t made = std::min(n, out.size());
      std::copy_n(p, made, out.begin());
      return made;
    }
    if (compression == 1) {
      // A count above 128 repeats the next byte count - 128 times; any other count is
      // followed by that many bytes as they are.
      size_t i = 0, o = 0;
      while (i < n && o < out.size()) {
        const int count = p[i++];
        if (count > 128) {
          if (i >= n) break;
          const size_t run = std::min<size_t>(count - 128, out.size() - o);
          std::fill_n(out.begin() + o, run, p[i++]);
          o += run;
        } else {
          const size_t run = std::min<size_t>({size_t(count), n - i, out.size() - o});
          std::copy_n(p + i, run, out.begin() + o);
          i += run, o += run;
        }
      }
      return o;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(p);
    z.avail_in = static_cast<uInt>(std::min<size_t>(n, UINT32_MAX));
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    const size_t made = out.size() - z.avail_out;
    inflateEnd(&z);
    return made;
  }

  // A JPEG channel: the picture must have the channel's size; a colour channel takes its own
  // component, any other the first (a grey picture has one). Bytes made, as Unpack gives them:
  // none when the picture cannot be read, the rows read when it is cut short.
  size_t UnpackJpeg(const uint8_t* p, size_t n, int64_t width, int64_t height, uint16_t type, int64_t stride,
                    std::vector<uint8_t>& out) {
    int64_t jpegWidth = 0, jpegHeight = 0;
    if (!JpegFrameSize(p, n, &jpegWidth, &jpegHeight) || jpegWidth != width || jpegHeight != height) {
      Damage("a JPEG channel's picture is not the size of its rectangle");
      return 0;
    }
    RasterImage picture;
    try {
      picture = ReadJpeg(p, n);
    } catch (const EInvalidImage& e) {
      Damage(std::string("a JPEG channel cannot be read: ") + e.what());
      return 0;
    }
    if (picture.Width() != width || picture.Height() != height) return 0;
    const int shift = type == kChannelGreen ? 8 : type == kChannelBlue ? 0 : 16;
    const int64_t rows = picture.damage.Damaged() ? std::clamp<int64_t>(picture.damage.rowsRead, 0, height) : height;
    for (int64_t y = 0; y < rows; ++y)
      for (int64_t x = 0; x < width; ++x)
        out[static_cast<size_t>(y * stride + x)] =
            static_cast<uint8_t>(picture.First().At(static_cast<int>(x), static_cast<int>(y)) >> shift);
    return static_cast<size_t>(rows * stride);
  }

  // Bits a pixel takes in a channel: a byte in the transparency mask and the colour channels,
  // whatever the picture's depth; the picture's own depth in a channel of indices or grey.
  static int ChannelBits(const TChannel& c, int bits) {
    const bool byte = c.Bitmap == kBitmapTransparency || (c.Type >= kChannelRed && c.Type <= kChannelBlue);
    return byte || bits >= 8 ? 8 : bits;
  }

  // A pixel of the channels at (x, y) of their rectangle. A channel's rows were checked to hold
  // its rectangle; the byte is still looked for inside the channel's own bytes, so that no
  // combination of depth and channel kind can read past them.
  TColor32 PixelOf(const std::vector<TChannel>& channels, int bits, const std::vector<TColor32>& palette, int64_t x,
                   int64_t y) const {
    uint8_t rgb[3] = {0, 0, 0}, alpha = 255;
    for (const TChannel& c : channels) {
      const int channelBits = ChannelBits(c, bits);
      const int perByte = 8 / channelBits;
      const uint64_t at = static_cast<uint64_t>(y * c.Stride + x / perByte);
      if (x < 0 || y < 0 || at >= c.Bytes.size()) continue;
      const uint8_t byte = c.Bytes[static_cast<size_t>(at)];
      if (c.Bitmap == kBitmapTransparency) {
        alpha = byte;
      } else if (c.Type >= kChannelRed && c.Type <= kChannelBlue) {
        rgb[c.Type - kChannelRed] = byte;
      } else if (c.Type == kChannelComposite) {
        const int shift = 8 - channelBits - static_cast<int>(x % perByte) * channelBits;
        const int value = (byte >> shift) & ((1 << channelBits) - 1);
        if (!grey_ && static_cast<size_t>(value) < palette.size()) {
          const TColor32 e = palette[value];
          rgb[0] = (e >> 16) & 0xFF, rgb[1] = (e >> 8) & 0xFF, rgb[2] = e & 0xFF;
        } else {
          const uint8_t v = bits >= 8 ? value : static_cast<uint8_t>(value * 255 / ((1 << bits) - 1));
          rgb[0] = rgb[1] = rgb[2] = v;
        }
      }
    }
    return MakeColor32(rgb[0], rgb[1], rgb[2], alpha);
  }

  // Rows complete in every channel (all of them when there are none).
  static int RowsOf(const std::vector<TChannel>& channels, int64_t height) {
    int64_t rows = height;
    for (const TChannel& c : channels) rows = std::min<int64_t>(rows, c.Rows);
    return static_cast<int>(rows);
  }

  void ReadLayers(const TBlock& bank) {
    size_t at = bank.Body + std::min(bank.Initial, bank.Length);
    const size_t end = bank.Body + bank.Length;
    while (at < end) {
      const std::optional<TBlock> block = NextBlock(at, end);
      if (!block) break;
      at = block->Body + block->Length;
      if (block->Kind == kLayerBlock) ReadLayer(*block);
    }
  }

  void ReadLayer(const TBlock& block) {
    const size_t info = Chunk(block, 4 + 2);
    const uint8_t* p = Fields(block);
    // The offset of the layer type: behind the name, its length first or 256 bytes in version 3.
    const size_t fixed = v3_ ? 4 + 256 : 6 + size_t{GetLE16(p + 4)};
    if (fixed + 1 + 32 + 3 > info + (v3_ ? 4 : 0)) in_.Fail("a layer's information is cut short");
    const int type = p[fixed];
    auto rect = [&](size_t off) {
      const uint8_t* r = p + off;
      return TRect32{static_cast<int32_t>(GetLE32(r)), static_cast<int32_t>(GetLE32(r + 4)),
                     static_cast<int32_t>(GetLE32(r + 8)), static_cast<int32_t>(GetLE32(r + 12))};
    };
    const TRect32 saved = rect(fixed + 17);
    const int opacity = p[fixed + 33];
    const bool visible = p[fixed + 35] & 1;
    // The bitmap information chunk: its size, the bitmap and channel counts (in version 3
    // the layer's information ends with the counts).
    size_t bitmapInfo = 0;
    if (!v3_) {
      if (block.Length - info < 8) in_.Fail("a layer's bitmap information is cut short");
      bitmapInfo = GetLE32(data_ + block.Body + info);
      if (bitmapInfo < 8 || bitmapInfo > block.Length - info) in_.Fail("a layer's bitmap information has a bad size");
    }
    // Raster layers and floating selections hold pixels: 0 and 1 in the version 3 layout, 1 and
    // 2 since (0 became undefined); the kinds added later are drawn only into the composite.
    const bool holdsPixels = v3_ ? type == 0 || type == 1 : type == 1 || type == 2;
    if (!holdsPixels) return;
    if (saved.Width() < 0 || saved.Height() < 0) in_.Fail("a layer's rectangle is upside down");
    if (saved.Width() == 0 || saved.Height() == 0) return;
    CheckImageSize(saved.Width(), saved.Height(), "Paint Shop Pro");
    const std::vector<TChannel> channels = ReadChannels(block.Body + info + bitmapInfo, block.Body + block.Length,
                                                        saved.Width(), saved.Height(), depth_, compression_);
    const int rows = RowsOf(channels, saved.Height());
    rowsRead_ = std::max(rowsRead_, static_cast<int>(std::clamp<int64_t>(saved.Top + rows, 0, height_)));
    ++layers_;
    if (!visible || channels.empty()) return;
    const int64_t across = std::min<int64_t>(saved.Right, width_) - std::max<int64_t>(saved.Left, 0);
    work_ += std::max<int64_t>(across, 0) * rows;
    if (work_ > kMaxLayerWork) in_.Fail("its layers hold too many pixels");
    EnsureCanvas();
    // Normal mode: the layer's pixels over what lies below, by their alpha times the opacity.
    // The layer's rectangle is clipped to the canvas as it was made.
    const int64_t canvasWidth = canvas_.width, canvasHeight = canvas_.height;
    for (int64_t y = 0; y < rows; ++y) {
      const int64_t cy = saved.Top + y;
      if (cy < 0 || cy >= canvasHeight) continue;
      for (int64_t x = std::max<int64_t>(0, -saved.Left); x < saved.Width() && saved.Left + x < canvasWidth; ++x) {
        const TColor32 top = PixelOf(channels, depth_, palette_, x, y);
        TColor32& under = canvas_.pixels[static_cast<size_t>(cy * canvasWidth + saved.Left + x)];
        under = Over(top, opacity, under);
      }
    }
  }

  static TColor32 Over(TColor32 top, int opacity, TColor32 under) {
    const uint32_t a = ((top >> 24) * static_cast<uint32_t>(opacity) + 127) / 255, b = under >> 24;
    const uint32_t out = a + (b * (255 - a) + 127) / 255;
    if (out == 0) return 0;
    uint32_t result = out << 24;
    for (int sh = 0; sh < 24; sh += 8) {
      const uint32_t t = (top >> sh) & 0xFF, u = (under >> sh) & 0xFF;
      const uint32_t v = (t * a * 255 + u * b * (255 - a) + out * 255 / 2) / (out * 255);
      result |= std::min<uint32_t>(v, 255) << sh;
    }
    return result;
  }

  void ReadComposites(const TBlock& bank) {
    const size_t info = Chunk(bank, 8);
    size_t at = bank.Body + info;
    const size_t end = bank.Body + bank.Length;
    while (at < end && !composite_) {
      const std::optional<TBlock> block = NextBlock(at, end);
      if (!block) break;
      at = block->Body + block->Length;
      if (block->Kind != kCompositeAttributes) continue;
      Chunk(*block, 24);
      const uint8_t* p = Fields(*block);
      const int64_t width = static_cast<int32_t>(GetLE32(p + 4)), height = static_cast<int32_t>(GetLE32(p + 8));
      const int bits = GetLE16(p + 12), compression = GetLE16(p + 14), kind = GetLE16(p + 22);
      // Kind 0 is the full picture; the others are thumbnails.
      if (kind != 0 || width != width_ || height != height_) continue;
      if (compression > kJpegCompression || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) continue;
      // The composite's own colour table and channels (or JPEG block) follow its attributes, up
      // to the next composite's attributes.
      std::vector<TColor32> palette = palette_;
      std::optional<TBlock> jpeg;
      size_t next = at;
      while (next < end) {
        const std::optional<TBlock> part = NextBlock(next, end);
        if (!part || part->Kind == kCompositeAttributes) break;
        if (part->Kind == kColorBlock) palette = ReadPalette(*part);
        if (part->Kind == kJpegBlock && !jpeg) jpeg = part;
        next = part->Body + part->Length;
      }
      if (compression == kJpegCompression) {
        if (jpeg) ReadJpegComposite(*jpeg);
        at = next;
        continue;
      }
      const std::vector<TChannel> channels = ReadChannels(at, next, width, height, bits, compression);
      if (channels.empty()) continue;
      const int rows = RowsOf(channels, height);
      CheckDataCanFill(static_cast<int64_t>(size_) * 8800, width * height, "Paint Shop Pro");
      ImageFrame frame(width_, height_);
      std::fill(frame.pixels.begin(), frame.pixels.end(), 0xFFFFFFFFu);
      for (int64_t y = 0; y < rows; ++y)
        for (int64_t x = 0; x < width; ++x)
          frame.pixels[static_cast<size_t>(y * width + x)] = PixelOf(channels, bits, palette, x, y);
      rowsRead_ = std::max(rowsRead_, rows);
      composite_ = std::move(frame);
      at = next;
    }
  }

  // The JPEG block of a composite: its information (size, the JPEG stream's length, the
  // picture's size unpacked and its kind), then the stream, a picture of the image's size.
  void ReadJpegComposite(const TBlock& block) {
    const size_t chunk = Chunk(block, 14);
    const uint64_t length = GetLE32(Fields(block) + 4);
    const size_t available = block.Length - chunk;
    if (length > available) Damage("the file is cut short");
    const uint8_t* stream = data_ + block.Body + chunk;
    const size_t streamSize = static_cast<size_t>(std::min<uint64_t>(length, available));
    int64_t jpegWidth = 0, jpegHeight = 0;
    if (!JpegFrameSize(stream, streamSize, &jpegWidth, &jpegHeight) || jpegWidth != width_ || jpegHeight != height_) {
      Damage("the JPEG composite is not the size of the picture");
      return;
    }
    RasterImage picture;
    try {
      picture = ReadJpeg(stream, streamSize);
    } catch (const EInvalidImage& e) {
      Damage(std::string("the JPEG composite cannot be read: ") + e.what());
      return;
    }
    if (picture.Width() != width_ || picture.Height() != height_) return;
    if (picture.damage.Damaged()) Damage(picture.damage.what);
    rowsRead_ = std::max(rowsRead_, picture.damage.Damaged() ? picture.damage.rowsRead : height_);
    ImageFrame frame = std::move(picture.frames.front());
    for (TColor32& c : frame.pixels) c |= 0xFF000000u;
    composite_ = std::move(frame);
  }

  const uint8_t* data_;
  size_t size_;
  ByteReader in_;
  bool v3_ = false;
  int width_ = 0, height_ = 0, depth_ = 24, compression_ = 0;
  bool grey_ = false;
  double dpi_ = 0;
  std::vector<TColor32> palette_;
  ImageFrame canvas_;
  int layers_ = 0;
  std::optional<ImageFrame> composite_;
  uint64_t decoded_ = 0;
  int64_t work_ = 0;
  std::string trouble_;
  int rowsRead_ = 0;
};

}  // namespace

RasterImage ReadPsp(const uint8_t* data, size_t size) { return TPspReader(data, size).Read(); }

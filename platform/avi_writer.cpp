/*
 * Builds the clip in one forward pass and then seeks back to fill in the sizes and counts known
 * only at the end. The constructor settles the bit depth and writes the headers at once, unless a
 * paletted stream has no palette yet; then the first AddFrame, or Finish, writes them. AddFrame
 * encodes a picture, appends it as a chunk and notes its place in index_, from which Finish writes
 * the index and the frame counts. Appending relies on the file position staying at the end between
 * calls.
 */
#include "platform/avi_writer.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/imageio/image_codecs.h"

namespace {

constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAviifKeyFrame = 0x10;
constexpr int64_t kAvihAt = 32;   // "avih" data: RIFF(12) + LIST hdrl(12) + "avih" header(8)
constexpr int64_t kStrhAt = 108;  // "strh" data: avih data(56) + LIST strl(12) + "strh" header(8)

// Needs at least four characters; read little-endian, they come out of WriteU32 in their original
// order.
uint32_t FourCc(const char* s) {
  return GetLE32(reinterpret_cast<const uint8_t*>(s));
}

// Rounds up to the next depth the stream can have: 2 becomes 4, 16 becomes 24.
int StreamBits(const AviVideoFormat& f) {
  if (f.motionJpeg) return 24;
  int b = f.bitsPerPixel;
  return b <= 1 ? 1 : b <= 4 ? 4 : b <= 8 ? 8 : 24;
}

}  // namespace

AviWriter::AviWriter(const std::string& path, const AviVideoFormat& format) : format_(format), file_(path) {
  CheckImageSize(format.width, format.height, "AVI");
  // WriteHeaders divides by rate and Finish by scale.
  if (format.rate == 0 || format.scale == 0) throw EInvalidImage("The frame rate of a video must not be zero");
  format_.bitsPerPixel = StreamBits(format_);
  paletteFixed_ = format_.bitsPerPixel > 8 || format_.palette.count > 0;
  if (paletteFixed_) WriteHeaders();
}

AviWriter::~AviWriter() = default;  // an unfinished file is removed by the atomic writer

// Runs once, before any frame, because the colour table inside the headers has a size that depends
// on the depth. For 24 bits strfSize is 40, strlSize 116 and hdrlSize 192, so the "movi" list
// starts at byte 212.
void AviWriter::WriteHeaders() {
  BinaryFile& f = file_.File();
  const int bits = format_.bitsPerPixel;
  const uint32_t colors = bits <= 8 ? (1u << bits) : 0;
  const uint32_t strfSize = 40 + 4 * colors;
  const uint32_t strlSize = 4 + (8 + 56) + (8 + strfSize);
  const uint32_t hdrlSize = 4 + (8 + 56) + (8 + strlSize);
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, stored in 16 bytes.
  const uint32_t rowBytes = static_cast<uint32_t>(((static_cast<int64_t>(format_.width) * bits + 31) / 32) * 4);
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(format_.height);

  f.Seek(0);
  f.Write("RIFF", 4);
  f.WriteU32(0);  // patched by Finish
  f.Write("AVI ", 4);
  f.Write("LIST", 4);
  f.WriteU32(hdrlSize);
  f.Write("hdrl", 4);
  f.Write("avih", 4);
  f.WriteU32(56);
  // Microseconds per frame, rounded down: rate 30000 and scale 1001 give 33366. The 64-bit product
  // keeps a large scale from overflowing.
  f.WriteU32(static_cast<uint32_t>(1000000ull * format_.scale / format_.rate));
  f.WriteU32(0);  // max bytes per second, patched
  f.WriteU32(0);
  f.WriteU32(kAvifHasIndex);
  f.WriteU32(0);  // total frames, patched
  f.WriteU32(0);
  f.WriteU32(1);  // streams
  f.WriteU32(0);  // suggested buffer size, patched
  f.WriteU32(static_cast<uint32_t>(format_.width));
  f.WriteU32(static_cast<uint32_t>(format_.height));
  for (int i = 0; i < 4; ++i) f.WriteU32(0);

  f.Write("LIST", 4);
  f.WriteU32(strlSize);
  f.Write("strl", 4);
  f.Write("strh", 4);
  f.WriteU32(56);
  f.Write("vids", 4);
  f.WriteU32(format_.motionJpeg ? FourCc("MJPG") : 0);
  f.WriteU32(0);  // flags
  f.WriteU16(0);  // priority
  f.WriteU16(0);  // language
  f.WriteU32(0);  // initial frames
  f.WriteU32(format_.scale);
  f.WriteU32(format_.rate);
  f.WriteU32(0);  // start
  f.WriteU32(0);  // length in frames, patched
  f.WriteU32(0);  // suggested buffer size, patched
  f.WriteU32(0);  // quality
  f.WriteU32(0);  // sample size
  f.WriteU16(0);
  f.WriteU16(0);
  f.WriteU16(static_cast<uint16_t>(format_.width));
  f.WriteU16(static_cast<uint16_t>(format_.height));

  f.Write("strf", 4);
  f.WriteU32(strfSize);
  f.WriteU32(40);
  f.WriteU32(static_cast<uint32_t>(format_.width));
  f.WriteU32(static_cast<uint32_t>(format_.height));
  f.WriteU16(1);
  f.WriteU16(static_cast<uint16_t>(bits));
  f.WriteU32(format_.motionJpeg ? FourCc("MJPG") : 0);
  f.WriteU32(format_.motionJpeg ? static_cast<uint32_t>(format_.width) * format_.height * 3 : imageBytes);
  f.WriteU32(0);
  f.WriteU32(0);
  f.WriteU32(colors);
  f.WriteU32(0);
  for (uint32_t i = 0; i < colors; ++i) {
    const PaletteEntry& e = format_.palette.entries[i];
    f.WriteByte(e.blue);
    f.WriteByte(e.green);
    f.WriteByte(e.red);
    f.WriteByte(0);
  }

  f.Write("LIST", 4);
  f.WriteU32(0);  // patched
  // Start of the LIST header: its size field is 4 bytes on, and the "movi" identifier 8.
  moviListAt_ = f.Position() - 8;
  f.Write("movi", 4);
}

// Copies row by row, since the two pictures may differ in width, and crops whatever exceeds the
// stream's size.
std::vector<uint8_t> AviWriter::EncodeFrame(const ImageFrame& source) {
  ImageFrame frame(format_.width, format_.height, 0xFF000000u);
  for (int y = 0; y < std::min(source.height, frame.height); ++y)
    std::copy_n(source.pixels.begin() + static_cast<ptrdiff_t>(y) * source.width, std::min(source.width, frame.width),
                frame.pixels.begin() + static_cast<ptrdiff_t>(y) * frame.width);
  if (format_.motionJpeg) {
    RasterImage image(std::move(frame), 24);
    image.options.jpegQuality = format_.jpegQuality;
    return WriteJpeg(image, ".JPG");
  }
  const int bits = format_.bitsPerPixel;
  std::vector<uint8_t> dib = EncodeDib(frame, bits, format_.palette);
  // The header and colour table are already in "strf", so only pixels go into the chunk; at 8 bits
  // 40 + 1024 bytes are dropped.
  size_t header = 40 + (bits <= 8 ? (size_t{4} << bits) : 0);
  return std::vector<uint8_t>(dib.begin() + static_cast<ptrdiff_t>(header), dib.end());
}

void AviWriter::AddFrame(const ImageFrame& frame) {
  if (finished_) throw EInvalidImage("The video is already complete");
  if (!paletteFixed_) {
    format_.palette = BuildOptimizedPalette(frame.pixels.data(), frame.pixels.size(), 1 << format_.bitsPerPixel);
    paletteFixed_ = true;
    WriteHeaders();
  }
  std::vector<uint8_t> data = EncodeFrame(frame);
  BinaryFile& f = file_.File();
  const int64_t at = f.Position();
  // Checked before the chunk is begun, so a refused frame leaves neither bytes nor an index entry.
  if (at + static_cast<int64_t>(data.size()) + 16 > 0xFFFFFFF0LL)
    throw EInOutError(ioDiskFull, "The video is larger than an AVI file can hold");
  f.Write(format_.motionJpeg ? "00dc" : "00db", 4);
  f.WriteU32(static_cast<uint32_t>(data.size()));
  f.Write(data.data(), data.size());
  // Chunks start at even offsets; the pad byte is not counted in the chunk's size, so 101 bytes of
  // data occupy 110 with the header.
  if (data.size() & 1) f.WriteByte(0);
  // The first frame's offset is 4, just past the identifier.
  index_.push_back({static_cast<uint32_t>(at - (moviListAt_ + 8)), static_cast<uint32_t>(data.size())});
  largestFrame_ = std::max(largestFrame_, static_cast<uint32_t>(data.size()));
}

void AviWriter::Finish() {
  if (finished_) return;
  if (!paletteFixed_) {  // no frame: still a valid, empty video
    paletteFixed_ = true;
    WriteHeaders();
  }
  BinaryFile& f = file_.File();
  // Taken before the index is written, because "idx1" follows the "movi" list and is not part of
  // its size.
  const int64_t moviEnd = f.Position();
  f.Write("idx1", 4);
  f.WriteU32(static_cast<uint32_t>(index_.size() * 16));
  for (const IndexEntry& e : index_) {
    f.Write(format_.motionJpeg ? "00dc" : "00db", 4);
    f.WriteU32(kAviifKeyFrame);
    f.WriteU32(e.offset);
    f.WriteU32(e.size);
  }
  const int64_t end = f.Position();
  const uint32_t frames = static_cast<uint32_t>(index_.size());
  const uint64_t bytesPerSecond = static_cast<uint64_t>(largestFrame_) * format_.rate / format_.scale;

  // Both RIFF and LIST sizes leave out their own 8-byte identifier and size field.
  f.Seek(4);
  f.WriteU32(static_cast<uint32_t>(end - 8));
  f.Seek(moviListAt_ + 4);
  f.WriteU32(static_cast<uint32_t>(moviEnd - (moviListAt_ + 8)));
  f.Seek(kAvihAt + 4);
  f.WriteU32(static_cast<uint32_t>(std::min<uint64_t>(bytesPerSecond, 0xFFFFFFFFu)));
  f.Seek(kAvihAt + 16);
  f.WriteU32(frames);
  f.Seek(kAvihAt + 28);
  f.WriteU32(largestFrame_);
  f.Seek(kStrhAt + 32);
  f.WriteU32(frames);
  f.WriteU32(largestFrame_);
  // Commit closes the file, so every patch must come before it; if it throws, finished_ stays
  // false.
  file_.Commit();
  finished_ = true;
}

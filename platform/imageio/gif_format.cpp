// GIF through giflib: reads every frame composed on the logical screen (disposal, transparency,
// interlace) with its delay and the looping extension; writes one or more frames with their
// own colour tables, transparency, interlacing, delays and the looping extension.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/byte_order.h"
#include "platform/imageio/codec_libraries.h"
#include "platform/imageio/image_codecs.h"

namespace {

struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t pos;
  bool ended = false;  // giflib asked for bytes past the end
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  const size_t wanted = static_cast<size_t>(std::max(count, 0));
  const size_t n = std::min(wanted, in->size - in->pos);
  if (n < wanted) in->ended = true;
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

int WriteToMemory(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  // Called from inside giflib, which is C: a failed store goes back as a short write (giflib's
  // write error), never as an exception.
  try {
    out->insert(out->end(), data, data + std::max(count, 0));
  } catch (...) {
    return 0;
  }
  return count;
}

struct GifReaderCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    GifLibrary().DGifCloseFile(gif, &error);
  }
};
struct GifWriterCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    GifLibrary().EGifCloseFile(gif, &error);
  }
};

[[noreturn]] void Fail(const char* what, int code) {
  throw EInvalidImage(std::string(what) + ": " +
                      (GifLibrary().GifErrorString(code) ? GifLibrary().GifErrorString(code) : "unknown error"));
}

// What went wrong in giflib's words, except where its words say nothing: giflib reports the end
// of the data and a code size it does not take as the same failed read.
std::string ReadProblem(const GifFileType& gif, const MemoryInput& input) {
  if (gif.Error == D_GIF_ERR_READ_FAILED) {
    if (input.ended) return "the file is cut short";
    if (input.pos > 0) return "the LZW code size " + std::to_string(input.data[input.pos - 1]) + " is out of range";
  }
  const char* text = GifLibrary().GifErrorString(gif.Error);
  return text ? text : "unknown error";
}

// The image descriptors of a file, counted by walking its blocks without decoding anything, up
// to its trailer or to where its blocks stop making sense (the decoder reports that). Linear in
// the file's size.
int64_t CountGifFrames(const uint8_t* data, size_t size) {
  if (size < 13) return 0;
  size_t pos = 13;
  if (data[10] & 0x80) pos += size_t{3} << ((data[10] & 7) + 1);
  // Data sub-blocks, up to and past their terminator; false when they run past the end.
  auto skipBlocks = [&] {
    while (pos < size) {
      const size_t length = data[pos++];
      if (length == 0) return true;
      pos += length;
    }
    return false;
  };
  int64_t frames = 0;
  while (pos < size) {
    const uint8_t introducer = data[pos++];
    if (introducer == 0x21) {
      ++pos;  // the label
      if (!skipBlocks()) break;
    } else if (introducer == 0x2C) {
      if (size - pos < 9) break;
      const uint8_t flags = data[pos + 8];
      pos += 9;
      if (flags & 0x80) pos += size_t{3} << ((flags & 7) + 1);
      ++frames;
      ++pos;  // the LZW code size
      if (!skipBlocks()) break;
    } else {
      break;
    }
  }
  return frames;
}

// giflib takes the LZW code sizes of colour tables, up to 8 bits. GIF's 12-bit codes leave room
// for sizes up to 11, which some writers use and other readers take; an image of such a size is
// decoded here, from the data sub-blocks after its code size byte, one line at a time.
class WideLzwImage {
 public:
  static constexpr int kLargestCodeSize = 11;

  WideLzwImage(const uint8_t* data, size_t size, size_t pos, int codeSize)
      : data_(data), size_(size), pos_(pos), codeSize_(codeSize), clear_(1 << codeSize) {
    Restart();
  }

  // The next `width` colour indices; false when the data ends or breaks first.
  bool Line(uint16_t* out, int width) {
    for (int x = 0; x < width; ++x) {
      if (pending_.empty() && !Decode()) return false;
      out[x] = pending_.back();
      pending_.pop_back();
    }
    return true;
  }
  // Why Line gave false.
  std::string Problem() const { return cut_ ? "the file is cut short" : "the picture data is damaged"; }
  // The position after the image's data: past the sub-blocks' terminator.
  size_t SkipRest() {
    while (Byte() >= 0) {
    }
    return pos_;
  }

 private:
  static constexpr int kCodes = 4096;

  void Restart() {
    next_ = clear_ + 2;
    width_ = codeSize_ + 1;
    previous_ = -1;
  }

  // The next byte of the sub-blocks; -1 after the terminator or at the end of the file.
  int Byte() {
    while (blockLeft_ == 0) {
      if (blocksEnded_) return -1;
      if (pos_ >= size_) {
        cut_ = blocksEnded_ = true;
        return -1;
      }
      blockLeft_ = data_[pos_++];
      if (blockLeft_ == 0) blocksEnded_ = true;
    }
    if (pos_ >= size_) {
      cut_ = blocksEnded_ = true;
      blockLeft_ = 0;
      return -1;
    }
    --blockLeft_;
    return data_[pos_++];
  }

  int Code() {
    while (bitCount_ < width_) {
      const int b = Byte();
      if (b < 0) return -1;
      bits_ |= static_cast<uint32_t>(b) << bitCount_;
      bitCount_ += 8;
    }
    const int code = static_cast<int>(bits_ & ((1u << width_) - 1));
    bits_ >>= width_;
    bitCount_ -= width_;
    return code;
  }

  // Puts the indices of the next code on the stack, the first on top; false at the end code,
  // at the end of the data or at a code that cannot come next.
  bool Decode() {
    for (;;) {
      if (ended_) return false;
      const int code = Code();
      if (code < 0 || code == clear_ + 1) {
        ended_ = true;
        return false;
      }
      if (code == clear_) {
        Restart();
        continue;
      }
      if (previous_ < 0) {
        if (code > clear_) return ended_ = true, false;
        pending_.push_back(static_cast<uint16_t>(code));
        first_ = previous_ = code;
        return true;
      }
      if (code > next_ || (code == next_ && next_ >= kCodes)) return ended_ = true, false;
      int c = code;
      if (code == next_) {  // the previous string and its own first index
        pending_.push_back(static_cast<uint16_t>(first_));
        c = previous_;
      }
      while (c > clear_) {
        pending_.push_back(suffix_[static_cast<size_t>(c)]);
        c = prefix_[static_cast<size_t>(c)];
      }
      pending_.push_back(static_cast<uint16_t>(c));
      first_ = c;
      if (next_ < kCodes) {
        prefix_[static_cast<size_t>(next_)] = static_cast<uint16_t>(previous_);
        suffix_[static_cast<size_t>(next_)] = static_cast<uint16_t>(first_);
        ++next_;
        if (next_ == (1 << width_) && width_ < 12) ++width_;
      }
      previous_ = code;
      return true;
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_;
  const int codeSize_;
  const int clear_;
  size_t blockLeft_ = 0;
  bool blocksEnded_ = false, cut_ = false, ended_ = false;
  uint32_t bits_ = 0;
  int bitCount_ = 0;
  int width_ = 0, next_ = 0, previous_ = -1, first_ = 0;
  std::array<uint16_t, kCodes> prefix_{}, suffix_{};
  std::vector<uint16_t> pending_;
};

// Rows of an interlaced image in the order they are stored.
std::vector<int> InterlacedRows(int height) {
  std::vector<int> order;
  static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass]) order.push_back(y);
  return order;
}

LogPalette PaletteOf(const ColorMapObject& map) {
  LogPalette palette;
  palette.count = std::clamp(map.ColorCount, 0, 256);
  for (int i = 0; i < palette.count; ++i)
    palette.entries[static_cast<size_t>(i)] = {map.Colors[i].Red, map.Colors[i].Green, map.Colors[i].Blue, 0};
  return palette;
}

}  // namespace

RasterImage ReadGif(const uint8_t* data, size_t size) {
  if (size < 6 || std::memcmp(data, "GIF", 3) != 0) throw EInvalidImage("Invalid GIF file: missing GIF signature");
  MemoryInput input{data, size, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifReaderCloser> gif(GifLibrary().DGifOpen(&input, ReadFromMemory, &error));
  if (!gif) {
    if (input.ended) throw EInvalidImage("Invalid GIF file: the file is cut short");
    Fail("Invalid GIF file", error);
  }
  const int sw = gif->SWidth, sh = gif->SHeight;
  CheckImageSize(sw, sh, "GIF");
  // Every frame becomes a picture of the whole screen and a record: refused before the first
  // is decoded when their number or their memory is past the limits.
  const int64_t frameCount = CountGifFrames(data, size);
  if (frameCount > kMaxAnimationFrames)
    throw EInvalidImage("Invalid GIF file: too many animation frames (" + std::to_string(frameCount) + ")");
  // Any picture has one record; what an animation adds is the pixels and record of each frame.
  auto animationBytes = [&](int64_t frames) {
    return frames * (int64_t{sw} * sh * 4 + kFrameRecordBytes) - kFrameRecordBytes;
  };
  if (animationBytes(frameCount) > kMaxImageBytes) throw EInvalidImage("GIF animation too large");

  RasterImage image;
  image.compression = "lzw";
  image.options.gifLoop = false;
  if (gif->SColorMap) image.palette = PaletteOf(*gif->SColorMap);
  image.frames.reserve(static_cast<size_t>(frameCount));

  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  std::vector<GifPixelType> line;
  std::vector<uint16_t> row;
  bool firstFrame = true;
  // Each frame is drawn straight into the picture it ends in, so that a picture at the size cap
  // is held once. The next frame starts from the last frame not disposed to the previous
  // picture (-1: the empty screen), with that frame's own area cleared when it was disposed to
  // the background. A frame disposed to the previous picture drew only inside its own area, so
  // skipping it gives back exactly the picture it was drawn on.
  int startFrame = -1;
  int clearLeft = 0, clearTop = 0, clearRight = 0, clearBottom = 0;
  int deepestTable = 0;
  // After the first frame, a file that breaks keeps the frames read and says what was lost.
  auto brokenAfterFrames = [&](const std::string& what) {
    if (image.frames.empty()) throw EInvalidImage("Invalid GIF file: " + what);
    const int frames = static_cast<int>(image.frames.size());
    image.damage =
        BrokenAfterParts(what + " after frame " + std::to_string(frames), frames, "frame", image.frames.back().height);
  };

  for (;;) {
    GifRecordType record;
    const size_t recordAt = input.pos;
    if (GifLibrary().DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
      const int frames = static_cast<int>(image.frames.size());
      if (frames > 0 && recordAt >= size) {
        // Nothing after the last frame's data, not even the end mark: a file whose writer left
        // the mark out and one cut between two frames look the same, and every frame is whole.
        image.damage.note = "the file ends without its end mark (" + PartsRead(frames, "frame") + ")";
      } else if (frames > 0 && gif->Error == D_GIF_ERR_WRONG_RECORD) {
        // Bytes that begin no block of a GIF file (some writers append a second file): the
        // frames before them are whole.
        image.damage.note = "the file holds data the program does not read after frame " + std::to_string(frames);
      } else {
        // Cut where a frame or an extension would begin: there may have been more frames.
        brokenAfterFrames(ReadProblem(*gif, input));
      }
      break;
    }
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      bool broken = GifLibrary().DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR;
      bool netscape = false;
      if (!broken && code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GifLibrary().DGifExtensionToGCB(block[0], block + 1, &control);
      } else if (!broken && code == APPLICATION_EXT_FUNC_CODE && block && block[0] >= 11 &&
                 std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0) {
        netscape = true;
      }
      while (!broken && block) {
        broken = GifLibrary().DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR;
        if (!broken && netscape && block && block[0] >= 3 && block[1] == 1) {
          image.options.gifLoop = true;
          image.options.gifLoopCount = GetLE16(block + 2);
        }
      }
      if (broken) {
        brokenAfterFrames(ReadProblem(*gif, input));
        break;
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;

    // giflib keeps a record of every image described, grown one at a time (a copy of all of
    // them per frame where the allocator cannot grow in place); this reader needs none of them.
    std::optional<WideLzwImage> wide;
    if (GifLibrary().DGifGetImageDesc(gif.get()) == GIF_ERROR) {
      const int codeSize = input.pos > 0 ? input.data[input.pos - 1] : 0;
      const bool wideCodes = gif->Error == D_GIF_ERR_READ_FAILED && !input.ended && codeSize > 8 &&
                             codeSize <= WideLzwImage::kLargestCodeSize;
      if (!wideCodes) {
        brokenAfterFrames(ReadProblem(*gif, input));
        break;
      }
      wide.emplace(data, size, input.pos, codeSize);
    }
    // giflib has read the code size: the image's data sub-blocks begin here.
    const size_t imageData = input.pos;
    GifLibrary().GifFreeSavedImages(gif.get());
    gif->ImageCount = 0;
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > kMaxImageSide || desc.Height > kMaxImageSide)
      throw EInvalidImage("Invalid GIF file: bad frame size");
    // Counted before the decoding as well; this holds where the count stopped short.
    if (static_cast<int64_t>(image.frames.size()) >= kMaxAnimationFrames)
      throw EInvalidImage("Invalid GIF file: too many animation frames");
    if (animationBytes(static_cast<int64_t>(image.frames.size()) + 1) > kMaxImageBytes)
      throw EInvalidImage("GIF animation too large");
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) throw EInvalidImage("Invalid GIF file: a frame has no colour table");
    if (firstFrame && !gif->SColorMap) image.palette = PaletteOf(*map);
    deepestTable = std::max(deepestTable, map->BitsPerPixel);
    if (firstFrame) image.options.gifInterlace = desc.Interlace;
    if (control.TransparentColor != NO_TRANSPARENT_COLOR && !image.options.transparent &&
        control.TransparentColor < map->ColorCount) {
      image.options.transparent = true;
      const GifColorType& c = map->Colors[control.TransparentColor];
      image.options.transparentColor = MakeColor32(c.Red, c.Green, c.Blue, 0);
    }

    ImageFrame frame;
    frame.width = sw;
    frame.height = sh;
    frame.delay = control.DelayTime;
    // Its own table: the colours a frame shows are those of the table it was drawn with.
    frame.palette = PaletteOf(*map);
    if (startFrame < 0) {
      frame.pixels.assign(static_cast<size_t>(sw) * sh, 0);
    } else {
      frame.pixels = image.frames[static_cast<size_t>(startFrame)].pixels;
      for (int y = clearTop; y < clearBottom; ++y)
        std::fill_n(frame.pixels.begin() + static_cast<ptrdiff_t>(y) * sw + clearLeft, clearRight - clearLeft, 0);
    }
    std::vector<TColor32>& canvas = frame.pixels;

    line.resize(static_cast<size_t>(desc.Width));
    row.resize(static_cast<size_t>(desc.Width));
    std::vector<int> order;
    if (desc.Interlace) order = InterlacedRows(desc.Height);
    for (int i = 0; i < desc.Height; ++i) {
      bool read = false;
      if (wide) {
        read = wide->Line(row.data(), desc.Width);
      } else if (GifLibrary().DGifGetLine(gif.get(), line.data(), desc.Width) != GIF_ERROR) {
        std::copy(line.begin(), line.end(), row.begin());
        read = true;
      } else if (input.ended && imageData > 0) {
        // giflib takes a whole sub-block at a time and, after the last row, reads on to the
        // blocks' terminator: where the file ends, it fails on rows whose codes are all there.
        // The image is decoded again from its first code by the reader's own decoder, which
        // takes every byte there is; the rows drawn already come out the same.
        wide.emplace(data, size, imageData, data[imageData - 1]);
        read = true;
        for (int k = 0; k <= i && read; ++k) read = wide->Line(row.data(), desc.Width);
      }
      if (!read) {
        // Cut or damaged inside a frame: the frames before it and the rows of this one are kept.
        std::string what = wide          ? wide->Problem()
                           : input.ended ? "the file is cut short"
                                         : "the picture data is damaged";
        if (image.frames.empty() && i == 0) throw EInvalidImage("Invalid GIF file: " + what);
        if (!image.frames.empty()) what += " in frame " + std::to_string(image.frames.size() + 1);
        image.damage = {what, i, desc.Height};
        break;
      }
      int y = desc.Interlace ? order[static_cast<size_t>(i)] : i;
      int cy = desc.Top + y;
      if (cy < 0 || cy >= sh) continue;
      for (int x = 0; x < desc.Width; ++x) {
        int cx = desc.Left + x;
        if (cx < 0 || cx >= sw) continue;
        int index = row[static_cast<size_t>(x)];
        if (index == control.TransparentColor) continue;
        TColor32 c = 0xFF000000u;
        if (index < map->ColorCount)
          c = MakeColor32(map->Colors[index].Red, map->Colors[index].Green, map->Colors[index].Blue);
        canvas[static_cast<size_t>(cy) * sw + cx] = c;
      }
    }
    image.frames.push_back(std::move(frame));
    firstFrame = false;
    if (image.damage.Damaged()) break;
    // giflib goes on after the image's data.
    if (wide) input.pos = wide->SkipRest();

    if (control.DisposalMode != DISPOSE_PREVIOUS) {
      startFrame = static_cast<int>(image.frames.size()) - 1;
      clearLeft = clearTop = clearRight = clearBottom = 0;
      if (control.DisposalMode == DISPOSE_BACKGROUND) {
        clearLeft = std::clamp(desc.Left, 0, sw);
        clearTop = std::clamp(desc.Top, 0, sh);
        clearRight = std::clamp(desc.Left + desc.Width, clearLeft, sw);
        clearBottom = std::clamp(desc.Top + desc.Height, clearTop, sh);
      }
    }
    control = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  if (image.frames.empty()) throw EInvalidImage("Invalid GIF file: no image in the file");
  // Stored with the deepest table a frame was drawn with: the frames keep every colour they show.
  image.bitsPerPixel = deepestTable > 0 ? deepestTable : 8;
  return image;
}

std::vector<uint8_t> WriteGif(const RasterImage& image, const std::string&) {
  if (image.frames.empty()) throw EInvalidImage("There is no image to write");
  const ImageOptions& o = image.options;
  const int bits = image.bitsPerPixel <= 1 ? 1 : image.bitsPerPixel <= 4 ? 4 : 8;
  const int mapSize = 1 << bits;
  const int sw = image.Width(), sh = image.Height();
  for (const ImageFrame& f : image.frames)
    if (f.width != sw || f.height != sh) throw EInvalidImage("All frames of a GIF must have the same size");

  // Reduce every frame before giflib runs.
  std::vector<IndexedPixels> indexed;
  std::vector<int> transparent;
  for (const ImageFrame& f : image.frames) {
    int t = -1;
    indexed.push_back(IndexFrame(image, f, bits, o.transparent ? &t : nullptr));
    transparent.push_back(t);
  }
  auto makeMap = [&](const LogPalette& palette) {
    std::vector<GifColorType> colors(static_cast<size_t>(mapSize));
    for (int i = 0; i < mapSize; ++i)
      colors[i] = {palette.entries[i].red, palette.entries[i].green, palette.entries[i].blue};
    return colors;
  };

  std::vector<uint8_t> out;
  int error = 0;
  std::unique_ptr<GifFileType, GifWriterCloser> gif(GifLibrary().EGifOpen(&out, WriteToMemory, &error));
  if (!gif) Fail("Error writing GIF file", error);
  GifLibrary().EGifSetGifVersion(gif.get(), true);
  std::vector<GifColorType> global = makeMap(indexed[0].palette);
  ColorMapObject* globalMap = GifLibrary().GifMakeMapObject(mapSize, global.data());
  if (!globalMap) throw EOutOfMemory();
  int rc = GifLibrary().EGifPutScreenDesc(gif.get(), sw, sh, bits, 0, globalMap);
  GifLibrary().GifFreeMapObject(globalMap);
  if (rc == GIF_ERROR) Fail("Error writing GIF file", gif->Error);

  if (o.gifLoop) {
    const uint8_t loop[3] = {1, static_cast<uint8_t>(o.gifLoopCount & 0xFF),
                             static_cast<uint8_t>((o.gifLoopCount >> 8) & 0xFF)};
    if (GifLibrary().EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        GifLibrary().EGifPutExtensionBlock(gif.get(), 11, "NETSCAPE2.0") == GIF_ERROR ||
        GifLibrary().EGifPutExtensionBlock(gif.get(), 3, loop) == GIF_ERROR ||
        GifLibrary().EGifPutExtensionTrailer(gif.get()) == GIF_ERROR)
      Fail("Error writing GIF file", gif->Error);
  }

  std::vector<GifPixelType> line(static_cast<size_t>(sw));
  for (size_t f = 0; f < image.frames.size(); ++f) {
    const IndexedPixels& px = indexed[f];
    GraphicsControlBlock control{};
    control.DisposalMode = transparent[f] >= 0 ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(image.frames[f].delay, 0, 65535);
    control.TransparentColor = transparent[f] >= 0 ? transparent[f] : NO_TRANSPARENT_COLOR;
    if (image.frames.size() > 1 || transparent[f] >= 0) {
      GifByteType ext[4];
      size_t len = GifLibrary().EGifGCBToExtension(&control, ext);
      if (GifLibrary().EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext) == GIF_ERROR)
        Fail("Error writing GIF file", gif->Error);
    }
    ColorMapObject* local = nullptr;
    if (f > 0 && !(px.palette == indexed[0].palette)) {
      std::vector<GifColorType> colors = makeMap(px.palette);
      local = GifLibrary().GifMakeMapObject(mapSize, colors.data());
      if (!local) throw EOutOfMemory();
    }
    rc = GifLibrary().EGifPutImageDesc(gif.get(), 0, 0, sw, sh, o.gifInterlace, local);
    if (local) GifLibrary().GifFreeMapObject(local);
    if (rc == GIF_ERROR) Fail("Error writing GIF file", gif->Error);
    std::vector<int> order;
    if (o.gifInterlace) order = InterlacedRows(sh);
    for (int i = 0; i < sh; ++i) {
      int y = o.gifInterlace ? order[static_cast<size_t>(i)] : i;
      std::copy_n(px.indices.begin() + static_cast<ptrdiff_t>(y) * sw, sw, line.begin());
      if (GifLibrary().EGifPutLine(gif.get(), line.data(), sw) == GIF_ERROR) Fail("Error writing GIF file", gif->Error);
    }
  }
  GifFileType* raw = gif.release();
  if (GifLibrary().EGifCloseFile(raw, &error) == GIF_ERROR) Fail("Error writing GIF file", error);
  return out;
}

// GIF through giflib: reads every frame composed on the logical screen (disposal, transparency,
// interlace) with its delay and the looping extension; writes one or more frames with their
// own colour tables, transparency, interlacing, delays and the looping extension.

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/byte_order.h"
#include "platform/imageio/codec_libraries.h"
#include "platform/imageio/image_codecs.h"

namespace {

struct MemoryInput {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(std::max(count, 0)), in->size - in->pos);
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

int WriteToMemory(GifFileType* gif, const GifByteType* data, int count) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + count);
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
  if (!gif) Fail("Invalid GIF file", error);
  const int sw = gif->SWidth, sh = gif->SHeight;
  CheckImageSize(sw, sh, "GIF");

  RasterImage image;
  image.compression = "lzw";
  image.options.gifLoop = false;
  if (gif->SColorMap) image.palette = PaletteOf(*gif->SColorMap);

  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  std::vector<GifPixelType> line;
  int64_t totalPixels = 0;
  bool firstFrame = true;
  // Each frame is drawn straight into the picture it ends in, so that a picture at the size cap
  // is held once. The next frame starts from the last frame not disposed to the previous
  // picture (-1: the empty screen), with that frame's own area cleared when it was disposed to
  // the background. A frame disposed to the previous picture drew only inside its own area, so
  // skipping it gives back exactly the picture it was drawn on.
  int startFrame = -1;
  int clearLeft = 0, clearTop = 0, clearRight = 0, clearBottom = 0;
  int deepestTable = 0;

  for (;;) {
    GifRecordType record;
    if (GifLibrary().DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
      if (!image.frames.empty()) break;  // keep the frames of a truncated animation
      Fail("Invalid GIF file", gif->Error);
    }
    if (record == TERMINATE_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (GifLibrary().DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) Fail("Invalid GIF file", gif->Error);
      bool netscape = false;
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
        GifLibrary().DGifExtensionToGCB(block[0], block + 1, &control);
      } else if (code == APPLICATION_EXT_FUNC_CODE && block && block[0] >= 11 &&
                 std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0) {
        netscape = true;
      }
      while (block) {
        if (GifLibrary().DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) Fail("Invalid GIF file", gif->Error);
        if (netscape && block && block[0] >= 3 && block[1] == 1) {
          image.options.gifLoop = true;
          image.options.gifLoopCount = GetLE16(block + 2);
        }
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;

    if (GifLibrary().DGifGetImageDesc(gif.get()) == GIF_ERROR) Fail("Invalid GIF file", gif->Error);
    const GifImageDesc& desc = gif->Image;
    if (desc.Width <= 0 || desc.Height <= 0 || desc.Width > kMaxImageSide || desc.Height > kMaxImageSide)
      throw EInvalidImage("Invalid GIF file: bad frame size");
    totalPixels += static_cast<int64_t>(sw) * sh;
    if (totalPixels * 4 > kMaxImageBytes) throw EInvalidImage("GIF animation too large");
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
    std::vector<int> order;
    if (desc.Interlace) order = InterlacedRows(desc.Height);
    for (int i = 0; i < desc.Height; ++i) {
      if (GifLibrary().DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) {
        // Cut or damaged inside a frame: the frames before it and the rows of this one are kept.
        if (image.frames.empty() && i == 0) Fail("Invalid GIF file", gif->Error);
        std::string what =
            gif->Error == D_GIF_ERR_READ_FAILED ? "the file is cut short" : "the picture data is damaged";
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
        int index = line[static_cast<size_t>(x)];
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

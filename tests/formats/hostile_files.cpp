// Small files that claim pictures at the size cap, shared by the hostile-file test and its
// benchmark, and a run of tess-roundtrip --list whose cost the kernel counts.
#include "tests/formats/hostile_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tests/platform/avi_clips.h"
#include "tests/support/test_support.h"

namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void PutBE16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void PngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBE32(png, static_cast<uint32_t>(data.size()));
  const size_t typeAt = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBE32(png, static_cast<uint32_t>(crc32(0, png.data() + typeAt, static_cast<uInt>(data.size() + 4))));
}

}  // namespace

MeasuredRun ListMeasured(const std::string& tool, const std::string& file, const std::string& outputFile) {
  MeasuredRun run;
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out >= 0) {
      ::dup2(out, 1);
      ::dup2(out, 2);
    }
    ::execl(tool.c_str(), tool.c_str(), "--list", file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (child < 0) return run;
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakBytes = static_cast<int64_t>(usage.ru_maxrss) * 1024;
  const std::vector<uint8_t> text = ReadBytes(outputFile);
  run.output.assign(text.begin(), text.end());
  return run;
}

// An RGBA PNG whose pixel data really inflates to side x side transparent pixels: every row a
// filter byte and zeros, a thousandth of it once compressed.
std::vector<uint8_t> ZeroPng(int side) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBE32(header, static_cast<uint32_t>(side));
  PutBE32(header, static_cast<uint32_t>(side));
  header.insert(header.end(), {8, 6, 0, 0, 0});
  PngChunk(png, "IHDR", header);
  z_stream z{};
  deflateInit(&z, 9);
  const std::vector<uint8_t> row(static_cast<size_t>(side) * 4 + 1, 0);
  std::vector<uint8_t> packed, buffer(1 << 16);
  for (int y = 0; y <= side; ++y) {
    z.next_in = const_cast<Bytef*>(row.data());
    z.avail_in = y < side ? static_cast<uInt>(row.size()) : 0;
    const int flush = y < side ? Z_NO_FLUSH : Z_FINISH;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, flush);
      packed.insert(packed.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  PngChunk(png, "IDAT", packed);
  PngChunk(png, "IEND", {});
  return png;
}

// A GEM image of two planes whose scan lines are solid runs, each repeated 255 times: a few
// hundred bytes for the whole side x side picture.
std::vector<uint8_t> RepeatedLinesGem(int side) {
  std::vector<uint8_t> gem;
  for (int v : {1, 8, 2, 1, 85, 85, side, side}) PutBE16(gem, static_cast<uint16_t>(v));
  const int lineBytes = (side + 7) / 8;
  for (int rows = 0; rows < side; rows += 255) {
    gem.insert(gem.end(), {0, 0, 0xFF, 255});
    for (int plane = 0; plane < 2; ++plane)
      for (int left = lineBytes; left > 0; left -= 127)
        gem.push_back(static_cast<uint8_t>((plane == 0 ? 0x80 : 0) | std::min(left, 127)));
  }
  return gem;
}

// A run-length RGBA SGI picture whose row tables name one run for every row of every channel.
std::vector<uint8_t> SharedRunSgi(int side) {
  std::vector<uint8_t> sgi(512, 0);
  const uint16_t header[] = {474, 0x0101, 3, static_cast<uint16_t>(side), static_cast<uint16_t>(side), 4};
  for (size_t i = 0; i < std::size(header); ++i) {
    sgi[2 * i] = static_cast<uint8_t>(header[i] >> 8);
    sgi[2 * i + 1] = static_cast<uint8_t>(header[i]);
  }
  std::vector<uint8_t> run;
  for (int left = side; left > 0; left -= 127) run.insert(run.end(), {static_cast<uint8_t>(std::min(left, 127)), 200});
  const uint32_t rows = static_cast<uint32_t>(side) * 4, at = 512 + 8 * rows;
  for (uint32_t i = 0; i < rows; ++i) PutBE32(sgi, at);
  for (uint32_t i = 0; i < rows; ++i) PutBE32(sgi, static_cast<uint32_t>(run.size()));
  sgi.insert(sgi.end(), run.begin(), run.end());
  return sgi;
}

namespace {

void PutLE16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// The LZW codes (minimum code size 2) of `count` pixels of index 0, in sub-blocks: each code a
// pixel longer than the one before, the table started again when it is full. That is as far
// as LZW packs a picture: 8000 x 8000 pixels take about 46 KB.
std::vector<uint8_t> OneIndexLzw(int64_t count) {
  constexpr int kClear = 4, kEnd = 5;
  std::vector<uint8_t> codes;
  uint32_t pending = 0;
  int pendingBits = 0;
  auto put = [&](int code, int size) {
    pending |= static_cast<uint32_t>(code) << pendingBits;
    for (pendingBits += size; pendingBits >= 8; pendingBits -= 8, pending >>= 8)
      codes.push_back(static_cast<uint8_t>(pending));
  };
  int size = 3, lastCode = kEnd, length = 1;
  put(kClear, size);
  for (int64_t left = count; left > 0;) {
    const int take = static_cast<int>(std::min<int64_t>(length, left));
    put(take == 1 ? 0 : kClear + take, size);
    left -= take;
    ++length;  // the table now holds the run one pixel longer
    if (++lastCode >= (1 << size)) ++size;
    if (lastCode == 4095) {
      put(kClear, size);
      size = 3;
      lastCode = kEnd;
      length = 1;
    }
  }
  put(kEnd, size);
  if (pendingBits > 0) codes.push_back(static_cast<uint8_t>(pending));
  std::vector<uint8_t> blocks = {2};
  for (size_t at = 0; at < codes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, codes.size() - at);
    blocks.push_back(static_cast<uint8_t>(n));
    blocks.insert(blocks.end(), codes.begin() + static_cast<ptrdiff_t>(at),
                  codes.begin() + static_cast<ptrdiff_t>(at + n));
  }
  blocks.push_back(0);
  return blocks;
}

// A GIF of a screen x screen logical screen with a four-colour table and one frame of
// frame x frame pixels of its first colour at the top left.
std::vector<uint8_t> OneColourFrameGif(int screen, int frame) {
  std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
  PutLE16(gif, screen);
  PutLE16(gif, screen);
  gif.insert(gif.end(), {0x81, 0, 0});
  gif.insert(gif.end(), {0, 160, 0, 255, 255, 255, 0, 0, 0, 0, 0, 255});
  gif.push_back(0x2C);
  PutLE16(gif, 0);
  PutLE16(gif, 0);
  PutLE16(gif, frame);
  PutLE16(gif, frame);
  gif.push_back(0);
  const std::vector<uint8_t> data = OneIndexLzw(int64_t{frame} * frame);
  gif.insert(gif.end(), data.begin(), data.end());
  gif.push_back(0x3B);
  return gif;
}

}  // namespace

std::vector<uint8_t> OneColourGif(int side) { return OneColourFrameGif(side, side); }
std::vector<uint8_t> OnePixelOnScreenGif(int side) { return OneColourFrameGif(side, 1); }

std::string BoxEps(const std::string& box) {
  return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 " + box + "\n0 0 moveto 9 9 lineto stroke showpage\n";
}

// A WPG 1 file of nothing but a start record naming a page of 65535 x 65535 units (54 inches).
std::vector<uint8_t> HugePageWpg() {
  std::vector<uint8_t> wpg = {0xFF, 'W', 'P', 'C', 16, 0, 0, 0, 1, 0x16, 1, 0, 0, 0, 0, 0};
  wpg.insert(wpg.end(), {0x0F, 6, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  wpg.insert(wpg.end(), {0x10, 0});
  return wpg;
}

// A clip of RLE8 frames of side x side pixels, each frame only its end-of-picture code.
std::vector<uint8_t> EmptyRle8Clip(int side, int frames) {
  TestAviClip clip;
  clip.width = clip.height = side;
  clip.bits = 8;
  clip.compression = 1;
  for (int i = 0; i < 256; ++i) clip.palette.push_back(static_cast<uint32_t>(i * 0x010101));
  for (int i = 0; i < frames; ++i) clip.chunks.push_back({"00dc", {0, 1}, true});
  return BuildAvi(clip);
}

// A Motion-JPEG clip of one black side x side frame, made by ffmpeg: a few hundred bytes a
// megapixel.
std::vector<uint8_t> BlackMjpegClip(int side) {
  TempDir dir;
  const std::string clip = dir.File("black.avi");
  if (RunCommand("ffmpeg -v error -y -f lavfi -i color=c=black:s=" + std::to_string(side) + "x" + std::to_string(side) +
                 " -frames:v 1 -c:v mjpeg -pix_fmt yuvj420p '" + clip + "'") != 0)
    return {};
  return ReadBytes(clip);
}

std::vector<HostileFile> HostileFiles(bool withGhostscript) {
  auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  std::vector<HostileFile> files = {
      {"zeros.png", ZeroPng(8192), "0 8192 8192 32 0 0", "", int64_t{8192} * 8192 * 4},
      {"lines.img", RepeatedLinesGem(8192), "0 8192 8192 16 0 0", "", int64_t{8192} * 8192 * 4},
      {"widest.img", RepeatedLinesGem(65535), "", "GEM image too large: 65535 x 65535", 0},
      {"one colour.gif", OneColourGif(8000), "0 8000 8000 16 0 0", "", int64_t{8000} * 8000 * 4},
      {"one pixel on a wide screen.gif", OnePixelOnScreenGif(8000), "0 8000 8000 16 0 0", "", int64_t{8000} * 8000 * 4},
      {"one run.sgi", SharedRunSgi(8192), "", "insufficient image data", 0},
      {"page.wpg", HugePageWpg(), "0 4096 4096 257 0 0", "", int64_t{4096} * 4096 * 4},
      {"two frames.avi", EmptyRle8Clip(8192, 2), "",
       "its 2 frames of 8192 x 8192 pixels need more than 256 MiB of memory", 0},
      // A clip's frame costs its picture and the decoder's own picture of it: 8 bits a pixel
      // for RLE8.
      {"one frame.avi", EmptyRle8Clip(8192, 1), "0 8192 8192 256 0 0 6", "", int64_t{8192} * 8192 * (4 + 1)},
      {"huge box.eps", text(BoxEps("1e308 1e308")), "", "its page of 1e+308 x 1e+308 points is too large", 0},
  };
  // The Motion-JPEG decoder's picture is YUV 4:2:0, a byte and a half a pixel.
  if (HaveProgram("ffmpeg"))
    files.push_back(
        {"black mjpeg.avi", BlackMjpegClip(8192), "0 8192 8192 257 0 0 2", "", int64_t{8192} * 8192 * 11 / 2});
  if (withGhostscript)
    files.push_back({"box.eps", text(BoxEps("8000 8000")), "0 8000 8000 257 0 0", "", int64_t{8000} * 8000 * 4});
  return files;
}

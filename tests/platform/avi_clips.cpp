/*
 * Turns a description of a test clip into the bytes of an AVI file, and works out beside it the
 * pictures those bytes stand for. The clip makers derive the encoded chunk and the expected
 * picture of a frame from the same index grid or colour formula, so the two agree without a
 * decoder. AddSound then interleaves sound chunks with the frames, and BuildAvi serialises the
 * result from the inside out, because a RIFF chunk states its size before its data. Scale and rate
 * must be set before AddSound, which sizes its chunks by them, and AddSound must run before
 * BuildAvi.
 */
#include "tests/platform/avi_clips.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Low byte first, as RIFF stores numbers; bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so 0x00123456 becomes 56 34 12 00. This is what puts blue first when a
// 0x00RRGGBB palette entry is written.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutId(std::vector<uint8_t>& b, const std::string& id) { b.insert(b.end(), id.begin(), id.begin() + 4); }
void PutChunk(std::vector<uint8_t>& b, const std::string& id, const std::vector<uint8_t>& data) {
  PutId(b, id);
  Put32(b, static_cast<uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  // The pad byte keeps the next chunk on an even offset and is not counted in the size written
  // above.
  if (data.size() % 2) b.push_back(0);
}
// The type goes inside the data, so the size that PutChunk writes for a "LIST" chunk includes
// these four bytes.
std::vector<uint8_t> List(const std::string& type, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> b;
  PutId(b, type);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

TColor32 Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

// Entry 1 is 0x255BF2: 37, 91 and 255 - 13. As 37 is odd, the red values of up to 256 entries all
// differ, so a wrong index shows up as a wrong colour.
std::vector<uint32_t> TestPalette(int count) {
  std::vector<uint32_t> p;
  for (int i = 0; i < count; ++i)
    p.push_back(static_cast<uint32_t>((i * 37 % 256) << 16 | (i * 91 % 256) << 8 | (255 - i * 13 % 256)));
  return p;
}

// Index pictures of the test clips: stripes and steps that move from frame to frame.
int IndexAt(int x, int y, int frame, int colours) { return (x / 2 + y * 3 + frame * 5) % colours; }

ImageFrame Paint(const std::vector<uint8_t>& indices, int w, int h, const std::vector<uint32_t>& palette) {
  ImageFrame f(w, h);
  for (int i = 0; i < w * h; ++i) f.pixels[static_cast<size_t>(i)] = Opaque(palette[indices[static_cast<size_t>(i)]]);
  return f;
}

// A whole picture in run-length codes, rows from the bottom. The first three pixels of every
// row go in absolute mode, the rest as runs of one index.
std::vector<uint8_t> RleKeyFrame(const std::vector<uint8_t>& idx, int w, int h, bool four) {
  std::vector<uint8_t> out;
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* row = &idx[static_cast<size_t>(y) * w];
    int x = 0;
    // Absolute mode needs at least three pixels, since a count of 0, 1 or 2 after the zero byte is
    // an escape code.
    if (w >= 3) {
      out.push_back(0);
      out.push_back(3);
      if (four) {
        out.push_back(static_cast<uint8_t>(row[0] << 4 | row[1]));
        // Three 4-bit pixels fill a byte and a half; the low half is left zero, and the two bytes
        // already make a whole word.
        out.push_back(static_cast<uint8_t>(row[2] << 4));
      } else {
        out.insert(out.end(), {row[0], row[1], row[2], 0});  // padded to a word
      }
      x = 3;
    }
    // The count has to fit in one byte, hence the limit of 255. For a row 0 0 1 1 2 2 3, the first
    // three pixels are already out, and the runs are 1x1, 2x2 and 1x3.
    while (x < w) {
      int run = 1;
      while (x + run < w && row[x + run] == row[x] && run < 255) ++run;
      out.push_back(static_cast<uint8_t>(run));
      // A 4-bit run alternates between the two halves of its byte, so both hold the same index to
      // give a single colour.
      out.push_back(four ? static_cast<uint8_t>(row[x] << 4 | row[x]) : row[x]);
      x += run;
    }
    out.push_back(0);
    out.push_back(0);  // end of line
  }
  out.push_back(0);
  out.push_back(1);  // end of picture
  return out;
}

// A delta frame: a jump (00 02 dx dy) to a spot, a run that repaints a small block there, and
// an end of line skipping to the next row; the rest of the picture stays from the last frame.
std::vector<uint8_t> RleDeltaFrame(std::vector<uint8_t>& idx, int w, int h, int frame, bool four, int colours) {
  std::vector<uint8_t> out;
  // The width must be above 4 and the height above 3, or a modulus would be zero. The limit of 250
  // keeps the jump distance within a byte. For frame 1 of a 13 x 9 clip, bx is 3 and by is 2, so
  // bottomRow is 4 and the block covers rows 4, 3 and 2 from the top.
  const int bx = (frame * 3) % std::min(w - 4, 250), by = (frame * 2) % (h - 3);
  const uint8_t colour = static_cast<uint8_t>((frame * 7 + 1) % colours);
  // Rows are counted from the bottom: block rows by..by+2 from the top.
  int bottomRow = h - 1 - (by + 2);
  out.insert(out.end(), {0, 2, static_cast<uint8_t>(bx), static_cast<uint8_t>(bottomRow)});
  for (int r = 0; r < 3; ++r) {
    out.push_back(4);
    out.push_back(four ? static_cast<uint8_t>(colour << 4 | colour) : colour);
    const int y = by + 2 - r;
    // The caller's indices are changed along with the codes, so changes add up from frame to frame
    // as they do in a decoder's picture.
    for (int x = bx; x < bx + 4; ++x) idx[static_cast<size_t>(y) * w + x] = colour;
    if (r < 2) {
      out.insert(out.end(), {0, 0});  // next row up, back to the left edge
      out.insert(out.end(), {0, 2, static_cast<uint8_t>(bx), 0});
    }
  }
  out.insert(out.end(), {0, 1});
  return out;
}

TestAviClip RleClip(int frames, bool four, int width, int height) {
  TestAviClip clip;
  clip.width = width;
  clip.height = height;
  clip.bits = four ? 4 : 8;
  clip.compression = four ? 2 : 1;
  // Indices must stay below 16 to fit half a byte in the 4-bit form.
  const int colours = four ? 16 : 40;
  clip.palette = TestPalette(four ? 16 : 256);
  std::vector<uint8_t> idx(static_cast<size_t>(clip.width) * clip.height);
  for (int y = 0; y < clip.height; ++y)
    for (int x = 0; x < clip.width; ++x)
      idx[static_cast<size_t>(y) * clip.width + x] = static_cast<uint8_t>(IndexAt(x, y, 0, colours));
  clip.chunks.push_back({"00dc", RleKeyFrame(idx, clip.width, clip.height, four), true});
  clip.expected.push_back(Paint(idx, clip.width, clip.height, clip.palette));
  for (int f = 1; f < frames; ++f) {
    // The delta has to be encoded before Paint runs, because encoding it is what updates idx to
    // this frame's picture.
    clip.chunks.push_back({"00dc", RleDeltaFrame(idx, clip.width, clip.height, f, four, colours), false});
    clip.expected.push_back(Paint(idx, clip.width, clip.height, clip.palette));
  }
  return clip;
}

}  // namespace

TestAviClip RawClip(int bits, bool topDown, int frames) {
  TestAviClip clip;
  clip.width = 11;
  const int h = 7;
  clip.height = topDown ? -h : h;
  clip.bits = bits;
  if (bits == 8) clip.palette = TestPalette(256);
  std::vector<uint32_t> current = clip.palette;  // the header keeps the first palette
  // Rows are padded to a multiple of four bytes: 11 pixels take 33 bytes stored as 36 at 24 bits,
  // and 11 stored as 12 at 8 bits.
  const int stride = (clip.width * bits / 8 + 3) & ~3;
  for (int f = 0; f < frames; ++f) {
    if (bits == 8 && f == 2) {
      // Entries 1 and 2 change from here on: a palette change chunk before the frame.
      std::vector<uint8_t> change = {1, 2, 0, 0};
      const uint32_t fresh[2] = {0x123456, 0xFEDCBA};
      for (uint32_t c : fresh)
        change.insert(change.end(),
                      {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0});
      clip.chunks.push_back({"00pc", change, false});
      current[1] = fresh[0];
      current[2] = fresh[1];
    }
    ImageFrame expected(clip.width, h);
    std::vector<uint8_t> data(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y) {
      // A bottom-up bitmap stores the lowest row first, so of 7 rows, picture row 0 lands in
      // stored row 6.
      const int storedRow = topDown ? y : h - 1 - y;
      uint8_t* row = &data[static_cast<size_t>(storedRow) * stride];
      for (int x = 0; x < clip.width; ++x) {
        if (bits == 8) {
          // Across 11 pixels x / 2 runs from 0 to 5, so every row uses all six indices, and the
          // replaced entries 1 and 2 are visible in each frame after the change.
          const int i = IndexAt(x, y, f, 6);
          row[x] = static_cast<uint8_t>(i);
          expected.At(x, y) = Opaque(current[static_cast<size_t>(i)]);
        } else {
          const uint8_t r = static_cast<uint8_t>(x * 23 + f * 40), g = static_cast<uint8_t>(y * 31),
                        b = static_cast<uint8_t>(x * y + f);
          row[x * 3] = b;
          row[x * 3 + 1] = g;
          row[x * 3 + 2] = r;
          expected.At(x, y) = MakeColor32(r, g, b);
        }
      }
    }
    clip.chunks.push_back({"00db", data, true});
    clip.expected.push_back(expected);
  }
  return clip;
}

TestAviClip Rle8Clip(int frames, int width, int height) { return RleClip(frames, false, width, height); }
TestAviClip Rle4Clip(int frames, int width, int height) { return RleClip(frames, true, width, height); }

void AddSound(TestAviClip& clip, int channels, int rate) {
  clip.audioChannels = channels;
  clip.audioRate = rate;
  // Samples per channel for one frame, rounded down: 11025 Hz at 25/2 frames a second gives 882.
  // The 64-bit product avoids overflow with large time bases.
  const int perFrame = static_cast<int>(static_cast<int64_t>(rate) * clip.scale / clip.rate);
  std::vector<TestAviChunk> merged;
  // Counts on across chunks, so the wave does not restart at each frame and a sample read from the
  // wrong place differs from its neighbours.
  int64_t n = 0;
  for (auto& chunk : clip.chunks) {
    merged.push_back(chunk);
    // A palette change is not a frame and takes up no time, so no sound follows it.
    if (chunk.id == "00pc") continue;
    std::vector<uint8_t> data;
    for (int i = 0; i < perFrame; ++i, ++n)
      for (int c = 0; c < channels; ++c) {
        // The remainder keeps values between -30000 and 29999, within 16 bits. The channel offset
        // tells channels apart: sample 1 is -29903 in channel 0 and -24903 in channel 1.
        const auto v = static_cast<int16_t>((n * 97 + c * 5000) % 60000 - 30000);
        clip.sound.push_back(v);
        Put16(data, static_cast<uint16_t>(v));
      }
    merged.push_back({"01wb", data, true});
  }
  clip.chunks = merged;
}

std::vector<uint8_t> BuildAvi(const TestAviClip& clip) {
  // Picture chunks are told by the third letter of their identifier: "00db" and "00dc" count,
  // "00pc" and "01wb" do not.
  const int frames = static_cast<int>(
      std::count_if(clip.chunks.begin(), clip.chunks.end(), [](const TestAviChunk& c) { return c.id[2] == 'd'; }));
  const uint32_t length =
      clip.claimedLength >= 0 ? static_cast<uint32_t>(clip.claimedLength) : static_cast<uint32_t>(frames);
  const int streams = clip.audioChannels > 0 ? 2 : 1;
  const uint32_t w = static_cast<uint32_t>(clip.width), h = static_cast<uint32_t>(std::abs(clip.height));

  std::vector<uint8_t> avih;
  // Microseconds per frame; the default 1/10 time base gives 100000.
  Put32(avih, 1000000u * clip.scale / clip.rate);
  Put32(avih, 0);
  Put32(avih, 0);
  Put32(avih, clip.index ? 0x10 : 0);
  Put32(avih, length);
  Put32(avih, 0);
  Put32(avih, static_cast<uint32_t>(streams));
  Put32(avih, 0);
  Put32(avih, w);
  Put32(avih, h);
  for (int i = 0; i < 4; ++i) Put32(avih, 0);

  auto streamHeader = [&](const std::string& type, const std::string& handler, uint32_t scale, uint32_t rate,
                          uint32_t len, uint32_t sampleSize) {
    std::vector<uint8_t> s;
    PutId(s, type);
    PutId(s, handler);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, scale);
    Put32(s, rate);
    Put32(s, type == "vids" ? clip.start : 0);
    Put32(s, len);
    Put32(s, 0);
    Put32(s, 0xFFFFFFFFu);
    Put32(s, sampleSize);
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, w);
    Put16(s, h);
    return s;
  };
  std::vector<uint8_t> bih;
  Put32(bih, 40);
  Put32(bih, w);
  // The sign is kept here, as a negative height marks a top-down bitmap; the main header gets the
  // absolute value.
  Put32(bih, static_cast<uint32_t>(clip.height));
  Put16(bih, 1);
  Put16(bih, static_cast<uint32_t>(clip.bits));
  Put32(bih, clip.compression);
  Put32(bih, 0);
  Put32(bih, 0);
  Put32(bih, 0);
  Put32(bih, static_cast<uint32_t>(clip.palette.size()));
  Put32(bih, 0);
  for (uint32_t c : clip.palette) Put32(bih, c);  // blue, green, red, 0 in file order

  std::vector<uint8_t> videoList;
  PutChunk(videoList, "strh",
           streamHeader("vids", clip.compression ? "mrle" : "DIB ", clip.scale, clip.rate, length, 0));
  PutChunk(videoList, "strf", bih);
  std::vector<uint8_t> hdrl;
  PutChunk(hdrl, "avih", avih);
  PutChunk(hdrl, "LIST", List("strl", videoList));
  if (clip.audioChannels > 0) {
    // Bytes of one 16-bit sample across all channels, 4 for stereo. It serves as the block size of
    // the wave format and as the sample size of the stream header.
    const uint32_t block = static_cast<uint32_t>(clip.audioChannels) * 2;
    std::vector<uint8_t> wave;
    Put16(wave, 1);
    Put16(wave, static_cast<uint32_t>(clip.audioChannels));
    Put32(wave, static_cast<uint32_t>(clip.audioRate));
    Put32(wave, static_cast<uint32_t>(clip.audioRate) * block);
    Put16(wave, block);
    Put16(wave, 16);
    Put16(wave, 0);
    std::vector<uint8_t> audioList;
    PutChunk(audioList, "strh",
             streamHeader("auds", "\0\0\0\0", 1, static_cast<uint32_t>(clip.audioRate),
                          static_cast<uint32_t>(clip.sound.size() / static_cast<size_t>(clip.audioChannels)), block));
    PutChunk(audioList, "strf", wave);
    PutChunk(hdrl, "LIST", List("strl", audioList));
  }

  // Starts with its own type identifier instead of going through List, so that its size can be
  // used directly as an index offset.
  std::vector<uint8_t> movi;
  PutId(movi, "movi");
  std::vector<uint8_t> idx1;
  for (const TestAviChunk& chunk : clip.chunks) {
    // The index entry must be made before the chunk is appended, while movi.size() is still the
    // chunk's start. The first offset is 4; after a 252-byte frame the next is 4 + 8 + 252 = 264.
    PutId(idx1, chunk.id);
    Put32(idx1, chunk.key ? 0x10 : 0);
    Put32(idx1, static_cast<uint32_t>(movi.size()));  // from the "movi" identifier
    Put32(idx1, static_cast<uint32_t>(chunk.data.size()));
    PutChunk(movi, chunk.id, chunk.data);
  }

  std::vector<uint8_t> body;
  PutId(body, "AVI ");
  PutChunk(body, "LIST", List("hdrl", hdrl));
  PutChunk(body, "LIST", movi);
  if (clip.index) PutChunk(body, "idx1", idx1);
  std::vector<uint8_t> file;
  PutChunk(file, "RIFF", body);
  return file;
}

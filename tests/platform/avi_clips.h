#pragma once
// Small AVI clips built byte by byte for the reader's tests, from the container's layout and
// independent of the program's writer: raw bitmaps either way up, paletted frames with palette
// changes, RLE8 and RLE4 key and delta frames, PCM sound. Each clip also keeps the pictures
// its frames should give, worked out here and not by any decoder.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/imageio/raster_image.h"

struct TestAviChunk {
  std::string id;  // "00db", "00dc", "00pc", "01wb"
  std::vector<uint8_t> data;
  bool key = true;
};

struct TestAviClip {
  int width = 0;
  int height = 0;  // as stored: negative for a top-down bitmap
  int bits = 24;
  uint32_t compression = 0;       // 0 plain, 1 RLE8, 2 RLE4
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  uint32_t scale = 1, rate = 10, start = 0;
  int64_t claimedLength = -1;  // the headers' frame count; -1: the real one
  int audioChannels = 0;       // 0: no sound stream
  int audioRate = 11025;
  bool index = true;
  std::vector<TestAviChunk> chunks;
  // What the frames should decode to, one per video chunk.
  std::vector<ImageFrame> expected;
  std::vector<int16_t> sound;  // interleaved samples of the sound stream
};

std::vector<uint8_t> BuildAvi(const TestAviClip& clip);

// Clips of a few frames with their expected pictures.
TestAviClip RawClip(int bits, bool topDown, int frames = 4);  // bits 24 or 8 (8 with a palette change)
// A key frame, then delta frames; 13 x 9 unless a size is given.
TestAviClip Rle8Clip(int frames = 5, int width = 13, int height = 9);
TestAviClip Rle4Clip(int frames = 5, int width = 13, int height = 9);
// Adds interleaved 16-bit PCM sound of `channels` channels, one chunk per video frame.
void AddSound(TestAviClip& clip, int channels, int rate);

#pragma once
// GIF files read whole that the user is told something about, kept as fuzz seeds: every row
// there though the end mark (and the data's terminator before it) is not, the end mark alone
// missing, and data the program does not read after frame 1 (a second GIF file appended).

#include <gtest/gtest.h>

#include <string>

#include "paint/bitmap32.h"
#include "tests/support/test_support.h"

struct TNotedGif {
  const char* name;  // under fuzz/seeds/fuzz_imageio_gif/
  const char* note;  // what the open road tells, after "<name>: "
};

inline constexpr TNotedGif kNotedGifs[] = {
    {"no_block_terminator.gif", "the file ends without its end mark (1 frame read)"},
    {"no_trailer.gif", "the file ends without its end mark (1 frame read)"},
    {"second_stream_after_frame.gif", "the file holds data the program does not read after frame 1"},
};

// The seed copied into `folder` (Pillow's reading writes beside the file it reads); its path.
inline std::string CopyNotedGif(const TNotedGif& gif, const std::string& folder) {
  const std::string path = folder + "/" + gif.name;
  WriteBytes(path, ReadBytes(std::string(TESS_SOURCE_DIR) + "/fuzz/seeds/fuzz_imageio_gif/" + gif.name));
  return path;
}

// What the user is told of the file, with its name.
inline std::string NotedGifMessage(const TNotedGif& gif) { return std::string(gif.name) + ": " + gif.note; }

// Every pixel of `ours` as `theirs` (another reader's decoding) has it.
inline void ExpectSamePicture(const TBitmap32& ours, const TBitmap32& theirs) {
  ASSERT_EQ(ours.Width(), theirs.Width());
  ASSERT_EQ(ours.Height(), theirs.Height());
  for (int y = 0; y < ours.Height(); ++y)
    for (int x = 0; x < ours.Width(); ++x) ASSERT_EQ(ours.Pixel(x, y), theirs.Pixel(x, y)) << x << "," << y;
}

#pragma once
// The chunk walk over an animated cursor's RIFF data: everything a reader of the format takes
// from it, gathered in one pass. The document reader and the selectors' animation preview both
// read through here, so an INFO list, a padded chunk or a chunk cut short means the same to
// both.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A piece of the data the walk was given; valid while that data is.
struct AniSpan {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

struct AniContents {
  bool hasHeader = false;
  uint32_t steps = 0;        // the header's step count
  uint32_t displayRate = 0;  // the header's default display time
  bool hasRate = false;
  bool hasSeq = false;
  std::vector<uint32_t> rates;
  std::vector<uint32_t> seq;
  std::vector<AniSpan> frames;  // the "icon" chunks of the "fram" list, in stored order
  bool hasInfo = false;
  std::string title;
  std::string author;
  std::string damage;  // first problem met while walking
};

// True when the data starts with a RIFF header (12 bytes: "RIFF", size, form type).
bool IsRiffData(const uint8_t* data, size_t size);

// Walks the chunks inside the RIFF header. Chunks running past the data (or past the size the
// RIFF header gives) are cut there and noted in damage; nothing is read outside data[0, size).
AniContents ReadAniContents(const uint8_t* data, size_t size);

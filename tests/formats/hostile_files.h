// Small files that claim pictures at the size cap, and a listing run whose cost is counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MeasuredRun {
  int status = -1;
  std::string output;     // standard output and error
  int64_t peakBytes = 0;  // the child's largest resident set
};

// Runs `tool --list file` (tess-roundtrip) and gives what the kernel counted for that one run;
// its output goes through outputFile.
MeasuredRun ListMeasured(const std::string& tool, const std::string& file, const std::string& outputFile);

struct HostileFile {
  std::string name;
  std::vector<uint8_t> bytes;
  std::string listed;    // the listing's first line when the picture opens
  std::string refusal;   // part of the error when it is refused
  int64_t pictureBytes;  // what the picture's pixels take; 0 when refused
};

// Every hostile file; the EPS page that Ghostscript draws only when it is there.
std::vector<HostileFile> HostileFiles(bool withGhostscript);

std::vector<uint8_t> ZeroPng(int side);
std::vector<uint8_t> RepeatedLinesGem(int side);
std::vector<uint8_t> SharedRunSgi(int side);
std::string BoxEps(const std::string& box);
std::vector<uint8_t> HugePageWpg();
std::vector<uint8_t> EmptyRle8Clip(int side, int frames);
// A GIF of one side x side frame of one colour in as few LZW codes as the format allows.
std::vector<uint8_t> OneColourGif(int side);
// A GIF whose side x side screen holds one frame of one pixel.
std::vector<uint8_t> OnePixelOnScreenGif(int side);

#pragma once
// Values of tess-paint's arguments that both of its builds read: the small one
// (tess_paint_plain.cpp) and the full one (tess_paint.cpp). One reading keeps the two alike:
// a value the small build takes means what it means to the full one.

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pixels.h"

namespace tess_paint {

// The resample dialog's kernels, with their places in the resampler's table.
inline const std::vector<std::string> kResampleKernels = {"spline", "hermite", "box",     "triangle",
                                                          "bell",   "lanczos3", "mitchell"};
inline constexpr int kResampleKernelIndex[] = {4, 2, 0, 1, 3, 5, 6};

// "#RRGGBB" (opaque) or "#RRGGBBAA", or nothing.
inline std::optional<TColor32> ParseStepColour(const std::string& v) {
  if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return std::nullopt;
  char* end = nullptr;
  const unsigned long n = std::strtoul(v.c_str() + 1, &end, 16);
  if (*end != '\0') return std::nullopt;
  if (v.size() == 7) return 0xFF000000u | TColor32(n);
  return TColor32(n >> 8) | (TColor32(n & 0xFF) << 24);
}

// IN of the form new:WxH or new:WxH:COLOUR, the colour not yet read.
struct NewPicture {
  bool isNew = false;     // IN begins with "new:"
  bool sizeOk = false;    // W and H are whole numbers from 1 to 4096
  int width = 0, height = 0;
  std::string size, colour;  // the texts, for messages
};

inline NewPicture ParseNewPicture(const std::string& in) {
  NewPicture p;
  if (in.rfind("new:", 0) != 0) return p;
  p.isNew = true;
  std::stringstream rest(in.substr(4));
  std::getline(rest, p.size, ':');
  std::getline(rest, p.colour);
  char x = 0;
  std::stringstream dims(p.size);
  p.sizeOk = (dims >> p.width >> x >> p.height) && x == 'x' && (dims >> std::ws).eof() && p.width >= 1 &&
             p.height >= 1 && p.width <= 4096 && p.height <= 4096;
  return p;
}

}  // namespace tess_paint

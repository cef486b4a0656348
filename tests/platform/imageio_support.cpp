#include "tests/platform/imageio_support.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/test_support.h"

ImageFrame TestPicture(int width, int height, int colors) {
  ImageFrame frame(width, height);
  if (colors == 2) {  // black and white, as bilevel formats store them
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) frame.At(x, y) = ((x / 3 + y / 2) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    return frame;
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (colors == 0) {
        frame.At(x, y) = MakeColor32(static_cast<uint8_t>(x * 255 / std::max(1, width - 1)),
                                     static_cast<uint8_t>(y * 255 / std::max(1, height - 1)),
                                     static_cast<uint8_t>((x * 7 + y * 13) & 255));
      } else {
        int i = ((x / 3) + (y / 2) * 5 + x * y) % colors;
        // Distinct colours spread over the cube.
        frame.At(x, y) = MakeColor32(static_cast<uint8_t>((i * 97) & 255), static_cast<uint8_t>((i * 57 + 31) & 255),
                                     static_cast<uint8_t>(i));
      }
    }
  if (colors > 0)  // every colour appears at least once
    for (int i = 0; i < colors && i < width * height; ++i)
      frame.pixels[static_cast<size_t>(i)] = MakeColor32(
          static_cast<uint8_t>((i * 97) & 255), static_cast<uint8_t>((i * 57 + 31) & 255), static_cast<uint8_t>(i));
  return frame;
}

PilReport InspectWithPil(const std::string& path) {
  PilReport report;
  std::string raw = path + ".rgba";
  std::string output;
  std::string script = std::string(TESS_SOURCE_DIR) + "/tests/platform/imageio_check.py";
  int rc = RunCommand("/usr/bin/python3 '" + script + "' '" + path + "' '" + raw + "' 2>&1", &output);
  if (rc != 0) {
    report.error = output;
    return report;
  }
  try {
    report.json = JsonValue::Parse(output);
  } catch (const std::exception& e) {
    report.error = e.what() + std::string(": ") + output;
  }
  report.rgba = ReadBytes(raw);
  std::remove(raw.c_str());
  report.ok = report.json.kind() == JsonValue::Kind::Object && !report.json.isEmpty();
  return report;
}

std::vector<uint8_t> ToRgba(const ImageFrame& frame, bool keepAlpha) {
  std::vector<uint8_t> out;
  out.reserve(frame.pixels.size() * 4);
  for (TColor32 c : frame.pixels) {
    out.push_back(RedOf(c));
    out.push_back(GreenOf(c));
    out.push_back(BlueOf(c));
    out.push_back(keepAlpha ? AlphaOf(c) : 255);
  }
  return out;
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / static_cast<double>(a.size());
}

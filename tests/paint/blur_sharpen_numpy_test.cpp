// Blur and sharpen against an independent numpy version of their formulas: a 5 x 5 box of all
// four channels with the edges repeated, and the 5 x 5 convolution of the colour channels
// (quotient toward zero, bias added, clamped, alpha kept).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "paint/bitmap32.h"
#include "platform/random.h"
#include "tests/support/test_support.h"

namespace {

// Takes a raw file of little-endian 32-bit pixels, the size and the operation, and leaves its
// result next to the input as path.out. The channels are widened to int64 because kernel sums can
// go negative. The quotient is taken on magnitudes and the sign put back, since numpy's // would
// round down: a sum of 20 over -3 gives -6, where floor division would give -7.
constexpr const char* kNumpyScript = R"(import sys
import numpy as np
path, w, h, op = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
px = np.fromfile(path, dtype='<u4').reshape(h, w)
ch = np.stack([(px >> s) & 0xFF for s in (0, 8, 16, 24)], axis=-1).astype(np.int64)
def windows(a):
    p = np.pad(a, ((2, 2), (2, 2), (0, 0)), mode='edge')
    return [(j, i, p[j:j + h, i:i + w]) for j in range(5) for i in range(5)]
if op == 'blur':
    for _ in range(int(sys.argv[5])):
        ch = sum(win for _, _, win in windows(ch)) // 25
    out = ch
else:
    k = [int(v) for v in sys.argv[5].split(',')]
    div, bias = int(sys.argv[6]) or 1, int(sys.argv[7])
    s = sum(k[j * 5 + i] * win for j, i, win in windows(ch))
    q = np.sign(s) * (np.abs(s) // abs(div)) * (1 if div > 0 else -1)
    out = np.clip(q + bias, 0, 255)
    out[..., 3] = ch[..., 3]
res = sum(out[..., n].astype(np.uint32) << (8 * n) for n in range(4)).astype('<u4')
res.tofile(path + '.out')
)";

// The same seed gives the same picture. Doubling the random number brings the top alpha bit into
// use but leaves bit 0 clear, so the row's parity fills it.
TBitmap32 Noise(int w, int h, uint32_t seed) {
  RandomGenerator rng(seed);
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, TColor32(rng.Next(0x7FFFFFFF)) * 2u + (y & 1));
  return b;
}

// The pixels as numpy computes them for the operation and its arguments.
std::vector<uint32_t> Numpy(const TempDir& dir, const TBitmap32& img, const std::string& args) {
  const std::string raw = dir.File("img.raw");
  std::vector<uint8_t> bytes;
  // Bytes go out lowest first, which is what the script's '<u4' expects whatever the byte order of
  // the host.
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(img.Pixel(x, y) >> (8 * k)));
  WriteBytes(raw, bytes);
  WriteText(dir.File("ref.py"), kNumpyScript);
  // The paths are quoted for the shell, but args is left bare so that it splits into words: "blur
  // 3" arrives as argv[4] and argv[5].
  const std::string command = "/usr/bin/python3 '" + dir.File("ref.py") + "' '" + raw + "' " +
                              std::to_string(img.Width()) + " " + std::to_string(img.Height()) + " " + args;
  EXPECT_EQ(RunCommand(command), 0) << command;
  const std::vector<uint8_t> out = ReadBytes(raw + ".out");
  std::vector<uint32_t> pixels(out.size() / 4);
  // The top byte is cast before its shift because a uint8_t promotes to int, and 255 << 24 does
  // not fit a signed int.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = out[4 * i] | (out[4 * i + 1] << 8) | (out[4 * i + 2] << 16) | (uint32_t(out[4 * i + 3]) << 24);
  return pixels;
}

// A result of the wrong size gives -1 rather than a count, so empty or short script output cannot
// pass for 0 differences.
int Differences(const TBitmap32& b, const std::vector<uint32_t>& want) {
  if (want.size() != size_t(b.Width()) * b.Height()) return -1;
  int n = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) != want[size_t(y) * b.Width() + x];
  return n;
}

bool HaveNumpy() { return RunCommand("/usr/bin/python3 -c 'import numpy' 2>/dev/null") == 0; }

TEST(BlurSharpenNumpy, BlurMatchesTheBoxFormula) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  // A missing numpy skips the test on a developer's machine but fails it under CI, where a skip
  // could go unnoticed.
  if (!HaveNumpy()) {
    if (RunningUnderCi()) FAIL() << "python3-numpy missing under CI";
    GTEST_SKIP() << "python3-numpy not installed";
  }
  TempDir dir;
  // At 1 x 1 the repeated edge fills the 25 cells with the same pixel, so the blur must return it
  // unchanged: 25 * v / 25 = v.
  for (auto [w, h, passes] : {std::tuple{37, 23, 1}, {5, 9, 3}, {1, 1, 2}}) {
    const TBitmap32 img = Noise(w, h, uint32_t(w * h));
    TBitmap32 out(img), src(img);
    out.Blur(src, passes, 0, 1);
    EXPECT_EQ(Differences(out, Numpy(dir, img, "blur " + std::to_string(passes))), 0) << w << "x" << h;
  }
}

TEST(BlurSharpenNumpy, SharpenAndOtherKernelsMatchTheConvolution) {
  REQUIRE_PROGRAM("/usr/bin/python3");
  if (!HaveNumpy()) {
    if (RunningUnderCi()) FAIL() << "python3-numpy missing under CI";
    GTEST_SKIP() << "python3-numpy not installed";
  }
  TempDir dir;
  struct Case {
    std::string kernel;
    int divisor, bias;
  };
  // The first two kernels sum to their divisor, so flat areas keep their colour. The third has a
  // negative divisor: a sum of 20 gives -6, plus the bias 20 makes 14. The last has divisor 0,
  // which the script reads as 1: a channel of 200 becomes 170, and one of 20 is clamped to 0.
  const Case cases[] = {
      // the sharpen brush: centre 5, the four direct neighbours -1
      {"0,0,0,0,0,0,0,-1,0,0,0,-1,5,-1,0,0,0,-1,0,0,0,0,0,0,0", 1, 0},
      // the dialog's sharpen with a divisor, negative sums rounding toward zero
      {"0,0,0,0,0,0,-1,-1,-1,0,0,-1,16,-1,0,0,-1,-1,-1,0,0,0,0,0,0", 8, 0},
      {"1,2,3,2,1,-2,0,0,0,-2,4,-1,-9,-1,4,0,3,0,3,0,-1,-1,-1,-1,-1", -3, 20},
      {"0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0", 0, -30},
  };
  const TBitmap32 img = Noise(29, 31, 5);
  for (const Case& c : cases) {
    ConvolutionKernel k{};
    size_t i = 0, start = 0;
    // After the last number find returns npos, which min turns into the string's length; start
    // then passes the end and the loop stops.
    while (start <= c.kernel.size() && i < k.size()) {
      const size_t end = std::min(c.kernel.find(',', start), c.kernel.size());
      k[i++] = std::stoi(c.kernel.substr(start, end - start));
      start = end + 1;
    }
    TBitmap32 out(img);
    out.Convolve(img, k, c.divisor, c.bias);
    // The script gets the same kernel text that was parsed above, so both sides work from one set
    // of numbers.
    const std::string args = "conv " + c.kernel + " " + std::to_string(c.divisor) + " " + std::to_string(c.bias);
    EXPECT_EQ(Differences(out, Numpy(dir, img, args)), 0) << c.kernel;
  }
}

}  // namespace

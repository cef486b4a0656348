// The frequency-domain image of a picture: an own radix-2 transform, rows then columns.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "paint/picture_ops.h"

namespace {

// The plain product: std::complex's operator* also checks every result for infinities and
// NaNs (Annex G), which costs more than the product itself; the values here are finite.
inline std::complex<double> Times(const std::complex<double>& a, const std::complex<double>& b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

void Fft1D(std::complex<double>* a, int n, int stride, bool inverse) {
  // Bit-reversed order, then butterflies.
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i * stride], a[j * stride]);
  }
  for (int len = 2; len <= n; len <<= 1) {
    const double angle = 2 * std::numbers::pi / len * (inverse ? 1 : -1);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (int i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (int k = 0; k < len / 2; ++k) {
        std::complex<double>& u = a[(i + k) * stride];
        std::complex<double>& v = a[(i + k + len / 2) * stride];
        const std::complex<double> t = Times(v, w);
        v = u - t;
        u += t;
        w = Times(w, step);
      }
    }
  }
}

}  // namespace

void Fft2D(std::vector<std::complex<double>>& data, int n, bool inverse) {
  for (int y = 0; y < n; ++y) Fft1D(data.data() + static_cast<size_t>(y) * n, n, 1, inverse);
  // Each column is gathered into a contiguous row first: walking the column in place strides
  // a whole row per step and misses the cache on nearly every butterfly.
  std::vector<std::complex<double>> column(static_cast<size_t>(n));
  for (int x = 0; x < n; ++x) {
    for (int y = 0; y < n; ++y) column[static_cast<size_t>(y)] = data[static_cast<size_t>(y) * n + x];
    Fft1D(column.data(), n, 1, inverse);
    for (int y = 0; y < n; ++y) data[static_cast<size_t>(y) * n + x] = column[static_cast<size_t>(y)];
  }
  if (inverse) {
    const double scale = 1.0 / (double(n) * n);
    for (auto& v : data) v *= scale;
  }
}

FrequencyImage::FrequencyImage(const TBitmap32& picture) : width_(picture.Width()), height_(picture.Height()) {
  while (n_ < std::max(width_, height_)) n_ <<= 1;
  const size_t count = static_cast<size_t>(n_) * n_;
  for (int ch = 0; ch < 3; ++ch) {
    std::vector<std::complex<double>>& d = data_[ch];
    d.assign(count, 0);
    const int shift = 16 - 8 * ch;
    // Multiplying by (-1)^(x+y) moves the zero frequency to the middle of the square.
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        d[static_cast<size_t>(y) * n_ + x] = double((picture.Pixel(x, y) >> shift) & 0xFF) * (((x + y) & 1) ? -1 : 1);
    Fft2D(d, n_, false);
  }
}

void FrequencyImage::ZeroRect(int x1, int y1, int x2, int y2) {
  x1 = std::max(x1, 0), y1 = std::max(y1, 0);
  x2 = std::min(x2, n_ - 1), y2 = std::min(y2, n_ - 1);
  for (auto& d : data_)
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) d[static_cast<size_t>(y) * n_ + x] = 0;
}

void FrequencyImage::ToPicture(TBitmap32& picture) const {
  if (picture.Width() != width_ || picture.Height() != height_) picture.SetSize(width_, height_);
  std::array<std::vector<std::complex<double>>, 3> back = data_;
  for (auto& d : back) Fft2D(d, n_, true);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      TColor32 c = picture.Pixel(x, y) & 0xFF000000u;
      for (int ch = 0; ch < 3; ++ch) {
        const double v = back[ch][static_cast<size_t>(y) * n_ + x].real() * (((x + y) & 1) ? -1 : 1);
        c |= TColor32(std::clamp<long>(std::lround(v), 0, 255)) << (16 - 8 * ch);
      }
      picture.SetPixel(x, y, c);
    }
}

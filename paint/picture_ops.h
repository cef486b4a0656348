#pragma once
// Whole-picture operations of the effects: tone and colour changes measured over the whole
// picture (contrast stretch, equalisation, colour reduction, threshold, halftone), the count of
// distinct colours, an edge filter, the frequency-domain image and the rotation by whole
// degrees. They treat a picture as 24 bits: they read red, green and blue, write them, and
// leave every alpha as it was unless said otherwise.

#include <array>
#include <complex>
#include <cstddef>
#include <vector>

#include "paint/bitmap32.h"

// Stretches red, green and blue with one linear map taken from the intensity histogram:
// `clip` tenths of a percent of the pixels at each end go to black and white (the darkest and
// lightest levels that still hold the rest span 0..255). A picture of one level is left alone.
void AutoContrast(TBitmap32& picture, int clip);

// Hue turned by `hue` degrees (wrapping round the colour circle); saturation and lightness
// moved by `saturation` and `lightness` percent of the way toward their full value (positive)
// or toward zero (negative), in HSL space. -180..180, -100..100, -100..100.
void ChangeHueSaturationLightness(TBitmap32& picture, int hue, int saturation, int lightness);

// Down to at most `colors` (2..256) colours: the optimised palette of the colour reduction,
// nearest colour without dither.
void ReduceToColors(TBitmap32& picture, int colors);

// Black where the intensity is at most `level`, white above it (the rule of ImageMagick's
// -threshold on the same intensity).
void ThresholdPicture(TBitmap32& picture, int level);

// Black and white dots of a 4 x 4 clustered-dot screen: a pixel is white when its intensity
// is above the screen's threshold at its place.
void HalftonePicture(TBitmap32& picture);

// Histogram equalisation by the rule of ImageMagick's -equalize: one histogram of the pixels'
// Rec. 709 luma; each channel level v becomes 255 x (cdf(v) - cdf(0)) / (pixels - cdf(0)),
// rounded, where cdf counts the pixels whose luma is at most v. A picture whose every luma
// is 0 is left alone.
void EqualizePicture(TBitmap32& picture);

// The histogram of the equalize page: kind 1 red, 2 green, 4 blue, 8 intensity.
std::array<int, 256> PictureHistogram(const TBitmap32& picture, int kind);

// The number of distinct red, green and blue triples.
size_t CountDistinctColors(const TBitmap32& picture);

// Sobel gradient magnitude of each channel of src written into target's red, green and blue
// (target takes src's size when it differs; its alpha is kept). Edge pixels repeat outward.
void DetectEdgesPicture(const TBitmap32& src, TBitmap32& target);

// The picture turned by whole degrees, anticlockwise for positive angles, into its enlarged
// bounding box; corners the picture does not cover take `background` (alpha included). Turns
// by multiples of 90 degrees are exact; others sample the nearest pixel, or mix the four
// nearest with antialias. Alpha turns with the colours.
TBitmap32 RotateWholeDegrees(const TBitmap32& picture, int degrees, bool antialias, TColor32 background);
// The size RotateWholeDegrees gives.
TSize RotatedSize(int width, int height, int degrees);

// A picture's frequency-domain image: the 2D discrete Fourier transform of each of red, green
// and blue over an N x N square (N the power of two that holds the picture's larger side; the
// picture sits at the top-left, the rest is zero). The frequencies are kept centred: the zero
// frequency sits at (N / 2, N / 2).
class FrequencyImage {
 public:
  explicit FrequencyImage(const TBitmap32& picture);
  int Size() const { return n_; }
  // Sets every frequency with x1 <= x <= x2 and y1 <= y <= y2 (centred coordinates) to zero;
  // parts outside 0..N-1 are ignored.
  void ZeroRect(int x1, int y1, int x2, int y2);
  // The inverse transform, clamped to 0..255, into the picture's red, green and blue (its size
  // is the one the image was made from; alpha is kept).
  void ToPicture(TBitmap32& picture) const;
  const std::complex<double>& At(int channel, int x, int y) const {
    return data_[channel][static_cast<size_t>(y) * n_ + x];
  }

 private:
  int n_ = 1, width_ = 0, height_ = 0;
  std::array<std::vector<std::complex<double>>, 3> data_;
};

// In-place radix-2 transform of an n x n array (n a power of two), rows then columns;
// the inverse divides by n x n.
void Fft2D(std::vector<std::complex<double>>& data, int n, bool inverse);

// The canvas after an effect: the 24-bit result made opaque; while `keepTransparency` holds,
// each pixel takes back the alpha `before` had (as the intensity of the grey alpha picture,
// which is the alpha itself); then every pixel of alpha 0 takes paper's red, green and blue.
// `before` must have result's size when keepTransparency is set.
void WriteEffectResult(TBitmap32& canvas, const TBitmap32& result, const TBitmap32& before, bool keepTransparency,
                       TColor32 paper);

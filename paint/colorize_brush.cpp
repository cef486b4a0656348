// Replace colour: every pixel of the target colour (or, with a tolerance, of a luminance near
// it) takes the fill colour, or the fill colour mixed with the texture or gradient.

#include <algorithm>

#include "paint/bitmap32.h"
#include "paint/blend.h"
#include "paint/colors.h"

namespace {

float Luminance(TColor32 c) { return 0.299f * RedOf(c) + 0.587f * GreenOf(c) + 0.114f * BlueOf(c); }

}  // namespace

void TBitmap32::ColorizeBrush(TColor32 targetColor, TColor32 fillColor, TColor32 secondColor, int tolerance,
                              int opacity) {
  if (Empty()) return;
  const float t = Luminance(targetColor);
  if (GradientFill && Texture) {
    // The gradient is rendered into the texture, which keeps it until a texture is loaded again.
    TBitmap32& tex = *Texture;
    tex.Assign(*this);
    tex.FillGradient(tex, Color32ToWinColor(fillColor), Color32ToWinColor(secondColor),
                     tex.GradientCenterX * Width() / 100, tex.GradientCenterY * Height() / 100);
  }
  // A texture without area (left by a failed load) mixes nothing.
  const TBitmap32* mix = (TextureFill || GradientFill) && Texture && !Texture->Empty() ? Texture.get() : nullptr;
  const uint32_t weight = uint32_t(std::clamp(opacity, 0, 255));
  for (int y = 0; y < Height(); ++y) {
    TColor32* row = ScanLine(y);
    for (int x = 0; x < Width(); ++x) {
      const TColor32 p = row[x];
      const bool match =
          tolerance == 0 ? p == targetColor : (t - tolerance <= Luminance(p) && Luminance(p) <= t + tolerance);
      if (!match) continue;
      if (mix) {
        const uint32_t j = uint32_t(Intensity(mix->Pixel(x % mix->Width(), y % mix->Height())));
        if (opacity == 256)
          row[x] = CombineReg(p, fillColor, j);
        else if (opacity == 255)
          row[x] = CombineReg(secondColor, fillColor, j);
        else
          row[x] = CombineReg(CombineReg(secondColor, fillColor, j), p, weight);
      } else {
        row[x] = opacity == 0 ? (fillColor & 0x00FFFFFFu) : fillColor;
      }
    }
  }
  NotifyChange();
}

#pragma once
// Brush tips: the intensity masks that shape every dab. A tip is drawn the way the old device
// layer drew it: the shape's pixels carry alpha 0 and the background stays opaque, so the dab
// routines read a tip by its intensity and by "colour with alpha 0".

#include "paint/bitmap32.h"

// Tip kinds of RenderBrushTip.
enum TTipKind : int {
  tkBox = 3,         // rectangle rings
  tkRound = 4,       // ellipse rings
  tkHalo = 5,        // ring that brightens and darkens again
  tkRoundWhite = 7,  // as tkRound on a white background
  tkHaloWhite = 8,   // as tkHalo on a white background
};

// Draws a Width x Height tip into target (resized to that size when it differs). Rings run
// from color2 at the outside towards color1 inside; softness sets how many rings the ramp
// takes. Shape clips the rings: 0 ellipse, 2 and 3 slanted bars, 4 vertical bar, 5 horizontal
// bar, 6 diamond, anything else no clip.
void RenderBrushTip(TBitmap32& target, TColor32 color1, TColor32 color2, int kind, int shape, int softness, int width,
                    int height);

// Intensity of a colour with the weights 61, 174 and 21 over 256.
inline int TipIntensity(TColor32 c) { return (RedOf(c) * 61 + GreenOf(c) * 174 + BlueOf(c) * 21) >> 8; }

// A tip pixel that paints: any colour, whatever its alpha.
inline bool TipHasColor(TColor32 c) { return (c & 0x00FFFFFFu) != 0; }

// Gives every pixel of target the intensity of the same pixel of source as its alpha; pixels
// outside source keep their alpha.
void TipIntensityToAlpha(TBitmap32& target, const TBitmap32& source);

// target := source turned by a whole number of degrees about its centre through the affine
// transformer, sampled with source's stretch filter and drawn with its draw mode and master
// alpha; uncovered target pixels keep what they hold.
void RotateTipInto(TBitmap32& target, const TBitmap32& source, int degrees);

// The drawn tips of the chalk, pencil and crayon brushes: 100 x 100 intensity masks in the
// convention of RenderBrushTip (lit pixels with alpha 0 on opaque black). Their grain comes
// from a fixed seed, so every run draws the same tip and no other user of the program's
// random numbers sees a draw.
constexpr int kDrawnTipSide = 100;
// A soft round tip broken up by a coarse grain.
void RenderChalkTip(TBitmap32& target);
// A small hard round point.
void RenderPencilTip(TBitmap32& target);
// A flat tip of streaks running along its width.
void RenderCrayonTip(TBitmap32& target);

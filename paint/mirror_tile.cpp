// Mirror and tile maker: whole halves of the image copied or blended onto the other halves.

#include <algorithm>

#include "paint/bitmap32.h"
#include "paint/colors.h"

namespace {

void MirrorColumns(TBitmap32& b, bool leftOntoRight) {
  const int w = b.Width();
  for (int y = 0; y < b.Height(); ++y) {
    TColor32* row = b.ScanLine(y);
    // Stops at half the width, so the middle column of an odd width stays as it is: with 5
    // columns, 0 pairs with 4, 1 with 3, and 2 is left alone.
    for (int x = 0; x < w / 2; ++x) {
      if (leftOntoRight)
        row[w - 1 - x] = row[x];
      else
        row[x] = row[w - 1 - x];
    }
  }
}

void MirrorRows(TBitmap32& b, bool topOntoBottom) {
  const int h = b.Height();
  // Each pass handles a row and its counterpart from the other end; an odd height leaves the
  // middle row untouched.
  for (int y = 0; y < h / 2; ++y) {
    TColor32* top = b.ScanLine(y);
    TColor32* bottom = b.ScanLine(h - 1 - y);
    if (topOntoBottom)
      std::copy(top, top + b.Width(), bottom);
    else
      std::copy(bottom, bottom + b.Width(), top);
  }
}

}  // namespace

// Modes 0 to 3 reflect one half. Modes 4 to 7 run two passes, the second working on the first
// one's result, so a single quadrant ends up in all four: top left, top right, bottom left and
// bottom right in that order. Any other mode returns without a notification.
void TBitmap32::MirrorImage(int mode) {
  if (Empty()) return;
  switch (mode) {
    case 0:
      MirrorColumns(*this, true);
      break;
    case 1:
      MirrorColumns(*this, false);
      break;
    case 2:
      MirrorRows(*this, true);
      break;
    case 3:
      MirrorRows(*this, false);
      break;
    case 4:
      MirrorColumns(*this, true);
      MirrorRows(*this, true);
      break;
    case 5:
      MirrorColumns(*this, false);
      MirrorRows(*this, true);
      break;
    case 6:
      MirrorRows(*this, false);
      MirrorColumns(*this, true);
      break;
    case 7:
      MirrorRows(*this, false);
      MirrorColumns(*this, false);
      break;
    default:
      return;
  }
  NotifyChange();
}

// Uses src as a working copy: its blend settings change and, except in mode 3, so does its alpha,
// so the caller must not count on src afterwards.
void TBitmap32::MakeTile(TBitmap32& src, int intensity, int mode) {
  if (Empty() || src.Width() != Width() || src.Height() != Height() || mode < 0 || mode > 3) return;
  const uint32_t master = uint32_t(std::clamp(intensity, 0, 255));
  src.SetDrawMode(dmBlend);
  src.SetMasterAlpha(master);
  SetDrawMode(dmBlend);
  SetMasterAlpha(master);
  const int w = Width(), h = Height(), hw = w / 2, hh = h / 2;
  if (mode != 3) {
    // The mask fades the exchanged halves out toward the seams they bring along.
    TBitmap32 mask(w, h);
    if (mode == 0) {
      mask.GradientStyle = 8;
      mask.GradientAngle = 0;
      mask.FillGradient(mask, clBlack, clWhite, 1, h / 2);
    } else if (mode == 1) {
      mask.GradientStyle = 8;
      mask.GradientAngle = 90;
      mask.FillGradient(mask, clBlack, clWhite, w / 2, 1);
    } else {
      mask.GradientStyle = 6;
      mask.FillGradient(mask, clWhite, TColor{0x111111}, w / 2, h / 2);
    }
    for (int y = 0; y < h; ++y) {
      TColor32* s = src.ScanLine(y);
      const TColor32* m = mask.ScanLine(y);
      // Replaces the pixel's alpha with the mask's brightness, so dark mask areas contribute
      // little when the halves are blended.
      for (int x = 0; x < w; ++x) s[x] = Color32WithAlpha(s[x], Intensity(m[x]));
    }
  }
  // Mode 0 exchanges left and right, mode 1 top and bottom, modes 2 and 3 both. The second
  // exchange reads src again but blends over what the first left here.
  if (mode != 1) {
    src.StretchDrawTo(*this, {0, 0, hw, h}, {hw, 0, w, h});
    src.StretchDrawTo(*this, {hw, 0, w, h}, {0, 0, hw, h});
  }
  if (mode != 0) {
    src.StretchDrawTo(*this, {0, 0, w, hh}, {0, hh, w, h});
    src.StretchDrawTo(*this, {0, hh, w, h}, {0, 0, w, hh});
  }
  NotifyChange();
}

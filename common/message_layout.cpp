#include "common/message_layout.h"

#include <algorithm>

namespace {

// A balloon lower than the picture takes the picture's height; otherwise the picture is
// centred on the balloon's height.
void FitPicture(int& promptHeight, int& imageTop, int imageHeight) {
  if (promptHeight < imageHeight)
    promptHeight = imageHeight;
  else
    imageTop = promptHeight / 2 - imageHeight / 2 + 16;
}

// Sets the view of a balloon `promptHeight` high (before the picture rule) that leaves
// `below` pixels of the client area under it for the buttons, and applies the picture rule to
// what shows.
void FitView(const BalloonLayoutInput& in, int below, int& promptHeight, int& imageTop, BalloonView& view) {
  int shown = promptHeight;
  if (in.maxClientHeight > 0) {
    // Never lower than the picture beside it, so a tiny screen still shows a few lines.
    const int room = std::max(in.imageHeight, in.maxClientHeight - in.promptTop - below);
    if (shown > room) {
      shown = room;
      view.scrolls = true;
    }
  }
  imageTop = in.imageTop;
  FitPicture(shown, imageTop, in.imageHeight);
  if (!view.scrolls) promptHeight = shown;
  view.viewHeight = shown;
}

}  // namespace

AlertLayout LayoutAlert(const AlertLayoutInput& in) {
  AlertLayout out;
  out.promptWidth = std::max(190, in.textWidth + 2 * in.xOffset + in.stemSize);
  out.promptHeight = in.textHeight + 2 * in.yOffset;
  FitView(in, in.okHeight + 32, out.promptHeight, out.imageTop, out);
  out.viewWidth = out.promptWidth + (out.scrolls ? in.scrollBarWidth : 0);
  out.clientWidth = std::max(in.okWidth + 32, in.promptLeft + out.viewWidth + 40);
  int h = std::max(in.promptTop + out.viewHeight, out.imageTop + in.imageHeight);
  out.clientHeight = h + in.okHeight + 32;
  out.okTop = h + 16;
  // Centred on the width the picture and balloon need, not on the client width.
  int w = std::max(in.okWidth + 200, in.imageWidth + out.viewWidth + 40);
  out.okLeft = w / 2 - in.okWidth / 2;
  return out;
}

AskLayout LayoutAsk(const AskLayoutInput& in) {
  AskLayout out;
  out.promptWidth = in.textWidth + 2 * in.xOffset + in.stemSize;
  out.promptHeight = in.textHeight + 2 * in.yOffset;
  FitView(in, in.buttonHeight + 32, out.promptHeight, out.imageTop, out);
  out.viewWidth = out.promptWidth + (out.scrolls ? in.scrollBarWidth : 0);
  out.clientWidth = std::max(in.promptLeft + out.viewWidth + 40, 2 * in.buttonWidth + 40);
  out.clientHeight = std::max(out.imageTop + in.imageHeight, in.promptTop + out.viewHeight) + in.buttonHeight + 32;
  out.clientWidth = std::max(300, out.clientWidth);
  out.buttonTop = out.clientHeight - in.buttonHeight - 16;
  if (in.withCancel) {
    out.noLeft = out.clientWidth / 2 - in.buttonWidth / 2;
    out.yesLeft = out.noLeft - in.buttonWidth - 4;
    out.cancelLeft = out.noLeft + in.buttonWidth + 4;
    out.cancelVisible = true;
  } else {
    out.yesLeft = out.clientWidth / 2 - in.buttonWidth - 4;
    out.noLeft = out.clientWidth / 2 + 4;
    out.cancelLeft = 192;  // stays at its design place, hidden
  }
  return out;
}

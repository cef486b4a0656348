#pragma once
// The layout arithmetic of the alert and question boxes, apart from the widgets so that it
// can be checked case by case. Sizes are client-area pixels.

// What the alert's layout starts from: the measured text, the balloon's place and margins,
// the picture box as it stands (it keeps the last skin picture's size and its last top),
// and the OK button.
// What the alert and the question take from their text, balloon and picture.
struct BalloonLayoutInput {
  int textWidth = 0, textHeight = 0;
  int promptLeft = 80, promptTop = 16;
  int xOffset = 8, yOffset = 8, stemSize = 12;
  int imageTop = 12, imageWidth = 65, imageHeight = 82;
  // The highest client area the screen has room for (0: no limit). A balloon that would make
  // the box higher is shown through a view that scrolls, beside a scroll bar this wide.
  int maxClientHeight = 0;
  int scrollBarWidth = 0;
};

// Where the balloon shows: its view in the box (as high as the balloon unless it scrolls).
struct BalloonView {
  int viewWidth = 0, viewHeight = 0;
  bool scrolls = false;
};

struct AlertLayoutInput : BalloonLayoutInput {
  int okWidth = 87, okHeight = 25;
};

struct AlertLayout : BalloonView {
  int promptWidth = 0, promptHeight = 0;
  int imageTop = 0;
  int clientWidth = 0, clientHeight = 0;
  int okLeft = 0, okTop = 0;
};

AlertLayout LayoutAlert(const AlertLayoutInput& in);

struct AskLayoutInput : BalloonLayoutInput {
  int buttonWidth = 87, buttonHeight = 28;  // Yes, No and Cancel are alike
  bool withCancel = false;
};

struct AskLayout : BalloonView {
  int promptWidth = 0, promptHeight = 0;
  int imageTop = 0;
  int clientWidth = 0, clientHeight = 0;
  int buttonTop = 0;
  int yesLeft = 0, noLeft = 0, cancelLeft = 0;
  bool cancelVisible = false;
};

AskLayout LayoutAsk(const AskLayoutInput& in);

#pragma once
// One step of the main timer's auto-scroll: while an edge or corner of the selection is
// dragged near the border of the visible canvas, the view scrolls by sixteen screen pixels
// scaled by the magnification and the selection widens or narrows with it. Pure, so every
// case is tested without a window.

struct AutoScrollState {
  // The selection's edges and its drag state (0 none, 1 move, 2 left, 3 top, 4 right,
  // 5 bottom, 6 top-left, 7 top-right, 8 bottom-left, 9 bottom-right).
  float left = 0, top = 0, right = 0, bottom = 0;
  int dragState = 0;
  // Scroll positions of the view, the furthest each can go, and the visible size.
  double scrollX = 0, scrollY = 0;
  double maxScrollX = 0, maxScrollY = 0;
  int viewWidth = 0, viewHeight = 0;
  float magnification = 1;
};

// The state after one tick: new scroll positions (kept within 0..max) and selection edges.
AutoScrollState AutoScrollStep(AutoScrollState s);

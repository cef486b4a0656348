#pragma once
// One stroke run as a document window runs a drag: the press at the first point, moves
// through the rest, the release at the last, the tool box followed again and the undo
// snapshot taken when the driver asks for one (true then).

#include <QtCore/qnamespace.h>

#include <utility>
#include <vector>

#include "editor/editor_host.h"
#include "editor/tools/stroke_driver.h"

inline bool RunStroke(TStrokeDriver& strokes, TToolState& state, const std::vector<std::pair<int, int>>& points,
                      int button = Qt::LeftButton, int shift = 0) {
  TToolEvent e;
  e.Button = button;
  e.Shift = shift;
  e.X = points.front().first;
  e.Y = points.front().second;
  strokes.Press(e);
  TToolEvent move;
  move.Shift = shift;
  for (size_t i = 1; i < points.size(); ++i) {
    strokes.MirrorFromCenter();
    move.X = points[i].first;
    move.Y = points[i].second;
    strokes.Move(move);
  }
  e.X = points.back().first;
  e.Y = points.back().second;
  const bool snapshot = strokes.Release(e);
  state.FollowToolBox(Host().Tools());
  if (snapshot) strokes.CommitStroke();
  return snapshot;
}

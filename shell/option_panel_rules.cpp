#include "shell/option_panel_rules.h"

#include <algorithm>

namespace {
// The tool codes a document keeps (the editor names them too; the shell only needs numbers).
enum : int {
  kBrush = 0,
  kRectangle = 2,
  kCircle = 3,
  kLine = 4,
  kRetouch = 5,
  kPointer = 6,
  kScissor = 7,
  kFill = 9,
  kEraser = 10,
  kText = 11,
  kClone = 12,
  kClipArt = 13,
  kEffects = 14,
  k3DObject = 15,
  kDistort = 17,
};
}  // namespace

PanelVisibility ComputePanelVisibility(const PanelRuleInputs& in) {
  PanelVisibility v;
  const int t = in.Tool, T = in.Tag;
  auto is = [t](std::initializer_list<int> tools) { return std::find(tools.begin(), tools.end(), t) != tools.end(); };
  const bool pointer = t == kPointer;

  v.PolygonPanel = t == kCircle && (T == 1 || T == 2);
  v.PolygonRadius = t == kCircle && T == 2;
  v.TransPanel = is({kEraser, kEffects, kRectangle, kFill, kClipArt, kBrush, kCircle}) ||
                 (t == kLine && (T == 0 || T == 1)) || v.PolygonPanel || (pointer && (in.Floating || in.Selection));
  v.FillPanel = (t == kFill && T != 1) || (t == kScissor && T == 3) || (t == kEraser && T == 1);
  // The fill style list belongs to the plain fill only; the scissor and the colour eraser
  // borrow the panel for its similarity slider.
  v.FillStyle = t == kFill && T == 0;
  v.FillImage = v.FillStyle && in.FillStyleIndex == 3;
  v.RRPanel = t == kRectangle && T == 1;
  v.RectPanel = (t == kRectangle || t == kCircle) && T == 3;
  v.Panel3dstyle = t == kRectangle && T == 2;
  v.LinePanel = t == kLine && T == 1;
  v.Shadowpanel = in.Typing || (t == kLine && T < 2) || t == kClipArt || t == kCircle || (t == kRectangle && T != 5);
  v.Fadepanel = is({kDistort, kRetouch, kEffects, kEraser, kClone}) ||
                ((t == kRectangle || t == kCircle) && T == 0 && in.GradientFill) || (t == kBrush && v.TransPanel);
  v.SpinEdit11 = t == kEffects && T == 0;
  v.clonepanel = t == kClone;
  v.Channelpanel = t == kEraser && T == 2;
  v.ImagePanel = t == kBrush && T == 4;
  v.BrushPanel = t == kClipArt && !pointer;
  v.RotatePanel = pointer ? in.Typing : (t == kClipArt || v.BrushPanel || in.Typing);
  v.Rotate3dPanel = t == k3DObject && T < 4;
  v.CutPanel = (pointer && in.Floating) || in.Typing || (in.Selection && !in.SelectionIsRegion);
  v.fontpanel = in.Typing;
  if (!pointer) v.SpeedButton4 = t == kText || in.Typing;
  v.srcheckbox2 = t == kBrush && T == 5;
  v.SRCheckBox3 = is({kRectangle, kCircle, kScissor}) && !in.DrawFromCenter;
  v.RadioPair = t == kRectangle || t == kCircle || in.Typing;
  v.dirpanel = false;
  return v;
}

std::vector<PanelPlace> PlacePanels(const std::vector<PanelSlot>& shown, int rowWidth) {
  // Only the fillers that end the line take the spare room: one in the middle would push the
  // panels after it, and their captions, away to the row's far edge.
  size_t firstGrowing = shown.size();
  while (firstGrowing > 0 && shown[firstGrowing - 1].FillsRest) --firstGrowing;
  int fixed = 0, fillers = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i >= firstGrowing)
      ++fillers;
    else
      fixed += shown[i].Width;
  }
  const int share = fillers > 0 ? std::max(0, rowWidth - fixed) / fillers : 0;
  std::vector<PanelPlace> out;
  int x = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const PanelSlot& s = shown[i];
    const int w = i >= firstGrowing ? std::max(s.Width, share) : s.Width;
    out.push_back({s.Name, x, w});
    x += w;
  }
  return out;
}

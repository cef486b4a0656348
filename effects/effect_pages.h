#pragma once
// Shared by the family files: how a page's controls are written down and the steps most pages
// share (copying the working copy into the current image, running a whole-picture operation
// on the preview).

#include <string>
#include <utility>
#include <vector>

#include "effects/effect_engine.h"
#include "effects/effect_registry.h"
#include "effects/effect_session.h"

namespace effect_pages {

using P = EffectParameter;

// A track bar or spin edit.
inline P Bar(std::string key, std::string caption, int least, int most, int def, std::string display = {},
             bool previews = true) {
  P p;
  p.key = std::move(key);
  p.kind = P::kInteger;
  p.caption = std::move(caption);
  p.least = least;
  p.most = most;
  p.defaultValue = def;
  p.display = std::move(display);
  p.previews = previews;
  return p;
}

// A position or size in image pixels that the preview scales.
inline P Spot(std::string key, std::string caption, int least, int most, int def, P::Scale scale) {
  P p = Bar(std::move(key), std::move(caption), least, most, def);
  p.scaled = scale;
  return p;
}

// A list or a radio group: the value is the item's index.
inline P Choice(std::string key, std::string caption, std::vector<std::string> items, int def, bool previews = true) {
  P p;
  p.key = std::move(key);
  p.kind = P::kChoice;
  p.caption = std::move(caption);
  p.items = std::move(items);
  p.defaultValue = def;
  p.least = 0;
  p.most = double(p.items.size()) - 1;
  p.previews = previews;
  return p;
}

// A check box, or one of a group of exclusive buttons.
inline P Check(std::string key, std::string caption, bool def, bool previews = true) {
  P p;
  p.key = std::move(key);
  p.kind = P::kFlag;
  p.caption = std::move(caption);
  p.defaultValue = def ? 1 : 0;
  p.least = 0;
  p.most = 1;
  p.previews = previews;
  return p;
}

// A colour swatch holds two colours: "<swatch>-color" and "<swatch>-color2".
inline std::vector<P> Swatch(const std::string& swatch, TColor32 color, TColor32 color2 = 0xFFFFFFFF) {
  P a;
  a.key = swatch + "-color";
  a.kind = P::kColor;
  a.caption = "Color";
  a.defaultValue = color;
  a.least = 0;
  a.most = 0xFFFFFFFF;
  P b = a;
  b.key = swatch + "-color2";
  b.caption = "Color2";
  b.defaultValue = color2;
  return {a, b};
}

// One of a group of exclusive buttons.
inline P Exclusive(std::string key, std::string caption, std::string group, bool def) {
  P p = Check(std::move(key), std::move(caption), def);
  p.group = std::move(group);
  return p;
}

// A file or folder name.
inline P TextOf(std::string key, std::string caption, bool previews = true) {
  P p;
  p.key = std::move(key);
  p.kind = P::kText;
  p.caption = std::move(caption);
  p.previews = previews;
  return p;
}

inline constexpr TColor32 kSilver = 0xFFC0C0C0;

// The step most Apply steps end with: the current image takes the working copy at 24 bits.
inline void CurrentFromC(EffectRun& r) { CopyAs24(*r.current, *r.C); }

// A whole-picture operation as the preview runs it: on a 24-bit copy of the preview source,
// shown in the preview image.
template <typename F>
void PackPreview(EffectRun& r, F op) {
  TBitmap32 view;
  CopyAs24(view, *r.R);
  op(view);
  r.P->Assign(view);
}

// As the Apply step runs it: the current image takes the working copy at 24 bits and the
// operation changes it in place; the working copy keeps its picture.
template <typename F>
void PackApply(EffectRun& r, F op) {
  CurrentFromC(r);
  op(*r.current);
  CopyAs24(*r.current, *r.current);
}

// A step that works the same on P from S (preview) and on C from S (Apply), then for Apply
// copies C into the current image.
template <typename F>
EffectStep OnTarget(F f) {
  return [f](EffectRun& r) {
    f(r, r.T());
    if (!r.preview) CurrentFromC(r);
  };
}

inline const ConvolutionKernel kBumpKernel = {0, 0, 0, 0, 0, 0,  1, 0, 1, 0, 0, 0, 0,
                                              0, 0, 0, 1, 0, -2, 0, 0, 0, 0, 0, 0};
inline const ConvolutionKernel kSharpenKernel = {0,  0, 0, 0, 0,  0, 0, -1, 0, 0, 0, -1, 12,
                                                 -1, 0, 0, 0, -1, 0, 0, 0,  0, 0, 0, 0};
inline const ConvolutionKernel kContourKernel = {0,  0, 0, 0,  0,  0,  -6, -2, -6, 0, 0, -1, 32,
                                                 -1, 0, 0, -6, -2, -6, 0,  0,  0,  0, 0, 0};
inline const ConvolutionKernel kPhotoSharpenKernel = {0,  0, 0, 0,  0,  0,  -1, -2, -1, 0, 0, -2, 16,
                                                      -2, 0, 0, -1, -2, -1, 0,  0,  0,  0, 0, 0};

}  // namespace effect_pages

// The transparency mask buttons of the tool bar: save the canvas's alpha, put it back later.
// The saved mask lives for the whole run, so a later step (even on a resized image) can
// restore what an earlier one saved.

#include "shell/option_panels_mask.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

TBitmap32& SavedMask() {
  static TBitmap32 mask;
  return mask;
}

void SaveMask(Sheet& s, const StepArgs&) { SavedMask() = MakeTransparentMask(s.doc.Canvas); }

void RestoreMask(Sheet& s, const StepArgs& a) {
  // Before any save there is nothing to put back, as in the tool bar.
  if (RestoreTransparentMask(s.doc.Canvas, SavedMask(), a.Color("color"))) Commit(s);
}

const OpFamily kMaskOps({{"save-transparent-mask", {}, SaveMask},
                         {"restore-transparent-mask", {{"color", "#808080"}}, RestoreMask}});

}  // namespace

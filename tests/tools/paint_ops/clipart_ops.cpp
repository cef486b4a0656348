// Clip-art files from the command line: a clip-art picture placed on the canvas (as the stamp
// places it, or copied with its alpha), and the canvas kept as a clip-art file.

#include "formats/clipart_file.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

void ReadClipart(Sheet& s, const StepArgs& a) {
  TBitmap32 picture = LoadClipartFile(a.Text("file"));
  picture.SetDrawMode(a.Choice("mode", {"copy", "blend"}) == 0 ? dmOpaque : dmBlend);
  picture.DrawToAt(s.doc.Canvas, a.Int("x", -65535, 65535), a.Int("y", -65535, 65535));
  Commit(s);
}

void WriteClipart(Sheet& s, const StepArgs& a) {
  if (a.Text("file").empty()) throw Exception("clipart-write needs a file");
  SaveClipartFile(a.Text("file"), s.doc.Canvas);
}

const OpFamily kClipartOps({{"clipart-read", {{"file", ""}, {"x", "0"}, {"y", "0"}, {"mode", "copy"}}, ReadClipart},
                            {"clipart-write", {{"file", ""}}, WriteClipart}});

}  // namespace

// The colour depth commands, "Set Palette..." and the Clear button's fill colours, run on the
// document as the Image menu runs them. A palette file stands in for the palette editor.

#include <exception>
#include <string>

#include "commands/color_depth.h"
#include "commands/image_commands.h"
#include "commands/image_transforms.h"
#include "common/app_palette.h"
#include "effects/palette_colors.h"
#include "tests/tools/tess_paint_ops.h"

namespace {

using namespace tess_paint;

LogPalette PaletteFile(const StepArgs& a) {
  const std::string& file = a.Text("file");
  if (file.empty()) throw Exception("a palette file is needed (file=)");
  LogPalette palette;
  palette.count = 256;
  try {
    // A damaged palette file is an error here, as a damaged picture is for the tools' reads.
    const std::string damage = LoadPaletteByExtension(file, palette.entries);
    if (!damage.empty()) throw Exception(damage);
  } catch (const std::exception& e) {
    const std::string what = e.what();
    throw Exception(what.find(file) == std::string::npos ? file + ": " + what : what);
  }
  return palette;
}

DitherMethod Dither(const StepArgs& a) {
  return DitherOfSetting(a.Choice("dither", {"none", "burkes", "bayer", "floyd", "median"}));
}

// The program palette as a fresh run starts it; the depth commands replace it.
const LogPalette& ProgramPalette() {
  if (!AppPalette()) StartAppPalette();
  return *AppPalette();
}

void Adopt(const DepthResult& result) {
  if (result.Changed) AppPalette() = std::make_shared<LogPalette>(result.AppPalette);
}

void ColorDepth(Sheet& s, const StepArgs& a) {
  static const DepthCommand kCommands[] = {
      DepthCommand::TwoColors,      DepthCommand::Windows16,   DepthCommand::Optimized16, DepthCommand::Optimized256,
      DepthCommand::UserDefined256, DepthCommand::TrueColor24, DepthCommand::TrueColor32};
  const DepthCommand command = kCommands[a.Choice("colors", {"2", "16win", "16", "256", "256-user", "24", "32"})];
  DepthOptions options;
  options.Dither = Dither(a);
  options.Paper = Tools().PaperColor;
  LogPalette edited;
  if (command == DepthCommand::UserDefined256) {
    edited = PaletteFile(a);
    options.Edited = &edited;
  } else if (!a.Text("file").empty()) {
    throw Exception("file= belongs to colors=256-user");
  }
  s.doc.StoreCurrentImage();
  Adopt(ChangeColorDepth(s.doc, command, options));
  if (a.Flag("windows-colors")) {
    if (command != DepthCommand::Optimized256) throw Exception("windows-colors=1 follows colors=256");
    Adopt(MapOntoWindowsPalette(s.doc, false, ProgramPalette(), options.Dither));
    s.doc.StoreCurrentImage();
  }
}

void SetPalette(Sheet& s, const StepArgs& a) {
  s.doc.StoreCurrentImage();
  Adopt(SetPaletteOnto(s.doc, PaletteFile(a), Dither(a)));
}

// Without a variant the Clear button's own command; the variants are its pop-up's fills.
void Clear(Sheet& s, const StepArgs& a) {
  if (a.Text("variant").empty()) {
    TransformTarget t(s.doc);
    t.Floating = s.state.FloatLayer;
    t.ChannelCopy = &s.state.Source();
    t.Paper = Tools().PaperColor;
    t.ToolChange = [&s] { EndPendingWorkOf(s, Tools().Tool); };
    ClearImage(t);
    return;
  }
  const int variant = a.Choice("variant", {"transparent", "left", "right", "black", "white"});
  s.doc.Canvas.ClearToColor(ClearVariantColor(variant, Tools().PaperColor, a.Color("color"), a.Color("color2")));
  Commit(s);
}

const OpFamily kOps({
    {"color-depth", {{"colors", "256"}, {"dither", "none"}, {"file", ""}, {"windows-colors", "0"}}, ColorDepth},
    {"set-palette", {{"file", ""}, {"dither", "none"}}, SetPalette},
    {"clear", {{"variant", ""}, {"color", "#000000ff"}, {"color2", "#ffffffff"}}, Clear},
});

}  // namespace

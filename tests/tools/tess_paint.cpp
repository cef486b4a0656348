// tess-paint IN OUT STEP [STEP...]   run drawing steps on one image and write the result
// tess-paint --ops                    one line per operation: its name and keys with defaults
//
// IN is a file (its first image, or FILE,N for image N from 0) or new:WxH / new:WxH:#RRGGBBAA
// for a new 32-bit image (transparent unless a colour is given). OUT is written by extension
// (.png keeps every channel). A STEP is one argument: an operation and key=value pairs, e.g.
// "pencil points=1,1;9,1 color=#ff0000". Colours are #RRGGBB (opaque) or #RRGGBBAA, points
// x,y;x,y;... in image pixels. Strokes run through the document window's own tool classes: a
// press at the first point, moves through the rest, the release at the last.
// Exit status 0 on success, 1 with one line naming what was wrong.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "paint/resample.h"
#include "editor/document.h"
#include "editor/editor_host.h"
#include "editor/tools/paint_image_tool.h"
#include "editor/tools/stroke_driver.h"
#include "formats/format_services.h"
#include "platform/errors.h"
#include "platform/random.h"
#include "tests/tools/scripted_stroke.h"
#include "tests/tools/tess_files.h"

namespace {

struct KeyDef {
  const char* name;
  const char* value;  // the default
};

using Points = std::vector<std::pair<int, int>>;

// The values of one step, checked against its operation's keys.
class StepArgs {
 public:
  StepArgs(std::string op, std::map<std::string, std::string> values)
      : op_(std::move(op)), values_(std::move(values)) {}
  const std::string& Text(const std::string& key) const { return values_.at(key); }
  int Int(const std::string& key, int lo, int hi) const {
    const std::string& v = Text(key);
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end != '\0' || n < lo || n > hi) Bad(key);
    return int(n);
  }
  TColor32 Color(const std::string& key) const {
    const std::string& v = Text(key);
    if (v.size() != 7 && v.size() != 9) Bad(key);
    if (v[0] != '#') Bad(key);
    char* end = nullptr;
    const unsigned long n = std::strtoul(v.c_str() + 1, &end, 16);
    if (*end != '\0') Bad(key);
    if (v.size() == 7) return 0xFF000000u | TColor32(n);
    return TColor32(n >> 8) | (TColor32(n & 0xFF) << 24);
  }
  Points PointList(const std::string& key) const {
    Points out;
    std::stringstream list(Text(key));
    std::string item;
    while (std::getline(list, item, ';')) {
      int x = 0, y = 0;
      char comma = 0;
      std::stringstream pair(item);
      if (!(pair >> x >> comma >> y) || comma != ',' || !(pair >> std::ws).eof()) Bad(key);
      out.emplace_back(x, y);
    }
    if (out.empty()) Bad(key);
    return out;
  }
  // One of `names`; its place in the list.
  int Choice(const std::string& key, const std::vector<std::string>& names) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == Text(key)) return int(i);
    Bad(key);
    return 0;
  }
  [[noreturn]] void Bad(const std::string& key) const {
    throw Exception("bad value '" + Text(key) + "' for key '" + key + "' of " + op_);
  }

 private:
  std::string op_;
  std::map<std::string, std::string> values_;
};

// One image as a document window holds it, with the drawing state of its tools.
struct Sheet {
  Document doc;
  TToolState state;
  TStrokeDriver strokes{doc, state};
};

ToolBoxState& Tools() { return Host().Tools(); }

// Sets the tool box and the drawing colours, makes the brush as the tool box would, and runs
// one left-button stroke.
void Stroke(Sheet& s, int tool, int variant, const StepArgs& a, TColor32 color, TColor32 color2) {
  ToolBoxState& tools = Tools();
  tools.Tool = tool;
  tools.Variant = variant;
  tools.LineWidth = a.Int("width", 1, 300);
  s.state.PrimaryColor = color;
  s.state.SecondaryColor = color2;
  s.state.MakeDefaultBrush(tools);
  s.state.Context.Alpha = tools.Intensity;
  RunStroke(s.strokes, s.state, a.PointList("points"));
}

const std::vector<std::string> kBrushVariants = {"normal",      "chalk", "oil", "pencil", "paint-with-image",
                                                 "water-color", "",      "",    "crayon"};
const std::vector<std::string> kEraserVariants = {"erase", "color-to-color-erase", "channel-erase"};
// The resample dialog's list, with the kernels' places in the resampler's table.
const std::vector<std::string> kKernels = {"spline", "hermite", "box", "triangle", "bell", "lanczos3", "mitchell"};
const int kKernelIndex[] = {4, 2, 0, 1, 3, 5, 6};

void Pencil(Sheet& s, const StepArgs& a) {
  Stroke(s, DrawingTool, bvPencil, a, a.Color("color"), s.state.SecondaryColor);
}

void Brush(Sheet& s, const StepArgs& a) {
  const int variant = a.Choice("variant", kBrushVariants);
  if (kBrushVariants[size_t(variant)].empty()) a.Bad("variant");
  Tools().BrushEdge = a.Int("softness", 0, 255);
  Tools().Intensity = a.Int("intensity", 0, 255);
  if (variant == bvPaintWithImage && !a.Text("image").empty())
    s.state.Context.Source = ReadPaintImageSource(a.Text("image"), s.doc.Canvas, Tools());
  Stroke(s, DrawingTool, variant, a, a.Color("color"), s.state.SecondaryColor);
}

void Eraser(Sheet& s, const StepArgs& a) {
  Tools().ColorSimilarity = a.Int("tolerance", 0, 100);
  Stroke(s, EraseTool, a.Choice("variant", kEraserVariants), a, a.Color("color"), a.Color("color2"));
}

void Resample(Sheet& s, const StepArgs& a) {
  TBitmap32& canvas = s.doc.Canvas;
  const int w = canvas.Width(), h = canvas.Height();
  const int dw = a.Text("width") == "current" ? w : a.Int("width", 1, 4096);
  const int dh = a.Text("height") == "current" ? h : a.Int("height", 1, 4096);
  const ResampleFilterInfo& f = ResampleFilters[kKernelIndex[a.Choice("kernel", kKernels)]];
  // The resampler filters colour only: the alpha goes through it as a grey picture.
  TBitmap32 colour(canvas), alpha(w, h), outColour(dw, dh), outAlpha(dw, dh);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t v = AlphaOf(canvas.Pixel(x, y));
      alpha.SetPixel(x, y, MakeColor32(v, v, v));
    }
  ResampleBitmap32(outColour.View(), dw, dh, colour.View(), w, h, f.filter, f.support);
  ResampleBitmap32(outAlpha.View(), dw, dh, alpha.View(), w, h, f.filter, f.support);
  canvas.SetSize(dw, dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x)
      canvas.SetPixel(x, y, (outColour.Pixel(x, y) & 0x00FFFFFFu) | (TColor32(RedOf(outAlpha.Pixel(x, y))) << 24));
  s.doc.PushUndo();
  s.doc.Modified = true;
  s.doc.StoreCurrentImage();
}

struct OpDef {
  const char* name;
  std::vector<KeyDef> keys;
  void (*run)(Sheet&, const StepArgs&);
};

const std::vector<OpDef>& Ops() {
  static const std::vector<OpDef> ops = {
      {"pencil", {{"points", ""}, {"color", "#000000ff"}, {"width", "1"}, {"seed", "1"}}, Pencil},
      {"brush",
       {{"points", ""},
        {"color", "#000000ff"},
        {"width", "1"},
        {"variant", "normal"},
        {"softness", "255"},
        {"intensity", "255"},
        {"image", ""},
        {"seed", "1"}},
       Brush},
      {"eraser",
       {{"points", ""},
        {"color", "#000000ff"},
        {"color2", "#ffffffff"},
        {"width", "1"},
        {"variant", "erase"},
        {"tolerance", "0"},
        {"seed", "1"}},
       Eraser},
      {"resample", {{"width", "current"}, {"height", "current"}, {"kernel", "spline"}, {"seed", "1"}}, Resample},
  };
  return ops;
}

void ListOps() {
  for (const OpDef& op : Ops()) {
    std::printf("%s", op.name);
    for (const KeyDef& k : op.keys) std::printf(" %s=%s", k.name, k.value);
    std::printf("\n");
  }
}

void RunStep(Sheet& s, const std::string& step) {
  std::stringstream words(step);
  std::string name;
  words >> name;
  const OpDef* op = nullptr;
  for (const OpDef& o : Ops())
    if (name == o.name) op = &o;
  if (!op) throw Exception("unknown operation '" + name + "'");
  std::map<std::string, std::string> values;
  for (const KeyDef& k : op->keys) values[k.name] = k.value;
  std::string word;
  bool seeded = false;
  while (words >> word) {
    const size_t eq = word.find('=');
    const std::string key = word.substr(0, eq);
    if (eq == std::string::npos || !values.count(key)) throw Exception("unknown key '" + key + "' of " + name);
    values[key] = word.substr(eq + 1);
    seeded = seeded || key == "seed";
  }
  StepArgs args(name, std::move(values));
  // The generator runs on from step to step unless a step sets it again.
  if (seeded) ProgramRandom().SetSeed(uint32_t(args.Int("seed", 0, 0x7FFFFFFF)));
  op->run(s, args);
}

void Open(Sheet& s, const std::string& in) {
  if (in.rfind("new:", 0) == 0) {
    int w = 0, h = 0;
    char x = 0;
    std::stringstream rest(in.substr(4));
    std::string size, colour;
    std::getline(rest, size, ':');
    std::getline(rest, colour);
    std::stringstream dims(size);
    if (!(dims >> w >> x >> h) || x != 'x' || !(dims >> std::ws).eof() || w < 1 || h < 1 || w > 4096 || h > 4096)
      throw Exception("bad image size '" + size + "'");
    tMultiRec& img = s.doc.AddImage(w, h, 32, -1, 0);
    if (!colour.empty()) img.Image.Clear(StepArgs("new", {{"color", colour}}).Color("color"));
    s.doc.LoadImageIntoCanvas(0);
    return;
  }
  std::string path = in;
  int index = 0;
  const size_t comma = in.rfind(',');
  if (comma != std::string::npos) {
    path = in.substr(0, comma);
    index = StepArgs("open", {{"N", in.substr(comma + 1)}}).Int("N", 0, 1 << 20);
  }
  TStandaloneFormatServices services;
  TImageDocument file(services);
  ReadImageFile(file, path);
  const tMultiRec* rec = file.Images.At(index);
  if (!rec) throw Exception("no image " + std::to_string(index) + " in " + path);
  tMultiRec& img = s.doc.AddImage(rec->Image.Width(), rec->Image.Height(), rec->Colors ? rec->Colors : 32);
  img.Image.Assign(rec->Image);
  img.Image.OnChange = nullptr;
  img.Palette = rec->Palette;
  img.HotSpotX = rec->HotSpotX;
  img.HotSpotY = rec->HotSpotY;
  s.doc.LoadImageIntoCanvas(0);
}

void Save(Sheet& s, const std::string& out) {
  s.doc.StoreCurrentImage();
  const tMultiRec& img = *s.doc.Current();
  TStandaloneFormatServices services;
  TImageDocument file(services);
  auto rec = std::make_unique<tMultiRec>();
  rec->Image.Assign(img.Image);
  rec->Width = img.Image.Width();
  rec->Height = img.Image.Height();
  rec->Colors = img.Colors;
  rec->Palette = img.Palette;
  rec->HotSpotX = img.HotSpotX;
  rec->HotSpotY = img.HotSpotY;
  rec->Position = 1;
  file.Images.Append(std::move(rec));
  file.DepthIndex = s.doc.DepthIndex;
  WriteImageFile(file, out);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 2 && std::string(argv[1]) == "--ops") {
      ListOps();
      return 0;
    }
    if (argc < 3) {
      std::fprintf(stderr, "usage: tess-paint IN OUT STEP [STEP...] | tess-paint --ops\n");
      return 1;
    }
    ProgramRandom().SetSeed(1);
    Sheet sheet;
    Open(sheet, argv[1]);
    sheet.state.StartFromToolBox(Tools());
    for (int i = 3; i < argc; ++i) RunStep(sheet, argv[i]);
    Save(sheet, argv[2]);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tess-paint: %s\n", e.what());
    return 1;
  }
}

// The steps of tess-paint: how an operation reads its keys and the image it draws on, and the
// registry that operation families in tests/tools/paint_ops/ add themselves to.
//
// A family is one .cpp file in tests/tools/paint_ops/ (picked up by the build) that registers
// its operations at start-up:
//
//   namespace {
//   void Whirl(tess_paint::Sheet& s, const tess_paint::StepArgs& a) { ... tess_paint::Commit(s); }
//   const tess_paint::OpFamily kOps({{"whirl", {{"amount", "10"}}, Whirl}});
//   }  // namespace
#pragma once

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/document.h"
#include "editor/editor_host.h"
#include "editor/tools/floating_layer.h"
#include "editor/tools/stroke_driver.h"
#include "paint/strokes.h"
#include "paint/text_seam.h"
#include "platform/errors.h"
#include "tests/tools/plain_tool_view.h"
#include "tests/tools/step_values.h"

namespace tess_paint {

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
  double Real(const std::string& key, double lo, double hi) const {
    const std::string& v = Text(key);
    char* end = nullptr;
    const double n = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0' || !std::isfinite(n) || n < lo || n > hi) Bad(key);
    return n;
  }
  bool Flag(const std::string& key) const { return Int(key, 0, 1) != 0; }
  // A font style as letters: b bold, i italic, u underline, s struck out.
  uint8_t FontStyle(const std::string& key) const {
    uint8_t style = 0;
    for (char c : Text(key)) {
      switch (c) {
        case 'b':
          style |= fsBold;
          break;
        case 'i':
          style |= fsItalic;
          break;
        case 'u':
          style |= fsUnderline;
          break;
        case 's':
          style |= fsStrikeOut;
          break;
        default:
          Bad(key);
      }
    }
    return style;
  }
  // Contours of points with decimals: x,y;x,y;...|x,y;... (coordinates within +-32767).
  std::vector<std::vector<TFixedPoint>> FixedContours(const std::string& key) const {
    std::vector<std::vector<TFixedPoint>> out;
    std::stringstream contours(Text(key));
    std::string contour;
    while (std::getline(contours, contour, '|')) {
      std::vector<TFixedPoint> pts;
      std::stringstream list(contour);
      std::string item;
      while (std::getline(list, item, ';')) {
        const size_t comma = item.find(',');
        if (comma == std::string::npos) Bad(key);
        char* end = nullptr;
        const std::string xs = item.substr(0, comma), ys = item.substr(comma + 1);
        const double x = std::strtod(xs.c_str(), &end);
        if (xs.empty() || *end != '\0') Bad(key);
        const double y = std::strtod(ys.c_str(), &end);
        if (ys.empty() || *end != '\0') Bad(key);
        if (!(std::abs(x) <= 32767) || !(std::abs(y) <= 32767)) Bad(key);
        pts.push_back({Fixed(float(x)), Fixed(float(y))});
      }
      if (pts.empty()) Bad(key);
      out.push_back(std::move(pts));
    }
    if (out.empty()) Bad(key);
    return out;
  }
  TColor32 Color(const std::string& key) const {
    const std::optional<TColor32> colour = ParseStepColour(Text(key));
    if (!colour) Bad(key);
    return *colour;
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
  TToolState state{doc.Canvas};
  TPlainToolView view{doc};
  TStrokeDriver strokes{doc, state, view};
};

struct OpDef {
  const char* name;
  std::vector<KeyDef> keys;
  void (*run)(Sheet&, const StepArgs&);
};

// Operations of a family, added to the tool's list when the program starts.
struct OpFamily {
  explicit OpFamily(std::vector<OpDef> ops);
};

// The operations of every family, in the order the families registered.
std::vector<OpDef>& FamilyOps();

// ---- Shared by the operations ----

ToolBoxState& Tools();

// Sets the tool box and the drawing colours, makes the brush as the tool box would, and runs
// one left-button stroke through the key "points" (and "width").
void Stroke(Sheet& s, int tool, int variant, const StepArgs& a, TColor32 color, TColor32 color2);

// Marks the canvas changed as a finished tool step does: one undo step, stored in the image.
void Commit(Sheet& s);

// The first image of a picture file, for textures.
TBitmap32 ReadPicture(const std::string& path);

// The box x1..y2 of a step; x2 and y2 "right"/"bottom" mean the image's last column and row.
TRect Box(const Sheet& s, const StepArgs& a);

// A key left empty takes the dialog's default.
int IntOr(const StepArgs& a, const std::string& key, int fallback, int lo, int hi);

// The fill settings a shape reads from the surface (keys of ShapeKeys).
void ShapeSettings(TBitmap32& c, const StepArgs& a);

// Runs one shape on the canvas in Box(), as the shape tools of the document window do.
void RunShape(Sheet& s, const StepArgs& a, const std::function<void(TBitmap32&, const TRect&)>& draw);

// The brush the document window makes for the line width, in the plain paint mode.
TBrushEngine LineBrush(Sheet& s, const StepArgs& a);

// The end points x1 y1 x2 y2 of a line step.
std::pair<TPoint, TPoint> LineEnds(const Sheet& s, const StepArgs& a);

// Keys of the line steps (x1 y1 x2 y2 color), then `own`.
std::vector<KeyDef> LineKeys(std::vector<KeyDef> own);

// Keys of the steps that run a tool of the tool box (points, button, modifiers, variant,
// colours, width, intensity, softness, fade, transparent and inverted buttons, paper, the
// alpha tab, seed), then `own`.
std::vector<KeyDef> ToolKeys(std::vector<KeyDef> own);

// Sets the tool box from those keys (the variant by its name in `variants`, "-" for a Tag no
// item has), prepares the tool as choosing it in the tool box does and runs one stroke: the
// press at the first point, moves through the rest, the release at the last. A press that
// reaches no tool class is an error naming the step.
void RunTool(Sheet& s, const StepArgs& a, int tool, const char* name, const std::vector<std::string>& variants);

// Ends what floats over the image as a tool change to `tool` does (-1: no tool, as at the end
// of a run): a kept curve drawn, a floating layer merged, a band freed.
inline void EndPendingWorkOf(Sheet& s, int tool) {
  TMergeSettings m;
  m.Intensity = Tools().Intensity;
  m.ChannelTabs = s.doc.DepthIndex == 4;
  EndPendingWork(s.view, s.state, s.doc, m, tool, false, false);
}

// Keys of every shape operation (box, width, alpha, colours, hollow, texture, gradient,
// shadow), then `own`.
std::vector<KeyDef> ShapeKeys(std::vector<KeyDef> own);

}  // namespace tess_paint

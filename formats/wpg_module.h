#pragma once
// The WordPerfect graphics parser and how it is found. libwpg, and librevenge and libwpd under
// it, are C++ libraries with many relocations that only WPG pictures need: they live in the WPG
// module (tess-wpg.so, beside the program), opened at the first WPG file read rather than at
// every start. The module parses a file and hands each drawing call on as plain properties to a
// TWpgDrawing; the drawing itself stays in the program (wpg_format.cpp). The module exports one
// function, kWpgParseName, of type TWpgParse.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One property as the parser gave it: its value as a number (inches for a length) and as text.
struct TWpgProperty {
  double number = 0;
  std::string text;
};

// A drawing call's properties: values by name, lists of nested property sets (a path's steps,
// a polygon's points) and the decoded bytes of an embedded bitmap ("office:binary-data", absent
// when the call has none).
struct TWpgProperties {
  std::map<std::string, TWpgProperty> values;
  std::vector<std::pair<std::string, std::vector<TWpgProperties>>> children;
  std::optional<std::vector<uint8_t>> binary;

  const TWpgProperty* Find(const std::string& name) const {
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
  }
  const std::vector<TWpgProperties>* Child(const std::string& name) const {
    for (const auto& [key, items] : children)
      if (key == name) return &items;
    return nullptr;
  }
};

// The calls of a WPG file's drawing that make a picture; the rest (text, layers, groups) draw
// nothing and are not passed on.
class TWpgDrawing {
 public:
  virtual ~TWpgDrawing() = default;
  virtual void StartPage(const TWpgProperties&) = 0;
  virtual void SetStyle(const TWpgProperties&) = 0;
  virtual void DrawRectangle(const TWpgProperties&) = 0;
  virtual void DrawEllipse(const TWpgProperties&) = 0;
  virtual void DrawPolyline(const TWpgProperties&) = 0;
  virtual void DrawPolygon(const TWpgProperties&) = 0;
  virtual void DrawPath(const TWpgProperties&) = 0;
  virtual void DrawGraphicObject(const TWpgProperties&) = 0;
};

// Parses a WPG file, calling the drawing as it goes; false when the parser gave up. The calls
// come from inside libwpg, which may run on another copy of the C++ runtime than the program
// (the small tools carry their own): an exception must never leave them, as it cannot unwind
// through the parser's frames. ParseWpg below keeps the drawing's exceptions on this side.
using TWpgParse = bool (*)(const uint8_t* data, size_t size, TWpgDrawing* drawing);

inline constexpr const char* kWpgModuleName = "tess-wpg.so";
// extern "C" bool TessParseWpg(const uint8_t*, size_t, TWpgDrawing*)
inline constexpr const char* kWpgParseName = "TessParseWpg";

// The first of these module files that opens and exports the parser; nullptr when none does.
TWpgParse FindWpgParser(const std::vector<std::string>& places);

// The program's parser: the module beside the running program, else the one of the build tree;
// opened once, at the first call. nullptr when there is no module.
TWpgParse WpgParser();

// Runs `parse` with the drawing's calls guarded: the first exception a call raises is kept, the
// calls after it are skipped (the parser has no way to be stopped, so it runs on to its end
// with nothing drawn), and once the parser has returned the exception is raised again here.
// Otherwise as TWpgParse.
bool ParseWpg(TWpgParse parse, const uint8_t* data, size_t size, TWpgDrawing& drawing);

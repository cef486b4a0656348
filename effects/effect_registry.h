#pragma once
// The effects the program knows: one registry that the Effects menu, the effect session and
// the test tools read. An effect is one page of the effects dialog: its page name is the key
// callers choose it by, its parameters are the page's controls, and it has a preview step
// (on the small preview copy) and an Apply step (on the full picture). An effect family is one
// file in this folder with a function that registers its pages; EffectRegistry::Instance()
// calls every family's function once, the first time it is asked. Plain C++ on TBitmap32, so
// an effect runs the same under the dialog and without windows.

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/pixels.h"

class TBitmap32;
class EffectEngine;

// Where the Effects menu lists an effect: one of its submenus or the menu itself.
enum class EffectMenu { Color, Outline, Tile, Special, Main };

// One control of an effect's page. Every value is a number except the text kind: colours are
// 0xAARRGGBB, flags (check boxes, exclusive buttons) 0 or 1, choices (lists, radio groups)
// the item index.
struct EffectParameter {
  enum Kind { kNumber, kInteger, kColor, kFlag, kChoice, kText };
  // Values given in image pixels that the preview turns into preview pixels.
  enum Scale { kUnscaled, kScaledX, kScaledY };
  std::string key;  // the control's name in lower case: "brightbar", "radiogroup5"
  Kind kind = kNumber;
  double defaultValue = 0;
  double least = std::numeric_limits<double>::lowest();
  double most = std::numeric_limits<double>::max();
  std::string caption;             // the control's label as the page shows it
  std::vector<std::string> items;  // a choice's items, verbatim
  std::string display;             // the read-only edit that shows a bar's position
  Scale scaled = kUnscaled;
  bool previews = true;     // whether changing the control reruns the preview
  std::string defaultText;  // a text's default (file and folder choices)
  std::string group;        // exclusive buttons of one group: turning one on turns the others off
};

// Parameter values by key; the texts of the text kind apart.
using EffectValues = std::map<std::string, double>;
using EffectTexts = std::map<std::string, std::string>;

// What an effect step may ask of the program around it.
struct EffectServices {
  // The plug-in page's runner: applies the chosen plug-in to the picture; returns whether it
  // changed it. Empty until the plug-in host is installed.
  std::function<bool(TBitmap32& picture, const EffectTexts& texts)> RunPlugin;
  // Progress of the longer Apply steps (position, maximum); may be empty.
  std::function<void(int, int)> Progress;
  // Loads a mesh file and draws its cells in black on white onto `cells` (at its own size);
  // a mesh that does not load draws nothing. Empty: the mesh file is read directly.
  std::function<void(const std::string& meshFile, TBitmap32& cells)> DrawMesh;
};

// One run of a step. The names are the dialog's: P the preview image, S the scratch bitmap,
// R the 122 x 89 preview source, C the working copy, current the full picture (its alpha is
// not part of the picture, the session keeps it 255).
struct EffectRun {
  bool preview = false;
  TBitmap32* P = nullptr;
  TBitmap32* S = nullptr;
  const TBitmap32* R = nullptr;
  TBitmap32* C = nullptr;
  TBitmap32* current = nullptr;
  const TBitmap32* undo = nullptr;  // the picture of the page's start
  const EffectValues* values = nullptr;
  const EffectTexts* texts = nullptr;
  float scaleX = 1, scaleY = 1;
  EffectEngine* engine = nullptr;
  const EffectServices* services = nullptr;
  // An Apply step that found nothing to do clears this, so the session keeps the picture's
  // transparency as it was.
  bool changed = true;

  // The target of a step that works on one bitmap: P in the preview, C at Apply.
  TBitmap32& T() const { return preview ? *P : *C; }
  double Real(const std::string& key) const;
  int Int(const std::string& key) const;  // truncated toward zero
  bool Flag(const std::string& key) const { return Int(key) != 0; }
  TColor32 Color(const std::string& key) const;
  const std::string& Text(const std::string& key) const;
  // A position or size in image pixels as the step passes it: in the preview times the
  // preview factor of its axis, truncated toward zero.
  int ScaledX(const std::string& key) const;
  int ScaledY(const std::string& key) const;
};

using EffectStep = std::function<void(EffectRun&)>;

struct Effect {
  std::string name;       // the menu caption: "Make Tile"
  std::string page;       // the page name, the key callers use: "Tile Maker"
  std::string operation;  // the page name in lower case with dashes, for the test tools
  int number = -1;        // the effect number 0..45 the menu item carries
  int helpTopic = 0;      // 0: the page has no help topic
  bool clearsTransparency = false;
  EffectMenu menu = EffectMenu::Special;
  std::vector<EffectParameter> parameters;
  EffectStep Preview;  // empty: the preview shows the preview source unchanged
  EffectStep Apply;
};

// A bad registration, an unknown effect or parameter, or a value outside its range.
class EEffectError : public Exception {
 public:
  using Exception::Exception;
};

class EffectRegistry {
 public:
  // The program's registry with every family registered.
  static const EffectRegistry& Instance();

  // Adds an effect after those already there; an empty page or operation is made from the
  // name. Throws EEffectError when its name, page or operation is already taken by another
  // effect's (without regard to case), its number is outside 0..45 or taken, the operation or
  // a parameter key is not lower case with dashes, a key repeats, a choice has no items, a
  // default is not a valid value of its parameter, or Apply is missing.
  void Register(Effect effect);

  // In the order they were registered, which is the order the menu lists them in.
  const std::vector<Effect>& Effects() const { return effects_; }
  // By page name, menu name or operation name, without regard to case; null when none.
  const Effect* Find(const std::string& name) const;
  const Effect* FindNumber(int number) const;
  // As Find; throws EEffectError naming an unknown effect.
  const Effect& Get(const std::string& name) const;

  // The values an effect runs with: its defaults, replaced by the given ones. Throws
  // EEffectError for a key the effect does not take or a value its parameter does not take.
  static EffectValues ValuesOf(const Effect& effect, const EffectValues& given);
  static EffectTexts TextsOf(const Effect& effect, const EffectTexts& given);
  static const EffectParameter* ParameterOf(const Effect& effect, const std::string& key);
  // Whether the parameter takes the value.
  static bool Takes(const EffectParameter& p, double value);

 private:
  std::vector<Effect> effects_;
};

// "Hue and Saturation" -> "hue-and-saturation".
std::string OperationName(const std::string& page);

// The family files' registration functions, in the order the menu lists their pages.
void RegisterColorEffects(EffectRegistry& registry);
void RegisterOutlineEffects(EffectRegistry& registry);
void RegisterTileEffects(EffectRegistry& registry);
void RegisterSpecialEffects(EffectRegistry& registry);
void RegisterMenuEffects(EffectRegistry& registry);

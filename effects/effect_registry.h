#pragma once
// The effects the program knows: one registry that the Effects menu and the test tools read.
// An effect family is one file in this folder with a function that registers its effects;
// EffectRegistry::Instance() calls every family's function once, the first time it is asked.
// Plain C++ on TBitmap32, so an effect runs the same under the menu and without windows.

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/errors.h"

class TBitmap32;

// The Effects submenu that lists an effect.
enum class EffectMenu { Color, Outline, Tile, Special };

// One value an effect takes. Every value is a number: colours are 0xAARRGGBB, flags 0 or 1.
struct EffectParameter {
  enum Kind { kNumber, kInteger, kColor, kFlag };
  std::string key;  // lower case with dashes, as the test tools spell it: "amount", "color2"
  Kind kind = kNumber;
  double defaultValue = 0;
  double least = std::numeric_limits<double>::lowest();
  double most = std::numeric_limits<double>::max();
};

// Parameter values by key.
using EffectValues = std::map<std::string, double>;

struct Effect {
  std::string name;       // as the menu shows it: "Hue and Saturation"
  std::string operation;  // lower case with dashes, for the test tools: "hue-and-saturation"
  EffectMenu menu = EffectMenu::Special;
  std::vector<EffectParameter> parameters;
  // Changes the bitmap in place; values holds every parameter (the registry fills defaults).
  std::function<void(TBitmap32& bitmap, const EffectValues& values)> Apply;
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

  // Adds an effect after those already there. Throws EEffectError when its name or operation
  // is already taken by another effect's name or operation (without regard to case), when
  // the operation or a parameter key is not lower case with dashes, a key repeats, a default
  // is not a valid value of its parameter, or Apply is missing.
  void Register(Effect effect);

  // In the order they were registered, which is the order the menu lists them in.
  const std::vector<Effect>& Effects() const { return effects_; }
  // By menu name or operation name, without regard to case; null when there is none.
  const Effect* Find(const std::string& name) const;
  // As Find; throws EEffectError naming an unknown effect.
  const Effect& Get(const std::string& name) const;

  // The values an effect runs with: its defaults, replaced by the given ones. Throws
  // EEffectError for a key the effect does not take or a value its parameter does not take.
  static EffectValues ValuesOf(const Effect& effect, const EffectValues& given);
  // Runs the named effect on the bitmap with the given values over its defaults.
  void Apply(const std::string& name, TBitmap32& bitmap, const EffectValues& given = {}) const;

 private:
  std::vector<Effect> effects_;
};

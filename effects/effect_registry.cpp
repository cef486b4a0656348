#include "effects/effect_registry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// "hue-and-saturation": words of lower-case letters and digits joined by single dashes.
bool IsDashedName(const std::string& s) {
  if (s.empty() || s.front() == '-' || s.back() == '-') return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!word && !(c == '-' && s[i - 1] != '-')) return false;
  }
  return true;
}

bool Takes(const EffectParameter& p, double v) {
  if (!std::isfinite(v) || v < p.least || v > p.most) return false;
  switch (p.kind) {
    case EffectParameter::kNumber:
      return true;
    case EffectParameter::kInteger:
      return v == std::trunc(v);
    case EffectParameter::kColor:
      return v == std::trunc(v) && v >= 0 && v <= 0xFFFFFFFF;
    case EffectParameter::kFlag:
      return v == 0 || v == 1;
  }
  return false;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

}  // namespace

const EffectRegistry& EffectRegistry::Instance() {
  static const EffectRegistry registry = [] {
    EffectRegistry r;
    // One call per family file, in the order the menu lists the families.
    return r;
  }();
  return registry;
}

void EffectRegistry::Register(Effect effect) {
  const std::string what = "Effect " + Quoted(effect.name) + ": ";
  if (effect.name.empty()) throw EEffectError("An effect needs a name");
  if (!IsDashedName(effect.operation))
    throw EEffectError(what + "the operation " + Quoted(effect.operation) + " is not lower case with dashes");
  if (!effect.Apply) throw EEffectError(what + "nothing to apply");
  for (const std::string& taken : {effect.name, effect.operation})
    if (Find(taken)) throw EEffectError(what + Quoted(taken) + " names an effect already");
  for (size_t i = 0; i < effect.parameters.size(); ++i) {
    const EffectParameter& p = effect.parameters[i];
    if (!IsDashedName(p.key)) throw EEffectError(what + "the key " + Quoted(p.key) + " is not lower case with dashes");
    for (size_t j = 0; j < i; ++j)
      if (effect.parameters[j].key == p.key) throw EEffectError(what + "the key " + Quoted(p.key) + " repeats");
    if (!Takes(p, p.defaultValue))
      throw EEffectError(what + "the default of " + Quoted(p.key) + " is not a value of it");
  }
  effects_.push_back(std::move(effect));
}

const Effect* EffectRegistry::Find(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const Effect& e : effects_)
    if (Lower(e.name) == wanted || e.operation == wanted) return &e;
  return nullptr;
}

const Effect& EffectRegistry::Get(const std::string& name) const {
  if (const Effect* e = Find(name)) return *e;
  throw EEffectError("Unknown effect " + Quoted(name));
}

EffectValues EffectRegistry::ValuesOf(const Effect& effect, const EffectValues& given) {
  EffectValues values;
  for (const EffectParameter& p : effect.parameters) values[p.key] = p.defaultValue;
  for (const auto& [key, value] : given) {
    auto it = std::find_if(effect.parameters.begin(), effect.parameters.end(),
                           [&wanted = key](const EffectParameter& p) { return p.key == wanted; });
    if (it == effect.parameters.end()) throw EEffectError(effect.operation + ": unknown key " + Quoted(key));
    if (!Takes(*it, value))
      throw EEffectError(effect.operation + ": " + key + "=" + Text(value) + " is not a value of it");
    values[key] = value;
  }
  return values;
}

void EffectRegistry::Apply(const std::string& name, TBitmap32& bitmap, const EffectValues& given) const {
  const Effect& effect = Get(name);
  effect.Apply(bitmap, ValuesOf(effect, given));
}

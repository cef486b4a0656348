/*
 * Collects the effects in one table, checks each as it enters, and turns callers' names and values
 * into what a step runs with. Instance fills the table once through the family functions, and
 * Register refuses an entry whose names, number, keys or defaults would make a later lookup or run
 * ambiguous. The lookups and the merging of defaults lean on those checks and don't repeat them. A
 * caller finds an Effect, lays its own values over the defaults with ValuesOf and TextsOf, and an
 * EffectRun then reads the two maps by key.
 */
#include "effects/effect_registry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/numeric.h"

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
    // The test of front() has ruled out a dash at index 0, so s[i - 1] is in range here. It
    // refuses a second dash in a row, as in "a--b".
    if (!word && !(c == '-' && s[i - 1] != '-')) return false;
  }
  return true;
}

// Whether s lowered equals wanted (already lower case), without making the lowered copy: the
// registry is searched for every name while it is filled, at every start.
bool LowerEquals(const std::string& s, const std::string& wanted) {
  if (s.size() != wanted.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (char(std::tolower(static_cast<unsigned char>(s[i]))) != wanted[i]) return false;
  return true;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Text(double v) {
  char text[32];
  // Ten significant digits print the largest colour, 4294967295, in full, where plain %g would
  // give 4.29497e+09.
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

}  // namespace

// A run of other characters becomes one dash and none leads: "Hue & Saturation" adds a dash at the
// first space, skips "&" and the next space, and gives "hue-saturation". A page without letters or
// digits gives an empty name, which Register refuses.
std::string OperationName(const std::string& page) {
  std::string out;
  for (unsigned char c : page) {
    if (std::isalnum(c)) {
      out += char(std::tolower(c));
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

// A missing key throws instead of reading as 0, so a misspelt key in a step shows at once.
double EffectRun::Real(const std::string& key) const {
  auto it = values->find(key);
  if (it == values->end()) throw EEffectError("The effect has no value " + Quoted(key));
  return it->second;
}

// -2.7 gives -2. The value must fit an int, so colours such as 4294967295 are read with Color.
int EffectRun::Int(const std::string& key) const { return static_cast<int>(std::trunc(Real(key))); }

TColor32 EffectRun::Color(const std::string& key) const { return static_cast<TColor32>(Real(key)); }

const std::string& EffectRun::Text(const std::string& key) const {
  auto it = texts->find(key);
  if (it == texts->end()) throw EEffectError("The effect has no text " + Quoted(key));
  return it->second;
}

int EffectRun::ScaledX(const std::string& key) const {
  return preview ? static_cast<int>(Trunc(Int(key) * double(scaleX))) : Int(key);
}

int EffectRun::ScaledY(const std::string& key) const {
  return preview ? static_cast<int>(Trunc(Int(key) * double(scaleY))) : Int(key);
}

const EffectRegistry& EffectRegistry::Instance() {
  // The language runs this initializer once, even when several threads ask. If a family's
  // registration throws, the next call starts over with an empty registry.
  static const EffectRegistry registry = [] {
    EffectRegistry r;
    // One call per family file, in the order the menu lists the families.
    RegisterColorEffects(r);
    RegisterOutlineEffects(r);
    RegisterTileEffects(r);
    RegisterSpecialEffects(r);
    RegisterMenuEffects(r);
    return r;
  }();
  return registry;
}

bool EffectRegistry::Takes(const EffectParameter& p, double v) {
  if (p.kind == EffectParameter::kText) return false;
  // isfinite is what stops NaN, since both range comparisons are false for it. The range holds for
  // every numeric kind, on top of the kind's own rule below.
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
    case EffectParameter::kChoice:
      // Three items take 0, 1 and 2; an empty list takes nothing.
      return v == std::trunc(v) && v >= 0 && v < double(p.items.size());
    case EffectParameter::kText:
      return false;
  }
  return false;
}

// Works on its own copy, so blanks can be filled in, and appends only after the last check, so a
// failed check leaves the registry as it was.
void EffectRegistry::Register(Effect effect) {
  const std::string what = "Effect " + Quoted(effect.name) + ": ";
  if (effect.name.empty()) throw EEffectError("An effect needs a name");
  // The page comes first because the operation is derived from it: given only the name "Make
  // Tile", the page is "Make Tile" and the operation "make-tile".
  if (effect.page.empty()) effect.page = effect.name;
  if (effect.operation.empty()) effect.operation = OperationName(effect.page);
  if (!IsDashedName(effect.operation))
    throw EEffectError(what + "the operation " + Quoted(effect.operation) + " is not lower case with dashes");
  if (!effect.Apply) throw EEffectError(what + "nothing to apply");
  // An effect that never set its number still has -1 and stops here.
  if (effect.number < 0 || effect.number > 45) throw EEffectError(what + "the effect number is not 0..45");
  if (FindNumber(effect.number)) throw EEffectError(what + "the effect number " + Text(effect.number) + " is taken");
  // Each name is tested against all three names of the effects already there, because Find accepts
  // any of them. The new effect isn't in the list yet, so its own name and page may be equal.
  for (const std::string& taken : {effect.name, effect.page, effect.operation})
    if (Find(taken)) throw EEffectError(what + Quoted(taken) + " names an effect already");
  for (size_t i = 0; i < effect.parameters.size(); ++i) {
    const EffectParameter& p = effect.parameters[i];
    if (!IsDashedName(p.key)) throw EEffectError(what + "the key " + Quoted(p.key) + " is not lower case with dashes");
    for (size_t j = 0; j < i; ++j)
      if (effect.parameters[j].key == p.key) throw EEffectError(what + "the key " + Quoted(p.key) + " repeats");
    if (p.kind == EffectParameter::kChoice && p.items.empty())
      throw EEffectError(what + "the choice " + Quoted(p.key) + " has no items");
    // ValuesOf copies defaults untested, so they are tested here: a choice of two items with
    // default 2 is refused.
    if (p.kind != EffectParameter::kText && !Takes(p, p.defaultValue))
      throw EEffectError(what + "the default of " + Quoted(p.key) + " is not a value of it");
  }
  // Growing the vector can move its elements, so a pointer from Find must not be kept across a
  // later Register.
  effects_.push_back(std::move(effect));
}

// The operation is compared as it stands because Register admits it only in lower case.
const Effect* EffectRegistry::Find(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const Effect& e : effects_)
    if (LowerEquals(e.page, wanted) || LowerEquals(e.name, wanted) || e.operation == wanted) return &e;
  return nullptr;
}

const Effect* EffectRegistry::FindNumber(int number) const {
  for (const Effect& e : effects_)
    if (e.number == number) return &e;
  return nullptr;
}

const Effect& EffectRegistry::Get(const std::string& name) const {
  if (const Effect* e = Find(name)) return *e;
  throw EEffectError("Unknown effect " + Quoted(name));
}

const EffectParameter* EffectRegistry::ParameterOf(const Effect& effect, const std::string& key) {
  for (const EffectParameter& p : effect.parameters)
    if (p.key == key) return &p;
  return nullptr;
}

// Starting from the defaults gives the result an entry for each numeric parameter, so a step can
// read any of them whatever the caller gave.
EffectValues EffectRegistry::ValuesOf(const Effect& effect, const EffectValues& given) {
  EffectValues values;
  for (const EffectParameter& p : effect.parameters)
    if (p.kind != EffectParameter::kText) values[p.key] = p.defaultValue;
  for (const auto& [key, value] : given) {
    const EffectParameter* p = ParameterOf(effect, key);
    // A text key counts as unknown here, since texts travel in their own map through TextsOf.
    if (!p || p->kind == EffectParameter::kText) throw EEffectError(effect.operation + ": unknown key " + Quoted(key));
    if (!Takes(*p, value))
      throw EEffectError(effect.operation + ": " + key + "=" + Text(value) + " is not a value of it");
    values[key] = value;
  }
  return values;
}

// The counterpart of ValuesOf for the text kind. It takes any string, the empty one included, as
// there is no range to test.
EffectTexts EffectRegistry::TextsOf(const Effect& effect, const EffectTexts& given) {
  EffectTexts texts;
  for (const EffectParameter& p : effect.parameters)
    if (p.kind == EffectParameter::kText) texts[p.key] = p.defaultText;
  for (const auto& [key, text] : given) {
    const EffectParameter* p = ParameterOf(effect, key);
    if (!p || p->kind != EffectParameter::kText) throw EEffectError(effect.operation + ": unknown key " + Quoted(key));
    texts[key] = text;
  }
  return texts;
}

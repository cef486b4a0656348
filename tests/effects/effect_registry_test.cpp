/*
 * Checks how effects are entered in a registry, looked up and given values. A small invented
 * family of two effects, Fill and Blur, goes into a fresh registry before each fixture test, so
 * the expected order, names and defaults do not depend on the program's own effects. The later
 * tests build their own registries: one spoils a valid effect in a single way per case and expects
 * it to be refused, and the last asks for the program's shared registry. Refusals are expected as
 * EEffectError throughout.
 */
#include "effects/effect_registry.h"

#include <gtest/gtest.h>

#include <functional>

#include "paint/bitmap32.h"

namespace {

// A family of two effects that exists only in these tests.
Effect Fill() {
  Effect e;
  e.name = "Fill With Color";
  e.operation = "fill-with-color";
  e.menu = EffectMenu::Color;
  // Each entry gives the key, the kind and the default, then the lowest and highest value where a
  // range is wanted. The value tests below rely on these numbers: 101 and -1 fall just outside 0
  // to 100.
  e.parameters = {{"color", EffectParameter::kColor, 0xFF102030},
                  {"amount", EffectParameter::kInteger, 100, 0, 100},
                  {"keep-alpha", EffectParameter::kFlag, 1}};
  e.number = 40;
  e.Apply = [](EffectRun& r) {
    TBitmap32& b = *r.C;
    const TColor32 color = r.Color("color");
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (r.Int("amount") > 0)
          b.SetPixel(x, y, r.Flag("keep-alpha") ? (b.Pixel(x, y) & 0xFF000000) | (color & 0xFFFFFF) : color);
  };
  return e;
}

Effect Blur() {
  Effect e;
  e.name = "Blur";
  e.operation = "blur";
  e.menu = EffectMenu::Outline;
  // Number 11 is what the "number taken" case collides with. No page is set here, so the clash
  // expected for page "blur" has to come from this effect's name or operation.
  e.number = 11;
  e.parameters = {{"radius", EffectParameter::kNumber, 1.5, 0.5, 10}};
  e.Apply = [](EffectRun&) {};
  return e;
}

void RegisterFakeFamily(EffectRegistry& r) {
  // The order matters: tests read Fill as Effects()[0] and Blur as Effects()[1].
  r.Register(Fill());
  r.Register(Blur());
}

class EffectRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterFakeFamily(registry); }
  EffectRegistry registry;
};

TEST_F(EffectRegistryTest, KeepsTheOrderOfRegistration) {
  ASSERT_EQ(registry.Effects().size(), 2u);
  EXPECT_EQ(registry.Effects()[0].name, "Fill With Color");
  EXPECT_EQ(registry.Effects()[1].name, "Blur");
}

TEST_F(EffectRegistryTest, FindsByMenuOrOperationNameWithoutRegardToCase) {
  for (const char* name :
       {"Fill With Color", "fill with color", "FILL WITH COLOR", "fill-with-color", "Fill-With-Color"}) {
    const Effect* e = registry.Find(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->operation, "fill-with-color") << name;
  }
  // Compares addresses, so Find must hand out the stored effect and not a copy.
  EXPECT_EQ(registry.Find("bLuR"), &registry.Effects()[1]);
  // Neither a prefix ("fill") nor a trailing space ("Blur ") is forgiven; only case is.
  for (const char* name : {"", "fill", "fill-with-colour", "Blur "}) EXPECT_EQ(registry.Find(name), nullptr) << name;
}

TEST_F(EffectRegistryTest, UnknownNamesAreErrorsThatNameThem) {
  try {
    registry.Get("Sharpen");
    // Without this line the test would pass when Get returns normally.
    FAIL() << "no error";
  } catch (const EEffectError& e) {
    EXPECT_NE(std::string(e.what()).find("Sharpen"), std::string::npos) << e.what();
  }
}

TEST_F(EffectRegistryTest, ValuesStartFromTheDefaults) {
  const Effect& fill = registry.Get("fill-with-color");
  EXPECT_EQ(EffectRegistry::ValuesOf(fill, {}),
            (EffectValues{{"color", 0xFF102030}, {"amount", 100}, {"keep-alpha", 1}}));
  // Naming one value replaces that default only; the result still holds all three keys.
  EXPECT_EQ(EffectRegistry::ValuesOf(fill, {{"amount", 40}}),
            (EffectValues{{"color", 0xFF102030}, {"amount", 40}, {"keep-alpha", 1}}));
}

TEST_F(EffectRegistryTest, ValuesTheParametersDoNotTakeAreErrors) {
  const Effect& fill = registry.Get("fill-with-color");
  struct Case {
    const char* key;
    double value;
  };
  // Keys, unlike effect names, are matched with case, so "Amount" is unknown. 2.5 is in range but
  // not whole, and 4294967296 is one more than 0xFFFFFFFF, the largest 32-bit colour.
  for (const Case& c :
       {Case{"size", 1}, Case{"Amount", 50}, Case{"amount", 101}, Case{"amount", -1}, Case{"amount", 2.5},
        Case{"keep-alpha", 2}, Case{"color", -1}, Case{"color", 4294967296.0}, Case{"color", 0.5}}) {
    EXPECT_THROW(EffectRegistry::ValuesOf(fill, {{c.key, c.value}}), EEffectError) << c.key << "=" << c.value;
  }
  EXPECT_THROW(EffectRegistry::ValuesOf(registry.Get("blur"), {{"radius", 0.25}}), EEffectError);
  EXPECT_NO_THROW(EffectRegistry::ValuesOf(registry.Get("blur"), {{"radius", 0.75}}));
}

TEST(EffectRegistration, BadEffectsAreRefused) {
  struct Case {
    const char* what;
    std::function<void(Effect&)> spoil;
  };
  const Case cases[] = {
      {"no name", [](Effect& e) { e.name.clear(); }},
      {"operation made from a taken name",
       [](Effect& e) {
         // "Blur!" is not itself a taken name. The clash appears only once the empty operation is
         // filled in from the name and comes out as "blur".
         e.operation.clear();
         e.name = "Blur!";
       }},
      {"capitals in the operation", [](Effect& e) { e.operation = "Soft-Light"; }},
      {"space in the operation", [](Effect& e) { e.operation = "soft light"; }},
      {"double dash", [](Effect& e) { e.operation = "soft--light"; }},
      {"trailing dash", [](Effect& e) { e.operation = "soft-"; }},
      {"name taken", [](Effect& e) { e.name = "BLUR"; }},
      {"operation taken", [](Effect& e) { e.operation = "fill-with-color"; }},
      {"operation is another's name", [](Effect& e) { e.name = "Fill-With-Color"; }},
      {"no apply", [](Effect& e) { e.Apply = nullptr; }},
      {"bad key", [](Effect& e) { e.parameters[0].key = "Amount"; }},
      {"key repeats", [](Effect& e) { e.parameters.push_back(e.parameters[0]); }},
      {"default out of range", [](Effect& e) { e.parameters[0].defaultValue = 200; }},
      {"flag default",
       [](Effect& e) {
         e.parameters = {{"on", EffectParameter::kFlag, 0.5}};
       }},
      {"number outside 0..45", [](Effect& e) { e.number = 46; }},
      {"number taken", [](Effect& e) { e.number = 11; }},
      {"page taken", [](Effect& e) { e.page = "blur"; }},
      {"choice without items",
       [](Effect& e) {
         e.parameters = {{"list", EffectParameter::kChoice, 0, 0, 0}};
       }},
      {"choice default past its items",
       [](Effect& e) {
         // The default 2 lies inside the declared range 0 to 9, but two items allow only 0 and 1,
         // so the item count must decide.
         EffectParameter p{"list", EffectParameter::kChoice, 2, 0, 9};
         p.items = {"One", "Two"};
         e.parameters = {p};
       }},
  };
  for (const Case& c : cases) {
    EffectRegistry registry;
    RegisterFakeFamily(registry);
    Effect e;
    e.name = "Soft Light";
    e.operation = "soft-light";
    e.number = 3;
    e.parameters = {{"amount", EffectParameter::kInteger, 50, 0, 100}};
    e.Apply = [](EffectRun&) {};
    // The unspoiled effect must register first. That shows the later throw comes from the one
    // change made by spoil and not from a mistake in the base effect.
    EffectRegistry good;
    EXPECT_NO_THROW(good.Register(e)) << c.what;
    c.spoil(e);
    EXPECT_THROW(registry.Register(e), EEffectError) << c.what;
    // A refused effect must leave nothing behind: still only Fill and Blur.
    EXPECT_EQ(registry.Effects().size(), 2u) << c.what;
  }
}

TEST(EffectRegistration, EveryFamilyOfTheProgramRegisters) {
  // A family that breaks a rule makes the program's registry throw when first asked.
  EXPECT_NO_THROW(EffectRegistry::Instance());
}

}  // namespace

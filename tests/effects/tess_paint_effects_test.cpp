// Drives every effect operation of tess-paint: at its defaults, with each of its keys, and
// twice with one seed.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "effects/effect_registry.h"
#include "tests/support/test_support.h"

namespace {

int RunTool(const std::string& args, std::string* err = nullptr, const TempDir* dir = nullptr) {
  std::string cmd = PatienceTimeout() + "'" + std::string(TESS_PAINT) + "' " + args;
  if (dir) cmd += " 2>'" + dir->File("err.txt") + "'";
  const int status = std::system(cmd.c_str());
  if (err && dir) {
    std::vector<uint8_t> bytes = ReadBytes(dir->File("err.txt"));
    err->assign(bytes.begin(), bytes.end());
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TessPaintEffects, EveryEffectRunsAtItsDefaultsAndWithItsKeysAndRepeats) {
  TempDir dir;
  const std::string start = dir.File("start.png");
  ASSERT_EQ(RunTool("new:21x13:#3070a0c0 '" + start + "' 'polygon points=3,2;15,4;12,11;2,9 color=#ff8020'"), 0);
  for (const Effect& e : EffectRegistry::Instance().Effects()) {
    std::string keys;
    // Text parameters are left out, colours get one fixed value and the others their default cut
    // to an integer, so a default of 2.5 would be passed as 2.
    for (const EffectParameter& p : e.parameters)
      if (p.kind != EffectParameter::kText)
        keys +=
            " " + p.key + "=" +
            (p.kind == EffectParameter::kColor ? "#102030" : std::to_string(static_cast<long long>(p.defaultValue)));
    const std::string a = dir.File("a.png"), b = dir.File("b.png");
    std::string err;
    EXPECT_EQ(RunTool("'" + start + "' '" + a + "' 'effect name=" + e.operation + " seed=5'", &err, &dir), 0) << err;
    EXPECT_EQ(RunTool("'" + start + "' '" + b + "' 'effect name=" + e.operation + " seed=5'", &err, &dir), 0) << err;
    EXPECT_EQ(ReadBytes(a), ReadBytes(b)) << e.operation;
    // Overwrites a.png, so the comparison of the two seeded runs has to come before it.
    EXPECT_EQ(RunTool("'" + start + "' '" + a + "' 'effect name=" + e.operation + keys + " applies=2'", &err, &dir), 0)
        << e.operation << ": " << err;
    EXPECT_EQ(RunTool("'" + start + "' '" + a + "' 'effect name=" + e.operation + " preview=1'", &err, &dir), 0) << err;
  }
}

TEST(TessPaintEffects, RandomEffectsRepeatForASeedAndDifferForAnother) {
  TempDir dir;
  const std::string start = dir.File("start.png");
  ASSERT_EQ(RunTool("new:24x20:#3070a0c0 '" + start + "' 'polygon points=3,2;15,4;12,11;2,9 color=#ff8020'"), 0);
  // Each entry is pasted in after name=, so it can bring keys of its own, as pixelize does.
  for (const std::string& op :
       std::vector<std::string>{"cloud", "marbleize", "spray", "pixelize radiogroup2=3 clipart=" + start, "mesh"}) {
    const std::string a = dir.File("a.png"), b = dir.File("b.png"), c = dir.File("c.png");
    std::string err;
    for (const auto& [out, seed] : {std::pair{a, 5}, std::pair{b, 5}, std::pair{c, 6}})
      ASSERT_EQ(RunTool("'" + start + "' '" + out + "' 'effect name=" + op + " seed=" + std::to_string(seed) + "'",
                        &err, &dir),
                0)
          << op << ": " << err;
    EXPECT_EQ(ReadBytes(a), ReadBytes(b)) << op;
    EXPECT_NE(ReadBytes(a), ReadBytes(c)) << op;
    // An effect that left the picture alone would repeat perfectly, so a change from the start is
    // required too.
    EXPECT_NE(ReadBytes(a), ReadBytes(start)) << op;
  }
}

TEST(TessPaintEffects, UnknownEffectsAndKeysAreErrorsNamingThem) {
  TempDir dir;
  std::string err;
  EXPECT_EQ(RunTool("new:4x4 '" + dir.File("o.png") + "' 'effect name=sparkle'", &err, &dir), 1);
  EXPECT_NE(err.find("sparkle"), std::string::npos) << err;
  EXPECT_EQ(RunTool("new:4x4 '" + dir.File("o.png") + "' 'effect name=blur radius=2'", &err, &dir), 1);
  EXPECT_NE(err.find("radius"), std::string::npos) << err;
  // The value is well formed, but blur takes no color key; only the exit code is checked here.
  EXPECT_EQ(RunTool("new:4x4 '" + dir.File("o.png") + "' 'effect name=blur color=#ff0000'", &err, &dir), 1);
  EXPECT_EQ(RunTool("--ops > '" + dir.File("ops.txt") + "'"), 0);
  std::vector<uint8_t> bytes = ReadBytes(dir.File("ops.txt"));
  std::stringstream ops(std::string(bytes.begin(), bytes.end()));
  std::string line;
  int effects = 0;
  while (std::getline(ops, line)) effects += line.rfind("effect name=", 0) == 0;
  // A fixed count of the listed effect lines, to be changed whenever an effect is added or
  // removed.
  EXPECT_EQ(effects, 46);
}

}  // namespace

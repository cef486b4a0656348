#pragma once
// The program's one source of randomness. It is seedable so tests can fix every random
// choice (spray dabs, unique ids, noise) and repeat it.

#include <cstdint>

class RandomGenerator {
 public:
  explicit RandomGenerator(uint32_t seed = 0) : seed_(seed) {}
  void SetSeed(uint32_t seed) { seed_ = seed; }
  uint32_t Seed() const { return seed_; }
  // Seeds from the clock.
  void Randomize();
  // 0 <= result < range (0 when range <= 0).
  int32_t Next(int32_t range);
  // 0 <= result < 1.
  double NextDouble();

 private:
  uint32_t Step() {
    seed_ = seed_ * 0x08088405u + 1u;
    return seed_;
  }
  uint32_t seed_;
};

// The program-wide generator.
RandomGenerator& ProgramRandom();
// Shorthands on the program-wide generator.
inline int32_t Random(int32_t range) { return ProgramRandom().Next(range); }
inline double RandomDouble() { return ProgramRandom().NextDouble(); }

/*
 * Draws scaled integers and fractions from one 32-bit seeded sequence, and holds the generator the
 * whole program shares.
 */
#include "platform/random.h"

#include <chrono>

void RandomGenerator::Randomize() {
  seed_ = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

int32_t RandomGenerator::Next(int32_t range) {
  // Steps before the range check, so an empty range still advances the sequence.
  uint32_t r = Step();
  if (range <= 0) return 0;
  return static_cast<int32_t>((static_cast<uint64_t>(r) * static_cast<uint32_t>(range)) >> 32);
}

double RandomGenerator::NextDouble() { return Step() / 4294967296.0; }

RandomGenerator& ProgramRandom() {
  static RandomGenerator generator;
  return generator;
}

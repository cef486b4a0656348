#pragma once
// The integer and rounding arithmetic the program's drawing and file code is written against.
// Division and remainder on integers already truncate toward zero in C++ (the remainder keeps
// the dividend's sign); Div and Mod exist so call sites can say which arithmetic they mean.

#include <cmath>
#include <cstdint>

// Rounds to the nearest integer; a value exactly halfway goes to the even neighbour
// (2.5 gives 2, 3.5 gives 4, -2.5 gives -2).
inline int64_t Round(double x) {
  double floor = std::floor(x);
  double frac = x - floor;
  int64_t f = static_cast<int64_t>(floor);
  if (frac > 0.5) return f + 1;
  if (frac < 0.5) return f;
  return (f % 2 == 0) ? f : f + 1;
}

// Cuts the fraction off toward zero.
inline int64_t Trunc(double x) { return static_cast<int64_t>(std::trunc(x)); }

// Integer quotient toward zero.
constexpr int64_t Div(int64_t a, int64_t b) { return a / b; }

// Remainder with the sign of the dividend.
constexpr int64_t Mod(int64_t a, int64_t b) { return a % b; }

// a * b / c with a 64-bit intermediate, rounded half away from zero.
// Gives -1 when c is 0 or the result does not fit 32 bits, as callers expect.
inline int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  int64_t product = static_cast<int64_t>(a) * b;
  bool negative = (product < 0) != (c < 0);
  uint64_t num = product < 0 ? static_cast<uint64_t>(-product) : static_cast<uint64_t>(product);
  uint64_t den = c < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
  uint64_t q = (num + den / 2) / den;
  if (q > 0x7FFFFFFFull + (negative ? 1 : 0)) return -1;
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(q)) : static_cast<int32_t>(q);
}

// Clamps a channel value to 0..255.
constexpr int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

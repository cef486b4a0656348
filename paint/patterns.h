#pragma once
// The 48 monochrome 8 x 8 fill patterns "P1" to "P48" of the shaped controls. Each pattern is
// eight rows from the top; the most significant bit of a row is its leftmost pixel and a set
// bit is white.

#include <array>
#include <cstdint>
#include <string>

using TPatternRows = std::array<uint8_t, 8>;

inline constexpr int kPatternCount = 48;

// The rows of pattern n (1..48); null for any other number, which names no pattern.
const TPatternRows* PatternRows(int n);
// The pattern by its resource name ("P1" .. "P48", no leading zeros); null for other names.
const TPatternRows* PatternByName(const std::string& name);

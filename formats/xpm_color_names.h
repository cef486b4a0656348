#pragma once
// The X colour names the XPM codec knows, and the palette made of them that documents read
// from the black-and-white and named-colour formats take.

#include <array>
#include <cstdint>
#include <string>

#include "platform/palette.h"

struct TXpmColorName {
  const char* Name;  // upper case, words separated by one blank
  uint8_t Red;
  uint8_t Green;
  uint8_t Blue;
};

inline constexpr int kXpmColorNameCount = 139;
inline constexpr int kXpmBlackIndex = 107;
inline constexpr int kXpmNoneIndex = 138;  // "none": the transparent colour

// In a fixed order: of two names with one colour the earlier is the one a colour lookup finds.
const std::array<TXpmColorName, kXpmColorNameCount>& XpmColorNames();
// Entries 0..137 the colours of the names in order, 138..255 black.
const LogPalette& XpmNamePalette();
// The index of a colour name, matched without regard to case and blanks ("LightYellow",
// "light yellow"); -1 when the table has no such name.
int FindXpmColorName(const std::string& name);

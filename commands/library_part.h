#pragma once
// A library window opened with only some icons of its library file ("Load All Icons" left
// unticked in the icon picker) remembers which places of the file it read. Saving into that
// file then writes the window's icons back into those places and keeps every other icon of
// the file as it was, instead of replacing the library with the window's few icons.

#include <string>
#include <vector>

class TChildForm;

struct TLibraryPart {
  std::string File;         // the library the icons were read from
  std::vector<int> Places;  // 0-based places of the icon resources read, ascending
};

// Records what the window read; it is kept with the window and ends with it.
void RememberLibraryPart(TChildForm& form, const TLibraryPart& part);
// What was recorded for the window, or nullptr when it holds a whole file.
TLibraryPart* LibraryPartOf(const TChildForm& form);
// Writes the window's document into `file` when it is the library the window holds a part
// of, and records the places the icons hold afterwards. False (nothing written) for any
// other file. Raises as the write does; the file then stays as it was.
bool WriteLibraryPartBack(TChildForm& form, const std::string& file);

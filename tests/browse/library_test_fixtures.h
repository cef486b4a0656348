#pragma once
// Icon library records and files for the library window's tests, built from the byte-level
// icon fixtures so they do not lean on the code under test.

#include <string>
#include <vector>

#include "browse/library_list.h"
#include "tests/formats/icon_fixtures.h"
#include "tests/formats/picker_fixtures.h"

namespace libfix {

// One record of w x h pixels at a bit count; the entry says the size it really has.
inline tLibRec Record(int w, int h, int bits, const std::string& name, int32_t group = 1) {
  const fixtures::BmpImage bmp = PatternBmp(w, h, bits);
  const std::vector<uint8_t> image = bmp.Bytes();
  GroupIconEntry e;
  e.width = uint8_t(w == 256 ? 0 : w);
  e.height = uint8_t(h == 256 ? 0 : h);
  e.colorCount = uint8_t(bits <= 4 ? 1 << bits : 0);
  e.planes = 1;
  e.bitCount = uint16_t(bits);
  e.bytesInRes = uint32_t(image.size());
  e.id = 1;
  tLibRec r;
  r.Icon = SingleImageIconFile(e, image);
  r.GroupId = group;
  r.DataSize = int32_t(image.size());
  r.Colors = StoredImageColorCode(image, e.colorCount);
  r.Planes = 1;
  r.BitCount = bits;
  r.Width = e.width;
  r.Height = e.height;
  r.Name = name;
  return r;
}

// A list of count 32 x 32 records named "0", "1", ..., each a group of its own.
inline LibraryList NumberedList(int count, int size = 32) {
  LibraryList list;
  for (int i = 0; i < count; ++i) list.Items.push_back(Record(size, size, 8, std::to_string(i), 100 + i));
  list.IconCount = count;
  list.MaxWidth = list.MaxHeight = count > 0 ? size : 0;
  return list;
}

inline std::vector<std::string> Names(const LibraryList& list) {
  std::vector<std::string> names;
  for (const tLibRec& r : list.Items) names.push_back(r.Name);
  return names;
}

inline std::vector<int> SelectedPositions(const LibraryList& list) {
  std::vector<int> out;
  for (size_t i = 0; i < list.Items.size(); ++i)
    if (list.Items[i].Selected) out.push_back(int(i));
  return out;
}

// An icon or cursor file of the given images (w, h, bits), data in directory order.
inline std::vector<uint8_t> IconFileOf(uint16_t type, const std::vector<std::array<int, 3>>& images) {
  std::vector<fixtures::Entry> entries;
  for (const auto& [w, h, bits] : images) {
    entries.push_back(fixtures::MakeEntry(PatternBmp(w, h, bits), type == 2 ? 3 : 1, uint16_t(type == 2 ? 5 : bits)));
    entries.back().width = uint8_t(w);
    entries.back().height = uint8_t(h);
  }
  return fixtures::IconFile(type, entries);
}

}  // namespace libfix

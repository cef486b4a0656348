/*
 * Builds and reads 16-bit NE icon libraries in memory. BuildLibraryFile and BuildDocumentLibrary
 * both group neighbouring images with equal keys, work out where each part will lie, then append
 * stub, header, resource table, names, group directories and images in that order. Places in the
 * resource table are counted in units of 1 << shift bytes and must fit 16 bits, so the layout is
 * fixed before the data is appended. In the other direction ReadLibraryLayout pairs group entries
 * with icon resources, ReadLibraryImage fetches the bytes of one pair, and ReadLibraryList turns
 * them into list records, keeping what was read before a problem.
 */
#include "formats/icon_library.h"

#include <algorithm>
#include <cstring>

#include "formats/ico_format.h"
#include "formats/ne_resources.h"
#include "platform/binary_file.h"
#include "platform/pixels.h"

namespace {

constexpr uint16_t kResourceFlags = 0x1C30;  // movable, pure, discardable
constexpr size_t kStubSize = 128;
// The resource table follows the header directly, so this is also its offset as written in the
// header, and 128 + 64 = 192 is its place in the file.
constexpr size_t kNeHeaderSize = 64;

// Rounds up for a not negative and b positive: CeilDiv(48, 8) is 6, CeilDiv(49, 8) is 7 and
// CeilDiv(0, 8) is 0.
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

// Grows with zeros up to an absolute size and never cuts. The builders rely on their computed
// places matching what they append, since a part that ran over would silently shift everything
// after it.
void PadTo(std::vector<uint8_t>& out, size_t size) {
  if (out.size() < size) out.resize(size, 0);
}

// The MZ stub every library starts with: "MZ", the new-header offset 128, and "IM" at 126.
void AppendStub(std::vector<uint8_t>& out) {
  out.assign(kStubSize, 0);
  out[0] = 'M';
  out[1] = 'Z';
  PutLE32(&out[60], kStubSize);
  out[126] = 'I';
  out[127] = 'M';
}

// Must come right after the stub, whose offset field points to byte 128. Both parameters are
// offsets from the start of this header, not from the start of the file.
void AppendNeHeader(std::vector<uint8_t>& out, uint16_t segmentTable, uint16_t residentNames) {
  const size_t at = out.size();
  out.resize(at + kNeHeaderSize, 0);
  // Taken after the resize, which may move the buffer.
  uint8_t* h = &out[at];
  h[0] = 'N';
  h[1] = 'E';
  PutLE16(h + 34, segmentTable);
  PutLE16(h + 36, 64);  // resource table right after the header
  PutLE16(h + 38, residentNames);
  h[54] = 2;  // Windows
  h[62] = 0;  // expected Windows version 3.0
  h[63] = 3;
}

// A name as the resident-name table stores it: at most 255 characters, and never empty,
// since a zero length ends the table.
std::string StoredName(const std::string& name) {
  // ReadLibraryList turns "@" back into an empty name, so an unnamed group survives a save and a
  // load.
  if (name.empty()) return "@";
  return name.substr(0, 255);
}

// Writes the module name "ICL", by which ReadLibraryLayout recognises that group names follow,
// then one length-prefixed name per group and a closing zero. That makes 5 bytes plus length + 1
// for each name, the sum both builders use to place the data.
void AppendNames(std::vector<uint8_t>& out, const std::vector<std::string>& names) {
  out.push_back(3);
  out.insert(out.end(), {'I', 'C', 'L'});
  for (const auto& n : names) {
    const std::string s = StoredName(n);
    out.push_back(static_cast<uint8_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  out.push_back(0);
}

// Appends one 14-byte group directory entry, the layout GroupIconEntry::Parse reads. It ends in
// the image's resource number instead of the file offset an ICO file has there; the 16-bit colour
// count covers the colour byte and the reserved byte.
void AppendEntry(std::vector<uint8_t>& out, int width, int height, int colors, uint16_t planes, uint16_t bitCount,
                 uint32_t bytes, uint16_t id) {
  out.push_back(static_cast<uint8_t>(width & 0xFF));  // 256 is stored as 0
  out.push_back(static_cast<uint8_t>(height & 0xFF));
  // The colour count of palette images; 24- and 32-bit images store 0.
  AppendLE16(out, static_cast<uint16_t>(colors < 256 && colors != 32 ? colors : 0));
  AppendLE16(out, planes);
  AppendLE16(out, bitCount);
  AppendLE32(out, bytes);
  AppendLE16(out, id);
}

// Runs of equal keys: the first index and length of each.
template <typename Key>
std::vector<std::pair<size_t, size_t>> Runs(const std::vector<Key>& keys) {
  // Only neighbours are joined: keys 5, 5, 7, 5 give (0, 2), (2, 1), (3, 1), so a key that comes
  // back later opens a new group. Index 0 always opens a run, which makes back() valid in the
  // loop.
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i == 0 || keys[i] != keys[i - 1]) runs.emplace_back(i, 0);
    ++runs.back().second;
  }
  return runs;
}

// Stops the save with an exception rather than letting a large value wrap into a wrong place; the
// text in what names the field for the user.
uint16_t Units(int64_t value, const char* what) {
  if (value < 0 || value > 0xFFFF)
    throw Exception(std::string("The icon library is too large to be stored: ") + what +
                    " does not fit its 16-bit field.");
  return static_cast<uint16_t>(value);
}

}  // namespace

// Computes the bytes of an uncompressed icon image: 40 of header, the palette, the colour rows and
// the 1-bit mask rows, each row padded to 4 bytes. For 32 x 32 in 16 colours that is 40 + 64 + 32
// * 16 + 32 * 4 = 744. Negative sides count as 0 and the result is capped at INT32_MAX.
int32_t LibraryIconDataSize(int32_t width, int32_t height, int32_t colors) {
  const int64_t w = std::max(0, width), h = std::max(0, height);
  // Bits to bytes, then bytes to 4-byte groups: a width of 48 gives 6 bytes, stored as 8.
  const int64_t maskRow = 4 * CeilDiv(CeilDiv(w, 8), 4);
  int64_t palette = 0, row = 0;
  if (colors == 2) {
    palette = 8;
    row = maskRow;
  } else if (colors <= 16) {
    palette = 64;
    row = 4 * CeilDiv(w, 8);
  } else if (colors <= 32) {
    // The code 32 stands for 32-bit pixels, not for 32 colours, so there is no palette and each
    // pixel takes 4 bytes.
    row = 4 * w;
  } else if (colors <= 256) {
    palette = 1024;
    row = 4 * CeilDiv(w, 4);
  } else {
    // Codes above 256 mean 24-bit pixels: a width of 17 needs 51 bytes, padded to 52.
    row = 4 * CeilDiv(3 * w, 4);
  }
  const int64_t size = 40 + palette + h * row + h * maskRow;
  return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

// Gives the colour code used in the list: a palette's colour count, 32 for 32-bit and PNG images,
// 257 for more than 256 colours, and 0 when the depth can't be told, which makes ReadLibraryList
// stop.
int32_t StoredImageColorCode(const std::vector<uint8_t>& image, uint16_t entryColorCount) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (image.size() >= 8 && std::memcmp(image.data(), kPng, 8) == 0) return 32;
  if (image.size() < 16) return 0;
  // The bit count lies at byte 14 of a bitmap info header, which is why at least 16 bytes are
  // needed.
  const uint16_t bits = GetLE16(image.data() + 14);
  if (bits == 32) return 32;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24) return 0;
  // A colour count in the directory entry goes before the one derived from the depth. With 0 in
  // the entry, 8 bits give 256, while 24 bits give 1 << 24, which is returned as 257.
  int32_t code = entryColorCount != 0 ? entryColorCount : (1 << bits);
  return code > 256 ? 257 : code;
}

// The caller must provide 14 readable bytes. Width and height stay raw bytes here, so a side of
// 256 is still 0.
GroupIconEntry GroupIconEntry::Parse(const uint8_t* p) {
  GroupIconEntry e;
  e.width = p[0];
  e.height = p[1];
  e.colorCount = p[2];
  e.reserved = p[3];
  e.planes = GetLE16(p + 4);
  e.bitCount = GetLE16(p + 6);
  e.bytesInRes = GetLE32(p + 8);
  e.id = GetLE16(p + 12);
  return e;
}

// Wraps one library image as a complete ICO file: a 6-byte header, one 16-byte entry and the
// unchanged image bytes. The data therefore starts at 22, the offset BuildLibraryFile skips when
// it takes the bytes out again.
std::vector<uint8_t> SingleImageIconFile(const GroupIconEntry& entry, const std::vector<uint8_t>& image) {
  std::vector<uint8_t> out;
  out.reserve(22 + image.size());
  AppendLE16(out, 0);
  AppendLE16(out, 1);
  AppendLE16(out, 1);
  out.push_back(entry.width);
  out.push_back(entry.height);
  out.push_back(entry.colorCount);
  out.push_back(entry.reserved);
  AppendLE16(out, entry.planes);
  AppendLE16(out, entry.bitCount);
  // The size comes from the bytes at hand, not from the entry's own size field.
  AppendLE32(out, static_cast<uint32_t>(image.size()));
  AppendLE32(out, 22);
  out.insert(out.end(), image.begin(), image.end());
  return out;
}

// ---------------------------------------------------------------------------------------

std::vector<uint8_t> BuildLibraryFile(const LibraryList& list) {
  const auto& items = list.Items;
  const size_t n = items.size();
  // Resource numbers are stored as 0x8000 + i + 1, so the 32767th icon takes 0xFFFF, the last
  // value 16 bits can hold.
  if (n > 0x7FFF) throw Exception("An icon library holds at most 32767 icons.");
  std::vector<int32_t> keys;
  for (const auto& r : items) {
    // The negative check must come first, because the cast would turn a negative size into a huge
    // one. Passing this test keeps the copy at the end of the function inside r.Icon.
    if (r.DataSize < 0 || r.Icon.size() < 22 + static_cast<size_t>(r.DataSize))
      throw Exception("The icon \"" + r.Name + "\" holds fewer bytes than its size says; the library was not written.");
    keys.push_back(r.GroupId);
  }
  const auto groups = Runs(keys);
  const size_t g = groups.size();
  std::vector<std::string> names;
  for (const auto& [first, count] : groups) names.push_back(items[first].Name);

  // Sizes of the parts before the data, to place the units.
  size_t namesSize = 5;
  for (const auto& s : names) namesSize += StoredName(s).size() + 1;
  // 2 bytes for the shift, 8 for each of the two type headers and 2 for the end mark make 20; each
  // resource adds a 12-byte record.
  const size_t tableSize = 20 + 12 * n + 12 * g;
  const size_t t = kStubSize + kNeHeaderSize + tableSize + namesSize;
  const size_t b = (t / 64 + 1) * 64;  // a whole unit of zeros when t is already on a unit
  // Each group gets one unit per image, so all groups together fill n units. Three images in one
  // unnamed group give a table of 68 bytes, names of 7 and t = 267; b is then 320, the group
  // starts at unit 5 and the first icon at unit 8.
  const int64_t firstIconUnit = static_cast<int64_t>(b / 64 + n);

  std::vector<uint8_t> out;
  AppendStub(out);
  AppendNeHeader(out, 0, Units(static_cast<int64_t>(64 + tableSize), "the name table offset"));
  // The alignment shift: 1 << 6 = 64, the unit of all offsets and lengths below.
  AppendLE16(out, 6);
  AppendLE16(out, 0x8003);
  AppendLE16(out, static_cast<uint16_t>(n));
  AppendLE32(out, 0);
  int64_t unit = firstIconUnit;
  for (size_t i = 0; i < n; ++i) {
    // Must agree with the padding after the image data: 744 bytes take 12 units, and 128 bytes
    // take 3, since a full last unit is followed by one of zeros.
    const int64_t length = items[i].DataSize / 64 + 1;
    AppendLE16(out, Units(unit, "an icon offset"));
    AppendLE16(out, Units(length, "an icon length"));
    AppendLE16(out, kResourceFlags);
    // The high bit marks a number rather than a name; the low part matches the id that the group
    // entry for this image stores.
    AppendLE16(out, static_cast<uint16_t>(0x8000 + i + 1));
    AppendLE32(out, 0);
    unit += length;
  }
  AppendLE16(out, 0x800E);
  AppendLE16(out, static_cast<uint16_t>(g));
  AppendLE32(out, 0);
  for (const auto& [first, count] : groups) {
    AppendLE16(out, Units(static_cast<int64_t>(b / 64 + first), "a group offset"));
    AppendLE16(out, Units(static_cast<int64_t>(count), "a group length"));
    AppendLE16(out, kResourceFlags);
    // A group is numbered after its first image: groups starting at images 0 and 3 become 1 and 4.
    AppendLE16(out, static_cast<uint16_t>(0x8000 + first + 1));
    AppendLE32(out, 0);
  }
  // A type id of 0 ends the resource table.
  AppendLE16(out, 0);
  AppendNames(out, names);
  PadTo(out, b);
  for (const auto& [first, count] : groups) {
    const size_t start = out.size();
    AppendLE16(out, 0);
    AppendLE16(out, 1);
    AppendLE16(out, static_cast<uint16_t>(count));
    for (size_t i = first; i < first + count; ++i) {
      const tLibRec& r = items[i];
      AppendEntry(out, r.Width, r.Height, r.Colors, static_cast<uint16_t>(r.Planes), static_cast<uint16_t>(r.BitCount),
                  static_cast<uint32_t>(r.DataSize), static_cast<uint16_t>(i + 1));
    }
    // 6 + 14 * count always fits in 64 * count, as a run holds at least one image. This padding
    // keeps the group at the unit written in the table.
    PadTo(out, start + 64 * count);
  }
  for (const auto& r : items) {
    const size_t start = out.size();
    out.insert(out.end(), r.Icon.begin() + 22, r.Icon.begin() + 22 + r.DataSize);
    PadTo(out, start + (static_cast<size_t>(r.DataSize) / 64 + 1) * 64);
  }
  return out;
}

void SaveLibraryFile(const std::string& fileName, const LibraryList& list) {
  // The whole library is built before the write starts, so an exception from the checks leaves an
  // existing file as it was.
  WriteFileAtomically(fileName, BuildLibraryFile(list));
}

// Adds to the present selection without clearing it. Negative positions are skipped and those past
// the end select the last icon: in a list of 5, position 9 marks item 4.
void SelectLibraryPositions(LibraryList& list, const std::vector<int>& positions) {
  // With no items, size() - 1 below would wrap around.
  if (list.Items.empty()) return;
  for (int p : positions) {
    if (p < 0) continue;
    const size_t at = std::min(static_cast<size_t>(p), list.Items.size() - 1);
    list.Items[at].Selected = 1;
  }
}

// ---------------------------------------------------------------------------------------

LibraryLayout ReadLibraryLayout(const ByteSource& source) {
  // Collects places and directory entries without loading image data. Damage in a group is
  // reported in problem, and the slots found up to then are kept.
  LibraryLayout layout;
  uint64_t neHeader = 0;
  if (!IsNeImage(source, &neHeader)) return layout;
  layout.isNe = true;
  const NeResourceTable table = ReadNeResourceTable(source, neHeader);
  const NeResourceType* icons = table.FindType([](uint16_t id) { return (id & 0xFF) == kNeTypeIcon; });
  if (!icons) {
    layout.problem = "The file holds no icons.";
    return layout;
  }
  layout.iconResources = static_cast<int>(icons->resources.size());
  const NeResourceType* groups = table.FindType([](uint16_t id) { return (id & 0xFF) == kNeTypeGroupIcon; });
  std::vector<std::string> names;
  // Names are read only after a 3-character module name "ICL"; the 4 bytes skipped are its length
  // and letters. Other NE files with icons leave the slot names empty.
  uint8_t module[4];
  if (groups && source.ReadAt(table.residentNamesPosition, module, 4) && std::memcmp(module, "\3ICL", 4) == 0)
    names = ReadNeResidentNames(source, table.residentNamesPosition + 4, groups->resources.size(), false);

  // Pairing goes by order, not by the id in the entry: the first entry of the first group takes
  // the first icon resource, and so on across groups. Both builders write images in that order.
  size_t next = 0;  // the next icon resource to pair with a group entry
  for (size_t gi = 0; groups && gi < groups->resources.size(); ++gi) {
    const NeResource& group = groups->resources[gi];
    uint16_t count = 0;
    uint64_t available = group.position < source.Size() ? source.Size() - group.position : 0;
    // The directory must fit both the file and its resource: 3 images need 6 + 3 * 14 = 48 bytes.
    // Checking this before dir is allocated keeps a false count from reading beyond the group.
    available = std::min(available, group.length);
    if (!source.U16At(group.position + 4, count) || 6 + 14 * uint64_t{count} > available) {
      layout.problem = "Group " + std::to_string(gi + 1) + " of the library is damaged.";
      break;
    }
    std::vector<uint8_t> dir(6 + 14 * size_t{count});
    source.ReadAt(group.position, dir.data(), dir.size());
    for (uint16_t k = 0; k < count; ++k) {
      if (next >= icons->resources.size()) {
        layout.problem = "A group of the library lists more images than the library holds.";
        return layout;
      }
      const NeResource& icon = icons->resources[next];
      LibraryImageSlot slot;
      slot.tableIndex = static_cast<int>(next);
      slot.imagePos = icon.position;
      // Cut to what the file really holds, and 0 if the image starts past the end, so
      // ReadLibraryImage can compare the entry's size against it.
      slot.imageLength = icon.position < source.Size() ? std::min(icon.length, source.Size() - icon.position) : 0;
      slot.group = static_cast<int>(gi);
      slot.groupPos = group.position;
      slot.groupEntryPos = group.position + 14 * uint64_t{k};
      slot.entry = GroupIconEntry::Parse(dir.data() + 6 + 14 * size_t{k});
      if (gi < names.size()) slot.name = names[gi];
      layout.slots.push_back(std::move(slot));
      ++next;
    }
  }
  // An earlier problem is not overwritten. Without a group type the loop above does not run, so
  // every icon counts as belonging to no group.
  if (layout.problem.empty() && layout.slots.size() < icons->resources.size())
    layout.problem = std::to_string(icons->resources.size() - layout.slots.size()) +
                     " icon images of the library belong to no group.";
  return layout;
}

std::vector<uint8_t> ReadLibraryImage(const ByteSource& source, const LibraryImageSlot& slot) {
  const uint64_t size = slot.entry.bytesInRes;
  // 16 bytes are the least StoredImageColorCode needs to find a bitmap's depth. The upper limits
  // are tested before the buffer is allocated from a size the file supplies.
  if (size < 16 || size > slot.imageLength || size > static_cast<uint64_t>(kMaxImageBytes))
    throw Exception("Icon image " + std::to_string(slot.tableIndex + 1) +
                    " of the library is damaged: its size does not fit its resource.");
  std::vector<uint8_t> image(size);
  if (!source.ReadAt(slot.imagePos, image.data(), image.size()))
    throw EInOutError(ioReadPastEnd, "Read beyond end of file");
  return image;
}

// Appends to the list without emptying it. Reading stops at the first bad image, with the reason
// in problem; result.read counts the images of this call, while IconCount covers the whole list.
LibraryReadResult ReadLibraryList(const ByteSource& source, LibraryList& list) {
  LibraryReadResult result;
  LibraryLayout layout;
  try {
    layout = ReadLibraryLayout(source);
  } catch (const Exception& e) {
    result.isLibrary = true;
    result.problem = e.what();
    return result;
  }
  result.isLibrary = layout.isNe && layout.iconResources > 0;
  result.iconResources = layout.iconResources;
  result.problem = layout.problem;
  // The list keeps every image's bytes; resources at one place named many times would
  // otherwise copy one large image without end.
  TImageBudget budget;
  for (const auto& slot : layout.slots) {
    std::vector<uint8_t> image;
    try {
      image = ReadLibraryImage(source, slot);
    } catch (const Exception& e) {
      result.problem = e.what();
      break;
    }
    if (!budget.Take(static_cast<int64_t>(image.size()))) {
      result.problem = "Icon image " + std::to_string(slot.tableIndex + 1) + ": " + ImageBudgetExceeded();
      break;
    }
    const int32_t colors = StoredImageColorCode(image, slot.entry.colorCount);
    if (colors == 0) {
      result.problem = "Icon image " + std::to_string(slot.tableIndex + 1) + " of the library has an unknown depth.";
      break;
    }
    tLibRec r;
    r.Name = slot.name == "@" ? std::string() : slot.name;
    // The group's place in the file serves as its key, so images of one group share it and
    // BuildLibraryFile puts them together again.
    r.GroupId = static_cast<int32_t>(std::min<uint64_t>(slot.groupPos, INT32_MAX));
    r.GroupEntryPos = static_cast<int32_t>(std::min<uint64_t>(slot.groupEntryPos, INT32_MAX));
    r.ImagePos = static_cast<int32_t>(std::min<uint64_t>(slot.imagePos, INT32_MAX));
    r.Colors = colors;
    r.Planes = slot.entry.planes;
    r.BitCount = slot.entry.bitCount;
    r.Width = slot.entry.width;
    r.Height = slot.entry.height;
    // Counts the image bytes alone, without the 22 bytes of ICO header that r.Icon has in front.
    r.DataSize = static_cast<int32_t>(image.size());
    r.Icon = SingleImageIconFile(slot.entry, image);
    list.MaxWidth = std::max(list.MaxWidth, slot.entry.Width());
    list.MaxHeight = std::max(list.MaxHeight, slot.entry.Height());
    list.Items.push_back(std::move(r));
    ++result.read;
  }
  list.IconCount = static_cast<int>(list.Items.size());
  return result;
}

LibraryReadResult ReadLibraryList(const std::string& fileName, LibraryList& list) {
  FileByteSource source(fileName);
  return ReadLibraryList(source, list);
}

// ---------------------------------------------------------------------------------------

int DocumentLibraryShift(int imageCount, int firstWidth) {
  // Picks the starting unit from the image count: below 16 gives shift 1, from 16 gives 2, from 32
  // gives 3, doubling up to 7. A first image wider than 32 adds one, so 40 images starting with a
  // 48-pixel one give 4, units of 16 bytes.
  int shift = 1;
  for (int limit = 16; imageCount >= limit && shift < 7; limit *= 2) ++shift;
  if (firstWidth > 32) ++shift;
  return shift;
}

namespace {

// The document layout for one alignment shift; false when an offset or length does not fit
// 16 bits in units of that shift.
bool LayDocumentLibrary(const std::vector<LibraryImage>& images, int shift, std::vector<uint8_t>& out) {
  const size_t n = images.size();
  const int64_t u = int64_t{1} << shift;
  std::vector<int32_t> keys;
  for (const auto& im : images) keys.push_back(im.groupKey);
  const auto groups = Runs(keys);
  const size_t g = groups.size();
  std::vector<std::string> names;
  for (const auto& [first, count] : groups) names.push_back(images[first].name);

  size_t namesSize = 5;
  for (const auto& s : names) namesSize += StoredName(s).size() + 1;
  const size_t tableSize = 20 + 12 * n + 12 * g;
  // Rounded up to a whole unit with no spare one: with 16-byte units, 300 bytes put the data at
  // 304 and 304 stay 304.
  const int64_t dataStart = CeilDiv(static_cast<int64_t>(kStubSize + kNeHeaderSize + tableSize + namesSize), u) * u;

  // Places of the group and image resources in units.
  std::vector<int64_t> groupUnit, groupLength, imageUnit, imageLength;
  int64_t at = dataStart / u;
  for (const auto& [first, count] : groups) {
    groupUnit.push_back(at);
    // Groups are packed by their real size here: 3 images take 48 bytes, 3 units of 16.
    groupLength.push_back(CeilDiv(6 + 14 * static_cast<int64_t>(count), u));
    at += groupLength.back();
  }
  for (const auto& im : images) {
    imageUnit.push_back(at);
    imageLength.push_back(CeilDiv(static_cast<int64_t>(im.data.size()), u));
    at += imageLength.back();
  }
  auto fits = [](int64_t v) { return v >= 0 && v <= 0xFFFF; };
  // All places are tested before out is touched, so the caller can simply try again with a larger
  // shift. With 2-byte units nothing can start beyond byte 131070.
  for (size_t i = 0; i < g; ++i)
    if (!fits(groupUnit[i]) || !fits(groupLength[i])) return false;
  for (size_t i = 0; i < n; ++i)
    if (!fits(imageUnit[i]) || !fits(imageLength[i])) return false;

  out.clear();
  AppendStub(out);
  // 84 is the 64-byte header plus the 20 fixed bytes of the resource table. The cast relies on the
  // image limit checked in BuildDocumentLibrary.
  AppendNeHeader(out, 64, static_cast<uint16_t>(84 + 12 * (n + g)));
  AppendLE16(out, static_cast<uint16_t>(shift));
  AppendLE16(out, 0x800E);
  // One resource type: its entry count, then each resource's place, length, flags and ordinal.
  auto appendResources = [&out](const std::vector<int64_t>& units, const std::vector<int64_t>& lengths) {
    AppendLE16(out, static_cast<uint16_t>(units.size()));
    AppendLE32(out, 0);
    for (size_t i = 0; i < units.size(); ++i) {
      AppendLE16(out, static_cast<uint16_t>(units[i]));
      AppendLE16(out, static_cast<uint16_t>(lengths[i]));
      AppendLE16(out, kResourceFlags);
      AppendLE16(out, static_cast<uint16_t>(0x8000 + i + 1));
      AppendLE32(out, 0);
    }
  };
  // Groups are listed before icons, in the same order as their data. Each type is numbered from 1
  // on its own, so an icon's number is its index + 1, as its group entry stores it.
  appendResources(groupUnit, groupLength);
  AppendLE16(out, 0x8003);
  appendResources(imageUnit, imageLength);
  AppendLE16(out, 0);
  AppendNames(out, names);
  PadTo(out, static_cast<size_t>(dataStart));
  for (size_t gi = 0; gi < g; ++gi) {
    const auto [first, count] = groups[gi];
    AppendLE16(out, 0);
    AppendLE16(out, 1);
    AppendLE16(out, static_cast<uint16_t>(count));
    for (size_t i = first; i < first + count; ++i) {
      const LibraryImage& im = images[i];
      AppendEntry(out, im.width, im.height, im.colors, im.planes, im.bitCount, static_cast<uint32_t>(im.data.size()),
                  static_cast<uint16_t>(i + 1));
    }
    // Pads to the absolute end of the group, which is where the next resource was placed.
    PadTo(out, static_cast<size_t>((groupUnit[gi] + groupLength[gi]) * u));
  }
  for (size_t i = 0; i < n; ++i) {
    out.insert(out.end(), images[i].data.begin(), images[i].data.end());
    PadTo(out, static_cast<size_t>((imageUnit[i] + imageLength[i]) * u));
  }
  return true;
}

}  // namespace

std::vector<uint8_t> BuildDocumentLibrary(const std::vector<LibraryImage>& images) {
  if (images.size() > static_cast<size_t>(kMaxDocumentLibraryImages))
    throw Exception("An icon library can hold at most 255 images, and this document has " +
                    std::to_string(images.size()) + ". Remove some images or save them in two libraries.");
  int shift = DocumentLibraryShift(static_cast<int>(images.size()), images.empty() ? 0 : images.front().width);
  std::vector<uint8_t> out;
  // Each step doubles the unit, trading padding for reach, until every offset and length fits;
  // past 65536-byte units the save is given up.
  for (; shift <= 16; ++shift)
    if (LayDocumentLibrary(images, shift, out)) return out;
  throw Exception("The icon library is too large to be stored.");
}

// Writes the length of each run of equal UniqueId to its last image and 0 to the others: ids 7, 7,
// 9 give sizes 0, 2, 1. It follows the present list order, so equal ids that are not neighbours
// count as separate groups.
void SetDocumentLibraryGroupSizes(TImageList& images) {
  int run = 0;
  for (tMultiRec* r = images.Head(); r != nullptr; r = r->Next) {
    ++run;
    const bool last = r->Next == nullptr || r->Next->UniqueId != r->UniqueId;
    r->GroupSize = last ? run : 0;
    if (last) run = 0;
  }
}

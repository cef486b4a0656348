/*
 * Walks the resource tree of a PE file on demand and turns its leaves into names, files or text.
 * TExeImage opens the source, and Resources fixes ResourceBase, from which the offsets in the tree
 * are counted, before it builds the root list. A TResourceList reads its directory on first use
 * and has MakeItem choose a class by resource type; an item in turn creates and keeps the list
 * below it. Building the root sets IconImages and CursorImages, and a group list later searches
 * these and puts its GroupEntry on the images it finds, which they need to write themselves out.
 */
#include "formats/pe_resources.h"

#include <algorithm>
#include <cstdio>

#include "formats/byte_source.h"

namespace {

// In an entry's first field this bit marks an offset to a name instead of an id; in its second, an
// offset to a directory instead of a data entry.
constexpr uint32_t kHighBit = 0x80000000u;
// Menus and string tables are small; a text longer than this is damaged data.
constexpr size_t kMaxTextUnits = 65536;

// Indexed by resource type, 0 to rtVersion; GetItemName relies on the two staying in step.
const char* const kTypeNames[] = {"Unknown0", "CursorEntry", "Bitmap",       "IconEntry", "Menu",      "Dialog",
                                  "String",   "FontDir",     "Font",         "Accelerators", "RCData", "MessageTable",
                                  "Cursor",   "Unknown13",   "Icon",         "Unknown15", "Version"};

// Picks the class from the type of the list that holds the entry. The root and the lists of named
// types pass 0 and get plain items. TIconResourceList finds images by dynamic_cast, so types 1 and
// 3 must keep their classes here.
std::unique_ptr<TResourceItem> MakeItem(uint32_t listType, TExeImage& image, TResourceList& owner, uint64_t at,
                                        uint32_t nameOrId, uint32_t offset) {
  switch (listType) {
    case rtCursorEntry: return std::make_unique<TCursorResEntry>(image, owner, at, nameOrId, offset);
    case rtBitmap: return std::make_unique<TBitMapResource>(image, owner, at, nameOrId, offset);
    case rtIconEntry: return std::make_unique<TIconResEntry>(image, owner, at, nameOrId, offset);
    case rtMenu: return std::make_unique<TMenuResource>(image, owner, at, nameOrId, offset);
    case rtString: return std::make_unique<TStringResource>(image, owner, at, nameOrId, offset);
    case rtCursor: return std::make_unique<TCursorResource>(image, owner, at, nameOrId, offset);
    case rtIcon: return std::make_unique<TIconResource>(image, owner, at, nameOrId, offset);
    default: return std::make_unique<TResourceItem>(image, owner, at, nameOrId, offset);
  }
}

// A format with only two conversions is fine, as printf ignores surplus arguments; longer text is
// cut to fit the buffer.
std::string Format(const char* format, long a, long b, unsigned long c) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

// Each following byte carries six bits of the code point: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// The caller guarantees 2 * units readable bytes. The length rules, not a terminator, so a zero
// unit is converted like any other.
std::string Utf16ToUtf8(const uint8_t* data, size_t units) {
  std::string out;
  for (size_t i = 0; i < units; ++i) {
    uint32_t u = GetLE16(data + 2 * i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
      const uint32_t low = GetLE16(data + 2 * (i + 1));
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half gives ten bits: D83D DE00 is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // second unit is used up here, hence the extra step of i.
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    // A high half without its partner uses up just itself, so the next unit is still converted in
    // its own right.
    AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
  }
  return out;
}

// ---- TExeImage ------------------------------------------------------------------------

TExeImage::TExeImage(const std::string& fileName) : FileName_(fileName) {
  try {
    source_ = std::make_unique<FileByteSource>(fileName);
  } catch (const EInOutError&) {
    // Turned into EExeError, the type Open raises for a bad format, so that a caller can catch
    // both together.
    throw EExeError("Couldn't open: " + fileName);
  }
  Open();
}

// FileName_ stays empty for an image opened this way.
TExeImage::TExeImage(std::unique_ptr<ByteSource> source) : source_(std::move(source)) { Open(); }

TExeImage::~TExeImage() = default;

void TExeImage::Open() {
  // Tested ahead of ReadPeHeaders so that a file of another kind gets its own message, apart from
  // an MZ file without usable PE headers.
  if (!IsMzFileSignature()) throw EExeError("unrecognized file format");
  std::string problem;
  auto headers = ReadPeHeaders(*source_, &problem);
  if (!headers) throw EExeError("Not a PE (WIN32 Executable) file: " + problem);
  headers_ = std::move(*headers);
}

bool TExeImage::IsMzFileSignature() const {
  uint16_t mz = 0;
  return source_->U16At(0, mz) && mz == 0x5A4D;
}

// The tree is built on the first call and kept, so references to its lists and items last as long
// as the image.
TResourceList& TExeImage::Resources() {
  if (root_) return *root_;
  const PeSection* rsrc = headers_.FindSection(".rsrc");
  if (!rsrc || rsrc->rawSize == 0) {
    // A section the header gives but the file ends before is a cut file, not one without
    // resources.
    const uint32_t directory = headers_.dataDirectories.size() > kPeResourceDirectory
                                   ? headers_.dataDirectories[kPeResourceDirectory].first
                                   : 0;
    if ((rsrc && rsrc->declaredRawSize > 0) || (directory != 0 && headers_.CutBefore(directory)))
      throw EExeError("The file is cut short before its resources.");
    throw EExeError("No resources in this file.");
  }
  // Both must be set before the root list exists, because it takes its position from ResourceBase
  // and the items below add their offsets to it.
  ResourceRva = rsrc->virtualAddress;
  ResourceBase = rsrc->rawOffset;
  // The directory normally opens the section; when the header places it further in, follow it.
  if (headers_.dataDirectories.size() > kPeResourceDirectory) {
    const uint32_t rva = headers_.dataDirectories[kPeResourceDirectory].first;
    // With the section at address 0x5000 and file offset 0x2000, a directory at 0x5010 moves the
    // base to 0x2010. The section test comes first, which also ensures that FilePosition has a
    // value to give.
    if (headers_.SectionOf(rva) == rsrc) ResourceBase = *headers_.FilePosition(rva);
  }
  root_ = std::make_unique<TResourceList>(*this, ResourceBase, 0, 0);
  root_->Count();  // finds the icon and cursor images
  return *root_;
}

// Data entries hold image addresses, unlike the offsets between directories, so they go through
// the section table. The size is checked against the end of the file, not of the section.
uint64_t TExeImage::DataPosition(uint32_t rva, uint32_t size) const {
  auto position = headers_.FilePosition(rva);
  if (!position || !source_->Contains(*position, size))
    throw EExeError("The resource data lies outside the file; the file is damaged.");
  return *position;
}

// ---- TResourceList --------------------------------------------------------------------

TResourceList::TResourceList(TExeImage& image, uint64_t directory, uint32_t listType, int level)
    : image_(image), directory_(directory), ListType_(listType), level_(level) {}

TResourceList::~TResourceList() = default;

// Reads the directory once and serves the stored items afterwards; Count and Item both come
// through here.
std::vector<TResourceItem*>& TResourceList::Items() {
  if (built_) return items_;
  built_ = true;
  const ByteSource& src = image_.Source();
  uint8_t head[16];
  if (!src.ReadAt(directory_, head, 16)) throw EExeError("A resource directory lies outside the file.");
  // Named entries come first, then those with ids; the header counts them separately. Two 16-bit
  // counts cannot overflow the 64-bit sum or its product with 8.
  const uint64_t count = uint64_t{GetLE16(head + 12)} + GetLE16(head + 14);
  // Checked before the buffer is allocated, so a damaged count cannot ask for more memory than the
  // file has bytes.
  if (!src.Contains(directory_ + 16, count * 8)) throw EExeError("A resource directory runs past the end of the file.");
  std::vector<uint8_t> raw(count * 8);
  if (count > 0) src.ReadAt(directory_ + 16, raw.data(), raw.size());
  for (size_t i = 0; i < count; ++i) {
    const uint32_t nameOrId = GetLE32(&raw[i * 8]);
    const uint32_t offset = GetLE32(&raw[i * 8 + 4]);
    auto item = MakeItem(ListType_, image_, *this, directory_ + 16 + i * 8, nameOrId, offset);
    TResourceItem* p = item.get();
    // Ownership stays here even for items left out of items_. The objects live on the heap, so p
    // remains valid when the vector grows.
    owned_.push_back(std::move(item));
    // The first image entry of each kind in the root goes to the TExeImage instead of the visible
    // list; a repeated one is listed like other types.
    if (level_ == 0 && nameOrId == rtIconEntry && !image_.IconImages) {
      image_.IconImages = p;
    } else if (level_ == 0 && nameOrId == rtCursorEntry && !image_.CursorImages) {
      image_.CursorImages = p;
    } else {
      items_.push_back(p);
    }
  }
  return items_;
}

// ---- TResourceItem --------------------------------------------------------------------

TResourceItem::TResourceItem(TExeImage& image, TResourceList& owner, uint64_t entryPosition, uint32_t nameOrId,
                             uint32_t offset)
    : image_(image), owner_(owner), entryPosition_(entryPosition), nameOrId_(nameOrId), offset_(offset) {}

TResourceItem::~TResourceItem() = default;

uint32_t TResourceItem::ListType() const { return owner_.ListType(); }

bool TResourceItem::HasSubList() {
  // Only types and resources have directories below them; deeper levels are data, which
  // also keeps a damaged tree that points back at itself from being walked for ever.
  if (owner_.Level() >= 2 || !(offset_ & kHighBit)) return false;
  // Looks at the second field of the first entry below, past the 16-byte directory header. A type
  // leads to resources that have directories themselves; a resource leads to languages that point
  // at data, and so counts as a leaf.
  uint32_t first = 0;
  if (!image_.Source().U32At(image_.ResourceBase + (offset_ & ~kHighBit) + 16 + 4, first)) return false;
  return (first & kHighBit) != 0;
}

TResourceList& TResourceItem::GetSubList() {
  if (!HasSubList()) throw EExeError("ResourceItem is not a list");
  if (!subList_) {
    // Only a numbered type in the root passes its id down; that id decides the class of the
    // resources in the new list.
    const uint32_t type = (owner_.Level() == 0 && !IsNamed()) ? nameOrId_ : 0;
    subList_ = std::make_unique<TResourceList>(image_, image_.ResourceBase + (offset_ & ~kHighBit), type,
                                               owner_.Level() + 1);
  }
  return *subList_;
}

// Follows at most one directory level. Returns false for a type, whose first entry is another
// directory, as well as for an empty directory or an unreadable entry.
bool TResourceItem::DataEntry(uint32_t& rva, uint32_t& size) {
  const ByteSource& src = image_.Source();
  uint32_t dataOffset = offset_;
  if (offset_ & kHighBit) {
    // A resource: its first language's entry leads to the data.
    uint8_t head[16];
    const uint64_t dir = image_.ResourceBase + (offset_ & ~kHighBit);
    if (!src.ReadAt(dir, head, 16) || uint32_t{GetLE16(head + 12)} + GetLE16(head + 14) == 0) return false;
    // The 4 skips the first entry's id, which for a resource is its language.
    if (!src.U32At(dir + 16 + 4, dataOffset) || (dataOffset & kHighBit)) return false;
  }
  uint8_t data[16];
  if (!src.ReadAt(image_.ResourceBase + dataOffset, data, 16)) return false;
  rva = GetLE32(data);
  size = GetLE32(data + 4);
  return true;
}

// Gives 0 when there is no data entry, but raises EExeError when an entry exists and points
// outside the file.
uint64_t TResourceItem::RawData() {
  uint32_t rva = 0, size = 0;
  if (!DataEntry(rva, size)) return 0;
  return image_.DataPosition(rva, size);
}

uint32_t TResourceItem::RawSize() {
  uint32_t rva = 0, size = 0;
  return DataEntry(rva, size) ? size : 0;
}

uint32_t TResourceItem::DataAddress() {
  uint32_t rva = 0, size = 0;
  // The list test must come first: DataEntry fails for a type, and the result would be 0 instead
  // of the directory offset.
  if (HasSubList()) return offset_ & ~kHighBit;
  return DataEntry(rva, size) ? rva : 0;
}

std::vector<uint8_t> TResourceItem::Bytes() {
  uint32_t rva = 0, size = 0;
  if (!DataEntry(rva, size)) return {};
  // DataPosition raises unless the file holds size bytes there, so the allocation below is bounded
  // by the file's size.
  const uint64_t at = image_.DataPosition(rva, size);
  std::vector<uint8_t> bytes(size);
  if (size > 0 && !image_.Source().ReadAt(at, bytes.data(), size)) throw EExeError("The resource data cannot be read.");
  return bytes;
}

std::string TResourceItem::GetItemName() {
  if (IsNamed()) {
    const ByteSource& src = image_.Source();
    // The name is a 16-bit count of UTF-16 units followed by the units, without a terminator. An
    // unreadable name becomes a question mark instead of an exception, so a listing can go on.
    const uint64_t at = image_.ResourceBase + (nameOrId_ & ~kHighBit);
    uint16_t length = 0;
    if (!src.U16At(at, length)) return "?";
    std::vector<uint8_t> text(size_t{length} * 2);
    if (!src.ReadAt(at + 2, text.data(), text.size())) return "?";
    return Utf16ToUtf8(text.data(), length);
  }
  // Type names apply in the root alone; deeper down the number is a resource or language id. The
  // bound keeps the index inside the table.
  if (owner_.Level() == 0 && nameOrId_ <= rtVersion) return kTypeNames[nameOrId_];
  return std::to_string(nameOrId_);
}

void TResourceItem::WriteData(std::vector<uint8_t>& stream) {
  const auto bytes = Bytes();
  stream.insert(stream.end(), bytes.begin(), bytes.end());
}

// ---- Bitmaps --------------------------------------------------------------------------

void TBitMapResource::WriteData(std::vector<uint8_t>& stream) {
  // The resource is a bitmap without its 14-byte file header. That header must say where the
  // pixels start, so the sizes of the info header, masks and palette are worked out first.
  const auto data = Bytes();
  uint32_t bitsOffset = 14;
  if (data.size() >= 16 && GetLE32(data.data()) >= 40) {
    const uint32_t header = GetLE32(data.data());
    const uint16_t bits = GetLE16(data.data() + 14);
    uint32_t colors = data.size() >= 36 ? GetLE32(data.data() + 32) : 0;
    // A zero colour count means a full palette for the bit depth; above 8 bits there is none
    // unless a count is given.
    if (colors == 0 && bits <= 8) colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    const uint32_t compression = data.size() >= 20 ? GetLE32(data.data() + 16) : 0;
    // Compression 3 puts three 4-byte colour masks behind a 40-byte header; longer headers contain
    // them.
    const uint32_t masks = (header == 40 && compression == 3) ? 12 : 0;
    // For 8 bits and a colour count of 0 this is 14 + 40 + 0 + 4 * 256 = 1078.
    bitsOffset = 14 + header + masks + 4 * std::min<uint32_t>(colors, 256);
  } else if (data.size() >= 12) {
    // The old core header: three bytes per palette entry.
    const uint16_t bits = GetLE16(data.data() + 10);
    // 26 is the file header plus the 12-byte core header; with 4 bits the pixels start at 26 + 3 *
    // 16 = 74.
    bitsOffset = 26 + 3 * (bits <= 8 ? (1u << bits) : 0);
  }
  AppendU8(stream, 'B');
  AppendU8(stream, 'M');
  AppendLE32(stream, static_cast<uint32_t>(data.size() + 14));
  AppendLE32(stream, 0);
  AppendLE32(stream, bitsOffset);
  stream.insert(stream.end(), data.begin(), data.end());
}

// ---- Icon and cursor images -----------------------------------------------------------

std::string TIconResEntry::GetItemName() {
  if (!GroupEntry) return TResourceItem::GetItemName();
  const auto& e = *GroupEntry;
  // The sides are single bytes, and 256 is stored as 0.
  const long w = e[0] == 0 ? 256 : e[0], h = e[1] == 0 ? 256 : e[1];
  // The mask keeps the shift in range: 8 bits give 256 colours, while 32 wraps to a shift of 0 and
  // gives 1, which the next line takes as the sign of 32-bit colour.
  const unsigned long power = 1ul << (GetLE16(&e[6]) & 31);
  if (power == 1) return Format("%ld X %ld 32bit Color", w, h, 0);
  return Format("%ld X %ld %lu Colors", w, h, power);
}

void TIconResEntry::WriteData(std::vector<uint8_t>& stream) {
  // Without a group entry the sides and depth are unknown, and nothing is written; the group's
  // list has to be built first.
  if (!GroupEntry) return;
  const auto& e = *GroupEntry;
  const auto data = Bytes();
  // The group entry's own values, with the real size of the data that follows.
  AppendLE16(stream, 0);
  AppendLE16(stream, 1);
  AppendLE16(stream, 1);
  // The first 8 bytes, from width to bit count, are laid out alike in the group and in an icon
  // file. After them a group has size and a 2-byte id, a file size and a 4-byte offset.
  stream.insert(stream.end(), e.begin(), e.begin() + 8);
  AppendLE32(stream, static_cast<uint32_t>(data.size()));
  // The image follows the 6-byte file header and one 16-byte entry.
  AppendLE32(stream, 22);
  stream.insert(stream.end(), data.begin(), data.end());
}

std::string TCursorResEntry::GetItemName() {
  if (!GroupEntry) return TResourceItem::GetItemName();
  // Cursor entries hold 16-bit sides, unlike the bytes of an icon entry. The width is printed for
  // both sides, as the stored height is not the picture's own.
  const long w = GetLE16(GroupEntry->data());
  const unsigned long power = 1ul << (GetLE16(&(*GroupEntry)[6]) & 31);
  return Format("%ld X %ld %lu colors", w, w, power);
}

void TCursorResEntry::WriteData(std::vector<uint8_t>& stream) {
  if (!GroupEntry) return;
  const auto data = Bytes();
  // Too short to hold the hot spot, two 16-bit coordinates, so nothing is written.
  if (data.size() < 4) return;
  const uint16_t width = GetLE16(GroupEntry->data());
  // The stored height counts the picture and its mask together: 64 stands for a 32-pixel cursor.
  const uint16_t height = static_cast<uint16_t>(GetLE16(GroupEntry->data() + 2) / 2);
  // A cursor image resource starts with its hot spot; in a cursor file the hot spot moves
  // into the directory entry and the image follows the 22-byte header.
  AppendLE16(stream, 0);
  AppendLE16(stream, 2);
  AppendLE16(stream, 1);
  // The cast turns 256 into 0, which is how the file format writes that side. A height of 0 falls
  // back to the width.
  AppendU8(stream, static_cast<uint8_t>(width));
  AppendU8(stream, static_cast<uint8_t>(height ? height : width));
  AppendLE16(stream, 0);
  AppendLE16(stream, GetLE16(data.data()));
  AppendLE16(stream, GetLE16(data.data() + 2));
  AppendLE32(stream, static_cast<uint32_t>(data.size() - 4));
  AppendLE32(stream, 22);
  stream.insert(stream.end(), data.begin() + 4, data.end());
}

// ---- Groups ---------------------------------------------------------------------------

TResourceList& TIconResource::GetSubList() {
  // A group has no directory of images; its list is made from the item's own data, so the base
  // class's HasSubList check is not wanted here.
  if (!subList_) subList_ = std::make_unique<TIconResourceList>(image_, *this, false);
  return *subList_;
}

TResourceList& TCursorResource::GetSubList() {
  if (!subList_) subList_ = std::make_unique<TCursorResourceList>(image_, *this);
  return *subList_;
}

// Directory 0 is never read, since Items is overridden and takes its entries from the group's
// data.
TIconResourceList::TIconResourceList(TExeImage& image, TResourceItem& group, bool cursors)
    : TResourceList(image, 0, 0, 2), group_(group), cursors_(cursors) {}

std::vector<TResourceItem*>& TIconResourceList::Items() {
  if (built_) return items_;
  built_ = true;
  const auto data = group_.Bytes();
  if (data.size() < 6) return items_;
  // The data limits the declared count: 34 bytes hold (34 - 6) / 14 = 2 entries, even if more are
  // claimed.
  const size_t count = std::min<size_t>(GetLE16(&data[4]), (data.size() - 6) / 14);
  // Set while the root list is built; a file without such images gives an empty group.
  TResourceItem* images = cursors_ ? image_.CursorImages : image_.IconImages;
  if (!images || !images->HasSubList()) return items_;
  TResourceList& all = images->GetSubList();
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* entry = &data[6 + 14 * k];
    const uint16_t id = GetLE16(entry + 12);
    // Ids are compared one by one, as the image list is not assumed to be sorted. An id without an
    // image is left out, and several images with the same id are all added.
    for (int i = 0; i < all.Count(); ++i) {
      auto* image = dynamic_cast<TIconResEntry*>(&all.Item(i));
      if (!image || image->Id() != id) continue;
      // The image is shared between groups: if two name it, the list built last decides its name
      // and the header it writes.
      image->GroupEntry = std::vector<uint8_t>(entry, entry + 14);
      items_.push_back(image);
    }
  }
  return items_;
}

// ---- Text -----------------------------------------------------------------------------

void TStringResource::AssignTo(std::vector<std::string>& lines) {
  lines.clear();
  const auto data = Bytes();
  size_t at = 0;
  // A block holds 16 strings, each a 16-bit length and that many UTF-16 units. Data that ends
  // early keeps the lines made so far.
  for (uint32_t i = 0; i < 16 && at + 2 <= data.size(); ++i) {
    const size_t length = GetLE16(&data[at]);
    at += 2;
    if (at + 2 * length > data.size()) break;
    if (length > 0) {
      // Block 7 holds strings 96 to 111. Empty slots give no line but still take up a number.
      const long number = static_cast<long>((Id() - 1) * 16 + i);
      lines.push_back(std::to_string(number) + ",  \"" + Utf16ToUtf8(&data[at], length) + "\"");
    }
    at += 2 * length;
  }
}

// Turns the flat run of menu items into indented lines. Nesting is not stored as such: a pop-up
// opens a level, and the flag 0x80 on an item marks the last one of its level.
void TMenuResource::AssignTo(std::vector<std::string>& lines) {
  lines.clear();
  const auto data = Bytes();
  size_t at = 4;  // menu header: version and header size
  int level = 0;
  std::vector<bool> popupWasLast;  // for each open pop-up, whether it ends its own level
  // The level can drop below zero when the last item of the outermost level is closed, hence the
  // lower bound.
  auto indent = [&]() { return std::string(static_cast<size_t>(std::max(level, 0)) * 2, ' '); };
  auto endLevel = [&]() {
    // Closing a level; a pop-up that was the last of its parent closes the parent as well.
    for (;;) {
      --level;
      lines.push_back(indent() + "ENDPOPUP");
      if (popupWasLast.empty()) return;
      const bool last = popupWasLast.back();
      popupWasLast.pop_back();
      if (!last) return;
    }
  };
  // Both limits end the loop on damaged data: one when the bytes run out, the other when the lines
  // grow too many.
  while (at + 2 <= data.size() && lines.size() < kMaxTextUnits) {
    const uint16_t flags = GetLE16(&data[at]);
    at += 2;
    const bool popup = (flags & 0x10) != 0;
    uint16_t id = 0;
    // Pop-ups carry no id; their text follows the flags directly. Reading one here would shift the
    // items after it.
    if (!popup) {
      if (at + 2 > data.size()) break;
      id = GetLE16(&data[at]);
      at += 2;
    }
    size_t end = at;
    while (end + 2 <= data.size() && GetLE16(&data[end]) != 0 && (end - at) / 2 < kMaxTextUnits) end += 2;
    const std::string text = Utf16ToUtf8(&data[at], (end - at) / 2);
    // Steps over the terminating zero. If the text ran to the end of the data, this lands past it
    // and the loop stops.
    at = end + 2;
    if (popup) {
      lines.push_back(indent() + "POPUP \"" + text + "\"");
      ++level;
      // The pop-up's own last flag has to wait until its contents are done, so it is stacked here
      // and used by endLevel.
      popupWasLast.push_back((flags & 0x80) != 0);
      continue;
    }
    if (text.empty())
      lines.push_back(indent() + "MENUITEM SEPARATOR");
    else
      lines.push_back(indent() + "MENUITEM \"" + text + "\",  " + std::to_string(id));
    // If "Exit" is the last item of a pop-up that is not itself last, one ENDPOPUP is written and
    // the next item returns to the pop-up's own indent.
    if (flags & 0x80) endLevel();
  }
}

#include "browse/library_add.h"

#include <algorithm>
#include <filesystem>

#include "formats/byte_source.h"
#include "formats/ico_format.h"
#include "formats/resource_file.h"
#include "platform/byte_order.h"
#include "platform/imageio/image_file_types.h"

namespace {

// What one add may hold in memory: a module naming one large image many times must not grow
// the list without end.
constexpr int64_t kMaxAddBytes = int64_t{256} << 20;
constexpr int kMaxAddImages = 20000;

bool Carries(const LibraryList& list, int32_t id) {
  return std::any_of(list.Items.begin(), list.Items.end(), [id](const tLibRec& r) { return r.GroupId == id; });
}

std::vector<uint8_t> ReadRange(const ByteSource& source, uint64_t position, uint64_t count, const char* what) {
  if (!source.Contains(position, count)) throw Exception(std::string(what) + " lies outside the file.");
  std::vector<uint8_t> bytes(count);
  if (count > 0 && !source.ReadAt(position, bytes.data(), count))
    throw Exception(std::string(what) + " cannot be read.");
  return bytes;
}

// Fills a record from its entry and image and puts it at the front of the list.
void PutFirst(LibraryList& list, const GroupIconEntry& entry, std::vector<uint8_t> image, int32_t groupId) {
  const int32_t colors = StoredImageColorCode(image, entry.colorCount);
  if (colors == 0) throw Exception("An icon image has a depth no icon can have.");
  tLibRec r;
  r.Name = "Untitled";
  r.GroupId = groupId;
  r.Width = entry.width;
  r.Height = entry.height;
  r.Colors = colors;
  r.Planes = entry.planes;
  r.BitCount = entry.bitCount;
  // The bytes actually read: a PNG image or a padded resource is not the size its header
  // would give, and the library writer copies exactly this many.
  r.DataSize = int32_t(image.size());
  r.Icon = SingleImageIconFile(entry, image);
  list.MaxWidth = std::max(list.MaxWidth, entry.Width());
  list.MaxHeight = std::max(list.MaxHeight, entry.Height());
  list.Items.insert(list.Items.begin(), std::move(r));
  list.IconCount = int(list.Items.size());
}

// The bit count an image's own header gives (a cursor's entry holds its hot spot there).
uint16_t ImageBitCount(const std::vector<uint8_t>& image) {
  if (image.size() >= 16 && !(image[0] == 0x89 && image[1] == 'P')) return GetLE16(image.data() + 14);
  return 32;
}

// Puts what one add read in front of the list, in the order it was built.
int PrependAdded(LibraryList& list, LibraryList added) {
  const int n = int(added.Items.size());
  list.Items.insert(list.Items.begin(), std::make_move_iterator(added.Items.begin()),
                    std::make_move_iterator(added.Items.end()));
  list.IconCount = int(list.Items.size());
  list.MaxWidth = std::max(list.MaxWidth, added.MaxWidth);
  list.MaxHeight = std::max(list.MaxHeight, added.MaxHeight);
  return n;
}

}  // namespace

bool IsLibraryModuleExtension(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  static const char* const kModules[] = {".EXE", ".DLL", ".CPL", ".ICL", ".CUL", ".OCX", ".VBX", ".DRV", ".SKL"};
  return std::any_of(std::begin(kModules), std::end(kModules), [&](const char* m) { return ext == m; });
}

bool IcoFileIsBitmap(const ByteSource& source) {
  uint8_t head[2];
  return source.ReadAt(0, head, 2) && head[0] == 'B' && head[1] == 'M';
}

int32_t FreeRandomGroupId(const LibraryList& list, const std::function<int32_t(int32_t)>& random) {
  for (int tries = 0; tries < 1000000; ++tries) {
    const int32_t id = random(934234);
    if (!Carries(list, id)) return id;
  }
  // A generator that keeps hitting taken ids (a fixed one in a test) still gets an answer.
  return NextFreeGroupId(list, 0);
}

int32_t NextFreeGroupId(const LibraryList& list, int32_t after) {
  int32_t id = after + 1;
  while (Carries(list, id)) ++id;
  return id;
}

int AddIconFileToLibrary(const ByteSource& source, LibraryList& list, int32_t groupId) {
  const std::vector<uint8_t> header = ReadRange(source, 0, 6, "The icon directory");
  const uint16_t type = GetLE16(header.data() + 2);
  const uint16_t count = GetLE16(header.data() + 4);
  if (GetLE16(header.data()) != 0 || (type != 1 && type != 2))
    throw Exception("The file is not an icon or cursor file.");
  LibraryList added;
  int64_t held = 0;
  for (int g = 0; g < count; ++g) {
    const std::vector<uint8_t> e = ReadRange(source, 6 + 16 * uint64_t(g), 16, "An icon directory entry");
    GroupIconEntry entry;
    entry.width = e[0];
    entry.height = e[1];
    entry.colorCount = e[2];
    entry.planes = GetLE16(e.data() + 4);
    entry.bitCount = GetLE16(e.data() + 6);
    entry.bytesInRes = GetLE32(e.data() + 8);
    const uint32_t offset = GetLE32(e.data() + 12);
    if (int64_t(entry.bytesInRes) > kMaxAddBytes - held)
      throw Exception("The icon file holds more image data than can be added at once.");
    held += entry.bytesInRes;
    std::vector<uint8_t> image = ReadRange(source, offset, entry.bytesInRes, "An icon image");
    if (type == 2) {
      // A cursor's entry holds the hot spot where an icon's holds planes and bit count.
      entry.planes = 1;
      entry.bitCount = ImageBitCount(image);
    }
    PutFirst(added, entry, std::move(image), groupId);
  }
  // Only a file read whole changes the list.
  return PrependAdded(list, std::move(added));
}

int AddModuleToLibrary(TResourceFile& module, LibraryList& list) {
  const ByteSource& source = module.Source();
  LibraryList added;
  int32_t groupId = 0;
  int64_t held = 0;
  for (int32_t i = 0;; ++i) {
    const ResourceLocation group = module.GroupIconAt(i);
    if (!group.Found() || group.position >= source.Size()) break;
    // Ids count from 1 for each add but skip those the list (and this add) already holds.
    groupId = NextFreeGroupId(list, groupId);
    while (Carries(added, groupId)) groupId = NextFreeGroupId(list, groupId);
    const std::vector<uint8_t> dir = ReadRange(source, group.position, 6, "An icon group");
    const int entries = GetLE16(dir.data() + 4);
    for (int t = 0; t < entries; ++t) {
      if (int(added.Items.size()) >= kMaxAddImages)
        throw Exception("The module holds more icons than can be added at once.");
      const std::vector<uint8_t> e =
          ReadRange(source, group.position + 6 + 14 * uint64_t(t), 14, "An icon group entry");
      GroupIconEntry entry = GroupIconEntry::Parse(e.data());
      const ResourceLocation icon = module.IconAt(uint16_t(entry.id - 1));
      if (!icon.Found()) throw Exception("Icon " + std::to_string(entry.id) + " of a group is missing.");
      // The entry's count is read whole but never past the resource the tables give.
      const uint64_t length = std::min<uint64_t>(entry.bytesInRes, icon.size);
      if (int64_t(length) > kMaxAddBytes - held)
        throw Exception("The module holds more image data than can be added at once.");
      held += int64_t(length);
      PutFirst(added, entry, ReadRange(source, icon.position, length, "An icon image"), groupId);
    }
  }
  return PrependAdded(list, std::move(added));
}

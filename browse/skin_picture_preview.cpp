/*
 * Turns the bytes of icon files, animated cursors and modules into records holding a picture, its
 * size and colour count, and the image numbers it stands for. Each Preview function returns a
 * PreviewList and puts a decoding failure into its Error text, keeping the records finished before
 * it. Module images are first listed with deferred readers and then decoded, one by one or one per
 * group. Decoding icons also writes to the program-wide palette, so what remains there depends on
 * the order of decoding.
 */
#include "browse/skin_picture_preview.h"

#include <algorithm>
#include <map>
#include <memory>

#include "common/app_palette.h"
#include "formats/ani_format.h"
#include "formats/byte_source.h"
#include "formats/ico_format.h"
#include "formats/icon_library.h"
#include "formats/image_list.h"
#include "formats/resource_file.h"

// Width takes the top byte, height the next, and the colour count less one the low 16 bits, so
// that 65536 still fits. 32 x 32 with 16 colours gives 0x2020000F, and TileTagColors adds the one
// back.
uint32_t PackTileTag(int width, int height, int colors) {
  return (static_cast<uint32_t>(width & 0xFF) << 24) | (static_cast<uint32_t>(height & 0xFF) << 16) |
         static_cast<uint32_t>((colors - 1) & 0xFFFF);
}
int TileTagWidth(uint32_t tag) { return static_cast<int>(tag >> 24); }
int TileTagHeight(uint32_t tag) { return static_cast<int>((tag >> 16) & 0xFF); }
int TileTagColors(uint32_t tag) { return static_cast<int>(tag & 0xFFFF) + 1; }

// Byte 4 of an icon header is the low byte of the image count, so a header that announces no
// images is turned down unless its first two bytes are both 1.
bool IconFileHasPreview(const uint8_t* data, size_t size) {
  if (size < 6) return false;
  return (data[0] | (data[1] << 8)) == 257 || data[4] != 0;
}

namespace {

// The colour table of a decoded paletted image goes into the program-wide palette and stays
// there: a table of more than 2 colours at its indices with black after it, a monochrome image
// the 16 standard colours.
void StorePreviewPalette(const TIconImage& image) {
  if (!image.HasPalette || image.Colors == kColors32Bit || image.Colors > 256) return;
  PaletteHandle& palette = AppPalette();
  if (!palette) return;
  if (image.Colors == 2) {
    for (int i = 0; i < 16; ++i) palette->entries[i] = Default16Palette()[i];
  } else {
    for (int i = 0; i < 256; ++i) palette->entries[i] = i < image.Colors ? image.Palette.entries[i] : PaletteEntry{};
  }
  RealizeAppPalette();
}

LogPalette Default16Log() {
  LogPalette palette;
  palette.count = 256;
  for (int i = 0; i < 16; ++i) palette.entries[i] = Default16Palette()[i];
  return palette;
}

void NoteSize(PreviewList& list, const PreviewRecord& rec) {
  list.MaxWidth = std::max(list.MaxWidth, rec.Width);
  list.MaxHeight = std::max(list.MaxHeight, rec.Height);
}

}  // namespace

// Nothing is blended: alpha 0 becomes silver and any other alpha becomes fully opaque, so
// 0x80FF0000 turns into 0xFFFF0000. Running it again on its own result changes nothing, which
// matters because AddTile applies it to records that PreviewIconData has already flattened.
TBitmap32 TilePicture(const TBitmap32& image) {
  TBitmap32 tile;
  tile.SetSize(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    const TColor32* src = image.ScanLine(y);
    TColor32* dst = tile.ScanLine(y);
    for (int x = 0; x < image.Width(); ++x) dst[x] = (src[x] >> 24) == 0 ? kTileSilver : (src[x] | 0xFF000000u);
  }
  return tile;
}

// Gives one record per directory entry. The first bad image ends the loop: with the third of five
// damaged, the list holds two records and the error.
PreviewList PreviewIconData(const uint8_t* data, size_t size) {
  PreviewList list;
  try {
    const TIconDirectory dir = ReadIconDirectory(data, size);
    const LogPalette default16 = Default16Log();
    TImageBudget budget;
    for (size_t i = 0; i < dir.Entries.size(); ++i) {
      const TIconDirEntry& entry = dir.Entries[i];
      // This test has to come before the subtraction below, which is unsigned and would wrap to a
      // huge length.
      if (entry.Offset >= size) throw EIconFormatError("image " + std::to_string(i + 1) + " lies past the end");
      TIconImage image;
      // The whole 32-bit offset: the image data of large files lies beyond byte 255.
      DecodeIconImage(data + entry.Offset, size - entry.Offset, kTileSilver, default16, image, entry.Size);
      // One budget covers the whole file, so many moderate images can exhaust it just as one huge
      // image can.
      if (!budget.TakeImage(image.Width, image.Height)) throw EIconFormatError(ImageBudgetExceeded());
      StorePreviewPalette(image);
      PreviewRecord rec;
      // Masked pixels come out as silver with alpha 0 (or 1 over white): shown as silver.
      rec.Image = TilePicture(image.Image);
      rec.Width = image.Width;
      rec.Height = image.Height;
      rec.Colors = image.Colors;
      rec.Images = {static_cast<int>(i)};
      NoteSize(list, rec);
      list.Records.push_back(std::move(rec));
    }
  } catch (const Exception& e) {
    list.Error = e.what();
  }
  return list;
}

// Decodes only the first entry of the stream and leaves failures to the caller as exceptions.
void ReadIconStreamImage(const uint8_t* data, size_t size, PreviewRecord& rec) {
  const TIconDirectory dir = ReadIconDirectory(data, size);
  if (dir.Entries.empty()) throw EIconFormatError("the stream holds no image");
  const TIconDirEntry& entry = dir.Entries[0];
  if (entry.Offset >= size) throw EIconFormatError("the image lies past the end");
  TIconImage image;
  DecodeIconImage(data + entry.Offset, size - entry.Offset, kStreamGrey, Default16Log(), image, entry.Size);
  PaletteHandle& palette = AppPalette();
  // The order matters: the image's own colours are stored over the fresh palette, and with a
  // palette size of 16 the standard colours then replace the first entries whatever the image
  // brought.
  if (palette) CreateSystemPalette(palette);
  StorePreviewPalette(image);
  if (palette && AppPaletteSize() == 16)
    for (int i = 0; i < 16; ++i) palette->entries[i] = Default16Palette()[i];
  // The alpha stays in the picture here, unlike in PreviewIconData; the dialog flattens it when it
  // builds the tile.
  rec.Image = std::move(image.Image);
  rec.Width = image.Width;
  rec.Height = image.Height;
  rec.Colors = image.Colors;
}

PreviewList PreviewAniData(const uint8_t* data, size_t size, const std::string& fileName) {
  PreviewList list;
  try {
    // The document reader walks the chunks (and bounds them); the preview shows its first frame.
    TImageDocument doc;
    TIconReadResult result = LoadAniData(doc, data, size, fileName);
    if (!doc.Images.Empty()) {
      const tMultiRec& first = *doc.Images[0];
      PreviewRecord rec;
      rec.Image.Assign(first.Image);
      rec.Width = first.Image.Width();
      rec.Height = first.Image.Height();
      rec.Colors = first.Colors;
      rec.Images = {0};
      NoteSize(list, rec);
      list.Records.push_back(std::move(rec));
    }
    // A damaged file can still have given its first frame, so the error stands beside the record
    // instead of replacing it.
    if (result.Damaged) list.Error = result.Error;
  } catch (const Exception& e) {
    list.Error = e.what();
  }
  return list;
}

namespace {

// One image a module lists: its group entry and where its bytes lie.
struct ModuleImage {
  GroupIconEntry Entry;
  int Group = 0;
  int Number = 0;  // what the open routine calls it
  // Loads the bytes only when called, so in group view the images that are not drawn are never
  // read. The reader refers to the byte source, which must outlive it.
  std::function<std::vector<uint8_t>()> Read;
};

// The desktop's choice of a group's icon: 32 x 32 when there is one (the most colours among
// them), else the group's first image.
size_t GroupIconChoice(const std::vector<const ModuleImage*>& images) {
  // Index 0 is also the answer when no image is 32 x 32, so the caller must pass at least one
  // image.
  size_t best = 0;
  int bestDepth = -1;
  for (size_t i = 0; i < images.size(); ++i) {
    const GroupIconEntry& e = images[i]->Entry;
    if (e.Width() != 32 || e.Height() != 32) continue;
    // The bit count decides when it is given, then the colour count; an entry with neither ranks
    // as 32. On a tie the earlier image stays, since only a greater depth replaces it.
    int depth = e.bitCount != 0 ? e.bitCount : (e.colorCount != 0 ? e.colorCount : 32);
    if (depth > bestDepth) {
      best = i;
      bestDepth = depth;
    }
  }
  return best;
}

// Wraps the raw resource bytes as a one-image icon file, so that module images go through the same
// decoder as icon files.
void DecodeModuleImage(const ModuleImage& image, TImageBudget& budget, PreviewRecord& rec) {
  std::vector<uint8_t> bytes = image.Read();
  if (bytes.size() < 16) throw EIconFormatError("icon image " + std::to_string(image.Number + 1) + " is damaged");
  GroupIconEntry entry = image.Entry;
  // The stream's entry must state the number of bytes actually read, which need not be the size
  // the module's entry gave.
  entry.bytesInRes = static_cast<uint32_t>(bytes.size());
  std::vector<uint8_t> stream = SingleImageIconFile(entry, bytes);
  ReadIconStreamImage(stream.data(), stream.size(), rec);
  if (!budget.TakeImage(rec.Width, rec.Height)) throw EIconFormatError(ImageBudgetExceeded());
}

// The images are numbered in one run across all groups: groups of three and two images give 0 to 2
// and 3 to 4. The readers refer to the source inside res, so res has to stay alive until the last
// of them has run.
std::vector<ModuleImage> ListProgramImages(TResourceFile& res, const std::function<void()>& pump) {
  std::vector<ModuleImage> images;
  const ByteSource& src = res.Source();
  const int groups = res.CountGroupIcons();
  int number = 0;
  for (int g = 0; g < groups; ++g) {
    const ResourceLocation group = res.GroupIconAt(g);
    if (!group.Found() || group.position >= src.Size()) break;
    if (pump) pump();
    uint16_t count = 0;
    if (group.size < 6 || !src.U16At(group.position + 4, count))
      throw EIconFormatError("icon group " + std::to_string(g + 1) + " is damaged");
    // The count in the file is cut to what the resource can hold, a 6-byte header and 14 bytes per
    // entry. A group of 48 bytes yields at most 3 entries even if it claims 10.
    count = static_cast<uint16_t>(std::min<uint64_t>(count, (group.size - 6) / 14));
    std::vector<uint8_t> dir(6 + 14 * size_t{count});
    if (!src.ReadAt(group.position, dir.data(), dir.size()))
      throw EIconFormatError("icon group " + std::to_string(g + 1) + " is damaged");
    for (uint16_t k = 0; k < count; ++k, ++number) {
      ModuleImage image;
      image.Entry = GroupIconEntry::Parse(&dir[6 + 14 * size_t{k}]);
      image.Group = g;
      image.Number = number;
      // The lookup counts from 0 while the ids in the group count from 1.
      const ResourceLocation at = res.IconAt(static_cast<uint16_t>(image.Entry.id - 1));
      const uint32_t bytes = image.Entry.bytesInRes;
      image.Read = [&src, at, bytes, number]() {
        // These checks wait until the image is read, so one bad image does not stop the listing.
        // They also limit the size before memory is allocated for it.
        if (!at.Found() || bytes < 16 || bytes > at.size || bytes > static_cast<uint64_t>(kMaxImageBytes))
          throw EIconFormatError("icon image " + std::to_string(number + 1) + " is missing or damaged");
        std::vector<uint8_t> data(bytes);
        if (!src.ReadAt(at.position, data.data(), data.size()))
          throw EIconFormatError("icon image " + std::to_string(number + 1) + " lies past the end");
        return data;
      };
      images.push_back(std::move(image));
    }
  }
  return images;
}

std::vector<ModuleImage> ListLibraryImages(const ByteSource& src, const LibraryLayout& layout,
                                           const std::function<void()>& pump) {
  std::vector<ModuleImage> images;
  int lastGroup = -1;
  for (const LibraryImageSlot& slot : layout.slots) {
    // Pumps once whenever the group changes, not for each image.
    if (slot.group != lastGroup && pump) pump();
    lastGroup = slot.group;
    ModuleImage image;
    image.Entry = slot.entry;
    image.Group = slot.group;
    // The number comes from the slot's table index, not from a running count as for programs.
    image.Number = slot.tableIndex;
    image.Read = [&src, slot]() { return ReadLibraryImage(src, slot); };
    images.push_back(std::move(image));
  }
  return images;
}

}  // namespace

PreviewList PreviewModuleData(const uint8_t* data, size_t size, bool executable, bool actualSize,
                              const std::function<void()>& pump) {
  PreviewList list;
  MemoryByteSource src(data, size);
  try {
    // Declared before images, so that on every way out the readers are destroyed before the source
    // they refer to.
    std::unique_ptr<TResourceFile> res;
    LibraryLayout layout;
    std::vector<ModuleImage> images;
    if (executable) {
      res = std::make_unique<TResourceFile>(std::make_unique<MemoryByteSource>(data, size));
      images = ListProgramImages(*res, pump);
    } else {
      layout = ReadLibraryLayout(src);
      if (!layout.isNe) throw EIconFormatError("not an icon library");
      images = ListLibraryImages(src, layout, pump);
      // A layout problem does not stop the preview: the images that were listed are still decoded,
      // and a later failure replaces this text.
      list.Error = layout.problem;
    }
    TImageBudget budget;
    if (actualSize) {
      for (const ModuleImage& image : images) {
        PreviewRecord rec;
        DecodeModuleImage(image, budget, rec);
        rec.Group = image.Group;
        rec.Images = {image.Number};
        NoteSize(list, rec);
        list.Records.push_back(std::move(rec));
      }
      return list;
    }
    // The map puts the groups in ascending order. It holds pointers into images, which must not
    // grow from here on.
    std::map<int, std::vector<const ModuleImage*>> groups;
    for (const ModuleImage& image : images) groups[image.Group].push_back(&image);
    for (const auto& [group, members] : groups) {
      PreviewRecord rec;
      DecodeModuleImage(*members[GroupIconChoice(members)], budget, rec);
      rec.Group = group;
      // The record carries the numbers of all members, not just the one drawn: a group of images
      // 3, 4 and 5 shows one tile, and selecting it opens all three.
      for (const ModuleImage* m : members) rec.Images.push_back(m->Number);
      NoteSize(list, rec);
      list.Records.push_back(std::move(rec));
    }
  } catch (const Exception& e) {
    list.Error = e.what();
  }
  return list;
}

#include "formats/library_write_back.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "formats/byte_source.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/image_list.h"
#include "platform/binary_file.h"
#include "platform/errors.h"

namespace {

int32_t ClampedPosition(uint64_t position) { return static_cast<int32_t>(std::min<uint64_t>(position, INT32_MAX)); }

}  // namespace

std::vector<LibraryImage> EncodeLibraryImages(TImageDocument& doc, bool oneGroup) {
  const int32_t firstId = doc.Images.Head() != nullptr ? doc.Images.Head()->UniqueId : 0;
  std::vector<LibraryImage> images;
  for (const auto& img : doc.Images) {
    // Each icon is encoded on its own scratch document: the encoder leaves the record's hot
    // spot and palette in the document it is given.
    TStandaloneFormatServices services;
    services.Paper = doc.Services().PaperColor();
    TImageDocument scratch(services);
    std::vector<uint8_t> icon = EncodeSingleIcon(scratch, "icon.ico", img.get());
    if (icon.size() < 22) throw Exception("An icon of the library could not be encoded.");
    // The image may have been written with a larger table than its own (room for the mask).
    const int32_t colors = WrittenIconColors(icon);
    const TIconEntryWords words = IconEntryWordsOf(colors);
    LibraryImage li;
    li.data.assign(icon.begin() + 22, icon.end());
    li.width = img->Image.Width();
    li.height = img->Image.Height();
    li.colors = colors;
    li.planes = words.Word1;
    li.bitCount = words.Word2;
    // Images read from one group share their UniqueId and stay one group; a new image has
    // an id of its own and so a group of its own.
    li.groupKey = oneGroup ? firstId : img->UniqueId;
    li.name = img->Name;
    images.push_back(std::move(li));
  }
  return images;
}

std::vector<int> WriteLibraryImagesBack(TImageDocument& doc, const std::string& file,
                                        const std::vector<int>& placesRead) {
  const std::string shortName = std::filesystem::path(file).filename().string();
  // Everything kept is read before anything is written: the new file replaces the old one.
  std::vector<LibraryImageSlot> slots;
  std::vector<std::vector<uint8_t>> stored;
  {
    FileByteSource source(file);
    const LibraryLayout layout = ReadLibraryLayout(source);
    if (!layout.isNe) throw Exception("Unable to save " + shortName + ": it is no longer an icon library.");
    // An icon the reader cannot place would be lost by the rewrite.
    if (!layout.problem.empty() || static_cast<int>(layout.slots.size()) != layout.iconResources)
      throw Exception("Unable to save " + shortName + " without losing icons of it: " +
                      (layout.problem.empty() ? std::string("some of its icons cannot be read") : layout.problem) +
                      ". Save the document under another name.");
    slots = layout.slots;
    for (const LibraryImageSlot& slot : slots) stored.push_back(ReadLibraryImage(source, slot));
  }

  // Group keys: a kept icon is keyed by its group's number; a document image read from one of
  // the file's groups takes that group's key, so it stays among the group's other images. A
  // new image (an id of its own) gets a key no group of the file has.
  std::map<int32_t, int32_t> groupOfId;
  for (const LibraryImageSlot& slot : slots) groupOfId.emplace(ClampedPosition(slot.groupPos), slot.group);
  std::vector<LibraryImage> encoded = EncodeLibraryImages(doc, false);
  std::map<int32_t, int32_t> newKeys;
  {
    size_t k = 0;
    for (const auto& img : doc.Images) {
      const auto known = groupOfId.find(img->UniqueId);
      if (known != groupOfId.end()) {
        encoded[k].groupKey = known->second;
      } else {
        const auto [it, added] = newKeys.emplace(img->UniqueId, -1 - static_cast<int32_t>(newKeys.size()));
        encoded[k].groupKey = it->second;
      }
      ++k;
    }
  }

  std::vector<int> places(placesRead);
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  std::erase_if(places, [&](int p) { return p < 0 || p >= static_cast<int>(slots.size()); });
  const int lastPlace = places.empty() ? static_cast<int>(slots.size()) - 1 : places.back();

  std::vector<LibraryImage> images;
  std::vector<int> written;
  size_t next = 0;
  auto takeDocumentImage = [&] {
    written.push_back(static_cast<int>(images.size()));
    images.push_back(std::move(encoded[next++]));
  };
  size_t placeIndex = 0;
  for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
    if (placeIndex < places.size() && places[placeIndex] == i) {
      ++placeIndex;
      if (next < encoded.size()) takeDocumentImage();
    } else {
      const LibraryImageSlot& slot = slots[static_cast<size_t>(i)];
      LibraryImage kept;
      kept.data = std::move(stored[static_cast<size_t>(i)]);
      kept.width = slot.entry.Width();
      kept.height = slot.entry.Height();
      // The entry's own colour byte, written back as it was.
      kept.colors = slot.entry.colorCount;
      kept.planes = slot.entry.planes;
      kept.bitCount = slot.entry.bitCount;
      kept.groupKey = slot.group;
      kept.name = slot.name;
      images.push_back(std::move(kept));
    }
    if (i == lastPlace)
      while (next < encoded.size()) takeDocumentImage();
  }
  while (next < encoded.size()) takeDocumentImage();  // a file without icons

  WriteFileAtomically(file, BuildDocumentLibrary(images));
  SetDocumentLibraryGroupSizes(doc.Images);
  return written;
}

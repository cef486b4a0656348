#include "formats/resource_file.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
constexpr uint16_t kMzSignature = 0x5A4D;
constexpr uint16_t kNeSignature = 0x454E;
constexpr uint32_t kSubdirectory = 0x80000000u;
constexpr uint32_t kPeTypeIcon = 3;
constexpr uint32_t kPeTypeGroupIcon = 14;
}  // namespace

TResourceFile::TResourceFile(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') throw EResourceError("File name is NIL");
  FileName_ = fileName;
  try {
    ImageFile_ = std::make_unique<FileByteSource>(FileName_);
  } catch (const EInOutError&) {
    throw EResourceError("Unable to open file");
  }
  Classify();
}

TResourceFile::TResourceFile(std::unique_ptr<ByteSource> source) : ImageFile_(std::move(source)) {
  if (!ImageFile_) throw EResourceError("File name is NIL");
  Classify();
}

void TResourceFile::Classify() {
  // Every refusal starts "Invalid image" and says after it what is missing or damaged.
  uint8_t dos[64];
  if (!ImageFile_->ReadAt(0, dos, sizeof dos))
    throw EResourceError("Invalid image: the file is too short for an MZ header (" +
                         std::to_string(ImageFile_->Size()) + " bytes)");
  if (GetLE16(dos) != kMzSignature) throw EResourceError("Invalid image: no MZ signature at the start of the file");
  if (GetLE32(dos + 60) == 0) throw EResourceError("Invalid image: the MZ header gives no new header");
  newHeader_ = GetLE32(dos + 60);
  uint8_t ne[64];
  if (!ImageFile_->ReadAt(newHeader_, ne, sizeof ne))
    throw EResourceError("Invalid image: the new header at offset " + std::to_string(newHeader_) + " is cut short");
  if (GetLE16(ne) == kNeSignature) {
    IsPE_ = false;
    return;
  }
  if (GetLE32(ne) != kPeSignature) throw EResourceError("Invalid image, must be a PE or NE.");
  std::string problem;
  pe_ = ReadPeHeaders(*ImageFile_, &problem);
  if (!pe_) throw EResourceError("Invalid image: " + problem);
  IsPE_ = true;
  if (pe_->dataDirectories.size() > kPeResourceDirectory) {
    const uint32_t rva = pe_->dataDirectories[kPeResourceDirectory].first;
    if (rva != 0) resourceRoot_ = pe_->FilePosition(rva);
    resourcesCut_ = rva != 0 && !resourceRoot_ && pe_->CutBefore(rva);
  }
}

std::vector<TResourceFile::DirectoryEntry> TResourceFile::ReadDirectory(uint64_t position) const {
  std::vector<DirectoryEntry> entries;
  uint8_t head[16];
  if (!ImageFile_->ReadAt(position, head, sizeof head)) return entries;
  const uint32_t count = uint32_t{GetLE16(head + 12)} + GetLE16(head + 14);
  std::vector<uint8_t> raw(size_t{count} * 8);
  // A directory that claims more entries than the file holds is read as far as it goes.
  const uint64_t available = (ImageFile_->Size() - std::min(ImageFile_->Size(), position + 16)) / 8;
  raw.resize(std::min<uint64_t>(count, available) * 8);
  if (!raw.empty() && !ImageFile_->ReadAt(position + 16, raw.data(), raw.size())) return entries;
  entries.reserve(raw.size() / 8);
  for (size_t i = 0; i < raw.size(); i += 8) entries.push_back({GetLE32(raw.data() + i), GetLE32(raw.data() + i + 4)});
  return entries;
}

const std::vector<TResourceFile::DirectoryEntry>& TResourceFile::TypeEntries(uint32_t type) {
  auto it = typeEntries_.find(type);
  if (it != typeEntries_.end()) return it->second;
  std::vector<DirectoryEntry> entries;
  if (resourceRoot_) {
    for (const auto& e : ReadDirectory(*resourceRoot_)) {
      if (e.nameOrId != type) continue;
      // Only a subdirectory can hold resources; the first entry of the type is followed.
      if (e.offset & kSubdirectory) entries = ReadDirectory(*resourceRoot_ + (e.offset & ~kSubdirectory));
      break;
    }
  }
  return typeEntries_.emplace(type, std::move(entries)).first->second;
}

ResourceLocation TResourceFile::DataOf(const DirectoryEntry& resource) const {
  ResourceLocation none;
  if (!(resource.offset & kSubdirectory)) return none;
  // The resource's language level: the first language is used, whatever it is.
  uint8_t head[16], first[8], data[16];
  const uint64_t languages = *resourceRoot_ + (resource.offset & ~kSubdirectory);
  if (!ImageFile_->ReadAt(languages, head, 16)) return none;
  if (uint32_t{GetLE16(head + 12)} + GetLE16(head + 14) == 0) return none;
  if (!ImageFile_->ReadAt(languages + 16, first, 8)) return none;
  const uint32_t dataOffset = GetLE32(first + 4);
  if (dataOffset & kSubdirectory) return none;
  if (!ImageFile_->ReadAt(*resourceRoot_ + dataOffset, data, 16)) return none;
  const uint32_t rva = GetLE32(data);
  const uint32_t size = GetLE32(data + 4);
  auto position = pe_->FilePosition(rva);
  if (!position || *position == 0 || !ImageFile_->Contains(*position, size)) return none;
  return {*position, size};
}

// The last resource of an NE file may be padded to its unit past the end of the file: its
// size is cut at the end, and a resource that starts past the end is not there.
ResourceLocation TResourceFile::NeLocation(const NeResource& r) const {
  if (r.position == 0 || r.position >= ImageFile_->Size()) return {};
  return {r.position, std::min<uint64_t>(r.length, ImageFile_->Size() - r.position)};
}

const NeResourceTable& TResourceFile::NeTable() {
  if (!neTable_) neTable_ = ReadNeResourceTable(*ImageFile_, newHeader_);
  return *neTable_;
}

ResourceLocation TResourceFile::GroupIconAt(int32_t index) {
  ResourceLocation none;
  if (index < 0) return none;
  if (IsPE_) {
    const auto& groups = TypeEntries(kPeTypeGroupIcon);
    if (static_cast<size_t>(index) >= groups.size()) return none;
    return DataOf(groups[static_cast<size_t>(index)]);
  }
  const NeResourceType* type = NeTable().FindNumberedType(kNeTypeGroupIcon);
  if (!type || static_cast<size_t>(index) >= type->resources.size()) return none;
  return NeLocation(type->resources[static_cast<size_t>(index)]);
}

ResourceLocation TResourceFile::IconAt(uint16_t index) {
  ResourceLocation none;
  if (IsPE_) {
    const uint32_t wanted = static_cast<uint16_t>(index + 1);
    const auto& entries = TypeEntries(kPeTypeIcon);
    // Groups name their images by id, one look-up per entry: sorted once, so a module with
    // thousands of icons and entries is not searched from the start for each of them.
    if (!iconIds_) {
      iconIds_.emplace();
      iconIds_->reserve(entries.size());
      for (size_t i = 0; i < entries.size(); ++i) iconIds_->emplace_back(entries[i].nameOrId, i);
      std::stable_sort(iconIds_->begin(), iconIds_->end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    auto it = std::lower_bound(iconIds_->begin(), iconIds_->end(), wanted,
                               [](const auto& e, uint32_t id) { return e.first < id; });
    for (; it != iconIds_->end() && it->first == wanted; ++it) {
      ResourceLocation at = DataOf(entries[it->second]);
      if (at.Found()) return at;
    }
    return none;
  }
  const NeResourceType* type = NeTable().FindNumberedType(kNeTypeIcon);
  if (!type || index >= type->resources.size()) return none;
  return NeLocation(type->resources[index]);
}

int TResourceFile::CountGroupIcons() {
  // A file that ends before its resources holds none, but the icons were there to read.
  if (resourcesCut_) throw EResourceError("the file is cut short before its resources");
  if (IsPE_) return static_cast<int>(TypeEntries(kPeTypeGroupIcon).size());
  const NeResourceType* type = NeTable().FindNumberedType(kNeTypeGroupIcon);
  return type ? static_cast<int>(type->resources.size()) : 0;
}

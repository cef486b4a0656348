#include "formats/module_icons.h"

#include <sys/xattr.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "formats/byte_source.h"
#include "formats/format_registry.h"
#include "formats/ico_format.h"
#include "formats/icon_library.h"
#include "formats/ne_resources.h"
#include "formats/png_icon.h"
#include "formats/resource_file.h"
#include "platform/binary_file.h"
#include "platform/byte_order.h"
#include "platform/error_text.h"
#include "platform/folders.h"
#include "platform/parallel_bands.h"
#include "platform/pixels.h"

namespace fs = std::filesystem;

namespace {

const char* const kTablesPastEnd = "the file is damaged: its tables point past its end";

// The images a choice takes, walked in ascending image number.
class Choice {
 public:
  explicit Choice(const std::vector<int>& choice) : choice_(choice), all_(choice.empty() || choice.front() == -1) {}
  bool Take(int number) {
    if (all_) return true;
    if (next_ < choice_.size() && choice_[next_] == number) {
      ++next_;
      return true;
    }
    return false;
  }
  bool Done() const { return !all_ && next_ >= choice_.size(); }

 private:
  const std::vector<int>& choice_;
  bool all_;
  size_t next_ = 0;
};

// Decodes the stored images of one module into records of the document. Group entries may
// name one stored image many times (by one id, or by resources at one position): it is read
// and decoded once and every further entry gets its own copy. Every copy counts against the
// file's budget, so a small module naming one large image 65,535 times is refused instead of
// filling memory.
class ModuleImageReader {
 public:
  explicit ModuleImageReader(TImageDocument& doc) : doc_(doc) {}

  // The stored images (position and size) that every entry of the module names in turn, read
  // as far as the tables can be: these may be decoded ahead of their turn. Damage here only
  // ends the list; the entries are checked again as they are read.
  void ExpectImages(std::vector<std::pair<uint64_t, uint32_t>> images) { expected_ = std::move(images); }

  // The image of entry stored at position; read gives its bytes when they must be decoded.
  // nullptr, with problem set, when the image cannot be read or the budget is spent.
  tMultiRec* Add(const GroupIconEntry& entry, uint64_t position, const std::function<std::vector<uint8_t>()>& read,
                 std::string& problem) {
    const auto key = std::make_pair(position, entry.bytesInRes);
    const auto known = decoded_.find(key);
    if (known != decoded_.end()) return Copy(*known->second, problem);
    if (ahead_.find(key) == ahead_.end()) DecodeAhead(key);
    tMultiRec* added = nullptr;
    const auto ready = ahead_.find(key);
    if (ready != ahead_.end()) {
      // Read already; decoded too unless that failed, when decoding it again reports why.
      added = Decode(entry, ready->second.bytes, problem, ready->second.decoded ? &ready->second.image : nullptr);
      ahead_.erase(ready);
    } else {
      added = Decode(entry, std::make_shared<const std::vector<uint8_t>>(read()), problem, nullptr);
    }
    if (added != nullptr) decoded_.emplace(key, added);
    return added;
  }

  void SetSource(const ByteSource* source) { source_ = source; }

 private:
  // An image read, and decoded unless that failed, ahead of its turn.
  struct Ahead {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    TIconImage image;
    bool decoded = false;
  };

  // How many images, and how many bytes of stored and decoded images together, may be decoded
  // ahead at once: a module whose images claim huge sizes costs little more memory than when
  // its images are decoded one by one.
  static constexpr size_t kAheadImages = 512;
  static constexpr uint64_t kAheadBytes = uint64_t{64} << 20;

  // The pixels an image's header claims (as DecodeIconImage will allocate them); 0 when the
  // header is not one it decodes, or the claim is beyond what is decoded ahead.
  static uint64_t ClaimedPixelBytes(const std::vector<uint8_t>& image) {
    int64_t width = 0, height = 0;
    if (image.size() >= 24 && IsPngData(image.data(), image.size())) {
      width = GetBE32(&image[16]);
      height = GetBE32(&image[20]);
    } else if (image.size() >= 40) {
      width = GetLE32s(&image[4]);
      height = GetLE32s(&image[8]) / 2;
    }
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return 0;
    return static_cast<uint64_t>(width * height * 4);
  }

  // Decodes, side by side on the cores, the images expected from the one with key on, as
  // many as the limits allow; each waits in ahead_ for its turn. An image that cannot be read
  // or decoded here is left to be read in its turn, which reports why.
  void DecodeAhead(const std::pair<uint64_t, uint32_t>& key) {
    if (source_ == nullptr) return;
    while (cursor_ < expected_.size() && expected_[cursor_] != key) ++cursor_;
    std::vector<std::pair<std::pair<uint64_t, uint32_t>, Ahead>> batch;
    std::set<std::pair<uint64_t, uint32_t>> inBatch;
    uint64_t bytes = 0;
    // Entries naming images met already are passed over, but only so many: a module naming a
    // few images many times costs no long walk at every call.
    const size_t last = std::min(expected_.size(), cursor_ + 4 * kAheadImages);
    for (size_t i = cursor_; i < last && batch.size() < kAheadImages; ++i) {
      const auto& next = expected_[i];
      if (decoded_.count(next) != 0 || ahead_.count(next) != 0 || !inBatch.insert(next).second) continue;
      if (next.second > kAheadBytes) break;
      auto image = std::make_shared<std::vector<uint8_t>>(next.second);
      if (!source_->ReadAt(next.first, image->data(), image->size())) break;
      const uint64_t claim = ClaimedPixelBytes(*image);
      if (claim == 0 || bytes + claim + image->size() > kAheadBytes) break;
      bytes += claim + image->size();
      batch.push_back({next, Ahead{std::move(image), TIconImage{}}});
    }
    if (batch.size() < 2) return;  // nothing to share: read in turn
    const TColor32 paper = doc_.Services().PaperColor();
    const LogPalette default16 = doc_.Services().Default16Palette();
    RunInBands(batch.size(), 1, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) {
        Ahead& a = batch[i].second;
        try {
          DecodeIconImage(a.bytes->data(), a.bytes->size(), paper, default16, a.image, a.bytes->size());
          a.decoded = true;
        } catch (const std::exception&) {
        }
      }
    });
    // A failure is kept too: its turn then decodes it again for the reason, without a batch.
    for (auto& [key, ahead] : batch) ahead_.emplace(key, std::move(ahead));
  }

  // The record of an image stored as bytes, decoded already (decoded) or here; as the one image
  // of an icon file made of the bytes would be read. The record keeps the bytes for writing
  // the image unchanged.
  tMultiRec* Decode(const GroupIconEntry& entry, const std::shared_ptr<const std::vector<uint8_t>>& bytes,
                    std::string& problem, TIconImage* decoded) {
    const int32_t colors = StoredImageColorCode(*bytes, entry.colorCount);
    if (colors == 0) {
      problem = "it has an unknown depth";
      return nullptr;
    }
    TIconImage image;
    if (decoded == nullptr) {
      try {
        TFormatServices& services = doc_.Services();
        DecodeIconImage(bytes->data(), bytes->size(), services.PaperColor(), services.Default16Palette(), image,
                        bytes->size());
      } catch (const std::exception& e) {
        problem = e.what();
        if (problem.empty()) problem = "it could not be read";
        return nullptr;
      }
      decoded = &image;
    }
    // Empty: the decoded pixels become the record's, written once.
    auto record = doc_.MakeRecord(0, 0, colors);
    ReadDecodedIconImage(doc_, *decoded, record.get(), bytes, bytes->data());
    return Keep(std::move(record), problem);
  }

  // A decoded record counted against the budget and added to the document.
  tMultiRec* Keep(std::unique_ptr<tMultiRec> record, std::string& problem) {
    if (!budget_.TakeImage(record->Width, record->Height)) {
      problem = ImageBudgetExceeded();
      return nullptr;
    }
    record->BytesInRes = static_cast<int32_t>(ComputeBytesInRes(record->Width, record->Height, record->Colors));
    return doc_.Images.Append(std::move(record));
  }

  tMultiRec* Copy(const tMultiRec& first, std::string& problem) {
    if (!budget_.TakeImage(first.Width, first.Height)) {
      problem = ImageBudgetExceeded();
      return nullptr;
    }
    auto record = std::make_unique<tMultiRec>();
    record->Image.Assign(first.Image);
    record->Palette = first.Palette;
    record->Width = first.Width;
    record->Height = first.Height;
    record->Colors = first.Colors;
    record->StoredAsPng = first.StoredAsPng;
    record->Stored = first.Stored;
    record->BytesInRes = first.BytesInRes;
    return doc_.Images.Append(std::move(record));
  }

  TImageDocument& doc_;
  TImageBudget budget_;
  std::map<std::pair<uint64_t, uint32_t>, const tMultiRec*> decoded_;
  const ByteSource* source_ = nullptr;
  std::vector<std::pair<uint64_t, uint32_t>> expected_;
  size_t cursor_ = 0;
  std::map<std::pair<uint64_t, uint32_t>, Ahead> ahead_;
};

void FinishLibraryDocument(TImageDocument& doc, const std::string& fileName) {
  if (doc.Images.Empty()) return;
  tMultiRec* head = doc.Images.Head();
  head->Selected = 1;
  head->Marked = 1;
  doc.DocKind = dkLibrary;
  doc.FileName = fileName;
  doc.SetCurrentIndex(0);
  doc.Services().AppPalette() = head->Palette;
  doc.DocPalette = head->Palette;
  doc.Services().RealizeAppPalette();
  doc.RenumberImages();
  doc.ShowImage(*head);
  doc.View().PushUndo();
  doc.View().StripChanged();
}

// The entries of an icon group's directory (entries the file cannot give read as zeros, naming
// no image); false when the resource is too short to hold the directory it declares (a file
// cut inside it).
bool ReadGroupEntries(const ByteSource& src, const ResourceLocation& group, std::vector<GroupIconEntry>& entries) {
  uint16_t count = 0;
  if (group.size < 6 || !src.U16At(group.position + 4, count)) return false;
  if (count > (group.size - 6) / 14) return false;
  std::vector<uint8_t> dir(6 + 14 * size_t{count});
  src.ReadAt(group.position, dir.data(), dir.size());
  entries.clear();
  for (uint16_t k = 0; k < count; ++k) entries.push_back(GroupIconEntry::Parse(&dir[6 + 14 * size_t{k}]));
  return true;
}

// The stored image (position and size) of every entry of every group in turn, as far as the
// tables can be read.
std::vector<std::pair<uint64_t, uint32_t>> ImagesNamed(TResourceFile& res, int groups) {
  std::vector<std::pair<uint64_t, uint32_t>> images;
  const ByteSource& src = res.Source();
  try {
    std::vector<GroupIconEntry> entries;
    for (int g = 0; g < groups; ++g) {
      const ResourceLocation group = res.GroupIconAt(g);
      if (!group.Found() || group.position >= src.Size() || !ReadGroupEntries(src, group, entries)) break;
      for (const GroupIconEntry& entry : entries) {
        const ResourceLocation at = res.IconAt(static_cast<uint16_t>(entry.id - 1));
        if (!at.Found() || entry.bytesInRes < 16 || entry.bytesInRes > at.size) return images;
        images.emplace_back(at.position, entry.bytesInRes);
      }
    }
  } catch (const std::exception&) {
    // What was found so far may still be decoded ahead; the reading proper reports the damage.
  }
  return images;
}

void LoadFromExecutable(TImageDocument& doc, const std::string& fileName, const std::vector<int>& choiceList,
                        MessageService& messages, ModuleLoadResult& result) {
  TResourceFile res(fileName);
  const ByteSource& src = res.Source();
  const int groups = res.CountGroupIcons();
  if (groups == 0) return;
  auto progress = messages.BeginProgress("Progress");
  progress->SetMaximum(groups);
  Choice choice(choiceList);
  ModuleImageReader images(doc);
  // With every image taken, the images to come are decoded ahead, several side by side.
  if (choiceList.empty() || choiceList.front() == -1) {
    images.SetSource(&src);
    images.ExpectImages(ImagesNamed(res, groups));
  }
  int number = 0;  // running number over the entries of all groups
  std::vector<GroupIconEntry> entries;
  for (int g = 0; g < groups && !choice.Done(); ++g) {
    if (progress->Cancelled()) {
      result.cancelled = true;
      break;
    }
    const ResourceLocation group = res.GroupIconAt(g);
    // A group the tables list whose directory the file does not hold (cut short, or tables
    // pointing elsewhere) is damage, not the end of the icons.
    if (!group.Found() || group.position >= src.Size()) {
      result.problem = "icon group " + std::to_string(g + 1) + " is damaged";
      break;
    }
    progress->Step();
    progress->SetStatus("Progress", "Loading Icon " + std::to_string(progress->Progress()));
    progress->ProcessEvents();
    if (!ReadGroupEntries(src, group, entries)) {
      result.problem = "icon group " + std::to_string(g + 1) + " is damaged";
      break;
    }
    result.imagesOffered += static_cast<int>(entries.size());
    for (size_t k = 0; k < entries.size() && result.problem.empty(); ++k, ++number) {
      if (!choice.Take(number)) continue;
      const GroupIconEntry& entry = entries[k];
      const ResourceLocation at = res.IconAt(static_cast<uint16_t>(entry.id - 1));
      if (!at.Found() || entry.bytesInRes < 16 || entry.bytesInRes > at.size ||
          entry.bytesInRes > static_cast<uint64_t>(kMaxImageBytes)) {
        result.problem = "icon image " + std::to_string(entry.id) + " is missing or damaged";
        break;
      }
      tMultiRec* r = nullptr;
      std::string problem;
      try {
        r = images.Add(
            entry, at.position,
            [&] {
              std::vector<uint8_t> image(entry.bytesInRes);
              if (!src.ReadAt(at.position, image.data(), image.size()))
                throw Exception("it lies past the end of the file");
              return image;
            },
            problem);
      } catch (const Exception& e) {
        problem = e.what();
      }
      if (!r) {
        result.problem = "icon image " + std::to_string(number + 1) + ": " + problem;
        break;
      }
      r->Name = "Untitled";
      r->GroupIndex = number;
      r->UniqueId = static_cast<int32_t>(std::min<uint64_t>(group.position, INT32_MAX));
      r->GroupEntryPos = 0;
      r->ImagePos = 0;
      r->HotSpotX = 0;
      r->HotSpotY = 0;
      ++result.imagesRead;
      result.maxWidth = std::max(result.maxWidth, r->Width);
      result.maxHeight = std::max(result.maxHeight, r->Height);
    }
    if (!result.problem.empty()) break;
  }
}

void LoadFromLibrary(TImageDocument& doc, const std::string& fileName, const std::vector<int>& choiceList,
                     MessageService& messages, ModuleLoadResult& result) {
  FileByteSource src(fileName);
  if (!IsNeImage(src)) {
    messages.Alert("Icon Library", "\"" + fs::path(fileName).filename().string() +
                                       "\" is not an icon library (a 16-bit NE file), so no icons can be read from "
                                       "it as a library." +
                                       (IsMzFile(src) ? " Programs and DLLs are opened by their own extension." : ""));
    result.problem = "not an icon library";
    return;
  }
  const LibraryLayout layout = ReadLibraryLayout(src);
  result.imagesOffered = layout.iconResources;
  result.problem = layout.problem;
  const bool nil = UpperExtension(fileName) == ".NIL";
  Choice choice(choiceList);
  ModuleImageReader images(doc);
  for (const auto& slot : layout.slots) {
    if (choice.Done()) break;
    if (!choice.Take(slot.tableIndex)) continue;
    std::string problem;
    tMultiRec* r = nullptr;
    try {
      r = images.Add(
          slot.entry, slot.imagePos, [&] { return ReadLibraryImage(src, slot); }, problem);
    } catch (const EInOutError& e) {
      result.problem = e.ErrorCode == ioReadPastEnd ? kTablesPastEnd : ExceptionMessageText(e);
      break;
    } catch (const Exception& e) {
      result.problem = e.what();
      break;
    }
    if (!r) {
      result.problem = "icon image " + std::to_string(slot.tableIndex + 1) + ": " + problem;
      break;
    }
    r->Name = (nil || slot.name.empty() || slot.name == "@") ? "Untitled" : slot.name;
    r->GroupIndex = slot.tableIndex;
    r->UniqueId = static_cast<int32_t>(std::min<uint64_t>(slot.groupPos, INT32_MAX));
    r->GroupEntryPos = static_cast<int32_t>(std::min<uint64_t>(slot.groupEntryPos, INT32_MAX));
    r->ImagePos = static_cast<int32_t>(std::min<uint64_t>(slot.imagePos, INT32_MAX));
    // The group entry's planes and bit-count words describe an icon: they are no hot spot, and
    // a cursor made from this image must not take them for one.
    r->HotSpotX = 0;
    r->HotSpotY = 0;
    ++result.imagesRead;
    result.maxWidth = std::max(result.maxWidth, r->Width);
    result.maxHeight = std::max(result.maxHeight, r->Height);
  }
}

}  // namespace

bool IsExecutableFileName(const std::string& fileName) { return IsModuleFile(fileName); }

bool IsLibrarySaveName(const std::string& fileName) {
  const std::string ext = UpperExtension(fileName);
  return ext == ".ICL" || ext == ".CUL";
}

ModuleLoadResult LoadIconsFromModule(TImageDocument& doc, const std::string& fileName, const std::vector<int>& choice,
                                     MessageService& messages) {
  ModuleLoadResult result;
  try {
    if (IsExecutableFileName(fileName))
      LoadFromExecutable(doc, fileName, choice, messages, result);
    else
      LoadFromLibrary(doc, fileName, choice, messages, result);
  } catch (const EInOutError& e) {
    // The tables of a module that point past its end are damage in the file, not a failing disk.
    result.problem = e.ErrorCode == ioReadPastEnd ? std::string(kTablesPastEnd) : ExceptionMessageText(e);
  } catch (const std::exception& e) {
    result.problem = ExceptionMessageText(e);
  }
  FinishLibraryDocument(doc, fileName);
  if (!result.problem.empty() && result.problem != "not an icon library") {
    messages.Alert(CapturedAppTitle(), fs::path(fileName).filename().string() + ": " + result.problem + " (" +
                                           std::to_string(result.imagesRead) + " of " +
                                           std::to_string(result.imagesOffered) + " images read)");
  }
  return result;
}

// ---------------------------------------------------------------------------------------

std::vector<uint8_t> BuildIconLibraryBytes(TImageDocument& doc) {
  if (doc.Images.Count() > kMaxDocumentLibraryImages)
    throw Exception("An icon library can hold at most 255 images, and this document has " +
                    std::to_string(doc.Images.Count()) + ". Remove some images or save them in two libraries.");
  std::vector<LibraryImage> images;
  const int32_t hotX = doc.HotSpotX, hotY = doc.HotSpotY;
  for (tMultiRec* r = doc.Images.Head(); r != nullptr; r = r->Next) {
    std::vector<uint8_t> icon = EncodeSingleIcon(doc, "image.ico", r);
    LibraryImage im;
    im.data.assign(icon.begin() + 22, icon.end());
    im.width = r->Width;
    im.height = r->Height;
    // The image may have been written with a larger table than its own (room for the mask).
    im.colors = WrittenIconColors(icon);
    im.planes = 1;
    im.bitCount = static_cast<uint16_t>(BitsPerPixelOf(im.colors));
    im.groupKey = r->UniqueId;
    im.name = r->Name;
    r->BytesInRes = static_cast<int32_t>(im.data.size());
    images.push_back(std::move(im));
  }
  doc.HotSpotX = hotX;
  doc.HotSpotY = hotY;
  SetDocumentLibraryGroupSizes(doc.Images);
  return BuildDocumentLibrary(images);
}

bool WriteIconLibrary(TImageDocument& doc, std::string fileName, const ModuleSaveSettings& settings,
                      MessageService& messages, std::string* writtenName) {
  if (fileName.empty()) fileName = doc.FileName;
  if (fileName.empty()) return false;
  std::error_code ec;
  if (fs::exists(fileName, ec) && settings.SavePrompt &&
      messages.Ask("Save", "Replace existing: " + fileName + "?", "Yes", "No", "", {}) != mrYes)
    return false;
  if (fs::path(fileName).extension().empty()) fileName += ".ICL";
  doc.FileName = fileName;
  try {
    const std::vector<uint8_t> bytes = BuildIconLibraryBytes(doc);
    if (settings.SaveBackUp && fs::exists(fileName, ec)) {
      ModuleSaveSession session(settings, messages);
      session.BackupOnce(fileName);
    }
    WriteFileAtomically(fileName, bytes);
  } catch (const std::exception& e) {
    messages.Alert(CapturedAppTitle(), ExceptionMessageText(e));
    return false;
  }
  doc.Modified = false;
  if (writtenName) *writtenName = fileName;
  return true;
}

// ---------------------------------------------------------------------------------------

namespace {

// Each backup records the module it was made from, so a later save of another module of the
// same name does not take its place.
constexpr const char* kBackupOrigin = "user.tessarine.backup-of";

enum class Origin { Same, Other, Unknown };

Origin BackupOriginOf(const std::string& backup, const std::string& module) {
  char value[4096];
  const ssize_t n = ::getxattr(backup.c_str(), kBackupOrigin, value, sizeof value);
  if (n >= 0) return std::string(value, static_cast<size_t>(n)) == module ? Origin::Same : Origin::Other;
  // A backup without the record is one of an earlier version of the program: it may be
  // another module's. Where the folder cannot hold records, names are all there is to go by.
  return errno == ENOTSUP ? Origin::Unknown : Origin::Other;
}

std::string BackupNameFor(const std::string& folder, const std::string& module) {
  const fs::path file = fs::path(module).filename();
  const std::string first = JoinFsPath(folder, "Backup of " + file.string());
  for (int k = 1; k <= 99; ++k) {
    const std::string name = k == 1 ? first
                                    : JoinFsPath(folder, "Backup of " + file.stem().string() + " (" +
                                                             std::to_string(k) + ")" + file.extension().string());
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(name, ec))) return name;
    if (BackupOriginOf(name, module) != Origin::Other) return name;
  }
  return first;
}

}  // namespace

void ModuleSaveSession::BackupOnce(const std::string& moduleName) {
  if (backedUp_ || !settings_.SaveBackUp) return;
  std::error_code ec;
  if (!fs::exists(moduleName, ec)) return;
  std::string folder = settings_.TempDir.empty() ? UserTempFolder() : settings_.TempDir;
  const fs::path real = fs::weakly_canonical(fs::absolute(moduleName, ec), ec);
  const std::string origin = ec ? moduleName : real.string();
  backupFile_ = BackupNameFor(folder, origin);
  // A copy that cannot be made stops the save: the user asked for one before any change.
  const std::vector<uint8_t> bytes = ReadFileBytes(moduleName);
  WriteFileAtomically(backupFile_, bytes);
  ::setxattr(backupFile_.c_str(), kBackupOrigin, origin.data(), origin.size(), 0);
  backedUp_ = true;
}

std::string SignedModuleWarning(const std::string& moduleName) {
  return moduleName +
         "\ris signed by its publisher. Placing an icon into it changes the file, and its signature will no "
         "longer be valid: the system and other programs may then refuse or warn about it.\r\rSave the icon into "
         "the file anyway?";
}

bool ModuleSaveSession::ConfirmChange(const std::string& moduleName) {
  if (asked_) return allowed_;
  asked_ = true;
  bool isSigned = false;
  try {
    FileByteSource source(moduleName);
    const std::optional<PeHeaders> pe = ReadPeHeaders(source);
    isSigned = pe && pe->IsSigned();
  } catch (const EInOutError&) {
    // The save itself reports a file that cannot be read.
  }
  if (isSigned)
    allowed_ = messages_.Ask("Save Icon", SignedModuleWarning(moduleName), "Save", "Cancel", "", {}) == mrYes;
  return allowed_;
}

namespace {

struct StoredIcon {
  bool found = false;
  int width = 0;
  int height = 0;
  int colors = 256;
  uint64_t position = 0;
  uint64_t size = 0;
  std::vector<uint8_t> bytes;
};

}  // namespace

int StoredIconColorCount(uint8_t entryCount, const std::vector<uint8_t>& image) {
  int colors = entryCount;
  if (colors == 4)
    colors = 16;
  else if (colors == 8 || colors > 24)
    colors = 256;
  else if (colors == 24)
    colors = 257;
  static const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
  if (image.size() >= 4 && std::equal(kPng, kPng + 4, image.begin())) return 32;
  const uint16_t bits = image.size() >= 16 ? GetLE16(&image[14]) : 0;
  if (bits == 32)
    colors = 32;
  else if (colors == 0)
    colors = bits < 31 ? (1 << bits) : 0;
  return colors > 256 ? 257 : colors;
}

namespace {

// The entry number-th directory entry over all groups, in group order, and its image.
StoredIcon FindStoredIcon(TResourceFile& res, int number) {
  StoredIcon stored;
  const ByteSource& src = res.Source();
  int n = 0;
  for (int g = 0; n <= number; ++g) {
    const ResourceLocation group = res.GroupIconAt(g);
    if (!group.Found() || group.size < 6) return stored;
    uint16_t count = 0;
    src.U16At(group.position + 4, count);
    count = static_cast<uint16_t>(std::min<uint64_t>(count, (group.size - 6) / 14));
    if (number >= n + count) {
      n += count;
      continue;
    }
    uint8_t raw[14];
    if (!src.ReadAt(group.position + 6 + 14 * uint64_t(number - n), raw, 14)) return stored;
    const GroupIconEntry entry = GroupIconEntry::Parse(raw);
    const ResourceLocation at = res.IconAt(static_cast<uint16_t>(entry.id - 1));
    if (!at.Found() || entry.bytesInRes > at.size || entry.bytesInRes > static_cast<uint64_t>(kMaxImageBytes))
      return stored;
    stored.bytes.resize(entry.bytesInRes);
    if (!src.ReadAt(at.position, stored.bytes.data(), stored.bytes.size())) return stored;
    stored.found = true;
    stored.position = at.position;
    stored.size = entry.bytesInRes;
    stored.colors = StoredIconColorCount(entry.colorCount, stored.bytes);
    static const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
    const bool png = stored.bytes.size() >= 4 && std::equal(kPng, kPng + 4, stored.bytes.begin());
    if (!png && stored.bytes.size() >= 12) {
      stored.width = static_cast<int32_t>(GetLE32(&stored.bytes[4]));
      stored.height = static_cast<int32_t>(GetLE32(&stored.bytes[8])) / 2;
    } else {
      stored.width = entry.Width();
      stored.height = entry.Height();
    }
    return stored;
  }
  return stored;
}

// Writes a copy of the module with the stored icon's bytes replaced and renames it over the
// module. The bytes there must still be the ones checked, or the module changed meanwhile.
void WritePatchedCopy(const std::string& moduleName, const StoredIcon& stored, const std::vector<uint8_t>& data) {
  // A link keeps pointing at the module: the copy replaces the file it names.
  std::error_code ec;
  const fs::path real = fs::canonical(moduleName, ec);
  const std::string module = ec ? moduleName : real.string();
  FileByteSource original(module);
  // A PE file's checksum is kept true: loaders check it for drivers and other system files.
  // A file without one (0) is left without.
  const std::optional<PeHeaders> pe = ReadPeHeaders(original);
  uint32_t oldChecksum = 0;
  const bool keepChecksum =
      pe && pe->HasChecksumField() && original.U32At(pe->ChecksumPosition(), oldChecksum) && oldChecksum != 0;
  PeChecksum checksum(keepChecksum ? pe->ChecksumPosition() : 0);
  AtomicFileWriter writer(moduleName);
  constexpr uint64_t kChunk = 1 << 20;
  std::vector<uint8_t> buffer;
  const uint64_t size = original.Size();
  for (uint64_t at = 0; at < size;) {
    const uint64_t end = at < stored.position                 ? std::min(stored.position, at + kChunk)
                         : at < stored.position + stored.size ? stored.position + stored.size
                                                              : std::min(size, at + kChunk);
    buffer.resize(end - at);
    if (!original.ReadAt(at, buffer.data(), buffer.size()))
      throw EInOutError(ioReadPastEnd, moduleName + ": the file changed while it was saved", moduleName);
    if (at == stored.position) {
      if (buffer != stored.bytes)
        throw Exception(moduleName + ": the file changed while the icon was being saved; nothing was written.");
      writer.File().Write(data.data(), data.size());
      checksum.Add(data.data(), data.size());
    } else {
      writer.File().Write(buffer.data(), buffer.size());
      checksum.Add(buffer.data(), buffer.size());
    }
    at = end;
  }
  if (keepChecksum) {
    writer.File().Seek(static_cast<int64_t>(pe->ChecksumPosition()));
    writer.File().WriteU32(checksum.Value());
  }
  writer.File().Flush();
  writer.Commit();
}

}  // namespace

bool ReplaceIconInModule(TImageDocument& doc, int index, ModuleSaveSession& session) {
  MessageService& messages = session.Messages();
  doc.StoreCurrentImage();
  tMultiRec* record = doc.Images.At(index);
  if (record == nullptr) return false;
  const std::string module = doc.FileName;
  StoredIcon stored;
  {
    TResourceFile res(module);
    stored = FindStoredIcon(res, record->GroupIndex);
  }
  if (!stored.found || record->Width != stored.width || record->Height != stored.height ||
      record->Colors != stored.colors) {
    messages.Alert("Error Saving Icon",
                   "The current icon can not be saved due to an incompatible\nicon resolution. The icon must be in a " +
                       std::to_string(stored.width) + "x" + std::to_string(stored.height) + "x" +
                       std::to_string(stored.colors) + " color format.");
    return false;
  }
  const int32_t hotX = doc.HotSpotX, hotY = doc.HotSpotY;
  // The slot keeps its size: the image keeps its depth.
  const std::vector<uint8_t> icon = EncodeSingleIcon(doc, "image.ico", record, true);
  doc.HotSpotX = hotX;
  doc.HotSpotY = hotY;
  const std::vector<uint8_t> data(icon.begin() + 22, icon.end());
  if (data.size() != stored.size) {
    messages.Alert("Error Saving Icon",
                   "The current icon can not be saved: its image takes " + std::to_string(data.size()) +
                       " bytes, but the icon stored in the file takes " + std::to_string(stored.size) +
                       " bytes. Only an icon of exactly the stored size can be written back.");
    return false;
  }
  if (!session.ConfirmChange(module)) return false;
  session.BackupOnce(module);
  WritePatchedCopy(module, stored, data);
  record->Modified = 0;
  bool anyModified = false;
  doc.Images.ForEach([&](const tMultiRec& r) { anyModified = anyModified || r.Modified != 0; });
  doc.Modified = anyModified;
  return true;
}

void SaveLibraryAs(TImageDocument& doc, std::string fileName, const ModuleSaveSettings& settings,
                   MessageService& messages, const std::function<void(const std::string&)>& saveImage) {
  if (fileName.empty()) return;
  if (fs::path(fileName).extension().empty()) fileName += ".icl";
  if (IsExecutableFileName(fileName)) {
    doc.FileName = fileName;
    const std::string text =
        "You are about to place an icon into an executable file, which\nmay damage that file. You may wish to cancel "
        "this operation\nand save a backup of the file before proceeding\n\nReplace existing: " +
        fileName + "?";
    if (messages.Ask("Save Icon", text, "Yes", "No", "", {}) != mrYes) return;
    ModuleSaveSession session(settings, messages);
    for (int i = 0; i < doc.Images.Count(); ++i) {
      tMultiRec* r = doc.Images.At(i);
      if (r && r->Modified) ReplaceIconInModule(doc, i, session);
    }
  } else if (IsLibrarySaveName(fileName)) {
    doc.FileName = fileName;
    WriteIconLibrary(doc, fileName, settings, messages);
  } else {
    saveImage(fileName);
    doc.FileName = fileName;
    doc.DocKind = dkIcon;
  }
}

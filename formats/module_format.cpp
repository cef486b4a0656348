// The icons of executables and other modules (EXE, DLL, OCX, CPL, VBX, DRV, SKL), read in
// place; writing goes back into the module image by image, not through Write.

#include <algorithm>
#include <filesystem>

#include "formats/file_format.h"
#include "formats/format_registry.h"
#include "formats/ico_format.h"
#include "formats/icon_library.h"
#include "formats/module_icons.h"
#include "formats/resource_file.h"
#include "platform/messages.h"

namespace {

uint16_t GetU16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

struct ChosenGroupsRead {
  int groups = 0;       // icon groups the module lists
  std::string problem;  // why the read stopped early or a chosen group could not be read
};

// Chosen icon groups: the groups' own images, read directly. Every icon of the module has a
// running number over all groups; writing an image back finds its place in the module by it.
// Says why the read stopped early: a chosen group whose directory the file does not hold (cut
// short), or a group naming one large image thousands of times, which spends the file's memory
// budget.
ChosenGroupsRead ReadChosenGroups(TImageDocument& doc, const std::string& file, const std::vector<int>& indices) {
  TResourceFile module(file);
  TImageBudget budget;
  ChosenGroupsRead read;
  const int groups = read.groups = module.CountGroupIcons();
  const ByteSource& src = module.Source();
  int number = 0;
  for (int g = 0; g < groups; ++g) {
    ResourceLocation group = module.GroupIconAt(g);
    std::vector<uint8_t> dir;
    bool whole = group.Found() && group.size >= 6;
    if (whole) {
      dir.resize(static_cast<size_t>(group.size));
      whole = src.ReadAt(group.position, dir.data(), dir.size()) && GetU16(dir, 4) <= (dir.size() - 6) / 14;
    }
    if (!whole) {
      if (!IsChosenGroup(indices, g)) continue;
      read.problem = "icon group " + std::to_string(g + 1) + " is damaged";
      return read;
    }
    const int count = GetU16(dir, 4);
    const int first = number;
    number += count;
    if (!IsChosenGroup(indices, g)) continue;
    for (int e = 0; e < count; ++e) {
      GroupIconEntry entry = GroupIconEntry::Parse(&dir[6 + 14 * size_t(e)]);
      if (entry.id == 0) continue;
      ResourceLocation icon = module.IconAt(uint16_t(entry.id - 1));
      if (!icon.Found()) continue;
      uint64_t size = std::min<uint64_t>(icon.size, entry.bytesInRes ? entry.bytesInRes : icon.size);
      std::vector<uint8_t> image(static_cast<size_t>(size));
      if (!src.ReadAt(icon.position, image.data(), image.size())) continue;
      const size_t before = doc.Images.size();
      if (!AppendIconFile(doc, SingleImageIconFile(entry, image), "Icon " + std::to_string(g + 1), g + 1, file,
                          &budget)) {
        read.problem = "icon image " + std::to_string(first + e + 1) + ": " + ImageBudgetExceeded();
        return read;
      }
      for (size_t k = before; k < doc.Images.size(); ++k) doc.Images[k]->GroupIndex = first + e;
    }
  }
  return read;
}

// Why nothing was read of the chosen groups: the damage met, an icon number past the module's
// icons, or a module without icons.
std::string NothingReadReason(const ChosenGroupsRead& read, int chosen) {
  if (!read.problem.empty()) return read.problem + ".";
  if (read.groups > 0 && chosen >= read.groups)
    return "the file holds " + std::to_string(read.groups) + (read.groups == 1 ? " icon" : " icons") +
           " and there is no icon " + std::to_string(int64_t{chosen} + 1) + ".";
  return "it holds no icons.";
}

class TModuleFormat : public TFileFormat {
 public:
  std::string Name() const override { return "Module"; }
  std::string Description() const override { return "System files"; }
  std::vector<std::string> Extensions() const override { return ModuleExtensions(); }
  unsigned Capabilities() const override { return fcRead | fcMultiImage | fcIconGroups; }
  // Libraries of code count as libraries, programs as images.
  TMruList Mru(const std::string& file) const override {
    return UpperExtension(file) == ".DLL" ? mruLibraries : mruImages;
  }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file,
                         const TFormatReadRequest& request) const override {
    TFormatReadResult result;
    if (request.Indices.empty() || request.Indices[0] < 0) {
      // Every icon: the module loader, with its progress window and Stop.
      MessageService& messages = request.Messages != nullptr ? *request.Messages : Messages();
      ModuleLoadResult loaded = LoadIconsFromModule(doc, file, {-1}, messages);
      if (loaded.imagesRead == 0)
        throw Exception(
            UnableToOpen(file, loaded.problem.empty() ? std::string("it holds no icons.") : loaded.problem));
      // The loader has told the user through the message service already.
      result.Damaged = !loaded.problem.empty();
      result.Problem = loaded.problem;
    } else {
      const ChosenGroupsRead read = ReadChosenGroups(doc, file, request.Indices);
      if (doc.ImageCount() == 0) throw Exception(UnableToOpen(file, NothingReadReason(read, request.Indices[0])));
      result.Problem = read.problem;
      result.Damaged = !result.Problem.empty();
      if (result.Damaged) result.Warning = std::filesystem::path(file).filename().string() + ": " + result.Problem;
    }
    doc.DocKind = dkLibrary;
    doc.RenumberImages();
    if (doc.ImageCount() == 0) throw Exception(UnableToOpen(file, "it holds no icons."));
    result.ImagesRead = doc.ImageCount();
    return result;
  }
};

}  // namespace

std::unique_ptr<TFileFormat> MakeModuleFormat() { return std::make_unique<TModuleFormat>(); }

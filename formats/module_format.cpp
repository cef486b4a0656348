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

// Chosen icon groups: the groups' own images, read directly. Every icon of the module has a
// running number over all groups; writing an image back finds its place in the module by it.
// Returns why the read stopped early: a group naming one large image thousands of times
// spends the file's memory budget.
std::string ReadChosenGroups(TImageDocument& doc, const std::string& file, const std::vector<int>& indices) {
  TResourceFile module(file);
  TImageBudget budget;
  const int groups = module.CountGroupIcons();
  const ByteSource& src = module.Source();
  int number = 0;
  for (int g = 0; g < groups; ++g) {
    ResourceLocation group = module.GroupIconAt(g);
    if (!group.Found() || group.size < 6) continue;
    std::vector<uint8_t> dir(static_cast<size_t>(group.size));
    if (!src.ReadAt(group.position, dir.data(), dir.size())) continue;
    const int count = std::min<int>(GetU16(dir, 4), static_cast<int>((dir.size() - 6) / 14));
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
                          &budget))
        return "icon image " + std::to_string(first + e + 1) + ": " + ImageBudgetExceeded();
      for (size_t k = before; k < doc.Images.size(); ++k) doc.Images[k]->GroupIndex = first + e;
    }
  }
  return {};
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
      result.Problem = ReadChosenGroups(doc, file, request.Indices);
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

// Icon libraries (ICL, NIL, CUL): named icon groups of one or more images in a resource-only
// module.

#include <filesystem>

#include "formats/file_format.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/icon_library.h"
#include "formats/library_write_back.h"
#include "platform/binary_file.h"

namespace {

class TIconLibraryFormat : public TFileFormat {
 public:
  std::string Name() const override { return "ICL"; }
  std::string Description() const override { return "Icon Library (ICL)"; }
  std::vector<std::string> Extensions() const override { return {".ICL", ".NIL", ".CUL"}; }
  unsigned Capabilities() const override { return fcRead | fcWrite | fcMultiImage | fcIconGroups; }
  TMruList Mru(const std::string&) const override { return mruLibraries; }

  TFormatReadResult Read(TImageDocument& doc, const std::string& file,
                         const TFormatReadRequest& request) const override {
    LibraryList list;
    LibraryReadResult read = ReadLibraryList(file, list);
    if (!read.isLibrary) throw Exception(UnableToOpen(file, "it is not an icon library."));
    int ordinal = -1, lastGroup = INT32_MIN, number = 0;
    // The list holds the images' bytes; decoded they may take many times more.
    TImageBudget budget;
    for (const tLibRec& rec : list.Items) {
      ++number;
      if (rec.GroupId != lastGroup) {
        ++ordinal;
        lastGroup = rec.GroupId;
      }
      if (!IsChosenGroup(request.Indices, ordinal)) continue;
      const int before = doc.ImageCount();
      if (!AppendIconFile(doc, rec.Icon, rec.Name, rec.GroupId, file, &budget)) {
        read.problem = "Icon image " + std::to_string(number) + ": " + ImageBudgetExceeded();
        break;
      }
      // The list holds one record per icon resource in table order: the image remembers its
      // place, which a save of only some groups writes it back into.
      if (doc.ImageCount() > before) doc.Images.At(doc.ImageCount() - 1)->GroupIndex = number - 1;
    }
    doc.DocKind = dkLibrary;
    doc.RenumberImages();
    if (doc.ImageCount() == 0) throw Exception(UnableToOpen(file, "no icon could be read."));
    TFormatReadResult result{doc.ImageCount(), !read.problem.empty(), {}, read.problem};
    if (result.Damaged) result.Warning = std::filesystem::path(file).filename().string() + ": " + read.problem;
    return result;
  }

  void Write(TImageDocument& doc, const std::string& file) const override {
    // An icon or cursor file is one group of its images, whatever ids its images were given;
    // a library's images keep the groups they were read or made in.
    const bool oneGroup = doc.DocKind == dkIcon;
    std::vector<LibraryImage> images = EncodeLibraryImages(doc, oneGroup);
    WriteFileAtomically(file, BuildDocumentLibrary(images));
    if (oneGroup) {
      for (tMultiRec* r = doc.Images.Head(); r != nullptr; r = r->Next) r->GroupSize = r->Next ? 0 : doc.ImageCount();
    } else {
      SetDocumentLibraryGroupSizes(doc.Images);
    }
  }
};

}  // namespace

bool IsChosenGroup(const std::vector<int>& indices, int ordinal) {
  if (indices.empty() || indices[0] < 0) return true;
  // The list ascends and ends at the first entry that does not: the icon number given on the
  // command line comes as [N, 0, 0, ...], which names group N alone.
  int previous = -1;
  for (int i : indices) {
    if (i <= previous) break;
    if (i == ordinal) return true;
    previous = i;
  }
  return false;
}

bool AppendIconFile(TImageDocument& doc, const std::vector<uint8_t>& icon, const std::string& name, int id,
                    const std::string& caption, TImageBudget* budget) {
  TStandaloneFormatServices services;
  services.Paper = doc.Services().PaperColor();
  TImageDocument one(services);
  TIconReadResult r = LoadIconData(one, icon.data(), icon.size(), nullptr, caption);
  if (r.ImagesRead == 0) return true;
  if (budget != nullptr) {
    int64_t bytes = 0;
    for (const auto& img : one.Images) bytes += int64_t{img->Width} * img->Height * 4;
    if (!budget->Take(bytes)) return false;
  }
  // Taken over in one pass: removing head after head would move the rest each time.
  for (std::unique_ptr<tMultiRec>& img : one.Images.RemoveUnless([](const tMultiRec&, int) { return false; })) {
    img->Name = name.empty() ? "Untitled" : name;
    img->UniqueId = id;
    doc.Images.Append(std::move(img));
  }
  return true;
}

std::unique_ptr<TFileFormat> MakeIconLibraryFormat() { return std::make_unique<TIconLibraryFormat>(); }

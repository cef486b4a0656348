#include "commands/formats_bridge.h"

#include <filesystem>

#include "commands/document_file_types.h"
#include "common/message_boxes.h"
#include "editor/editor_host.h"
#include "formats/ani_format.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/icon_library.h"
#include "formats/module_icons.h"
#include "formats/resource_file.h"
#include "platform/binary_file.h"
#include "platform/messages.h"
// Qt headers last: their "slots" keyword would clash with the library layout's field name.
#include "commands/image_file_registration.h"
#include "editor/child_form.h"

namespace {

namespace fs = std::filesystem;

// The codecs' services over the tool box's paper colour.
struct Services : TStandaloneFormatServices {
  Services() { Paper = Host().Tools().PaperColor; }
};

std::string ShownName(const std::string& file) { return fs::path(file).filename().string(); }

// A damaged file keeps what was read; the user learns about it. Nothing read is an error.
void CheckRead(const TIconReadResult& result, const std::string& file) {
  if (result.ImagesRead == 0)
    throw Exception(result.Damaged ? result.Describe(ShownName(file))
                                   : "Unable to open " + ShownName(file) + ": no image found.");
  if (result.Damaged) AlertMessage("Error", result.Describe(ShownName(file)));
}

uint16_t GetU16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

void ReadIcon(const std::string& file, Document& doc, const std::vector<int>&) {
  Services services;
  TServicesScope scope(doc, services);
  CheckRead(LoadIconFile(doc, file), file);
  doc.DocKind = dkIcon;
}

void WriteIcon(Document& doc, const std::string& file) {
  Services services;
  TServicesScope scope(doc, services);
  WriteFileAtomically(file, EncodeIconOrCursorFile(doc, file));
}

void ReadAni(const std::string& file, Document& doc, const std::vector<int>&) {
  Services services;
  TServicesScope scope(doc, services);
  CheckRead(LoadAniFile(doc, file), file);
  doc.DocKind = dkAnimation;
}

void WriteAni(Document& doc, const std::string& file) {
  Services services;
  TServicesScope scope(doc, services);
  doc.DocKind = dkAnimation;
  WriteAniFile(doc, file);
}

// True when `ordinal` (0-based group) is among the chosen ones; -1 first means all.
bool Chosen(const std::vector<int>& indices, int ordinal) {
  if (indices.empty() || indices[0] < 0) return true;
  for (int i : indices) {
    if (i < 0) break;
    if (i == ordinal) return true;
  }
  return false;
}

// Adds the one image of a single-image icon file to the document.
void AddIconBytes(Document& doc, const std::vector<uint8_t>& icon, const std::string& name, int id,
                  const std::string& caption) {
  Services services;
  TImageDocument one(services);
  TIconReadResult r = LoadIconData(one, icon.data(), icon.size(), nullptr, caption);
  if (r.ImagesRead == 0) return;
  while (tMultiRec* head = one.Images.Head()) {
    std::unique_ptr<tMultiRec> img = one.Images.Remove(head);
    img->Name = name.empty() ? "Untitled" : name;
    img->UniqueId = id;
    doc.Images.Append(std::move(img));
  }
}

void ReadLibrary(const std::string& file, Document& doc, const std::vector<int>& indices) {
  LibraryList list;
  LibraryReadResult result = ReadLibraryList(file, list);
  if (!result.isLibrary) throw Exception("Unable to open " + ShownName(file) + ": it is not an icon library.");
  int ordinal = -1, lastGroup = INT32_MIN;
  for (const tLibRec& rec : list.Items) {
    if (rec.GroupId != lastGroup) {
      ++ordinal;
      lastGroup = rec.GroupId;
    }
    if (Chosen(indices, ordinal)) AddIconBytes(doc, rec.Icon, rec.Name, rec.GroupId, file);
  }
  doc.DocKind = dkLibrary;
  doc.RenumberImages();
  if (doc.ImageCount() == 0) throw Exception("Unable to open " + ShownName(file) + ": no icon could be read.");
  if (!result.problem.empty()) AlertMessage("Error", ShownName(file) + ": " + result.problem);
}

void WriteLibrary(Document& doc, const std::string& file) {
  std::vector<LibraryImage> images;
  int key = 0;
  for (const auto& img : doc.Images) {
    // Each icon is encoded on its own scratch document: the encoder leaves the record's hot
    // spot and palette in the document it is given.
    Services services;
    TImageDocument scratch(services);
    std::vector<uint8_t> icon = EncodeSingleIcon(scratch, "icon.ico", img.get());
    if (icon.size() < 22) throw Exception("An icon of the library could not be encoded.");
    const TIconEntryWords words = IconEntryWordsOf(img->Colors);
    LibraryImage li;
    li.data.assign(icon.begin() + 22, icon.end());
    li.width = img->Image.Width();
    li.height = img->Image.Height();
    li.colors = img->Colors;
    li.planes = words.Word1;
    li.bitCount = words.Word2;
    li.groupKey = key++;
    li.name = img->Name;
    images.push_back(std::move(li));
  }
  WriteFileAtomically(file, BuildDocumentLibrary(images));
}

void ReadModule(const std::string& file, Document& doc, const std::vector<int>& indices) {
  if (indices.empty() || indices[0] < 0) {
    // Every icon: the module loader, with its progress window and Stop.
    Services services;
    TServicesScope scope(doc, services);
    ModuleLoadResult result = LoadIconsFromModule(doc, file, {-1}, Messages());
    if (result.imagesRead == 0)
      throw Exception("Unable to open " + ShownName(file) + ": " +
                      (result.problem.empty() ? std::string("it holds no icons.") : result.problem));
    doc.DocKind = dkLibrary;
    doc.RenumberImages();
    return;
  }
  // Chosen icon groups ("file,N"): the groups' own images, read directly.
  TResourceFile module(file);
  const int groups = module.CountGroupIcons();
  const ByteSource& src = module.Source();
  // Every icon of the module has a running number over all groups; writing an image back
  // finds its place in the module by it.
  int number = 0;
  for (int g = 0; g < groups; ++g) {
    ResourceLocation group = module.GroupIconAt(g);
    if (!group.Found() || group.size < 6) continue;
    std::vector<uint8_t> dir(static_cast<size_t>(group.size));
    if (!src.ReadAt(group.position, dir.data(), dir.size())) continue;
    const int count = std::min<int>(GetU16(dir, 4), static_cast<int>((dir.size() - 6) / 14));
    const int first = number;
    number += count;
    if (!Chosen(indices, g)) continue;
    for (int e = 0; e < count; ++e) {
      GroupIconEntry entry = GroupIconEntry::Parse(&dir[6 + 14 * size_t(e)]);
      if (entry.id == 0) continue;
      ResourceLocation icon = module.IconAt(uint16_t(entry.id - 1));
      if (!icon.Found()) continue;
      uint64_t size = std::min<uint64_t>(icon.size, entry.bytesInRes ? entry.bytesInRes : icon.size);
      std::vector<uint8_t> image(static_cast<size_t>(size));
      if (!src.ReadAt(icon.position, image.data(), image.size())) continue;
      const size_t before = doc.Images.size();
      AddIconBytes(doc, SingleImageIconFile(entry, image), "Icon " + std::to_string(g + 1), g + 1, file);
      for (size_t k = before; k < doc.Images.size(); ++k) doc.Images[k]->GroupIndex = first + e;
    }
  }
  doc.DocKind = dkLibrary;
  doc.RenumberImages();
  if (doc.ImageCount() == 0) throw Exception("Unable to open " + ShownName(file) + ": it holds no icons.");
}

}  // namespace

void RegisterFormatCodecs() {
  TDocumentFileTypes& types = TDocumentFileTypes::Instance();
  types.Register({"Icon File (ICO)", {".ICO", ".CUR"}, mruImages, ReadIcon, WriteIcon});
  types.Register({"Animated Cursor (ANI)", {".ANI"}, mruImages, ReadAni, WriteAni});
  types.Register({"Icon Library (ICL)", {".ICL", ".NIL", ".CUL"}, mruLibraries, ReadLibrary, WriteLibrary});
  types.Register(
      {"System files", {".EXE", ".DLL", ".OCX", ".CPL", ".VBX", ".DRV", ".SKL"}, mruImages, ReadModule, nullptr});
}

void WriteIconsIntoModule(TChildForm& form, const std::vector<int>& indices) {
  form.FlattenLayers();
  form.doc.StoreCurrentImage();
  Services services;
  TServicesScope scope(form.doc, services);
  form.doc.FileName = form.Caption().toStdString();
  const MainSettings& main = SaveSettings();
  ModuleSaveSettings settings;
  settings.SavePrompt = main.SavePrompt;
  settings.SaveBackUp = main.SaveBackUp;
  settings.TempDir = main.TempDir;
  ModuleSaveSession session(settings, Messages());
  for (int i : indices) {
    // An image left as it was read needs no writing (and a compressed one could not be
    // written back at its stored size).
    if (i < 0 || i >= form.doc.ImageCount() || !form.doc.Images[static_cast<size_t>(i)]->Modified) continue;
    if (ReplaceIconInModule(form.doc, i, session)) form.doc.Images[static_cast<size_t>(i)]->Modified = false;
  }
  bool anyModified = false;
  for (const auto& img : form.doc.Images) anyModified = anyModified || img->Modified;
  form.doc.Modified = anyModified;
}

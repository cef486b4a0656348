#include "commands/formats_bridge.h"

#include <filesystem>

#include "commands/document_file_types.h"
#include "formats/module_icons.h"
#include "platform/messages.h"
#include "common/message_boxes.h"
#include "editor/editor_host.h"
#include "formats/ani_format.h"
#include "formats/format_services.h"
#include "formats/ico_format.h"
#include "formats/icon_library.h"
#include "formats/resource_file.h"
#include "platform/binary_file.h"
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
  if (result.ImagesRead == 0) throw Exception(result.Damaged ? result.Describe(ShownName(file))
                                                             : "Unable to open " + ShownName(file) + ": no image found.");
  if (result.Damaged) AlertMessage("Error", result.Describe(ShownName(file)));
}

void PutU16(std::vector<uint8_t>& b, size_t at, int v) {
  b[at] = uint8_t(v & 255);
  b[at + 1] = uint8_t((v >> 8) & 255);
}

uint16_t GetU16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

void ReadIcon(const std::string& file, Document& doc, const std::vector<int>&) {
  Services services;
  TImageDocument idoc(services);
  CheckRead(LoadIconFile(idoc, file), file);
  ImageDocumentToDocument(idoc, doc);
  doc.DocKind = dkIcon;
}

void WriteIcon(Document& doc, const std::string& file) {
  Services services;
  TImageDocument idoc(services);
  DocumentToImageDocument(doc, idoc);
  std::vector<uint8_t> bytes;
  if (TDocumentFileTypes::UpperExtension(file) == ".CUR") {
    if (idoc.Images.Count() == 1) {
      bytes = EncodeSingleIcon(idoc, file, idoc.Images.Head());
    } else {
      // A cursor file of several images: the icon layout with type 2 and every directory
      // entry carrying its image's hot spot.
      bytes = EncodeIconFile(idoc);
      PutU16(bytes, 2, 2);
      int i = 0;
      for (tMultiRec* r = idoc.Images.Head(); r; r = r->Next, ++i) {
        PutU16(bytes, 6 + 16 * i + 4, r->HotSpotX);
        PutU16(bytes, 6 + 16 * i + 6, r->HotSpotY);
      }
    }
  } else {
    bytes = EncodeIconFile(idoc);
  }
  WriteFileAtomically(file, bytes);
}

void ReadAni(const std::string& file, Document& doc, const std::vector<int>&) {
  Services services;
  TImageDocument idoc(services);
  CheckRead(LoadAniFile(idoc, file), file);
  ImageDocumentToDocument(idoc, doc);
  doc.DocKind = dkAnimation;
}

void WriteAni(Document& doc, const std::string& file) {
  Services services;
  TImageDocument idoc(services);
  DocumentToImageDocument(doc, idoc);
  idoc.DocKind = dkAnimation;
  WriteAniFile(idoc, file);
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
  TImageDocument tmp(services);
  TIconReadResult r = LoadIconData(tmp, icon.data(), icon.size(), nullptr, caption);
  if (r.ImagesRead == 0 || !tmp.Images.Head()) return;
  Document one;
  ImageDocumentToDocument(tmp, one);
  for (auto& img : one.Images) {
    img->Name = name.empty() ? "Untitled" : name;
    img->UniqueId = id;
    doc.Images.push_back(std::move(img));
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
  for (auto& img : doc.Images) {
    Services services;
    TImageDocument tmp(services);
    Document one;
    DocImage& copy = one.AddImage(img->Image.Width(), img->Image.Height(), img->Colors);
    copy.Image.Assign(img->Image);
    copy.Palette = img->Palette;
    DocumentToImageDocument(one, tmp);
    std::vector<uint8_t> icon = EncodeSingleIcon(tmp, "icon.ico", tmp.Images.Head());
    if (icon.size() < 22) throw Exception("An icon of the library could not be encoded.");
    LibraryImage li;
    li.data.assign(icon.begin() + 22, icon.end());
    li.width = img->Image.Width();
    li.height = img->Image.Height();
    li.colors = img->Colors;
    li.planes = GetU16(icon, 6 + 4);
    li.bitCount = GetU16(icon, 6 + 6);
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
    TImageDocument idoc(services);
    ModuleLoadResult result = LoadIconsFromModule(idoc, file, {-1}, Messages());
    if (result.imagesRead == 0)
      throw Exception("Unable to open " + ShownName(file) + ": " +
                      (result.problem.empty() ? std::string("it holds no icons.") : result.problem));
    ImageDocumentToDocument(idoc, doc);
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

void ImageDocumentToDocument(TImageDocument& from, Document& to) {
  to.DocKind = TDocKind(from.DocKind);
  to.DocPalette = from.DocPalette;
  to.HotSpotX = from.HotSpotX;
  to.HotSpotY = from.HotSpotY;
  to.AnimTitle = from.AnimTitle;
  to.AnimAuthor = from.AnimAuthor;
  for (tMultiRec* r = from.Images.Head(); r; r = r->Next) {
    DocImage& img = to.AddImage(r->Image.Width(), r->Image.Height(), r->Colors);
    img.Image.Assign(r->Image);
    img.Image.OnChange = nullptr;
    img.Palette = r->Palette;
    img.Delay = r->Delay;
    img.HotSpotX = r->HotSpotX;
    img.HotSpotY = r->HotSpotY;
    img.Name = r->Name;
    img.UniqueId = r->UniqueId;
    img.GroupIndex = r->GroupIndex;
    img.Modified = r->Modified != 0;
  }
}

void DocumentToImageDocument(const Document& from, TImageDocument& to) {
  to.Images.Clear();
  to.DocKind = TDocKind(from.DocKind);
  to.DocPalette = from.DocPalette;
  to.HotSpotX = from.HotSpotX;
  to.HotSpotY = from.HotSpotY;
  to.AnimTitle = from.AnimTitle;
  to.AnimAuthor = from.AnimAuthor;
  for (const auto& img : from.Images) {
    std::unique_ptr<tMultiRec> rec = to.MakeRecord(img->Image.Width(), img->Image.Height(), img->Colors);
    rec->Image.Assign(img->Image);
    rec->Image.OnChange = nullptr;
    rec->Palette = img->Palette;
    rec->Delay = img->Delay;
    rec->HotSpotX = img->HotSpotX;
    rec->HotSpotY = img->HotSpotY;
    rec->Name = img->Name;
    rec->UniqueId = img->UniqueId;
    rec->GroupIndex = img->GroupIndex;
    rec->Modified = img->Modified ? 1 : 0;
    to.Images.Append(std::move(rec));
  }
  to.ImageCount = to.Images.Count();
  to.RenumberImages();
  to.CurrentIndex = from.CurrentIndex();
  if (tMultiRec* head = to.Images.Head()) {
    to.CurrentWidth = head->Image.Width();
    to.CurrentHeight = head->Image.Height();
    to.DepthIndex = DepthIndexOf(head->Colors);
  }
}

void RegisterFormatCodecs() {
  TDocumentFileTypes& types = TDocumentFileTypes::Instance();
  types.Register({"Icon File (ICO)", {".ICO", ".CUR"}, mruImages, ReadIcon, WriteIcon});
  types.Register({"Animated Cursor (ANI)", {".ANI"}, mruImages, ReadAni, WriteAni});
  types.Register({"Icon Library (ICL)", {".ICL", ".NIL", ".CUL"}, mruLibraries, ReadLibrary, WriteLibrary});
  types.Register({"System files", {".EXE", ".DLL", ".OCX", ".CPL", ".VBX", ".DRV", ".SKL"}, mruImages, ReadModule, nullptr});
}

void WriteIconsIntoModule(TChildForm& form, const std::vector<int>& indices) {
  form.FlattenLayers();
  form.doc.StoreCurrentImage();
  Services services;
  TImageDocument idoc(services);
  DocumentToImageDocument(form.doc, idoc);
  idoc.Caption = form.Caption().toStdString();
  // The codec stores the canvas into the current image before writing: give it that image.
  if (tMultiRec* current = idoc.Images.At(idoc.CurrentIndex)) idoc.Canvas.Assign(current->Image);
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
    if (ReplaceIconInModule(idoc, i, session)) form.doc.Images[static_cast<size_t>(i)]->Modified = false;
  }
  bool anyModified = false;
  for (const auto& img : form.doc.Images) anyModified = anyModified || img->Modified;
  form.doc.Modified = anyModified;
}

#include "formats/open_document.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>

#include "formats/decoded_image.h"
#include "formats/format_registry.h"
#include "formats/module_icons.h"
#include "formats/pick_icons.h"
#include "platform/errors.h"
#include "platform/messages.h"

namespace {

bool InList(const std::string& ext, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* e) { return ext == e; });
}

[[noreturn]] void NotInThisVersion(const std::string& file, const std::string& what) {
  throw Exception("Unable to open " + std::filesystem::path(file).filename().string() + ": " + what +
                  " cannot be opened in this version.");
}

// The small text and wireless formats keep their reader whatever their first bytes are.
bool OwnsItsBytes(const std::string& ext) { return InList(ext, {".WBMP", ".TXT", ".DIE", ".XPM", ".XBM"}); }

// The format the file's name and first bytes choose, before its content has a say: icons and
// OS/2 bitmap arrays share names, and an icon that begins with "BM" is a bitmap in disguise.
const TFileFormat& RouteFile(const std::string& file, bool& library, bool& disguised) {
  const TFormatRegistry& registry = TFormatRegistry::Instance();
  const std::string ext = UpperExtension(file);

  const TFileFormat* named = registry.ForFile(file);
  library = named != nullptr && named->Can(fcIconGroups);
  bool os2 = false;
  disguised = false;
  if (!library && ext != ".ANI") {
    std::vector<uint8_t> head;
    try {
      head = ReadFileHead(file, 2);
    } catch (const std::exception&) {
      // Unreadable: the reader its name chooses says why.
    }
    const bool startsWith = head.size() == 2;
    if (startsWith && head[0] == 'B' && head[1] == 'A' && !OwnsItsBytes(ext)) {
      os2 = true;
    } else if ((ext == ".ICO" || ext == ".CUR") && startsWith && head[0] == 'B' && head[1] == 'M') {
      disguised = true;
    }
  }
  const TFileFormat* format = os2 ? registry.ForExtension(".OS2") : disguised ? registry.ForExtension(".BMP") : named;
  if (format == nullptr || !format->Can(fcRead)) {
    if (os2) NotInThisVersion(file, "OS/2 icons");
    if (OwnsItsBytes(ext)) NotInThisVersion(file, ext.substr(1) + " icons");
    if (library) NotInThisVersion(file, "icon libraries and executables");
    NotInThisVersion(file, "files of this kind");
  }
  return *format;
}

// The images the chooser picked: positions over every image of the file, which the module
// loader takes as they are (the format's own Read counts icon groups instead).
TFormatReadResult ReadChosenIcons(TImageDocument& doc, const std::string& file, const std::vector<int>& chosen,
                                  MessageService& messages) {
  // The loader tells the user of a partial read itself.
  const ModuleLoadResult loaded = LoadIconsFromModule(doc, file, chosen, messages);
  if (loaded.imagesRead == 0)
    throw Exception(UnableToOpen(file, loaded.problem.empty() ? std::string("it holds no icons.") : loaded.problem));
  TFormatReadResult result;
  result.ImagesRead = loaded.imagesRead;
  result.Damaged = !loaded.problem.empty();
  result.Problem = loaded.problem;
  return result;
}

}  // namespace

bool GoesToImportWindow(const TFileFormat& format, const std::string& file) {
  const std::string ext = UpperExtension(file);
  return format.Can(fcPicture) || ext == ".DICOM" || ext == ".AVI";
}

TOpenResult OpenDocumentFile(TImageDocument& doc, const std::string& file, const TOpenRequest& request) {
  MessageService& messages = request.Messages != nullptr ? *request.Messages : Messages();
  bool library = false, disguised = false;
  const TFileFormat& routed = RouteFile(file, library, disguised);
  TOpenResult result;
  if (const TFileFormat* named = TFormatRegistry::Instance().ForFile(file)) result.Mru = named->Mru(file);

  if (request.Importer != nullptr && (disguised || GoesToImportWindow(routed, file))) {
    result.Format = &routed;
    result.Imported = request.Importer->ImportPicture(file, routed, disguised);
    result.Cancelled = !result.Imported;
    return result;
  }

  const bool nothingChosen = request.Indices.empty() || request.Indices[0] < 0;
  if (library && nothingChosen && request.Chooser != nullptr && HasPickableIcons(file)) {
    const std::vector<int> chosen = request.Chooser->ChooseIcons(file);
    if (chosen.empty()) {
      result.Cancelled = true;
      return result;
    }
    result.Read = ReadChosenIcons(doc, file, chosen, messages);
    result.Format = &routed;
  } else {
    TFormatReadRequest read;
    read.Indices = request.Indices;
    read.Messages = &messages;
    result.Read = TFormatRegistry::Instance().Read(routed, doc, file, read, &result.Format);
  }
  if (doc.ImageCount() == 0)
    throw Exception("Unable to open " + std::filesystem::path(file).filename().string() + ": the file holds no image.");
  if (!result.Read.Warning.empty()) messages.Alert(result.Read.Damaged ? "Error" : "Information", result.Read.Warning);
  return result;
}

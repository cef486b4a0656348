#include "tests/tools/tess_files.h"

#include "formats/format_registry.h"
#include "formats/os2_icon_format.h"
#include "platform/messages.h"

namespace {

// The format of a file by its extension, with the ability asked for.
const TFileFormat& FormatOf(const std::string& path, TFormatCapability ability, const char* what) {
  const TFileFormat* format = TFormatRegistry::Instance().ForFile(path);
  if (format == nullptr || !format->Can(ability)) throw Exception(std::string("no ") + what + " for " + path);
  return *format;
}

// As the open command: a file that begins with "BA" is an OS/2 bitmap array unless its name
// says it is one of the text formats, a wireless bitmap or an icon library.
bool IsOs2Routed(const std::string& path) {
  const std::string ext = UpperExtension(path);
  for (const char* own : {".WBMP", ".TXT", ".DIE", ".XPM", ".XBM", ".ANI"})
    if (ext == own) return false;
  const TFileFormat* named = TFormatRegistry::Instance().ForFile(path);
  if (named != nullptr && named->Can(fcIconGroups)) return false;
  return IsOs2BitmapArrayFile(path);
}

}  // namespace

void ReadImageFile(TImageDocument& doc, const std::string& path) {
  // Every image: the "all" choice of the group picker. The message service collects what would
  // be shown; a partial read is an error here.
  ScriptedMessages messages;
  TFormatReadRequest request;
  request.Messages = &messages;
  const TFileFormat* os2 = TFormatRegistry::Instance().ForExtension(".OS2");
  const TFileFormat& format = IsOs2Routed(path) && os2 != nullptr ? *os2 : FormatOf(path, fcRead, "reader");
  const TFormatReadResult result = format.Read(doc, path, request);
  if (result.Damaged) throw Exception(result.Problem.empty() ? "the file was not read completely" : result.Problem);
}

void WriteImageFile(TImageDocument& doc, const std::string& path) {
  FormatOf(path, fcWrite, "writer").Write(doc, path);
}

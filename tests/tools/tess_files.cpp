#include "tests/tools/tess_files.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "formats/format_registry.h"
#include "formats/open_document.h"
#include "platform/binary_file.h"
#include "platform/messages.h"

namespace {

// The format of a file by its extension, with the ability asked for.
const TFileFormat& FormatOf(const std::string& path, TFormatCapability ability, const char* what) {
  const TFileFormat* format = TFormatRegistry::Instance().ForFile(path);
  if (format == nullptr || !format->Can(ability)) throw Exception(std::string("no ") + what + " for " + path);
  return *format;
}

}  // namespace

std::string ReadImageFile(TImageDocument& doc, const std::string& path) {
  // The open command's road with every image: the "all" choice of the group picker. The
  // message service collects what would be shown; a partial read is an error here, while what
  // the editor only tells of a file read whole goes back to the caller.
  ScriptedMessages messages;
  TOpenRequest request;
  request.Messages = &messages;
  const TOpenResult opened = OpenDocumentFile(doc, path, request);
  if (opened.Read.Damaged)
    throw Exception(opened.Read.Problem.empty() ? "the file was not read completely" : opened.Read.Problem);
  return opened.Read.Warning;
}

void PrintReadNote(const char* tool, const std::string& note) {
  if (!note.empty()) std::fprintf(stderr, "%s: note: %s\n", tool, note.c_str());
}

void ReadImageFileNoting(TImageDocument& doc, const std::string& path, const char* tool) {
  PrintReadNote(tool, ReadImageFile(doc, path));
}

void RefuseReadOnlyTarget(const std::string& path) {
  if (IsReadOnlyFile(path)) throw Exception(path + ": the file is read-only and was not replaced");
}

void WriteImageFile(TImageDocument& doc, const std::string& path) {
  RefuseReadOnlyTarget(path);
  FormatOf(path, fcWrite, "writer").Write(doc, path);
}

void RunSiblingProgram(const std::string& name, char** argv) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) throw Exception("cannot find this program's own folder");
  self[n] = 0;
  std::string helper(self);
  helper = helper.substr(0, helper.rfind('/') + 1) + name;
  execv(helper.c_str(), argv);
  throw Exception("cannot run " + helper + ": " + std::strerror(errno));
}

// tess-roundtrip IN OUT      read IN into one document, write it to OUT
// tess-roundtrip --list IN   one line per image: index (from 0) width height colour-code hot-spot-x
//                            hot-spot-y, and for animations the step's rate (1/60 s)
//
// Readers are chosen by IN's extension as the open command chooses them, writers by OUT's
// extension as Save does, both from the format registry. Executables (.exe, .dll, ...) and
// icon libraries (.icl, .nil, .cul) are read with every image chosen; OUT ending in .icl, .nil
// or .cul writes an icon library.
// Exit status 0 on success, 1 with the error on standard error.

#include <cstdio>
#include <exception>
#include <string>

#include "formats/format_registry.h"
#include "formats/format_services.h"
#include "platform/messages.h"

namespace {

// The format of a file by its extension, with the ability asked for.
const TFileFormat& FormatOf(const std::string& path, TFormatCapability ability, const char* what) {
  const TFileFormat* format = TFormatRegistry::Instance().ForFile(path);
  if (format == nullptr || !format->Can(ability)) throw Exception(std::string("no ") + what + " for " + path);
  return *format;
}

// Every image: the "all" choice of the group picker. The message service collects what would
// be shown; a partial read is an error here.
void Read(TImageDocument& doc, const std::string& path) {
  ScriptedMessages messages;
  TFormatReadRequest request;
  request.Messages = &messages;
  const TFormatReadResult result = FormatOf(path, fcRead, "reader").Read(doc, path, request);
  if (result.Damaged) throw Exception(result.Problem.empty() ? "the file was not read completely" : result.Problem);
}

int List(const std::string& path) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  Read(doc, path);
  int index = 0;
  for (tMultiRec* r = doc.Images.Head(); r != nullptr; r = r->Next) {
    std::printf("%d %d %d %d %d %d", index++, r->Image.Width(), r->Image.Height(), r->Colors, r->HotSpotX, r->HotSpotY);
    if (doc.DocKind == dkAnimation) std::printf(" %d", r->Delay);
    std::printf("\n");
  }
  return 0;
}

int Convert(const std::string& in, const std::string& out) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  Read(doc, in);
  FormatOf(out, fcWrite, "writer").Write(doc, out);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--list") return List(argv[2]);
    if (argc == 3) return Convert(argv[1], argv[2]);
    std::fprintf(stderr, "usage: tess-roundtrip IN OUT | tess-roundtrip --list IN\n");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tess-roundtrip: %s\n", e.what());
    return 1;
  }
}

// tess-roundtrip IN OUT      read IN into one document, write it to OUT
// tess-roundtrip --list IN   one line per image: index (from 0) width height colour-code hot-spot-x
//                            hot-spot-y, and for animations the step's rate (1/60 s)
//
// IN is read on the open command's own road (by extension, then by content where the name
// lies), OUT is written by the format registry's writer of its extension; pictures go through the
// routine Save writes them with (WritePictureFile), answered as a save that asks nothing: what is
// transparent (alpha 0, and an icon's pixels that invert the screen) stays transparent in a GIF,
// PNG, TIFF or TGA, opaque paper-coloured pixels stay opaque. The paper colour is white (the
// stand-alone services' own; the editor's is a preference). Executables (.exe, .dll, ...)
// and icon libraries (.icl, .nil, .cul) are read with every image chosen; OUT ending in .icl, .nil or .cul writes an
// icon library. The writers' questions are answered Yes (XPM: hexadecimal colours); --no before IN answers them No
// (XPM: colour names). --transparent before IN writes OUT with the transparent PNG writer: white (the paper colour)
// fully transparent.
// tess-roundtrip --convert [key=value...] TYPE DEST FILE...   the group conversion: see convert_command.h
// Files that begin with "BA" are read as OS/2 icons as the open command reads them. Exit status 0 on
// success, 1 with the error on standard error. A file read only in part (damaged or cut short) is such
// an error; what the editor only tells of a file read whole (a GIF without its end mark) is printed as
// "tess-roundtrip: note: <file>: <note>" on standard error, and the run goes on.
// IN may also be scan:DEVICE (one page of a SANE device, its default options) or screen:desktop
// (the X display), made into a document as the Edit answer of the import window makes it.
// A read-only OUT (no write permission bit) is not replaced: exit 1, as the editor's save
// when its question is answered No.
//
// Reading and writing files needs only the format library, so this program links nothing else
// and starts as a small command-line tool does. Scanning, screen capture and --convert go
// through the command layer (and with it Qt's window libraries): for those this program hands
// its arguments to tess-roundtrip-commands, built beside it, in the same process.

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "formats/format_services.h"
#include "platform/errors.h"
#include "platform/imageio/png_writer.h"
#include "tests/tools/tess_files.h"

namespace {

// Reads IN as ReadImageFile does, printing its note.
void ReadNoting(TImageDocument& doc, const std::string& path) { ReadImageFileNoting(doc, path, "tess-roundtrip"); }

int List(const std::string& path) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  doc.KeepsCanvas = false;
  ReadNoting(doc, path);
  int index = 0;
  for (tMultiRec* r = doc.Images.Head(); r != nullptr; r = r->Next) {
    std::printf("%d %d %d %d %d %d", index++, r->Image.Width(), r->Image.Height(), r->Colors, r->HotSpotX, r->HotSpotY);
    if (doc.DocKind == dkAnimation) std::printf(" %d", r->Delay);
    std::printf("\n");
  }
  return 0;
}

// Whether a source is acquired (a scanner page or the desktop) rather than read from a file.
bool IsAcquiredSource(const std::string& in) { return in.rfind("scan:", 0) == 0 || in == "screen:desktop"; }

int Convert(const std::string& in, const std::string& out, bool answer) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  // Nothing is shown: the writers take the images themselves, and a large picture is held
  // once instead of twice.
  doc.KeepsCanvas = false;
  ReadNoting(doc, in);
  services.Answer = answer;
  WriteImageFile(doc, out);
  return 0;
}

int WriteTransparentPng(const std::string& in, const std::string& out) {
  TStandaloneFormatServices services;
  TImageDocument doc(services);
  ReadNoting(doc, in);
  RefuseReadOnlyTarget(out);
  const TBitmap32& picture = doc.Canvas;
  ImageFrame frame(picture.Width(), picture.Height());
  std::copy(picture.Bits(), picture.Bits() + frame.pixels.size(), frame.pixels.begin());
  WritePngFile(out, frame, services.Paper);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 2 && std::string(argv[1]) == "--convert") RunSiblingProgram("tess-roundtrip-commands", argv);
    if ((argc == 3 && IsAcquiredSource(argv[1])) ||
        (argc == 4 && std::string(argv[1]) == "--no" && IsAcquiredSource(argv[2])))
      RunSiblingProgram("tess-roundtrip-commands", argv);
    if (argc == 3 && std::string(argv[1]) == "--list") return List(argv[2]);
    if (argc == 3) return Convert(argv[1], argv[2], true);
    if (argc == 4 && std::string(argv[1]) == "--no") return Convert(argv[2], argv[3], false);
    if (argc == 4 && std::string(argv[1]) == "--transparent") return WriteTransparentPng(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: tess-roundtrip [--no|--transparent] IN OUT | tess-roundtrip --list IN | "
                 "tess-roundtrip --convert [key=value...] TYPE DEST FILE...\n");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tess-roundtrip: %s\n", e.what());
    return 1;
  }
}

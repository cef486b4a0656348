#include "tests/tools/tess_files.h"

#include <algorithm>
#include <cctype>

#include "formats/ani_format.h"
#include "formats/ico_format.h"
#include "formats/imageio_bridge.h"
#include "formats/module_icons.h"
#include "platform/messages.h"

namespace {

std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

using ReadFunction = TIconReadResult (*)(TImageDocument&, const std::string&);
using WriteFunction = void (*)(TImageDocument&, const std::string&);

TIconReadResult ReadIcon(TImageDocument& doc, const std::string& path) { return LoadIconFile(doc, path); }

// A document of one image is saved as a one-image file (a cursor keeps its hot spot), several
// images as a multi-image icon.
void WriteIcon(TImageDocument& doc, const std::string& path) {
  if (doc.Images.Count() == 1) {
    WriteSingleIcon(doc, path, doc.Images.Head());
    doc.Modified = false;
  } else {
    WriteIconFile(doc, path);
  }
}

// Every image of an executable or a library, as the picker's "all" choice reads them. The
// message service collects what would be shown; a partial read is an error here.
TIconReadResult ReadModule(TImageDocument& doc, const std::string& path) {
  ScriptedMessages messages;
  const ModuleLoadResult loaded = LoadIconsFromModule(doc, path, {-1}, messages);
  TIconReadResult result;
  result.ImagesInFile = loaded.imagesOffered;
  result.ImagesRead = loaded.imagesRead;
  if (!loaded.problem.empty() || loaded.imagesRead == 0) {
    result.Damaged = true;
    result.Error = loaded.problem.empty() ? "the file holds no icons" : loaded.problem;
  }
  return result;
}

void WriteLibrary(TImageDocument& doc, const std::string& path) {
  ScriptedMessages messages;
  if (!WriteIconLibrary(doc, path, {}, messages))
    throw Exception(messages.alerts.empty() ? "the library was not written" : messages.alerts.back().text);
}

struct FileType {
  const char* extension;
  ReadFunction read;
  WriteFunction write;
};

// Raster pictures through the image I/O layer; a GIF of several frames is an animation.
TIconReadResult ReadRaster(TImageDocument& doc, const std::string& path) {
  ReadRasterDocument(doc, path);
  TIconReadResult result;
  result.ImagesInFile = result.ImagesRead = doc.Images.Count();
  return result;
}

const FileType kTypes[] = {
    {".ico", ReadIcon, WriteIcon},
    {".cur", ReadIcon, WriteIcon},
    {".ani", LoadAniFile, WriteAniFile},
    {".icl", ReadModule, WriteLibrary},
    {".cul", ReadModule, WriteLibrary},
    {".nil", ReadModule, nullptr},
    {".exe", ReadModule, nullptr},
    {".dll", ReadModule, nullptr},
    {".cpl", ReadModule, nullptr},
    {".vbx", ReadModule, nullptr},
    {".ocx", ReadModule, nullptr},
    {".drv", ReadModule, nullptr},
    {".skl", ReadModule, nullptr},
    {".bmp", ReadRaster, WriteRasterDocument},
    {".dib", ReadRaster, WriteRasterDocument},
    {".rle", ReadRaster, WriteRasterDocument},
    {".png", ReadRaster, WriteRasterDocument},
    {".jpg", ReadRaster, WriteRasterDocument},
    {".jpeg", ReadRaster, WriteRasterDocument},
    {".gif", ReadRaster, WriteRasterDocument},
    {".tif", ReadRaster, WriteRasterDocument},
    {".tiff", ReadRaster, WriteRasterDocument},
    {".pcx", ReadRaster, WriteRasterDocument},
    {".tga", ReadRaster, WriteRasterDocument},
    {".pbm", ReadRaster, WriteRasterDocument},
    {".pgm", ReadRaster, WriteRasterDocument},
    {".ppm", ReadRaster, WriteRasterDocument},
    {".wmf", nullptr, WriteRasterDocument},
    {".emf", nullptr, WriteRasterDocument},
};

const FileType* TypeOf(const std::string& path) {
  const std::string ext = Extension(path);
  for (const FileType& t : kTypes)
    if (ext == t.extension) return &t;
  return nullptr;
}

}  // namespace

void ReadImageFile(TImageDocument& doc, const std::string& path) {
  const FileType* type = TypeOf(path);
  if (type == nullptr || type->read == nullptr) throw Exception("no reader for " + path);
  TIconReadResult result = type->read(doc, path);
  if (result.Damaged) throw Exception(result.Describe(path));
}

void WriteImageFile(TImageDocument& doc, const std::string& path) {
  const FileType* type = TypeOf(path);
  if (type == nullptr || type->write == nullptr) throw Exception("no writer for " + path);
  type->write(doc, path);
}

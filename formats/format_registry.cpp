#include "formats/format_registry.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "formats/decoded_image.h"

std::unique_ptr<TFileFormat> MakeRasterFormat(const std::string& name);

#define FILE_FORMAT(name) std::unique_ptr<TFileFormat> Make##name();
#define RASTER_FORMATS()
#include "formats/format_list.inc"
#undef FILE_FORMAT
#undef RASTER_FORMATS

TFormatRegistry& TFormatRegistry::Instance() {
  static TFormatRegistry registry = [] {
    TFormatRegistry r;
#define FILE_FORMAT(name) r.Add(Make##name());
#define RASTER_FORMATS() \
  for (const ImageFileType& type : ImageFileTypes()) r.Add(MakeRasterFormat(type.name));
#include "formats/format_list.inc"
#undef FILE_FORMAT
#undef RASTER_FORMATS
    return r;
  }();
  return registry;
}

const TFileFormat* TFormatRegistry::Add(std::unique_ptr<TFileFormat> format) {
  if (!format) return nullptr;
  formats_.push_back(std::move(format));
  return formats_.back().get();
}

std::unique_ptr<TFileFormat> TFormatRegistry::Remove(const TFileFormat* format) {
  auto it = std::find_if(formats_.begin(), formats_.end(), [&](const auto& f) { return f.get() == format; });
  if (it == formats_.end()) return nullptr;
  std::unique_ptr<TFileFormat> taken = std::move(*it);
  formats_.erase(it);
  return taken;
}

const TFileFormat* TFormatRegistry::ForExtension(const std::string& extension) const {
  std::string upper = UpperExtension(extension);
  if (upper.empty()) return nullptr;
  for (auto it = formats_.rbegin(); it != formats_.rend(); ++it)
    if ((*it)->HasExtension(upper)) return it->get();
  return nullptr;
}

const TFileFormat* TFormatRegistry::ForFile(const std::string& file) const { return ForExtension(file); }

namespace {

struct TSignature {
  const char* bytes;
  size_t length;
  size_t offset;
  const char* extension;
};

// Signatures that cannot be mistaken for the start of another format's file.
constexpr TSignature kSignatures[] = {
    {"\x89PNG\r\n\x1a\n", 8, 0, ".PNG"},
    {"GIF87a", 6, 0, ".GIF"},
    {"GIF89a", 6, 0, ".GIF"},
    {"\xff\xd8\xff", 3, 0, ".JPG"},
    {"II*\0", 4, 0, ".TIF"},
    {"MM\0*", 4, 0, ".TIF"},
    {"\0\0\1\0", 4, 0, ".ICO"},
    {"\0\0\2\0", 4, 0, ".CUR"},
    {"ACON", 4, 8, ".ANI"},
    {"BM", 2, 0, ".BMP"},
};

bool Matches(const TSignature& s, const uint8_t* data, size_t size) {
  return size >= s.offset + s.length && std::memcmp(data + s.offset, s.bytes, s.length) == 0;
}

}  // namespace

const TFileFormat* TFormatRegistry::ForContent(const uint8_t* data, size_t size) const {
  for (const TSignature& s : kSignatures)
    if (Matches(s, data, size)) {
      if (s.offset > 0 && std::memcmp(data, "RIFF", 4) != 0) continue;
      return ForExtension(s.extension);
    }
  return nullptr;
}

bool TFormatRegistry::HasSignature(const TFileFormat& format) const {
  for (const TSignature& s : kSignatures)
    if (ForExtension(s.extension) == &format) return true;
  return false;
}

namespace {

// Enough of a file's start for every signature.
constexpr int64_t kSignatureBytes = 16;

// Takes out what a refused reader appended, so that the next one starts from the same list.
void DropImagesAfter(TImageDocument& doc, int count) {
  while (doc.Images.Count() > count) doc.Images.Remove(doc.Images.At(doc.Images.Count() - 1));
}

}  // namespace

TFormatReadResult TFormatRegistry::Read(const TFileFormat& byExtension, TImageDocument& doc, const std::string& file,
                                        const TFormatReadRequest& request, const TFileFormat** reader) const {
  const TFileFormat* byContent = nullptr;
  try {
    const std::vector<uint8_t> head = ReadFileHead(file, kSignatureBytes);
    byContent = ForContent(head.data(), head.size());
  } catch (const std::exception&) {
    // An unreadable file: the extension's reader says why.
  }
  const int before = doc.ImageCount();
  auto readWith = [&](const TFileFormat& format) {
    DropImagesAfter(doc, before);
    TFormatReadResult result = format.Read(doc, file, request);
    if (reader != nullptr) *reader = &format;
    return result;
  };
  if (byContent == nullptr || byContent == &byExtension || !byContent->Can(fcRead)) return readWith(byExtension);

  if (HasSignature(byExtension)) {
    // The extension's format has signatures of its own and these bytes carry none of them:
    // its reader could only give a damaged result. Its error is still the one the user sees
    // when the other reader refuses the bytes too.
    try {
      return readWith(*byContent);
    } catch (const std::exception&) {
      return readWith(byExtension);
    }
  }
  // Formats without a signature (TGA, XPM, medical headers...) may begin with anything, also
  // with bytes that look like another format's start: their own reader goes first.
  std::exception_ptr refused;
  try {
    TFormatReadResult result = readWith(byExtension);
    if (!result.Damaged) return result;
  } catch (const std::exception&) {
    refused = std::current_exception();
  }
  try {
    return readWith(*byContent);
  } catch (const std::exception&) {
    // Neither reads the bytes whole: the extension's answer stands.
  }
  if (refused) {
    DropImagesAfter(doc, before);
    std::rethrow_exception(refused);
  }
  return readWith(byExtension);
}

std::string TFormatRegistry::Filter(unsigned capabilities) const {
  std::string filter;
  for (const auto& format : formats_) {
    if (!format->Can(capabilities)) continue;
    std::string patterns;
    for (const std::string& ext : format->Extensions()) patterns += (patterns.empty() ? "*" : ";*") + ext;
    filter += (filter.empty() ? "" : "|") + format->Description() + "|" + patterns;
  }
  return filter;
}

const std::vector<std::string>& ModuleExtensions() {
  static const std::vector<std::string> extensions = {".EXE", ".DLL", ".OCX", ".CPL", ".VBX", ".DRV", ".SKL"};
  return extensions;
}

bool IsModuleFile(const std::string& file) {
  const std::string ext = UpperExtension(file);
  return std::find(ModuleExtensions().begin(), ModuleExtensions().end(), ext) != ModuleExtensions().end();
}

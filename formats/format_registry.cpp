#include "formats/format_registry.h"

#include <algorithm>
#include <cstring>

#include "platform/binary_file.h"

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

TFormatReadResult TFormatRegistry::Read(const TFileFormat& byExtension, TImageDocument& doc, const std::string& file,
                                        const TFormatReadRequest& request) const {
  try {
    return byExtension.Read(doc, file, request);
  } catch (const std::exception&) {
    const TFileFormat* byContent = nullptr;
    try {
      const std::vector<uint8_t> bytes = ReadFileBytes(file);
      byContent = ForContent(bytes.data(), bytes.size());
    } catch (const std::exception&) {
      // An unreadable file: the first reader's error says so.
    }
    if (byContent == nullptr || byContent == &byExtension || !byContent->Can(fcRead)) throw;
    return byContent->Read(doc, file, request);
  }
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

#include "formats/format_registry.h"

#include <algorithm>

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

/*
 * Keeps the file type rows in one table shared by the whole program. Registering strips the new
 * row's extensions from older rows, so the newest owner answers a lookup.
 */
#include "commands/document_file_types.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

TDocumentFileTypes& TDocumentFileTypes::Instance() {
  static TDocumentFileTypes types;
  return types;
}

std::string TDocumentFileTypes::UpperExtension(const std::string& file) {
  std::string ext = std::filesystem::path(file).extension().string();
  // The unsigned char parameter matters: toupper is undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return ext == "." ? std::string() : ext;
}

void TDocumentFileTypes::Register(TDocumentFileType type) {
  for (const std::string& ext : type.Extensions)
    for (auto& existing : types_)
      std::erase(existing.Extensions, ext);
  types_.push_back(std::move(type));
}

// The pointer leads into the vector, so a later Register can invalidate it.
const TDocumentFileType* TDocumentFileTypes::ForExtension(const std::string& extension) const {
  if (extension.empty()) return nullptr;
  for (auto it = types_.rbegin(); it != types_.rend(); ++it)
    for (const std::string& ext : it->Extensions)
      if (ext == extension) return &*it;
  return nullptr;
}

/*
 * Fallbacks for a format that overrides neither Read nor Write: both raise an error naming the
 * file, so a format overrides just what it supports.
 */
#include "formats/file_format.h"

#include <algorithm>
#include <filesystem>

#include "platform/errors.h"

bool TFileFormat::HasExtension(const std::string& upperExtension) const {
  // Extensions() returns by value; one named copy keeps begin() and end() in the same vector.
  const std::vector<std::string> extensions = Extensions();
  return std::find(extensions.begin(), extensions.end(), upperExtension) != extensions.end();
}

TFormatReadResult TFileFormat::Read(TImageDocument&, const std::string& file, const TFormatReadRequest&) const {
  throw Exception(UnableToOpen(file, Description() + " files cannot be opened."));
}

// Raises without touching the disk, so an existing file keeps its contents.
void TFileFormat::Write(TImageDocument&, const std::string& file) const {
  throw Exception("Unable to save " + std::filesystem::path(file).filename().string() +
                  ": documents cannot be saved in this file type.");
}

std::string UnableToOpen(const std::string& file, const std::string& why) {
  return "Unable to open " + std::filesystem::path(file).filename().string() + ": " + why;
}

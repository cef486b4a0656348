#pragma once
// Builds a collection executable: a copy of the viewer program with the chosen files, their
// directory and the collection trailer appended. The whole file is written under a temporary
// name and replaces the target only when complete, so a failed build leaves no half-written
// program behind and an older collection of that name stays as it was.

#include <string>
#include <vector>

#include "formats/collection_file.h"
#include "platform/messages.h"

// The file name of the viewer program that serves as the template.
inline constexpr const char* kViewerTemplateName = "tsviewer";

// Where the collection goes. A full path ("/...") is used as typed. A bare name (or a
// relative path) lands in fallbackFolder, the user's documents folder: the per-user viewers
// folder is cleared of "*.Exe" files whenever the editor starts or ends, so a collection
// saved there would be lost.
std::string ResolveCollectionTarget(const std::string& typed, const std::string& fallbackFolder);
bool IsBareCollectionName(const std::string& typed);

// The template for a skin: "Skins/<skin>/tsviewer" beside the editor when that skin is chosen
// and its folder holds one, otherwise "tsviewer" beside the editor. Names are matched without
// regard to case, and "TSViewer.Exe" is accepted too. Empty when there is none.
std::string FindViewerTemplate(const std::string& programFolder, const std::string& skinName);

// Copies the template to a temporary file beside target, appends every file (read whole,
// one at a time) under its name without folder, the directory and the trailer, marks the
// result executable and renames it over target. Raises EInOutError or Exception with the
// reason; the target is untouched then. The progress window, when given, advances per file
// and may stop the build (which raises an Exception "The collection was not built.").
void BuildCollectionExecutable(const std::string& templatePath, const std::string& target,
                               const std::vector<std::string>& files, const CollectionTrailer& trailer,
                               ProgressReporter* progress = nullptr);

#pragma once
// Opening and saving documents through the format registry, with the tool box's paper colour
// and the program's message boxes; writing icons back into executables.

#include <string>
#include <vector>

#include "editor/document.h"
#include "formats/format_registry.h"
#include "formats/open_document.h"

// Opens a file into a fresh document through the formats' one open road, with the tool box's
// paper colour and the program's message boxes: indices chosen beforehand ("file,N", the open
// dialogs' tiles), else the chooser (the icon picker) for libraries and executables. A
// damaged file keeps what was read and the user is told; nothing read, or no reader, raises.
// With an importer, pictures go to the import window instead (the document stays empty).
TOpenResult ReadDocumentFile(const std::string& file, Document& doc, const std::vector<int>& indices = {},
                             TIconChooser* chooser = nullptr, TPictureImporter* importer = nullptr);
// The format a document is saved with under this name: nullptr when none writes it. Raster
// pictures count only where they are also read (the save routines write the rest).
const TFileFormat* DocumentWriterOf(const std::string& file);
// Writes the document with the format the file's extension names; raster pictures through
// the save routines with the main window's settings. Raises when no format writes the name.
void WriteDocumentFile(Document& doc, const std::string& file);

class TChildForm;

// Writes the listed images of the window's document back over the icons they were read from,
// in the executable named by the window's caption: one backup of the module as it was, each
// modified image written only when it fits the stored icon exactly (otherwise the user is
// told and the image stays modified). The document stays modified while any image is.
void WriteIconsIntoModule(TChildForm& form, const std::vector<int>& indices);

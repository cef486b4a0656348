#pragma once
// Fills the table of document file types from the codecs of the formats library: icons and
// cursors, animated cursors, icon libraries and the icons of executables.

#include "editor/document.h"
#include "formats/image_list.h"

#include <vector>

// Registers (again) the rows of every codec, replacing rows for the same extensions.
void RegisterFormatCodecs();

class TChildForm;

// Writes the listed images of the window's document back over the icons they were read from,
// in the executable named by the window's caption: one backup of the module as it was, each
// modified image written only when it fits the stored icon exactly (otherwise the user is
// told and the image stays modified). The document stays modified while any image is.
void WriteIconsIntoModule(TChildForm& form, const std::vector<int>& indices);

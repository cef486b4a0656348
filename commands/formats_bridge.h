#pragma once
// Fills the table of document file types from the codecs of the formats library: icons and
// cursors, animated cursors, icon libraries and the icons of executables. The editor's
// document and the codecs' image document are converted into each other here.

#include "editor/document.h"
#include "formats/image_list.h"

// Registers (again) the rows of every codec, replacing rows for the same extensions.
void RegisterFormatCodecs();

// Conversions between the editor's document and the codecs' image document.
void ImageDocumentToDocument(TImageDocument& from, Document& to);
void DocumentToImageDocument(const Document& from, TImageDocument& to);

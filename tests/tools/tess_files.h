#pragma once
// Reading and writing documents for the test tools: reading on the open command's own road
// (OpenDocumentFile), writing with the format registry's writers as Save does. Executables and
// icon libraries are read with every image chosen; .icl and .cul write an icon library.
// Failures raise an Exception.

#include <string>

#include "formats/image_list.h"

void ReadImageFile(TImageDocument& doc, const std::string& path);
void WriteImageFile(TImageDocument& doc, const std::string& path);

#pragma once
// Reading and writing documents for the test tools: reading on the open command's own road
// (OpenDocumentFile), writing with the format registry's writers as Save does. Executables and
// icon libraries are read with every image chosen; .icl and .cul write an icon library.
// Failures raise an Exception.

#include <string>

#include "formats/image_list.h"

// Raises when the file was not read whole; returns what the editor would tell of it otherwise
// ("<file>: <note>"), empty when nothing.
std::string ReadImageFile(TImageDocument& doc, const std::string& path);
// Prints what the editor would tell of a file read whole as "<tool>: note: <file>: <note>" on
// standard error; nothing when the note is empty. Every tool tells it the same way, and goes on.
void PrintReadNote(const char* tool, const std::string& note);
// ReadImageFile, then PrintReadNote.
void ReadImageFileNoting(TImageDocument& doc, const std::string& path, const char* tool);
// Refuses (raises) a file that exists and is read-only, as the editor's save does when the user
// answers No to its question: the tools never lift the read-only attribute.
void RefuseReadOnlyTarget(const std::string& path);
// Refuses a read-only target first.
void WriteImageFile(TImageDocument& doc, const std::string& path);
// Replaces this process by the program `name` built beside it, with the same arguments: the
// small tools hand the runs they do not do themselves to their builds on the window libraries.
// Raises only when it cannot.
[[noreturn]] void RunSiblingProgram(const std::string& name, char** argv);

#pragma once
// Turning failures into the program's message boxes.

#include <exception>
#include <string>

#include "platform/error_text.h"

// Shows text in an alert under the captured application title.
void ShowAppMessage(const std::string& text);
void ShowIoError(int code);
// The handler of every catch-all: I/O errors, out of memory and invalid pointers get their
// own texts, any other exception its message; an empty text shows nothing.
void ShowExceptionMessage(const std::exception& e);
// For catch (...): shows the exception being handled.
void ShowExceptionMessage(std::exception_ptr e);
// A save that failed: an I/O error names the file that could not be written and gives the
// system's reason. The program's short I/O texts were made for reading ("File not found!"),
// and a file being written is never missing. Any other exception as ShowExceptionMessage.
std::string SaveFailureText(const std::exception& e);
void ShowSaveFailure(const std::exception& e);
// A command that writes `file` and reads others: a failure to write that file as a save
// failure, any other as ShowExceptionMessage.
void ShowFailureWriting(const std::string& file, const std::exception& e);

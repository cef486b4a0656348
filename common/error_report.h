#pragma once
// Turning failures into the program's message boxes.

#include <exception>
#include <string>

// The text of a DOS/runtime I/O error code; empty for 0.
std::string IoErrorMessage(int code);
// The program file's own name, taken once when the program starts; the caption of every
// message of ShowAppMessage.
const std::string& CapturedAppTitle();
// Shows text in an alert under the captured application title.
void ShowAppMessage(const std::string& text);
void ShowIoError(int code);
// The handler of every catch-all: I/O errors, out of memory and invalid pointers get their
// own texts, any other exception its message; an empty text shows nothing.
void ShowExceptionMessage(const std::exception& e);
// For catch (...): shows the exception being handled.
void ShowExceptionMessage(std::exception_ptr e);
// The text ShowExceptionMessage would show.
std::string ExceptionMessageText(const std::exception& e);

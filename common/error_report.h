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

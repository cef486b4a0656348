#pragma once
// The texts the program shows for failures; showing them is up to the message service.

#include <exception>
#include <string>

// The text of a DOS/runtime I/O error code; empty for 0.
std::string IoErrorMessage(int code);
// The program file's own name, taken once when the program starts; the caption of every
// failure message.
const std::string& CapturedAppTitle();
// I/O errors, out of memory and invalid pointers get their own texts, any other exception
// its message.
std::string ExceptionMessageText(const std::exception& e);

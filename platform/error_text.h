#pragma once
// The texts the program shows for failures; showing them is up to the message service.

#include <exception>
#include <string>

// The text of a DOS/runtime I/O error code; empty for 0.
std::string IoErrorMessage(int code);
// The program file's own name, taken once when the program starts; the caption of every
// failure message.
const std::string& CapturedAppTitle();
// The title a program file gives: its name without folder or extension, the editor's own file
// spelt as the product is ("tessarine" is "Tessarine").
std::string AppTitleOfProgramFile(const std::string& programFile);
// I/O errors, out of memory and invalid pointers get their own texts, any other exception
// its message.
std::string ExceptionMessageText(const std::exception& e);
// What went wrong when a file could not be written, in the system's words ("Permission
// denied"), without the file's name the message starts with; the program's own text for the
// error code when the system gave none.
std::string WriteFailureReason(const std::exception& e);

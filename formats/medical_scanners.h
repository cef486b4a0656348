#pragma once
// The header readers behind ReadMedicalHeader, one per scanner format. Each starts from a
// fresh record, fills it from the file and sets the two flags; the messages they show are
// the user's only word on why a file is not shown.

#include <string>

#include "formats/medical_header.h"

class MessageService;

void ReadDicomHeader(MedicalSource& source, MedicalHeaderRead& read, MessageService& messages);
void ReadEcatHeader(MedicalSource& source, MedicalHeaderRead& read, MessageService& messages);
void ReadInterfileHeader(MedicalSource& source, const std::string& path, MedicalHeaderRead& read,
                         MessageService& messages);
void ReadParRecHeader(MedicalSource& source, const std::string& path, MedicalHeaderRead& read,
                      MessageService& messages);
void ReadGenesisHeader(MedicalSource& source, MedicalHeaderRead& read, MessageService& messages);
void ReadVisionHeader(MedicalSource& source, MedicalHeaderRead& read, MessageService& messages);
void ReadPickerHeader(MedicalSource& source, MedicalHeaderRead& read, MessageService& messages);

// A plain message box under the program's title.
void ShowMedicalMessage(MessageService& messages, const std::string& text);
// A 32-bit header value as a record field: values past the range of a field are kept at its
// edge, where the slice reader's size checks refuse them.
int32_t MedicalField(int64_t value);

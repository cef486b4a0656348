#pragma once
// What a drag between two clip-art library windows carries: a copy of the selected records
// in a typed byte payload, so the receiving window never reaches into the sender's list and a
// drop from another process is read like any other outside bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "browse/library_list.h"

class QMimeData;

inline constexpr const char* kLibraryIconsMimeType = "application/x-tessarine-library-icons";

// The selected records of a list as payload bytes.
std::vector<uint8_t> EncodeLibraryDrag(const std::vector<tLibRec>& items);
// Reads a payload back. Raises Exception for a payload that is damaged or too large; a
// record's icon must hold its DataSize past the 22-byte icon header.
std::vector<tLibRec> DecodeLibraryDrag(const uint8_t* data, size_t size);

// The payload wrapped for Qt's drag and drop (caller owns the result).
QMimeData* LibraryDragMimeData(const std::vector<tLibRec>& items);
bool HasLibraryDrag(const QMimeData* mime);
std::vector<tLibRec> LibraryDragRecords(const QMimeData* mime);

// Appends copies of dropped records to the end of a list, not selected, and grows the count
// and largest sizes.
void AppendDroppedRecords(LibraryList& list, std::vector<tLibRec> dropped);

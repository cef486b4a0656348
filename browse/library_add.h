#pragma once
// Adding icons to the clip-art library list: every image of an icon or cursor file, or every
// group of a module or icon library. New records go to the front of the list in the order
// they are read, so the last image read comes first. Records of one group share a group id
// that no record of the list carried before, so saving never merges them with another group.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "browse/library_list.h"

class ByteSource;
class TResourceFile;

// Extensions whose files are read as modules (icon groups in resources).
bool IsLibraryModuleExtension(const std::string& fileName);
// An ".ICO" file that is really a bitmap: its first two bytes are "BM".
bool IcoFileIsBitmap(const ByteSource& source);

// Draws a group id not carried by any record: random in 0 ... 934233 until a free one comes.
// random(n) gives 0 <= value < n.
int32_t FreeRandomGroupId(const LibraryList& list, const std::function<int32_t(int32_t)>& random);
// The smallest id above after that no record carries.
int32_t NextFreeGroupId(const LibraryList& list, int32_t after);

// Puts every image of an icon or cursor file at the front of the list under one group id.
// Offsets and byte counts are read whole; images are bounded by the file. Raises Exception
// for a file whose directory or an image does not fit it. Returns the records added.
int AddIconFileToLibrary(const ByteSource& source, LibraryList& list, int32_t groupId);
// Puts every icon of every group of a module at the front of the list, groups numbered from
// 1 upwards skipping ids the list already holds. Each icon keeps its own height (0 = 256).
// Raises Exception for a group or an icon that does not fit the file. Returns the records
// added.
int AddModuleToLibrary(TResourceFile& module, LibraryList& list);

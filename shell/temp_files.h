#pragma once
// The program's leftover temporary files, the per-user data folder, cursors taken out of the
// interface cursor library, and the user tools of the Tools menu.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The per-user application data folder; the working folder when none can be found.
std::string GetDataDir();

// True for the program's own numbered temporary names "000nnnnn.<ext>" (eight digits),
// the extension compared without regard to case.
bool IsOwnTempFile(const std::string& fileName, const std::string& extension);

// Deletes the temporary folder's numbered ".bmp", then ".$$$", then ".avi" files and the
// viewers folder's ".exe" files. One pass over each folder: a file that cannot be deleted is
// skipped (the pass always ends); folders and other names are left alone. Returns the number
// of files deleted.
int DeleteOldTempFiles(const std::string& tempDir, const std::string& viewersDir);

// The folders saves of this program may have left temporary files in: those of the recent
// files and the given folders (the last open and save folders), each once, in that order.
std::vector<std::string> KnownSaveFolders(const std::vector<std::string>& recentFiles,
                                          const std::vector<std::string>& folders);

// One group-icon entry of the cursor library (14 bytes in the file).
struct LibraryGroupEntry {
  uint8_t bytes[14] = {};  // width, height, colours, reserved, planes/hot x, bits/hot y, size, id
  uint16_t ImageId() const { return static_cast<uint16_t>(bytes[12] | (bytes[13] << 8)); }
  uint32_t ByteCount() const {
    return static_cast<uint32_t>(bytes[8] | (bytes[9] << 8) | (bytes[10] << 16) | (uint32_t(bytes[11]) << 24));
  }
};

// What the extraction needs of the cursor library: its groups in file order and the data of
// an image resource by id. The icon-library reader provides it.
class CursorLibrary {
 public:
  virtual ~CursorLibrary() = default;
  virtual int GroupCount() const = 0;
  virtual std::vector<LibraryGroupEntry> GroupEntries(int group) const = 0;
  // The image resource's bytes; empty when there is none with that id.
  virtual std::vector<uint8_t> ImageData(uint16_t id) const = 0;
};

// Opens a cursor library file through the executable resource reader; a file that is not a
// library raises an error.
std::unique_ptr<CursorLibrary> OpenResourceCursorLibrary(const std::string& fileName);
// The opener in use (the resource reader unless a test installs another; null restores it).
using CursorLibraryOpener = std::function<std::unique_ptr<CursorLibrary>(const std::string& fileName)>;
void SetCursorLibraryOpener(CursorLibraryOpener opener);
std::unique_ptr<CursorLibrary> OpenCursorLibrary(const std::string& fileName);

// The cursor file of library cursor number index (counted from 0 across all groups): a
// 22-byte header (0, 1, 1, the entry's first 12 bytes, offset 22) and the image data.
// Empty when the library has fewer cursors.
std::vector<uint8_t> LibraryCursorBytes(const CursorLibrary& library, int index);
// Writes that file (atomically); writes nothing when the cursor is not there. True when
// written.
bool ExtractLibraryCursor(const CursorLibrary& library, const std::string& fileName, int index);

// The value name under which a user tool's program is stored: the caption without a leading "&".
std::string UserToolName(const std::string& caption);
// Starts a user tool's program or document with the desktop; false when it cannot be started.
bool StartUserProgram(const std::string& program);

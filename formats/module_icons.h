#pragma once
// Icons of executables and icon libraries in a document: reading them into a library
// document, writing a library document as an icon library, and writing an edited icon back
// over the icon image it was read from inside an executable. The document window wraps these
// (cursor, dialogs, MRU list); here is the logic, driven through the message service.
//
// Writing into a user's executable never risks the file: the stored icon must take exactly
// the bytes of the new one, the original is backed up once per save, and the change is
// written into a copy that replaces the module only when complete.

#include <functional>
#include <string>
#include <vector>

#include "formats/image_list.h"
#include "platform/messages.h"

// ".EXE", ".DLL", ".CPL", ".VBX", ".OCX", ".DRV" or ".SKL", in any case.
bool IsExecutableFileName(const std::string& fileName);
// ".ICL" or ".CUL", in any case.
bool IsLibrarySaveName(const std::string& fileName);

// How a load went.
struct ModuleLoadResult {
  int imagesRead = 0;
  int imagesOffered = 0;  // images the file lists (all groups' entries, or icon resources)
  bool cancelled = false;
  std::string problem;  // why the load ended early or read nothing; empty when all went well
  int maxWidth = 0;     // largest image read
  int maxHeight = 0;
};

// Reads the chosen images of an executable (by extension) or of an icon library (any other
// extension) into the document, which becomes a library document. choice holds 0-based image
// numbers in ascending order, or a first entry of -1 (or nothing) for every image: library
// images count in icon-resource order, executable images over the entries of all groups.
// Executables show a progress window with Stop; stopping keeps the images read. Problems
// (not a library, damaged data, a partial load) are shown through messages and returned.
ModuleLoadResult LoadIconsFromModule(TImageDocument& doc, const std::string& fileName, const std::vector<int>& choice,
                                     MessageService& messages);

// The settings the save paths read.
struct ModuleSaveSettings {
  bool SavePrompt = false;  // ask before replacing an existing library
  bool SaveBackUp = false;  // keep a copy of the file as it was before the save
  std::string TempDir;      // where the backup goes
};

// The images of a document as library images: each record written as a single icon,
// less the 22-byte icon header. Sets each record's BytesInRes to its data size and the
// GroupSize of each group's last record.
std::vector<uint8_t> BuildIconLibraryBytes(TImageDocument& doc);

// Writes the document as an icon library. An empty name means the document's caption; a name
// without extension gets ".ICL". Returns false when the user declined or the write failed
// (the failure is shown, the old file stays, Modified stays set); on success the caption
// becomes the name and Modified is cleared.
bool WriteIconLibrary(TImageDocument& doc, std::string fileName, const ModuleSaveSettings& settings,
                      MessageService& messages, std::string* writtenName = nullptr);

// One save of images into an executable: makes the backup once, for the first image written.
class ModuleSaveSession {
 public:
  ModuleSaveSession(const ModuleSaveSettings& settings, MessageService& messages)
      : settings_(settings), messages_(messages) {}
  const ModuleSaveSettings& Settings() const { return settings_; }
  MessageService& Messages() const { return messages_; }
  // Copies the module to TempDir as "Backup of <name>" unless done already in this session.
  // A backup of another module of the same name (from another folder) is kept: this one
  // then becomes "Backup of <stem> (2)<ext>", and so on.
  void BackupOnce(const std::string& moduleName);
  const std::string& BackupFile() const { return backupFile_; }
  // Before the first change of a signed module, names it in a warning that its signature will
  // no longer be valid. False when the user cancels; the whole save then writes nothing.
  bool ConfirmChange(const std::string& moduleName);

 private:
  ModuleSaveSettings settings_;
  MessageService& messages_;
  bool backedUp_ = false;
  std::string backupFile_;
  bool asked_ = false;
  bool allowed_ = true;
};

// The text of that warning for a module.
std::string SignedModuleWarning(const std::string& moduleName);

// The colour count of an icon stored in a module, which a replacement must match: from the
// directory entry's colour count byte (4 means 16, 8 or above 24 means 256, 24 means 24-bit),
// then from the image's bit count (32-bit, or 2 to the bit count when the byte gave 0); above
// 256 gives 257.
int StoredIconColorCount(uint8_t entryColorCount, const std::vector<uint8_t>& image);

// Writes image Index (0-based) of the document over the icon image resource it was read
// from, in the module named by the document's caption. The image must have the stored
// icon's width, height and colour count and its data must take exactly the stored size;
// otherwise the alert "Error Saving Icon" is shown and nothing is written. Returns true when
// the icon was written. File and format errors raise to the caller; the module then stays
// as it was.
bool ReplaceIconInModule(TImageDocument& doc, int index, ModuleSaveSession& session);

// The document's Save As by the chosen name: executables get every modified image written
// back in place (after a question), ".ICL" and ".CUL" a library, other names go to saveImage
// (the image document's Save As), after which the document is an icon document.
void SaveLibraryAs(TImageDocument& doc, std::string fileName, const ModuleSaveSettings& settings,
                   MessageService& messages, const std::function<void(const std::string&)>& saveImage);

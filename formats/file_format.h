#pragma once
// A kind of file the program opens or saves: its names, the extensions it is known by, what it
// can do, and the reader and writer that move a file into and out of one image document.
// Every format registers itself once in the format registry; Open, Save As, the file-type
// filters and the recent-file lists ask the registry instead of testing extensions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/image_list.h"

class TImageBudget;

class MessageService;
class TFileFormat;

enum TFormatCapability : unsigned {
  fcRead = 1u << 0,
  fcWrite = 1u << 1,
  fcMultiImage = 1u << 2,  // keeps several images of one document
  fcAnimation = 1u << 3,   // keeps frames with their delays
  fcOptions = 1u << 4,     // writing asks for options first
  fcIconGroups = 1u << 6,  // a collection of icon groups, of which the reader takes the chosen ones
  // A raster picture: the program's save routines write it with their depth, palette and
  // dithering settings; Write here is the plain version without questions.
  fcPicture = 1u << 5,
};

// The two recent-files lists.
enum TMruList : int { mruImages = 0, mruLibraries = 1 };

// What the caller chose before reading: the icon groups of a library or executable (empty, or
// -1 first: all) and where messages of a long read go (nullptr: the program's own).
struct TFormatReadRequest {
  std::vector<int> Indices;
  MessageService* Messages = nullptr;
};

// How a read went: a read that gave nothing raises instead. Damaged: the file was not read
// completely; Warning: what the user should be told about it (empty: nothing).
struct TFormatReadResult {
  int ImagesRead = 0;
  bool Damaged = false;
  std::string Warning;
  std::string Problem;  // what was wrong when Damaged, for tools and logs
};

// The options record of a format that has some; each format derives its own.
struct TFormatOptions {
  virtual ~TFormatOptions() = default;
};

// Fills a format's options, by a question or a dialog; the layers above the formats implement
// it. False: the user cancelled.
class TFormatOptionsHost {
 public:
  virtual ~TFormatOptionsHost() = default;
  virtual bool FillOptions(const TFileFormat& format, TFormatOptions& options) = 0;
};

class TFileFormat {
 public:
  virtual ~TFileFormat() = default;

  virtual std::string Name() const = 0;         // "ICO"
  virtual std::string Description() const = 0;  // "Icon File (ICO)"
  // Upper case with the dot (".ICO"); a file matches without regard to case.
  virtual std::vector<std::string> Extensions() const = 0;
  virtual unsigned Capabilities() const = 0;
  // The recent-files list a file of this format goes to.
  virtual TMruList Mru(const std::string& /*file*/) const { return mruImages; }

  bool Can(unsigned capabilities) const { return (Capabilities() & capabilities) == capabilities; }
  bool HasExtension(const std::string& upperExtension) const;

  // Reads the file into the document's image list (appending) and sets its kind. Raises when
  // nothing could be read.
  virtual TFormatReadResult Read(TImageDocument& doc, const std::string& file, const TFormatReadRequest& request) const;
  // Writes the document, replacing the file only when every byte was written. Raises on
  // failure.
  virtual void Write(TImageDocument& doc, const std::string& file) const;
  // A fresh options record for the options host to fill; nullptr when the format has none.
  virtual std::unique_ptr<TFormatOptions> MakeOptions() const { return nullptr; }
};

struct TIconReadResult;
// The result of an icon-codec read: raises when nothing was read, else says what was damaged.
TFormatReadResult CheckedIconRead(const TIconReadResult& read, const std::string& file);

// True when the 0-based icon group `ordinal` is among the chosen ones (empty or -1 first: all).
// The chosen numbers ascend; the list ends at the first entry that is not above the one before.
bool IsChosenGroup(const std::vector<int>& indices, int ordinal);
// Appends the images of an icon file held in memory, each named `name` with UniqueId `id`.
// With a budget the images count against it: false, appending nothing, once it is spent.
bool AppendIconFile(TImageDocument& doc, const std::vector<uint8_t>& icon, const std::string& name, int id,
                    const std::string& caption, TImageBudget* budget = nullptr);

// "Unable to open x.ico: <why>" with the file's name without its folder.
std::string UnableToOpen(const std::string& file, const std::string& why);

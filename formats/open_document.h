#pragma once
// The one road from a file to a document. It picks the reader once: by the file's extension,
// by its first bytes where icons and OS/2 pictures share names, and by its content where the
// name lies (a favicon.ico that is a PNG). Icon libraries and executables with nothing chosen
// ask the icon chooser of the request first. Every path reports damage the same way: the
// result says what was not read and the request's message service has told the user.
// File > Open, the recent-files lists, the command line and the hand-over of a second
// instance, the library window and the test tools open files through it; the windows that
// show the document stay with their callers.

#include <string>
#include <vector>

#include "formats/file_format.h"

class MessageService;

// Asks which icons of an icon library or executable to open: the icon picker window above
// the formats, a fake in tests.
class TIconChooser {
 public:
  virtual ~TIconChooser() = default;
  // The chosen image positions in ascending order, counted as LoadIconsFromModule counts
  // them, or {-1} for every icon; empty when the user cancelled.
  virtual std::vector<int> ChooseIcons(const std::string& file) = 0;
};

// Shows a picture in the import window, where the user frames the part that becomes the icon:
// the import window above the formats. Picture files, medical slices, clips and bitmaps named
// as icons go there when a request carries one; without one (the test tools, batch work) they
// are read whole into the document.
class TPictureImporter {
 public:
  virtual ~TPictureImporter() = default;
  // `format` is the reader the road chose for the file; `disguisedBitmap` says that the file
  // is a bitmap under an icon's name (the window reads it from a copy). True when a document
  // was made, false when the user cancelled.
  virtual bool ImportPicture(const std::string& file, const TFileFormat& format, bool disguisedBitmap) = 0;
};

// True for the files the import window takes: picture rows, medical slices and clips.
bool GoesToImportWindow(const TFileFormat& format, const std::string& file);

struct TOpenRequest {
  // Chosen beforehand (the "file,N" form, the tiles of the open dialogs): icon groups of a
  // library or executable, images of an icon file; ended by -1. Empty, or -1 first: nothing.
  std::vector<int> Indices;
  // Asked for a library or executable when nothing was chosen; nullptr reads every icon.
  TIconChooser* Chooser = nullptr;
  // Shows pictures in the import window; nullptr reads them whole into the document.
  TPictureImporter* Importer = nullptr;
  // Where the user is told of damage and of long reads; nullptr: the program's own service.
  MessageService* Messages = nullptr;
};

struct TOpenResult {
  bool Cancelled = false;  // the chooser or the import window was cancelled: nothing was read
  // The import window made the document (the one handed in stays empty).
  bool Imported = false;
  // The format that read the file (it may differ from the one the extension names).
  const TFileFormat* Format = nullptr;
  TFormatReadResult Read;
  // The recent-files list the file belongs to, by its extension.
  TMruList Mru = mruImages;
};

// Reads the file into the document (appending to its image list). Raises with the text for
// the user when the file cannot be opened: a kind this version does not open, no reader
// taking the bytes (the error of the reader its name chose), or no image at all. A damaged
// file keeps what was read; result.Read says so and the user has been told.
TOpenResult OpenDocumentFile(TImageDocument& doc, const std::string& file, const TOpenRequest& request);

#pragma once
// NewFileFromImport: shows a picture in the import window and makes the new single-image
// document window from its answer. Every caller (Paste as new Icon, the scanner paths, the
// screen capture, the import window's own file road) comes through here.
//
// The import window and the colour commands live in other parts of the program; the hand-over
// reaches them through the two small interfaces below, which those parts install. Until the
// import window is installed, the stand-in answers Edit (the whole picture) without showing
// anything, so the callers already make documents.

#include <functional>
#include <memory>
#include <string>

#include "commands/import_build.h"

class QWidget;
class TChildForm;
class TDocumentCommands;

// What the hand-over presets in and reads from the import window.
class TImportWindow {
 public:
  virtual ~TImportWindow() = default;
  // Presets: size list entry, colour list entry, the picture's size.
  int SizeIndex = 2;
  int PictureWidth = 0, PictureHeight = 0;
  // Read after ShowModal (and preset to "256 Colors").
  TImportChoice Choice;
  // The caller's picture with its parameters, before ShowModal (a window that read a file of
  // its own keeps that).
  virtual void SetSource(const TImportPicture&) {}
  // Shows the picture modally; the result is irEdit, irOk or irCancel.
  virtual int ShowModal(const TBitmap32& picture) = 0;
  // The picture as the window leaves it (cropped, with effects, another frame or file);
  // null: the picture handed in.
  virtual const TImportPicture* Picture() const { return nullptr; }
};

// The stand-in: the whole picture, no window.
class TWholePictureImport : public TImportWindow {
 public:
  int ShowModal(const TBitmap32&) override { return irEdit; }
};

using TImportWindowFactory = std::function<std::unique_ptr<TImportWindow>(QWidget* owner)>;
// Installs the import window (an empty factory puts the stand-in back).
void SetImportWindowFactory(TImportWindowFactory factory);
std::unique_ptr<TImportWindow> CreateImportWindow(QWidget* owner);

// The colour commands the hand-over runs after the build.
class TImportReduction {
 public:
  virtual ~TImportReduction() = default;
  virtual void Reduce(TChildForm& form, TImportReduce step) = 0;
};
// The installed colour commands; until the depth commands install theirs, reductions by the
// program's own quantiser.
TImportReduction& ImportReduction();
void SetImportReduction(TImportReduction* reduction);

// The hand-over. The window is the caller's (made by CreateImportWindow); the picture carries
// its own parameters. Returns the new window, or null after Cancel (then nothing changed).
TChildForm* NewFileFromImport(TDocumentCommands& commands, TImportWindow& window, const TImportPicture& picture,
                              TImportCaller caller);

// The file road's hand-over (File > Open and every other opening of a picture file): as above
// with the PictureFile row, but " Edit" captions the document with the file's name and the
// window is sized to the new image.
struct TImportFile {
  std::string FileName;
};
TChildForm* NewFileFromImport(TDocumentCommands& commands, TImportWindow& window, const TImportPicture& picture,
                              const TImportFile& file);

#pragma once
// Save and Save As of image and animation documents: the writer is picked by the file's
// extension, the main window's settings and the save selector's option word choose depth,
// palette, compression, transparency and interlacing, and animations are written as animated
// GIF, AVI video or one image of all frames. Files are replaced only when completely written;
// the document stays modified until a write has succeeded.
//
// The dialogs these routines open are reached through a host, so a test or a later dialog can
// stand in for the plain Qt dialogs used by default.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/document.h"
#include "formats/imageio_bridge.h"
#include "platform/imageio/raster_image.h"
#include "shell/settings.h"

// The name chosen in a save dialog, with the option word when the save selector was used.
struct TSaveChoice {
  std::string FileName;       // empty: cancelled
  uint32_t SaveOptions = 0;   // the selector's option word
  bool FromSelector = false;  // the program's own save selector (with its option pages) was used
  bool ShowSaveOptions = false;
};

struct TSaveDialogRequest {
  std::string Title;
  std::string Filter;  // "Description|*.A;*.B|..."
  // The file types of the program's own save selector ("Description|*.A *.B|.A;..."), when
  // they differ from those made from Filter; empty: made from Filter.
  std::string SelectorFilter;
  std::string FileName;
  std::string InitialDir;
};

// The "Save Options" dialog's answers.
struct TSaveOptionsAnswer {
  bool DoNotPromptAgain = false;
  bool UseDefaultPalette = false;  // else "Optimize Palette"
  bool UseWindows16 = false;
  bool ShowDoNotPrompt = false;  // shown only with the program's own selectors
};

// What the save routines need from the windows: dialogs, the document window's layers and
// caption, the recent-files list and the program-wide palette. The document window side
// implements it; tests give a fake.
class TSaveHost {
 public:
  virtual ~TSaveHost() = default;
  // The name to save under (an empty FileName: cancelled).
  virtual TSaveChoice ChooseSaveFile(const TSaveDialogRequest& request) = 0;
  virtual void ShowSaveOptionsDialog(TSaveOptionsAnswer& answer) = 0;
  // The "Avi speed" dialog: frames per this many seconds; false when cancelled.
  virtual bool AskAviSpeed(int& frames, int& seconds) = 0;
  // Writers the formats library provides for the document kinds of its own (ICO, CUR, ANI,
  // XPM, XBM, WBMP): false when there is none for the extension.
  virtual bool WriteDocumentFile(Document& doc, const std::string& file) = 0;
  // Writes the listed images back into the executable the document names; false when
  // writing into executables is not available.
  virtual bool ReplaceIconsInModule(const std::vector<int>& indices) = 0;
  virtual void FlattenLayers() = 0;
  virtual void ApplyToolChange() = 0;
  // The window's caption; doc.FileName follows it.
  virtual void SetCaption(const std::string& caption) = 0;
  // Called once a file was written.
  virtual void AddToMru(const std::string& file) = 0;
  // The program-wide palette (the editor's AppPalette); nullptr: a private standard one.
  virtual LogPalette* AppPalette() = 0;
};

// A host without windows: the plain file dialog, no further questions, nothing to follow.
class TPlainSaveHost : public TSaveHost {
 public:
  TSaveChoice ChooseSaveFile(const TSaveDialogRequest& request) override;
  void ShowSaveOptionsDialog(TSaveOptionsAnswer&) override {}
  bool AskAviSpeed(int&, int&) override { return true; }
  bool WriteDocumentFile(Document&, const std::string&) override { return false; }
  bool ReplaceIconsInModule(const std::vector<int>&) override { return false; }
  void FlattenLayers() override {}
  void ApplyToolChange() override {}
  void SetCaption(const std::string&) override {}
  void AddToMru(const std::string&) override {}
  LogPalette* AppPalette() override { return nullptr; }
};

// Keeps the file about to be overwritten in the temporary folder as "Backup of <name>" (an
// earlier backup of that name is replaced) when the settings ask for backups. A backup that
// cannot be made does not stop the save: the save itself replaces the file only when complete.
void SaveBackup(const std::string& file, const MainSettings& settings);

class TImageSave {
 public:
  // Without a host the save routines run as TPlainSaveHost has them.
  TImageSave(Document& doc, MainSettings& settings, TSaveHost* host = nullptr);

  // Save in place (icon and picture documents); false when nothing was written.
  bool SaveImage();
  // Save As: mode 0 asks for the name, mode 3 takes `name`.
  bool SaveImageAs(int mode, const std::string& name = {});
  bool SaveAnimation();
  bool SaveAnimationAs();
  // Save As of an animation under a name already chosen.
  bool SaveAnimationTo(const std::string& name);
  // The picture types the program reads but never writes. Save refuses every extension that
  // is a part of ".PSD.CUT.DXF.DICOM" with the "unable to save" warning; Save As refuses
  // .PSD and .CUT that way and answers .DXF and .DICOM with the types it writes. True when
  // the name was refused (the user has been told).
  static bool RefuseUnsavedType(const std::string& file, bool saveAs);
  static bool IsUnsavedType(const std::string& file, bool saveAs);
  // flags: bit 0 transparent, bit 4 interlaced. True when every frame was written.
  bool WriteAnimatedGif(const std::string& file, uint32_t flags, bool transparent);
  // direction: mrYes vertical, mrNo horizontal, 0 asks the user first (Cancel writes nothing).
  bool WriteFrameStrip(const std::string& file, int direction = 0);
  bool WriteAviFile(const std::string& file);
  // The write step without questions (no transparency; options from the settings); raises
  // on failure, including a type no writer takes.
  void WritePicture(const std::string& file);

  // The palette step of Save and Save As, for the types the formats library writes itself
  // (icons, cursors and the other document types): the Save Options dialog for a 16- or
  // 256-colour image while PalPrompt is on (true when it was shown) ...
  bool PaletteChoice();
  // ... and, once the write is confirmed, with OptPal clear, each 16- and 256-colour image's
  // own optimised palette: on Save for icon and cursor files, on Save As for every type.
  void OptimizePalettesBeforeWriting(const std::string& file, bool saveAs);

  // The dither of the Dithering menu: 0 none, 1 Burkes, 2 Bayer, 3 Floyd-Steinberg, 4 median.
  int Dithermethod = 0;

 private:
  enum class WriteResult { Written, NoWriter };
  struct WriteRequest {
    std::string file;
    std::string ext;
    const TBitmap32* source = nullptr;
    bool saveAs = false;
    bool strip = false;  // the image of all frames: no questions, no transparency
    bool quiet = false;  // no questions, no transparency
    uint32_t word = 0;
    bool fromSelector = false;
    bool showOptions = false;
  };
  WriteResult WriteStep(const WriteRequest& request);
  // Writes the animation by the file's extension; false when no animation writer takes it.
  // stripDirection: the answer to the strip question when it was asked already.
  bool WriteAnimationFile(const std::string& name, bool gifTransparency, bool& written, int stripDirection = 0);
  // Asks whether the frames of a strip go one above the other (mrYes), side by side (mrNo),
  // or not at all (mrCancel).
  static int AskStripDirection();
  // `iconMask`: the file's writer writes an icon mask (icons, cursors, libraries, animations),
  // so the tables keep black and white for it; a picture's writer does not.
  void OptimizePalettes(bool showInCanvas, bool iconMask);
  void Backup(const std::string& file);
  bool ResolveReadOnly(const std::string& file);
  void SetName(const std::string& name);
  LogPalette& AppPal();
  LogPalette AppPaletteOf(int entries);
  DitherMethod Dither() const;
  std::string StartFolder() const;
  TSaveChoice Choose(const TSaveDialogRequest& request);

  Document& doc_;
  MainSettings& settings_;
  TSaveHost* host_;
  LogPalette ownPalette_;
};

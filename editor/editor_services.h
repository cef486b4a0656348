#pragma once
// What the document window needs from the program above the editor: saving a document by its
// kind, writing icons back into an executable, reading the picture of "Paint with Image", the
// DPI dialog, the background colour pop-up and the expanded icon view.
// The document commands install their implementation; until then (and in tests that install
// none) the plain one answers with what the editor can do alone.

#include <string>
#include <vector>

#include "paint/bitmap32.h"

class TChildForm;
class TdpiForm;

class TEditorServices {
 public:
  virtual ~TEditorServices() = default;
  // Writes the document by its kind to its file name and clears Modified on success;
  // failures are shown to the user and leave Modified set.
  virtual void SaveByKind(TChildForm& form) = 0;
  // Writes the listed images back into the module named by the caption, in one save (one
  // backup of the module as it was). Raises an Exception when that cannot be done.
  virtual void ReplaceIconsInModule(TChildForm& form, const std::vector<int>& indices) = 0;
  // Reads a picture file into `into` (which comes sized to the canvas); raises on failure.
  virtual bool LoadPictureFile(const std::string& file, TBitmap32& into) = 0;
  // Runs the DPI dialog; its modal result.
  virtual int RunDpiForm(TdpiForm& form) = 0;
  // The colour pop-up of "Set Background Color"; true when a colour was picked.
  virtual bool PickBackgroundColor(TColor32& color) = 0;
  virtual void ExpandIconView(TChildForm& form) = 0;
  // Whether the expanded icon view is shown for the window.
  virtual bool IconViewExpanded(const TChildForm& form) = 0;
};

// The editor on its own: no saving, no module writing, icons and cursors through the icon
// reader and other pictures through Qt, the plain dialogs, the icon view's state read from the
// window.
class TPlainEditorServices : public TEditorServices {
 public:
  void SaveByKind(TChildForm& form) override;
  void ReplaceIconsInModule(TChildForm& form, const std::vector<int>& indices) override;
  bool LoadPictureFile(const std::string& file, TBitmap32& into) override;
  int RunDpiForm(TdpiForm& form) override;
  bool PickBackgroundColor(TColor32& color) override;
  void ExpandIconView(TChildForm& form) override;
  bool IconViewExpanded(const TChildForm& form) override;
};

// The installed services; the plain ones until a caller installs its own.
TEditorServices& EditorServices();
// Installs `services` (null: back to the plain ones).
void SetEditorServices(TEditorServices* services);

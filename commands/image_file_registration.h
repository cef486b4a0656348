#pragma once
// Hooks the save routines into the document window: they get the document window's caption,
// layers and the main window's settings, palette and dithering choice.

#include "commands/image_save.h"

class TChildForm;

// The main window's settings, or a private set of defaults when there is no main window.
MainSettings& SaveSettings();

// The save routines' host over a document window: its caption, layers and tool change, the
// program's palette, the save dialogs, the recent-files list and the writers of the formats
// registry.
class TWindowSaveHost : public TPlainSaveHost {
 public:
  TWindowSaveHost(TChildForm& form, std::function<void(const std::string&)> addToMru);

  void ShowSaveOptionsDialog(TSaveOptionsAnswer& answer) override;
  bool AskAviSpeed(int& frames, int& seconds) override;
  bool WriteDocumentFile(Document& doc, const std::string& file) override;
  bool ReplaceIconsInModule(const std::vector<int>& indices) override;
  void FlattenLayers() override;
  void ApplyToolChange() override;
  void SetCaption(const std::string& caption) override;
  void AddToMru(const std::string& file) override { addToMru_(file); }
  LogPalette* AppPalette() override;

 private:
  TChildForm& form_;
  std::function<void(const std::string&)> addToMru_;
};

// Readies a save routine for a document window: the document takes the window's caption as
// its file name, the dither follows the Dithering menu.
void ConnectImageSave(TImageSave& save, TChildForm& form);

// True when a picture or animation document saved under this name goes through the image
// save routines: the raster types of the image I/O layer and skins, and for animations GIF,
// AVI and the image of all frames. Icon, cursor, animated-cursor and library files keep the
// writers of their own document types.
bool UsesImageSave(const TChildForm& form, const std::string& file);

#pragma once
// Hooks the save routines into the document window: they get the document window's caption,
// layers and the main window's settings, palette and dithering choice.

#include "commands/image_save.h"

class TChildForm;

// The main window's settings, or a private set of defaults when there is no main window.
MainSettings& SaveSettings();

// Connects a save routine to a document window: caption, layers, tool change, the program's
// palette and dithering, its dialogs, the recent-files list and the writers of the document
// types registered by the formats library.
void ConnectImageSave(TImageSave& save, TChildForm& form, std::function<void(const std::string&)> addToMru,
                      std::function<void(const std::string&)> removeFromMru);

// True when a picture or animation document saved under this name goes through the image
// save routines: the raster types of the image I/O layer and skins, and for animations GIF,
// AVI and the image of all frames. Icon, cursor, animated-cursor and library files keep the
// writers of their own document types.
bool UsesImageSave(const TChildForm& form, const std::string& file);

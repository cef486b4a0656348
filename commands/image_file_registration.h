#pragma once
// Hooks the image I/O layer into the document commands: the raster readers become rows of
// the open dispatcher's table, and the save routines get the document window's caption,
// layers and the main window's settings, palette and dithering choice.

#include "commands/image_save.h"

class TChildForm;

// Adds a row for every raster type the image I/O layer reads (BMP, DIB, RLE, PNG, JPEG, GIF,
// TIFF, PCX, TGA, PBM, PGM, PPM). A GIF of several frames opens as an animation.
void RegisterImageFileTypes();

// Reads a raster file into an empty document.
void ReadRasterFileIntoDocument(const std::string& file, Document& doc);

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

#pragma once
// The skinned dialogs tile the main window's tool-panel background behind their lower area.
// They take it as a file and delete that file once loaded, so every call hands over a fresh
// throw-away copy.

#include <string>

// Writes the main window's background picture (EBackImage1) to a new numbered ".bmp" file in
// the program's temporary folder and gives its name, for a skinned dialog's bkg. Empty when
// there is no main window or no picture, or when the copy could not be written (the dialog then
// shows its plain background; nothing is left behind).
std::string BackgroundPictureCopy();

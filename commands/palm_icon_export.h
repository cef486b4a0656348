#pragma once
// File > "Save As Palm Pilot DateBook icon": asks for a text file and writes the active
// document's canvas as a Palm date-book icon.

#include <functional>
#include <string>

class TChildForm;

// Writes the canvas of the document window as the icon line; without a window the file
// holds only the line end. Replaces the file only when every byte is written.
void SavePalmIcon(const TChildForm* active, const std::string& file);

// The export command. chooseFile shows the save dialog (the skinned one, or with
// ownSelector the program's own selector) with the filter given and gives the chosen path,
// empty when cancelled. A path without an extension gets ".Txt"; an existing file is
// replaced only after the user says Yes. True when the file was written.
bool SaveAsPalmPilotDateBookicon(const TChildForm* active, bool ownSelector,
                                 const std::function<std::string(const std::string& filter)>& chooseFile);

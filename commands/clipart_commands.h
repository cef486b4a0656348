#pragma once
// The clip-art tool's side of the documents: the library window run from the tool box, a
// floating region turned into the stamp ("Use region as a Brush"), and the clip-art panel's
// and picture choosers' view of the active document window.

#include <string>

class TDocumentCommands;
class TMainForm;

// Installs the clip-art panel's host and the handlers of the clip-art tool and the region
// button. The host lives as long as the commands.
void InstallClipartCommands(TMainForm& form, TDocumentCommands& commands);

// The library window asked for by the clip-art tool's button or arrow. OK and Edit make the
// first chosen icon the stamp of the main window and of the active document.
void StampToolMouseUp(TMainForm& form, TDocumentCommands& commands, bool fromArrow);

// The floating region of the active document becomes its stamp; false (nothing done) without
// a document or a floating region.
bool SpeedButton15Click(TMainForm& form, TDocumentCommands& commands);

#pragma once
// Installs the effects dialog behind the main window's Effects items and its "Effects" tool
// button: each opens the dialog on its page over the active document's picture, and OK hands
// the result back to the document as one undo step.

#include "commands/effect_command.h"

class TMainForm;
class TDocumentCommands;

// `open` empty: the effects dialog itself, owned by the main window.
void InstallEffectsCommands(TMainForm& form, TDocumentCommands& commands, EffectsDialogOpener open = {});

/*
 * Keeps one shared pointer to the selection's commands, never null because null brings back
 * plainCommands.
 */
#include "editor/tools/selection_commands.h"

namespace {
TSelectionCommands plainCommands;
TSelectionCommands* installed = &plainCommands;
}  // namespace

TSelectionCommands& SelectionCommands() { return *installed; }
void SetSelectionCommands(TSelectionCommands* commands) { installed = commands ? commands : &plainCommands; }

/*
 * Keeps one borrowed dialog pointer for the whole program; installing again replaces it.
 */
#include "editor/frame_effects_dialog.h"

namespace {
TFrameEffectsDialog* installed = nullptr;
}

TFrameEffectsDialog* FrameEffectsDialog() { return installed; }

void SetFrameEffectsDialog(TFrameEffectsDialog* dialog) { installed = dialog; }

#pragma once
// The frame effects command's dialog as the editor asks for it: "Animation Effects" created
// for one use, filled for the document, shown modally and read back.

#include <functional>

#include "editor/frame_effects_dialog.h"

class TAniEffectForm;

// The settings the controls hold now.
TFrameEffectsSettings ReadAniEffectSettings(const TAniEffectForm& form);

class TAniEffectDialog : public TFrameEffectsDialog {
 public:
  std::optional<TFrameEffectsSettings> Run(const TFrameEffectsRequest& request) override;
  // Runs the dialog modally (default: exec); tests put a script in its place.
  std::function<int(TAniEffectForm&)> Exec;
};

// Installs the dialog for the editor, for the program's lifetime.
void InstallAniEffectDialog();

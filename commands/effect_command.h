#pragma once
// The Effects commands' road: the active document's picture goes to the effects dialog on a
// page, and on OK the result comes back into the canvas as one undo step. The dialog itself
// lives above this layer and installs itself through EffectsDialogOpener.

#include <functional>
#include <optional>
#include <string>

#include "paint/bitmap32.h"

class TDocumentCommands;
class TMainForm;

// What the dialog is filled with.
struct EffectsDialogRequest {
  const TBitmap32* source = nullptr;  // the picture at full size
  std::string page;                   // the page to open, without regard to case
  std::string textureDir, pluginDir;  // the folders the dialog starts from
  std::string imageDir;               // where the watermark picker starts
};

// What the dialog hands back after OK.
struct EffectsDialogAnswer {
  TBitmap32 result;  // 24-bit result
  bool keepTransparency = true;
  std::string textureDir, pluginDir;
};

// Shows the dialog modally; nothing when it was not closed with OK.
using EffectsDialogOpener = std::function<std::optional<EffectsDialogAnswer>(const EffectsDialogRequest&)>;

// Runs the dialog on the active document's canvas. Without an active document, or when the
// dialog is cancelled, nothing changes; on OK the canvas takes the result (with its former
// alpha while the dialog kept the transparency, paper colour under alpha 0), one undo step is
// pushed, the document is modified and the folders are stored. True when the canvas changed.
bool DoEffect(TMainForm& form, TDocumentCommands& commands, const std::string& page, const EffectsDialogOpener& open);

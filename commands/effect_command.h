#pragma once
// The Effects commands' road: the active document's picture goes to the effects dialog on a
// page, and on OK the result comes back where it came from: the floating selection, the
// clip-art stamp, the canvas alpha (while the Alpha Channel tab is shown) or the canvas. The
// dialog itself lives above this layer and installs itself through EffectsDialogOpener.

#include <functional>
#include <optional>
#include <string>

#include "paint/bitmap32.h"

class TChildForm;
class TDocumentCommands;
class TMainForm;

// Where the picture handed to the effects dialog comes from, the first that applies winning.
enum class EffectSource {
  FloatLayer,    // the document's floating selection
  Stamp,         // the clip-art stamp while the stamp tool is down
  AlphaChannel,  // the canvas alpha as a grey picture, while the Alpha Channel tab is shown
  Canvas,
};

// The floating selection of a document window, or null when it has none: the picture of the
// window's floating layer, unless a finder is set (tests put their own picture there).
using FloatingPictureFinder = std::function<TBitmap32*(TChildForm&)>;
void SetFloatingPictureFinder(FloatingPictureFinder finder);
TBitmap32* FloatingPicture(TChildForm& child);

// The alpha of `picture` as an opaque grey picture.
TBitmap32 AlphaAsGray(const TBitmap32& picture);

// Writes a dialog's 24-bit `result` back into `target`, which held `before` when the dialog
// opened. The layers (floating selection, stamp) always keep their alpha; the alpha channel
// takes the result's intensity as the target's alpha and keeps its colours; the canvas becomes
// opaque unless `keepAlpha`, and its fully transparent pixels show the paper colour.
void WriteEffectBack(EffectSource source, TBitmap32& target, const TBitmap32& result, const TBitmap32& before,
                     bool keepAlpha, TColor32 paper);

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

// Runs the dialog on the active document's picture. Without an active document, or when the
// dialog is cancelled, nothing changes; on OK the picture's source takes the result through
// WriteEffectBack, the document is modified and the folders are stored. The canvas and alpha
// paths push one undo step; the layer paths leave the chain alone. True when something changed.
bool DoEffect(TMainForm& form, TDocumentCommands& commands, const std::string& page, const EffectsDialogOpener& open);

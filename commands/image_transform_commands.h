#pragma once
// The Image menu's transforms as the main window runs them on the active document window:
// Clear, Invert, Flip Horizontal, Flip Vertical and Rotate (also the upper tool-bar buttons of
// those names), the turn of the floating selection or the clip-art stamp by the rotation
// slider, and Rotate by Degree, Skew and Perspective through their dialogs. The pixel work is
// the document model's (commands/image_transforms.h).

#include <functional>
#include <optional>

#include "paint/bitmap32.h"

class TDocumentCommands;
class TMainForm;

// What the rotate dialog hands back after OK: the picture turned over the dialog's ground (all
// opaque) and the angle it was turned by.
struct RotateDialogAnswer {
  TBitmap32 Turned;
  int Degrees = 0;
};

// The three dialogs, installed by the layer that owns them. Rotate shows the picture and, on
// OK only, writes the dialog's anti-alias choice into antiAlias. Skew and Perspective show the
// preview (a reduced copy of a large picture) and on OK return the same transform of the
// full-size picture. Nothing comes back on Cancel. Until installed their items stay disabled.
struct TransformDialogs {
  std::function<std::optional<RotateDialogAnswer>(const TBitmap32& picture, bool& antiAlias)> Rotate;
  std::function<std::optional<TBitmap32>(const TBitmap32& preview, const TBitmap32& picture)> Skew;
  std::function<std::optional<TBitmap32>(const TBitmap32& preview, const TBitmap32& picture)> Perspective;
};

// Installs Clear, Invert, the flips and Rotate (and the upper buttons that follow them).
void InstallImageTransformCommands(TMainForm& form, TDocumentCommands& commands);
// Installs the dialogs and enables Rotate by Degree, Skew and Perspective for those given.
void InstallTransformDialogs(TMainForm& form, TDocumentCommands& commands, TransformDialogs dialogs);

// The rotation slider: the clip-art stamp (while its tool is down) or the floating selection
// turned by the absolute angle from its unturned picture. Above 360 loses 360 once. No undo.
void RotateImageTo(TMainForm& form, TDocumentCommands& commands, int degrees);
// The angle last applied to the stamp through RotateImageTo.
int RecordedStampAngle(const TMainForm& form);

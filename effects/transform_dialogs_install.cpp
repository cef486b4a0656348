/*
 * Hands the command layer three functions that open the rotate, skew and perspective dialogs over
 * the main form; they hold the form by reference, so it must outlive them.
 */
#include "effects/transform_dialogs_install.h"

#include "commands/image_transform_commands.h"
#include "effects/rotate_form.h"
#include "effects/skew_form.h"
#include "effects/warp_form.h"
#include "shell/main_form.h"

void InstallTransformDialogWindows(TMainForm& form, TDocumentCommands& commands) {
  TransformDialogs dialogs;
  dialogs.Rotate = [&form](const TBitmap32& picture, bool& antiAlias) -> std::optional<RotateDialogAnswer> {
    int degrees = 0;
    // The answer needs the angle as well as the picture, so it is read from GaugeBar4 in this
    // function, while the dialog still exists.
    std::optional<TBitmap32> turned = ShowRotateDialog(&form, picture, antiAlias, [&degrees](TRotateForm& dialog) {
      const int result = dialog.exec();
      degrees = dialog.GaugeBar4->value();
      return result;
    });
    if (!turned) return std::nullopt;
    return RotateDialogAnswer{std::move(*turned), degrees};
  };
  dialogs.Skew = [&form](const TBitmap32& preview, const TBitmap32& picture) {
    return ShowSkewDialog(&form, preview, picture);
  };
  dialogs.Perspective = [&form](const TBitmap32& preview, const TBitmap32& picture) {
    return ShowPerspectiveDialog(&form, preview, picture);
  };
  InstallTransformDialogs(form, commands, std::move(dialogs));
}

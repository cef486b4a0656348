// The editor.
#include "commands/acquire_commands.h"
#include "commands/canvas_size_commands.h"
#include "commands/internet_commands.h"
#include "commands/main_form_commands.h"
#include "effects/decoration_windows.h"
#include "effects/effects_commands.h"
#include "effects/object3d_form.h"
#include "effects/palette_windows.h"
#include "effects/style_windows.h"
#include "effects/tool_bar_windows.h"
#include "effects/transform_dialogs_install.h"
#include "publish/publish_commands.h"
#include "shell/app_entry.h"
#include "shell/main_form.h"

// Hands the command line to RunTessarine together with a callback that fits the command sets and
// tool windows onto the main form it is given. Whatever RunTessarine returns becomes the exit
// code.
int main(int argc, char** argv) {
  return RunTessarine(argc, argv, [](TMainForm& form) {
    // Comes first because most of the installers below take the commands object it returns; it is
    // held by reference, so they all share the same one.
    TDocumentCommands& commands = InstallDocumentCommands(form);
    InstallOpenIconAsAnimation(form, commands);
    InstallPaletteWindows(form, commands);
    InstallEffectsCommands(form, commands);
    InstallDecorationWindows(form, commands);
    InstallStyleWindows(form, commands);
    InstallToolBarWindows(form, commands);
    InstallTransformDialogWindows(form, commands);
    InstallObject3dCreator();
    InstallPublishCommands(form);
    InstallInternetCommands(form, commands);
    InstallAcquireCommands(form, commands);
  });
}

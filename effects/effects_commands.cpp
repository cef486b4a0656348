#include "effects/effects_commands.h"

#include "commands/document_commands.h"
#include "editor/enlarge_form.h"
#include "effects/ani_effect_dialog.h"
#include "effects/color_palette.h"
#include "effects/effect_registry.h"
#include "effects/effects_form.h"
#include "effects/effects_menu.h"
#include "paint/colors.h"
#include "shell/main_form.h"

void InstallEffectsCommands(TMainForm& form, TDocumentCommands& commands, EffectsDialogOpener open) {
  // The document windows' frame effects button asks this dialog.
  InstallAniEffectDialog();
  // The canvas size dialog's grid colour button opens the colour drop-down.
  SetGridColorChooser([](QWidget* owner, int x, int y, TColor32 current) -> std::optional<TColor32> {
    return WinColorToColor32(PickColor(owner, QPoint(x, y), Color32ToWinColor(current)));
  });
  if (!open) {
    open = [&form](const EffectsDialogRequest& request) {
      return RunEffectsDialog(&form, request, [&form](TEffectsForm& dialog) {
        dialog.OnHelp = [&form](int topic) { form.ShowHelpContext(topic); };
        dialog.ChooseColor = [&dialog](QPoint at, TColor32 start) -> std::optional<TColor32> {
          return WinColorToColor32(PickColor(&dialog, at, Color32ToWinColor(start)));
        };
      });
    };
  }
  auto run = [&form, &commands, open](int tag) {
    const EffectMenuEntry* entry = EffectMenuEntryOf(tag);
    if (entry) DoEffect(form, commands, entry->page, open);
  };
  InstallEffectsMenu(form, EffectRegistry::Instance(), run);
  // The tool button opens the first effect of the menu's numbering.
  form.SetCommand("ToolButton12", [run] { run(0); });
}

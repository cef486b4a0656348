/*
 * Wires the decoration dialogs to the main window. Each dialog is given its Effects and Help
 * callbacks by a setup function before use, and the background dialog also gets a file reader. The
 * callbacks hold the main form by reference, so it must outlive the commands installed here.
 */
#include "effects/decoration_windows.h"

#include <stdexcept>

#include "commands/effect_command.h"
#include "commands/formats_bridge.h"
#include "effects/background_form.h"
#include "effects/effects_form.h"
#include "effects/shadow_form.h"
#include "effects/style_folder.h"
#include "shell/main_form.h"

namespace {

// The effects dialog on a picture of the decoration dialogs, opened on "Brightness".
std::function<std::optional<TBitmap32>(const TBitmap32&)> EffectsOn(TMainForm& form, QWidget* owner) {
  // The request only points at the picture, which therefore has to stay alive until
  // RunEffectsDialog returns. A cancelled dialog gives nullopt, so the caller can keep its
  // picture.
  return [&form, owner](const TBitmap32& picture) -> std::optional<TBitmap32> {
    EffectsDialogRequest request{&picture, "Brightness", form.TextureDir, form.PluginDir, form.ImageDir};
    std::optional<EffectsDialogAnswer> answer = RunEffectsDialog(owner, request);
    if (!answer) return std::nullopt;
    return std::move(answer->result);
  };
}

}  // namespace

std::vector<std::string> BrushFolderFiles(const std::string& folder) { return FolderBitmaps(folder); }

std::optional<BackgroundAnswer> OpenBackgroundDialog(TMainForm& form, const DecorationRequest& request,
                                                     const TBitmap32* background) {
  return RunBackgroundDialog(&form, request, BrushFolderFiles(form.BrushDir), background, [&form](TbkgIconform& d) {
    d.RunEffects = EffectsOn(form, &d);
    d.OnHelp = [&form](int topic) { form.ShowHelpContext(topic); };
    // Import reads whatever the program opens, through the formats' one open road.
    d.ReadImage = [](const std::string& path) {
      Document doc;
      ReadDocumentFile(path, doc, {0});
      // A file can be read and still yield no image; throwing here keeps Images[0] from being
      // reached on an empty list.
      if (doc.ImageCount() == 0) throw std::runtime_error("No image in " + path);
      TBitmap32 picture;
      // The document is local and ends with this call, so its first image is copied into a bitmap
      // that can be returned.
      picture.Assign(doc.Images[0]->Image);
      return picture;
    };
  });
}

void InstallDecorationWindows(TMainForm& form, TDocumentCommands& commands) {
  // The menu command passes nullptr as the background, while other openers supply a starting
  // picture through OpenBackgroundDialog.
  InstallDecorationCommands(
      form, commands,
      [&form](const DecorationRequest& request) {
        return RunShadowDialog(&form, request, [&form](TShadowform& d) {
          d.RunEffects = EffectsOn(form, &d);
          d.OnHelp = [&form](int topic) { form.ShowHelpContext(topic); };
        });
      },
      [&form](const DecorationRequest& request) { return OpenBackgroundDialog(form, request, nullptr); });
}

#include "commands/effect_command.h"

#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "paint/picture_ops.h"
#include "shell/main_form.h"

bool DoEffect(TMainForm& form, TDocumentCommands& commands, const std::string& page, const EffectsDialogOpener& open) {
  TChildForm* child = commands.ActiveChild();
  if (!child || !open) return false;
  TBitmap32& canvas = child->doc.Canvas;
  const TBitmap32 before(canvas);
  EffectsDialogRequest request{&before, page, form.TextureDir, form.PluginDir, form.ImageDir};
  // The document window's activation handling stays quiet while the dialog is up, also when
  // the dialog throws.
  struct FocusSyncOff {
    TChildForm& c;
    explicit FocusSyncOff(TChildForm& child) : c(child) { c.SkipFocusSync = true; }
    ~FocusSyncOff() { c.SkipFocusSync = false; }
  };
  std::optional<EffectsDialogAnswer> answer;
  {
    FocusSyncOff quiet(*child);
    answer = open(request);
  }
  if (!answer) return false;
  // The document may have closed while the dialog was up.
  if (commands.ActiveChild() != child) return false;
  form.TextureDir = answer->textureDir;
  form.PluginDir = answer->pluginDir;
  if (answer->result.Width() != before.Width() || answer->result.Height() != before.Height()) return false;
  child->ApplyToolChange();
  WriteEffectResult(canvas, answer->result, before, answer->keepTransparency, Host().Tools().PaperColor);
  child->PushUndo();
  child->doc.Modified = true;
  child->ApplyToolChange();
  child->StoreCurrentImage();
  child->RepaintView();
  child->UpdateUndoButtons();
  return true;
}

/*
 * Runs an effects dialog on one picture of the active document and puts the answer back where the
 * picture came from. DoEffect picks the source, copies it, and calls the opener; it then checks
 * that the document and picture still fit before WriteEffectBack changes any pixels. The copy
 * supplies the old alpha, since the dialog's result carries only colours.
 */
#include "commands/effect_command.h"

#include <QToolButton>

#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "paint/bitmap_layer.h"
#include "paint/colors.h"
#include "paint/picture_ops.h"
#include "shell/main_form.h"
#include "shell/tool_box.h"

namespace {

FloatingPictureFinder& Finder() {
  static FloatingPictureFinder finder;
  return finder;
}

// Each pixel of `target` takes the alpha of the same pixel of `from`.
void CopyAlpha(TBitmap32& target, const TBitmap32& from) {
  // The loop below walks both pictures with one index, so differing sizes leave the target's alpha
  // as it is.
  if (from.Width() != target.Width() || from.Height() != target.Height()) return;
  TColor32* d = target.Bits();
  const TColor32* s = from.Bits();
  for (int64_t i = 0, n = int64_t(target.Width()) * target.Height(); i < n; ++i)
    d[i] = Color32WithAlpha(d[i], AlphaOf(s[i]));
}

// A missing tool box or button counts as the tool being up.
bool StampToolDown(TMainForm& form) {
  QToolButton* stamp = form.ToolBox ? form.ToolBox->Button("StampTool") : nullptr;
  return stamp != nullptr && stamp->isChecked();
}

}  // namespace

void SetFloatingPictureFinder(FloatingPictureFinder finder) { Finder() = std::move(finder); }

// A finder that is set replaces the window's own layer entirely: when it returns null, FloatLayer
// is not tried. An empty bitmap counts as no selection.
TBitmap32* FloatingPicture(TChildForm& child) {
  TBitmap32* layer = nullptr;
  if (Finder())
    layer = Finder()(child);
  else if (child.FloatLayer != nullptr)
    layer = child.FloatLayer->Bitmap.get();
  return layer != nullptr && !layer->Empty() ? layer : nullptr;
}

TBitmap32 AlphaAsGray(const TBitmap32& picture) {
  TBitmap32 gray(picture.Width(), picture.Height());
  const TColor32* s = picture.Bits();
  TColor32* d = gray.Bits();
  for (int64_t i = 0, n = int64_t(picture.Width()) * picture.Height(); i < n; ++i) {
    // An alpha of 128 becomes the grey 128, 128, 128.
    const uint8_t a = AlphaOf(s[i]);
    d[i] = MakeColor32(a, a, a);
  }
  return gray;
}

void WriteEffectBack(EffectSource source, TBitmap32& target, const TBitmap32& result, const TBitmap32& before,
                     bool keepAlpha, TColor32 paper) {
  switch (source) {
    case EffectSource::FloatLayer:
    case EffectSource::Stamp:
      // Assign overwrites the alpha along with the colours, so the old alpha is put back from
      // `before` afterwards.
      target.Assign(result);
      CopyAlpha(target, before);
      break;
    case EffectSource::AlphaChannel: {
      // A result of another size leaves the target unchanged and sends no change notice.
      if (result.Width() != target.Width() || result.Height() != target.Height()) return;
      TColor32* d = target.Bits();
      const TColor32* s = result.Bits();
      for (int64_t i = 0, n = int64_t(target.Width()) * target.Height(); i < n; ++i)
        d[i] = Color32WithAlpha(d[i], uint8_t(Intensity(s[i])));
      break;
    }
    case EffectSource::Canvas:
      WriteEffectResult(target, result, before, keepAlpha, paper);
      break;
  }
  target.NotifyChange();
}

bool DoEffect(TMainForm& form, TDocumentCommands& commands, const std::string& page, const EffectsDialogOpener& open) {
  TChildForm* child = commands.ActiveChild();
  if (!child || !open) return false;
  TBitmap32& canvas = child->doc.Canvas;
  EffectSource source = EffectSource::Canvas;
  TBitmap32* target = &canvas;
  // The order decides: a floating selection wins over the stamp, and the stamp over alpha editing.
  // In the alpha case the target stays the canvas; only what the dialog shows differs.
  if (TBitmap32* floating = FloatingPicture(*child)) {
    source = EffectSource::FloatLayer;
    target = floating;
  } else if (child->StampLayerShown && !child->StampLayer.Empty() && StampToolDown(form)) {
    source = EffectSource::Stamp;
    target = &child->StampLayer;
  } else if (child->AlphaEditing()) {
    source = EffectSource::AlphaChannel;
  }
  const TBitmap32 before(*target);
  const TBitmap32 shown = source == EffectSource::AlphaChannel ? AlphaAsGray(before) : before;
  // The request points to the local `shown`, so an opener must not keep that pointer after it
  // returns.
  EffectsDialogRequest request{&shown, page, form.TextureDir, form.PluginDir, form.ImageDir};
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
  // The folders are stored ahead of the remaining checks, so they are remembered even when the
  // result is then refused.
  form.TextureDir = answer->textureDir;
  form.PluginDir = answer->pluginDir;
  // Alpha is carried over pixel by pixel, which needs equal sizes.
  if (answer->result.Width() != before.Width() || answer->result.Height() != before.Height()) return false;
  // The floating selection may have been dropped while the dialog was up.
  if (source == EffectSource::FloatLayer && FloatingPicture(*child) != target) return false;
  child->doc.Modified = true;
  // Settling the tool first would commit a floating selection before it took the result.
  const bool layer = source == EffectSource::FloatLayer || source == EffectSource::Stamp;
  if (!layer) child->ApplyToolChange();
  WriteEffectBack(source, *target, answer->result, before, answer->keepTransparency, Host().Tools().PaperColor);
  if (source == EffectSource::Stamp) {
    // The changed picture is what the clip-art tool stamps next.
    const size_t index = size_t(form.StampImageIndex);
    if (index < form.Bitmap32List2.size()) form.Bitmap32List2[index].Bitmap.Assign(*target);
  }
  // The step is pushed once the canvas holds the result. The layer sources did not write to the
  // canvas, so they add none.
  if (source == EffectSource::Canvas || source == EffectSource::AlphaChannel) child->PushUndo();
  child->ApplyToolChange();
  child->StoreCurrentImage();
  child->RepaintView();
  child->UpdateUndoButtons();
  return true;
}

/*
 * Links the image save routines to a document window and to the main window's settings, palette
 * and dither choice. UsesImageSave decides by document kind and extension whether a name belongs
 * to those routines. ConnectImageSave copies the caption and dither setting across beforehand, and
 * TWindowSaveHost then answers the routines' requests by forwarding them to the window, the
 * dialogs or the format writers.
 */
#include "commands/image_file_registration.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QRadioButton>
#include <QSpinBox>

#include "commands/formats_bridge.h"
#include "commands/image_commands.h"
#include "commands/save_dialogs.h"
#include "common/app_palette.h"
#include "editor/child_form.h"
#include "editor/document_dialogs.h"
#include "editor/editor_services.h"
#include "formats/imageio_bridge.h"
#include "platform/imageio/image_file_types.h"
#include "shell/main_form.h"

// The reference is to the live settings, not a copy, so a change made through it reaches the main
// window; without one, all callers share the same defaults object.
MainSettings& SaveSettings() {
  if (TMainForm* main = TMainForm::Instance()) return *main;
  static MainSettings defaults;
  return defaults;
}

// The lists hold upper-case extensions with their dot, matching what UpperExtension is compared
// as; a name without an extension is turned down at once.
bool UsesImageSave(const TChildForm& form, const std::string& file) {
  const std::string ext = UpperExtension(file);
  if (ext.empty()) return false;
  switch (form.doc.DocKind) {
    case dkIcon:
      // Also the types Save refuses, so the user hears why.
      for (const char* e : {".SKN", ".PSD", ".PDD", ".PCD", ".CUT", ".DXF", ".DICOM", ".WPG", ".EPS"})
        if (ext == e) return true;
      return CanWriteImageFile(file);
    case dkAnimation:
      for (const char* e : {".GIF", ".AVI", ".BMP", ".PNG", ".JPG", ".TIF", ".TGA", ".PCX"})
        if (ext == e) return true;
      return false;
    default:
      return false;
  }
}

TWindowSaveHost::TWindowSaveHost(TChildForm& form, std::function<void(const std::string&)> addToMru)
    : form_(form), addToMru_(std::move(addToMru)) {}

void TWindowSaveHost::SetCaption(const std::string& caption) { form_.SetCaption(QString::fromStdString(caption)); }

void TWindowSaveHost::FlattenLayers() { form_.FlattenLayersForSave(); }

void TWindowSaveHost::ApplyToolChange() { form_.ApplyToolChange(); }

bool TWindowSaveHost::ReplaceIconsInModule(const std::vector<int>& indices) {
  EditorServices().ReplaceIconsInModule(form_, indices);
  return true;
}

bool TWindowSaveHost::WriteDocumentFile(Document& doc, const std::string& file) {
  // The global function throws when no format writes the name, so that case is tested first and
  // reported as false.
  if (!DocumentWriterOf(file)) return false;
  ::WriteDocumentFile(doc, file);
  return true;
}

// Gives a pointer into the shared palette, or to a fallback built once from the default 256
// colours. Don't keep it across a depth change: ShowDepthResult replaces the palette object, which
// may free the old one.
LogPalette* TWindowSaveHost::AppPalette() {
  static LogPalette fallback = [] {
    LogPalette p;
    p.count = 256;
    for (int i = 0; i < 256; ++i) p.entries[i] = Default256Palette()[static_cast<size_t>(i)];
    return p;
  }();
  PaletteHandle& handle = ::AppPalette();
  return handle ? &*handle : &fallback;
}

void TWindowSaveHost::ShowSaveOptionsDialog(TSaveOptionsAnswer& answer) {
  TMediaform dialog(&form_);
  // The two boxes are preset as opposites, so one of them is chosen when the dialog opens.
  dialog.spSkinCheckRadioBox3->setChecked(answer.UseDefaultPalette);
  dialog.spSkinCheckRadioBox2->setChecked(!answer.UseDefaultPalette);
  dialog.spSkinCheckRadioBox1->setVisible(answer.ShowDoNotPrompt);
  dialog.spSkinBevel2->setVisible(answer.ShowDoNotPrompt);
  RunDocumentDialog(dialog);
  answer.DoNotPromptAgain = dialog.spSkinCheckRadioBox1->isChecked();
  answer.UseDefaultPalette = dialog.spSkinCheckRadioBox3->isChecked();
  answer.UseWindows16 = dialog.spSkinCheckRadioBox4->isChecked();
}

bool TWindowSaveHost::AskAviSpeed(int& frames, int& seconds) {
  Tavispeedform dialog(&form_);
  // The writer's own start: ten frames a second.
  dialog.SpinEdit1->setValue(10);
  dialog.SpinEdit2->setValue(1);
  // OK is the only answer; however the dialog closes, its values are taken.
  RunAviSpeedForm(dialog);
  frames = dialog.SpinEdit1->value();
  seconds = dialog.SpinEdit2->value();
  return true;
}

// Call this before saving, as it overwrites the document's file name with the caption. Without a
// main window the routine keeps the dither setting it already has.
void ConnectImageSave(TImageSave& save, TChildForm& form) {
  form.doc.FileName = form.Caption().toStdString();
  // The Dithering menu's checked item, as the menu shows it now: No Dithering too.
  if (TMainForm* main = TMainForm::Instance()) save.Dithermethod = CheckedDithermethod(*main);
}

/*
 * Runs the colour depth, palette, dither and clear commands on a document window.
 * InstallImageCommands ties the menu items to handlers that look up the active window at the
 * moment of the click. A depth command gathers its options, changes the document and hands the
 * result to ShowDepthResult, which replaces the program palette and refreshes the window and tool
 * buttons. Imports take the same path through the reduction object installed here. The palette
 * editor sits in one shared slot, and the two commands that need it are connected only when
 * InstallPaletteEditor fills it.
 */
#include "commands/image_commands.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <memory>

#include "commands/channel_commands.h"
#include "commands/derived_documents.h"
#include "commands/document_commands.h"
#include "commands/effect_command.h"
#include "commands/image_info.h"
#include "commands/import_handover.h"
#include "common/app_palette.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "editor/image_strip.h"
#include "shell/main_form.h"

namespace {

// The one slot for the palette editor; it is empty before installation and again after the
// commands object is destroyed, so callers test it before calling.
PaletteEditor& Editor() {
  static PaletteEditor editor;
  return editor;
}

// The position is the dither setting itself: CheckedDithermethod returns the index, so Floyd1
// checked means 3. Reordering the names would change what the stored number means.
const char* const kDitherItems[] = {"None1", "Burkes1", "Bayer1", "Floyd1", "Median1"};

// The window, the program palette, the colour bar and the tool buttons after a depth change.
void ShowDepthResult(TMainForm& form, TChildForm& child, const DepthResult& result) {
  // A command that changed nothing must leave the program palette and the Save button alone.
  if (!result.Changed) return;
  // A new palette object replaces the old one rather than being overwritten in place, so a holder
  // of the old handle keeps its entries.
  AppPalette() = std::make_shared<LogPalette>(result.AppPalette);
  child.ApplyToolChange();
  child.UpdateLabels();
  child.RepaintView();
  if (child.PaintBox3 != nullptr) child.PaintBox3->update();
  child.UpdateUndoButtons();
  Host().UpdateColorBar();
  form.UpdateToolButtons();
  Host().SetSaveButton(child.doc.Modified);
}

DepthOptions OptionsFor(const TMainForm& form) {
  DepthOptions options;
  options.Dither = DitherOfSetting(CheckedDithermethod(form));
  options.Paper = Host().Tools().PaperColor;
  return options;
}

// "None1Click": exactly the clicked item is checked. The setting follows at once: every road
// that dithers (Save's optimised palettes among them) reads it, not only the next start.
void DitherItemClick(TMainForm& form, const char* clicked) {
  for (const char* item : kDitherItems)
    if (QAction* a = form.MenuItem(item)) a->setChecked(std::string(item) == clicked);
  form.Dithermethod = CheckedDithermethod(form);
}

void SetPaletteClick(TMainForm& form, TDocumentCommands& commands) {
  TChildForm* child = commands.ActiveChild();
  if (child == nullptr || !Editor()) return;
  const tMultiRec* current = child->doc.Current();
  // Without a current image, the colour count comes from the document's depth index.
  std::optional<LogPalette> edited =
      Editor()(current ? current->Colors : ColorCountOfDepthIndex(child->doc.DepthIndex));
  // The window may have been closed or left while the editor was open. The old pointer is only
  // compared here, and used again only if it is still the active window.
  if (!edited || commands.ActiveChild() != child) return;
  child->ApplyToolChange();
  ShowDepthResult(form, *child, SetPaletteOnto(child->doc, *edited, DitherOfSetting(CheckedDithermethod(form))));
}

// The colour reductions an import asks for after its document is built: the Image menu's own
// depth commands, with the dither the Dithering items choose, so an imported picture is
// reduced exactly as the menu would reduce it.
class TDepthCommandReduction : public TImportReduction {
 public:
  explicit TDepthCommandReduction(TMainForm& form) : form_(form) {}
  void Reduce(TChildForm& child, TImportReduce step) override {
    switch (step) {
      case TImportReduce::N2Colors:
        RunDepthCommandOn(form_, child, DepthCommand::TwoColors);
        break;
      case TImportReduce::N16Colors:
        RunDepthCommandOn(form_, child, DepthCommand::Optimized16);
        break;
      case TImportReduce::N16WindowColors:
        RunDepthCommandOn(form_, child, DepthCommand::Windows16);
        break;
      case TImportReduce::N256Colors:
        RunDepthCommandOn(form_, child, DepthCommand::Optimized256);
        break;
      case TImportReduce::N256WinColorsKeepDefault:
        // The optimised table with the 16 standard colours in front.
        n256Wincolors(form_, child, false);
        break;
    }
  }

 private:
  TMainForm& form_;
};

}  // namespace

// The search starts at 1, so None1 checked and nothing checked both end in 0; if several were
// checked, the lowest index would win.
int CheckedDithermethod(const TMainForm& form) {
  for (int i = 1; i < 5; ++i)
    if (QAction* a = form.MenuItem(kDitherItems[i]); a != nullptr && a->isChecked()) return i;
  return 0;
}

bool RunDepthCommandOn(TMainForm& form, TChildForm& child, DepthCommand command) {
  DepthOptions options = OptionsFor(form);
  options.InvertedPainted = child.InvertedDrawn;
  std::optional<LogPalette> edited;
  if (command == DepthCommand::UserDefined256) {
    if (!Editor()) return false;
    // The editor shows all 256 entries even over a 2- or 16-colour image.
    edited = Editor()(256);
    if (!edited) return false;
    // The options hold only a pointer, so the edited palette is declared outside this block to
    // outlive the ChangeColorDepth call.
    options.Edited = &*edited;
  }
  // The standard colours cover the whole picture, the pending outline and objects included.
  if (command == DepthCommand::Windows16 && child.doc.DocKind != dkAnimation) child.FlattenLayers();
  const DepthResult result = ChangeColorDepth(child.doc, command, options);
  ShowDepthResult(form, child, result);
  return result.Changed;
}

void n256Wincolors(TMainForm& form, TChildForm& child, bool useDocPalette) {
  // With no program palette set yet, a default-constructed one is passed on.
  const LogPalette app = AppPalette() ? *AppPalette() : LogPalette{};
  ShowDepthResult(form, child,
                  MapOntoWindowsPalette(child.doc, useDocPalette, app, DitherOfSetting(CheckedDithermethod(form))));
}

// The OR forces the alpha byte to opaque and the AND clears it while keeping the colour: primary
// 0x00112233 gives 0xFF112233, paper 0xFF008080 gives 0x00008080. Any variant outside 1 to 4
// counts as paper.
TColor32 ClearVariantColor(int variant, TColor32 paper, TColor32 primary, TColor32 secondary) {
  switch (variant) {
    case 1:
      return primary | 0xFF000000u;
    case 2:
      return secondary | 0xFF000000u;
    case 3:
      return 0xFF000000u;
    case 4:
      return 0xFFFFFFFFu;
    default:
      return paper & 0x00FFFFFFu;
  }
}

void pc1Click(TChildForm& child, int variant) {
  const TColor32 color =
      ClearVariantColor(variant, Host().Tools().PaperColor, child.PrimaryColor, child.SecondaryColor);
  // A floating picture takes the fill alone: the canvas, the undo list and the Modified flag are
  // left untouched by this branch.
  if (TBitmap32* floating = FloatingPicture(child)) {
    floating->ClearToColor(color);
    floating->NotifyChange();
    child.RepaintView();
    return;
  }
  child.doc.Canvas.ClearToColor(color);
  child.doc.Canvas.NotifyChange();
  // The step is pushed after the canvas has been filled, and the undo buttons are refreshed last
  // so that they take it into account.
  child.PushUndo();
  child.doc.Modified = true;
  child.StoreCurrentImage();
  child.RepaintView();
  child.UpdateUndoButtons();
}

void InstallImageCommands(TMainForm& form, TDocumentCommands& commands) {
  auto* reduction = new TDepthCommandReduction(form);
  SetImportReduction(reduction);
  // The reduction refers to the main window's form and is deleted along with the commands object.
  // It is uninstalled first, but only if it is still the current one, so that a reduction set
  // later by someone else stays in place.
  QObject::connect(&commands, &QObject::destroyed, [reduction] {
    if (&ImportReduction() == reduction) SetImportReduction(nullptr);
    delete reduction;
  });
  InstallDerivedDocumentCommands(form, commands);
  InstallImageInfoCommands(form, commands);
  InstallChannelCommands(form, commands);
  for (DepthCommand command : {DepthCommand::TwoColors, DepthCommand::Windows16, DepthCommand::Optimized16,
                               DepthCommand::Optimized256, DepthCommand::TrueColor24, DepthCommand::TrueColor32}) {
    // UserDefined256 is not in this list because it needs the palette editor; InstallPaletteEditor
    // connects it.
    form.SetCommand(DepthCommandItem(command), [&form, &commands, command] {
      if (TChildForm* child = commands.ActiveChild()) RunDepthCommandOn(form, *child, command);
    });
  }
  for (const char* item : kDitherItems) form.SetCommand(item, [&form, item] { DitherItemClick(form, item); });
  form.SetCommand("DitherOptions1", [] {});

  // The Clear button's pop-up of fill colours.
  if (QToolButton* clear = form.ToolButton(9)) {
    // QToolButton::setMenu does not take ownership, so the button is made the menu's parent and
    // deletes it.
    auto* popup = new QMenu(clear);
    popup->setObjectName("PopupMenu1");
    const char* names[] = {"pc1", "lmbc1", "rmbc1", "bc1", "wc1"};
    const char* captions[] = {"Clear Using Transparent Color", "Clear Using Left Mouse Button Color",
                              "Clear Using Right Mouse Button Color", "Clear Using Black", "Clear Using White"};
    // The index is passed to pc1Click as the variant, so both arrays must keep the order of
    // ClearVariantColor's cases: index 3 is "bc1" and fills with black, 0xFF000000.
    for (int i = 0; i < 5; ++i) {
      QAction* a = popup->addAction(captions[i], &commands, [&commands, i] {
        if (TChildForm* child = commands.ActiveChild()) pc1Click(*child, i);
      });
      a->setObjectName(names[i]);
    }
    clear->setMenu(popup);
    // In this mode only the arrow part opens the menu; a click on the button itself still triggers
    // its own action.
    clear->setPopupMode(QToolButton::MenuButtonPopup);
  }
}

void InstallPaletteEditor(TMainForm& form, TDocumentCommands& commands, PaletteEditor editor) {
  // An empty editor clears the slot and returns before any command is connected.
  Editor() = std::move(editor);
  if (!Editor()) return;
  // The editor belongs to this main window; it goes with the window's commands.
  QObject::connect(&commands, &QObject::destroyed, [] { Editor() = nullptr; });
  form.SetCommand(DepthCommandItem(DepthCommand::UserDefined256), [&form, &commands] {
    if (TChildForm* child = commands.ActiveChild()) RunDepthCommandOn(form, *child, DepthCommand::UserDefined256);
  });
  form.SetCommand("SetPalette1", [&form, &commands] { SetPaletteClick(form, commands); });
}

/*
 * Connects the colour drop-down and the palette editor to the main window by installing three
 * adapters and a few callbacks. The link answers for whichever document is active at the moment of
 * the call, while the other two build a fresh TColorPalette per request, fill it, run Popup and
 * copy the outcome back. InstallPaletteWindows creates the adapters on the heap and ties their
 * lifetime to the document commands: when those are destroyed, the hooks are cleared and then the
 * adapters deleted.
 */
#include "effects/palette_windows.h"

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>

#include "commands/document_commands.h"
#include "commands/image_commands.h"
#include "common/mf_button.h"
#include "common/mf_shape.h"
#include "editor/child_form.h"
#include "effects/color_form.h"
#include "effects/color_palette.h"
#include "shell/color_bar.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"
#include "shell/pref_form.h"

namespace {

// Holds no document pointer: each call asks for the active child again, so switching or closing
// documents between calls is fine. With none active, the getters give black and white, the colour
// setters do nothing and CurrentImage is null.
class MainWindowLink : public ColorPaletteLink {
 public:
  MainWindowLink(TMainForm& form, TDocumentCommands& commands) : form_(form), commands_(commands) {}
  bool HasDocument() override { return commands_.ActiveChild() != nullptr; }
  TColor LeftColor() override {
    TChildForm* child = commands_.ActiveChild();
    return child ? Color32ToWinColor(child->PrimaryColor) : clBlack;
  }
  TColor RightColor() override {
    TChildForm* child = commands_.ActiveChild();
    return child ? Color32ToWinColor(child->SecondaryColor) : clWhite;
  }
  void SetLeftColor(TColor c) override {
    if (TChildForm* child = commands_.ActiveChild()) {
      child->PrimaryColor = WinColorToColor32(c);
      // The index is looked up in the document's own palette so that it keeps matching the primary
      // colour just set.
      child->PrimaryColorIndex = child->doc.DocPalette.NearestIndex(child->PrimaryColor);
    }
  }
  void SetRightColor(TColor c) override {
    if (TChildForm* child = commands_.ActiveChild()) child->SecondaryColor = WinColorToColor32(c);
  }
  void SetPatterns(TColor left, TColor right) override {
    if (!form_.OptionPanels || !form_.OptionPanels->Patterns) return;
    form_.OptionPanels->Patterns->SetColor(left);
    form_.OptionPanels->Patterns->SetColor2(right);
  }
  const TBitmap32* CurrentImage() override {
    TChildForm* child = commands_.ActiveChild();
    // Points into the active document, which keeps ownership; do not hold it beyond that
    // document's life.
    return child ? &child->doc.Canvas : nullptr;
  }
  bool HexIsRGB() override { return form_.HexisRGB; }

 private:
  TMainForm& form_;
  TDocumentCommands& commands_;
};

// The colour bar's drop-down: live picks, the preset set of the button's Tag, "Change Image
// Palette" for palette documents.
class BarDropDown : public ColorPaletteDropDown {
 public:
  explicit BarDropDown(TMainForm& form) : form_(form) {}
  Answer Popup(QPoint at, const Request& request) override {
    TColorPalette palette(&form_);
    palette.ImageColorCount = request.ImageColorCount;
    palette.SpeedButton8->setVisible(request.ExtraButton);
    // The window is given one of two sizes: 2 or 16 image colours become 16, and 17 or more become
    // 256.
    palette.SetColorCount(request.ImageColorCount <= 16 ? 16 : 256);
    palette.CurrentColor = Color32ToWinColor(request.Left);
    palette.NeoBtn1->SetColor(Color32ToWinColor(request.Left));
    palette.NeoBtn1->SetColor2(Color32ToWinColor(request.Right));
    // The order is the meaning of PaletteSet: position 0..3 here is the number taken in and handed
    // back.
    QToolButton* presets[] = {palette.SpeedButton5, palette.SpeedButton3, palette.SpeedButton4, palette.SpeedButton15};
    // A set outside 0..3 falls back to 0, which keeps the index into presets in range.
    const int set = request.PaletteSet >= 0 && request.PaletteSet < 4 ? request.PaletteSet : 0;
    presets[set]->setChecked(true);
    palette.PresetClick(set == 3 ? 3 : set);
    Answer answer;
    answer.Result = palette.Popup(at.x(), at.y());
    answer.Left = WinColorToColor32(palette.LeftColor);
    answer.Right = WinColorToColor32(palette.RightColor);
    // Read after Popup, so a preset switched inside the window is returned too. If no button is
    // checked, PaletteSet keeps the default of Answer.
    for (int i = 0; i < 4; ++i)
      if (presets[i]->isChecked()) answer.PaletteSet = i;
    return answer;
  }

 private:
  TMainForm& form_;
};

// The tool bar's shadow colour, with the intensity bar.
class PalettePickers : public OptionPanelPickers {
 public:
  explicit PalettePickers(TMainForm& form) : form_(form) {}
  bool HasColorPalette() const override { return true; }
  // Uses the same window as the colour bar, with the intensity bar shown and ApplyToDocument
  // cleared. The optional is filled on every path, so the caller has to look at Result to learn
  // how Popup ended.
  std::optional<ColorChoice> ShadowColor(QPoint at, const ColorRequest& request) override {
    TColorPalette palette(&form_);
    palette.ApplyToDocument = false;
    palette.ImageColorCount = request.Colors;
    palette.SpeedButton8->setVisible(request.ExtraButton);
    palette.Label17->show();
    palette.trackbar5->show();
    palette.trackbar5->setValue(request.Opacity);
    palette.SetColorCount(request.Colors);
    palette.CurrentColor = Color32ToWinColor(request.Start);
    ColorChoice choice;
    choice.Result = palette.Popup(at.x(), at.y());
    choice.Color = WinColorToColor32(palette.NeoBtn1->Color());
    // The intensity makes a round trip through the track bar: request.Opacity sets it before Popup
    // and its position is read back here.
    choice.Opacity = palette.trackbar5->value();
    return choice;
  }

 private:
  TMainForm& form_;
};

}  // namespace

void InstallPaletteWindows(TMainForm& form, TDocumentCommands& commands) {
  auto* link = new MainWindowLink(form, commands);
  auto* dropDown = new BarDropDown(form);
  auto* pickers = new PalettePickers(form);
  SetPaletteLink(link);
  if (form.ColorBar) form.ColorBar->SetPaletteDropDown(dropDown);
  if (form.OptionPanels) form.OptionPanels->SetPickers(pickers);
  TPrefChoosers& prefs = InstalledPaletteChoosers();
  // Captures the form by reference, so the form must outlive this hook. A null owner makes the
  // form the parent.
  prefs.ChooseColor = [&form](QWidget* owner, QPoint at, TColor32 start) {
    return WinColorToColor32(PickColor(owner ? owner : &form, at, Color32ToWinColor(start)));
  };
  prefs.EditDefaultPalette = [&form] { return EditDefaultPalette(&form); };
  // "256 User Defined Colors" and "Set Palette..." map onto what the editor leaves.
  InstallPaletteEditor(form, commands, [&form](int colors) -> std::optional<LogPalette> {
    TColorForm dialog(colors, 0, &form);
    // Anything but acceptance gives no palette, which keeps a cancelled edit apart from an
    // accepted one.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.SavedPalette;
  });
  // These turn null by themselves if the bar or the panels die before the commands do, so the
  // cleanup never calls into a deleted widget.
  QPointer<TColorBar> bar(form.ColorBar);
  QPointer<TOptionPanels> panels(form.OptionPanels);
  // The lambda copies the pointers because it runs long after this function has returned. By the
  // time destroyed is emitted, the commands' own destructor has already run, so nothing here may
  // call into them. The hooks are cleared first, so none is left pointing at a deleted adapter.
  QObject::connect(&commands, &QObject::destroyed, [=] {
    if (bar) bar->SetPaletteDropDown(nullptr);
    if (panels) panels->SetPickers(nullptr);
    SetPaletteLink(nullptr);
    InstalledPaletteChoosers().ChooseColor = nullptr;
    InstalledPaletteChoosers().EditDefaultPalette = nullptr;
    delete link;
    delete dropDown;
    delete pickers;
  });
}

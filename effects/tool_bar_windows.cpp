/*
 * Opens the clip-art, 3D style and text windows and carries their answers to the tool bar and the
 * active document. InstallToolBarWindows creates three adapters, hands them to the main form's
 * controls and takes them away again when the commands are destroyed. Two of them wrap the object
 * installed before and forward to it what they do not handle. All share one TToolBarWindows, whose
 * functions are looked up at the moment of use, so they may be replaced after installation; text
 * changes reach the floating layer through its Text part.
 */
#include "effects/tool_bar_windows.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>

#include "commands/document_commands.h"
#include "common/main_window_services.h"
#include "common/mf_button.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "effects/button_form.h"
#include "effects/clipart_form.h"
#include "effects/color_palette.h"
#include "effects/label_form.h"
#include "paint/bitmap_layer.h"
#include "shell/brush_controls.h"
#include "shell/clipart_controls.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"

namespace {

class ClipartWindow : public ClipartDropDown {
 public:
  ClipartWindow(TMainForm& form, TDocumentCommands& commands, TToolBarWindows& windows)
      : form_(form), commands_(commands), windows_(windows) {}

  // Builds a new drop-down on each call from the entries of listbox1. The choice callback is set
  // only when the form has clip-art controls, and the current row is marked before the window
  // opens.
  int Popup(QPoint at) override {
    QStringList files;
    if (QComboBox* list = form_.listbox1)
      for (int i = 0; i < list->count(); ++i) files << list->itemText(i);
    TClipartform dropDown(files, &form_);
    TClipartControls* controls = form_.ClipartControls;
    if (controls) {
      dropDown.StampImages = &form_.Bitmap32List2;
      dropDown.OnStampChosen = [this, controls](int row, const TBitmap32& picture) {
        form_.StampImageIndex = 0;
        if (form_.listbox1) form_.listbox1->setCurrentIndex(row);
        controls->ShowStamp(picture);
        if (TChildForm* d = commands_.ActiveChild()) {
          // The document gets two copies of the picture. OnChange is cleared after each assignment
          // so that no change handler stays attached to them; ApplyToolChange comes last, when all
          // stamp fields are set.
          d->Stamp() = picture;
          d->Stamp().OnChange = nullptr;
          d->StampLayer = picture;
          d->StampLayer.OnChange = nullptr;
          d->StampLayerShown = true;
          d->CustomStamp = false;
          d->ApplyToolChange();
        }
      };
    }
    if (form_.listbox1 && form_.listbox1->currentIndex() >= 0)
      dropDown.CheckListBox1->setCurrentRow(form_.listbox1->currentIndex(), QItemSelectionModel::NoUpdate);
    if (windows_.PopupClipart) return windows_.PopupClipart(dropDown, at);
    return dropDown.Popup(at.x(), at.y());
  }

 private:
  TMainForm& form_;
  TDocumentCommands& commands_;
  TToolBarWindows& windows_;
};

// The panels have one set of pickers; the 3D styles join the ones installed before, which keep
// answering everything else.
class ButtonStylePickers : public OptionPanelPickers {
 public:
  ButtonStylePickers(TMainForm& form, OptionPanelPickers* inner, TToolBarWindows& windows)
      : form_(form), inner_(inner), windows_(windows) {}
  OptionPanelPickers* Inner() const { return inner_; }

  std::optional<int> FadeStyle(QPoint at) override { return inner_->FadeStyle(at); }
  std::optional<int> ShadowStyle(QPoint at) override { return inner_->ShadowStyle(at); }
  bool HasColorPalette() const override { return inner_->HasColorPalette(); }
  std::optional<ColorChoice> ShadowColor(QPoint at, const ColorRequest& request) override {
    return inner_->ShadowColor(at, request);
  }
  bool HasButtonStyles() const override { return true; }
  // Gives a style only when the window ends with 1 and Style() is not negative; anything else
  // returns empty.
  std::optional<int> ButtonStyle(QPoint at) override {
    TButtonForm dropDown(&form_);
    const int result =
        windows_.PopupButtonStyle ? windows_.PopupButtonStyle(dropDown, at) : dropDown.Popup(at.x(), at.y());
    if (result != 1 || dropDown.Style() < 0) return {};
    return dropDown.Style();
  }

 private:
  TMainForm& form_;
  OptionPanelPickers* inner_;
  TToolBarWindows& windows_;
};

// The text window joins the tool bar's host installed before, which keeps doing the rest.
class TextWindowHost : public BrushControlsHost {
 public:
  TextWindowHost(TMainForm& form, TDocumentCommands& commands, BrushControlsHost* inner, TToolBarWindows& windows)
      : form_(form), commands_(commands), inner_(inner), windows_(windows) {}
  BrushControlsHost* Inner() const { return inner_; }

  bool HasDocument() override { return inner_->HasDocument(); }
  void ApplyLineWidth(int width) override { inner_->ApplyLineWidth(width); }
  void ResetStyle() override { inner_->ResetStyle(); }
  void SetHollow(bool hollow) override { inner_->SetHollow(hollow); }
  void SetFont(const QFont& font) override { inner_->SetFont(font); }
  std::string TypedText() override { return inner_->TypedText(); }
  void SetTypedText(const std::string& text) override { inner_->SetTypedText(text); }
  std::optional<QFont> ChooseFont(const QFont& current) override { return inner_->ChooseFont(current); }
  std::optional<std::string> ChooseBrushFolder(const std::string& current) override {
    return inner_->ChooseBrushFolder(current);
  }

  bool HasTextWindow() const override { return true; }

  TypedTextStyle TextStyle() override {
    TypedTextStyle s;
    TChildForm* child = commands_.ActiveChild();
    const TBitmap32* layer = child ? FloatingLayer(*child) : nullptr;
    if (!layer) return s;  // no layer: hard edge, no extrusion
    s.Edge = layer->TextEdge;
    s.Extrude = layer->ExtrudeText;
    s.Depth = layer->ExtrudeDepth;
    s.Fade = layer->Fade;
    s.Color = layer->ShadowColor;
    s.DirX = layer->ExtrudeDirX;
    s.DirY = layer->ExtrudeDirY;
    s.Alignment = int(layer->textdir);
    return s;
  }

  // Stores the style in the floating layer first, so that Refit and Redraw find the new values.
  // Without a layer the storing is skipped but both are still called. Alignment is clamped before
  // the cast, so 5 becomes 2.
  void SetTextStyle(const TypedTextStyle& s) override {
    TChildForm* child = commands_.ActiveChild();
    if (!child) return;
    if (TBitmap32* layer = FloatingLayer(*child)) {
      layer->TextEdge = s.Edge;
      layer->ExtrudeText = s.Extrude;
      layer->ExtrudeDepth = s.Depth;
      layer->Fade = s.Fade;
      layer->ShadowColor = s.Color;
      layer->ExtrudeDirX = s.DirX;
      layer->ExtrudeDirY = s.DirY;
      layer->Settextdir(TTextDir(std::clamp(s.Alignment, 0, 2)));
    }
    if (windows_.Text.Refit) windows_.Text.Refit(*child);
    if (windows_.Text.Redraw) windows_.Text.Redraw(*child);
  }

  void SetTextEditing(bool on) override {
    TChildForm* child = commands_.ActiveChild();
    if (child && windows_.Text.SetEditingMark) windows_.Text.SetEditingMark(*child, on);
  }

  // Runs the text window on the active document and returns lines and style only for result 1.
  // Font choices do not wait for that: OnFontChosen applies them while the window is open.
  std::optional<TypedTextEdit> EditText(const TypedTextEdit& text) override {
    TChildForm* child = commands_.ActiveChild();
    if (!child) return {};
    const QColor panel = MainWindow() ? MainWindow()->Memo1Color() : QColor();
    const TColor32 back = panel.isValid() ? TColor32(panel.rgb()) : 0xFFF0F0F0;
    TLabelForm dialog(child->doc.Canvas.Font, back, &form_);
    dialog.SetLines(text.Lines);
    dialog.SetStyle(text.Style);
    const ToolBoxState& tools = Host().Tools();
    if (FloatingLayer(*child) && tools.Tool == TextTool && tools.Variant != 0) dialog.LockToVariant();
    QPointer<TLabelForm> guard(&dialog);
    // Gives null once another document, or none, is active, and the callbacks below then do
    // nothing. It compares addresses without reading child.
    auto live = [this, child] { return commands_.ActiveChild() == child ? child : nullptr; };
    dialog.ChooseColor = [&dialog, live](QPoint at, TColor32 start) -> std::optional<TColor32> {
      if (!live()) return {};
      TColorPalette palette(&dialog);
      palette.ApplyToDocument = false;
      palette.SetColorCount(257);
      palette.CurrentColor = Color32ToWinColor(start);
      // The answer is read from NeoBtn1 whatever the popup returns, so the button starts at the
      // given colour, which comes back if nothing is picked.
      palette.NeoBtn1->SetColor(Color32ToWinColor(start));
      palette.Popup(at.x(), at.y());
      return WinColorToColor32(palette.NeoBtn1->Color());
    };
    dialog.ChooseFont = [this, live](const TFont& current) -> std::optional<TFont> {
      if (!live()) return {};
      std::optional<QFont> chosen = inner_->ChooseFont(QFontOfFont(current));
      if (!chosen) return {};
      TFont font = FontOfQFont(*chosen);
      // A QFont carries no colour, so the colour of the current font is kept.
      font.Color = current.Color;
      return font;
    };
    // Order matters: tool box, canvas and floating layer take the font before FontChanged runs,
    // because that draws the text again.
    dialog.OnFontChosen = [this, live](const TFont& font) {
      TChildForm* c = live();
      if (!c) return;
      // The text tool keeps its font in the tool box, which every refit of the text reads.
      Host().Tools().TextFont = font;
      c->doc.Canvas.SetFont(font);
      if (TBitmap32* layer = FloatingLayer(*c)) {
        // The floating text takes the canvas's text style along with the font.
        const TBitmap32& canvas = c->doc.Canvas;
        layer->SetFont(font);
        layer->TextEdge = canvas.TextEdge;
        layer->ExtrudeText = canvas.ExtrudeText;
        layer->ExtrudeDepth = canvas.ExtrudeDepth;
        layer->Fade = canvas.Fade;
      }
      if (windows_.Text.FontChanged) windows_.Text.FontChanged(*c, font);
    };
    dialog.OnRefit = [this, live] {
      if (TChildForm* c = live(); c && windows_.Text.Refit) windows_.Text.Refit(*c);
    };
    const int result = windows_.ShowText ? windows_.ShowText(dialog) : dialog.exec();
    if (result != 1) return {};
    return TypedTextEdit{dialog.Lines(), dialog.Style()};
  }

 private:
  // Asked anew at each use and not kept, since by default the layer counts only while text is
  // being typed; null also when Layer is unset.
  TBitmap32* FloatingLayer(TChildForm& child) { return windows_.Text.Layer ? windows_.Text.Layer(child) : nullptr; }
  TMainForm& form_;
  TDocumentCommands& commands_;
  BrushControlsHost* inner_;
  TToolBarWindows& windows_;
};

// The text being typed floats in the window's floating layer; a lifted area there is no text.
void UseWindowsFloatingText(TToolBarWindows::FloatingText& text) {
  text.Layer = [](TChildForm& c) -> TBitmap32* {
    return c.Typing && c.FloatLayer != nullptr ? c.FloatLayer->Bitmap.get() : nullptr;
  };
  // Fitting the layer draws the typed text again at the tool box's font and colours.
  text.Refit = [](TChildForm& c) { c.FitTextLayer(); };
  text.Redraw = [](TChildForm& c) { c.FitTextLayer(); };
  text.FontChanged = [](TChildForm& c, const TFont&) {
    // With no text typed there is nothing to draw, so the layer is left alone.
    if (c.Typing && c.FloatLayer != nullptr && !c.TypedText.empty()) c.FitTextLayer();
  };
}

}  // namespace

// Each adapter is handed over only if the form has the matching control. The hosts present now
// become the inner ones, so they must be installed before this call and outlive the adapters. The
// returned reference is valid until commands is destroyed.
TToolBarWindows& InstallToolBarWindows(TMainForm& form, TDocumentCommands& commands) {
  auto* windows = new TToolBarWindows;
  UseWindowsFloatingText(windows->Text);
  auto* clipart = new ClipartWindow(form, commands, *windows);
  if (form.ClipartControls) form.ClipartControls->SetDropDown(clipart);
  ButtonStylePickers* pickers = nullptr;
  if (form.OptionPanels) {
    pickers = new ButtonStylePickers(form, form.OptionPanels->Pickers(), *windows);
    form.OptionPanels->SetPickers(pickers);
  }
  TextWindowHost* text = nullptr;
  if (form.BrushControls) {
    text = new TextWindowHost(form, commands, form.BrushControls->Host(), *windows);
    form.BrushControls->SetHost(text);
  }
  // The controls may be destroyed before commands; a QPointer then turns null and the removal
  // skips that control.
  QPointer<TBrushControls> brush(form.BrushControls);
  QPointer<TClipartControls> controls(form.ClipartControls);
  QPointer<TOptionPanels> panels(form.OptionPanels);
  // QObject's own destructor emits this signal, when the TDocumentCommands part is already gone,
  // so the handler uses only the captured pointers.
  QObject::connect(&commands, &QObject::destroyed, [=] {
    if (controls) controls->SetDropDown(nullptr);
    // The former pickers return only if ours are still in place; pickers set later stay. The host
    // below is treated the same way.
    if (panels && pickers) panels->SetPickers(panels->Pickers() == pickers ? pickers->Inner() : panels->Pickers());
    if (brush && text) brush->SetHost(brush->Host() == text ? text->Inner() : brush->Host());
    // Deleted only after the controls have let go of them, and windows last because the other
    // three hold a reference to it.
    delete text;
    delete pickers;
    delete clipart;
    delete windows;
  });
  return *windows;
}

#include "effects/tool_bar_windows.h"

#include <QComboBox>
#include <QObject>
#include <QPointer>

#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "effects/button_form.h"
#include "effects/clipart_form.h"
#include "shell/clipart_controls.h"
#include "shell/main_form.h"
#include "shell/option_panels.h"

namespace {

class ClipartWindow : public ClipartDropDown {
 public:
  ClipartWindow(TMainForm& form, TDocumentCommands& commands, TToolBarWindows& windows)
      : form_(form), commands_(commands), windows_(windows) {}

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

}  // namespace

TToolBarWindows& InstallToolBarWindows(TMainForm& form, TDocumentCommands& commands) {
  auto* windows = new TToolBarWindows;
  auto* clipart = new ClipartWindow(form, commands, *windows);
  if (form.ClipartControls) form.ClipartControls->SetDropDown(clipart);
  ButtonStylePickers* pickers = nullptr;
  if (form.OptionPanels) {
    pickers = new ButtonStylePickers(form, form.OptionPanels->Pickers(), *windows);
    form.OptionPanels->SetPickers(pickers);
  }
  QPointer<TClipartControls> controls(form.ClipartControls);
  QPointer<TOptionPanels> panels(form.OptionPanels);
  QObject::connect(&commands, &QObject::destroyed, [=] {
    if (controls) controls->SetDropDown(nullptr);
    if (panels && pickers) panels->SetPickers(panels->Pickers() == pickers ? pickers->Inner() : panels->Pickers());
    delete pickers;
    delete clipart;
    delete windows;
  });
  return *windows;
}

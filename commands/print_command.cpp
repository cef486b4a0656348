#include "commands/print_command.h"

#include <QFileInfo>

#include "shell/document_window.h"
#include "shell/main_form.h"

namespace {

// Every fully transparent pixel of the active document takes the paper colour now in force,
// and the canvas, its preview and the strip show it.
void RecolorActive(TMainForm& form) {
  if (DocumentWindow* doc = form.ActiveDocument()) doc->RecolorTransparentPixels();
}

}  // namespace

void SelectPrinter1Click(TMainForm& form, const PageLayoutFactory& makeLayout) {
  const uint32_t kept = form.PaperColor;
  form.PaperColor = 0xFFFFFFFFu;
  struct Restore {
    TMainForm& form;
    uint32_t paper;
    ~Restore() {
      form.PaperColor = paper;
      RecolorActive(form);
    }
  } restore{form, kept};
  std::unique_ptr<TPageLayoutWindow> layout = makeLayout ? makeLayout(form) : nullptr;
  if (DocumentWindow* doc = form.ActiveDocument()) {
    RecolorActive(form);
    if (layout) layout->SetDocumentName(QFileInfo(doc->DocumentCaption()).fileName());
  }
  if (layout) layout->Execute();
}

void InstallPrintCommand(TMainForm& form, PageLayoutFactory makeLayout) {
  form.SetCommand("SelectPrinter1", [&form, make = std::move(makeLayout)] { SelectPrinter1Click(form, make); });
}

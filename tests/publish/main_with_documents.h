#pragma once
// The main window of the page layout tests: the document commands installed, one document
// per colour given (the last one active), messages answered from a script.

#include <QApplication>
#include <string>
#include <vector>

#include "commands/main_form_commands.h"
#include "editor/child_form.h"
#include "editor/ruler.h"
#include "paint/freetype_text.h"
#include "platform/messages.h"
#include "publish/publish_commands.h"
#include "shell/document_window.h"
#include "shell/main_form.h"

// Each document is 32 x 32 with a transparent left half, at 96 DPI.
struct MainWithDocuments {
  ScriptedMessages messages;
  TMainForm* form = new TMainForm({"tessarine"});
  std::vector<TChildForm*> docs;
  explicit MainWithDocuments(std::vector<TColor32> colors) {
    InstallFreeTypeText();
    form->DontSaveSettings = true;
    InstallDocumentCommands(*form);
    form->resize(1000, 760);
    form->show();
    QApplication::processEvents();
    for (TColor32 c : colors) {
      auto* child = dynamic_cast<TChildForm*>(form->NewFile("", 32, 32, 4, 1));
      // The layout works at the active document's DPI; the rulers carry it.
      child->RsRuler1->SetDpi(96);
      child->RsRuler2->SetDpi(96);
      child->doc.Canvas.Clear(c);
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) child->doc.Canvas.SetPixel(x, y, 0x00808080);
      child->StoreCurrentImage();
      docs.push_back(child);
      QApplication::processEvents();
    }
  }
  // Pictures save through the picture file selector into `folder`, on the paper colour given,
  // with no palette question and no backup, and every question is answered Yes; File > Open of
  // a picture goes through the import window.
  void SetUpPictureSaves(const std::string& folder, TColor32 paper) {
    form->PaperColor = paper;
    form->UseMFStyle = false;  // the picture file selector
    form->PalPrompt = false;
    form->OptPal = false;
    form->SavePrompt = true;
    form->SaveBackUp = false;
    form->SaveImageDir = folder;
    InstallImportWindow(*form);
    messages.defaultAnswer = mrYes;
  }
  ~MainWithDocuments() {
    for (DocumentWindow* d : form->DocumentWindows()) d->SetCloseAnswered(true);
    delete form;
  }
};

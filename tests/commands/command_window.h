#pragma once
// A main window stand-in for the command tests: an MDI area with the document commands, the
// pencil chosen, and a scripted message service. Closing it closes every document unsaved.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "commands/document_commands.h"
#include "editor/child_form.h"
#include "editor/editor_host.h"
#include "platform/messages.h"

struct CommandWindow {
  EditorHost host;
  QMdiArea area;
  TDocumentCommands commands{&area, &area};
  ScriptedMessages messages;
  CommandWindow() {
    SetEditorHost(&host);
    host.Tools().Tool = DrawingTool;
    host.Tools().Variant = bvPencil;
    host.Tools().LineWidth = 1;
    area.resize(900, 700);
    area.show();
  }
  ~CommandWindow() {
    for (QMdiSubWindow* sub : area.subWindowList()) {
      if (auto* f = qobject_cast<TChildForm*>(sub->widget())) f->doc.Modified = false;
      sub->close();
    }
    QApplication::processEvents();
    SetEditorHost(nullptr);
  }
  int Windows() {
    QApplication::processEvents();
    return area.subWindowList().size();
  }
};

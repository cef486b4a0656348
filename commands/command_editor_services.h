#pragma once
// The editor services while the document commands run: a document window saves through the
// commands' save by kind and writes icons into executables through the module writer; the
// rest is what the editor does on its own.

#include <memory>

#include "editor/editor_services.h"

class TDocumentCommands;

class TCommandEditorServices : public TPlainEditorServices {
 public:
  explicit TCommandEditorServices(TDocumentCommands& commands) : commands_(commands) {}
  void SaveByKind(TChildForm& form) override;
  void ReplaceIconsInModule(TChildForm& form, const std::vector<int>& indices) override;
  const TDocumentCommands& Commands() const { return commands_; }

 private:
  TDocumentCommands& commands_;
};

// Makes `commands` the editor's services, in place of any installed before.
void InstallCommandEditorServices(TDocumentCommands& commands);
// Back to the plain services, when `commands` are the ones installed.
void RemoveCommandEditorServices(const TDocumentCommands& commands);

/*
 * Owns the one command-backed services object and swaps it in and out of the editor, which is
 * given only a plain pointer to it.
 */
#include "commands/command_editor_services.h"

#include "commands/document_commands.h"
#include "commands/formats_bridge.h"

namespace {

std::unique_ptr<TCommandEditorServices>& Installed() {
  static std::unique_ptr<TCommandEditorServices> services;
  return services;
}

}  // namespace

void TCommandEditorServices::SaveByKind(TChildForm& form) { commands_.SaveByKind(form); }

void TCommandEditorServices::ReplaceIconsInModule(TChildForm& form, const std::vector<int>& indices) {
  WriteIconsIntoModule(form, indices);
}

void InstallCommandEditorServices(TDocumentCommands& commands) {
  auto services = std::make_unique<TCommandEditorServices>(commands);
  // The editor is pointed at the new object before the assignment below destroys the previous one.
  SetEditorServices(services.get());
  Installed() = std::move(services);
}

void RemoveCommandEditorServices(const TDocumentCommands& commands) {
  // Services installed since by another commands object stay.
  if (!Installed() || &Installed()->Commands() != &commands) return;
  SetEditorServices(nullptr);
  Installed().reset();
}

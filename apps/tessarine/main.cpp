// The editor.
#include "commands/main_form_commands.h"
#include "publish/publish_commands.h"
#include "shell/app_entry.h"
#include "shell/main_form.h"

int main(int argc, char** argv) {
  return RunTessarine(argc, argv, [](TMainForm& form) {
    InstallDocumentCommands(form);
    InstallPublishCommands(form);
  });
}

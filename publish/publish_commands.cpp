#include "publish/publish_commands.h"

#include "publish/slide_form.h"
#include "shell/main_form.h"

TSlideFormHost SlideFormHostOf(const TMainForm& form) {
  TSlideFormHost host = DefaultSlideFormHost();
  if (!form.ImageDir.empty()) host.ImageDir = form.ImageDir;
  if (!form.SlideShowDir.empty()) host.SlideShowDir = form.SlideShowDir;
  return host;
}

void InstallPublishCommands(TMainForm& form) {
  form.SetCommand("CreateExecutableLibrary1", [&form] {
    TSlideForm dialog(SlideFormHostOf(form), &form);
    dialog.exec();
  });
}

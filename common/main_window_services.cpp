/*
 * Holds one process-wide pointer to the installed services, which the free functions read on every
 * call; without one the picture is null and help does nothing.
 */
#include "common/main_window_services.h"

namespace {
MainWindowServices*& Current() {
  static MainWindowServices* current = nullptr;
  return current;
}
}  // namespace

MainWindowServices* MainWindow() { return Current(); }
void SetMainWindowServices(MainWindowServices* services) { Current() = services; }

QImage DialogBackPicture() {
  MainWindowServices* main = MainWindow();
  return main ? main->SkinPicture(main->DialogBackPictureIndex()) : QImage();
}

void ShowHelpContext(int context) {
  if (MainWindowServices* main = MainWindow()) main->ShowHelpContext(context);
}

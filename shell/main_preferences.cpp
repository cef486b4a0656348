// Options > "Set Preferences...".
#include <QGuiApplication>
#include <QScreen>

#include "common/error_report.h"
#include "shell/main_form.h"
#include "shell/pref_form.h"

void TMainForm::SetPreferences1Click() {
  try {
    TPrefForm form(*this, this);
    form.FormCreate();
    // With no primary screen the dialog keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
      form.move(screen->availableGeometry().center() - form.rect().center());
    if (form.exec() == QDialog::Accepted)
      form.Apply();
    else
      form.CancelChanges();
  } catch (...) {
    // Exceptions must end here, because Qt's event loop does not support one passing through it
    // from a handler.
    ShowExceptionMessage(std::current_exception());
  }
}

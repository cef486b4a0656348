// The repeats of a held Escape never answer a dialog; a fresh press still does, and windows
// that are not dialogs see the repeats as before.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/held_escape_filter.h"

namespace {

void SendEscape(QWidget* target, QEvent::Type type, bool repeat, quint64 moment) {
  QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier, QString(), repeat);
  key.setTimestamp(moment);
  QApplication::sendEvent(target, &key);
}
void PressEscape(QWidget* target, bool repeat, quint64 moment = 0) {
  SendEscape(target, QEvent::KeyPress, repeat, moment);
}

class TKeyCounter : public QWidget {
 public:
  int Presses = 0;

 protected:
  void keyPressEvent(QKeyEvent*) override { ++Presses; }
};

TEST(HeldEscapeFilter, RepeatsNeverAnswerADialogAFreshPressDoes) {
  THeldEscapeFilter filter;
  qApp->installEventFilter(&filter);
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  (new QVBoxLayout(&dialog))->addWidget(edit);
  dialog.show();
  edit->setFocus();
  // At the control that holds the keyboard and at the dialog itself.
  for (QWidget* target : {static_cast<QWidget*>(edit), static_cast<QWidget*>(&dialog)}) {
    PressEscape(target, true);
    EXPECT_TRUE(dialog.isVisible());
  }
  // The first repeat a newly shown window gets is not flagged as one: it is a release and a
  // press of the same moment.
  SendEscape(edit, QEvent::KeyRelease, false, 5000);
  PressEscape(edit, false, 5000);
  EXPECT_TRUE(dialog.isVisible());
  PressEscape(edit, false, 5400);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  TKeyCounter window;
  window.show();
  PressEscape(&window, true);
  PressEscape(&window, false);
  EXPECT_EQ(window.Presses, 2);
}

}  // namespace

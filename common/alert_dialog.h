#pragma once
// The alert: a caption, the text in a speech balloon beside a picture, and an OK button.
// One shared instance lives for the program's lifetime (DialogMessageService owns it).

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "common/balloon.h"
#include "common/epanel.h"
#include "common/message_layout.h"

class TAlertDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAlertDialog(QWidget* parent = nullptr);

  // Lays the dialog out for the text under caption (steps that need no showing).
  void Prepare(const QString& caption, const QString& text);
  // Prepare, then show modally with the arrow cursor; returns the modal result.
  int Execute(const QString& caption, const QString& text);

  QFrame* spSkinPanel1 = nullptr;
  TEPanel* EPanel1 = nullptr;
  TBalloon* Prompt = nullptr;
  QScrollArea* PromptView = nullptr;  // where the balloon shows; it scrolls a text too high for the screen
  QLabel* Image1 = nullptr;
  QLabel* Test = nullptr;
  QPushButton* OkButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
};

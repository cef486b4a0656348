#pragma once
// The question box: the alert's look with Yes, No and an optional Cancel button. Each
// question makes its own dialog.

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "common/balloon.h"
#include "common/epanel.h"
#include "common/message_layout.h"
#include "platform/messages.h"

// The caller's picture fitted into a box of the given size with its proportions kept,
// resampled with Lanczos3; alpha is resampled as a grey image of its own.
QImage FitQuestionPicture(const PictureView& picture, int boxWidth, int boxHeight);

class TAskUserDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TAskUserDialog(QWidget* parent = nullptr);

  void Prepare(const QString& caption, const QString& text, const QString& yesCaption, const QString& noCaption,
               const QString& cancelCaption, const PictureView& picture);
  // Prepare, then show modally with the arrow cursor; returns mrYes, mrNo or mrCancel.
  int Execute(const QString& caption, const QString& text, const QString& yesCaption, const QString& noCaption,
              const QString& cancelCaption, const PictureView& picture);

  QFrame* spSkinPanel1 = nullptr;
  TEPanel* EPanel1 = nullptr;
  QLabel* Test = nullptr;
  TBalloon* Prompt = nullptr;
  QScrollArea* PromptView = nullptr;  // where the balloon shows; it scrolls a text too high for the screen
  QLabel* Image1 = nullptr;
  QPushButton* YesButton = nullptr;
  QPushButton* NoButton = nullptr;
  QPushButton* CancelButton = nullptr;

  // The picture box's size the caller's picture is fitted into.
  static constexpr int kPictureWidth = 65;
  static constexpr int kPictureHeight = 82;

 public slots:
  // Escape and the window's close answer Cancel when it is offered, else No.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool callerPicture_ = false;
};

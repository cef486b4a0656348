#pragma once
// The look every shared dialog has: no border icons, a fixed size, centred on the screen,
// a skinned panel holding a background panel bound to the main window's picture.

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>

#include "common/balloon.h"
#include "common/epanel.h"
#include "common/message_layout.h"

// Frameless of icons (no close or help button) and not resizable.
void SetDialogFrame(QDialog* dialog);
// Sets the client size and keeps the dialog centred on its screen.
void SetClientSizeCentred(QWidget* dialog, int width, int height);
// The skinned panel filling the dialog and the background panel filling it, bound to the
// main window's background picture when there is one.
void MakeSkinnedBackground(QWidget* dialog, QFrame*& skinPanel, TEPanel*& backPanel);
// A picture box that takes its picture's size (keeps its size when the picture is null).
void SetPictureSized(QLabel* box, const QImage& picture);
// A message text with its line breaks ("\r", "\r\n" or "\n") as Qt shows them ("\n").
QString MessageLines(const QString& text);
// The widest a message line may be before it wraps: two thirds of the widget's screen.
int MessageLineLimit(const QWidget* widget);
// Puts the text into the measuring label and the balloon and reads the sizes the layout of
// the alert and the question starts from. Lines wider than MessageLineLimit wrap, so the
// box stays within the screen.
void MeasureBalloonText(const QString& text, QLabel* test, TBalloon* prompt, const QLabel* picture,
                        BalloonLayoutInput& in);

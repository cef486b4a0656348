#pragma once
// The look every shared dialog has: no border icons, a fixed size, centred on the screen,
// a skinned panel holding a background panel bound to the main window's picture.

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QScrollArea>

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
// The least size a resizable window may be dragged to: `least`, or more when its layout needs
// more room to show every control whole, kept up to date as controls show and hide (a size
// set by hand would otherwise win over the layout's own minimum and squeeze it).
void KeepLeastSize(QWidget* window, QSize least);
// A picture box that takes its picture's size (keeps its size when the picture is null).
void SetPictureSized(QLabel* box, const QImage& picture);
// A message text with its line breaks ("\r", "\r\n" or "\n") as Qt shows them ("\n").
QString MessageLines(const QString& text);
// The client area a message box may take on the widget's screen: the screen's free area less
// the room a window manager's frame and title bar take.
QSize MessageClientRoom(const QWidget* widget);
// The widest a message line may be before it wraps: two thirds of the widget's screen, and
// narrower when the box would not fit beside the picture.
int MessageLineLimit(const QWidget* widget);
// The view a message box shows its balloon through at `view`'s place in the box: frameless
// and see-through, so the balloon looks as it does without one, and scrolling only when the
// text is higher than the screen has room for.
QScrollArea* MakeBalloonView(QWidget* panel, TBalloon* prompt, const QRect& place);
// Sizes the balloon and the view it shows through as the layout says.
void PlaceBalloonView(QScrollArea* view, TBalloon* prompt, const BalloonView& layout, int promptWidth,
                      int promptHeight);
// Puts the text into the measuring label and the balloon (whole: a message is never cut) and
// reads the sizes the layout of the alert and the question starts from, the balloon's place
// being that of its view. Lines wider than MessageLineLimit wrap, and the text scrolls when
// it is higher than MessageClientRoom leaves, so the box and its buttons stay on the screen.
void MeasureBalloonText(const QString& text, QLabel* test, TBalloon* prompt, const QWidget* view, const QLabel* picture,
                        BalloonLayoutInput& in);

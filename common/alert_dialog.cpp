/*
 * Shows a modal alert: a text balloon beside a picture, with one OK button. The constructor builds
 * the controls at provisional places; before each showing, Execute has Prepare measure the text,
 * then size the window and place the controls to fit. The window can be used again, and a picture
 * left by one showing takes part in the next layout.
 */
#include "common/alert_dialog.h"

#include <QApplication>
#include <QFont>
#include <QStyle>

#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "platform/messages.h"

TAlertDialog::TAlertDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("AlertDialog");
  SetDialogFrame(this);
  QFont arial("Arial");
  arial.setPixelSize(12);
  setFont(arial);
  MakeSkinnedBackground(this, spSkinPanel1, EPanel1);

  QFont sans("MS Sans Serif");
  sans.setPixelSize(11);
  Prompt = new TBalloon(EPanel1);
  Prompt->setObjectName("Prompt");
  Prompt->setGeometry(80, 16, 177, 41);
  Prompt->setFont(sans);
  Prompt->SetCornerSize(14);
  Prompt->SetXOffset(8);
  Prompt->SetYOffset(8);
  Prompt->SetStemOffset(8);
  // The view is made from the balloon's geometry, so that has to be set first.
  PromptView = MakeBalloonView(EPanel1, Prompt, Prompt->geometry());

  Image1 = new QLabel(EPanel1);
  Image1->setObjectName("Image1");
  Image1->setGeometry(12, 12, 65, 82);
  Image1->setAttribute(Qt::WA_TranslucentBackground);

  Test = new QLabel(EPanel1);
  Test->setObjectName("Test");
  // A character such as < in the message is measured as it stands, not read as markup.
  Test->setTextFormat(Qt::PlainText);
  Test->setFont(sans);
  Test->move(8, 64);
  Test->hide();  // measures only

  OkButton = new QPushButton("OK", EPanel1);
  OkButton->setObjectName("OkButton");
  // The position is provisional, but the 87 x 25 size stays and feeds the layout in Prepare.
  OkButton->setGeometry(93, 120, 87, 25);
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, [this] { done(mrOk); });

  SetClientSizeCentred(this, 273, 167);
}

void TAlertDialog::Prepare(const QString& caption, const QString& text) {
  setWindowTitle(caption);
  // Without a skin picture to show (the viewer, the tools) the box shows the style's warning
  // sign, sized before the layout so that the balloon is placed beside it.
  if (DialogBackPicture().isNull() && Image1->pixmap().isNull())
    SetPictureSized(Image1,
                    style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(32, 32).toImage());
  AlertLayoutInput in;
  MeasureBalloonText(text, Test, Prompt, PromptView, Image1, in);
  in.okWidth = OkButton->width();
  in.okHeight = OkButton->height();
  AlertLayout out = LayoutAlert(in);

  PlaceBalloonView(PromptView, Prompt, out, out.promptWidth, out.promptHeight);
  Image1->move(Image1->x(), out.imageTop);
  Test->clear();
  SetClientSizeCentred(this, out.clientWidth, out.clientHeight);
  OkButton->move(out.okLeft, out.okTop);
}

int TAlertDialog::Execute(const QString& caption, const QString& text) {
  Prepare(caption, text);
  // A wait cursor set by the caller would otherwise stay over the alert; the restore after exec
  // takes off just this one.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  int result = exec();
  QApplication::restoreOverrideCursor();
  return result;
}

void TAlertDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The picture box takes the skin's dialog picture and its size, which the next alert's
  // layout then uses.
  QImage picture = DialogBackPicture();
  // This runs inside exec, after Prepare has placed everything, so the new picture does not lay
  // the current alert out again.
  if (!picture.isNull()) SetPictureSized(Image1, picture);
}

/*
 * Builds a fixed-size dialog with two number fields, a balloon and three buttons, placed by pixel
 * coordinates. Callers set and read the fields through the public members; OK and Cancel end the
 * dialog with mrOk or mrCancel, while Help leaves it open.
 */
#include "common/dpi_form.h"

#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "platform/messages.h"

TdpiForm::TdpiForm(QWidget* parent) : QDialog(parent) {
  setObjectName("dpiForm");
  SetDialogFrame(this);
  setWindowTitle("Set DPI of Image");
  // This creates EPanel1, the parent of the controls below, so it has to come first.
  MakeSkinnedBackground(this, spSkinPanel1, EPanel1);

  Image2 = new QLabel(EPanel1);
  Image2->setObjectName("Image2");
  Image2->setGeometry(12, 12, 65, 82);
  Image2->setAttribute(Qt::WA_TranslucentBackground);
  // A skin without this picture leaves the box empty; that is no error.
  if (MainWindowServices* main = MainWindow()) SetPictureSized(Image2, main->SkinPicture(kPictureIndex));

  Prompt = new TBalloon(EPanel1);
  Prompt->setObjectName("Prompt");
  Prompt->setGeometry(88, 12, 328, 56);
  Prompt->SetCornerSize(14);
  Prompt->SetXOffset(8);
  Prompt->SetYOffset(8);
  Prompt->SetStemOffset(15);
  Prompt->SetCaption("Images may be saved or printed using a specific dots per inch (DPI). ");

  Label1 = new QLabel("DPI Width (x):", EPanel1);
  Label1->setObjectName("Label1");
  Label1->setGeometry(100, 92, 120, 17);
  SpinEdit1 = new QDoubleSpinBox(EPanel1);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setGeometry(230, 88, 120, 24);
  Label2 = new QLabel("DPI Height (y):", EPanel1);
  Label2->setObjectName("Label2");
  Label2->setGeometry(100, 124, 120, 17);
  SpinEdit2 = new QDoubleSpinBox(EPanel1);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setGeometry(230, 120, 120, 24);
  // The range is set before the value because a spin box clamps a new value to the range in force.
  for (QDoubleSpinBox* spin : {SpinEdit1, SpinEdit2}) {
    spin->setDecimals(0);
    spin->setRange(2, 999999);
    spin->setSingleStep(1);
    spin->setValue(100);
  }

  NeoBitBtn1 = new QPushButton("OK", EPanel1);
  NeoBitBtn1->setObjectName("NeoBitBtn1");
  NeoBitBtn1->setGeometry(100, 164, 87, 28);
  NeoBitBtn1->setDefault(true);
  NeoBitBtn2 = new QPushButton("Cancel", EPanel1);
  NeoBitBtn2->setObjectName("NeoBitBtn2");
  NeoBitBtn2->setGeometry(200, 164, 87, 28);
  NeoBitBtn3 = new QPushButton("&Help", EPanel1);
  NeoBitBtn3->setObjectName("NeoBitBtn3");
  NeoBitBtn3->setGeometry(300, 164, 87, 28);
  connect(NeoBitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(NeoBitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(NeoBitBtn3, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });

  // The size is tied to the coordinates above: the buttons end at 164 + 28 = 192, which leaves 13
  // pixels below them.
  SetClientSizeCentred(this, 431, 205);
}

void TdpiForm::SetDecimals(int decimals) {
  SpinEdit1->setDecimals(decimals);
  SpinEdit2->setDecimals(decimals);
}

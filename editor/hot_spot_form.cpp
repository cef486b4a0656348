/*
 * Builds a fixed-layout form and carries a hot spot from the document into two spin boxes and
 * back. EditHotSpot sets the limits, then the values, then hands the form to the caller's `run`;
 * any result but mrOk leaves the document untouched. Showing the form is up to `run`, so a test
 * can set the boxes and return a result without opening a window.
 */
#include "editor/hot_spot_form.h"

#include <algorithm>

#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "editor/document.h"
#include "platform/messages.h"

THotSpotForm::THotSpotForm(QWidget* parent) : QDialog(parent) {
  setObjectName("HotSpotForm");
  SetDialogFrame(this);
  setWindowTitle("Hot Spot");
  MakeSkinnedBackground(this, spSkinPanel1, EPanel1);

  Image1 = new QLabel(EPanel1);
  Image1->setObjectName("Image1");
  Image1->setGeometry(12, 12, 65, 82);
  Image1->setAttribute(Qt::WA_TranslucentBackground);

  Balloon1 = new TBalloon(EPanel1);
  Balloon1->setObjectName("Balloon1");
  Balloon1->setGeometry(88, 12, 328, 72);
  Balloon1->SetCornerSize(14);
  Balloon1->SetXOffset(8);
  Balloon1->SetYOffset(8);
  Balloon1->SetStemOffset(15);
  Balloon1->SetCaption(
      "A hot spot may be selected for any item displayed in Tessarine.  The hot spot, however, only has merit if "
      "the item is saved as a Cursor File (.CUR,*.ANI).");

  Label1 = new QLabel("Horizontal (x):", EPanel1);
  Label1->setObjectName("Label1");
  Label1->setGeometry(100, 100, 120, 17);
  SpinEdit1 = new QSpinBox(EPanel1);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setGeometry(230, 96, 80, 24);
  Label2 = new QLabel("Vertical (y):", EPanel1);
  Label2->setObjectName("Label2");
  Label2->setGeometry(100, 132, 120, 17);
  SpinEdit2 = new QSpinBox(EPanel1);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setGeometry(230, 128, 80, 24);
  // This range holds until SetMaxima replaces its upper end; an Image menu call with no current
  // image keeps 0 to 63 and the value 0.
  for (QSpinBox* spin : {SpinEdit1, SpinEdit2}) {
    spin->setRange(0, 63);
    spin->setValue(0);
  }
  CheckBox1 = new QCheckBox("Set All Frames", EPanel1);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(100, 160, 200, 20);
  CheckBox1->setChecked(true);
  CheckBox1->hide();

  NeoBitBtn1 = new QPushButton("OK", EPanel1);
  NeoBitBtn1->setObjectName("NeoBitBtn1");
  NeoBitBtn1->setGeometry(100, 192, 87, 28);
  NeoBitBtn1->setDefault(true);
  NeoBitBtn2 = new QPushButton("Cancel", EPanel1);
  NeoBitBtn2->setObjectName("NeoBitBtn2");
  NeoBitBtn2->setGeometry(200, 192, 87, 28);
  NeoBitBtn3 = new QPushButton("&Help", EPanel1);
  NeoBitBtn3->setObjectName("NeoBitBtn3");
  NeoBitBtn3->setGeometry(300, 192, 87, 28);
  connect(NeoBitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(NeoBitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(NeoBitBtn3, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });

  SetClientSizeCentred(this, 431, 232);
}

// An empty picture gives -1 here, which becomes 0 so that the range stays valid. Lowering a
// maximum also pulls down a value already above it.
void THotSpotForm::SetMaxima(int maxX, int maxY) {
  SpinEdit1->setMaximum(std::max(0, maxX));
  SpinEdit2->setMaximum(std::max(0, maxY));
}

void THotSpotForm::showEvent(QShowEvent* e) {
  // The skin may have changed since the form was made; a skin without the picture leaves the
  // box empty.
  if (MainWindowServices* main = MainWindow())
    SetPictureSized(Image1, main->SkinPicture(main->DialogBackPictureIndex()));
  QDialog::showEvent(e);
}

bool EditHotSpot(Document& doc, HotSpotCaller caller, QWidget* owner, const std::function<int(THotSpotForm&)>& run) {
  THotSpotForm form(owner);
  tMultiRec* current = doc.Current();
  const bool menu = caller == HotSpotCaller::ImageMenu;
  if (menu) {
    if (current != nullptr) form.SetMaxima(current->Width - 1, current->Height - 1);
    form.CheckBox1->setVisible(doc.DocKind == dkAnimation);
  } else {
    form.SetMaxima(doc.Canvas.Width() - 1, doc.Canvas.Height() - 1);
  }
  // Values go in after the maxima because a spin box clamps what it is given: for an image 32
  // wide, a stored x of 40 shows as 31, and OK then stores 31. Set earlier, a value above 63 would
  // be cut to the default range.
  if (current != nullptr) {
    form.SpinEdit1->setValue(current->HotSpotX);
    form.SpinEdit2->setValue(current->HotSpotY);
  } else if (!menu) {
    form.SpinEdit1->setValue(doc.HotSpotX);
    form.SpinEdit2->setValue(doc.HotSpotY);
  }
  if (run(form) != mrOk) return false;
  const int x = form.SpinEdit1->value(), y = form.SpinEdit2->value();
  // The document's own copy follows in every case, even when there is no image to take the values.
  doc.HotSpotX = x;
  doc.HotSpotY = y;
  // The kind has to be tested as well as the box, which starts checked even while hidden; without
  // that test, OK on a library would overwrite the hot spot of every image.
  if (menu && doc.DocKind == dkAnimation && form.CheckBox1->isChecked()) {
    for (const auto& r : doc.Images) {
      r->HotSpotX = x;
      r->HotSpotY = y;
    }
  } else if (current != nullptr) {
    current->HotSpotX = x;
    current->HotSpotY = y;
  }
  doc.Modified = true;
  return true;
}

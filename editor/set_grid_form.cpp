/*
 * Builds a dialog with two spacings and a snap switch, and passes a DrawingGrid through it. The
 * constructor leaves the form ready with default values; UseAsCustomSize can then turn it into a
 * plain two-number prompt. EditDrawingGrid makes a form for one use, fills it, has the caller's
 * function run it and writes the values back only on mrOk.
 */
#include "editor/set_grid_form.h"

#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "platform/messages.h"

TSetGridForm::TSetGridForm(QWidget* parent) : QDialog(parent) {
  setObjectName("SetGridForm");
  SetDialogFrame(this);
  setWindowTitle("Set Grid");
  setProperty("HelpContext", kHelpContext);
  // Has to come before the controls, which are created with EPanel1 as their parent.
  MakeSkinnedBackground(this, spSkinPanel1, EPanel1);

  Label1 = new QLabel("&Horizontal (Pixels):", EPanel1);
  Label1->setObjectName("Label1");
  Label1->setGeometry(16, 20, 140, 17);
  SpinEdit1 = new QSpinBox(EPanel1);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setGeometry(160, 16, 80, 24);
  // The buddy is what lets the label's & shortcut move the focus to the spin box.
  Label1->setBuddy(SpinEdit1);
  Label2 = new QLabel("&Vertical (Pixels):", EPanel1);
  Label2->setObjectName("Label2");
  Label2->setGeometry(16, 52, 140, 17);
  SpinEdit2 = new QSpinBox(EPanel1);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setGeometry(160, 48, 80, 24);
  Label2->setBuddy(SpinEdit2);
  for (QSpinBox* spin : {SpinEdit1, SpinEdit2}) {
    spin->setRange(4, 100);
    spin->setValue(10);
  }
  snapgrid = new QCheckBox("Snap to Grid", EPanel1);
  snapgrid->setObjectName("snapgrid");
  snapgrid->setGeometry(16, 84, 200, 20);
  snapgrid->setChecked(true);
  Label10 = new QLabel("Grid Color:", EPanel1);
  Label10->setObjectName("Label10");
  Label10->hide();
  Label3 = new QLabel(EPanel1);
  Label3->setObjectName("Label3");
  Label3->hide();

  BitBtn1 = new QPushButton("OK", EPanel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(16, 120, 80, 28);
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton("Cancel", EPanel1);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setGeometry(104, 120, 80, 28);
  BitBtn3 = new QPushButton("&Help", EPanel1);
  BitBtn3->setObjectName("BitBtn3");
  BitBtn3->setGeometry(192, 120, 80, 28);
  // The codes given to done become the dialog's result; EditDrawingGrid compares what run returns
  // with mrOk.
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(BitBtn3, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpButtonContext); });

  SetClientSizeCentred(this, 288, 160);
}

// Works one way: nothing here brings the hidden controls back, so a form changed like this can't
// serve as the grid dialog again. OK moves into the place of the hidden Cancel button.
void TSetGridForm::UseAsCustomSize() {
  setWindowTitle("Custom Size of...");
  snapgrid->hide();
  BitBtn3->hide();
  BitBtn2->hide();
  BitBtn1->move(BitBtn2->pos());
}

void TSetGridForm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  snapgrid->update();
}

bool EditDrawingGrid(DrawingGrid& grid, QWidget* owner, const std::function<int(TSetGridForm&)>& run) {
  TSetGridForm form(owner);
  // The spin boxes clamp to 4..100, so a grid of 2 shows as 4, and OK then stores 4 even if the
  // user changed nothing.
  form.SpinEdit1->setValue(grid.X);
  form.SpinEdit2->setValue(grid.Y);
  form.snapgrid->setChecked(grid.Snap);
  // On any other result the grid is left untouched. The form lives only until this function
  // returns, so run must not keep its reference.
  if (run(form) != mrOk) return false;
  grid.X = form.SpinEdit1->value();
  grid.Y = form.SpinEdit2->value();
  grid.Snap = form.snapgrid->isChecked();
  return true;
}

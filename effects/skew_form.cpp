/*
 * Shears a picture by an amount from -100 to 100 along one axis, with a live preview. Moving a bar
 * stores its value and direction, and ApplySkew then renders again from the unchanged Image322, so
 * successive moves do not add up. On acceptance ShowSkewDialog puts the full-size picture in
 * Image322 and renders once more with the last amount and direction.
 */
#include "effects/skew_form.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "effects/transform_preview.h"
#include "paint/picture_warp.h"

TSkewForm::TSkewForm(QWidget* parent) : QDialog(parent), Ground(TransformGround()) {
  setObjectName("SkewForm");
  setWindowTitle("Skew Icon");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  Preview = new TTransformPreview(this, 190, 190);
  GaugeBar1 = new QScrollBar(Qt::Horizontal, this);
  GaugeBar1->setObjectName("GaugeBar1");
  GaugeBar2 = new QScrollBar(Qt::Vertical, this);
  GaugeBar2->setObjectName("GaugeBar2");
  for (QScrollBar* bar : {GaugeBar1, GaugeBar2}) {
    bar->setRange(-100, 100);
    bar->setValue(0);
  }
  GaugeBar2->setFixedHeight(192);
  grid->addWidget(Preview, 0, 0);
  grid->addWidget(GaugeBar2, 0, 1);
  grid->addWidget(GaugeBar1, 1, 0);
  layout->addLayout(grid);
  layout->addWidget(TransformDialogButtons(this, kHelpContext));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The bars are connected after their ranges and values are set, so construction triggers no
  // render while Image322 is still empty.
  connect(GaugeBar1, &QScrollBar::valueChanged, this, [this] { GaugeBar1Change(); });
  connect(GaugeBar2, &QScrollBar::valueChanged, this, [this] { GaugeBar2Change(); });
}

// The other bar keeps its position but loses its effect: 30 here after 50 there gives a horizontal
// shear of 30 alone.
void TSkewForm::GaugeBar1Change() {
  Amount = GaugeBar1->value();
  Vertical = false;
  ApplySkew();
}

void TSkewForm::GaugeBar2Change() {
  Amount = GaugeBar2->value();
  Vertical = true;
  ApplySkew();
}

void TSkewForm::ApplySkew() {
  Image321 = ShearPicture(Image322, Amount, Vertical, Ground);
  Preview->Show(Image321, Ground);
}

std::optional<TBitmap32> ShowSkewDialog(QWidget* parent, const TBitmap32& preview, const TBitmap32& picture,
                                        const std::function<int(TSkewForm&)>& show) {
  TSkewForm dialog(parent);
  dialog.Image322 = preview;
  dialog.ApplySkew();
  const int result = show ? show(dialog) : dialog.exec();
  if (result != 1) return {};
  // The same render at full size is the result.
  dialog.Image322 = picture;
  dialog.ApplySkew();
  return dialog.Image321;
}

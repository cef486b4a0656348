#include "effects/rotate_form.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "effects/transform_preview.h"
#include "paint/picture_ops.h"

TRotateForm::TRotateForm(bool antiAlias, QWidget* parent) : QDialog(parent), Ground(TransformGround()) {
  setObjectName("RotateForm");
  setWindowTitle("Rotate by Degree");
  auto* layout = new QVBoxLayout(this);
  ImageEn1 = new TTransformPreview(this, 190, 190);
  ImageEn1->setObjectName("ImageEn1");
  layout->addWidget(ImageEn1, 0, Qt::AlignHCenter);
  layout->addWidget(new QLabel("Degree of Rotation:", this));
  auto* row = new QHBoxLayout;
  GaugeBar4 = new QSlider(Qt::Horizontal, this);
  GaugeBar4->setObjectName("GaugeBar4");
  GaugeBar4->setRange(0, 360);
  Edit6 = new QLineEdit("45", this);
  Edit6->setObjectName("Edit6");
  Edit6->setReadOnly(true);
  Edit6->setMaxLength(4);
  Edit6->setFixedWidth(44);
  row->addWidget(GaugeBar4, 1);
  row->addWidget(Edit6);
  layout->addLayout(row);
  SRCheckBox1 = new QCheckBox("Anti-Alias", this);
  SRCheckBox1->setObjectName("SRCheckBox1");
  SRCheckBox1->setChecked(antiAlias);
  layout->addWidget(SRCheckBox1);
  SpinEdit1 = new QSpinBox(this);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setRange(-359, 359);
  SpinEdit1->setValue(45);
  SpinEdit1->hide();
  layout->addWidget(TransformDialogButtons(this, kHelpContext));
  connect(GaugeBar4, &QSlider::valueChanged, this, [this] { GaugeBar4Change(); });
  connect(SRCheckBox1, &QCheckBox::clicked, this, [this] { SRCheckBox1Click(); });
}

void TRotateForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Showing sets the angle to 45, which draws the first preview.
  if (GaugeBar4->value() == 45)
    GaugeBar4Change();
  else
    GaugeBar4->setValue(45);
}

void TRotateForm::Render() {
  TBitmap32 opaque(Image321);
  // The turn works on the colours alone, as the picture without its alpha.
  for (int y = 0; y < opaque.Height(); ++y)
    for (int x = 0; x < opaque.Width(); ++x) opaque.SetPixel(x, y, opaque.Pixel(x, y) | 0xFF000000u);
  Rotated = RotateWholeDegrees(opaque, GaugeBar4->value(), SRCheckBox1->isChecked(), Ground | 0xFF000000u);
  ImageEn1->Show(Rotated, Ground);
}

void TRotateForm::GaugeBar4Change() {
  Render();
  Edit6->setText(QString::number(GaugeBar4->value()));
}

void TRotateForm::SRCheckBox1Click() { Render(); }

std::optional<TBitmap32> ShowRotateDialog(QWidget* parent, const TBitmap32& picture, bool& antiAlias,
                                          const std::function<int(TRotateForm&)>& show) {
  TRotateForm dialog(antiAlias, parent);
  dialog.Image321 = picture;
  const int result = show ? show(dialog) : dialog.exec();
  if (result != 1) return {};
  antiAlias = dialog.SRCheckBox1->isChecked();
  return dialog.Rotated;
}

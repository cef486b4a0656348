/*
 * Runs the dialog that turns a picture by whole degrees and hands the turned copy back on OK. The
 * slider holds the angle: the box beside it feeds the slider, and a change of the slider redraws
 * the preview and brings the box into line. Each redraw turns the untouched source again, so turns
 * do not add up, and the last preview is itself the result. The source has to be in place before
 * the dialog is shown, since showing draws it.
 */
#include "effects/rotate_form.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QVBoxLayout>

#include "effects/transform_preview.h"
#include "paint/picture_ops.h"

namespace {

// The slider's angles only: a number above its range cannot be typed, and a box left empty
// shows the slider's angle again.
class TAngleValidator : public QIntValidator {
 public:
  TAngleValidator(QSlider* slider, QObject* parent)
      : QIntValidator(slider->minimum(), slider->maximum(), parent), slider_(slider) {}
  State validate(QString& input, int& pos) const override {
    bool ok = false;
    const int value = input.toInt(&ok);
    // QIntValidator calls 999 merely unfinished, as it has no more digits than 360, and would let
    // it stand; Invalid makes the box refuse the keystroke.
    if (ok && value > top()) return Invalid;
    return QIntValidator::validate(input, pos);
  }
  void fixup(QString& input) const override { input = QString::number(slider_->value()); }

 private:
  QSlider* slider_;
};

}  // namespace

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
  // The validator copies the slider's range when it is made, so setRange has to come first.
  Edit6->setValidator(new TAngleValidator(GaugeBar4, Edit6));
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
  connect(Edit6, &QLineEdit::textEdited, this, [this] { Edit6Change(); });
  connect(Edit6, &QLineEdit::editingFinished, this, [this] { ShowAngle(); });
  connect(SRCheckBox1, &QCheckBox::clicked, this, [this] { SRCheckBox1Click(); });
}

// A slider already at 45 sends no valueChanged when set to 45 again, so that case calls the
// handler itself.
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
  // While the user types, a number the box already reads as the angle stays as typed.
  bool ok = false;
  // Text that is no number reads as 0, which equals the slider at 0, so ok has to be tested too; a
  // typed 045 reads as 45 and is left alone.
  if (Edit6->text().toInt(&ok) != GaugeBar4->value() || !ok) ShowAngle();
}

// setText sends no textEdited, so writing the box does not come back through Edit6Change.
void TRotateForm::ShowAngle() { Edit6->setText(QString::number(GaugeBar4->value())); }

void TRotateForm::Edit6Change() {
  bool ok = false;
  const int degrees = Edit6->text().toInt(&ok);
  if (ok && degrees >= GaugeBar4->minimum() && degrees <= GaugeBar4->maximum()) GaugeBar4->setValue(degrees);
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

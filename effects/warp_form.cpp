/*
 * Lets the user set a perspective and see it at once, then applies it to the full picture. A
 * change of a control runs ApplyPerspective, which reads Settings and draws Image323 into
 * Image321. It starts from Image323 each time and not from the last result, so changes do not add
 * up.
 */
#include "effects/warp_form.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "effects/transform_preview.h"

TPerspectiveform::TPerspectiveform(QWidget* parent) : QDialog(parent), Ground(TransformGround()) {
  setObjectName("Perspectiveform");
  setWindowTitle("Perspective");
  auto* layout = new QVBoxLayout(this);
  Preview = new TTransformPreview(this, 190, 190);
  layout->addWidget(Preview, 0, Qt::AlignHCenter);
  auto* form = new QFormLayout;
  ComboBox7 = new QComboBox(this);
  ComboBox7->setObjectName("ComboBox7");
  ComboBox7->addItems({"Left to Right", "Top to Bottom", "Right to Left", "Bottom to Top"});
  ComboBox7->setCurrentIndex(0);
  form->addRow("Perspective Direction:", ComboBox7);
  auto bar = [this, form](const char* name, const char* label) {
    auto* b = new QScrollBar(Qt::Horizontal, this);
    b->setObjectName(name);
    b->setRange(1, 100);
    b->setValue(1);
    form->addRow(label, b);
    // Connected after setRange and setValue, because setRange already moves the value from 0 to 1;
    // ApplyPerspective would then run before the later controls exist.
    connect(b, &QScrollBar::valueChanged, this, [this] { ApplyPerspective(); });
    return b;
  };
  GaugeBar9 = bar("GaugeBar9", "Near Margin:");
  GaugeBar8 = bar("GaugeBar8", "Far Margin:");
  GaugeBar7 = bar("GaugeBar7", "Focal Point:");
  layout->addLayout(form);
  SRCheckBox1 = new QCheckBox("Retain Image", this);
  SRCheckBox1->setObjectName("SRCheckBox1");
  layout->addWidget(SRCheckBox1);
  layout->addWidget(TransformDialogButtons(this, kHelpContext));
  connect(ComboBox7, &QComboBox::currentIndexChanged, this, [this] { ApplyPerspective(); });
  connect(SRCheckBox1, &QCheckBox::clicked, this, [this] { ApplyPerspective(); });
}

PerspectiveSettings TPerspectiveform::Settings() const {
  PerspectiveSettings s;
  // An empty selection gives -1, which counts as direction 0.
  s.Direction = std::max(0, ComboBox7->currentIndex());
  s.NearMargin = GaugeBar9->value();
  s.FarMargin = GaugeBar8->value();
  s.FocalPoint = GaugeBar7->value();
  s.RetainImage = SRCheckBox1->isChecked();
  return s;
}

void TPerspectiveform::ApplyPerspective() {
  Image321 = PerspectivePicture(Image323, Settings(), Ground);
  Image322 = Image321;
  Preview->Show(Image321, Ground);
}

// The controls work on the preview picture. After result 1 the full picture takes its place in
// Image323 and is drawn once more with the same settings; other results return empty.
std::optional<TBitmap32> ShowPerspectiveDialog(QWidget* parent, const TBitmap32& preview, const TBitmap32& picture,
                                               const std::function<int(TPerspectiveform&)>& show) {
  TPerspectiveform dialog(parent);
  dialog.Image323 = preview;
  dialog.ApplyPerspective();
  const int result = show ? show(dialog) : dialog.exec();
  if (result != 1) return {};
  dialog.Image323 = picture;
  dialog.ApplyPerspective();
  return dialog.Image321;
}

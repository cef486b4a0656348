/*
 * Builds one dialog holding the controls for several uses, the special ones hidden at first, and
 * keeps width, height and standard size in step while it is open. ShowEnlargeForm runs it through
 * an installed runner or through exec, and FormShow prepares it on both paths. Pointer and focus
 * events set EditingSide; the change handlers read it together with Ratio to decide which box
 * drives the other, and a pick from the size list overrides both. The runner and the grid colour
 * chooser are shared by the whole process.
 */
#include "editor/enlarge_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>

#include "common/balloon.h"
#include "common/dialog_look.h"
#include "common/epanel.h"
#include "common/main_window_services.h"
#include "common/mf_shape.h"
#include "paint/colors.h"
#include "platform/messages.h"

namespace {

TEnlargeFormRunner& Runner() {
  static TEnlargeFormRunner runner;
  return runner;
}

TGridColorChooser& Chooser() {
  static TGridColorChooser chooser;
  return chooser;
}

// The position in this array is also the item index in ComboBox2, so the list is filled, matched
// and read back through it.
constexpr int kStandardSizes[] = {16, 24, 32, 48, 64, 72};

}  // namespace

int ShowEnlargeForm(TEnlargeForm& form) {
  if (Runner()) {
    // A runner need not raise a show event, so the preparation that showEvent does is called by
    // hand.
    form.FormShow();
    return Runner()(form);
  }
  return form.exec();
}

void SetEnlargeFormRunner(TEnlargeFormRunner runner) { Runner() = std::move(runner); }

// The constructor looks at the chooser once, so a dialog built before this call keeps its colour
// button disabled.
void SetGridColorChooser(TGridColorChooser chooser) { Chooser() = std::move(chooser); }

TEnlargeForm::TEnlargeForm(QWidget* parent) : QDialog(parent) {
  setObjectName("EnlargeForm");
  SetDialogFrame(this);
  setWindowTitle("Enlarge Canvas");
  QFrame* skin = nullptr;
  TEPanel* back = nullptr;
  MakeSkinnedBackground(this, skin, back);
  Panel = back;

  Image2 = new QLabel(Panel);
  Image2->setObjectName("Image2");
  Image2->setGeometry(12, 12, 65, 82);
  Image2->setAttribute(Qt::WA_TranslucentBackground);
  // A skin without this picture leaves the box empty; that is no error.
  SetPictureSized(Image2, DialogBackPicture());

  Prompt = new TBalloon(Panel);
  Prompt->setObjectName("Prompt");
  Prompt->setGeometry(88, 12, 328, 56);
  Prompt->SetCornerSize(14);
  Prompt->SetXOffset(8);
  Prompt->SetYOffset(8);
  Prompt->SetStemOffset(15);
  Prompt->SetCaption("Enter the size that you wish to make the icon.");

  auto label = [this](const char* name, const char* text, int x, int y) {
    auto* l = new QLabel(text, Panel);
    l->setObjectName(name);
    l->setGeometry(x, y, 130, 17);
    return l;
  };
  Label5 = label("Label5", "Standard Icon Size:", 100, 80);
  ComboBox2 = new QComboBox(Panel);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->setGeometry(236, 76, 120, 24);
  for (int s : kStandardSizes) ComboBox2->addItem(QString("%1 x %1").arg(s));
  ComboBox2->setCurrentIndex(0);

  Label1 = label("Label1", "Width (x):", 100, 112);
  SpinEdit1 = new QSpinBox(Panel);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setGeometry(236, 108, 120, 24);
  // The range comes before the value: a QSpinBox stops at 99 by default and would cut the 100
  // down.
  SpinEdit1->setRange(0, 999999);
  SpinEdit1->setValue(100);
  Label2 = label("Label2", "Height (y):", 100, 144);
  SpinEdit2 = new QSpinBox(Panel);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setGeometry(236, 140, 120, 24);
  SpinEdit2->setRange(0, 999999);
  SpinEdit2->setValue(100);

  CheckBox1 = new QCheckBox("Center Image", Panel);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(100, 172, 200, 20);
  CheckBox2 = new QCheckBox("Maintain proportional size", Panel);
  CheckBox2->setObjectName("CheckBox2");
  CheckBox2->setGeometry(100, 194, 220, 20);
  CheckBox2->setVisible(false);

  Label3 = label("Label3", "Resample Method:", 100, 220);
  Label3->setVisible(false);
  ComboBox1 = new QComboBox(Panel);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setGeometry(236, 216, 120, 24);
  ComboBox1->addItems({"Spline", "Hermite", "Box", "Triangle", "Bell", "Lanczos3", "Mitchell"});
  ComboBox1->setVisible(false);

  Panel3 = new QWidget(Panel);
  Panel3->setObjectName("Panel3");
  Panel3->setGeometry(96, 172, 300, 80);
  Panel3->setVisible(false);
  Label7 = new QLabel("Magnification Factor:", Panel3);
  Label7->setObjectName("Label7");
  Label7->setGeometry(4, 6, 130, 17);
  SpinEdit3 = new QSpinBox(Panel3);
  SpinEdit3->setObjectName("SpinEdit3");
  SpinEdit3->setGeometry(140, 2, 120, 24);
  SpinEdit3->setRange(2, 65530);
  SpinEdit3->setValue(3);
  CheckBox3 = new QCheckBox("Magnify with Grid Lines", Panel3);
  CheckBox3->setObjectName("CheckBox3");
  CheckBox3->setGeometry(4, 30, 200, 20);
  Label4 = new QLabel("Grid Color:", Panel3);
  Label4->setObjectName("Label4");
  Label4->setGeometry(4, 56, 80, 17);
  Patterns = new TMFShape(Panel3);
  Patterns->setObjectName("Patterns");
  Patterns->setGeometry(90, 52, 40, 22);
  Patterns->SetColor(0x000000);
  FillPatternButton = new QToolButton(Panel3);
  FillPatternButton->setObjectName("FillPatternButton");
  FillPatternButton->setGeometry(134, 52, 22, 22);
  FillPatternButton->setText("...");
  // The drop-down comes with its own library; the button waits for it.
  FillPatternButton->setEnabled(bool(Chooser()));

  SpinFloatEdit1 = new QDoubleSpinBox(Panel);
  SpinFloatEdit1->setObjectName("SpinFloatEdit1");
  SpinFloatEdit2 = new QDoubleSpinBox(Panel);
  SpinFloatEdit2->setObjectName("SpinFloatEdit2");
  // Both decimal boxes lie exactly over SpinEdit1, so a caller that shows one has to hide what
  // shares its place.
  for (QDoubleSpinBox* f : {SpinFloatEdit1, SpinFloatEdit2}) {
    f->setRange(0, 200);
    f->setSingleStep(0.1);
    f->setGeometry(236, 108, 120, 24);
    f->setVisible(false);
  }

  NeoBitBtn1 = new QPushButton("OK", Panel);
  NeoBitBtn1->setObjectName("NeoBitBtn1");
  NeoBitBtn1->setGeometry(420, 76, 87, 28);
  NeoBitBtn1->setDefault(true);
  NeoBitBtn2 = new QPushButton("Cancel", Panel);
  NeoBitBtn2->setObjectName("NeoBitBtn2");
  NeoBitBtn2->setGeometry(420, 110, 87, 28);
  NeoBitBtn3 = new QPushButton("&Help", Panel);
  NeoBitBtn3->setObjectName("NeoBitBtn3");
  NeoBitBtn3->setGeometry(420, 144, 87, 28);
  connect(NeoBitBtn1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(NeoBitBtn2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(NeoBitBtn3, &QPushButton::clicked, this, [this] { NeoBitBtn3Click(); });

  // Connected after the start values are set, so building the dialog runs none of these handlers
  // and Ratio is still 0 afterwards.
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] { SpinEdit2Change(); });
  connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
  // Only a choice of the user's: selecting an item from code (FormShow) takes no size.
  connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(FillPatternButton, &QToolButton::clicked, this, [this] { FillPatternButtonClick(); });
  for (QWidget* w : {static_cast<QWidget*>(SpinEdit1), static_cast<QWidget*>(SpinEdit2),
                     static_cast<QWidget*>(SpinFloatEdit1), static_cast<QWidget*>(SpinFloatEdit2)})
    w->installEventFilter(this);

  SetClientSizeCentred(this, 520, 262);
}

bool TEnlargeForm::eventFilter(QObject* watched, QEvent* event) {
  // The side the user points at (or gives the keyboard) is the side whose changes carry over.
  if (event->type() == QEvent::Enter || event->type() == QEvent::FocusIn) {
    if (watched == SpinEdit1 || watched == SpinFloatEdit1) SpinEdit1MouseEnter();
    if (watched == SpinEdit2 || watched == SpinFloatEdit2) SpinEdit2MouseEnter();
  }
  return QDialog::eventFilter(watched, event);
}

void TEnlargeForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

TColor32 TEnlargeForm::GridColor() const { return WinColorToColor32(Patterns->Color()); }

void TEnlargeForm::SetGridColor(TColor32 color) { Patterns->SetColor(Color32ToWinColor(color)); }

void TEnlargeForm::FormShow() {
  // isHidden tells whether the box itself is hidden, which also works under a runner when the
  // dialog is not on screen. Ticking an unticked box fires toggled, and CheckBox2Click then takes
  // Ratio from the sizes already set: 100 by 50 gives 0.5.
  if (!CheckBox2->isHidden()) CheckBox2->setChecked(true);
  const int width = SpinEdit1->value();
  for (int i = 1; i < int(std::size(kStandardSizes)); ++i)
    if (kStandardSizes[i] == width) ComboBox2->setCurrentIndex(i);
}

// Carries a width change to the height. With Ratio 0.5 a width of 75 gives 37, the fraction being
// cut off. Setting the height fires SpinEdit2Change, which returns at once because EditingSide is
// 0, so the rounded height does not alter the width in turn.
void TEnlargeForm::SpinEdit1Change() {
  if (!CheckBox2->isChecked() || EditingSide != 0) return;
  const int h = int(std::trunc(Ratio * SpinEdit1->value()));
  if (h != SpinEdit2->value()) SpinEdit2->setValue(h);
}

// The counterpart of SpinEdit1Change: with Ratio 0.5 a height of 30 gives a width of 60. A zero
// Ratio is refused because it is the divisor here.
void TEnlargeForm::SpinEdit2Change() {
  if (!CheckBox2->isChecked() || EditingSide != 1 || Ratio == 0) return;
  const int w = int(std::trunc(SpinEdit2->value() / Ratio));
  if (w != SpinEdit1->value()) SpinEdit1->setValue(w);
}

void TEnlargeForm::CheckBox2Click() {
  // A zero width has no proportion; the ratio stays as it was.
  if (SpinEdit1->value() != 0) Ratio = double(SpinEdit2->value()) / SpinEdit1->value();
}

void TEnlargeForm::ComboBox2Change() {
  const int i = ComboBox2->currentIndex();
  if (i < 0 || i >= int(std::size(kStandardSizes))) return;
  // Set before the boxes, since neither change handler acts on side 2. With side 1 and Ratio 0.5,
  // picking 48 would set the height to 48 and that would push the width to 96.
  EditingSide = 2;
  SpinEdit1->setValue(kStandardSizes[i]);
  SpinEdit2->setValue(kStandardSizes[i]);
  Ratio = 1.0;
}

void TEnlargeForm::FillPatternButtonClick() {
  if (!Chooser()) return;
  const QPoint at = FillPatternButton->mapToGlobal(QPoint(0, FillPatternButton->height()));
  if (std::optional<TColor32> picked = Chooser()(this, at.x(), at.y(), GridColor())) SetGridColor(*picked);
  CheckBox3->setChecked(true);
}

// The title decides first, so the literal must match the one set in the constructor. Under another
// title the magnification panel decides between the two topics.
int TEnlargeForm::HelpTopic() const {
  if (windowTitle() == "Enlarge Canvas") return 450;
  return Panel3->isHidden() ? 800 : 835;
}

void TEnlargeForm::NeoBitBtn3Click() { ShowHelpContext(HelpTopic()); }

// OK must read the place of Cancel before Cancel moves. In the constructor's layout OK goes from
// 76 to 110 and Cancel from 110 to 144. Help stays at 144, so it shares that place unless hidden,
// and a second call would put OK there too.
void TEnlargeForm::MoveButtonsUp() {
  NeoBitBtn1->move(NeoBitBtn1->x(), NeoBitBtn2->y());
  NeoBitBtn2->move(NeoBitBtn2->x(), NeoBitBtn3->y());
}

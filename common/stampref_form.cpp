/*
 * Builds the stamp settings dialog by hand at fixed positions and carries the settings between the
 * main window and its controls. EditStampSettings drives the path: it reads the main window's
 * values, puts them in with SetValues, runs the dialog modally, and on OK takes the result of
 * Values back to the main window. Until then the edits live in the controls alone, so any other
 * way out discards them.
 */
#include "common/stampref_form.h"

#include <QButtonGroup>

#include "common/dialog_look.h"
#include "platform/messages.h"

TStamprefForm::TStamprefForm(QWidget* parent) : QDialog(parent) {
  setObjectName("StamprefForm");
  SetDialogFrame(this);
  setWindowTitle("Advanced settings");
  // Must come before the controls: EPanel1 starts out null, and everything below is parented to it
  // directly or through RadioGroup1.
  MakeSkinnedBackground(this, spSkinPanel1, EPanel1);

  Image2 = new QLabel(EPanel1);
  Image2->setObjectName("Image2");
  Image2->setGeometry(12, 12, 65, 82);
  Image2->setAttribute(Qt::WA_TranslucentBackground);

  Balloon2 = new TBalloon(EPanel1);
  Balloon2->setObjectName("Balloon2");
  Balloon2->setGeometry(88, 12, 388, 70);
  Balloon2->SetCornerSize(14);
  Balloon2->SetXOffset(8);
  Balloon2->SetYOffset(8);
  Balloon2->SetCaption(
      "From this screen, you may alter the way Tessarine displays the image. You may choose to: randomly place one of "
      "the selected images; change the dominant color to another; change the display speed;etc");

  FasterLabel = new QLabel("Faster flow rate", EPanel1);
  FasterLabel->setGeometry(20, 96, 110, 17);
  SlowerLabel = new QLabel("Slower flow rate", EPanel1);
  SlowerLabel->setGeometry(360, 96, 110, 17);
  SlowerLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Trackbar1 = new QScrollBar(Qt::Horizontal, EPanel1);
  Trackbar1->setObjectName("Trackbar1");
  Trackbar1->setGeometry(20, 116, 450, 18);
  // The bar's low end sits under the "Faster" label, so a smaller value stands for a quicker flow.
  // QScrollBar holds values inside this range: a stored rate of 0 shows as 1 and is written back
  // as 1 on OK.
  Trackbar1->setRange(1, 40);
  Trackbar1->setSingleStep(1);
  Trackbar1->setPageStep(1);

  RadioGroup1 = new QFrame(EPanel1);
  RadioGroup1->setObjectName("RadioGroup1");
  RadioGroup1->setFrameShape(QFrame::StyledPanel);
  RadioGroup1->setGeometry(20, 144, 450, 70);
  auto* title = new QLabel("Image Selection Process", RadioGroup1);
  title->setGeometry(8, 4, 300, 17);
  RadioRandom = new QRadioButton("Select Images Randomly", RadioGroup1);
  RadioRandom->setObjectName("RadioRandom");
  RadioRandom->setGeometry(16, 24, 420, 20);
  RadioInOrder = new QRadioButton("Select Images In order of Appearance", RadioGroup1);
  RadioInOrder->setObjectName("RadioInOrder");
  RadioInOrder->setGeometry(16, 45, 420, 20);
  RadioInOrder->setChecked(true);
  // The ids match the SelectMode numbers, 0 for random and 1 for in order, but SetValues and
  // Values look at the buttons themselves, so changing an id here does not change what is stored.
  auto* group = new QButtonGroup(RadioGroup1);
  group->addButton(RadioRandom, 0);
  group->addButton(RadioInOrder, 1);

  auto check = [this](const char* name, const char* text, int y) {
    auto* box = new QCheckBox(text, EPanel1);
    box->setObjectName(name);
    box->setGeometry(20, y, 450, 20);
    return box;
  };
  CheckBox1 = check("CheckBox1", "Replace right mouse color with left mouse color", 222);
  CheckBox2 = check("CheckBox2", "Constantly place image even when mouse is idle ", 246);
  CheckBox3 = check("CheckBox3", "Place image using a continuous flow brush", 270);
  CheckBox4 = check("CheckBox4", "Use Tablet pad when placing image", 294);

  BitBtn1 = new QPushButton("OK", EPanel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(150, 336, 87, 28);
  BitBtn1->setDefault(true);
  BitBtn5 = new QPushButton("Cancel", EPanel1);
  BitBtn5->setObjectName("BitBtn5");
  BitBtn5->setGeometry(250, 336, 87, 28);
  BitBtn6 = new QPushButton("&Help", EPanel1);
  BitBtn6->setObjectName("BitBtn6");
  BitBtn6->setGeometry(350, 336, 87, 28);
  // The code given to done() is what exec() returns to EditStampSettings. Esc goes through
  // QDialog's own reject and yields 0, which also counts as not OK.
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(BitBtn6, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });

  MainWindowServices* main = MainWindow();
  // Runs once Image2 and CheckBox4 exist, since FormCreate uses both. With no main window the
  // tablet counts as absent.
  FormCreate(main != nullptr && main->TabletPresent());
  SetClientSizeCentred(this, 490, 380);
}

void TStamprefForm::FormCreate(bool tabletPresent) {
  // A skin without this picture leaves the box empty; that is no error.
  if (MainWindowServices* main = MainWindow())
    SetPictureSized(Image2, main->SkinPicture(main->DialogBackPictureIndex()));
  // Disabling does not clear the tick, so a stored UseTablet setting survives an OK on a machine
  // without a tablet.
  CheckBox4->setEnabled(tabletPresent);
}

// Any SelectMode other than 0 picks the in-order button, so a value of 5 would come back from
// Values as 1.
void TStamprefForm::SetValues(const MainWindowServices::StampSettings& v) {
  Trackbar1->setValue(v.FlowRate);
  (v.SelectMode == 0 ? RadioRandom : RadioInOrder)->setChecked(true);
  CheckBox1->setChecked(v.ReplaceRightColor);
  CheckBox2->setChecked(v.WhileIdle);
  CheckBox3->setChecked(v.ContinuousFlow);
  CheckBox4->setChecked(v.UseTablet);
}

MainWindowServices::StampSettings TStamprefForm::Values() const {
  MainWindowServices::StampSettings v;
  v.FlowRate = Trackbar1->value();
  v.SelectMode = RadioRandom->isChecked() ? 0 : 1;
  v.ReplaceRightColor = CheckBox1->isChecked();
  v.WhileIdle = CheckBox2->isChecked();
  v.ContinuousFlow = CheckBox3->isChecked();
  v.UseTablet = CheckBox4->isChecked();
  return v;
}

int EditStampSettings(QWidget* parent) {
  MainWindowServices* main = MainWindow();
  TStamprefForm form(parent);
  // Default-constructed settings stand in when there is no main window.
  form.SetValues(main != nullptr ? main->Stamp() : MainWindowServices::StampSettings{});
  const int result = form.exec();
  // exec() only hides the form, so its controls can still be read here.
  if (result == mrOk && main != nullptr) main->SetStamp(form.Values());
  return result;
}

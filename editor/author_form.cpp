/*
 * Lays out the title and author dialog and moves the two texts between it and a document.
 * EditTitleAndAuthor fills the edit fields, hands the form to the caller's `run`, and writes the
 * texts back only when that returns mrOk. The dialog itself never touches the document.
 */
#include "editor/author_form.h"

#include "common/dialog_look.h"
#include "common/main_window_services.h"
#include "editor/document.h"
#include "platform/messages.h"

TAuthorform::TAuthorform(QWidget* parent) : QDialog(parent) {
  setObjectName("Authorform");
  SetDialogFrame(this);
  setWindowTitle("Set Icon Author...");
  // Has to precede the controls, which all take EPanel1 as their parent; the pointer is null
  // before this call.
  MakeSkinnedBackground(this, spSkinPanel1, EPanel1);

  NeoImage1 = new QLabel(EPanel1);
  NeoImage1->setObjectName("NeoImage1");
  NeoImage1->setGeometry(12, 12, 65, 82);
  NeoImage1->setAttribute(Qt::WA_TranslucentBackground);
  // Without a main window there is no skin to ask, and the picture label simply stays empty.
  if (MainWindowServices* main = MainWindow())
    SetPictureSized(NeoImage1, main->SkinPicture(main->DialogBackPictureIndex()));

  Balloon2 = new TBalloon(EPanel1);
  Balloon2->setObjectName("Balloon2");
  Balloon2->setGeometry(88, 12, 340, 84);
  Balloon2->SetCornerSize(14);
  Balloon2->SetXOffset(8);
  Balloon2->SetYOffset(8);
  Balloon2->SetStemOffset(15);
  Balloon2->SetCaption(
      "Animated cursors may contain text specifing the title and author of that cursor. This information is stored "
      "within the cursor and is usually not apparent to the user of the cursor.");

  Label4 = new QLabel("Cursor Title:", EPanel1);
  Label4->setObjectName("Label4");
  Label4->setGeometry(20, 112, 100, 17);
  Edit1 = new QLineEdit(EPanel1);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(124, 108, 300, 24);
  Label1 = new QLabel("Cursor Author:", EPanel1);
  Label1->setObjectName("Label1");
  Label1->setGeometry(20, 144, 100, 17);
  Edit2 = new QLineEdit(EPanel1);
  Edit2->setObjectName("Edit2");
  Edit2->setGeometry(124, 140, 300, 24);

  OkBtn = new QPushButton("OK", EPanel1);
  OkBtn->setObjectName("OkBtn");
  OkBtn->setGeometry(140, 180, 87, 28);
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", EPanel1);
  CancelBtn->setObjectName("CancelBtn");
  CancelBtn->setGeometry(240, 180, 87, 28);
  HelpButton = new QPushButton("&Help", EPanel1);
  HelpButton->setObjectName("HelpButton");
  HelpButton->setGeometry(340, 180, 87, 28);
  // These codes become the result of a modal run, and EditTitleAndAuthor accepts mrOk alone.
  connect(OkBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(HelpButton, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });

  SetClientSizeCentred(this, 440, 220);
}

bool EditTitleAndAuthor(Document& doc, QWidget* owner, const std::function<int(TAuthorform&)>& run) {
  TAuthorform form(owner);
  form.Edit1->setText(QString::fromStdString(doc.AnimTitle));
  form.Edit2->setText(QString::fromStdString(doc.AnimAuthor));
  // Any other result, closing with Esc included, returns before the document is written to.
  if (run(form) != mrOk) return false;
  // Both conversions use UTF-8, so non-ASCII titles survive the round trip.
  doc.AnimTitle = form.Edit1->text().toStdString();
  doc.AnimAuthor = form.Edit2->text().toStdString();
  // Set on every OK, even when neither text was altered.
  doc.Modified = true;
  return true;
}

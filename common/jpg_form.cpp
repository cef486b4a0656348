/*
 * Shows one picture in a scroll area above a bottom panel with the stretch box and the OK button.
 * A new picture, a click on the box and, while stretching, a resize all lead to UpdateView, which
 * makes the pixmap afresh from picture_ each time, so repeated scaling does not add up losses. The
 * view and the panel get their places in resizeEvent.
 */
#include "common/jpg_form.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>

#include "common/shared_helpers.h"
#include "common/sr_checkbox.h"

Tjpgform::Tjpgform(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Preview");
  ImageEnView1 = new QScrollArea(this);
  ImageEnView1->setObjectName("ImageEnView1");
  ImageEnView1->setAlignment(Qt::AlignCenter);
  ImageEnView1->setBackgroundRole(QPalette::Dark);
  ImageLabel = new QLabel;
  ImageLabel->setAlignment(Qt::AlignCenter);
  // The label is made without a parent because the scroll area takes ownership of it here.
  ImageEnView1->setWidget(ImageLabel);

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Label1 = new QLabel(Panel1);
  Label1->setObjectName("Label1");
  Label1->setGeometry(8, 14, 200, 16);
  Label1->hide();
  CheckBox1 = new QCheckBox("Stretch Image", Panel1);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(8, 12, 120, 20);
  SRCheckBox1 = new TSRCheckBox(Panel1);
  SRCheckBox1->SetCaption("Tile Image");
  SRCheckBox1->hide();
  BitBtn1 = new QPushButton("OK", Panel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->resize(75, 25);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });

  setMinimumSize(kMinWidth, kMinHeight);
  if (QScreen* screen = QGuiApplication::primaryScreen()) setMaximumSize(screen->availableGeometry().size());
  // Comes after the children are made, since resizeEvent moves them without a null check.
  resize(kClientWidth, kClientHeight);
}

void Tjpgform::SetPicture(const QImage& picture) {
  picture_ = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB888);
  UpdateView();
}

void Tjpgform::ShowFileSize(int64_t bytes) {
  Label1->setText(QString::fromStdString("File size: " + FormatThousands(bytes) + " bytes"));
  // The size sits where the stretch box would cover it; the box moves right of it.
  Label1->adjustSize();
  // A text 150 pixels wide puts the box at 8 + 150 + 12 = 170.
  CheckBox1->move(Label1->x() + Label1->width() + 12, CheckBox1->y());
  Label1->show();
}

void Tjpgform::CheckBox1Click() { UpdateView(); }

void Tjpgform::UpdateView() {
  if (picture_.isNull()) {
    ImageLabel->clear();
    ImageLabel->resize(0, 0);
    return;
  }
  QPixmap pixmap = QPixmap::fromImage(picture_);
  if (CheckBox1->isChecked()) {
    ImageEnView1->setWidgetResizable(true);
    const QSize room = ImageEnView1->viewport()->size();
    // Scaling to an empty size would give a null pixmap, so the full size is kept until the view
    // has room. A picture of 800 x 400 in a room of 400 x 300 becomes 400 x 200; smaller pictures
    // are enlarged.
    if (room.width() > 0 && room.height() > 0)
      pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  } else {
    ImageEnView1->setWidgetResizable(false);
  }
  ImageLabel->setPixmap(pixmap);
  // With widgetResizable off the scroll area leaves the label's size alone, so it must be set here
  // for the scroll range to match the picture.
  if (!CheckBox1->isChecked()) ImageLabel->resize(pixmap.size());
  ImageEnView1->viewport()->update();
}

void Tjpgform::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int w = width();
  const int h = height();
  ImageEnView1->setGeometry(0, 0, w, h - kPanelHeight);
  Panel1->setGeometry(0, h - kPanelHeight, w, kPanelHeight);
  BitBtn1->move(Panel1->width() - BitBtn1->width() - 10, (kPanelHeight - BitBtn1->height()) / 2);
  // At 100 % the pixmap does not depend on the window's size, so only the stretched view is
  // rebuilt.
  if (CheckBox1->isChecked()) UpdateView();
}

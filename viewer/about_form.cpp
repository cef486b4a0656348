/*
 * Builds the about box in its constructor: the collection's icon beside two lines about its
 * author, above a fixed note and an OK button. The widgets are created without a parent; the
 * layouts hand them to the dialog, which then deletes them.
 */
#include "viewer/about_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Taboutform::Taboutform(QWidget* parent, const QString& windowCaption, const QString& author, const QString& date,
                       const QImage& icon)
    : QDialog(parent) {
  setWindowTitle("About " + windowCaption);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* picture = new QLabel;
  // A null icon leaves this label empty.
  if (!icon.isNull()) picture->setPixmap(QPixmap::fromImage(icon));
  top->addWidget(picture, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  Label1 = new QLabel("This collection of images was compiled and distributed by " + author +
                      ", who is soley responsible for its contents.");
  Label2 = new QLabel(QString::fromUtf8("Copyright\u00a9 ") + author + " " + date);
  // Wrapping at a fixed width of 330 lets a long author name add lines instead of widening the
  // box.
  for (QLabel* l : {Label1, Label2}) {
    l->setWordWrap(true);
    l->setFixedWidth(330);
    texts->addWidget(l);
  }
  top->addLayout(texts);
  layout->addLayout(top);
  auto* memo = new QPlainTextEdit(
      "This viewer was made with Tessarine, the editor for icons, cursors and small images. "
      "It carries its collection inside its own program file: copy the file and the whole "
      "collection goes with it.");
  memo->setReadOnly(true);
  memo->setMaximumHeight(90);
  layout->addWidget(memo);
  auto* ok = new QPushButton("OK");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok, 0, Qt::AlignRight);
}

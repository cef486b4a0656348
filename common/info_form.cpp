/*
 * Builds a fixed-size window of two label groups, a preview and an OK button, all placed by pixel.
 * The labels sit in one array by number, with the names of a group first and its values after
 * them, so callers can fill a value through Label() without knowing the layout. SetSystemLabels
 * reuses the same window by rewriting its title and most of the names.
 */
#include "common/info_form.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "common/balloon.h"
#include "paint/colors.h"

namespace {

const char* const kFirstNames[8] = {"Dimension:", "Colors",      "Size",           "Date/Time",
                                    "File Name",  "Compression", "Bits per Pixel", "Planes"};
const char* const kSecondNames[6] = {"Dimension:", "Colors", "Size", "Compression", "Bits per Pixel", "Planes"};

}  // namespace

TInfoForm::TInfoForm(QWidget* parent) : QDialog(parent) {
  setObjectName("InfoForm");
  setWindowTitle("Icon Information");
  setFixedSize(470, 330);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(8, 8, 300, 186);
  GroupBox2 = new QGroupBox(this);
  GroupBox2->setObjectName("GroupBox2");
  GroupBox2->setGeometry(8, 198, 300, 124);

  auto make = [this](int number, QWidget* parent, const QString& text, int x, int y, int w) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString("Label%1").arg(number));
    l->setGeometry(x, y, w, 18);
    // Numbers start at 1 and slots at 0, the same shift Label() makes when it looks one up.
    labels_[static_cast<size_t>(number - 1)] = l;
  };
  // A value's number is its name's plus 8 here: row 2 holds name 3, "Size", and value 11, both at
  // y = 12 + 2 * 21 = 54.
  for (int i = 0; i < 8; ++i) {
    make(1 + i, GroupBox1, kFirstNames[i], 10, 12 + i * 21, 100);
    make(9 + i, GroupBox1, QString(), 114, 12 + i * 21, 180);
  }
  // The second group has six rows, so the distance is 6: name 20 goes with value 26.
  for (int i = 0; i < 6; ++i) {
    make(17 + i, GroupBox2, kSecondNames[i], 10, 12 + i * 18, 100);
    make(23 + i, GroupBox2, QString(), 114, 12 + i * 18, 180);
  }

  Image321 = new QLabel(this);
  Image321->setObjectName("Image321");
  Image321->setGeometry(318, 16, 144, 144);
  Image321->setAlignment(Qt::AlignCenter);
  // A plain label does not fill its background, so the Window colour set below would not show
  // without this.
  Image321->setAutoFillBackground(true);
  QPalette pal = Image321->palette();
  pal.setColor(QPalette::Window, ColorFromTColor(ColorToRGB(clAppWorkSpace)));
  Image321->setPalette(pal);

  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setGeometry(360, 290, 96, 28);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TInfoForm::SetSystemLabels() {
  setWindowTitle("System information");
  struct Relabel {
    int number;
    const char* text;
  };
  static const Relabel kRelabels[] = {{5, "Company:"},     {4, "Owner:"},     {1, "Free GDI:"},  {2, "Free User:"},
                                      {7, "Free System:"}, {6, "Mem Avial:"}, {3, "Mem Total:"}, {17, "Cpu Type:"},
                                      {18, "Drive C:"},    {21, "User:"},     {22, "Win Type:"}, {20, "Win Build:"},
                                      {19, "Win Version:"}};
  // Label 8 is not in the table and keeps "Planes"; the value labels are left for the caller.
  for (const Relabel& r : kRelabels) Label(r.number)->setText(r.text);
}

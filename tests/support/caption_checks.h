#pragma once
// Captions that would show an accelerator's "&" to the user instead of underlining the letter
// after it. Buttons, check boxes, radio buttons, group boxes, tabs and the program's painted
// check box, 3D label and button underline the letter themselves; a label does so only when
// it has a buddy to give the key to, and the bevelled panel never does.

#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QWidget>
#include <string>
#include <vector>

#include "common/epanel.h"

// True when the caption holds a single "&" before a letter or digit ("&&" is a literal "&",
// and "A & B" means the character itself).
inline bool MarksAccelerator(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    if (caption[i + 1].isLetterOrNumber()) return true;
  }
  return false;
}

// The captions of the window's labels and panels that show their accelerator's "&".
inline std::vector<std::string> LabelsShowingAmpersand(QWidget& window) {
  std::vector<std::string> out;
  for (QLabel* l : window.findChildren<QLabel*>()) {
    const bool rich = l->textFormat() == Qt::RichText ||
                      (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    if (!rich && !l->buddy() && MarksAccelerator(l->text())) out.push_back(l->text().toStdString());
  }
  for (TEPanel* p : window.findChildren<TEPanel*>())
    if (MarksAccelerator(p->Caption())) out.push_back(p->Caption().toStdString());
  return out;
}

#pragma once
// The title and author dialog: the two texts an animated cursor file carries about itself.

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "common/balloon.h"
#include "common/epanel.h"

class TAuthorform : public QDialog {
  Q_OBJECT
 public:
  explicit TAuthorform(QWidget* parent = nullptr);

  QFrame* spSkinPanel1 = nullptr;
  TEPanel* EPanel1 = nullptr;
  TBalloon* Balloon2 = nullptr;
  QLabel* Label4 = nullptr;
  QLineEdit* Edit1 = nullptr;  // title
  QLabel* Label1 = nullptr;
  QLineEdit* Edit2 = nullptr;  // author
  QLabel* NeoImage1 = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* HelpButton = nullptr;

  static constexpr int kHelpContext = 1260;
};

class Document;
// The strip's "Set animated icon author": shows the dialog with the document's title and
// author and takes them back on OK (setting Modified). `run` shows the dialog modally and
// gives its result (tests answer it).
bool EditTitleAndAuthor(Document& doc, QWidget* owner, const std::function<int(TAuthorform&)>& run);

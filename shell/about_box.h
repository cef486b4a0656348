#pragma once
// TAboutBox, "About...": the program's picture, name and version, what it is for and the
// terms it comes under.

#include <QDialog>
#include <QImage>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TLabel3D;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  static constexpr int kHelpContext = 330;

  QLabel* ProgramIcon = nullptr;  // the picture, stretched over the left side
  TLabel3D* ProductName = nullptr;
  QLabel* Version = nullptr;
  QLabel* Comments = nullptr;
  QPlainTextEdit* Legal = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* HelpButton = nullptr;
};

// Shows the About box modally. run shows the filled box (empty: exec()); tests put their own
// run here. Failures go to the shared error report.
void ShowAboutBox(const std::function<void(TAboutBox&)>& run = {});

// The picture of the About box, drawn in code.
QImage AboutPicture(int width, int height);

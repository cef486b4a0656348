#pragma once
// "Add icon to...": where the image being edited is sent: a new document window or another
// open document, into which it is copied or, with the merge box, whose image is composed
// behind this one.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <vector>

class TChildForm;

class TAddframeform : public QDialog {
  Q_OBJECT
 public:
  explicit TAddframeform(QWidget* parent = nullptr);

  QLabel* Label3 = nullptr;
  QComboBox* ComboBox3 = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // merge
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* BitBtn3 = nullptr;

  static constexpr int kHelpContext = 1230;

  // The chosen window; null for "New Icon Window".
  TChildForm* ChosenWindow() const;

 public slots:
  void ComboBox3Change();
};

// The document windows a copy may go to: those of the sender's work area from the last made to
// the first, without the sender.
std::vector<TChildForm*> SendTargets(const TChildForm& sender);
// The chooser's text for a window: its file name and " (ICO)", " (ANI)" or " (ICL)".
QString SendTargetText(const TChildForm& target);
// Copies the sender's canvas into `target` as a new image at the head of its list (in an icon
// target an image of the same size and depth may be offered for overwriting) and makes it the
// target's current image. The sender does not change.
bool SendCopyTo(TChildForm& sender, TChildForm& target);

#pragma once
// TStamprefForm, "Advanced settings": how the clip-art stamp places its images (flow rate,
// choice of image, colour replacement, placing while the mouse rests, continuous flow, the
// pen tablet). It shows the six stamp values of the main window and holds no state beyond
// its controls; EditStampSettings is the callers' round trip.

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "common/balloon.h"
#include "common/epanel.h"
#include "common/main_window_services.h"

class TStamprefForm : public QDialog {
  Q_OBJECT
 public:
  explicit TStamprefForm(QWidget* parent = nullptr);

  void SetValues(const MainWindowServices::StampSettings& values);
  MainWindowServices::StampSettings Values() const;
  void FormCreate(bool tabletPresent);

  QFrame* spSkinPanel1 = nullptr;
  TEPanel* EPanel1 = nullptr;
  QLabel* Image2 = nullptr;
  TBalloon* Balloon2 = nullptr;
  QScrollBar* Trackbar1 = nullptr;
  QLabel* FasterLabel = nullptr;
  QLabel* SlowerLabel = nullptr;
  QFrame* RadioGroup1 = nullptr;
  QRadioButton* RadioRandom = nullptr;
  QRadioButton* RadioInOrder = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QCheckBox* CheckBox3 = nullptr;
  QCheckBox* CheckBox4 = nullptr;
  QPushButton* BitBtn1 = nullptr;  // OK
  QPushButton* BitBtn5 = nullptr;  // Cancel
  QPushButton* BitBtn6 = nullptr;  // Help

  static constexpr int kHelpContext = 1410;
};

// Fills the dialog from the main window's stamp values, shows it and on OK writes the six
// values back. Returns the modal result (1 OK, 2 Cancel). Without a main window the dialog
// shows the defaults and nothing is written.
int EditStampSettings(QWidget* parent);

#pragma once
// The hot spot dialog: the point of a cursor that clicks. The caller presets both values and
// their maxima, shows "Set All Frames" for animations, and reads the values back after OK.

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <functional>

#include "common/balloon.h"
#include "common/epanel.h"

class THotSpotForm : public QDialog {
  Q_OBJECT
 public:
  explicit THotSpotForm(QWidget* parent = nullptr);

  // Both maxima at once (each at least 0).
  void SetMaxima(int maxX, int maxY);

  QFrame* spSkinPanel1 = nullptr;
  TEPanel* EPanel1 = nullptr;
  TBalloon* Balloon1 = nullptr;
  QLabel* Label1 = nullptr;
  QSpinBox* SpinEdit1 = nullptr;
  QLabel* Label2 = nullptr;
  QSpinBox* SpinEdit2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "Set All Frames"
  QLabel* Image1 = nullptr;
  QPushButton* NeoBitBtn1 = nullptr;
  QPushButton* NeoBitBtn2 = nullptr;
  QPushButton* NeoBitBtn3 = nullptr;

  static constexpr int kHelpContext = 3290;

 protected:
  void showEvent(QShowEvent* e) override;
};

class Document;
// Who asks: the strip's button (maxima from the canvas; the current image and the document
// take the values) or the Image menu (maxima from the current image, "Set All Frames" for
// animations, which gives every frame the values).
enum class HotSpotCaller { StripButton, ImageMenu };
// Presets the dialog, runs it through `run` (its modal result) and stores the values on OK
// (setting Modified). True on OK.
bool EditHotSpot(Document& doc, HotSpotCaller caller, QWidget* owner, const std::function<int(THotSpotForm&)>& run);
